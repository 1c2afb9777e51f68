// The keyboard's media keys act on the radio while the window is active, as
// the desktop's media player does: play/pause and mute the mute, the volume
// keys a step of the receiver's level, next and previous the station switch.
#include "support/TestWindow.h"

#include "receiver/RegisterMap.h"

#include <QApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

// Pressed and let go as the window system delivers a key: shortcuts first.
void click(QWidget* w, Qt::Key key) {
    QTest::sendKeyEvent(QTest::Press, w, key, QString(), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, w, key, QString(), Qt::NoModifier);
}

struct MediaKeyCase {
    const char* name;
    Qt::Key key;
    std::function<bool(TestWindow&)> reached;
    bool fromTheFirstStation = false; // tuned to the first preset first
};

void PrintTo(const MediaKeyCase& c, std::ostream* os) {
    *os << c.name;
}

class MediaKey : public ::testing::TestWithParam<MediaKeyCase> {
protected:
    void SetUp() override {
        tw.plugQuiet(300, 8);
        ASSERT_TRUE(tw.radio().connected());
        tw.stations().setEntry(0, QStringLiteral("Первая"), 200);
        tw.stations().setEntry(6, QStringLiteral("Седьмая"), 400);
        TestApp::pump();
        tw->show();
        QApplication::setActiveWindow(tw.w.get());
        ASSERT_TRUE(TestApp::pumpUntil([&] { return QApplication::activeWindow() == tw.w.get(); }));
        if (GetParam().fromTheFirstStation) {
            tw.stations().changeChannelDown();
            ASSERT_TRUE(TestApp::pumpUntil(
                [&] { return tw.radio().channel() == 200 && tw.stations().switchEnabled(); }));
        }
    }
    TestWindow tw;
};

} // namespace

TEST_P(MediaKey, ActsOnTheRadio) {
    click(tw.w.get(), GetParam().key);
    EXPECT_TRUE(TestApp::pumpUntil([&] { return GetParam().reached(tw); }));
}

// An edit field has no use for them: they stay the radio's.
TEST_P(MediaKey, ActsAlsoFromAnEditField) {
    tw->Menu_Mode(View::Advanced);
    QApplication::setActiveWindow(tw.w.get());
    QWidget* edit = ctl<QWidget>(tw, "SNR");
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    click(edit, GetParam().key);
    EXPECT_TRUE(TestApp::pumpUntil([&] { return GetParam().reached(tw); }));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MediaKey,
    ::testing::Values(
        MediaKeyCase{
            "PlayPauseMutes", Qt::Key_MediaTogglePlayPause,
            [](TestWindow& t) { return t.radio().volume() == 0 && t.radio().audioControlsEnabled(); }},
        MediaKeyCase{
            "MuteMutes", Qt::Key_VolumeMute,
            [](TestWindow& t) { return t.radio().volume() == 0 && t.radio().audioControlsEnabled(); }},
        MediaKeyCase{"VolumeUpRaisesTheLevel", Qt::Key_VolumeUp,
                     [](TestWindow& t) { return t.radio().volume() == 9 && t.sim->volume() == 9; }},
        MediaKeyCase{"VolumeDownLowersTheLevel", Qt::Key_VolumeDown,
                     [](TestWindow& t) { return t.radio().volume() == 7 && t.sim->volume() == 7; }},
        MediaKeyCase{"NextSwitchesToTheNextStation", Qt::Key_MediaNext,
                     [](TestWindow& t) { return t.radio().channel() == 200 && t.sim->channel() == 200; }},
        // From the first preset the switch wraps round to the last own station.
        MediaKeyCase{"PreviousSwitchesToThePreviousStation", Qt::Key_MediaPrevious,
                     [](TestWindow& t) { return t.radio().channel() == 400 && t.sim->channel() == 400; },
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

// Muted, play brings the sound back and pause leaves it off.
TEST(MediaKeys, PlayAndPauseOnlyEverGoOneWay) {
    TestWindow tw;
    tw.plug();
    tw.radio().setVolume(5);
    TestApp::pump();
    tw->show();
    QApplication::setActiveWindow(tw.w.get());
    ASSERT_TRUE(TestApp::pumpUntil([&] { return QApplication::activeWindow() == tw.w.get(); }));
    click(tw.w.get(), Qt::Key_MediaPlay);
    TestApp::pump(50);
    EXPECT_EQ(tw.radio().volume(), 5);
    click(tw.w.get(), Qt::Key_MediaPause);
    ASSERT_TRUE(
        TestApp::pumpUntil([&] { return tw.radio().volume() == 0 && tw.radio().audioControlsEnabled(); }));
    click(tw.w.get(), Qt::Key_MediaPause);
    TestApp::pump(50);
    EXPECT_EQ(tw.radio().volume(), 0);
    click(tw.w.get(), Qt::Key_MediaPlay);
    EXPECT_TRUE(TestApp::pumpUntil([&] { return tw.radio().volume() == 5; }));
}
