#include "ui/SpinButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

SpinButton::SpinButton(QWidget* parent) : QWidget(parent) {
    m_repeat.setSingleShot(false);
    connect(&m_repeat, &QTimer::timeout, this, [this] {
        // After the initial delay the repeat runs at its own pace.
        m_repeat.setInterval(m_period);
        fire();
    });
}

void SpinButton::setRepeat(int initialDelayMs, int periodMs) {
    m_initial = initialDelayMs;
    m_period = periodMs;
}

// A step that comes while the button is disabled (its own handler still at
// work) is skipped; the repeat goes on until the release.
void SpinButton::fire() {
    if (!isEnabled() || isHidden())
        return;
    if (m_pressed > 0)
        emit upClicked();
    else if (m_pressed < 0)
        emit downClicked();
}

void SpinButton::endPress() {
    m_repeat.stop();
    m_pressed = 0;
    update();
}

// The release must end the press even when it lands while the button is
// disabled: a handler that disables the button and waits (the station switch)
// takes the release in that wait, and a disabled widget's own mouse handlers
// never see it. So it is taken here, before the disabled check.
bool SpinButton::event(QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        endPress();
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void SpinButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = event->position().y() < height() / 2.0 ? 1 : -1;
    update();
    m_repeat.start(m_initial);
    // The first step may run the event loop (and take the release) before it returns.
    fire();
}

void SpinButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const int half = height() / 2;
    const QRect halves[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};

    for (int i = 0; i < 2; ++i) {
        const QRectF r = QRectF(halves[i]).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool sunken = (i == 0 && m_pressed > 0) || (i == 1 && m_pressed < 0);
        p.setPen(Qt::NoPen);
        p.setBrush(sunken ? pal.color(QPalette::Mid) : pal.color(QPalette::Button));
        p.drawRect(r);

        // Bevel: light on the top-left and dark on the bottom-right when raised, reversed when
        // pressed.
        const QColor lightEdge = pal.color(QPalette::Light);
        const QColor darkEdge = pal.color(QPalette::Dark);
        p.setPen(QPen(sunken ? darkEdge : lightEdge, 1));
        p.drawLine(r.bottomLeft(), r.topLeft());
        p.drawLine(r.topLeft(), r.topRight());
        p.setPen(QPen(sunken ? lightEdge : darkEdge, 1));
        p.drawLine(r.topRight(), r.bottomRight());
        p.drawLine(r.bottomRight(), r.bottomLeft());

        // Arrow, nudged by a pixel while pressed so the half visibly goes down.
        const double side = std::min(r.width() * 0.5, r.height() * 0.5);
        const QPointF c = r.center() + (sunken ? QPointF(1, 1) : QPointF(0, 0));
        QPainterPath arrow;
        if (i == 0) {
            arrow.moveTo(c.x(), c.y() - side / 2);
            arrow.lineTo(c.x() + side / 2 * 1.2, c.y() + side / 2);
            arrow.lineTo(c.x() - side / 2 * 1.2, c.y() + side / 2);
        } else {
            arrow.moveTo(c.x(), c.y() + side / 2);
            arrow.lineTo(c.x() - side / 2 * 1.2, c.y() - side / 2);
            arrow.lineTo(c.x() + side / 2 * 1.2, c.y() - side / 2);
        }
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? pal.color(QPalette::ButtonText)
                               : pal.color(QPalette::Disabled, QPalette::ButtonText));
        p.drawPath(arrow);
    }
}

// A hidden button never sees its release: the press ends here, so a held button
// that is hidden (the seek's, while it runs) cannot go on repeating behind it.
void SpinButton::hideEvent(QHideEvent* event) {
    endPress();
    QWidget::hideEvent(event);
}
