#include "platform/InstanceLock.h"
#include "receiver/RegisterMap.h"
#include "schedule/Schedule.h"
#include "support/TestApp.h"

#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The running copy with the simulated receiver attached and a small station list.
class SecondStartVerbs : public ::testing::Test {
protected:
    void SetUp() override {
        app.plug();
        ASSERT_TRUE(app.radio().connected());
        // After the arrival, which reads the presets into the table.
        app.stations().setEntry(0, QStringLiteral("Первая"), 200);
        app.stations().setEntry(6, QStringLiteral("Седьмая"), 300);
        app.radio().setVolume(6);
        app.radio().setChannel(123);
        TestApp::pump();
    }

    // What a later start does: hands its arguments to the running copy.
    bool secondStart(const QStringList& arguments) {
        InstanceLock later(QStringLiteral("velkor-test-lock"), app.dir());
        return later.askHolder(arguments, 5000);
    }

    TestApp app;
};

TEST_F(SecondStartVerbs, TuneAndStationDriveTheRunningCopyWithoutBringingItForward) {
    int shown = 0;
    QObject::connect(&app.app(), &Application::showRequested, [&shown] { ++shown; });
    ASSERT_TRUE(secondStart({"--tune", "100,5"}));
    EXPECT_TRUE(TestApp::pumpUntil([&] { return app.radio().channel() == 730; }));
    ASSERT_TRUE(secondStart({"--station", "7"}));
    EXPECT_TRUE(TestApp::pumpUntil([&] { return app.radio().channel() == 300; }));
    EXPECT_EQ(app.stations().current(), 6);
    EXPECT_EQ(shown, 0);
}

TEST_F(SecondStartVerbs, NextPreviousAndMuteRunTheSwitchAndTheMute) {
    ASSERT_TRUE(secondStart({"--next"}));
    EXPECT_TRUE(TestApp::pumpUntil([&] { return app.radio().channel() == 200; }));
    // From the first preset the step back wraps to the last of the user's own stations.
    ASSERT_TRUE(secondStart({"--previous", "--mute"}));
    EXPECT_TRUE(
        TestApp::pumpUntil([&] { return app.radio().channel() == 300 && app.radio().volume() == 0; }));
    ASSERT_TRUE(TestApp::pumpUntil([&] { return app.radio().audioControlsEnabled(); }));
    ASSERT_TRUE(secondStart({"--mute"}));
    EXPECT_TRUE(TestApp::pumpUntil([&] { return app.radio().volume() == 6; }));
}

// A schedule line without a level leaves the sound off; --mute brings back
// the level the user had before it.
TEST_F(SecondStartVerbs, MuteBringsTheSoundBackAfterALineThatLeftItOff) {
    QFile shd(app.dir() + "/Velkor.shd");
    ASSERT_TRUE(shd.open(QIODevice::WriteOnly));
    shd.write("**.**.**** * **:**:** STATION=700\r\n");
    shd.close();
    // This test runs the one check itself.
    app.app().scheduleTimer()->stop();
    app.app().schedule().check();
    ASSERT_EQ(app.radio().volume(), 0);
    ASSERT_EQ(app.radio().channel(), 700);

    ASSERT_TRUE(secondStart({"--mute"}));
    EXPECT_TRUE(TestApp::pumpUntil([&] { return app.radio().volume() == 6; }, 3000));
    EXPECT_EQ(app.sim->volume(), 6);
}

TEST_F(SecondStartVerbs, APlainStartOrShowBringsTheCopyForward) {
    int shown = 0;
    QObject::connect(&app.app(), &Application::showRequested, [&shown] { ++shown; });
    ASSERT_TRUE(secondStart({}));
    ASSERT_TRUE(secondStart({"--show", "--tune", "90"}));
    EXPECT_TRUE(TestApp::pumpUntil([&] { return shown == 2; }));
    EXPECT_TRUE(TestApp::pumpUntil([&] { return app.radio().channel() == 520; }));
}

TEST_F(SecondStartVerbs, AnEmptyStationIsRefusedAndLogged) {
    app.enableLog();
    ASSERT_TRUE(secondStart({"--station", "12"}));
    EXPECT_TRUE(TestApp::pumpUntil([&] { return app.logText().contains("Радиостанция 12 не задана."); }));
    EXPECT_EQ(app.radio().channel(), 123);
}

TEST(StartVerbs, WaitForTheReceiverThenRun) {
    TestApp app({"--tune", "90.1", "--mute"});
    TestApp::pump(20);
    EXPECT_EQ(app.app().remote().waiting(), 2u);
    app.plug();
    EXPECT_TRUE(TestApp::pumpUntil([&] { return app.radio().channel() == 522; }));
    EXPECT_EQ(app.app().remote().waiting(), 0u);
}

} // namespace
