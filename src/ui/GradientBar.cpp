/*
 * Paints a level as a bar whose filled width is the position's share of the maximum; a changed
 * position repaints it and is announced.
 */
#include "ui/GradientBar.h"

#include "ui/Accessible.h"

#include <QAccessible>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

GradientBar::GradientBar(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    installAccessibleInterfaces();
}

void GradientBar::setPosition(int pos) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow;
    // with a maximum of 100, 120 becomes 100.
    pos = std::clamp(pos, 0, std::max(0, m_max));
    if (pos == m_pos)
        return;
    m_pos = pos;
    update();
    announceValue(this, m_pos);
}

void GradientBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(96, 96, 160), 1));
    p.setBrush(QColor(0, 0, 64));
    p.drawRect(frame);

    if (m_max <= 0 || m_pos <= 0)
        return;
    const QRectF inner = frame.adjusted(1, 1, -1, -1);
    // setMaximum() leaves the position alone, so 80 with a new maximum of 50 would give 1.6; the
    // cap keeps the fill inside the frame.
    const double ratio = std::min(1.0, static_cast<double>(m_pos) / m_max);
    // The gradient spans the whole bar, so a higher level reaches greener colours.
    QLinearGradient gradient(inner.topLeft(), inner.topRight());
    gradient.setColorAt(0.0, QColor(0, 0, 255));
    gradient.setColorAt(1.0, QColor(0, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRect(QRectF(inner.left(), inner.top(), inner.width() * ratio, inner.height()));
}
