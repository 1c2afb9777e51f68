#pragma once

#include <QFrame>
#include <QList>

class FactoryTest;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The production line's panel, the test view: it mirrors the factory test's
// state (the panel's colour, the ID and its tint, the two switches, whether a
// run may start, the counts) and hands the user's input to the test.
class FactoryPanel : public QFrame {
    Q_OBJECT
public:
    FactoryPanel(FactoryTest& test, QWidget* parent);

    // Its controls in the order Tab goes through them.
    QList<QWidget*> readingOrder() const;

protected:
    // The controls stretch with the panel: the test view is wider than the
    // panel was drawn.
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void bind();
    void nameControls();
    // Named after the control it serves, TEST_RUN, as every handler of the window is.
    void TEST__RUN(); // NOLINT(bugprone-reserved-identifier)

    FactoryTest& m_test;
    QLabel* LabelTEST = nullptr;
    QLabel* LabelCOUNT = nullptr; // units passed and failed since the start
    QLineEdit* TEST_ID = nullptr;
    QCheckBox* AUTOTEST = nullptr;
    QCheckBox* SaveID = nullptr;
    QPushButton* TEST_RUN = nullptr;
};
