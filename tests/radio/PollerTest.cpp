/*
 * Runs single ticks of the radio's poll by hand against a simulated receiver and checks what each
 * one reads, shows and writes back. A test attaches first, which stops the poll timer and empties
 * the request list, then sets the receiver's registers and record, ticks, and compares the
 * program's state with the requests seen. Tests that look at the tray hint, the station table or
 * the power-off run inside the whole program; the others build the radio alone. The later tests
 * inject remote codes, or pull the receiver out while a tick is still running.
 */
#include "radio/RadioFixture.h"

namespace {

// Ticks come from direct calls, so a test decides when the poll happens and need not wait for the
// timer.
class PollerTest : public RadioAppTest {
protected:
    void tick() { radio().pollTick(); }
    // Keeps the names but moves each station to channel 1024, one past the ten-bit maximum of 1023
    // (0x3FF), so no tuned channel can match a stored station.
    void forgetStations() {
        for (int i = 0; i < StationBook::Count; ++i)
            stations().setEntry(i, stations().name(i), 1024);
    }
};

TEST_F(PollerTest, ATickShowsTheReceiverWithoutWritingItBack) {
    attach();
    // Channels count in steps of 50 kHz from 64 MHz: 600 * 0.05 + 64 gives the 94 MHz expected
    // below.
    setRegister(REG_CHANNEL, 0x8800 | 600);
    // Volume sits in the low four bits and bass in the byte above, so 0x0205 must read as bass 2,
    // volume 5.
    setRegister(REG_AUDIO, 0x0205);
    setRegister(REG_MONO, 0x8000);
    setRecord(600, 5);
    // A level other than the receiver's 5, so the check after the tick can pass only if the tick
    // took the volume from the receiver.
    radio().setVolumeDetached(12);
    ASSERT_EQ(radio().stereo(), Radio::Stereo::Unknown);

    tick();

    EXPECT_EQ(radio().channel(), 600);
    EXPECT_EQ(radio().digits().mhz, 94);
    EXPECT_EQ(radio().volume(), 5);
    EXPECT_EQ(radio().bassBoost(), 2);
    EXPECT_EQ(radio().stereo(), Radio::Stereo::Mono);
    // Only the record goes back, with the pending-request byte cleared.
    EXPECT_TRUE(sim().registerWrites().empty());
    // The volume changed from 12 to 5 on screen, yet a value learned from the receiver must not be
    // stored in it again.
    EXPECT_TRUE(sim().eepromWrites().empty());
    EXPECT_EQ(recordWrites(), (std::vector<std::tuple<int, int, int>>{{0xFF, 600, 5}}));
    EXPECT_TRUE(app().trayHint().endsWith(", МОНО\nГромкость - 5")) << app().trayHint().toStdString();
    // The attach stopped this timer, so finding it active shows that the tick itself started it
    // again.
    EXPECT_TRUE(pollTimerOf(radio()).isActive());
    EXPECT_EQ(pollTimerOf(radio()).interval(), kQuietMs);
}

TEST_F(PollerTest, WithoutAReceiverATickOnlyEmptiesTheBarHints) {
    // Sets only the wanted interval; the timer takes it over in the next tick, which is why 1234
    // is expected after the tick and not before.
    radio().setUpdateStateInterval(1234);
    ASSERT_FALSE(radio().snrHint().isEmpty());
    ASSERT_FALSE(radio().rssiHint().isEmpty());
    pollTimerOf(radio()).start();
    const QString hint = app().trayHint();
    tick();
    EXPECT_EQ(radio().snrHint(), "");
    EXPECT_EQ(radio().rssiHint(), "");
    EXPECT_EQ(pollTimerOf(radio()).interval(), 1234);
    EXPECT_TRUE(pollTimerOf(radio()).isActive());
    // The hint keeps saying there is no receiver.
    EXPECT_EQ(app().trayHint(), hint);
    EXPECT_TRUE(hint.endsWith("\nПриёмник не подключён")) << hint.toStdString();
    // Without a receiver the tick must not even try a device call.
    EXPECT_TRUE(sim().requests.empty());
}

// The poll on the radio alone, for what needs nothing of the program around it.
class PollerAloneTest : public RadioTest {
protected:
    void tick() { radio().pollTick(); }
};

// Test mode ends the tick before its first request and before the new interval reaches the timer,
// so the timer still holds the quiet interval instead of 1234.
TEST_F(PollerAloneTest, InTestModeATickDoesNothing) {
    attach();
    rig.services.setTestMode(true);
    radio().setUpdateStateInterval(1234);
    tick();
    EXPECT_TRUE(sim().requests.empty());
    EXPECT_EQ(pollTimerOf(radio()).interval(), kQuietMs);
}

// ---- the seek thresholds are filled only while an edit shows "0" ----

struct FillCase {
    // Goes into both edits before the tick; the two fields after it are the texts expected once
    // the tick is over.
    const char* typed;
    const char* snrAfter;
    const char* rssiAfter;
};

class ThresholdFillTest : public PollerAloneTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ThresholdFillTest, FillsOnlyTheStartUpZero) {
    const FillCase& c = GetParam();
    attach();
    radio().setThresholdText(Radio::Threshold::Snr, c.typed);
    radio().setThresholdText(Radio::Threshold::Rssi, c.typed);
    tick();
    EXPECT_EQ(radio().thresholdText(Radio::Threshold::Snr), c.snrAfter);
    EXPECT_EQ(radio().thresholdText(Radio::Threshold::Rssi), c.rssiAfter);
    // Both cells are read on every tick all the same.
    int cellReads = 0;
    // Byte 2 of a read request is the cell number; each comparison adds 0 or 1, so the sum counts
    // the reads of either threshold cell.
    for (const FeatureReport& r : sim().requestsWithCode(0xE0))
        cellReads += r[2] == EE_SNR_THRESHOLD || r[2] == EE_RSSI_THRESHOLD;
    EXPECT_EQ(cellReads, 2);
}

// The start-up zero is matched as text, not as a number: "0" becomes the stored 8 and 15, while
// "00" and an empty edit stay as they are, just like a typed 20.
INSTANTIATE_TEST_SUITE_P(Texts, ThresholdFillTest,
                         ::testing::Values(FillCase{"0", "8", "15"}, FillCase{"20", "20", "20"},
                                           FillCase{"", "", ""}, FillCase{"00", "00", "00"}));

// ---- the tray hint ----

struct HintCase {
    const char* name;
    View view;
    int channel;
    const char* station; // nullptr: not a stored station
    // Only bit 15 decides the sound mode: 0x9234 has it set and reads as mono, 0x7FFF has every
    // other bit set and still reads as stereo.
    std::uint16_t reg5;
    int snr, rssi;
    const char* expected;
};

class TrayHintTest : public PollerTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(TrayHintTest, ComposesTheHintFromThisTicksValues) {
    const HintCase& c = GetParam();
    attach();
    // Must come before the case's own entry is set; otherwise a station already on the tested
    // channel would put its name into a hint that expects none.
    forgetStations();
    if (c.station)
        stations().setEntry(9, QString::fromUtf8(c.station), c.channel);
    app().setView(c.view);
    sim().band = {{c.channel, c.snr, c.rssi}};
    // Checks the simulator's band first, so a wrong figure in the hint can be blamed on the tick
    // and not on the setup.
    ASSERT_EQ(sim().snrAt(c.channel), c.snr);
    ASSERT_EQ(sim().rssiAt(c.channel), c.rssi);
    setRegister(REG_CHANNEL, static_cast<std::uint16_t>(0x8800 | c.channel));
    setRegister(REG_MONO, c.reg5);

    tick();

    EXPECT_EQ(app().trayHint(), QString::fromUtf8(c.expected)) << app().trayHint().toStdString();
    EXPECT_EQ(radio().snrHint(), "Текущее значение SNR=" + QString::number(c.snr));
    EXPECT_EQ(radio().rssiHint(), "Текущее значение RSSI=" + QString::number(c.rssi));
}

// The frequency is 64 + channel * 0.05 with a decimal comma and no trailing zeros: 754 gives
// 101,7, channel 1 gives 64,05 and 880 gives a plain 108.
INSTANTIATE_TEST_SUITE_P(
    Hints, TrayHintTest,
    ::testing::Values(HintCase{"SimpleStereoNoName", View::Simple, 754, nullptr, 0x0000, 12, 20,
                               "Зорвин\nVelkor(V9) - USB FM радио\nПростой режим\nЧастота - 101,7МГц\n"
                               "Радиостанция - \nSNR - 12, RSSI - 20, СТЕРЕО\nГромкость - 8"},
                      HintCase{"AdvancedMonoNamed", View::Advanced, 880, "Ретро", 0x9234, 3, 31,
                               "Зорвин\nVelkor(V9) - USB FM радио\nРасширенный режим\nЧастота - 108МГц\n"
                               "Радиостанция - Ретро\nSNR - 3, RSSI - 31, МОНО\nГромкость - 8"},
                      HintCase{"TestViewBandStart", View::Test, 1, nullptr, 0x7FFF, 5, 3,
                               "Зорвин\nVelkor(V9) - USB FM радио\nТестовый режим\nЧастота - 64,05МГц\n"
                               "Радиостанция - \nSNR - 5, RSSI - 3, СТЕРЕО\nГромкость - 8"},
                      // no view chosen yet: no view line at all
                      HintCase{"NoViewBandEnd", View::None, 880, nullptr, 0x0000, 40, 10,
                               "Зорвин\nVelkor(V9) - USB FM радио\nЧастота - 108МГц\n"
                               "Радиостанция - \nSNR - 40, RSSI - 10, СТЕРЕО\nГромкость - 8"}),
    [](const ::testing::TestParamInfo<HintCase>& info) { return std::string(info.param.name); });

// ---- the remote's requests ----

struct RequestCase {
    const char* name;
    std::uint8_t irCode;
    // The power-off setting: -1 ignores both remote requests; 0 makes the power key close the
    // program; a positive value makes it shut the computer down as well, and is the countdown in
    // seconds for the timer key.
    int powerOff;
    int shutdowns;
    bool closes;
    const char* balloon; // nullptr: none
    bool countdown;
};

class RemoteRequestTest : public PollerTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(RemoteRequestTest, ServesTheRequestAsTheSettingSays) {
    const RequestCase& c = GetParam();
    attach();
    powerOff().setSetting(c.powerOff);
    setRegister(REG_CHANNEL, 0x8800 | 754);
    setRegister(REG_AUDIO, 0x0302); // bass 3, volume 2
    setRecord(754, 2);
    sim().injectIrCode(c.irCode);
    // Balloons shown before the tick do not matter, so only the difference is judged.
    const int balloonsBefore = ta.balloons.count;

    tick();

    const auto records = recordWrites();
    ASSERT_FALSE(records.empty());
    // Clearing the request comes first whatever the code or the setting, with channel and volume
    // kept; a request left in the record would be served again by the next tick.
    EXPECT_EQ(records.front(), std::make_tuple(0xFF, 754, 2));
    EXPECT_EQ(ta.shell.shutdowns, c.shutdowns);
    EXPECT_EQ(app().closed(), c.closes);
    if (c.closes) {
        // The sound runs down with the other bits kept, then the receiver is told.
        EXPECT_EQ(sim().registerWrites(), (Writes{{4, 0x0302}, {4, 0x0301}, {4, 0x0300}}));
        EXPECT_EQ(records, (std::vector<std::tuple<int, int, int>>{{0xFF, 754, 2}, {0, 754, 0}}));
        EXPECT_EQ(sim().eepromWrites(), (Writes{{EE_VOLUME, 0}}));
        EXPECT_FALSE(pollTimerOf(radio()).isActive());
        // Nobody may be there to answer a box.
        EXPECT_TRUE(ta.dialogs.messages.isEmpty());
    } else {
        EXPECT_EQ(records.size(), 1u);
        EXPECT_TRUE(sim().registerWrites().empty());
        EXPECT_TRUE(sim().eepromWrites().empty());
        EXPECT_TRUE(pollTimerOf(radio()).isActive());
    }
    const RecordingBalloons::Balloon& b = ta.balloons.last;
    if (c.balloon) {
        EXPECT_EQ(ta.balloons.count, balloonsBefore + 1);
        EXPECT_EQ(b.title, "Velkor - Информация");
        EXPECT_EQ(b.text, QString::fromUtf8(c.balloon));
        EXPECT_EQ(b.kind, Balloons::btInfo);
        EXPECT_EQ(b.ms, 5000);
        // The setting is in seconds and the timer in milliseconds: 30 becomes 30000. With 0 the
        // balloon still appears, but the countdown does not run.
        EXPECT_EQ(powerOff().countdownTimer()->interval(), c.powerOff * 1000);
    } else {
        EXPECT_EQ(ta.balloons.count, balloonsBefore);
    }
    EXPECT_EQ(powerOff().countdownTimer()->isActive(), c.countdown);
    // A close ends with a record whose code byte is 0, and that is what the receiver holds
    // afterwards; in the other cases the cleared byte from the tick remains.
    EXPECT_EQ(sim().irCode, c.closes ? IR_POWER : IR_NONE);
}

// Code 0x42 runs under all three kinds of setting: it is cleared from the record like a known one
// but causes no balloon, countdown or close.
INSTANTIATE_TEST_SUITE_P(
    Requests, RemoteRequestTest,
    ::testing::Values(RequestCase{"PowerIgnored", IR_POWER, -1, 0, false, nullptr, false},
                      RequestCase{"PowerCloses", IR_POWER, 0, 0, true, nullptr, false},
                      RequestCase{"PowerShutsDown", IR_POWER, 30, 1, true, nullptr, false},
                      RequestCase{"TimerIgnored", IR_TIMER, -1, 0, false, nullptr, false},
                      // an interval of 0 never fires
                      RequestCase{"TimerZero", IR_TIMER, 0, 0, false,
                                  "Задействован таймер отключения (0 секунд)!", false},
                      RequestCase{"TimerArmed", IR_TIMER, 30, 0, false,
                                  "Задействован таймер отключения (30 секунд)!", true},
                      RequestCase{"ForeignCodeIgnoring", 0x42, -1, 0, false, nullptr, false},
                      RequestCase{"ForeignCodeClosing", 0x42, 0, 0, false, nullptr, false},
                      RequestCase{"ForeignCodeShuttingDown", 0x42, 30, 0, false, nullptr, false}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

// With a one-second setting, 600 ms of waiting leaves about 400 ms. More than 700 ms after the
// second request is possible only if the countdown began anew.
TEST_F(PollerTest, ASecondTimerRequestRestartsTheCountdown) {
    attach();
    powerOff().setSetting(1);
    sim().injectIrCode(IR_TIMER);
    tick();
    ASSERT_TRUE(powerOff().countdownTimer()->isActive());
    TestApp::pump(600);
    sim().injectIrCode(IR_TIMER);
    tick();
    // A full second again from the second request.
    EXPECT_GT(powerOff().countdownTimer()->remainingTime(), 700);
}

// ---- the receiver leaving in the middle of a tick ----

TEST_F(PollerTest, AReceiverUnpluggedMidTickLeavesTheProgramAsItWas) {
    attach();
    tick();
    const int shownChannel = radio().channel();
    const int shownVolume = radio().volume();
    const QString hint = app().trayHint();
    ASSERT_FALSE(hint.isEmpty());

    bool tickRunning = true;
    bool removedDuringTick = false;
    // Device calls keep the event loop running, so this timer can fire inside the tick. The flag
    // records whether it really did; a removal after the tick would prove nothing and fails the
    // test.
    QTimer::singleShot(3, &radio(), [&] {
        removedDuringTick = tickRunning;
        ta.unplug();
    });
    tick();
    tickRunning = false;

    EXPECT_TRUE(removedDuringTick);
    EXPECT_FALSE(radio().connected());
    EXPECT_EQ(radio().channel(), shownChannel);
    EXPECT_EQ(radio().volume(), shownVolume);
    // A tick cut short must still leave the poll running, or nothing would follow the receiver's
    // state later.
    EXPECT_TRUE(pollTimerOf(radio()).isActive());

    // The next tick finds no receiver and keeps the program as it is; the
    // tray says the receiver is gone.
    tick();
    EXPECT_EQ(radio().snrHint(), "");
    // Only the first two lines of the old hint survive; frequency, station, signal and volume give
    // way to the missing-receiver line.
    EXPECT_EQ(app().trayHint(), hint.section('\n', 0, 1) + "\nПриёмник не подключён");

    // The simulator has to answer again before its arrival is announced, since attaching talks to
    // it at once.
    sim().unplugged = false;
    ta.plug();
    EXPECT_TRUE(radio().connected());
}

} // namespace
