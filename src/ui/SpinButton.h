#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

// A two-way button: the upper half and the lower half act separately. Held
// down, it repeats after the initial delay, then every `period` ms.
//
// From the keyboard each half is a stop of its own: Tab goes from the upper
// half to the lower one before it leaves the button (Shift+Tab the other way),
// and Space or Return acts on the half that has the focus, once per press. A
// screen reader finds the two halves as two buttons under their own names.
class SpinButton : public QWidget {
    Q_OBJECT
public:
    enum class Half { Up, Down };

    explicit SpinButton(QWidget* parent = nullptr);

    void setRepeat(int initialDelayMs, int periodMs);
    int initialDelay() const { return m_initial; }
    int period() const { return m_period; }

    // The names a screen reader gives the two halves ("Частота выше").
    void setHalfNames(const QString& up, const QString& down);
    QString halfName(Half half) const { return m_names[index(half)]; }
    // The half's place in the button, in the button's coordinates.
    QRect halfRect(Half half) const;
    // The half the keyboard acts on.
    Half focusHalf() const { return m_focusHalf; }
    bool halfPressed(Half half) const { return m_pressed == (half == Half::Up ? 1 : -1); }
    // One step of `half`, as a short click on it would give; nothing while the
    // button is disabled or hidden.
    void press(Half half);

signals:
    void upClicked();
    void downClicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void hideEvent(QHideEvent* event) override;

private:
    static int index(Half half) { return half == Half::Up ? 0 : 1; }
    void fire();
    void endPress();
    void setFocusHalf(Half half);

    int m_initial = 1000;
    int m_period = 200;
    int m_pressed = 0; // 0 none, 1 up, -1 down
    Half m_focusHalf = Half::Up;
    QString m_names[2];
    QTimer m_repeat;
};
