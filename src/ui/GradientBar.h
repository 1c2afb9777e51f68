#pragma once

#include <QWidget>

// A progress bar filled with a blue-to-lime gradient. A screen reader finds a
// progress bar with its value, minimum (0) and maximum.
class GradientBar : public QWidget {
    Q_OBJECT
public:
    explicit GradientBar(QWidget* parent = nullptr);

    void setMaximum(int max) {
        m_max = max;
        update();
    }
    int maximum() const { return m_max; }
    void setPosition(int pos);
    int position() const { return m_pos; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_max = 100;
    int m_pos = 0;
};
