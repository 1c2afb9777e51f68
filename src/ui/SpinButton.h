#pragma once

#include <QTimer>
#include <QWidget>

// A two-way button: the upper half and the lower half act separately. Held
// down, it repeats after the initial delay, then every `period` ms.
class SpinButton : public QWidget {
    Q_OBJECT
public:
    explicit SpinButton(QWidget* parent = nullptr);

    void setRepeat(int initialDelayMs, int periodMs);
    int initialDelay() const { return m_initial; }
    int period() const { return m_period; }

signals:
    void upClicked();
    void downClicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fire();
    void endPress();

    int m_initial = 1000;
    int m_period = 200;
    int m_pressed = 0; // 0 none, 1 up, -1 down
    QTimer m_repeat;
};
