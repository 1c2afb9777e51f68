#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

// Seven-segment digits: aqua segments on navy, right-aligned, as many digits as
// the value needs.
class SevenSegmentDigits : public QWidget {
    Q_OBJECT
public:
    explicit SevenSegmentDigits(QWidget* parent = nullptr);

    void setValue(int value);
    int value() const { return m_value; }
    // No value known: `count` dashes instead of digits, until the next setValue.
    void showDashes(int count);
    bool dashed() const { return m_dashes > 0; }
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

    // What a screen reader says for the digits, unit and separator included
    // ("101,7 МГц"); the bare number while none is set. A change is announced.
    void setSpokenValue(const QString& text);
    QString spokenValue() const;
    // These digits carry on the number of `lead` (the kilohertz after the
    // megahertz): a screen reader hears them in the lead's spoken value and
    // is not given them a second time on their own.
    void setSpokenWith(const SevenSegmentDigits* lead) { m_lead = lead; }
    const SevenSegmentDigits* spokenWith() const { return m_lead; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_value = 0;
    int m_dashes = 0;
    int m_digitW = 20;
    int m_digitH = 40;
    int m_pen = 3;
    int m_spacing = 12;
    QColor m_on{0, 255, 255};
    QColor m_bg{0, 0, 128};
    QString m_spoken;
    QPointer<const SevenSegmentDigits> m_lead;
};
