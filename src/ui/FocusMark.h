#pragma once

#include <QFocusFrame>
#include <QPointer>

// A bright frame around the control that has the keyboard focus in one window,
// shown once the focus has been moved with the keyboard there (as the desktop
// shows keyboard cues). The styles' own focus marks are drawn in the selection
// colour, which all but vanishes on a dark background; this one is yellow on
// dark ground and black on light ground. Digits that are read together with
// the focused ones are framed with them. It takes no clicks, and a screen
// reader does not see it.
class FocusMark : public QFocusFrame {
    Q_OBJECT
public:
    explicit FocusMark(QWidget* window);

    // The control it frames; null while it is hidden.
    QWidget* marked() const { return isVisible() ? m_target.data() : nullptr; }
    // The ring's width, outside the control.
    static constexpr int kWidth = 2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(QWidget* focus);
    void place();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_target;
};
