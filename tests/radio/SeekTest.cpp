#include "radio/RadioFixture.h"

#include <functional>
#include <optional>
#include <ostream>

namespace {

// A seek's starting point, on the radio alone or inside the whole program.
template <typename Fixture> class SeekStart : public Fixture {
protected:
    // Receiver at `channel` with volume 8 (bass bits set, so the restore shows
    // they are kept), the program's volume at the same level.
    void startAt(int channel, const QString& snr, const QString& rssi) {
        this->attach();
        this->setRegister(REG_CHANNEL, static_cast<std::uint16_t>(0x8800 | channel));
        this->setRegister(REG_AUDIO, 0x0208);
        this->radio().setVolumeDetached(8);
        this->radio().setThresholdText(Radio::Threshold::Snr, snr);
        this->radio().setThresholdText(Radio::Threshold::Rssi, rssi);
    }
};

class SeekTest : public SeekStart<RadioTest> {
protected:

    void expectIdle() {
        EXPECT_FALSE(radio().seeking());
        EXPECT_TRUE(pollTimerOf(radio()).isActive());
    }

    // The channel that the seek left stored in cells 17/18 and the record, and
    // the volume it put back; `stepped`: the program shows it too.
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
        EXPECT_EQ(radio().volume(), 8);
        if (stepped) {
            EXPECT_EQ(radio().channel(), ch);
        }
    }
};

TEST_F(SeekTest, BothThresholdsZeroStopAfterOneStep) {
    startAt(754, "0", "0");
    radio().seekUp();
    EXPECT_EQ(tunedChannels(), std::vector<int>{755});
    expectStored(755);
    expectIdle();
}

TEST_F(SeekTest, TheLowerHalfSeeksDown) {
    startAt(754, "0", "0");
    radio().seekDown();
    EXPECT_EQ(tunedChannels(), std::vector<int>{753});
    expectStored(753);
}

TEST_F(SeekTest, StopsOnTheFirstChannelMeetingBothThresholds) {
    sim().band = {{722, 32, 25}};
    startAt(718, "20", "20");
    radio().seekUp();
    // 720 and 721 carry part of the station, too little for the thresholds.
    EXPECT_EQ(tunedChannels(), (std::vector<int>{719, 720, 721, 722}));
    expectStored(722);
    EXPECT_EQ(radio().snr(), 32);
    EXPECT_EQ(radio().rssi(), 25);
}

TEST_F(SeekTest, ANegativeThresholdIsNeverMet) {
    // Unsigned comparison: -1 is the largest threshold there is.
    startAt(877, "0", "-1");
    radio().seekUp();
    EXPECT_EQ(tunedChannels(), (std::vector<int>{878, 879, 880}));
    expectStored(880);
}

TEST_F(SeekTest, UpwardsAtTheTopMakesNoStepButStoresTheChannel) {
    startAt(880, "8", "15");
    radio().seekUp();
    EXPECT_TRUE(tunedChannels().empty());
    EXPECT_EQ(sim().registerWrites(), (Writes{{4, 0x0202}, {4, 0x0208}}));
    expectStored(880, false);
    expectIdle();
}

TEST_F(SeekTest, StopPressedDuringAWaitEndsOnThatStepsChannel) {
    startAt(100, "255", "31"); // no channel of the band reaches these
    bool runningWhenPressed = false;
    QTimer::singleShot(180, &radio(), [this, &runningWhenPressed] {
        runningWhenPressed = radio().seeking();
        radio().seekStop();
    });
    radio().seekUp();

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
    radio().seekUp();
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
    radio().seekUp();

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
    std::function<void(Radio&)> duringSweep; // runs between steps, then a later stop press
    int restored;
};

void PrintTo(const VolumeCase& c, std::ostream* os) {
    *os << c.name;
}

const VolumeCase kVolumeCases[] = {
    // A poll shows the quartered volume; the seek must not take it for the user's.
    {"PollDuringTheSweep", [](Radio& r) { r.pollTick(); }, 8},
    {"UserMovesTheSlider", [](Radio& r) { r.setVolume(11); }, 11},
    {"PollThenUserMovesTheSlider",
     [](Radio& r) {
         r.pollTick();
         r.setVolume(5);
     },
     5},
    {"UserMovesTheSliderThenPoll",
     [](Radio& r) {
         r.setVolume(11);
         r.pollTick();
     },
     11},
};

class SeekVolumeTest : public SeekTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(SeekVolumeTest, TheSeekEndsAtTheVolumeTheUserSet) {
    const VolumeCase& c = GetParam();
    startAt(100, "255", "31"); // no channel of the band reaches these
    QTimer::singleShot(120, &radio(), [this, &c] { c.duringSweep(radio()); });
    QTimer::singleShot(300, &radio(), [this] { radio().seekStop(); });

    radio().seekUp();

    EXPECT_EQ(sim().volume(), c.restored);
    EXPECT_EQ(reg(REG_AUDIO) & 0xFFF0, 0x0200); // the bass bits as the seek found them
    EXPECT_EQ(sim().registerWrites().back(), std::make_pair(4, 0x0200 | c.restored));
    EXPECT_EQ(radio().volume(), c.restored);
    expectIdle();
}

INSTANTIATE_TEST_SUITE_P(Cases, SeekVolumeTest, ::testing::ValuesIn(kVolumeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The remote's power-off served by a poll during a seek silences the receiver
// for good: the seek's end does not bring the sound back.
// The power-off and the close are the program's: this one runs in the whole of it.
class SeekInTheProgramTest : public SeekStart<RadioAppTest> {};

TEST_F(SeekInTheProgramTest, APowerOffDuringTheSweepStaysSilent) {
    startAt(100, "255", "31");
    powerOff().setSetting(0);
    std::size_t writesAtPowerOff = 0;
    QTimer::singleShot(120, &radio(), [this, &writesAtPowerOff] {
        sim().injectIrCode(IR_POWER);
        radio().pollTick();
        writesAtPowerOff = sim().registerWrites().size();
    });
    QTimer::singleShot(300, &radio(), [this] { radio().seekStop(); });

    radio().seekUp();
    // The close waits for the sweep to end, then runs from the event loop.
    EXPECT_FALSE(app().closed());
    TestApp::pump(50);

    EXPECT_TRUE(app().closed());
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
    EXPECT_EQ(radio().volume(), 0);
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
    const Radio::Group faulty = c.snrAtFault ? Radio::Group::SnrThreshold : Radio::Group::RssiThreshold;
    const Radio::Group fine = c.snrAtFault ? Radio::Group::RssiThreshold : Radio::Group::SnrThreshold;
    pollTimerOf(radio()).start();

    TintTimeline tints(radio(), faulty, clock());
    std::optional<Tint> during;
    std::optional<Tint> other;
    bool seekingMeanwhile = true;
    QTimer::singleShot(150, &radio(), [&] {
        during = radio().tint(faulty);
        other = radio().tint(fine);
        seekingMeanwhile = radio().seeking();
    });
    radio().seekUp();

    EXPECT_EQ(during, Tint::Red);
    EXPECT_GE(tints.firstSpell(Tint::Red), 500);
    EXPECT_EQ(other, Tint::Normal);
    EXPECT_EQ(radio().tint(faulty), Tint::Normal);
    EXPECT_FALSE(seekingMeanwhile);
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
    QTimer::singleShot(120, &radio(), [this] { radio().setThresholdText(Radio::Threshold::Snr, QString()); });
    radio().seekUp();
    const std::vector<int> tuned = tunedChannels();
    ASSERT_FALSE(tuned.empty());
    expectStored(tuned.back());
    expectIdle();
}

// ---- the receiver leaving in the middle ----

TEST_F(SeekTest, AReceiverUnpluggedMidSeekLeavesAUsableProgram) {
    startAt(100, "255", "31");
    QTimer::singleShot(150, &radio(), [this] { rig.unplug(); });
    radio().seekUp();

    EXPECT_FALSE(radio().connected());
    const std::vector<int> tuned = tunedChannels();
    ASSERT_FALSE(tuned.empty());
    // The program keeps the last channel it showed.
    EXPECT_EQ(radio().channel(), tuned.back());
    expectIdle();

    sim().unplugged = false;
    rig.plug();
    EXPECT_TRUE(radio().connected());
}

} // namespace
