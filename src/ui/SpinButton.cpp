#include "ui/SpinButton.h"

#include "ui/Accessible.h"
#include "ui/PressKeys.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

SpinButton::SpinButton(QWidget* parent) : QWidget(parent) {
    // Reached by Tab; a click does not take the focus from where the keys go.
    setFocusPolicy(Qt::TabFocus);
    installAccessibleInterfaces();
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

void SpinButton::setHalfNames(const QString& up, const QString& down) {
    m_names[0] = up;
    m_names[1] = down;
    announceChange(this, QAccessible::NameChanged, 0);
    announceChange(this, QAccessible::NameChanged, 1);
}

QRect SpinButton::halfRect(Half half) const {
    const int middle = height() / 2;
    return half == Half::Up ? QRect(0, 0, width(), middle) : QRect(0, middle, width(), height() - middle);
}

void SpinButton::press(Half half) {
    if (!isEnabled() || isHidden())
        return;
    if (half == Half::Up)
        emit upClicked();
    else
        emit downClicked();
}

// A step that comes while the button is disabled (its own handler still at
// work) is skipped; the repeat goes on until the release.
void SpinButton::fire() {
    if (m_pressed != 0)
        press(m_pressed > 0 ? Half::Up : Half::Down);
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

void SpinButton::keyPressEvent(QKeyEvent* event) {
    if (!isPressKey(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A held key is one step: the seek and the station switch would pile up at
    // the keyboard's repeat rate; the frequency has its own arrows.
    if (!event->isAutoRepeat())
        press(m_focusHalf);
    event->accept();
}

void SpinButton::setFocusHalf(Half half) {
    m_focusHalf = half;
    update();
    if (hasFocus())
        announceChange(this, QAccessible::Focus, index(half));
}

void SpinButton::focusInEvent(QFocusEvent* event) {
    // Coming forwards the upper half is first, coming back the lower one;
    // otherwise the half last used keeps the focus.
    if (event->reason() == Qt::TabFocusReason)
        m_focusHalf = Half::Up;
    else if (event->reason() == Qt::BacktabFocusReason)
        m_focusHalf = Half::Down;
    QWidget::focusInEvent(event);
    setFocusHalf(m_focusHalf);
}

void SpinButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

bool SpinButton::focusNextPrevChild(bool next) {
    // Qt asks the same of a focused button that is being hidden or greyed:
    // then the focus leaves it.
    const bool usable = hasFocus() && isEnabled() && isVisible() && !isHidden();
    if (usable && next && m_focusHalf == Half::Up) {
        setFocusHalf(Half::Down);
        return true;
    }
    if (usable && !next && m_focusHalf == Half::Down) {
        setFocusHalf(Half::Up);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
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
    const QRect halves[2] = {halfRect(Half::Up), halfRect(Half::Down)};

    for (int i = 0; i < 2; ++i) {
        const QRectF r = QRectF(halves[i]).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool sunken = (i == 0 && m_pressed > 0) || (i == 1 && m_pressed < 0);
        // The half the keys act on stands out in the selection colour.
        const bool focused = hasFocus() && i == index(m_focusHalf);
        p.setPen(Qt::NoPen);
        p.setBrush(focused  ? pal.color(QPalette::Highlight)
                   : sunken ? pal.color(QPalette::Mid)
                            : pal.color(QPalette::Button));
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
        p.setBrush(!isEnabled() ? pal.color(QPalette::Disabled, QPalette::ButtonText)
                   : focused    ? pal.color(QPalette::HighlightedText)
                                : pal.color(QPalette::ButtonText));
        p.drawPath(arrow);
    }
}

// A hidden button never sees its release: the press ends here, so a held button
// that is hidden (the seek's, while it runs) cannot go on repeating behind it.
void SpinButton::hideEvent(QHideEvent* event) {
    endPress();
    QWidget::hideEvent(event);
}
