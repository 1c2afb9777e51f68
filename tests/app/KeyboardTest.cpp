// Keys and the wheel drive the radio while no edit field has the focus.
#include "support/TestWindow.h"

#include "receiver/RegisterMap.h"
#include "ui/SevenSegmentDigits.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

void press(QWidget* w, Qt::Key key, const QString& text = {},
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(w, &up);
}

void wheel(QWidget* w, int delta) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        tw.plug();
        ASSERT_TRUE(tw.radio().connected());
        // After the arrival, which reads the presets into the table.
        tw.stations().setEntry(0, QStringLiteral("Первая"), 200);
        tw.stations().setEntry(6, QStringLiteral("Седьмая"), 400);
        tw.radio().pollTimer()->stop();
        tw.radio().setUpdateStateInterval(600000);
        tw.radio().setChannel(300);
        tw.radio().setVolume(8);
        TestApp::pump();
    }
    TestWindow tw;
};

struct KeyCase {
    const char* name;
    Qt::Key key;
    const char* text;
    std::function<bool(TestWindow&)> reached;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyReachesTheRadio : public Keyboard, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyReachesTheRadio, FromTheWindow) {
    const KeyCase& c = GetParam();
    press(tw.w.get(), c.key, QString::fromUtf8(c.text));
    EXPECT_TRUE(TestApp::pumpUntil([&] { return c.reached(tw); }));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyReachesTheRadio,
    ::testing::Values(
        KeyCase{"RightStepsUp", Qt::Key_Right, "",
                [](TestWindow& t) { return t.radio().channel() == 301 && t.sim->channel() == 301; }},
        KeyCase{"LeftStepsDown", Qt::Key_Left, "",
                [](TestWindow& t) { return t.radio().channel() == 299 && t.sim->channel() == 299; }},
        KeyCase{"PageDownSwitchesToTheNextStation", Qt::Key_PageDown, "",
                [](TestWindow& t) { return t.radio().channel() == 200; }},
        KeyCase{"PlusRaisesTheVolume", Qt::Key_Plus, "+",
                [](TestWindow& t) { return t.radio().volume() == 9 && t.sim->volume() == 9; }},
        KeyCase{"MinusLowersTheVolume", Qt::Key_Minus, "-",
                [](TestWindow& t) { return t.radio().volume() == 7 && t.sim->volume() == 7; }},
        KeyCase{"MMutes", Qt::Key_M, "m",
                [](TestWindow& t) { return t.radio().volume() == 0 && t.radio().audioControlsEnabled(); }},
        KeyCase{"HomeOpensTheMenu", Qt::Key_Home, "",
                [](TestWindow& t) { return t->PopupMenu->isVisible(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Keyboard, PageUpFromTheFirstPresetWrapsToTheLastOwnStation) {
    press(tw.w.get(), Qt::Key_PageDown);
    ASSERT_TRUE(
        TestApp::pumpUntil([&] { return tw.radio().channel() == 200 && tw.stations().switchEnabled(); }));
    press(tw.w.get(), Qt::Key_PageUp);
    EXPECT_TRUE(TestApp::pumpUntil([&] { return tw.radio().channel() == 400; }));
}

TEST_F(Keyboard, AnEditFieldKeepsItsKeys) {
    tw->Menu_Mode(tw->MenuModeAdvanced);
    QApplication::setActiveWindow(tw.w.get());
    QLineEdit* edit = tw->SNR;
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    edit->setText("12");
    for (const auto& [key, text] :
         {std::pair{Qt::Key_Left, ""}, std::pair{Qt::Key_Right, ""}, std::pair{Qt::Key_PageDown, ""},
          std::pair{Qt::Key_Plus, "+"}, std::pair{Qt::Key_M, "m"}, std::pair{Qt::Key_Home, ""}})
        press(edit, key, QString::fromUtf8(text));
    TestApp::pump(50);
    EXPECT_EQ(tw.radio().channel(), 300);
    EXPECT_EQ(tw.radio().volume(), 8);
    EXPECT_FALSE(tw->PopupMenu->isVisible());
}

TEST_F(Keyboard, KeysWithCtrlOrAltAreNotTheRadios) {
    press(tw.w.get(), Qt::Key_Right, "", Qt::ControlModifier);
    press(tw.w.get(), Qt::Key_M, "", Qt::AltModifier);
    TestApp::pump(50);
    EXPECT_EQ(tw.radio().channel(), 300);
    EXPECT_EQ(tw.radio().volume(), 8);
}

TEST_F(Keyboard, TheWheelOverTheDigitsStepsTheFrequencyByNotches) {
    for (QWidget* digits : {static_cast<QWidget*>(tw->FREQ_M), static_cast<QWidget*>(tw->FREQ_10K)}) {
        const int start = tw.radio().channel();
        wheel(digits, 120);
        EXPECT_EQ(tw.radio().channel(), start + 1);
        // A fine wheel's half notches add up to one step.
        wheel(digits, 60);
        EXPECT_EQ(tw.radio().channel(), start + 1);
        wheel(digits, 60);
        EXPECT_EQ(tw.radio().channel(), start + 2);
        wheel(digits, -240);
        EXPECT_EQ(tw.radio().channel(), start);
        EXPECT_EQ(tw.sim->channel(), start);
    }
}

} // namespace
