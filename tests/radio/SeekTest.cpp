#include "radio/RadioFixture.h"
#include "support/Timeline.h"

#include "ui/GradientBar.h"
#include "ui/SpinButton.h"

#include <QColor>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <functional>
#include <optional>
#include <ostream>

namespace {

class SeekTest : public RadioTest {
protected:
    // Receiver at `channel` with volume 8 (bass bits set, so the restore shows
    // they are kept), the window's slider at the same volume.
    void startAt(int channel, const QString& snr, const QString& rssi) {
        attach();
        setRegister(REG_CHANNEL, static_cast<std::uint16_t>(0x8800 | channel));
        setRegister(REG_AUDIO, 0x0208);
        {
            const QSignalBlocker quiet(w().VOLUME);
            w().VOLUME->setValue(8);
        }
        w().SNR->setText(snr);
        w().RSSI->setText(rssi);
    }

    void expectIdle() {
        EXPECT_FALSE(w().SEEK->isHidden());
        EXPECT_TRUE(w().SEEK_STOP->isHidden());
        EXPECT_TRUE(w().TimerUpdateState->isActive());
    }

    // The channel that the seek left stored in cells 17/18 and the record, and
    // the volume it put back; `stepped`: the window shows it too.
    void expectStored(int ch, bool stepped = true) {
        const Writes cells = sim().eepromWrites();
        ASSERT_GE(cells.size(), 2u);
        EXPECT_EQ((Writes{cells.end() - 2, cells.end()}), (Writes{{17, ch & 0xFF}, {18, ch >> 8}}));
        ASSERT_FALSE(recordWrites().empty());
        EXPECT_EQ(std::get<1>(recordWrites().back()), ch);
        const Writes regs = sim().registerWrites();
        ASSERT_GE(regs.size(), 2u);
        EXPECT_EQ(regs.front(), std::make_pair(4, 0x0202)); // a quarter of 8
        EXPECT_EQ(regs.back(), std::make_pair(4, 0x0208));
        EXPECT_EQ(sim().channel(), ch);
        EXPECT_EQ(sim().volume(), 8);
        if (stepped) {
            EXPECT_EQ(w().FREQENCY->value(), ch);
        }
    }

    // Channels written to register 3, in order.
    std::vector<int> tunedChannels() {
        std::vector<int> out;
        for (const auto& [r, v] : sim().registerWrites())
            if (r == REG_CHANNEL)
                out.push_back(v & 0x3FF);
        return out;
    }
};

TEST_F(SeekTest, BothThresholdsZeroStopAfterOneStep) {
    startAt(754, "0", "0");
    w().SEEK_UP(w().SEEK);
    EXPECT_EQ(tunedChannels(), std::vector<int>{755});
    expectStored(755);
    expectIdle();
}

TEST_F(SeekTest, TheLowerHalfSeeksDown) {
    startAt(754, "0", "0");
    w().SEEK_DOWN(w().SEEK);
    EXPECT_EQ(tunedChannels(), std::vector<int>{753});
    expectStored(753);
}

TEST_F(SeekTest, StopsOnTheFirstChannelMeetingBothThresholds) {
    sim().band = {{722, 32, 25}};
    startAt(718, "20", "20");
    w().SEEK_UP(w().SEEK);
    // 720 and 721 carry part of the station, too little for the thresholds.
    EXPECT_EQ(tunedChannels(), (std::vector<int>{719, 720, 721, 722}));
    expectStored(722);
    EXPECT_EQ(w().SNR_CUR->position(), 32);
    EXPECT_EQ(w().RSSI_CUR->position(), 25);
}

TEST_F(SeekTest, ANegativeThresholdIsNeverMet) {
    // Unsigned comparison: -1 is the largest threshold there is.
    startAt(877, "0", "-1");
    w().SEEK_UP(w().SEEK);
    EXPECT_EQ(tunedChannels(), (std::vector<int>{878, 879, 880}));
    expectStored(880);
}

TEST_F(SeekTest, UpwardsAtTheTopMakesNoStepButStoresTheChannel) {
    startAt(880, "8", "15");
    w().SEEK_UP(w().SEEK);
    EXPECT_TRUE(tunedChannels().empty());
    EXPECT_EQ(sim().registerWrites(), (Writes{{4, 0x0202}, {4, 0x0208}}));
    expectStored(880, false);
    expectIdle();
}

TEST_F(SeekTest, StopPressedDuringAWaitEndsOnThatStepsChannel) {
    startAt(100, "255", "31"); // no channel of the band reaches these
    bool runningWhenPressed = false;
    QTimer::singleShot(180, &w(), [this, &runningWhenPressed] {
        runningWhenPressed = !w().SEEK_STOP->isHidden();
        w().SEEK__STOP(w().SEEK_STOP);
    });
    w().SEEK_UP(w().SEEK);

    EXPECT_TRUE(runningWhenPressed);
    const std::vector<int> tuned = tunedChannels();
    ASSERT_FALSE(tuned.empty());
    EXPECT_LT(tuned.back(), 880);
    expectStored(tuned.back());
    expectIdle();
}

TEST_F(SeekTest, AFailedOpeningReadLeavesTheReceiverAlone) {
    startAt(754, "0", "0");
    sim().failFetches = 9; // register 3 cannot be read
    w().SEEK_UP(w().SEEK);
    EXPECT_TRUE(sim().registerWrites().empty());
    EXPECT_TRUE(sim().eepromWrites().empty());
    EXPECT_TRUE(recordWrites().empty());
    expectIdle();
}

// Every step lets the tuner settle before its signal is read: from each channel
// write to the SNR read that follows it, at least 50 ms pass.
TEST_F(SeekTest, EachStepWaitsForTheTunerToSettle) {
    sim().band = {{722, 32, 25}};
    startAt(716, "20", "20");
    w().SEEK_UP(w().SEEK);

    ASSERT_EQ(tunedChannels(), (std::vector<int>{717, 718, 719, 720, 721, 722}));
    int steps = 0;
    std::optional<quint32> writtenAt;
    for (std::size_t i = 0; i < sim().requests.size(); ++i) {
        const FeatureReport& r = sim().requests[i];
        if (r[1] == 0x0A && r[2] == REG_CHANNEL) {
            writtenAt = sim().requestTimes[i];
        } else if (r[1] == 0xA0 && r[2] == REG_SNR && writtenAt) {
            EXPECT_GE(static_cast<quint32>(sim().requestTimes[i] - *writtenAt), 50u) << "step " << steps;
            writtenAt.reset();
            ++steps;
        }
    }
    EXPECT_EQ(steps, 6);
    expectStored(722);
}

// ---- the volume a seek comes back to ----

struct VolumeCase {
    const char* name;
    std::function<void(TMain&)> duringSweep; // runs between steps, then a later stop press
    int restored;
};

void PrintTo(const VolumeCase& c, std::ostream* os) {
    *os << c.name;
}

const VolumeCase kVolumeCases[] = {
    // A poll shows the quartered volume on the slider; the seek must not take it for the user's.
    {"PollDuringTheSweep", [](TMain& w) { w.TimerUpdateStateTimer(w.TimerUpdateState); }, 8},
    {"UserMovesTheSlider", [](TMain& w) { w.VOLUME->setValue(11); }, 11},
    {"PollThenUserMovesTheSlider",
     [](TMain& w) {
         w.TimerUpdateStateTimer(w.TimerUpdateState);
         w.VOLUME->setValue(5);
     },
     5},
    {"UserMovesTheSliderThenPoll",
     [](TMain& w) {
         w.VOLUME->setValue(11);
         w.TimerUpdateStateTimer(w.TimerUpdateState);
     },
     11},
};

class SeekVolumeTest : public SeekTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(SeekVolumeTest, TheSeekEndsAtTheVolumeTheUserSet) {
    const VolumeCase& c = GetParam();
    startAt(100, "255", "31"); // no channel of the band reaches these
    QTimer::singleShot(120, &w(), [this, &c] { c.duringSweep(w()); });
    QTimer::singleShot(300, &w(), [this] { w().SEEK__STOP(w().SEEK_STOP); });

    w().SEEK_UP(w().SEEK);

    EXPECT_EQ(sim().volume(), c.restored);
    EXPECT_EQ(reg(REG_AUDIO) & 0xFFF0, 0x0200); // the bass bits as the seek found them
    EXPECT_EQ(sim().registerWrites().back(), std::make_pair(4, 0x0200 | c.restored));
    EXPECT_EQ(w().VOLUME->value(), c.restored);
    expectIdle();
}

INSTANTIATE_TEST_SUITE_P(Cases, SeekVolumeTest, ::testing::ValuesIn(kVolumeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The remote's power-off served by a poll during a seek silences the receiver
// for good: the seek's end does not bring the sound back.
TEST_F(SeekTest, APowerOffDuringTheSweepStaysSilent) {
    startAt(100, "255", "31");
    w().PowerOffSetting = 0;
    std::size_t writesAtPowerOff = 0;
    QTimer::singleShot(120, &w(), [this, &writesAtPowerOff] {
        sim().injectIrCode(IR_POWER);
        w().TimerUpdateStateTimer(w().TimerUpdateState);
        writesAtPowerOff = sim().registerWrites().size();
    });
    QTimer::singleShot(300, &w(), [this] { w().SEEK__STOP(w().SEEK_STOP); });

    w().SEEK_UP(w().SEEK);
    // The close waits for the sweep to end, then runs from the event loop.
    EXPECT_FALSE(w().closed());
    TestWindow::pump(50);

    EXPECT_TRUE(w().closed());
    ASSERT_GT(writesAtPowerOff, 0u);
    const Writes regs = sim().registerWrites();
    for (std::size_t i = writesAtPowerOff; i < regs.size(); ++i) {
        if (regs[i].first == REG_AUDIO) {
            EXPECT_EQ(volumeOf(static_cast<std::uint32_t>(regs[i].second)), 0) << i;
        }
    }
    EXPECT_EQ(sim().volume(), 0);
    EXPECT_EQ(sim().recordVolume, 0);
    EXPECT_EQ(sim().eeprom[EE_VOLUME], 0);
    EXPECT_EQ(w().VOLUME->value(), 0);
}

// ---- thresholds that are not whole numbers ----

struct BadThresholdCase {
    const char* name;
    const char* snr;
    const char* rssi;
    bool snrAtFault;
};

class BadThresholdTest : public SeekTest, public ::testing::WithParamInterface<BadThresholdCase> {};

TEST_P(BadThresholdTest, TheSeekDoesNotStartAndTheEditFlashes) {
    const BadThresholdCase& c = GetParam();
    startAt(754, c.snr, c.rssi);
    QLineEdit* faulty = c.snrAtFault ? w().SNR : w().RSSI;
    QLineEdit* fine = c.snrAtFault ? w().RSSI : w().SNR;
    w().TimerUpdateState->start();

    ColorTimeline colors(faulty);
    QColor during;
    QColor other;
    bool stopShown = true;
    QTimer::singleShot(150, &w(), [&] {
        during = w().groupColor(faulty);
        other = w().groupColor(fine);
        stopShown = !w().SEEK_STOP->isHidden();
    });
    w().SEEK_UP(w().SEEK);

    EXPECT_EQ(during, QColor(Qt::red));
    EXPECT_GE(colors.firstSpell(QColor(Qt::red)), 500);
    EXPECT_NE(other, QColor(Qt::red));
    EXPECT_NE(w().groupColor(faulty), QColor(Qt::red));
    EXPECT_FALSE(stopShown);
    EXPECT_TRUE(sim().requests.empty());
    expectIdle();
}

INSTANTIATE_TEST_SUITE_P(Thresholds, BadThresholdTest,
                         ::testing::Values(BadThresholdCase{"EmptySnr", "", "15", true},
                                           BadThresholdCase{"EmptyRssi", "8", "", false},
                                           BadThresholdCase{"FractionRssi", "8", "1,5", false}),
                         [](const ::testing::TestParamInfo<BadThresholdCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SeekTest, AThresholdEmptiedDuringTheSeekEndsItCleanly) {
    startAt(100, "255", "31");
    QTimer::singleShot(120, &w(), [this] { w().SNR->clear(); });
    w().SEEK_UP(w().SEEK);
    const std::vector<int> tuned = tunedChannels();
    ASSERT_FALSE(tuned.empty());
    expectStored(tuned.back());
    expectIdle();
}

// ---- the receiver leaving in the middle ----

TEST_F(SeekTest, AReceiverUnpluggedMidSeekLeavesAUsableWindow) {
    startAt(100, "255", "31");
    QTimer::singleShot(150, &w(), [this] { tw.unplug(); });
    w().SEEK_UP(w().SEEK);

    EXPECT_FALSE(w().Connected);
    const std::vector<int> tuned = tunedChannels();
    ASSERT_FALSE(tuned.empty());
    // The window keeps the last channel it showed.
    EXPECT_EQ(w().FREQENCY->value(), tuned.back());
    expectIdle();

    sim().unplugged = false;
    tw.plug();
    EXPECT_TRUE(w().Connected);
}

} // namespace
