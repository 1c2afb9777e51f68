#include "platform/InstanceLock.h"
#include "receiver/RegisterMap.h"
#include "schedule/PowerOffTimer.h"
#include "schedule/Schedule.h"
#include "support/TestApp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

#include "VelkorConfig.h"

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

// The sleep timer is set and called off in the running copy, which stays where it is.
TEST_F(SecondStartVerbs, SleepSetsAndCallsOffTheSleepTimer) {
    int shown = 0;
    QObject::connect(&app.app(), &Application::showRequested, [&shown] { ++shown; });
    PowerOffTimer& timer = app.app().powerOff();
    ASSERT_TRUE(secondStart({"--sleep", "45"}));
    EXPECT_TRUE(TestApp::pumpUntil([&] { return timer.counting(); }));
    EXPECT_EQ(timer.countdown(), PowerOffTimer::Countdown::Sleep);
    EXPECT_EQ(timer.countdownTimer()->interval(), 45 * 60000);
    ASSERT_TRUE(secondStart({"--sleep", "0"}));
    EXPECT_TRUE(TestApp::pumpUntil([&] { return !timer.counting(); }));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(app.shell.shutdowns, 0);
}

// Without a receiver the timer counts all the same: its end finds whatever is there.
TEST(SleepVerb, CountsFromTheStartWithoutAReceiver) {
    TestApp app({"--sleep", "20"});
    EXPECT_FALSE(app.radio().connected());
    EXPECT_EQ(app.app().powerOff().countdown(), PowerOffTimer::Countdown::Sleep);
    EXPECT_EQ(app.app().powerOff().countdownTimer()->interval(), 20 * 60000);
    EXPECT_EQ(app.app().remote().waiting(), 0U);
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

// ---- --quit: the running copy closes as its menu's Exit closes it ----

// A later start with --quit, made in a folder of its own.
struct LaterQuit {
    explicit LaterQuit(const QString& lockDir, int waitMs = kQuitWaitMs) {
        AppContext ctx = TestApp::context(dir.path(), lockDir, dialogs, shell, &watcher);
        ctx.arguments = {"--quit"};
        ctx.quitWaitMs = waitMs;
        watcher.start();
        app = std::make_unique<Application>(ctx);
    }
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    ManualHidDeviceWatcher watcher;
    std::unique_ptr<Application> app;
};

// The running copy saves what it holds (the station table the test changed),
// writes its stop line and quits; the later start comes back once the lock is
// free, with 0, having made nothing of its own and brought nothing forward.
TEST_F(SecondStartVerbs, QuitClosesTheRunningCopyAndWaitsForItsEnd) {
    app.enableLog();
    int shown = 0;
    QObject::connect(&app.app(), &Application::showRequested, [&shown] { ++shown; });
    ASSERT_FALSE(app.iniText().contains("FREQ_6=300\n")) << app.iniText().toStdString();

    const LaterQuit later(app.dir());

    EXPECT_FALSE(later.app->shouldRun());
    EXPECT_EQ(later.app->exitCode(), 0);
    EXPECT_TRUE(app.app().closed());
    EXPECT_EQ(app.quitCalls, 1);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(app.logText().endsWith(QStringLiteral("Программа остановлена.\n")))
        << app.logText().toStdString();
    EXPECT_TRUE(app.iniText().contains("FREQ_6=300\n")) << app.iniText().toStdString();
    EXPECT_TRUE(later.dialogs.messages.isEmpty());
    EXPECT_TRUE(QDir(later.dir.path()).isEmpty());
    InstanceLock next(QStringLiteral("velkor-test-lock"), app.dir());
    EXPECT_TRUE(next.tryLock());
}

// Nothing runs: nothing to close, which is success. The start takes no lock,
// opens no receiver, writes no file and shows no box.
TEST(QuitVerb, WithNothingRunningEndsAtOnceAndMakesNothing) {
    QTemporaryDir lockDir;
    LaterQuit later(lockDir.path());
    EXPECT_FALSE(later.app->shouldRun());
    EXPECT_EQ(later.app->exitCode(), 0);
    later.watcher.plug(std::make_shared<SimulatedReceiver>(QString::fromUtf8(VELKOR_VENDOR_1)));
    TestApp::pump();
    EXPECT_FALSE(later.app->radio().connected());
    EXPECT_TRUE(later.dialogs.messages.isEmpty());
    EXPECT_TRUE(QDir(later.dir.path()).isEmpty());
    EXPECT_TRUE(QDir(lockDir.path()).isEmpty());
}

// A copy that holds the lock and does not end: one that answers and goes on
// running, or one that never answers. The later start gives up after its wait
// with 1 (and says so on stderr), and leaves the copy as it is.
class QuitUnheeded : public ::testing::TestWithParam<bool> {};

TEST_P(QuitUnheeded, EndsWithOneAfterTheWait) {
    const bool answers = GetParam();
    QTemporaryDir lockDir;
    InstanceLock running(QStringLiteral("velkor-test-lock"), lockDir.path());
    ASSERT_TRUE(running.tryLock());
    int requests = 0;
    if (answers) {
        ASSERT_TRUE(running.listen([&requests](const QStringList&) { ++requests; }));
    }

    const LaterQuit later(lockDir.path(), 300);

    EXPECT_FALSE(later.app->shouldRun());
    EXPECT_EQ(later.app->exitCode(), 1);
    EXPECT_EQ(requests, answers ? 1 : 0);
    EXPECT_TRUE(later.dialogs.messages.isEmpty());
    EXPECT_TRUE(running.isLocked());
    EXPECT_TRUE(QDir(later.dir.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Holders, QuitUnheeded, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AnswersAndRuns" : "NeverAnswers"; });

// A seek under way when the request comes: as with the Exit, the sweep ends
// within a step and does its own last steps (the sound back at its level),
// then the program closes; the later start (another process, here a thread)
// waits for all of it.
TEST_F(SecondStartVerbs, QuitDuringASeekLetsItEndThenCloses) {
    // Thresholds no channel reaches: the sweep would run to the band's end.
    app.radio().setThresholdText(Radio::Threshold::Snr, "200");
    app.radio().setThresholdText(Radio::Threshold::Rssi, "200");
    std::atomic<int> ending{-1};
    QThread* later = QThread::create([&ending, dir = app.dir()] {
        InstanceLock lock(QStringLiteral("velkor-test-lock"), dir);
        ending = static_cast<int>(lock.endHolder({"--quit"}, 15000));
    });
    QObject::connect(&app.radio(), &Radio::seekingChanged, [later](bool on) {
        if (on)
            later->start();
    });
    const auto writesBefore = app.sim->registerWrites().size();
    app.radio().seekUp();
    const bool closedInsideTheSeek = app.app().closed();
    const bool closed = TestApp::pumpUntil([&] { return app.app().closed(); });
    later->wait();
    delete later;

    EXPECT_FALSE(closedInsideTheSeek);
    EXPECT_TRUE(closed);
    EXPECT_EQ(ending, static_cast<int>(InstanceLock::Ending::Ended));
    EXPECT_FALSE(app.radio().seeking());
    EXPECT_EQ(app.sim->volume(), 6);
    int tuned = 0;
    const auto writes = app.sim->registerWrites();
    for (auto i = writesBefore; i < writes.size(); ++i)
        tuned += writes[i].first == REG_CHANNEL ? 1 : 0;
    EXPECT_LT(tuned, 50); // a few steps at most, not the rest of the band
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
