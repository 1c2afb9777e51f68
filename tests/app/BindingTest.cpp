// The window only mirrors the radio and the station book and forwards input to
// them: a control's change reaches the core once, and the core's changes reach
// the controls without running a handler a second time.
#include "BindingFixture.h"
#include "support/TestWindow.h"

#include "window/Look.h"
#include "window/ScanWindow.h"

#include "platform/TrayIcon.h"
#include "receiver/RegisterMap.h"
#include "ui/GradientBar.h"
#include "ui/SevenSegmentDigits.h"
#include "ui/SpinButton.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

using namespace binding_test;

namespace {

// ---- input reaches the core, once ----

struct InputCase {
    // Becomes the last part of the test's name through the name generator at the end of the list,
    // so it must be unique there and hold only characters googletest accepts in a name.
    const char* name;
    // Works on the window's controls alone, as a user would; the core is looked at only
    // afterwards, by the next field.
    std::function<void(TMain&)> act;
    std::function<bool(TestWindow&)> reached; // the core's state after the input
    // Zero marks an input that changes the core's state but sends no register write, such as a
    // threshold's text.
    int registerWrites;                       // what the handler sends, once
};

// googletest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// InputCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const InputCase& c, std::ostream* os) {
    *os << c.name;
}

// BindingTest::SetUp runs for each case anew, so a case starts from its own window and plugged
// receiver and can't inherit the input of the one before.
class ControlInput : public BindingTest, public ::testing::WithParamInterface<InputCase> {};

// The count of writes is what catches a loop: if the core's change came back to the control and
// ran its handler again, the state would still be right, but a second write would be sent.
TEST_P(ControlInput, ReachesTheCoreOnce) {
    const InputCase& c = GetParam();
    // The simulator and the radio both start from volume 8 with the bass bits clear. The inputs
    // below ask for volume 5 and bass level 2, so they are real changes; a slider set to the value
    // it already has emits nothing.
    tw.sim->registers[REG_AUDIO] = 0x0008;
    radio().setVolumeDetached(8);
    // Cleared after the preparation and right before the input, so that the count below holds the
    // input's writes alone.
    tw.sim->clearRequests();
    c.act(*tw);
    EXPECT_TRUE(c.reached(tw));
    // Compared exactly, not as a minimum: a missing write and a repeated one both fail.
    EXPECT_EQ(int(tw.sim->registerWrites().size()), c.registerWrites);
}

// The case's name ends the test's name, as in
// Controls/ControlInput.ReachesTheCoreOnce/VolumeSlider, so one case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(
    Controls, ControlInput,
    ::testing::Values(
        InputCase{"FrequencySlider", [](TMain& w) { ctl<QSlider>(w, "FREQENCY")->setValue(300); },
                  [](TestWindow& t) { return t.radio().channel() == 300 && t.sim->channel() == 300; }, 1},
        InputCase{"VolumeSlider", [](TMain& w) { ctl<QSlider>(w, "VOLUME")->setValue(5); },
                  [](TestWindow& t) { return t.radio().volume() == 5 && t.sim->volume() == 5; }, 1},
        InputCase{"StereoBox", [](TMain& w) { ctl<QCheckBox>(w, "STEREO")->click(); },
                  [](TestWindow& t) { return t.radio().stereo() == Radio::Stereo::Stereo; }, 1},
        InputCase{"BassLevel", [](TMain& w) { ctl<QButtonGroup>(w, "BassBoostItems")->button(2)->click(); },
                  [](TestWindow& t) {
                      // The mask 0x0300 cuts out the bass bits, so the volume in the low bits
                      // doesn't matter. Level 2 stands there as 2 shifted left by 8, which is
                      // 0x0200.
                      return t.radio().bassBoost() == 2 && (t.sim->registers[REG_AUDIO] & 0x0300) == 0x0200;
                  },
                  1},
        InputCase{"FrequencyStep", [](TMain& w) { emit ctl<SpinButton>(w, "ChangeFreq")->upClicked(); },
                  [](TestWindow& t) { return t.radio().channel() == t.sim->channel(); }, 1},
        InputCase{"SnrThreshold", [](TMain& w) { ctl<QLineEdit>(w, "SNR")->setText("12"); },
                  [](TestWindow& t) { return t.radio().thresholdText(Radio::Threshold::Snr) == "12"; }, 0},
        InputCase{"RssiThreshold", [](TMain& w) { ctl<QLineEdit>(w, "RSSI")->setText("7"); },
                  [](TestWindow& t) { return t.radio().thresholdText(Radio::Threshold::Rssi) == "7"; }, 0},
        InputCase{"PresetText", [](TMain& w) { presetEdit(w, 3)->setText("101,7"); },
                  [](TestWindow& t) { return t.stations().presetText(3) == "101,7"; }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the core's changes reach the controls, and only them ----

TEST_F(BindingTest, ADetachedChannelMovesDigitsAndSliderWithoutTuning) {
    // A channel is a step of 50 kHz counted from 64 MHz: 437 x 0.05 = 21.85, and 64 + 21.85 =
    // 85.85. The slider below shows the plain channel number, not the value made for writing.
    radio().showChannelDetached(channelWriteValue(437)); // 85.85 MHz
    EXPECT_EQ(ctl<QSlider>(tw, "FREQENCY")->value(), 437);
    // The frequency is split over three displays: 85 whole megahertz, 8 tenths and 5 hundredths.
    // With 50 kHz steps the last one can only be 0 or 5.
    EXPECT_EQ(ctl<SevenSegmentDigits>(tw, "FREQ_M")->value(), 85);
    EXPECT_EQ(ctl<SevenSegmentDigits>(tw, "FREQ_100K")->value(), 8);
    EXPECT_EQ(ctl<SevenSegmentDigits>(tw, "FREQ_10K")->value(), 5);
    // Only the station marks read the tuned channel; nothing is written.
    EXPECT_TRUE(tw.sim->registerWrites().empty());
    // The receiver's memory is checked apart from its registers, since a write to it does not
    // appear among the register writes.
    EXPECT_TRUE(tw.sim->eepromWrites().empty());
}

TEST_F(BindingTest, APollMirrorsEveryMeasureIntoItsControl) {
    // The registers are changed behind the radio's back, so the controls can learn the new values
    // only through the poll.
    tw.sim->registers[REG_CHANNEL] = 600;
    tw.sim->registers[REG_AUDIO] = 0x0106; // bass level 1, volume 6
    tw.sim->registers[REG_MONO] = 0x0000;  // stereo allowed
    // The fixture has stopped the timer, so the tick is called by hand and runs to its end before
    // the checks.
    radio().pollTick();
    // Stopped once more after the tick, so that no further poll can come between the checks or add
    // requests to the ones counted at the end.
    pollTimerOf(radio()).stop();

    EXPECT_EQ(ctl<QSlider>(tw, "FREQENCY")->value(), 600);
    EXPECT_EQ(ctl<QSlider>(tw, "VOLUME")->value(), 6);
    EXPECT_EQ(ctl<QButtonGroup>(tw, "BassBoostItems")->checkedId(), 1);
    EXPECT_EQ(ctl<QCheckBox>(tw, "STEREO")->checkState(), Qt::Checked);
    // In Qt a click on a three-state box can also land on the partly checked state. Once the poll
    // has read the mode, the box must have two states again.
    EXPECT_FALSE(ctl<QCheckBox>(tw, "STEREO")->isTristate());
    // Keeps the hint comparison below from passing on two empty strings.
    ASSERT_FALSE(radio().snrHint().isEmpty());
    // The expected measures are taken from the radio instead of being written out as numbers: what
    // is tested is that the control mirrors the core, whatever the simulator reports.
    EXPECT_EQ(ctl<GradientBar>(tw, "SNR_CUR")->position(), radio().snr());
    EXPECT_EQ(ctl<GradientBar>(tw, "SNR_CUR")->toolTip(), radio().snrHint());
    EXPECT_EQ(ctl<GradientBar>(tw, "RSSI_CUR")->position(), radio().rssi());
    EXPECT_EQ(ctl<GradientBar>(tw, "RSSI_CUR")->toolTip(), radio().rssiHint());
    EXPECT_EQ(ctl<QLineEdit>(tw, "SNR")->text(), radio().thresholdText(Radio::Threshold::Snr));
    EXPECT_EQ(tw->trayIcon()->hint(), tw.app().trayHint());
    // Comparing the hint with the application's own text would also pass if both were empty; this
    // looks for a part that must be there.
    EXPECT_TRUE(tw->trayIcon()->hint().contains(QStringLiteral("Простой режим")));
    // The poll reads; the mirror must not write anything back.
    EXPECT_TRUE(tw.sim->registerWrites().empty());
    EXPECT_TRUE(tw.sim->eepromWrites().empty());
}

TEST_F(BindingTest, TheStationBookShowsInCaptionMenuAndButtons) {
    // Channel 500 is 64 + 500 x 0.05 = 89.00 MHz. The entry alone marks nothing yet: the receiver
    // must also be tuned to that channel.
    stations().setEntry(8, QStringLiteral("Маяк"), 500);
    tw.sim->registers[REG_CHANNEL] = 500;
    // The register was set directly in the simulator, so the book has to be refreshed to read the
    // tuned channel and find the entry that matches it.
    stations().refresh();
    EXPECT_EQ(ctl<QLabel>(tw, "CH_NAME")->text(), QStringLiteral("Маяк"));
    EXPECT_EQ(ctl<SevenSegmentDigits>(tw, "FREQ_M")->toolTip(), QStringLiteral("Маяк"));
    EXPECT_TRUE(stationItem(tw, 8)->isVisible());
    EXPECT_TRUE(stationItem(tw, 8)->isChecked());
    // An entry without a station still has its menu item; it is hidden rather than missing, which
    // is why it can be looked up here.
    EXPECT_FALSE(stationItem(tw, 9)->isVisible());
    // On a channel that is in the book the station can be edited or deleted but not added a second
    // time. The checks after the next refresh show the add and delete buttons the other way round.
    EXPECT_TRUE(ctl<QToolButton>(tw, "CHANNEL_EDIT")->isEnabled());
    EXPECT_TRUE(ctl<QToolButton>(tw, "CHANNEL_DEL")->isEnabled());
    EXPECT_FALSE(ctl<QToolButton>(tw, "CHANNEL_ADD")->isEnabled());

    // One step of 50 kHz further, 89.05 MHz. A station matches only its exact channel, so the
    // nearest neighbour already counts as no station.
    tw.sim->registers[REG_CHANNEL] = 501;
    stations().refresh();
    EXPECT_EQ(ctl<QLabel>(tw, "CH_NAME")->text(), QString());
    EXPECT_FALSE(stationItem(tw, 8)->isChecked());
    EXPECT_TRUE(ctl<QToolButton>(tw, "CHANNEL_ADD")->isEnabled());
    EXPECT_FALSE(ctl<QToolButton>(tw, "CHANNEL_DEL")->isEnabled());

    // The entries take the names when the menu opens.
    emit ctl<QMenu>(tw, "MenuChannelMenu")->aboutToShow();
    // The item's text is read only after the menu's signal, because the names are filled in at
    // that moment and not when the book changes.
    EXPECT_EQ(stationItem(tw, 8)->text(), QStringLiteral("Маяк"));
}

TEST_F(BindingTest, PresetsReadFromTheReceiverFillTheEdits) {
    // The cell holds the channel in two bytes, the low one first: 0xB6 and 0x01 make 0x01B6, which
    // is 438, and 64 + 438 x 0.05 = 85.90 MHz.
    tw.sim->eeprom[presetCell(2)] = 0xB6; // 438: 85.90 MHz
    tw.sim->eeprom[presetCell(2) + 1] = 0x01;
    // Emitting the signal runs the handler directly. A click() would do nothing on a button that
    // happens to be disabled.
    emit ctl<QPushButton>(tw, "CHANNEL_USB_READ")->clicked();
    EXPECT_EQ(presetEdit(tw, 2)->text(), stations().presetText(2));
    // The text has a decimal comma and no closing zero, so 85.90 reads 85,9. The line before would
    // also pass if the edit and the book shared a wrong text.
    EXPECT_EQ(presetEdit(tw, 2)->text(), QStringLiteral("85,9"));
}

// Both halves look at a state that is gone again when the click returns. The handler lets events
// run while it waits, so a timer started before the click can look at the controls in the middle
// of it.
TEST_F(BindingTest, FlashesAndLocksShowWhileTheyLast) {
    // A bass level the receiver refuses flashes the group red for half a second.
    tw.sim->unplugged = true;
    bool redMeanwhile = false;
    // Started before the click, which comes back only when the flash is over. 100 ms lie well
    // inside the half second. The window is the timer's context, so the callback can't outlive the
    // controls it reads.
    QTimer::singleShot(100, tw.w.get(), [&] {
        redMeanwhile = look::groupColor(ctl<QGroupBox>(tw, "BASSBOOST")) == QColor(Qt::red);
    });
    ctl<QButtonGroup>(tw, "BassBoostItems")->button(1)->click();
    EXPECT_TRUE(redMeanwhile);
    // The click has returned, so the flash has ended and the group must have its usual colour
    // again.
    EXPECT_EQ(look::groupColor(ctl<QGroupBox>(tw, "BASSBOOST")), QColor(0, 0, 128));
    // The receiver has to answer again, or the fade below would meet the refused writes of the
    // first half.
    tw.sim->unplugged = false;

    // The mute fade locks the slider and the button while it runs.
    radio().setVolumeDetached(3);
    // Set to the same 3 as the radio's own volume, so that both sides agree on where the fade
    // begins.
    tw.sim->registers[REG_AUDIO] = 3;
    bool lockedMeanwhile = false;
    // The fade from 3 is short, so the look has to come early in it: 5 ms after the start, not the
    // 100 ms used for the flash.
    QTimer::singleShot(5, tw.w.get(), [&] {
        lockedMeanwhile =
            !ctl<QSlider>(tw, "VOLUME")->isEnabled() && !ctl<QToolButton>(tw, "VOLUME_MUTE")->isEnabled();
    });
    ctl<QToolButton>(tw, "VOLUME_MUTE")->click();
    EXPECT_TRUE(lockedMeanwhile);
    EXPECT_TRUE(ctl<QSlider>(tw, "VOLUME")->isEnabled());
    // The fade ends at silence and the slider follows it down to 0, unlocked again.
    EXPECT_EQ(ctl<QSlider>(tw, "VOLUME")->value(), 0);
}

TEST_F(BindingTest, TheMuteButtonShowsWhetherTheSoundIsOff) {
    // A snapshot by value: the look with the sound on must stay as it was while the button goes
    // over to the other one.
    struct Look {
        bool pressed;
        QColor colour;
        QString hint;
    };
    const auto look = [this] {
        return Look{ctl<QToolButton>(tw, "VOLUME_MUTE")->isChecked(),
                    ctl<QToolButton>(tw, "VOLUME_MUTE")->palette().color(QPalette::ButtonText),
                    ctl<QToolButton>(tw, "VOLUME_MUTE")->toolTip()};
    };
    radio().setVolumeDetached(5);
    const Look on = look();
    EXPECT_FALSE(on.pressed);
    // Only the last line of the hint tells the state, so the test leaves the text before it open.
    EXPECT_TRUE(on.hint.endsWith(QStringLiteral("\nЗвук включён"))) << on.hint.toStdString();
    radio().setVolumeDetached(0);
    const Look off = look();
    EXPECT_TRUE(off.pressed);
    // The two colours are compared with each other, not with fixed ones, so the test does not
    // depend on the platform's palette.
    EXPECT_NE(off.colour, on.colour);
    EXPECT_TRUE(off.hint.endsWith(QStringLiteral("\nЗвук выключен"))) << off.hint.toStdString();
    // A click the radio does not act on leaves the look as the sound is.
    radio().beginSilence();
    // click() does nothing on a disabled button, so the button is enabled by hand to be sure that
    // the click gets through.
    ctl<QToolButton>(tw, "VOLUME_MUTE")->setEnabled(true);
    // A checkable button flips its own checked state on a click, before the handler runs. Since
    // the volume is still 0, the window has to set the pressed look back.
    ctl<QToolButton>(tw, "VOLUME_MUTE")->click();
    EXPECT_TRUE(ctl<QToolButton>(tw, "VOLUME_MUTE")->isChecked());
}

TEST_F(BindingTest, ASeekSwapsItsButtonForTheStopButton) {
    ctl<QLineEdit>(tw, "SNR")->setText("200"); // never met: the sweep runs until stopped
    ctl<QLineEdit>(tw, "RSSI")->setText("1");
    bool stopShown = false;
    // The seek returns only when it has ended, so both the look at the buttons and the stop must
    // be on a timer started before it.
    QTimer::singleShot(120, tw.w.get(), [&] {
        // isVisibleTo asks whether the button would show if the group did. The answer doesn't
        // depend on the window being on the screen, which isVisible would.
        stopShown = ctl<QToolButton>(tw, "SEEK_STOP")->isVisibleTo(ctl<QGroupBox>(tw, "GroupFreq")) &&
                    !ctl<SpinButton>(tw, "SEEK")->isVisibleTo(ctl<QGroupBox>(tw, "GroupFreq"));
        // This click is also what ends the test's seek: with an SNR threshold of 200 no station is
        // good enough, so the call below would not come back by itself.
        ctl<QToolButton>(tw, "SEEK_STOP")->click();
    });
    emit ctl<SpinButton>(tw, "SEEK")->upClicked();
    EXPECT_TRUE(stopShown);
    EXPECT_FALSE(radio().seeking());
    EXPECT_FALSE(ctl<QToolButton>(tw, "SEEK_STOP")->isVisibleTo(ctl<QGroupBox>(tw, "GroupFreq")));
    EXPECT_TRUE(ctl<SpinButton>(tw, "SEEK")->isVisibleTo(ctl<QGroupBox>(tw, "GroupFreq")));
}

TEST_F(BindingTest, OptionsAndTheReceiverShowInTheMenuAndTheTestButton) {
    // Two directions in turn: first the option changes in the core and the menu item follows, then
    // the item is triggered and the option follows.
    tw.app().toggleOption(Application::Option::Log);
    EXPECT_TRUE(ctl<QAction>(tw, "MenuSettingsLog")->isChecked());
    ctl<QAction>(tw, "MenuSettingsLog")->trigger();
    EXPECT_FALSE(tw.app().option(Application::Option::Log));
    EXPECT_FALSE(ctl<QAction>(tw, "MenuSettingsLog")->isChecked());

    EXPECT_TRUE(ctl<QPushButton>(tw, "TEST_RUN")->isEnabled());
    tw.unplug();
    EXPECT_FALSE(ctl<QPushButton>(tw, "TEST_RUN")->isEnabled());
}

// ---- the receiver's state ----

// The controls that do nothing without a receiver to play.
std::vector<QWidget*> receiverControls(TMain& w) {
    // The pointers belong to the window and are valid only while it lives. A control listed here
    // must carry the state's text in its hint as well as be greyed, since the test below checks
    // both.
    return {ctl<SpinButton>(w, "ChangeChannel"),
            ctl<QSlider>(w, "VOLUME"),
            ctl<QToolButton>(w, "VOLUME_MUTE"),
            ctl<QGroupBox>(w, "BASSBOOST"),
            ctl<QPushButton>(w, "CHANNEL_USB_READ"),
            ctl<QPushButton>(w, "CHANNEL_USB_SAVE"),
            ctl<SpinButton>(w, "ChangeFreq"),
            ctl<SpinButton>(w, "SEEK"),
            ctl<QLineEdit>(w, "SNR"),
            ctl<QLineEdit>(w, "RSSI"),
            ctl<QSlider>(w, "FREQENCY"),
            ctl<QCheckBox>(w, "STEREO"),
            ctl<QToolButton>(w, "CHANNEL_ADD"),
            ctl<QToolButton>(w, "CHANNEL_EDIT"),
            ctl<QToolButton>(w, "CHANNEL_DEL")};
}

struct StateCase {
    const char* name;
    // Leads from a connected, answering receiver to the state under test; the fixture and the test
    // prepare that starting point.
    std::function<void(TestWindow&)> enter;
    // In UTF-8, hence the fromUtf8 in the test. The same text is expected in the label and as the
    // last line of the hints.
    const char* text;
};

class ReceiverStateView : public BindingTest, public ::testing::WithParamInterface<StateCase> {};

// Goes through the state and back: a known station is tuned, the state must push its name and
// digits aside, and an answering receiver must bring them back without a trace of the state left
// in the hints.
TEST_P(ReceiverStateView, TheStateStandsInFullOverTheDigitsAndGreysTheControls) {
    const StateCase& c = GetParam();
    // A station on the tuned channel gives the window a name to lose. With no name shown before,
    // the check for an empty caption would prove nothing.
    stations().setEntry(8, QStringLiteral("Маяк"), 500);
    tw.sim->registers[REG_CHANNEL] = 500;
    stations().refresh();
    ASSERT_EQ(ctl<QLabel>(tw, "CH_NAME")->text(), QStringLiteral("Маяк"));
    // Kept from before the state, so that the end can check that the added line is gone and the
    // hint is exactly what it was.
    const QString hint = ctl<SpinButton>(tw, "SEEK")->toolTip();
    c.enter(tw);
    const QString text = QString::fromUtf8(c.text);

    // The view is switched while the state lasts, so the label must outlive the switch and the
    // digits must not come back with it.
    for (const View view : {View::Simple, View::Advanced}) {
        tw->Menu_Mode(view);
        const std::string where = view == View::Simple ? "simple view" : "advanced view";
        QLabel* state = ctl<QLabel>(tw, "RECEIVER_STATE");
        EXPECT_TRUE(state->isVisibleTo(tw.w.get())) << where;
        EXPECT_EQ(state->text(), text) << where;
        // Inside the simple view's strip, so both views show it in the same place.
        EXPECT_TRUE(QRect(0, 0, 200, 97).contains(state->geometry())) << where;
        // All of it: the wrapped lines fit the label's height.
        EXPECT_LE(state->heightForWidth(state->contentsRect().width()), state->contentsRect().height())
            << where;
        // The state has to look different from a station's name, as it stands close to where names
        // are shown.
        EXPECT_NE(state->palette().color(QPalette::WindowText),
                  ctl<QLabel>(tw, "CH_NAME")->palette().color(QPalette::WindowText));
        EXPECT_FALSE(ctl<SevenSegmentDigits>(tw, "FREQ_M")->isVisibleTo(tw.w.get())) << where;
        // The last station's name is not what plays.
        EXPECT_EQ(ctl<QLabel>(tw, "CH_NAME")->text(), QString()) << where;
    }
    for (QWidget* control : receiverControls(*tw)) {
        EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
        // The control's own hint stays in front; the state is added as a line of its own after it.
        EXPECT_TRUE(control->toolTip().endsWith("\n" + text)) << control->toolTip().toStdString();
    }
    EXPECT_FALSE(ctl<QAction>(tw, "MenuChannel")->isEnabled());
    EXPECT_TRUE(tw->trayIcon()->hint().endsWith("\n" + text)) << tw->trayIcon()->hint().toStdString();

    // An answering receiver again: its name, its digits and its controls are back.
    const bool denied = tw.app().receiverState() == Application::ReceiverState::NoAccess;
    // The flags are cleared for whichever state was entered; clearing one that was not set changes
    // nothing.
    tw.sim->unplugged = false;
    tw.sim->accessDenied = false;
    // Missing and NoAccess have left the radio without a connection, so the receiver must be
    // plugged again. In NotAnswering the connection still stands, and one poll that gets an answer
    // is enough.
    if (!tw.radio().connected()) {
        // The NoAccess case has already plugged the simulator into the watcher, so it is taken out
        // first; plugging it then counts as a new arrival and access is tried again.
        if (denied)
            tw.watcher.unplug(tw.sim);
        tw.plug();
    } else {
        tw.radio().pollTick();
    }
    ASSERT_TRUE(tw.app().receiverReady());
    EXPECT_FALSE(ctl<QLabel>(tw, "RECEIVER_STATE")->isVisibleTo(tw.w.get()));
    EXPECT_TRUE(ctl<SevenSegmentDigits>(tw, "FREQ_M")->isVisibleTo(tw.w.get()));
    // Nobody has tuned or edited anything meanwhile, so the name must come from the channel read
    // anew and the entry still in the book.
    EXPECT_EQ(ctl<QLabel>(tw, "CH_NAME")->text(), QStringLiteral("Маяк"));
    EXPECT_EQ(ctl<SevenSegmentDigits>(tw, "FREQ_10K")->toolTip(), QStringLiteral("Маяк"));
    EXPECT_TRUE(ctl<SpinButton>(tw, "SEEK")->isEnabled());
    // The whole hint is compared, so a state line left behind or added twice would show.
    EXPECT_EQ(ctl<SpinButton>(tw, "SEEK")->toolTip(), hint);
    EXPECT_TRUE(ctl<QToolButton>(tw, "CHANNEL_EDIT")->isEnabled());
    EXPECT_TRUE(ctl<QAction>(tw, "MenuChannel")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    States, ReceiverStateView,
    ::testing::Values(StateCase{"Missing", [](TestWindow& tw) { tw.unplug(); }, "Приёмник не подключён"},
                      StateCase{"NoAccess",
                                [](TestWindow& tw) {
                                    // Taken out first and put back with access denied, so that the
                                    // window meets the denial on plugging, not in the middle of a
                                    // working connection.
                                    tw.unplug();
                                    tw.sim->unplugged = false;
                                    tw.sim->accessDenied = true;
                                    tw.plug();
                                },
                                "Нет доступа к приёмнику (правило udev)"},
                      StateCase{"NotAnswering",
                                [](TestWindow& tw) {
                                    // Only the simulator's flag is set and the watcher reports
                                    // nothing, so the radio still counts as connected and notices
                                    // the silence by its next poll.
                                    tw.sim->unplugged = true;
                                    tw.radio().pollTick();
                                },
                                "Приёмник не отвечает"}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST_F(BindingTest, WithoutAReceiverTheKeysAndTheWheelTuneNothing) {
    tw.unplug();
    // Cleared after the unplugging, so that only what the keys cause is counted.
    tw.sim->clearRequests();
    for (int key : {int(Qt::Key_Right), int(Qt::Key_PageDown), int(Qt::Key_Plus), int(Qt::Key_M)}) {
        // The plus key also carries its text, as a real press does, for a handler that goes by the
        // character and not by the key code.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Plus ? "+" : "");
        QApplication::sendEvent(tw.w.get(), &press);
    }
    // Not even a read may go out. sendEvent returns only when the press has been handled, so the
    // count is final here.
    EXPECT_EQ(tw.sim->requestCount(), 0u);
}

// The window's designed caption is no station: it is never shown as one, also
// while every read of the channel fails.
TEST(ReceiverStateCaption, TheDesignedCaptionIsNeverShownAsAName) {
    const QString placeholder = QStringLiteral("Имя текущей радиостанции");
    // Made without the fixture, which plugs a receiver in its SetUp: the caption must be looked at
    // before there has been one.
    TestWindow tw;
    EXPECT_NE(ctl<QLabel>(tw, "CH_NAME")->text(), placeholder);
    tw.plug();
    ASSERT_TRUE(tw.radio().connected());
    // Far more failures than the test makes reads, so no fetch of the channel can succeed from
    // here on.
    tw.sim->failFetches = 1000000;
    tw.radio().pollTick();
    EXPECT_NE(ctl<QLabel>(tw, "CH_NAME")->text(), placeholder);
    EXPECT_FALSE(tw->trayIcon()->hint().contains(placeholder)) << tw->trayIcon()->hint().toStdString();
    EXPECT_NE(tw.stations().caption(), placeholder);
}

} // namespace

TEST_F(BindingTest, TheStationFileItemsAskForTheirFiles) {
    // An empty name is what a cancelled file dialog gives, so each item asks its question and then
    // does nothing. One name is queued for each of the two dialogs.
    tw.dialogs.fileNames = {QString(), QString()};
    ctl<QAction>(tw, "MenuStationsExport")->trigger();
    ctl<QAction>(tw, "MenuStationsImport")->trigger();
    ASSERT_EQ(tw.dialogs.questions.size(), 2);
    // A recorded question begins with the dialog's title, closed by a bar; with the bar in the
    // comparison the title must match to its end.
    EXPECT_TRUE(tw.dialogs.questions[0].startsWith(QStringLiteral("Экспорт станций|")));
    EXPECT_TRUE(tw.dialogs.questions[1].startsWith(QStringLiteral("Импорт станций|")));

    tw.dialogs.fileNames = {QString(), QString()};
    ctl<QAction>(tw, "MenuMemorySave")->trigger();
    ctl<QAction>(tw, "MenuMemoryRestore")->trigger();
    // The list of questions is not cleared in between, so the second pair is at 2 and 3.
    ASSERT_EQ(tw.dialogs.questions.size(), 4);
    EXPECT_TRUE(tw.dialogs.questions[2].startsWith(QStringLiteral("Сохранить память приёмника|")));
    EXPECT_TRUE(tw.dialogs.questions[3].startsWith(QStringLiteral("Восстановить память приёмника|")));
}

// A restore from the menu: the window shows what its confirmation named, and
// the next poll does too (the tuner plays it, not only the receiver's memory).
TEST_F(BindingTest, ARestoredMemoryShowsInTheWindowAsItsConfirmationSaid) {
    const QString path = tw.dir() + "/memory.txt";
    auto* bass = ctl<QButtonGroup>(tw, "BassBoostItems");
    auto* volume = ctl<QSlider>(tw, "VOLUME");
    // The text alone is not enough: it changes the radio's threshold text without a register
    // write. The Enter after it takes the value over, so that the saved memory holds it.
    const auto setSnr = [this](const QString& text) {
        radio().setThresholdText(Radio::Threshold::Snr, text);
        radio().thresholdKeyPress(Radio::Threshold::Snr, '\r');
    };
    // The first set of values, bass off, volume 5 and SNR 8, is what the file will hold. The set
    // after the save differs in all three, so a value that is not restored can't go unnoticed.
    bass->button(0)->click();
    volume->setValue(5);
    setSnr(QStringLiteral("8"));
    tw.dialogs.fileNames = {path};
    ctl<QAction>(tw, "MenuMemorySave")->trigger();
    bass->button(3)->click();
    volume->setValue(12);
    setSnr(QStringLiteral("20"));
    // Makes sure the second set has arrived; otherwise the 8 found at the end could be left over
    // from the first.
    ASSERT_EQ(ctl<QLineEdit>(tw, "SNR")->text(), QStringLiteral("20"));

    tw.dialogs.fileNames = {path};
    // The restore asks before it writes; without a yes nothing would change.
    tw.dialogs.yesNoAnswers = {true};
    ctl<QAction>(tw, "MenuMemoryRestore")->trigger();
    const QString question = tw.dialogs.questions.last();
    // The lines name the present value first and the one from the file second, so a confirmation
    // with the two swapped fails.
    for (const QString& line : {QStringLiteral("усиление басов: высокое → отключено"),
                                QStringLiteral("громкость: 12 → 5"), QStringLiteral("порог SNR: 20 → 8")})
        EXPECT_TRUE(question.contains(line)) << question.toStdString();
    // The poll stands at the end of the body: the first pass sees what the restore itself showed,
    // the second what a poll has read back from the receiver.
    for (const char* when : {"after the restore", "after a poll"}) {
        EXPECT_EQ(bass->checkedId(), 0) << when;
        EXPECT_EQ(volume->value(), 5) << when;
        EXPECT_EQ(ctl<QLineEdit>(tw, "SNR")->text(), QStringLiteral("8")) << when;
        radio().pollTick();
    }
}

// ---- the band scan's window ----

TEST_F(BindingTest, TheScanWindowSweepsListsTheStationsAndSaves) {
    // The two thresholds decide which peaks of the sweep are listed as stations, so they are set
    // here and not left to the defaults.
    radio().setThresholdText(Radio::Threshold::Snr, QStringLiteral("8"));
    radio().setThresholdText(Radio::Threshold::Rssi, QStringLiteral("15"));
    ctl<QAction>(tw, "MenuScan")->trigger();
    ScanWindow* w = tw->scanWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->parentWidget(), tw.w.get());
    EXPECT_TRUE(w->Status->text().isEmpty());

    // 100 MHz is channel 720 and 102 MHz is 760. In steps of 100 kHz, two channels each, that
    // makes 40 / 2 + 1 = 21 points, both ends included.
    w->FromMhz->setText(QStringLiteral("100"));
    w->ToMhz->setText(QStringLiteral("102"));
    w->Start->click(); // returns when the sweep has ended
    EXPECT_EQ(w->Progress->maximum(), 21);
    EXPECT_EQ(w->Progress->value(), 21);
    EXPECT_TRUE(w->Start->isEnabled());
    EXPECT_FALSE(w->Stop->isEnabled());
    ASSERT_EQ(w->Found->count(), 2);
    // The space after the frequency closes the number, so that 100,1 can't be taken for the
    // beginning of a longer one. Channel 722 is 100.1 MHz and 754 is 101.7 MHz.
    EXPECT_TRUE(w->Found->item(0)->text().startsWith(channelToText(722) + " "))
        << w->Found->item(0)->text().toStdString();
    EXPECT_TRUE(w->Found->item(1)->text().startsWith(channelToText(754) + " "));

    // Only the checked station goes into the table.
    w->Found->item(0)->setCheckState(Qt::Unchecked);
    w->AddStations->click();
    bool has722 = false;
    bool has754 = false;
    // The test doesn't fix the row a new station gets; it looks through the table from the first
    // own entry on.
    for (int i = StationBook::FirstOwn; i < StationBook::Count; ++i) {
        has722 = has722 || stations().freq(i) == 722;
        has754 = has754 || stations().freq(i) == 754;
    }
    EXPECT_FALSE(has722);
    EXPECT_TRUE(has754);

    const QString csv = tw.dir() + "/scan.csv";
    const QString png = tw.dir() + "/scan.png";
    // The names are handed out in the order of the dialogs, so the order of the two clicks below
    // must match the list.
    tw.dialogs.fileNames = {csv, png};
    w->SaveCsv->click();
    w->SavePng->click();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One line for each of the 21 points and one more.
    EXPECT_EQ(f.readAll().count('\n'), 22);
    const QImage picture(png);
    EXPECT_FALSE(picture.isNull());
    // The plot's size is in logical pixels and the picture's in the screen's own, so on a scaled
    // display they differ by the pixel ratio.
    EXPECT_EQ(picture.size(), w->Plot->size() * w->Plot->devicePixelRatio());
}

// The boxes of the scan window's buttons open over it; the main window gets
// its boxes back afterwards, and during the sweep.
TEST_F(BindingTest, TheScanWindowsBoxesOpenOverItAndAReversedRangeIsRefused) {
    radio().setThresholdText(Radio::Threshold::Snr, QStringLiteral("8"));
    radio().setThresholdText(Radio::Threshold::Rssi, QStringLiteral("15"));
    ctl<QAction>(tw, "MenuScan")->trigger();
    ScanWindow* w = tw->scanWindow();
    ASSERT_NE(w, nullptr);
    std::vector<QObject*> owners;
    // Called while a box is open and notes its owner at that moment; afterwards the owner is set
    // back and could no longer be asked.
    tw.dialogs.whileShown = [this, &owners] { owners.push_back(tw.dialogs.owner); };

    // Reversed: refused with both ends named, nothing swept.
    w->FromMhz->setText(QStringLiteral("100"));
    w->ToMhz->setText(QStringLiteral("90"));
    tw.sim->clearRequests();
    w->Start->click();
    ASSERT_EQ(tw.dialogs.messages.size(), 1);
    EXPECT_TRUE(tw.dialogs.messages[0].contains(QStringLiteral("100 МГц")) &&
                tw.dialogs.messages[0].contains(QStringLiteral("90 МГц")))
        << tw.dialogs.messages[0].toStdString();
    // The range is refused before the receiver is touched: not one request goes out, and the
    // progress and the list stay empty.
    EXPECT_EQ(tw.sim->requestCount(), 0u);
    EXPECT_EQ(w->Progress->value(), 0);
    EXPECT_TRUE(w->Found->count() == 0);

    // During the sweep a box belongs to the main window again.
    w->FromMhz->setText(QStringLiteral("101.5"));
    w->ToMhz->setText(QStringLiteral("102"));
    // Ties the connection to this test: when it is destroyed at the end, the lambda is
    // disconnected and can't be called with the test gone.
    QObject context;
    QObject::connect(&tw.app().bandScan(), &BandScan::pointAdded, &context,
                     [this](const ScanPoint&, int done) {
                         if (done == 2)
                             tw.dialogs.showMessage(QStringLiteral("elsewhere"));
                     });
    w->Start->click();
    ASSERT_EQ(w->Found->count(), 1);
    w->AddStations->click();
    // The folder does not exist, so the save fails and has to say so in a box, which is the fourth
    // one.
    tw.dialogs.fileNames = {tw.dir() + "/missing/scan.csv"};
    w->SaveCsv->click();
    // In order: the refused range, the box during the sweep, the result of the add and the failed
    // save. The messages have the same indexes.
    ASSERT_EQ(owners.size(), 4u);
    EXPECT_EQ(owners[0], w);
    EXPECT_EQ(owners[1], tw.w.get());
    EXPECT_TRUE(tw.dialogs.messages[2].contains(QStringLiteral("Добавлено станций: 1.")));
    EXPECT_EQ(owners[2], w);
    EXPECT_EQ(owners[3], w);
    // After the last box the owner must be the main window again, or a later box of its own would
    // open over the scan window.
    EXPECT_EQ(tw.dialogs.owner, tw.w.get());
}

// The plot's texts never overlap, whatever the window's size: two stations
// 0,5 MHz apart, the unit beside the first MHz label.
TEST_F(BindingTest, ThePlotsTextsDoNotOverlapAtAnySize) {
    ctl<QAction>(tw, "MenuScan")->trigger();
    ScanWindow* w = tw->scanWindow();
    ASSERT_NE(w, nullptr);
    ScanPlot* plot = w->Plot;
    // The whole band: channel 0 is 64 MHz and 880 is 108 MHz, the two end labels looked for below.
    plot->setRange(0, 880);
    std::vector<ScanPoint> peaks;
    // The simulator's stations go straight into the plot as points and as peaks, so no sweep is
    // needed and each one asks for a label.
    for (const auto& s : tw.sim->band) {
        const ScanPoint p{s.channel, s.snr, s.rssi};
        plot->addPoint(p);
        peaks.push_back(p);
    }
    plot->setPeaks(peaks);
    const QSize defaultSize = plot->size();
    for (const QSize size : {defaultSize, plot->minimumSize(), QSize(400, 300), QSize(1200, 500)}) {
        plot->resize(size);
        // Asked for right after the resize, without waiting for a repaint, so the labels must be
        // laid out for the present size.
        const std::vector<PlotLabel> labels = plot->labels();
        QStringList texts;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            texts << labels[i].text;
            EXPECT_TRUE(QRectF(plot->rect()).contains(labels[i].rect)) << labels[i].text.toStdString();
            for (std::size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(labels[i].rect.intersects(labels[j].rect))
                    << size.width() << "x" << size.height() << ": " << labels[i].text.toStdString() << " / "
                    << labels[j].text.toStdString();
        }
        for (const QString& must : {QStringLiteral("МГц"), QStringLiteral("64"), QStringLiteral("108"),
                                    QStringLiteral("SNR"), QStringLiteral("RSSI")})
            EXPECT_TRUE(texts.contains(must)) << must.toStdString() << " at " << size.width();
        // Only at this size must each station have its frequency. In a smaller plot one may be
        // left out, as long as the rest do not overlap.
        if (size == defaultSize) {
            // Every station keeps its frequency at the size the window opens with.
            for (const ScanPoint& p : peaks)
                EXPECT_TRUE(texts.contains(channelToText(static_cast<std::uint32_t>(p.channel))))
                    << p.channel;
        }
    }
}

TEST_F(BindingTest, TheScanWindowSaysAReceiverIsNeeded) {
    tw.unplug();
    ctl<QAction>(tw, "MenuScan")->trigger();
    ScanWindow* w = tw->scanWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Status->text().contains(QStringLiteral("нужен подключённый приёмник")));
    // Start is greyed and says why in its hint; the sweep itself still says
    // so when asked for another way.
    EXPECT_FALSE(w->Start->isEnabled());
    EXPECT_TRUE(w->Start->toolTip().contains(QStringLiteral("нужен подключённый приёмник")));
    tw.dialogs.messages.clear();
    // Calls the sweep directly, past the greyed button. The messages were cleared before, so the
    // one counted comes from this call.
    tw.app().bandScan().run(0, 10, BandScan::kStep100kHz);
    ASSERT_EQ(tw.dialogs.messages.size(), 1);
    EXPECT_TRUE(tw.dialogs.messages[0].contains(QStringLiteral("нужен подключённый приёмник")));
    EXPECT_EQ(w->Progress->value(), 0);
}

// Esc or the window's close stops the sweep; it does not run on unseen.
TEST_F(BindingTest, LeavingTheScanWindowStopsTheSweep) {
    radio().setThresholdText(Radio::Threshold::Snr, QStringLiteral("8"));
    radio().setThresholdText(Radio::Threshold::Rssi, QStringLiteral("15"));
    // The sweep retunes the receiver; a stopped one must put it back on this channel.
    const int start = tw.sim->channel();
    ctl<QAction>(tw, "MenuScan")->trigger();
    ScanWindow* w = tw->scanWindow();
    ASSERT_NE(w, nullptr);
    QObject context;
    // Key_unknown is no key press here: it stands for the second way out, closing the window.
    for (const auto key : {Qt::Key_Escape, Qt::Key_unknown}) {
        // The pass before has closed the window, so it is shown again for the next way out.
        w->show();
        // Removes the handler of the pass before. With both connected, the Esc of the first pass
        // would also be sent in the second, and the close would not be tested alone.
        QObject::disconnect(&tw.app().bandScan(), nullptr, &context, nullptr);
        QObject::connect(&tw.app().bandScan(), &BandScan::pointAdded, &context,
                         [w, key](const ScanPoint&, int done) {
                             if (done != 3)
                                 return;
                             // The window is left from the event loop and not from inside the
                             // signal, as it is when a user does it. The sweep lets events run
                             // between its points, so the timer gets its turn.
                             QTimer::singleShot(0, w, [w, key] {
                                 if (key == Qt::Key_Escape) {
                                     QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                                     QApplication::sendEvent(w, &esc);
                                 } else {
                                     w->close();
                                 }
                             });
                         });
        w->Start->click();
        EXPECT_EQ(tw.app().bandScan().end(), BandScan::End::Stopped) << key;
        // The stop is asked for at the third point, and one more may be measured before it takes
        // effect. A full sweep would have far more.
        EXPECT_LE(tw.app().bandScan().sweep().size(), 4u);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(tw.sim->channel(), start);
    }
}

// While a sweep runs the main window's radio controls are greyed and say why
// where the digits stand; its end gives them back.
TEST_F(BindingTest, TheMainWindowGreysItsRadioControlsDuringASweep) {
    radio().setThresholdText(Radio::Threshold::Snr, QStringLiteral("8"));
    radio().setThresholdText(Radio::Threshold::Rssi, QStringLiteral("15"));
    ctl<QAction>(tw, "MenuScan")->trigger();
    ScanWindow* w = tw->scanWindow();
    ASSERT_NE(w, nullptr);
    const char* const radioControls[] = {"VOLUME",   "VOLUME_MUTE", "ChangeFreq", "SEEK",
                                         "FREQENCY", "STEREO",      "BASSBOOST"};
    QStringList greyed;
    QStringList stillLive;
    QString shown;
    QObject context;
    // The context is declared after the lists the lambda fills, so it is destroyed before them and
    // the connection is gone while they still exist.
    QObject::connect(&tw.app().bandScan(), &BandScan::pointAdded, &context, [&](const ScanPoint&, int done) {
        // Looked at once, at the second point: by then the sweep is surely running, and 100 to 101
        // MHz gives 11 points, so it is not yet over.
        if (done != 2)
            return;
        for (const char* name : radioControls) {
            auto* c = ctl<QWidget>(tw, name);
            (c->isEnabled() ? stillLive : greyed) << QString::fromLatin1(name);
            EXPECT_TRUE(c->toolTip().contains(QStringLiteral("Идёт сканирование"))) << name;
        }
        shown = ctl<QLabel>(tw, "RECEIVER_STATE")->text();
    });
    w->FromMhz->setText(QStringLiteral("100"));
    w->ToMhz->setText(QStringLiteral("101"));
    w->Start->click();
    EXPECT_TRUE(stillLive.isEmpty()) << stillLive.join(QStringLiteral(", ")).toStdString();
    // Also proves that the handler has run: if the second point had never come, the list of live
    // controls would be empty too.
    EXPECT_EQ(greyed.size(), static_cast<int>(std::size(radioControls)));
    EXPECT_EQ(shown, QStringLiteral("Идёт сканирование диапазона"));
    for (const char* name : radioControls)
        EXPECT_TRUE(ctl<QWidget>(tw, name)->isEnabled()) << name;
    EXPECT_FALSE(ctl<QLabel>(tw, "RECEIVER_STATE")->isVisible());
}

// Start, the add and the saves can be pressed only when they can act; a
// greyed one says why in its hint. The found list fills during the sweep.
TEST_F(BindingTest, TheScanWindowsButtonsActOnlyWhenTheyCan) {
    radio().setThresholdText(Radio::Threshold::Snr, QStringLiteral("8"));
    radio().setThresholdText(Radio::Threshold::Rssi, QStringLiteral("15"));
    ctl<QAction>(tw, "MenuScan")->trigger();
    ScanWindow* w = tw->scanWindow();
    ASSERT_NE(w, nullptr);
    QPushButton* const results[] = {w->AddStations, w->SaveCsv, w->SavePng};
    // Greyed alone is not enough: the hint must also give the expected reason, since the same
    // button is greyed for different reasons before, during and after a sweep.
    const auto greyedFor = [](const QPushButton* b, const char* why) {
        return !b->isEnabled() && b->toolTip().contains(QString::fromUtf8(why));
    };
    EXPECT_TRUE(w->Start->isEnabled());
    for (const QPushButton* b : results)
        EXPECT_TRUE(greyedFor(b, "просканируйте"))
            << b->text().toStdString() << ": " << b->toolTip().toStdString();

    // 100,1 and 101,7 MHz lie in the range; the first is listed while the
    // sweep still runs, and nothing can be pressed but Stop meanwhile.
    int listedAt = -1;
    bool onlyStop = false;
    QObject context;
    QObject::connect(&tw.app().bandScan(), &BandScan::pointAdded, &context, [&](const ScanPoint&, int done) {
        // Keeps only the first point at which the list had an entry; -1 means that it never did
        // while points came in.
        if (listedAt < 0 && w->Found->count() > 0)
            listedAt = done;
        // The 15th of 21 points is channel 720 + 14 x 2 = 748: the station at 722 has been passed
        // and the one at 754 is still to come, so results exist but must not be usable yet.
        if (done == 15)
            onlyStop = w->Stop->isEnabled() && greyedFor(w->Start, "Идёт сканирование") &&
                       std::all_of(std::begin(results), std::end(results),
                                   [&](const QPushButton* b) { return greyedFor(b, "Идёт сканирование"); });
    });
    w->FromMhz->setText(QStringLiteral("100"));
    w->ToMhz->setText(QStringLiteral("102"));
    w->Start->click();
    EXPECT_TRUE(onlyStop);
    EXPECT_GT(listedAt, 0);
    // The list had an entry before the last point, so it is filled on the way and not when the
    // sweep ends.
    EXPECT_LT(listedAt, 21);
    ASSERT_EQ(w->Found->count(), 2);
    for (const QPushButton* b : results)
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();

    // Nothing checked: nothing to add, and the hint says so.
    for (int i = 0; i < w->Found->count(); ++i)
        w->Found->item(i)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(greyedFor(w->AddStations, "Отметьте")) << w->AddStations->toolTip().toStdString();
    // One checked station is enough to make the add possible again, without a new sweep.
    w->Found->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(w->AddStations->isEnabled());

    // Without a receiver no sweep can start.
    tw.unplug();
    EXPECT_TRUE(greyedFor(w->Start, "нужен подключённый приёмник")) << w->Start->toolTip().toStdString();
}

// Stations 0,5 MHz apart and close in strength (100-106 MHz, found at 50 kHz):
// their frequencies keep a few pixels apart and off each other's marks.
TEST_F(BindingTest, ThePlotsStationFrequenciesKeepApart) {
    ctl<QAction>(tw, "MenuScan")->trigger();
    ScanWindow* w = tw->scanWindow();
    ASSERT_NE(w, nullptr);
    ScanPlot* plot = w->Plot;
    plot->setRange(720, 850);
    std::vector<ScanPoint> sweep;
    // Each channel from 720 to 850 is taken, 131 points 50 kHz apart. The strengths come straight
    // from the simulator, so neither the radio nor a real sweep takes part.
    for (int ch = 720; ch <= 850; ++ch) {
        sweep.push_back({ch, tw.sim->snrAt(ch), tw.sim->rssiAt(ch)});
        plot->addPoint(sweep.back());
    }
    // The smallest SNR and RSSI for a station, 8 and 15, the same pair the sweep tests set as
    // thresholds.
    const std::vector<ScanPoint> peaks = findPeaks(sweep, 8, 15);
    // With fewer stations the labels would have room enough and the checks below would prove
    // little.
    ASSERT_GE(peaks.size(), 5u);
    plot->setPeaks(peaks);
    const QSize defaultSize = plot->size();
    for (const QSize size : {defaultSize, QSize(360, 160), QSize(400, 300), QSize(520, 220), QSize(700, 180),
                             QSize(1200, 500)}) {
        plot->resize(size);
        const std::vector<PlotLabel> labels = plot->labels();
        for (std::size_t i = 0; i < labels.size(); ++i) {
            // One of the two rectangles is grown by 2 pixels on each side, so labels that merely
            // touch fail as well.
            for (std::size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(labels[i].rect.adjusted(-2, -2, 2, 2).intersects(labels[j].rect))
                    << size.width() << "x" << size.height() << ": " << labels[i].text.toStdString() << " / "
                    << labels[j].text.toStdString();
            // Nor does a frequency cover another station's mark.
            for (const ScanPoint& p : peaks) {
                const QPointF mark = plot->markAt(p);
                // A station's own frequency may come close to its mark, so that pair is left out.
                // The axis labels and units match no station's text and must keep off the marks
                // too.
                if (labels[i].text != channelToText(static_cast<std::uint32_t>(p.channel))) {
                    // The mark counts as a square of 6 x 6 pixels around its point.
                    EXPECT_FALSE(
                        labels[i].rect.intersects(QRectF(mark - QPointF(3, 3), mark + QPointF(3, 3))))
                        << size.width() << "x" << size.height() << ": " << labels[i].text.toStdString()
                        << " over the mark of " << p.channel;
                }
            }
        }
    }
}

// On 1280 x 800 at twice the size (640 x 400) the window fits with its frame,
// and every button stays whole inside it.
TEST_F(BindingTest, TheScanWindowFitsASmallScreen) {
    ctl<QAction>(tw, "MenuScan")->trigger();
    ScanWindow* w = tw->scanWindow();
    ASSERT_NE(w, nullptr);
    // An estimate of the window's frame: two lines of text and 8 pixels more in height for the
    // title bar and borders, 8 pixels in width. The offscreen size of a real frame is not relied
    // on.
    const QSize frame(8, 2 * w->fontMetrics().height() + 8);
    const QRect screen(0, 0, 640, 400);
    w->fitInto(screen, frame);
    // The layout would otherwise be redone only when events run, and the buttons would still have
    // their old places below.
    w->layout()->activate();
    EXPECT_LE(w->width() + frame.width(), screen.width());
    EXPECT_LE(w->height() + frame.height(), screen.height());
    for (const QPushButton* b : {w->Start, w->Stop, w->AddStations, w->SaveCsv, w->SavePng}) {
        // The button's corner is carried over into the window's coordinates, so the check holds
        // for a button inside a nested widget as well.
        const QRect at(b->mapTo(w, QPoint(0, 0)), b->size());
        EXPECT_TRUE(w->rect().contains(at)) << b->text().toStdString();
        // Lying inside the window is not enough: a layout short of room could also squeeze the
        // button until its text is cut.
        EXPECT_GE(b->height(), b->minimumSizeHint().height()) << b->text().toStdString();
    }
}
