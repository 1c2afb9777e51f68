/*
 * Keeps a ring around the focused control of one window. The application's focus changes pick the
 * control, and event filters on it and on the window bring moves, resizes, shows and hides back to
 * place(), which decides whether the ring is up and where it lies. Painting then only chooses the
 * colour and fills the ring.
 */
#include "ui/FocusMark.h"

#include "ui/SevenSegmentDigits.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

FocusMark::FocusMark(QWidget* window) : QFocusFrame(window), m_window(window) {
    hide();
    window->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusMark::follow(QWidget* focus) {
    if (m_target)
        m_target->removeEventFilter(this);
    // The window itself is never a target: removing the filter from an old target would otherwise
    // take away the one the constructor put on the window.
    m_target = focus && m_window && focus != m_window && m_window->isAncestorOf(focus) ? focus : nullptr;
    if (m_target)
        m_target->installEventFilter(this);
    place();
}

void FocusMark::place() {
    const bool keyboard = m_window && m_window->testAttribute(Qt::WA_KeyboardFocusChange);
    if (!m_target || !keyboard || !m_target->isVisible()) {
        hide();
        return;
    }
    QRect area(m_target->mapTo(m_window, QPoint(0, 0)), m_target->size());
    if (const auto* lead = qobject_cast<const SevenSegmentDigits*>(m_target.data())) {
        for (const auto* digits : m_target->parentWidget()->findChildren<SevenSegmentDigits*>(
                 QString(), Qt::FindDirectChildrenOnly))
            if (digits->spokenWith() == lead && digits->isVisible())
                area |= QRect(digits->mapTo(m_window, QPoint(0, 0)), digits->size());
    }
    // A control at (10, 10) of 100 by 30 gets a ring at (8, 8) of 104 by 34.
    setGeometry(area.adjusted(-kWidth, -kWidth, kWidth, kWidth));
    raise();
    show();
    update();
}

bool FocusMark::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched == m_target || watched == m_window)
            place();
        break;
    default:
        break;
    }
    return QFocusFrame::eventFilter(watched, event);
}

void FocusMark::paintEvent(QPaintEvent*) {
    if (!m_target)
        return;
    // The ground the ring stands on is that of the control's own panel.
    const QWidget* ground = m_target->parentWidget() ? m_target->parentWidget() : m_window.data();
    const bool dark = ground->palette().color(ground->backgroundRole()).lightness() < 128;
    QPainter p(this);
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? QColor(255, 255, 0) : QColor(0, 0, 0));
    const QRect outer = rect();
    const QRect inner = outer.adjusted(kWidth, kWidth, -kWidth, -kWidth);
    // Clipping away the inside leaves just the band of kWidth, so the framed control is not
    // painted over.
    p.setClipRegion(QRegion(outer).subtracted(QRegion(inner)));
    p.drawRect(outer);
}
