#pragma once

#include <QColor>
#include <QWidget>

// Seven-segment digits: aqua segments on navy, right-aligned, as many digits as
// the value needs.
class SevenSegmentDigits : public QWidget {
    Q_OBJECT
public:
    explicit SevenSegmentDigits(QWidget* parent = nullptr);

    void setValue(int value);
    int value() const { return m_value; }
    void setDigitSize(int width, int height) {
        m_digitW = width;
        m_digitH = height;
        update();
    }
    void setPenWidth(int pen) {
        m_pen = pen;
        update();
    }
    void setSpacing(int spacing) {
        m_spacing = spacing;
        update();
    }
    void setColors(const QColor& on, const QColor& background) {
        m_on = on;
        m_bg = background;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_value = 0;
    int m_digitW = 20;
    int m_digitH = 40;
    int m_pen = 3;
    int m_spacing = 12;
    QColor m_on{0, 255, 255};
    QColor m_bg{0, 0, 128};
};
