#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Gives the keyboard focus back to a control of `window` that lost it only
// because it was greyed for a while (a handler at work, the receiver gone),
// as long as the focus is still where it went meanwhile. Without it a key
// user who steps to the next station would find the focus on the next control
// once the switch is done.
class FocusReturn : public QObject {
    Q_OBJECT
public:
    explicit FocusReturn(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusChanged(QWidget* old, QWidget* now);
    void forget();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_greyed; // lost the focus when it was greyed
    QPointer<QWidget> m_stand;  // where the focus went then
};
