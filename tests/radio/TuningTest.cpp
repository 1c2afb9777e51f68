#include "radio/RadioFixture.h"

namespace {

class TuningTest : public RadioTest {};

// ---- the frequency display ----

struct DisplayCase {
    std::uint32_t value; // as handed over, possibly a raw register 3 value
    int mhz, hundreds, tens;
    int slider;
};

class ShowChannelTest : public RadioTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(ShowChannelTest, ShowsDigitsAndMovesTheSlider) {
    const DisplayCase& c = GetParam();
    attach();
    radio().showChannelDetached(c.value);
    EXPECT_EQ(radio().digits(), (ChannelDigits{c.mhz, c.hundreds, c.tens}));
    EXPECT_EQ(radio().channel(), c.slider);
    // Shown, not tuned.
    EXPECT_TRUE(sim().registerWrites().empty());
}

INSTANTIATE_TEST_SUITE_P(Channels, ShowChannelTest,
                         ::testing::Values(DisplayCase{0, 64, 0, 0, 0}, DisplayCase{1, 64, 0, 5, 1},
                                           DisplayCase{481, 88, 0, 5, 481}, DisplayCase{880, 108, 0, 0, 880},
                                           // bits above the channel field are not part of it
                                           DisplayCase{0xFC00 | 301, 79, 0, 5, 301},
                                           DisplayCase{0x8800 | 754, 101, 7, 0, 754}));

// ---- the 50 kHz step ----

struct StepCase {
    const char* name;
    std::uint16_t reg3;
    bool up;
    int expectedChannel;                    // -1: no step
    std::vector<std::pair<int, int>> cells; // EEPROM writes
};

class StepTest : public RadioTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTest, StepsOneChannelAndStoresIt) {
    const StepCase& c = GetParam();
    attach();
    setRegister(REG_CHANNEL, c.reg3);
    setRegister(REG_AUDIO, 0x0206);
    setRecord(754, 6);
    sim().injectIrCode(0x42); // a foreign code in the record is carried along untouched
    // The slider where a poll would have left it.
    radio().showChannelDetached(c.reg3);
    sim().clearRequests();

    if (c.up)
        radio().changeFreqUp();
    else
        radio().changeFreqDown();

    if (c.expectedChannel < 0) {
        EXPECT_TRUE(sim().registerWrites().empty());
        EXPECT_TRUE(sim().eepromWrites().empty());
        EXPECT_TRUE(recordWrites().empty());
        EXPECT_EQ(reg(REG_CHANNEL), c.reg3);
    } else {
        const int ch = c.expectedChannel;
        EXPECT_EQ(sim().registerWrites(), (Writes{{3, 0x8800 | ch}}));
        EXPECT_EQ(sim().eepromWrites(), c.cells);
        // The slider's write-back carries the stored channel along unchanged; then
        // the step stores its own.
        EXPECT_EQ(recordWrites(), (std::vector<std::tuple<int, int, int>>{{0x42, 754, 6}, {0x42, ch, 6}}));
        EXPECT_EQ(sim().recordChannel, ch);
        EXPECT_EQ(sim().channel(), ch);
        EXPECT_EQ(radio().channel(), ch);
        EXPECT_EQ(radio().digits(), channelToDigits(static_cast<std::uint32_t>(ch)));
    }
    EXPECT_TRUE(pollTimerOf(radio()).isActive());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StepTest,
    ::testing::Values(StepCase{"Up", 0x8800 | 754, true, 755, {{17, 0xF3}, {18, 2}}},
                      StepCase{"Down", 0x8800 | 754, false, 753, {{17, 0xF1}, {18, 2}}},
                      StepCase{"DownToZero", 0x8800 | 1, false, 0, {{17, 0}, {18, 0}}},
                      StepCase{"DownFromTop", 0x8800 | 880, false, 879, {{17, 0x6F}, {18, 3}}},
                      StepCase{"HighBitsIgnored", 0xFC00 | 300, true, 301, {{17, 0x2D}, {18, 1}}},
                      StepCase{"UpAtTop", 0x8800 | 880, true, -1, {}},
                      StepCase{"DownAtZero", 0x8800 | 0, false, -1, {}}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// The station book follows the radio in the program.
class TuningInTheProgramTest : public RadioAppTest {};

TEST_F(TuningInTheProgramTest, AStepAtTheBandEdgeStillRefreshesTheStationMarks) {
    attach();
    stations().setEntry(6, "Край", 880);
    setRegister(REG_CHANNEL, 0x8800 | 880);
    radio().changeFreqUp();
    EXPECT_EQ(stations().caption(), "Край");
    EXPECT_EQ(stations().current(), 6);
    EXPECT_TRUE(stations().marked(6));
}

TEST_F(TuningTest, AStepWithoutTheChannelReadDoesNothing) {
    // No receiver: every read fails.
    radio().changeFreqUp();
    EXPECT_TRUE(sim().requests.empty());
    EXPECT_EQ(radio().channel(), 0);
    EXPECT_TRUE(pollTimerOf(radio()).isActive());
}

// ---- the slider ----

TEST_F(TuningTest, TheSliderWritesOnlyTheTuner) {
    attach();
    sim().setEepromChannel(754);
    radio().setChannel(760);

    EXPECT_EQ(sim().registerWrites(), (Writes{{3, 0x8800 | 760}}));
    EXPECT_TRUE(sim().eepromWrites().empty());
    // The record goes back exactly as read.
    EXPECT_EQ(recordWrites(), (std::vector<std::tuple<int, int, int>>{{0xFF, 754, 8}}));
    EXPECT_EQ(sim().channel(), 760);
    EXPECT_EQ(sim().eeprom[17], 0xF2);
    EXPECT_EQ(sim().eeprom[18], 2);
    EXPECT_EQ(radio().channel(), 760);
    EXPECT_EQ(radio().digits(), (ChannelDigits{102, 0, 0}));
    EXPECT_TRUE(pollTimerOf(radio()).isActive());

    sim().clearRequests();
    radio().setChannel(760);
    EXPECT_TRUE(sim().requests.empty());
}

// The slider's range: a value past either end is the end itself.
TEST_F(TuningTest, TheSliderKeepsToTheBand) {
    attach();
    radio().setChannel(5000);
    EXPECT_EQ(radio().channel(), kMaxChannel);
    EXPECT_EQ(sim().channel(), kMaxChannel);
    radio().setChannel(-3);
    EXPECT_EQ(radio().channel(), 0);
    EXPECT_EQ(sim().channel(), 0);
}

// Away from the stored channel and back: the stored channel never moved, and the
// tuner follows the slider both ways.
TEST_F(TuningTest, TheSliderBackOnTheStoredChannelTunesItAgain) {
    attach();
    ASSERT_EQ(sim().recordChannel, 754);
    radio().setChannel(760);
    radio().setChannel(754);

    EXPECT_EQ(sim().channel(), 754);
    EXPECT_EQ(sim().registerWrites(), (Writes{{3, 0x8800 | 760}, {3, 0x8800 | 754}}));
    EXPECT_EQ(sim().recordChannel, 754);
    EXPECT_TRUE(sim().eepromWrites().empty());
    // The next poll finds the tuner where the slider is.
    radio().pollTick();
    EXPECT_EQ(radio().channel(), 754);
}

TEST_F(TuningTest, TheSliderStillTunesWhenTheRecordCannotBeRead) {
    attach();
    sim().failFetches = 9; // every fetch of the record read
    radio().setChannel(770);
    EXPECT_EQ(sim().registerWrites(), (Writes{{3, 0x8800 | 770}}));
    EXPECT_TRUE(recordWrites().empty());
    EXPECT_EQ(sim().channel(), 770);
}

// ---- tuning to a preset ----

struct PresetCase {
    const char* name;
    std::uint8_t low, high;
    std::uint16_t reg3Written;
    int recordChannel;
    int cell18;
    int shown;
};

class PresetTest : public RadioTest, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(PresetTest, TunesFromTheReceiversCells) {
    const PresetCase& c = GetParam();
    attach();
    sim().eeprom[19] = c.low;
    sim().eeprom[20] = c.high;
    radio().tuneToPreset(0);

    EXPECT_EQ(sim().eepromWrites(), (Writes{{17, c.low}, {18, c.cell18}}));
    ASSERT_FALSE(recordWrites().empty());
    EXPECT_EQ(recordWrites().front(), std::make_tuple(0xFF, c.recordChannel, 8));
    EXPECT_EQ(sim().registerWrites(), (Writes{{3, c.reg3Written}}));
    EXPECT_EQ(radio().channel(), c.shown);
    EXPECT_EQ(sim().channel(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Presets, PresetTest,
                         ::testing::Values(PresetCase{"Plain", 0xE2, 0x01, 0x8800 | 482, 482, 1, 482},
                                           // junk in the high cell: only two bits reach cell 18
                                           PresetCase{"HighJunk", 0x10, 0x07, 0x8F10, 0x0710, 3, 0x310}),
                         [](const ::testing::TestParamInfo<PresetCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TuningTest, APresetThatCannotBeReadTunesNothing) {
    attach();
    sim().failFetches = 9; // the low cell's read fails
    radio().tuneToPreset(0);
    EXPECT_TRUE(sim().registerWrites().empty());
    EXPECT_TRUE(sim().eepromWrites().empty());
    EXPECT_TRUE(recordWrites().empty());
}

} // namespace
