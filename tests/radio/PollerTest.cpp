#include "radio/RadioFixture.h"

#include "platform/TrayIcon.h"
#include "ui/GradientBar.h"
#include "ui/SevenSegmentDigits.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

namespace {

class PollerTest : public RadioTest {
protected:
    void tick() { w().TimerUpdateStateTimer(w().TimerUpdateState); }
    void forgetStations() {
        for (int i = 0; i < 30; ++i)
            w().StationFreqs[i] = 1024;
    }
};

TEST_F(PollerTest, ATickShowsTheReceiverWithoutWritingItBack) {
    attach();
    setRegister(REG_CHANNEL, 0x8800 | 600);
    setRegister(REG_AUDIO, 0x0205);
    setRegister(REG_MONO, 0x8000);
    setRecord(600, 5);
    {
        const QSignalBlocker quiet(w().VOLUME);
        w().VOLUME->setValue(12);
    }

    tick();

    EXPECT_EQ(w().FREQENCY->value(), 600);
    EXPECT_EQ(w().FREQ_M->value(), 94);
    EXPECT_EQ(w().VOLUME->value(), 5);
    EXPECT_EQ(w().bassItemIndex(), 2);
    EXPECT_EQ(w().STEREO->checkState(), Qt::Unchecked);
    EXPECT_FALSE(w().STEREO->isTristate());
    // Only the record goes back, with the pending-request byte cleared.
    EXPECT_TRUE(sim().registerWrites().empty());
    EXPECT_TRUE(sim().eepromWrites().empty());
    EXPECT_EQ(recordWrites(), (std::vector<std::tuple<int, int, int>>{{0xFF, 600, 5}}));
    EXPECT_TRUE(w().TrayIconWrapper->hint().endsWith(", МОНО"));
    EXPECT_TRUE(w().TimerUpdateState->isActive());
    EXPECT_EQ(w().TimerUpdateState->interval(), kQuietMs);
}

TEST_F(PollerTest, WithoutAReceiverATickOnlyEmptiesTheBarHints) {
    w().UpdateStateInterval = 1234;
    w().SNR_CUR->setToolTip("Текущее значение SNR=7");
    w().RSSI_CUR->setToolTip("Текущее значение RSSI=7");
    w().TimerUpdateState->start();
    tick();
    EXPECT_EQ(w().SNR_CUR->toolTip(), "");
    EXPECT_EQ(w().RSSI_CUR->toolTip(), "");
    EXPECT_EQ(w().TimerUpdateState->interval(), 1234);
    EXPECT_TRUE(w().TimerUpdateState->isActive());
    EXPECT_TRUE(sim().requests.empty());
}

TEST_F(PollerTest, InTestModeATickDoesNothing) {
    attach();
    w().TestMode = true;
    w().UpdateStateInterval = 1234;
    tick();
    EXPECT_TRUE(sim().requests.empty());
    EXPECT_EQ(w().TimerUpdateState->interval(), kQuietMs);
}

// ---- the seek thresholds are filled only while an edit shows "0" ----

struct FillCase {
    const char* typed;
    const char* snrAfter;
    const char* rssiAfter;
};

class ThresholdFillTest : public PollerTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ThresholdFillTest, FillsOnlyTheStartUpZero) {
    const FillCase& c = GetParam();
    attach();
    w().SNR->setText(c.typed);
    w().RSSI->setText(c.typed);
    tick();
    EXPECT_EQ(w().SNR->text(), c.snrAfter);
    EXPECT_EQ(w().RSSI->text(), c.rssiAfter);
    // Both cells are read on every tick all the same.
    int cellReads = 0;
    for (const FeatureReport& r : sim().requestsWithCode(0xE0))
        cellReads += r[2] == EE_SNR_THRESHOLD || r[2] == EE_RSSI_THRESHOLD;
    EXPECT_EQ(cellReads, 2);
}

INSTANTIATE_TEST_SUITE_P(Texts, ThresholdFillTest,
                         ::testing::Values(FillCase{"0", "8", "15"}, FillCase{"20", "20", "20"},
                                           FillCase{"", "", ""}, FillCase{"00", "00", "00"}));

// ---- the tray hint ----

struct HintCase {
    const char* name;
    QAction* TMain::*mode;
    int channel;
    const char* station; // nullptr: not a stored station
    std::uint16_t reg5;
    int snr, rssi;
    const char* expected;
};

class TrayHintTest : public PollerTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(TrayHintTest, ComposesTheHintFromThisTicksValues) {
    const HintCase& c = GetParam();
    attach();
    forgetStations();
    if (c.station) {
        w().StationFreqs[9] = c.channel;
        w().StationNames[9] = c.station;
    }
    for (QAction* a : {w().MenuModeSimple, w().MenuModeAdvanced, w().MenuModeTest})
        a->setChecked(a == w().*c.mode);
    sim().band = {{c.channel, c.snr, c.rssi}};
    ASSERT_EQ(sim().snrAt(c.channel), c.snr);
    ASSERT_EQ(sim().rssiAt(c.channel), c.rssi);
    setRegister(REG_CHANNEL, static_cast<std::uint16_t>(0x8800 | c.channel));
    setRegister(REG_MONO, c.reg5);

    tick();

    EXPECT_EQ(w().TrayIconWrapper->hint(), QString::fromUtf8(c.expected));
    EXPECT_EQ(w().SNR_CUR->toolTip(), "Текущее значение SNR=" + QString::number(c.snr));
    EXPECT_EQ(w().RSSI_CUR->toolTip(), "Текущее значение RSSI=" + QString::number(c.rssi));
}

INSTANTIATE_TEST_SUITE_P(
    Hints, TrayHintTest,
    ::testing::Values(HintCase{"SimpleStereoNoName", &TMain::MenuModeSimple, 754, nullptr, 0x0000, 12, 20,
                               "Зорвин\nVelkor(V9) - USB FM радио\nПростой режим\nЧастота - 101,7МГц\n"
                               "Радиостанция - \nSNR - 12, RSSI - 20, СТЕРЕО"},
                      HintCase{"AdvancedMonoNamed", &TMain::MenuModeAdvanced, 880, "Ретро", 0x9234, 3, 31,
                               "Зорвин\nVelkor(V9) - USB FM радио\nРасширенный режим\nЧастота - 108МГц\n"
                               "Радиостанция - Ретро\nSNR - 3, RSSI - 31, МОНО"},
                      HintCase{"TestViewBandStart", &TMain::MenuModeTest, 1, nullptr, 0x7FFF, 5, 3,
                               "Зорвин\nVelkor(V9) - USB FM радио\nТестовый режим\nЧастота - 64,05МГц\n"
                               "Радиостанция - \nSNR - 5, RSSI - 3, СТЕРЕО"}),
    [](const ::testing::TestParamInfo<HintCase>& info) { return std::string(info.param.name); });

// ---- the remote's requests ----

struct RequestCase {
    const char* name;
    std::uint8_t irCode;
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
    w().PowerOffSetting = c.powerOff;
    setRegister(REG_CHANNEL, 0x8800 | 754);
    setRegister(REG_AUDIO, 0x0302); // bass 3, volume 2
    setRecord(754, 2);
    sim().injectIrCode(c.irCode);
    const int balloonsBefore = w().TrayIconWrapper->lastBalloon().count;

    tick();

    const auto records = recordWrites();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front(), std::make_tuple(0xFF, 754, 2));
    EXPECT_EQ(tw.shell.shutdowns, c.shutdowns);
    EXPECT_EQ(w().closed(), c.closes);
    if (c.closes) {
        // The sound runs down with the other bits kept, then the receiver is told.
        EXPECT_EQ(sim().registerWrites(), (Writes{{4, 0x0302}, {4, 0x0301}, {4, 0x0300}}));
        EXPECT_EQ(records, (std::vector<std::tuple<int, int, int>>{{0xFF, 754, 2}, {0, 754, 0}}));
        EXPECT_EQ(sim().eepromWrites(), (Writes{{EE_VOLUME, 0}}));
        EXPECT_FALSE(w().TimerUpdateState->isActive());
    } else {
        EXPECT_EQ(records.size(), 1u);
        EXPECT_TRUE(sim().registerWrites().empty());
        EXPECT_TRUE(sim().eepromWrites().empty());
        EXPECT_TRUE(w().TimerUpdateState->isActive());
    }
    const TrayIcon::Balloon& b = w().TrayIconWrapper->lastBalloon();
    if (c.balloon) {
        EXPECT_EQ(b.count, balloonsBefore + 1);
        EXPECT_EQ(b.title, "Velkor - Информация");
        EXPECT_EQ(b.text, QString::fromUtf8(c.balloon));
        EXPECT_EQ(b.kind, TrayIcon::btInfo);
        EXPECT_EQ(b.ms, 5000);
        EXPECT_EQ(w().TimerPowerOff->interval(), c.powerOff * 1000);
    } else {
        EXPECT_EQ(b.count, balloonsBefore);
    }
    EXPECT_EQ(w().TimerPowerOff->isActive(), c.countdown);
    EXPECT_EQ(sim().irCode, c.closes ? IR_POWER : IR_NONE);
}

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

TEST_F(PollerTest, ASecondTimerRequestRestartsTheCountdown) {
    attach();
    w().PowerOffSetting = 1;
    sim().injectIrCode(IR_TIMER);
    tick();
    ASSERT_TRUE(w().TimerPowerOff->isActive());
    TestWindow::pump(600);
    sim().injectIrCode(IR_TIMER);
    tick();
    // A full second again from the second request.
    EXPECT_GT(w().TimerPowerOff->remainingTime(), 700);
}

// ---- the receiver leaving in the middle of a tick ----

TEST_F(PollerTest, AReceiverUnpluggedMidTickLeavesTheWindowAsItWas) {
    attach();
    tick();
    const int shownChannel = w().FREQENCY->value();
    const int shownVolume = w().VOLUME->value();
    const QString hint = w().TrayIconWrapper->hint();

    bool tickRunning = true;
    bool removedDuringTick = false;
    QTimer::singleShot(3, &w(), [&] {
        removedDuringTick = tickRunning;
        tw.unplug();
    });
    tick();
    tickRunning = false;

    EXPECT_TRUE(removedDuringTick);
    EXPECT_FALSE(w().Connected);
    EXPECT_EQ(w().FREQENCY->value(), shownChannel);
    EXPECT_EQ(w().VOLUME->value(), shownVolume);
    EXPECT_TRUE(w().TimerUpdateState->isActive());

    // The next tick finds no receiver and keeps the window as it is.
    tick();
    EXPECT_EQ(w().SNR_CUR->toolTip(), "");
    EXPECT_EQ(w().TrayIconWrapper->hint(), hint);

    sim().unplugged = false;
    tw.plug();
    EXPECT_TRUE(w().Connected);
}

} // namespace
