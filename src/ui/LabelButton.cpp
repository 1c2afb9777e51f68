/*
 * Turns a text label into a button: mouse and keyboard both end in click(), which emits the
 * signal, and m_down carries a left press over to its release.
 */
#include "ui/LabelButton.h"

#include "ui/Accessible.h"
#include "ui/PressKeys.h"

#include <QKeyEvent>
#include <QMouseEvent>

LabelButton::LabelButton(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // Reached by Tab; a click does not take the focus from where the keys go.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    installAccessibleInterfaces();
}

void LabelButton::click() {
    emit clicked();
}

void LabelButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    m_down = true;
    event->accept();
}

void LabelButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    // The release arrives here even when the pointer has left, so its place is checked; m_down is
    // cleared before click() runs any handler.
    const bool over = m_down && rect().contains(event->position().toPoint());
    m_down = false;
    event->accept();
    if (over)
        click();
}

void LabelButton::keyPressEvent(QKeyEvent* event) {
    if (!isPressKey(event)) {
        QLabel::keyPressEvent(event);
        return;
    }
    // Repeats of a held key are swallowed, not passed on.
    if (!event->isAutoRepeat())
        click();
    event->accept();
}
