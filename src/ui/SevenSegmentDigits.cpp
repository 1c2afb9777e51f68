#include "ui/SevenSegmentDigits.h"

#include "ui/Accessible.h"

#include <QAccessible>
#include <QPainter>
#include <QPolygonF>

#include <array>
#include <cstdlib>

namespace {

// Segment order a (top), b (upper right), c (lower right), d (bottom), e (lower left),
// f (upper left), g (middle); one bit per segment.
constexpr std::array<unsigned, 10> kDigitSegments = {
    0b0111111, // 0
    0b0000110, // 1
    0b1011011, // 2
    0b1001111, // 3
    0b1100110, // 4
    0b1101101, // 5
    0b1111101, // 6
    0b0000111, // 7
    0b1111111, // 8
    0b1101111, // 9
};

// A segment is a stretched hexagon with pointed ends, so neighbours meet at a mitre.
QPolygonF horizontalSegment(double x1, double x2, double y, double t) {
    const double h = t / 2;
    return QPolygonF({{x1, y}, {x1 + h, y - h}, {x2 - h, y - h}, {x2, y}, {x2 - h, y + h}, {x1 + h, y + h}});
}

QPolygonF verticalSegment(double x, double y1, double y2, double t) {
    const double h = t / 2;
    return QPolygonF({{x, y1}, {x + h, y1 + h}, {x + h, y2 - h}, {x, y2}, {x - h, y2 - h}, {x - h, y1 + h}});
}

std::array<QPolygonF, 7> segmentShapes(const QRectF& box, double t) {
    const double gap = t * 0.3; // keeps the segments visibly apart
    const double left = box.left() + t / 2;
    const double right = box.right() - t / 2;
    const double top = box.top() + t / 2;
    const double bottom = box.bottom() - t / 2;
    const double middle = (top + bottom) / 2;
    return {
        horizontalSegment(left + gap, right - gap, top, t),    // a
        verticalSegment(right, top + gap, middle - gap, t),    // b
        verticalSegment(right, middle + gap, bottom - gap, t), // c
        horizontalSegment(left + gap, right - gap, bottom, t), // d
        verticalSegment(left, middle + gap, bottom - gap, t),  // e
        verticalSegment(left, top + gap, middle - gap, t),     // f
        horizontalSegment(left + gap, right - gap, middle, t), // g
    };
}

} // namespace

SevenSegmentDigits::SevenSegmentDigits(QWidget* parent) : QWidget(parent) {
    installAccessibleInterfaces();
}

void SevenSegmentDigits::setValue(int value) {
    if (value == m_value && m_dashes == 0)
        return;
    m_value = value;
    m_dashes = 0;
    update();
    if (m_spoken.isEmpty())
        announceChange(this, QAccessible::NameChanged);
}

void SevenSegmentDigits::showDashes(int count) {
    if (count == m_dashes)
        return;
    m_dashes = count;
    update();
    if (m_spoken.isEmpty())
        announceChange(this, QAccessible::NameChanged);
}

void SevenSegmentDigits::setSpokenValue(const QString& text) {
    if (text == m_spoken)
        return;
    m_spoken = text;
    announceChange(this, QAccessible::NameChanged);
}

QString SevenSegmentDigits::spokenValue() const {
    return m_spoken.isEmpty() ? QString::number(m_value) : m_spoken;
}

void SevenSegmentDigits::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_bg.alpha() > 0)
        p.fillRect(rect(), m_bg);
    p.setPen(Qt::NoPen);

    // Unlit segments are drawn as a faint ghost of the lit colour, like a real display.
    QColor off = m_on;
    off.setAlphaF(0.12);

    const double t = std::max(1, m_pen);
    const double top = (height() - m_digitH) / 2.0;
    unsigned rest = static_cast<unsigned>(std::abs(static_cast<long long>(m_value)));
    int dashesLeft = m_dashes;
    constexpr unsigned kDash = 0b1000000; // the middle segment alone
    double x = width() - m_digitW;        // right-aligned: the last digit is drawn first
    do {
        const unsigned lit = m_dashes > 0 ? kDash : kDigitSegments[rest % 10];
        const auto shapes = segmentShapes(QRectF(x, top, m_digitW, m_digitH), t);
        for (std::size_t s = 0; s < shapes.size(); ++s) {
            p.setBrush((lit >> s) & 1U ? m_on : off);
            p.drawPolygon(shapes[s]);
        }
        rest /= 10;
        x -= m_digitW + m_spacing;
    } while (m_dashes > 0 ? --dashesLeft > 0 : rest != 0);
}
