// Keys and the wheel drive the radio while no edit field has the focus; Tab
// goes through every control in reading order under a visible mark, and Space
// or Return acts on the control it reached.
#include "support/TestWindow.h"

#include "receiver/RegisterMap.h"
#include "ui/FocusMark.h"
#include "ui/SevenSegmentDigits.h"
#include "ui/SpinButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Sends the key straight to w, without the window system's shortcut step. Qt hands a key event
// that w ignores on to its parents, and that is how a key pressed on a control can get as far as
// the window.
void press(QWidget* w, Qt::Key key, const QString& text = {},
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(w, &down);
    // The release goes to the same widget even if the press moved the focus. It is needed because
    // Qt's buttons click when Space is let go, not when it goes down.
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(w, &up);
}

// Turns the wheel over the middle of w. The delta is in eighths of a degree, so 120 is one notch
// of a common mouse, 60 half a notch, and a negative value turns towards the user.
void wheel(QWidget* w, int delta) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    // The pixel delta stays empty and only the vertical angle is set, as with a plain mouse wheel.
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

// Gives the tests a known start: channel 300, volume 8 and two named stations, one on each side at
// 200 and 400. The expected numbers in the tests below are counted from these, so a change here
// changes them too.
class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        tw.plugQuiet(300, 8);
        ASSERT_TRUE(tw.radio().connected());
        // After the arrival, which reads the presets into the table.
        tw.stations().setEntry(0, QStringLiteral("Первая"), 200);
        // Index 6 is the first after the six preset fields (0 to 5), so this is a station of the
        // program's own list. It is the one the switch reaches when it wraps backwards.
        tw.stations().setEntry(6, QStringLiteral("Седьмая"), 400);
        TestApp::pump();
    }
    TestWindow tw;
};

// One key and the state it must lead to. The cases are filled in by position, so the order of the
// fields matters; modifiers comes last and may be left out.
struct KeyCase {
    // Also the suffix of the test's name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* name;
    Qt::Key key;
    const char* text;
    // Asked again and again while events are served, so it must only look at the state and not
    // change it.
    std::function<bool(TestWindow&)> reached;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// GoogleTest finds this by the argument's type and shows the name in a failure; otherwise it would
// print the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds only GetParam(). TestWithParam would bring in a second Test base beside
// the one that comes through Keyboard.
class KeyReachesTheRadio : public Keyboard, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyReachesTheRadio, FromTheWindow) {
    const KeyCase& c = GetParam();
    press(tw.w.get(), c.key, QString::fromUtf8(c.text), c.modifiers);
    // The effect may come some time after the key, as a station switch does, so the state is
    // waited for and not checked at once.
    EXPECT_TRUE(TestApp::pumpUntil([&] { return c.reached(tw); }));
}

// With the focus on a control that is no edit field the keys are the radio's
// as well: the control passes them on.
TEST_P(KeyReachesTheRadio, FromTheFocusedControl) {
    const KeyCase& c = GetParam();
    tw->Menu_Mode(View::Advanced);
    // A widget reports hasFocus() only in the active window, so the window is activated before the
    // focus is set.
    QApplication::setActiveWindow(tw.w.get());
    ctl<SpinButton>(tw, "ChangeFreq")->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(ctl<SpinButton>(tw, "ChangeFreq")->hasFocus());
    // The key goes to the button and not to the window, so the case passes only if the button lets
    // it through.
    press(ctl<SpinButton>(tw, "ChangeFreq"), c.key, QString::fromUtf8(c.text), c.modifiers);
    EXPECT_TRUE(TestApp::pumpUntil([&] { return c.reached(tw); }));
}

// Each case runs in both tests above. The steps count from 300 and 8: Right gives 301, Minus gives
// 7. Where radio() and sim are both asked, a step that the program shows but does not pass on to
// sim fails. Channel 300 is no station's, so PageDown goes to the first one, at 200.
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
                [](TestWindow& t) { return ctl<QMenu>(t, "PopupMenu")->isVisible(); }},
        KeyCase{"MenuKeyOpensTheMenu", Qt::Key_Menu, "",
                [](TestWindow& t) { return ctl<QMenu>(t, "PopupMenu")->isVisible(); }},
        KeyCase{"ShiftF10OpensTheMenu", Qt::Key_F10, "",
                [](TestWindow& t) { return ctl<QMenu>(t, "PopupMenu")->isVisible(); }, Qt::ShiftModifier}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Keyboard, PageUpFromTheFirstPresetWrapsToTheLastOwnStation) {
    // Channel 300 belongs to no station, so the first preset has to be reached before there is
    // anything to wrap from.
    press(tw.w.get(), Qt::Key_PageDown);
    // The channel alone is not enough: the switch is disabled while it works, and PageUp has to
    // come after it is enabled again.
    ASSERT_TRUE(
        TestApp::pumpUntil([&] { return tw.radio().channel() == 200 && tw.stations().switchEnabled(); }));
    press(tw.w.get(), Qt::Key_PageUp);
    // 400 is entry 6, the last station the fixture set.
    EXPECT_TRUE(TestApp::pumpUntil([&] { return tw.radio().channel() == 400; }));
}

TEST_F(Keyboard, AnEditFieldKeepsItsKeys) {
    tw->Menu_Mode(View::Advanced);
    QApplication::setActiveWindow(tw.w.get());
    QLineEdit* edit = ctl<QLineEdit>(tw, "SNR");
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    // Text in the field gives Left, Right and Home a cursor to move.
    edit->setText("12");
    // Each of these keys drives the radio or opens the menu in the cases above, so one that leaked
    // out of the field would have an effect to show.
    for (const auto& [key, text] :
         {std::pair{Qt::Key_Left, ""}, std::pair{Qt::Key_Right, ""}, std::pair{Qt::Key_PageDown, ""},
          std::pair{Qt::Key_Plus, "+"}, std::pair{Qt::Key_M, "m"}, std::pair{Qt::Key_Home, ""}})
        press(edit, key, QString::fromUtf8(text));
    // Nothing is expected to happen, so there is no condition to wait for; a fixed time gives a
    // leaked key the chance to act.
    TestApp::pump(50);
    EXPECT_EQ(tw.radio().channel(), 300);
    EXPECT_EQ(tw.radio().volume(), 8);
    EXPECT_FALSE(ctl<QMenu>(tw, "PopupMenu")->isVisible());
}

TEST_F(Keyboard, WithoutAReceiverTheMenuKeysStillOpenTheMenu) {
    tw.unplug();
    // The loss of the receiver is noticed while events are served; the keys must come after that,
    // or they would still find it ready.
    ASSERT_TRUE(TestApp::pumpUntil([&] { return !tw.app().receiverReady(); }));
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers(Qt::NoModifier)},
                                         std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        press(tw.w.get(), key, QString(), modifiers);
        EXPECT_TRUE(TestApp::pumpUntil([&] { return ctl<QMenu>(tw, "PopupMenu")->isVisible(); })) << key;
        // Closed again so that the next key has to open the menu itself; one left open would
        // satisfy its check at once.
        ctl<QMenu>(tw, "PopupMenu")->close();
    }
}

// Right and M alone would step to 301 and mute; with Ctrl or Alt the channel and the volume have
// to stay at 300 and 8.
TEST_F(Keyboard, KeysWithCtrlOrAltAreNotTheRadios) {
    press(tw.w.get(), Qt::Key_Right, "", Qt::ControlModifier);
    press(tw.w.get(), Qt::Key_M, "", Qt::AltModifier);
    TestApp::pump(50);
    EXPECT_EQ(tw.radio().channel(), 300);
    EXPECT_EQ(tw.radio().volume(), 8);
}

TEST_F(Keyboard, TheWheelOverTheDigitsStepsTheFrequencyByNotches) {
    // Both groups of digits take the wheel. The turns for each add up to nothing (120 + 60 + 60 -
    // 240), so the second group starts on the channel where the first did.
    for (QWidget* digits : {static_cast<QWidget*>(ctl<SevenSegmentDigits>(tw, "FREQ_M")),
                            static_cast<QWidget*>(ctl<SevenSegmentDigits>(tw, "FREQ_10K"))}) {
        const int start = tw.radio().channel();
        wheel(digits, 120);
        // Read straight after the event, with no pump between: the step is made while the wheel
        // event is being handled.
        EXPECT_EQ(tw.radio().channel(), start + 1);
        // A fine wheel's half notches add up to one step.
        wheel(digits, 60);
        EXPECT_EQ(tw.radio().channel(), start + 1);
        wheel(digits, 60);
        EXPECT_EQ(tw.radio().channel(), start + 2);
        // Two whole notches back in one event, which must count as two steps and not as one.
        wheel(digits, -240);
        EXPECT_EQ(tw.radio().channel(), start);
        EXPECT_EQ(tw.sim->channel(), start);
    }
}

// One notch of the wheel over the volume is one of its fifteen steps, as a
// key press is; a fine wheel's part notches add up to one.
TEST_F(Keyboard, TheWheelOverTheVolumeMovesItOneStepPerNotch) {
    QSlider* volume = ctl<QSlider>(tw, "VOLUME");
    // A start in the middle of the range leaves room for the turns both ways, so no step is cut
    // off at an end.
    tw.radio().setVolume(5);
    // The rows build on each other: each turn starts from the level, and from any part notch, that
    // the row before it left.
    struct Turn {
        int delta;
        int volume; // afterwards
    };
    // From 5: a notch gives 6, half a notch still 6, the second half 7, a notch back 6, and three
    // notches in one event 3.
    for (const Turn& t : {Turn{120, 6}, Turn{60, 6}, Turn{60, 7}, Turn{-120, 6}, Turn{-360, 3}}) {
        wheel(volume, t.delta);
        EXPECT_EQ(tw.radio().volume(), t.volume) << t.delta;
    }
    EXPECT_EQ(tw.sim->volume(), 3);
}

// ---- Tab, the focus mark, and Space or Return ----

// The window in the advanced view with the keys in it, tuned off the stations
// (so "A" is the station button that works).
class KeyPath : public Keyboard {
protected:
    void SetUp() override {
        // GoogleTest calls only the most derived SetUp, so the base's must be called by hand, and
        // first: the view and the focus below need the window with its receiver plugged in.
        Keyboard::SetUp();
        tw->Menu_Mode(View::Advanced);
        QApplication::setActiveWindow(tw.w.get());
        // The reason matters: this focus counts as the window's own and not as one moved by the
        // keys, so the focus mark is not shown yet.
        ctl<SevenSegmentDigits>(tw, "FREQ_M")->setFocus(Qt::ActiveWindowFocusReason);
        ASSERT_TRUE(ctl<SevenSegmentDigits>(tw, "FREQ_M")->hasFocus());
    }
    // The control that has the focus, as the tables below name it; a
    // two-way button's half after it.
    std::string stop() {
        QWidget* f = QApplication::focusWidget();
        // Built anew at each call from the controls of this test's window. A control missing here
        // shows up as "?" with its class name.
        std::map<const QWidget*, std::string> names{
            {ctl<QLabel>(tw, "RECEIVER_STATE"), "RECEIVER_STATE"},
            {ctl<SevenSegmentDigits>(tw, "FREQ_M"), "FREQ_M"},
            {ctl<SpinButton>(tw, "ChangeChannel"), "ChangeChannel"},
            {ctl<QSlider>(tw, "VOLUME"), "VOLUME"},
            {ctl<QToolButton>(tw, "VOLUME_MUTE"), "VOLUME_MUTE"},
            {ctl<SpinButton>(tw, "ChangeFreq"), "ChangeFreq"},
            {ctl<SpinButton>(tw, "SEEK"), "SEEK"},
            {ctl<QToolButton>(tw, "SEEK_STOP"), "SEEK_STOP"},
            {ctl<QLineEdit>(tw, "SNR"), "SNR"},
            {ctl<QLineEdit>(tw, "RSSI"), "RSSI"},
            {ctl<QSlider>(tw, "FREQENCY"), "FREQENCY"},
            {ctl<QCheckBox>(tw, "STEREO"), "STEREO"},
            {ctl<QToolButton>(tw, "CHANNEL_ADD"), "CHANNEL_ADD"},
            {ctl<QToolButton>(tw, "CHANNEL_EDIT"), "CHANNEL_EDIT"},
            {ctl<QToolButton>(tw, "CHANNEL_DEL"), "CHANNEL_DEL"},
            {ctl<QPushButton>(tw, "CHANNEL_USB_READ"), "CHANNEL_USB_READ"},
            {ctl<QPushButton>(tw, "CHANNEL_USB_SAVE"), "CHANNEL_USB_SAVE"},
            {ctl<LabelButton>(tw, "MODE"), "MODE"},
            {ctl<LabelButton>(tw, "MINMIZE"), "MINMIZE"},
            {ctl<LabelButton>(tw, "CLOSE"), "CLOSE"},
        };
        for (int k = 0; k < 6; ++k)
            names[presetEdit(tw, k)] = "CHANNEL_USB" + std::to_string(k);
        // Named by the id in the group and not by position, so "bass0" is the item with id 0.
        for (QAbstractButton* b : ctl<QButtonGroup>(tw, "BassBoostItems")->buttons())
            names[b] = "bass" + std::to_string(ctl<QButtonGroup>(tw, "BassBoostItems")->id(b));
        // An unknown control gives "?" and its class, and no focus gives "?none", so a failed
        // comparison still tells where the focus went. The result is never empty, which the seek
        // test relies on.
        std::string name =
            names.count(f) ? names[f] : std::string("?") + (f ? f->metaObject()->className() : "none");
        // A two-way button is one widget but two stops for Tab, so the widget alone would not tell
        // them apart.
        if (auto* spin = qobject_cast<SpinButton*>(f))
            name += spin->focusHalf() == SpinButton::Half::Up ? " up" : " down";
        return name;
    }
    // Returns the start and then the stop after each press: steps + 1 names, or fewer if the focus
    // is lost on the way, which makes the comparison with the full list fail.
    std::vector<std::string> walk(bool forwards, std::size_t steps) {
        std::vector<std::string> seen{stop()};
        for (std::size_t i = 0; i < steps; ++i) {
            QWidget* f = QApplication::focusWidget();
            if (!f)
                break;
            // Qt reports Shift+Tab as a key of its own, Key_Backtab with Shift held, and not as
            // Key_Tab.
            if (forwards)
                press(f, Qt::Key_Tab, QStringLiteral("\t"));
            else
                press(f, Qt::Key_Backtab, QString(), Qt::ShiftModifier);
            seen.push_back(stop());
        }
        return seen;
    }
};

// The left column top to bottom, the right one, then the corner buttons, and
// round again; greyed controls are passed over ("M" and "D" here: the channel
// is no station's), and of the bass items only the one that is set.
const std::vector<std::string> kAdvancedOrder{"FREQ_M",
                                              "ChangeChannel up",
                                              "ChangeChannel down",
                                              "VOLUME",
                                              "VOLUME_MUTE",
                                              "ChangeFreq up",
                                              "ChangeFreq down",
                                              "SEEK up",
                                              "SEEK down",
                                              "SNR",
                                              "RSSI",
                                              "FREQENCY",
                                              "STEREO",
                                              "CHANNEL_ADD",
                                              "bass0",
                                              "CHANNEL_USB0",
                                              "CHANNEL_USB1",
                                              "CHANNEL_USB2",
                                              "CHANNEL_USB3",
                                              "CHANNEL_USB4",
                                              "CHANNEL_USB5",
                                              "CHANNEL_USB_READ",
                                              "CHANNEL_USB_SAVE",
                                              "MODE",
                                              "MINMIZE",
                                              "CLOSE",
                                              "FREQ_M"};
// The digits stand at both ends because the walk goes once round: nine names for eight presses.
const std::vector<std::string> kSimpleOrder{
    "FREQ_M", "ChangeChannel up", "ChangeChannel down", "VOLUME", "VOLUME_MUTE", "MODE", "MINMIZE", "CLOSE",
    "FREQ_M"};

TEST_F(KeyPath, TabGoesThroughTheAdvancedViewInReadingOrderAndShiftTabBack) {
    // One press fewer than there are names, because walk() also records where it starts.
    EXPECT_EQ(walk(true, kAdvancedOrder.size() - 1), kAdvancedOrder);
    // The way there ends on the digits, where the reversed list starts, so the way back needs no
    // new focus. A two-way button then gives its lower half first.
    const std::vector<std::string> back(kAdvancedOrder.rbegin(), kAdvancedOrder.rend());
    EXPECT_EQ(walk(false, back.size() - 1), back);
}

TEST_F(KeyPath, TabGoesOnlyThroughWhatTheSimpleViewShows) {
    tw->Menu_Mode(View::Simple);
    // The switch hides the window and shows it again, so it is activated and the digits are
    // focused anew to start from a known stop.
    QApplication::setActiveWindow(tw.w.get());
    ctl<SevenSegmentDigits>(tw, "FREQ_M")->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(walk(true, kSimpleOrder.size() - 1), kSimpleOrder);
    const std::vector<std::string> back(kSimpleOrder.rbegin(), kSimpleOrder.rend());
    EXPECT_EQ(walk(false, back.size() - 1), back);
}

// The window is hidden and shown again by a switch; the keys go on where they were.
TEST_F(KeyPath, AViewSwitchFromTheKeysKeepsTheFocus) {
    // Backwards from the digits: CLOSE, MINMIZE, MODE.
    walk(false, 3);
    ASSERT_EQ(stop(), "MODE");
    press(QApplication::focusWidget(), Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_TRUE(ctl<QAction>(tw, "MenuModeSimple")->isChecked());
    EXPECT_TRUE(tw->isActiveWindow());
    EXPECT_EQ(stop(), "MODE");
    walk(true, 1);
    EXPECT_EQ(stop(), "MINMIZE");
    EXPECT_EQ(tw->focusMark()->marked(), ctl<LabelButton>(tw, "MINMIZE"));
}

TEST_F(KeyPath, TheReceiversStateTakesTheDigitsPlaceAsTheFirstStop) {
    tw.unplug();
    ASSERT_TRUE(TestApp::pumpUntil([&] { return !tw.app().receiverReady(); }));
    EXPECT_EQ(stop(), "RECEIVER_STATE");
    // Cleared before plug(), so that sim no longer counts as pulled out when the arrival is
    // handled.
    tw.sim->unplugged = false;
    tw.plug();
    ASSERT_TRUE(TestApp::pumpUntil([&] { return tw.app().receiverReady(); }));
    EXPECT_EQ(stop(), "FREQ_M");
}

TEST_F(KeyPath, TheMarkFramesTheFocusOnceTheKeysMovedIt) {
    FocusMark* mark = tw->focusMark();
    // A focus that the keys did not move (the window's first) is not marked.
    EXPECT_EQ(mark->marked(), nullptr);
    // One Tab from the digits reaches the upper half of ChangeChannel; the mark frames the whole
    // button, not the half.
    walk(true, 1);
    ASSERT_EQ(mark->marked(), ctl<SpinButton>(tw, "ChangeChannel"));
    // Mapped to the window, because the mark's geometry is compared in the window's coordinates.
    const QRect button(ctl<SpinButton>(tw, "ChangeChannel")->mapTo(tw.w.get(), QPoint(0, 0)),
                       ctl<SpinButton>(tw, "ChangeChannel")->size());
    // Two pixels wider on each side: a button at 10,10 of 20 by 20 gets a mark at 8,8 of 24 by 24.
    EXPECT_EQ(mark->geometry(), button.adjusted(-2, -2, 2, 2));
    // Drawn yellow on the navy panel, around the button and not over it.
    const QImage shot = tw->grab().toImage();
    // The frame takes up the two pixels outside the button. left() - 1 is the inner one on the
    // left. QRect's bottom() is the last row inside, so bottom() + 2 is the outermost row of the
    // frame.
    EXPECT_EQ(shot.pixelColor(button.left() - 1, button.center().y()), QColor(255, 255, 0));
    EXPECT_EQ(shot.pixelColor(button.center().x(), button.bottom() + 2), QColor(255, 255, 0));
    EXPECT_NE(shot.pixelColor(button.center()), QColor(255, 255, 0));

    // The digits are framed with the kilohertz read with them.
    walk(false, 1);
    ASSERT_EQ(mark->marked(), ctl<SevenSegmentDigits>(tw, "FREQ_M"));
    // Spans from the top left of FREQ_M to the far corner of FREQ_10K. The point at width and
    // height lies one pixel past the widget, so the mark has to reach beyond the digits and not
    // just touch their edge.
    const QRect digits(ctl<SevenSegmentDigits>(tw, "FREQ_M")->mapTo(tw.w.get(), QPoint(0, 0)),
                       ctl<SevenSegmentDigits>(tw, "FREQ_10K")
                           ->mapTo(tw.w.get(), QPoint(ctl<SevenSegmentDigits>(tw, "FREQ_10K")->width(),
                                                      ctl<SevenSegmentDigits>(tw, "FREQ_10K")->height())));
    EXPECT_TRUE(mark->geometry().contains(digits)) << mark->geometry().x() << "," << mark->geometry().right();
}

// A key on the focused control, and what it did.
struct ActCase {
    const char* name;
    // A function and not a pointer, because the cases are made before any test has a window to
    // look the control up in.
    std::function<QWidget*(TMain&)> focus;
    Qt::FocusReason reason; // Tab: a two-way button's upper half, Backtab: its lower half
    Qt::Key key;
    std::function<bool(TestWindow&)> done;
};

void PrintTo(const ActCase& c, std::ostream* os) {
    *os << c.name;
}

// Starts from KeyPath's state: the advanced view, channel 300, volume 8 and the focus on the
// digits.
class KeyActs : public KeyPath, public ::testing::WithParamInterface<ActCase> {};

TEST_P(KeyActs, OnTheFocusedControl) {
    const ActCase& c = GetParam();
    QWidget* target = c.focus(*tw);
    // For a two-way button the reason picks the half, and so the direction of the step.
    target->setFocus(c.reason);
    // A greyed or hidden control cannot take the focus; the test then stops here and does not
    // blame the key.
    ASSERT_TRUE(target->hasFocus());
    press(target, c.key, c.key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r"));
    EXPECT_TRUE(TestApp::pumpUntil([&] { return c.done(tw); }));
}

// From 300 the upper half of ChangeFreq gives 301 and the lower 299; the lower half of
// ChangeChannel goes to the next station, at 200. The bass starts on item 0, so item 2 is a real
// change.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyActs,
    ::testing::Values(
        ActCase{"ReturnOnFrequencyUp", [](TMain& w) -> QWidget* { return ctl<SpinButton>(w, "ChangeFreq"); },
                Qt::TabFocusReason, Qt::Key_Return, [](TestWindow& t) { return t.sim->channel() == 301; }},
        ActCase{"SpaceOnFrequencyDown", [](TMain& w) -> QWidget* { return ctl<SpinButton>(w, "ChangeFreq"); },
                Qt::BacktabFocusReason, Qt::Key_Space, [](TestWindow& t) { return t.sim->channel() == 299; }},
        ActCase{
            "SpaceOnNextStation", [](TMain& w) -> QWidget* { return ctl<SpinButton>(w, "ChangeChannel"); },
            Qt::BacktabFocusReason, Qt::Key_Space, [](TestWindow& t) { return t.radio().channel() == 200; }},
        ActCase{"ReturnOnMute", [](TMain& w) -> QWidget* { return ctl<QToolButton>(w, "VOLUME_MUTE"); },
                Qt::TabFocusReason, Qt::Key_Return, [](TestWindow& t) { return t.sim->volume() == 0; }},
        ActCase{"SpaceOnMute", [](TMain& w) -> QWidget* { return ctl<QToolButton>(w, "VOLUME_MUTE"); },
                Qt::TabFocusReason, Qt::Key_Space, [](TestWindow& t) { return t.sim->volume() == 0; }},
        ActCase{"ReturnOnABassItem",
                [](TMain& w) -> QWidget* { return ctl<QButtonGroup>(w, "BassBoostItems")->button(2); },
                Qt::TabFocusReason, Qt::Key_Return, [](TestWindow& t) { return t.radio().bassBoost() == 2; }},
        ActCase{"ReturnOnStereo", [](TMain& w) -> QWidget* { return ctl<QCheckBox>(w, "STEREO"); },
                Qt::TabFocusReason, Qt::Key_Return,
                [](TestWindow& t) { return t.radio().stereo() == Radio::Stereo::Stereo; }},
        ActCase{"ReturnOnTheViewCorner", [](TMain& w) -> QWidget* { return ctl<LabelButton>(w, "MODE"); },
                Qt::TabFocusReason, Qt::Key_Return,
                [](TestWindow& t) { return ctl<QAction>(t, "MenuModeSimple")->isChecked(); }},
        ActCase{"SpaceOnTheCloseCorner", [](TMain& w) -> QWidget* { return ctl<LabelButton>(w, "CLOSE"); },
                Qt::TabFocusReason, Qt::Key_Space, [](TestWindow& t) { return t.app().closed(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyPath, AHeldKeyStepsOnce) {
    ctl<SpinButton>(tw, "ChangeFreq")->setFocus(Qt::TabFocusReason);
    press(ctl<SpinButton>(tw, "ChangeFreq"), Qt::Key_Space, QStringLiteral(" "));
    for (int i = 0; i < 5; ++i) {
        // The last argument marks the event as an auto-repeat, which is how Qt tells a held key
        // from a new press.
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QCoreApplication::sendEvent(ctl<SpinButton>(tw, "ChangeFreq"), &again);
    }
    TestApp::pump(100);
    // 300 plus the one real press; if the five repeats counted as well it would be 306.
    EXPECT_EQ(tw.sim->channel(), 301);
}

// The switch greys its button while it works; the keys find it again after.
TEST_F(KeyPath, AButtonGreyedByItsOwnWorkKeepsTheFocus) {
    // Backtab picks the lower half, which switches to the next station.
    ctl<SpinButton>(tw, "ChangeChannel")->setFocus(Qt::BacktabFocusReason);
    press(ctl<SpinButton>(tw, "ChangeChannel"), Qt::Key_Space, QStringLiteral(" "));
    ASSERT_TRUE(
        TestApp::pumpUntil([&] { return tw.radio().channel() == 200 && tw.stations().switchEnabled(); }));
    // Qt takes the focus from a widget that is disabled, so finding it here again, on the same
    // half, shows that it was given back.
    EXPECT_EQ(stop(), "ChangeChannel down");
    // On to the second preset.
    press(QApplication::focusWidget(), Qt::Key_Space, QStringLiteral(" "));
    EXPECT_TRUE(
        TestApp::pumpUntil([&] { return tw.radio().channel() != 200 && tw.stations().switchEnabled(); }));
    // Counted from 0, so 1 is the second preset. Its channel is not fixed by this test, which is
    // why the wait above only asks for one other than 200.
    EXPECT_EQ(tw.stations().current(), 1);
}

// The stop button stands where the seek's was while it runs, and the focus
// with it: Space starts a seek and Space stops it.
TEST_F(KeyPath, TheSeeksStopTakesTheFocusWhileItRuns) {
    // The next station that meets these is 20 channels up.
    ctl<QLineEdit>(tw, "SNR")->setText(QStringLiteral("25"));
    ctl<QLineEdit>(tw, "RSSI")->setText(QStringLiteral("20"));
    // Tab picks the upper half, the seek up the band.
    ctl<SpinButton>(tw, "SEEK")->setFocus(Qt::TabFocusReason);
    std::string during;
    // Armed before the seek starts, so that it fires while the seek is running. It writes to
    // locals by reference, so the test must not go on to its end before it has fired; the wait
    // below sees to that.
    QTimer::singleShot(150, tw.w.get(), [&] {
        during = stop();
        if (QWidget* f = QApplication::focusWidget())
            press(f, Qt::Key_Space, QStringLiteral(" "));
    });
    press(ctl<SpinButton>(tw, "SEEK"), Qt::Key_Space, QStringLiteral(" "));
    // A filled during shows that the timer has fired. Without that part the wait could end before
    // the seek was stopped, or had even begun.
    ASSERT_TRUE(TestApp::pumpUntil([&] { return !during.empty() && !tw.radio().seeking(); }));
    EXPECT_EQ(during, "SEEK_STOP");
    EXPECT_EQ(stop(), "SEEK up");
    // The next station is at 300 + 20 = 320; a seek that ran to its end would be there.
    EXPECT_LT(tw.radio().channel(), 320); // stopped short of the next station
}

} // namespace
