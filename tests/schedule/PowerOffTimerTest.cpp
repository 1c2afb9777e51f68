// The remote's two power requests for each POWER_OFF setting, and the end of
// the power-off countdown: warning, sound run down on the receiver, shutdown
// requested through the shell (recorded, never real), close 5 s later. Also the
// countdown the user sees in the tray hint and calls off from the menu.
#include "receiver/Commands.h"
#include "schedule/ScheduleFixture.h"

#include "scan/BandScan.h"
#include "schedule/PowerOffTimer.h"
#include "schedule/Schedule.h"

#include <QCoreApplication>
#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>

namespace {

QByteArray iniWithPowerOff(std::optional<int> seconds) {
    QByteArray ini = "[SETTINGS]\r\n";
    if (seconds)
        ini += "POWER_OFF=" + QByteArray::number(*seconds) + "\r\n";
    return ini;
}

class PowerOffTest : public ScheduleFixture {
protected:
    explicit PowerOffTest(std::optional<int> seconds = 600) : ScheduleFixture(iniWithPowerOff(seconds)) {}
    void SetUp() override {
        attach();
        sim().registers[REG_AUDIO] = 0xD003; // volume 3 beside other bits
        sim().recordChannel = 754;
        sim().recordVolume = 3;
        sim().clearRequests();
        balloonsBefore = ta.balloons.count;
    }

    // The remote's request as the next poll finds it.
    void remote(std::uint8_t code) {
        sim().injectIrCode(code);
        radio().pollTick();
        quiet();
    }

    // (IR code, channel, volume) of every record write.
    std::vector<std::tuple<int, int, int>> recordWrites() const {
        std::vector<std::tuple<int, int, int>> out;
        for (const FeatureReport& r : ta.sim->requestsWithCode(command::WriteRecord))
            out.emplace_back(r[2], r[3] << 8 | r[4], r[5]);
        return out;
    }
    std::vector<int> audioWrites() const {
        std::vector<int> out;
        for (const auto& [r, v] : ta.sim->registerWrites())
            if (r == REG_AUDIO)
                out.push_back(v);
        return out;
    }

    PowerOffTimer& powerOff() { return app().powerOff(); }

    int balloonsBefore = 0;
};

// ---- both requests for each setting ----

struct RequestCase {
    const char* name;
    std::optional<int> powerOff; // SETTINGS/POWER_OFF; none: absent
    std::uint8_t code;           // IR_POWER or IR_TIMER
    const char* balloon;         // the arming balloon, or "" for none
    bool counting;
    int shutdowns;
    bool closed;
};

void PrintTo(const RequestCase& c, std::ostream* os) {
    *os << c.name;
}

class PowerRequest : public PowerOffTest, public ::testing::WithParamInterface<RequestCase> {
protected:
    PowerRequest() : PowerOffTest(GetParam().powerOff) {}
};

TEST_P(PowerRequest, FollowsTheSetting) {
    const RequestCase& c = GetParam();
    remote(c.code);
    TestApp::pump(20);

    // Taken off the record in every case.
    ASSERT_FALSE(recordWrites().empty());
    EXPECT_EQ(std::get<0>(recordWrites().front()), IR_NONE);
    EXPECT_EQ(ta.balloons.count > balloonsBefore ? ta.balloons.last.text : QString(),
              QString::fromUtf8(c.balloon));
    EXPECT_EQ(powerOff().counting(), c.counting);
    EXPECT_EQ(ta.shell.shutdowns, c.shutdowns);
    EXPECT_EQ(app().closed(), c.closed);
    if (c.counting) {
        EXPECT_EQ(powerOff().countdownTimer()->interval(), *c.powerOff * 1000);
        EXPECT_TRUE(app().trayHint().endsWith(QStringLiteral(", отключение через 10:00")))
            << app().trayHint().toStdString();
    } else {
        EXPECT_FALSE(app().trayHint().contains(QStringLiteral("отключение")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PowerRequest,
    ::testing::Values(RequestCase{"AbsentTimer", std::nullopt, IR_TIMER, "", false, 0, false},
                      RequestCase{"AbsentPower", std::nullopt, IR_POWER, "", false, 0, false},
                      RequestCase{"ZeroTimer", 0, IR_TIMER, "Задействован таймер отключения (0 секунд)!",
                                  false, 0, false},
                      RequestCase{"ZeroPower", 0, IR_POWER, "", false, 0, true},
                      RequestCase{"SixHundredTimer", 600, IR_TIMER,
                                  "Задействован таймер отключения (600 секунд)!", true, 0, false},
                      RequestCase{"SixHundredPower", 600, IR_POWER, "", false, 1, true}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

// ---- the end of the countdown ----

TEST_F(PowerOffTest, EndRunsTheSoundDownRequestsTheShutdownAndClosesLater) {
    remote(IR_TIMER);
    ASSERT_TRUE(powerOff().counting());
    sim().clearRequests();
    powerOff().TimerPowerOffTimer();

    EXPECT_FALSE(powerOff().countdownTimer()->isActive());
    EXPECT_EQ(ta.balloons.last.text, QStringLiteral("Выключение будет произведено через 5 секунд!"));
    EXPECT_EQ(ta.balloons.last.title, QStringLiteral("Velkor - Информация"));
    EXPECT_EQ(ta.balloons.last.kind, Balloons::btError);
    EXPECT_EQ(ta.balloons.last.ms, 5000);
    // The level playing first, then down to silence; every other bit as read.
    EXPECT_EQ(audioWrites(), (std::vector<int>{0xD003, 0xD002, 0xD001, 0xD000}));
    EXPECT_EQ(recordWrites(), (std::vector<std::tuple<int, int, int>>{{IR_NONE, 754, 0}}));
    EXPECT_EQ(sim().eepromWrites(), (std::vector<std::pair<int, int>>{{EE_VOLUME, 0}}));
    EXPECT_EQ(radio().volume(), 0);
    EXPECT_EQ(ta.shell.shutdowns, 1);
    EXPECT_FALSE(app().trayHint().contains(QStringLiteral("отключение")));

    // The program closes 5 s after the request, unattended.
    EXPECT_FALSE(app().closed());
    EXPECT_TRUE(powerOff().closeTimer()->isActive());
    EXPECT_EQ(powerOff().closeTimer()->interval(), PowerOffTimer::kCloseDelayMs);
    powerOff().closeTimer()->start(1);
    TestApp::pump(20);
    EXPECT_TRUE(app().closed());
    EXPECT_EQ(ta.quitCalls, 1);
}

TEST_F(PowerOffTest, TheCountdownFiresTheEnd) {
    remote(IR_TIMER);
    powerOff().countdownTimer()->start(1);
    TestApp::pump(300);
    EXPECT_EQ(ta.shell.shutdowns, 1);
    EXPECT_FALSE(powerOff().countdownTimer()->isActive());
}

TEST_F(PowerOffTest, ReceiverAtVolumeZeroGetsOnlyTheLastWrite) {
    sim().registers[REG_AUDIO] = 0xD000;
    remote(IR_TIMER);
    sim().clearRequests();
    powerOff().TimerPowerOffTimer();
    EXPECT_EQ(audioWrites(), std::vector<int>{0xD000});
    EXPECT_EQ(ta.shell.shutdowns, 1);
    EXPECT_TRUE(powerOff().closeTimer()->isActive());
}

TEST_F(PowerOffTest, ReceiverRemovedDuringTheCountStillShutsDown) {
    ta.enableLog();
    remote(IR_TIMER);
    ta.unplug();
    const std::uint64_t before = sim().requestCount();
    powerOff().TimerPowerOffTimer();
    EXPECT_EQ(sim().requestCount(), before);
    EXPECT_EQ(ta.shell.shutdowns, 1);
    EXPECT_TRUE(powerOff().closeTimer()->isActive());
}

// A second request restarts the count from the full delay.
TEST_F(PowerOffTest, SecondRequestMovesTheEnd) {
    remote(IR_TIMER);
    // Let the first count be nearly over: a second away, time enough for the
    // poll that finds the second request even on a loaded machine.
    powerOff().countdownTimer()->start(1000);
    remote(IR_TIMER);
    // Past where the first count would have ended.
    TestApp::pump(1100);
    EXPECT_EQ(ta.shell.shutdowns, 0);
    EXPECT_TRUE(powerOff().counting());
    EXPECT_EQ(powerOff().countdownTimer()->interval(), 600000);
    EXPECT_EQ(powerOff().minutesLeft(), 10);
}

// A remote's power-off during the count does not wait for it.
TEST_F(PowerOffTest, PowerRequestDuringTheCountShutsDownAtOnce) {
    remote(IR_TIMER);
    remote(IR_POWER);
    TestApp::pump(20);
    EXPECT_EQ(ta.shell.shutdowns, 1);
    EXPECT_TRUE(app().closed());
}

// A close during the run-down cuts the run-down short; the shutdown the remote
// asked for is still requested, and the receiver hears nothing after the close.
TEST_F(PowerOffTest, CloseDuringTheRunDownStillRequestsTheShutdown) {
    sim().registers[REG_AUDIO] = 0xD00F;
    remote(IR_TIMER);
    sim().clearRequests();
    std::uint64_t requestsAtQuit = 0;
    ta.onQuit = [&] { requestsAtQuit = sim().requestCount(); };
    bool closedBeforeReturn = false;
    QTimer::singleShot(0, [&] {
        powerOff().TimerPowerOffTimer();
        closedBeforeReturn = app().closed();
    });
    QTimer::singleShot(120, [&] { app().requestClose(Application::CloseReason::User); });
    TestApp::pump(500);

    EXPECT_FALSE(closedBeforeReturn);
    EXPECT_TRUE(app().closed());
    EXPECT_EQ(ta.shell.shutdowns, 1);
    const std::vector<int> writes = audioWrites();
    ASSERT_FALSE(writes.empty());
    EXPECT_LT(writes.size(), 10u);
    EXPECT_EQ(writes.back(), 0xD000);
    EXPECT_EQ(sim().requestCount(), requestsAtQuit);
}

// ---- whatever runs when the power-off comes ----

// What is under way when the countdown runs out or the remote's power-off
// arrives. Each of these changes the volume on its own; the receiver must
// still end silent, with nothing after the run-down putting a level back.
enum class Underway { Ramp, ScheduleLine, ScheduleFade, MuteFadeIn, Seek, BandScan };
enum class PowerEnd { Countdown, RemoteButton };

struct UnderwayCase {
    const char* name;
    Underway what;
    int volume;    // the receiver's level before
    int powerAtMs; // when the power-off comes, after the work started
};

void PrintTo(const UnderwayCase& c, std::ostream* os) {
    *os << c.name;
}

const UnderwayCase kUnderway[] = {
    {"Ramp", Underway::Ramp, 3, 0},
    {"ScheduleLine", Underway::ScheduleLine, 3, 0},
    {"ScheduleFade", Underway::ScheduleFade, 6, 150},
    {"MuteFadeIn", Underway::MuteFadeIn, 0, 35},
    {"Seek", Underway::Seek, 12, 120},
    {"BandScan", Underway::BandScan, 12, 120},
};

class PowerOffWhileBusy : public PowerOffTest,
                          public ::testing::WithParamInterface<std::tuple<PowerEnd, UnderwayCase>> {
protected:
    // Sets the work going; what waits starts from the event loop.
    void begin(Underway what) {
        // A line that matches at every check, with a quick ramp up to 8.
        writeSchedule("********************* STATION=754,8,20");
        switch (what) {
        case Underway::Ramp:
            ramp().rampTo(6, 20);
            break;
        case Underway::ScheduleLine:
            app().scheduleTimer()->start(30);
            break;
        case Underway::ScheduleFade:
            QTimer::singleShot(0, &app(), [this] { app().schedule().check(); });
            break;
        case Underway::MuteFadeIn:
            radio().setMutedVolume(9);
            QTimer::singleShot(0, &app(), [this] { radio().volumeMute(); });
            break;
        case Underway::Seek:
            // A threshold no station meets: the seek would sweep to the band's end.
            radio().setChannel(100);
            radio().setThresholdText(Radio::Threshold::Snr, QStringLiteral("-1"));
            QTimer::singleShot(0, &app(), [this] { radio().seekUp(); });
            break;
        case Underway::BandScan:
            QTimer::singleShot(0, &app(), [this] { app().bandScan().run(0, 880, BandScan::kStep50kHz); });
            break;
        }
    }

    std::vector<int> volumeCells() const {
        std::vector<int> out;
        for (const auto& [cell, v] : ta.sim->eepromWrites())
            if (cell == EE_VOLUME)
                out.push_back(v);
        return out;
    }
};

TEST_P(PowerOffWhileBusy, TheReceiverEndsSilent) {
    const auto& [end, c] = GetParam();
    sim().registers[REG_AUDIO] = static_cast<std::uint16_t>(0xD000 | c.volume);
    sim().recordVolume = static_cast<std::uint8_t>(c.volume);
    sim().eeprom[EE_VOLUME] = static_cast<std::uint8_t>(c.volume);
    radio().setVolumeDetached(c.volume);
    if (end == PowerEnd::Countdown)
        remote(IR_TIMER);
    begin(c.what);

    // Until the power-off begins whatever runs may change the volume as usual;
    // the receiver's requests are counted from there on.
    int silences = 0;
    QObject::connect(&radio(), &Radio::silenceBegun, &app(), [&] {
        ++silences;
        sim().clearRequests();
    });
    bool powerDone = false;
    QTimer::singleShot(c.powerAtMs, &app(), [&, end = end] {
        if (end == PowerEnd::Countdown) {
            powerOff().TimerPowerOffTimer();
            // The 5 s before the close, shortened: whatever still runs has its turn.
            powerOff().closeTimer()->start(300);
        } else {
            sim().injectIrCode(IR_POWER);
            radio().pollTick();
        }
        powerDone = true;
    });
    ASSERT_TRUE(TestApp::pumpUntil([&] { return app().closed(); }));
    ASSERT_TRUE(powerDone);
    EXPECT_EQ(silences, 1);

    EXPECT_EQ(ta.shell.shutdowns, 1);
    // Silent in the tuner, in the record and in the cell, and so shown.
    EXPECT_EQ(sim().volume(), 0);
    EXPECT_EQ(sim().recordVolume, 0);
    EXPECT_EQ(sim().eeprom[EE_VOLUME], 0);
    EXPECT_EQ(radio().volume(), 0);
    // From the power-off on the level only ever went down, and the cell took
    // no level but 0.
    const std::vector<int> levels = volumeWrites();
    ASSERT_FALSE(levels.empty());
    EXPECT_TRUE(std::is_sorted(levels.rbegin(), levels.rend())) << ::testing::PrintToString(levels);
    EXPECT_EQ(levels.back(), 0);
    for (int v : volumeCells())
        EXPECT_EQ(v, 0) << ::testing::PrintToString(volumeCells());
    EXPECT_FALSE(ramp().running());
    EXPECT_FALSE(radio().seeking());
    EXPECT_FALSE(app().bandScan().running());
}

INSTANTIATE_TEST_SUITE_P(Work, PowerOffWhileBusy,
                         ::testing::Combine(::testing::Values(PowerEnd::Countdown, PowerEnd::RemoteButton),
                                            ::testing::ValuesIn(kUnderway)),
                         [](const ::testing::TestParamInfo<std::tuple<PowerEnd, UnderwayCase>>& info) {
                             return std::string(std::get<0>(info.param) == PowerEnd::Countdown ? "Countdown"
                                                                                               : "Remote") +
                                    std::get<1>(info.param).name;
                         });

// In the seconds between the end of the countdown and the close, the user (or
// the media keys, or the command line) cannot bring the sound back or start
// anything that would.
TEST_F(PowerOffTest, AfterTheEndNothingRaisesTheSoundAgain) {
    remote(IR_TIMER);
    powerOff().TimerPowerOffTimer();
    ASSERT_FALSE(app().closed());
    EXPECT_FALSE(radio().audioControlsEnabled());
    sim().clearRequests();

    radio().setVolume(7);
    radio().setMutedVolume(9);
    radio().volumeMute();
    radio().seekUp();
    EXPECT_FALSE(app().bandScan().run(0, 880, BandScan::kStep100kHz));
    ramp().rampTo(5, 60000);
    ramp().step();
    writeSchedule("********************* STATION=754,8,20");
    app().schedule().check();

    EXPECT_TRUE(sim().requests.empty());
    EXPECT_TRUE(ta.dialogs.messages.isEmpty());
    EXPECT_EQ(radio().volume(), 0);
    EXPECT_FALSE(radio().seeking());
    EXPECT_FALSE(ramp().running());
    EXPECT_FALSE(app().scheduleTimer()->isActive());
    EXPECT_EQ(sim().volume(), 0);
}

// The remote's run-down pauses between its steps as every handler does, with
// the event loop running, so the window goes on meanwhile; before, it slept.
TEST_F(PowerOffTest, TheRemotesRunDownPausesWithTheEventLoopRunning) {
    sim().registers[REG_AUDIO] = 0xD00F;
    sim().clearRequests();
    bool done = false;
    std::optional<std::size_t> writesInAPause;
    // Asks at every turn of the event loop whether a handler's pause is on.
    std::function<void()> probe = [&] {
        if (app().services().waiting())
            writesInAPause = audioWrites().size();
        else if (!done)
            QTimer::singleShot(0, &app(), probe);
    };
    sim().onRequest = [&](const FeatureReport& r) {
        if (r[1] == 0x0A && r[2] == REG_AUDIO && audioWrites().size() == 1)
            QTimer::singleShot(0, &app(), probe);
    };
    remote(IR_POWER);
    done = true;
    sim().onRequest = nullptr;
    ASSERT_TRUE(writesInAPause.has_value());
    EXPECT_LT(*writesInAPause, 16u);
    EXPECT_EQ(audioWrites().size(), 16u);
    EXPECT_EQ(audioWrites().back(), 0xD000);
    EXPECT_TRUE(app().closed());
}

// ---- the countdown the user sees and calls off ----

TEST_F(PowerOffTest, CancelStopsTheCountdown) {
    std::vector<QString> hints;
    QObject::connect(&app(), &Application::trayHintChanged, &app(),
                     [&](const QString& h) { hints.push_back(h); });
    remote(IR_TIMER);
    ASSERT_TRUE(powerOff().counting());
    ASSERT_FALSE(hints.empty());
    EXPECT_TRUE(hints.back().endsWith(QStringLiteral("\nГромкость - 3, отключение через 10:00")))
        << hints.back().toStdString();

    powerOff().cancel();
    EXPECT_FALSE(powerOff().counting());
    EXPECT_FALSE(powerOff().countdownTimer()->isActive());
    EXPECT_EQ(ta.balloons.last.text, QStringLiteral("Таймер отключения отменён"));
    EXPECT_FALSE(hints.back().contains(QStringLiteral("отключение"))) << hints.back().toStdString();
    TestApp::pump(20);
    EXPECT_EQ(ta.shell.shutdowns, 0);

    // The remote starts it again as before.
    remote(IR_TIMER);
    EXPECT_TRUE(powerOff().counting());
}

// A shutdown the system would not even start is left in the log; the program
// closes all the same, from the power button and from the countdown's end.
class RefusedShutdown : public PowerOffTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedShutdown, IsLoggedAndTheCloseGoesOn) {
    const bool fromTheButton = std::string(GetParam()) == "PowerButton";
    ta.enableLog();
    ta.shell.shutdownFails = true;
    if (fromTheButton) {
        remote(IR_POWER);
        TestApp::pump(20);
    } else {
        remote(IR_TIMER);
        powerOff().TimerPowerOffTimer();
    }
    EXPECT_EQ(ta.shell.shutdowns, 1);
    EXPECT_EQ(ta.logText().count(QStringLiteral("Не удалось запросить выключение компьютера")), 1)
        << ta.logText().toStdString();
    if (fromTheButton)
        EXPECT_TRUE(app().closed());
    else
        EXPECT_TRUE(powerOff().closeTimer()->isActive());
}

INSTANTIATE_TEST_SUITE_P(Requests, RefusedShutdown, ::testing::Values("PowerButton", "CountdownEnd"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// Once the countdown has run out, nothing calls the shutdown off.
TEST_F(PowerOffTest, CancelAfterTheEndChangesNothing) {
    remote(IR_TIMER);
    powerOff().TimerPowerOffTimer();
    const int balloons = ta.balloons.count;
    powerOff().cancel();
    EXPECT_EQ(ta.balloons.count, balloons);
    EXPECT_TRUE(powerOff().closeTimer()->isActive());
    EXPECT_EQ(ta.shell.shutdowns, 1);
}

TEST_F(PowerOffTest, MinutesLeftRoundUp) {
    powerOff().setSetting(61);
    remote(IR_TIMER);
    EXPECT_EQ(powerOff().minutesLeft(), 2);
    powerOff().setSetting(60);
    remote(IR_TIMER);
    EXPECT_EQ(powerOff().minutesLeft(), 1);
    EXPECT_TRUE(app().trayHint().endsWith(QStringLiteral("отключение через 1:00")));
}

// The countdown goes in seconds: the tray hint counts them, and a second later
// it says so without waiting for a poll.
TEST_F(PowerOffTest, TheTrayHintCountsMinutesAndSeconds) {
    powerOff().setSetting(125);
    remote(IR_TIMER);
    EXPECT_EQ(powerOff().secondsLeft(), 125);
    EXPECT_TRUE(app().trayHint().endsWith(QStringLiteral(", отключение через 2:05")))
        << app().trayHint().toStdString();
    EXPECT_TRUE(
        TestApp::pumpUntil([&] { return app().trayHint().endsWith(QStringLiteral("через 2:04")); }, 3000))
        << app().trayHint().toStdString();
}

// Ten seconds before the end a balloon says what is about to happen and how to
// call it off; it stands for that countdown only.
TEST_F(PowerOffTest, TenSecondsBeforeTheEndABalloonOffersToCancel) {
    powerOff().setSetting(600);
    remote(IR_TIMER);
    ASSERT_TRUE(powerOff().warnTimer()->isActive());
    EXPECT_EQ(powerOff().warnTimer()->interval(), 600000 - PowerOffTimer::kWarnMs);
    EXPECT_FALSE(powerOff().offeringCancel());
    powerOff().warnTimer()->start(0);
    TestApp::pump(20);
    EXPECT_TRUE(powerOff().offeringCancel());
    EXPECT_EQ(ta.balloons.last.kind, Balloons::btWarning);
    EXPECT_TRUE(ta.balloons.last.text.startsWith(QStringLiteral("Компьютер выключится через 600 с.")))
        << ta.balloons.last.text.toStdString();
    EXPECT_TRUE(ta.balloons.last.text.contains(QStringLiteral("«Отменить»")));

    powerOff().cancel();
    EXPECT_FALSE(powerOff().offeringCancel());
    EXPECT_FALSE(powerOff().warnTimer()->isActive());
    // A new countdown offers again only near its own end.
    powerOff().startSleep(15);
    EXPECT_FALSE(powerOff().offeringCancel());
    EXPECT_EQ(powerOff().warnTimer()->interval(), 15 * 60000 - PowerOffTimer::kWarnMs);
}

// ---- a press the setting ignores ----

TEST_F(PowerOffTest, APressTheSettingIgnoresIsLoggedOncePerPress) {
    ta.enableLog();
    powerOff().setSetting(-1);
    remote(IR_POWER);
    radio().pollTick(); // the record no longer holds the press
    quiet();
    remote(IR_TIMER);
    remote(IR_TIMER);
    TestApp::pump(20);
    EXPECT_EQ(ta.logText().count(QStringLiteral("Кнопка выключения пульта не действует (POWER_OFF=-1)")), 1)
        << ta.logText().toStdString();
    EXPECT_EQ(ta.logText().count(QStringLiteral("Кнопка таймера пульта не действует (POWER_OFF=-1)")), 2)
        << ta.logText().toStdString();
    EXPECT_FALSE(powerOff().counting());
    EXPECT_FALSE(app().closed());
    EXPECT_EQ(ta.shell.shutdowns, 0);
}

// ---- the sleep timer ----

TEST_F(PowerOffTest, SleepTimerEndsInSilenceAndTheProgramStaysOpen) {
    powerOff().startSleep(30);
    ASSERT_TRUE(powerOff().counting());
    EXPECT_EQ(powerOff().countdown(), PowerOffTimer::Countdown::Sleep);
    EXPECT_EQ(powerOff().countdownTimer()->interval(), 30 * 60000);
    EXPECT_EQ(ta.balloons.last.text, QStringLiteral("Радио выключится через 30 мин"));
    EXPECT_TRUE(app().trayHint().endsWith(QStringLiteral(", радио выключится через 30:00")))
        << app().trayHint().toStdString();
    sim().clearRequests();

    powerOff().TimerPowerOffTimer();
    TestApp::pump(20);
    // The remote's run-down, and the receiver keeps 0.
    EXPECT_EQ(audioWrites(), (std::vector<int>{0xD003, 0xD002, 0xD001, 0xD000}));
    EXPECT_EQ(recordWrites(), (std::vector<std::tuple<int, int, int>>{{IR_NONE, 754, 0}}));
    EXPECT_EQ(sim().eepromWrites(), (std::vector<std::pair<int, int>>{{EE_VOLUME, 0}}));
    EXPECT_EQ(ta.balloons.last.text, QStringLiteral("Радио выключено по таймеру"));
    // Nothing shuts down or closes, and the sound is the user's again.
    EXPECT_EQ(ta.shell.shutdowns, 0);
    EXPECT_FALSE(powerOff().closeTimer()->isActive());
    EXPECT_FALSE(app().closed());
    EXPECT_FALSE(powerOff().counting());
    EXPECT_FALSE(powerOff().ending());
    EXPECT_FALSE(radio().silenced());
    EXPECT_TRUE(radio().audioControlsEnabled());
    EXPECT_TRUE(app().scheduleTimer()->isActive());
    EXPECT_FALSE(app().trayHint().contains(QStringLiteral("выключится"))) << app().trayHint().toStdString();
    radio().setVolume(5);
    EXPECT_EQ(sim().volume(), 5);
}

TEST_F(PowerOffTest, SleepTimerWithTheComputerRequestsTheShutdownAndCloses) {
    powerOff().setShutdownAfterSleep(true);
    powerOff().startSleep(15);
    EXPECT_TRUE(app().trayHint().endsWith(QStringLiteral(", отключение через 15:00")))
        << app().trayHint().toStdString();
    powerOff().TimerPowerOffTimer();
    TestApp::pump(20);
    EXPECT_EQ(ta.shell.shutdowns, 1);
    EXPECT_EQ(ta.balloons.last.text, QStringLiteral("Выключение будет произведено через 5 секунд!"));
    EXPECT_TRUE(powerOff().closeTimer()->isActive());
    EXPECT_EQ(sim().volume(), 0);
}

struct SleepCase {
    const char* name;
    std::function<void(PowerOffTimer&)> act;
    PowerOffTimer::Countdown after;
    int intervalMs; // of the countdown, while one runs
};

void PrintTo(const SleepCase& c, std::ostream* os) {
    *os << c.name;
}

class SleepStart : public PowerOffTest, public ::testing::WithParamInterface<SleepCase> {};

// One countdown runs at a time: whichever starts last replaces the other, and
// 0 minutes calls off whichever runs.
TEST_P(SleepStart, ReplacesOrCallsOff) {
    remote(IR_TIMER);
    ASSERT_EQ(powerOff().countdown(), PowerOffTimer::Countdown::Remote);
    GetParam().act(powerOff());
    EXPECT_EQ(powerOff().countdown(), GetParam().after);
    if (GetParam().after != PowerOffTimer::Countdown::None) {
        EXPECT_EQ(powerOff().countdownTimer()->interval(), GetParam().intervalMs);
    }
    // Whatever runs now runs out.
    if (powerOff().counting())
        powerOff().countdownTimer()->start(1);
    TestApp::pump(50);
    EXPECT_EQ(ta.shell.shutdowns, GetParam().after == PowerOffTimer::Countdown::Remote ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Countdowns, SleepStart,
    ::testing::Values(SleepCase{"SleepReplacesTheRemotes", [](PowerOffTimer& t) { t.startSleep(60); },
                                PowerOffTimer::Countdown::Sleep, 3600000},
                      SleepCase{"ZeroCallsOff", [](PowerOffTimer& t) { t.startSleep(0); },
                                PowerOffTimer::Countdown::None, 0},
                      SleepCase{"CalledOffAndStartedAgain",
                                [](PowerOffTimer& t) {
                                    t.startSleep(90);
                                    t.startSleep(0);
                                    t.startSleep(90);
                                },
                                PowerOffTimer::Countdown::Sleep, 5400000}),
    [](const ::testing::TestParamInfo<SleepCase>& info) { return std::string(info.param.name); });

// ---- after a power-off the next start says why it is silent ----

TEST_F(PowerOffTest, APowerOffMarksTheFileForTheNextStart) {
    EXPECT_FALSE(ta.iniText().contains(QStringLiteral("VOLUME_LOWERED")));
    remote(IR_POWER);
    TestApp::pump(20);
    ASSERT_TRUE(app().closed());
    EXPECT_TRUE(ta.iniText().contains(QStringLiteral("VOLUME_LOWERED=1"))) << ta.iniText().toStdString();
}

TEST_F(PowerOffTest, ASleepTimersSilenceIsMarkedUntilTheVolumeIsRaised) {
    powerOff().startSleep(15);
    powerOff().TimerPowerOffTimer();
    TestApp::pump(20);
    EXPECT_TRUE(ta.iniText().contains(QStringLiteral("VOLUME_LOWERED=1"))) << ta.iniText().toStdString();
    radio().setVolume(4);
    EXPECT_FALSE(ta.iniText().contains(QStringLiteral("VOLUME_LOWERED"))) << ta.iniText().toStdString();
}

// A sleep timer that ends while the receiver is away leaves its volume as it
// was: the next start has nothing to explain.
TEST_F(PowerOffTest, ASleepTimerEndingWithoutAReceiverMarksNothing) {
    powerOff().startSleep(15);
    ta.unplug();
    ASSERT_FALSE(radio().connected());
    powerOff().TimerPowerOffTimer();
    TestApp::pump(20);
    EXPECT_FALSE(ta.iniText().contains(QStringLiteral("VOLUME_LOWERED"))) << ta.iniText().toStdString();
}

TEST(StartAfterPowerOffTest, SaysSoOnceAndTheNoteLastsUntilTheVolumeChanges) {
    TestApp ta({}, false);
    TestApp::writeIni(ta.dir(), "[SETTINGS]\r\nPOWER_OFF=-1\r\nVOLUME_LOWERED=1\r\n");
    ta.create();
    EXPECT_EQ(ta.balloons.last.text, QStringLiteral("Громкость была убавлена при выключении"));
    EXPECT_EQ(ta.app().volumeNote(), QStringLiteral("Громкость была убавлена при выключении"));
    // Said once: the next start is an ordinary one.
    EXPECT_FALSE(ta.iniText().contains(QStringLiteral("VOLUME_LOWERED"))) << ta.iniText().toStdString();

    ta.plug();
    ASSERT_TRUE(ta.radio().connected());
    // The receiver still at 0: the note stays.
    ta.radio().setVolumeDetached(0);
    EXPECT_FALSE(ta.app().volumeNote().isEmpty());
    ta.radio().setVolume(6);
    EXPECT_TRUE(ta.app().volumeNote().isEmpty());
}

TEST(StartAfterPowerOffTest, AnOrdinaryStartSaysNothing) {
    TestApp ta;
    EXPECT_TRUE(ta.app().volumeNote().isEmpty());
    EXPECT_NE(ta.balloons.last.text, QStringLiteral("Громкость была убавлена при выключении"));
}

// ---- the volume in the tray hint ----

TEST_F(PowerOffTest, TheTrayHintSaysTheVolumeAndWhetherTheSoundIsOff) {
    sim().registers[REG_AUDIO] = 0xD007;
    radio().pollTick();
    quiet();
    EXPECT_TRUE(app().trayHint().endsWith(QStringLiteral("\nГромкость - 7")))
        << app().trayHint().toStdString();
    sim().registers[REG_AUDIO] = 0xD000;
    radio().pollTick();
    quiet();
    EXPECT_TRUE(app().trayHint().endsWith(QStringLiteral("\nЗвук выключен")))
        << app().trayHint().toStdString();
}

} // namespace
