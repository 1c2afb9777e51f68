#include "support/TestWindow.h"

#include "ui/GradientBar.h"
#include "ui/SpinButton.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

void mouse(QWidget* w, QEvent::Type type, QPoint pos) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent ev(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &ev);
}

struct Counts {
    int up = 0;
    int down = 0;
};

} // namespace

class SpinButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        button.resize(30, 40);
        button.setRepeat(300, 30);
        QObject::connect(&button, &SpinButton::upClicked, [this] { ++counts.up; });
        QObject::connect(&button, &SpinButton::downClicked, [this] { ++counts.down; });
        button.show();
    }
    SpinButton button;
    Counts counts;
};

TEST_F(SpinButtonTest, EachHalfActsOnceOnAShortPress) {
    mouse(&button, QEvent::MouseButtonPress, {15, 5});
    mouse(&button, QEvent::MouseButtonRelease, {15, 5});
    mouse(&button, QEvent::MouseButtonPress, {15, 35});
    mouse(&button, QEvent::MouseButtonRelease, {15, 35});
    TestWindow::pump(200);
    EXPECT_EQ(counts.up, 1);
    EXPECT_EQ(counts.down, 1);
}

TEST_F(SpinButtonTest, HeldItRepeatsAfterTheDelayUntilReleased) {
    mouse(&button, QEvent::MouseButtonPress, {15, 5});
    TestWindow::pump(50);
    EXPECT_EQ(counts.up, 1); // still within the initial delay
    TestWindow::pump(600);
    EXPECT_GE(counts.up, 3);
    mouse(&button, QEvent::MouseButtonRelease, {15, 5});
    const int atRelease = counts.up;
    TestWindow::pump(200);
    EXPECT_EQ(counts.up, atRelease);
    EXPECT_EQ(counts.down, 0);
}

TEST_F(SpinButtonTest, HidingItEndsTheRepeat) {
    mouse(&button, QEvent::MouseButtonPress, {15, 35});
    button.hide();
    TestWindow::pump(500);
    EXPECT_EQ(counts.down, 1);
}

TEST(GradientBar, PositionStaysWithinTheRange) {
    GradientBar bar;
    bar.setMaximum(31);
    for (auto [in, out] : {std::pair{-5, 0}, {0, 0}, {20, 20}, {31, 31}, {300, 31}}) {
        bar.setPosition(in);
        EXPECT_EQ(bar.position(), out) << in;
    }
}
