// The volume ramp that brings the sound back after a schedule line: one step
// per tick through the volume control, up to its level and no further, and
// nothing at all once the power-off has silenced the receiver.
#include "radio/RadioFixture.h"

#include "schedule/VolumeRamp.h"

#include <ostream>

namespace {

class VolumeRampTest : public RadioTest {
protected:
    // Receiver and program at `volume`, as a poll would have left them.
    void volumeAt(int volume) {
        setRegister(REG_AUDIO, static_cast<std::uint16_t>(volume));
        radio().setVolumeDetached(volume);
    }

    VolumeRamp ramp{rig.radio};
};

TEST_F(VolumeRampTest, TheRampRaisesOneStepPerTickAndStopsAtTheTarget) {
    attach();
    volumeAt(0);
    ramp.rampTo(5, 60000);
    for (int i = 0; i < 5; ++i)
        ramp.step();
    EXPECT_EQ(volumesWritten(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(ramp.running());

    sim().clearRequests();
    ramp.step();
    EXPECT_FALSE(ramp.running());
    EXPECT_TRUE(sim().requests.empty());
    EXPECT_EQ(radio().volume(), 5);
}

TEST_F(VolumeRampTest, ATargetAboveTheTopIsNeverReached) {
    attach();
    volumeAt(14);
    ramp.rampTo(20, 60000);
    for (int i = 0; i < 3; ++i)
        ramp.step();
    EXPECT_EQ(volumesWritten(), std::vector<int>{15});
    EXPECT_EQ(radio().volume(), 15);
    EXPECT_TRUE(ramp.running());
}

// One tick from where the volume stands against the ramp's level: below it
// the tick raises one step; at or above it the ramp stops and the volume stays
// where the user put it.
struct RampTickCase {
    int volume;
    int target;
    std::vector<int> written;
    bool running;
};

void PrintTo(const RampTickCase& c, std::ostream* os) {
    *os << "volume " << c.volume << ", level " << c.target;
}

class RampTickTest : public VolumeRampTest, public ::testing::WithParamInterface<RampTickCase> {};

TEST_P(RampTickTest, RaisesBelowTheLevelAndStopsAtOrAboveIt) {
    const RampTickCase& c = GetParam();
    attach();
    volumeAt(c.volume);
    ramp.rampTo(c.target, 60000);
    ramp.step();
    EXPECT_EQ(volumesWritten(), c.written);
    EXPECT_EQ(ramp.running(), c.running);
    EXPECT_EQ(radio().volume(), c.written.empty() ? c.volume : c.written.back());
}

INSTANTIATE_TEST_SUITE_P(Levels, RampTickTest,
                         ::testing::Values(RampTickCase{4, 5, {5}, true}, RampTickCase{5, 5, {}, false},
                                           RampTickCase{6, 5, {}, false}, RampTickCase{15, 1, {}, false},
                                           RampTickCase{9, 0, {}, false}));

// The user turns the volume up past the ramp's level while it runs: the ramp
// ends at the next tick instead of climbing to the top and ticking on.
TEST_F(VolumeRampTest, TheUserTurningAboveTheLevelEndsTheRunningRamp) {
    attach();
    volumeAt(1);
    ramp.rampTo(4, 10);
    ASSERT_TRUE(TestApp::pumpUntil([this] { return radio().volume() >= 2; }));
    radio().setVolume(9);
    sim().clearRequests();
    ASSERT_TRUE(TestApp::pumpUntil([this] { return !ramp.running(); }, 3000));
    EXPECT_EQ(radio().volume(), 9);
    EXPECT_EQ(sim().volume(), 9);
    EXPECT_TRUE(volumesWritten().empty());
}

// How a ramp is started: the level and the pace it takes, and whether it runs.
// A pace of 0 or less keeps the last one; a level of 0 starts nothing.
struct RampStartCase {
    const char* name;
    int level;
    int paceMs;
    int paceAfter;
    bool running;
};

void PrintTo(const RampStartCase& c, std::ostream* os) {
    *os << c.name;
}

class RampStartTest : public VolumeRampTest, public ::testing::WithParamInterface<RampStartCase> {};

TEST_P(RampStartTest, TakesLevelAndPace) {
    const RampStartCase& c = GetParam();
    attach();
    volumeAt(2);
    ramp.rampTo(9, 300);
    ramp.rampTo(c.level, c.paceMs);
    EXPECT_EQ(ramp.level(), c.level);
    EXPECT_EQ(ramp.paceMs(), c.paceAfter);
    EXPECT_EQ(ramp.running(), c.running);
    // Starting writes nothing: the first step comes one pace later.
    EXPECT_TRUE(volumesWritten().empty());
}

INSTANTIATE_TEST_SUITE_P(Starts, RampStartTest,
                         ::testing::Values(RampStartCase{"NewLevelAndPace", 5, 200, 200, true},
                                           RampStartCase{"ZeroPaceKeepsThePace", 5, 0, 300, true},
                                           RampStartCase{"NegativePaceKeepsThePace", 5, -1, 300, true},
                                           RampStartCase{"LevelZeroStopsTheRamp", 0, 200, 200, false}),
                         [](const ::testing::TestParamInfo<RampStartCase>& info) {
                             return std::string(info.param.name);
                         });

// The power-off's silence ends a running ramp, and a ramp started afterwards
// (a schedule line tuned while the power-off came) does not run; a step that
// comes anyway writes nothing.
TEST_F(VolumeRampTest, TheSilenceStopsItForGood) {
    attach();
    volumeAt(1);
    ramp.rampTo(8, 60000);
    ASSERT_TRUE(ramp.running());
    radio().beginSilence();
    EXPECT_FALSE(ramp.running());

    ramp.rampTo(8, 60000);
    EXPECT_FALSE(ramp.running());
    ramp.step();
    EXPECT_TRUE(volumesWritten().empty());
    EXPECT_EQ(radio().volume(), 1);
}

} // namespace
