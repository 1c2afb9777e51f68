#pragma once

#include <QLabel>

// A small caption that works as a button: a click acts when the left button
// goes down and comes up over it, not when the pointer was dragged away
// meanwhile; from the keyboard it is a Tab stop that Space or Return presses.
// A screen reader finds a button under its accessible name.
class LabelButton : public QLabel {
    Q_OBJECT
public:
    explicit LabelButton(const QString& text, QWidget* parent = nullptr);

    // As a click would: emits clicked().
    void click();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_down = false;
};
