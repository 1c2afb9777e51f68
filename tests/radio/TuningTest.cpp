#include "radio/RadioFixture.h"

#include "ui/SevenSegmentDigits.h"
#include "ui/SpinButton.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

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
    w().ShowChannel(nullptr, c.value);
    EXPECT_EQ(w().FREQ_M->value(), c.mhz);
    EXPECT_EQ(w().FREQ_100K->value(), c.hundreds);
    EXPECT_EQ(w().FREQ_10K->value(), c.tens);
    EXPECT_EQ(w().FREQENCY->value(), c.slider);
}

INSTANTIATE_TEST_SUITE_P(Channels, ShowChannelTest,
                         ::testing::Values(DisplayCase{0, 64, 0, 0, 0}, DisplayCase{1, 64, 0, 5, 1},
                                           DisplayCase{481, 88, 0, 5, 481}, DisplayCase{880, 108, 0, 0, 880},
                                           // bits above the channel field are not part of it
                                           DisplayCase{0xFC00 | 301, 79, 0, 5, 301},
                                           DisplayCase{0x8800 | 754, 101, 7, 0, 754}));

TEST_F(TuningTest, TheSliderAsSenderIsNotSetAgain) {
    attach();
    {
        const QSignalBlocker quiet(w().FREQENCY);
        w().FREQENCY->setValue(100);
    }
    w().ShowChannel(w().FREQENCY, 200);
    EXPECT_EQ(w().FREQENCY->value(), 100);
    EXPECT_EQ(w().FREQ_M->value(), 74);
    EXPECT_TRUE(sim().registerWrites().empty());
}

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
    {
        // The slider where a poll would have left it.
        const QSignalBlocker quiet(w().FREQENCY);
        w().FREQENCY->setValue(static_cast<int>(channelOf(c.reg3)));
    }

    if (c.up)
        w().ChangeFreqUp(w().ChangeFreq);
    else
        w().ChangeFreqDown(w().ChangeFreq);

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
        EXPECT_EQ(w().FREQENCY->value(), ch);
    }
    EXPECT_TRUE(w().TimerUpdateState->isActive());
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

TEST_F(TuningTest, AStepAtTheBandEdgeStillRefreshesTheStationMarks) {
    attach();
    w().StationFreqs[6] = 880;
    w().StationNames[6] = "Край";
    setRegister(REG_CHANNEL, 0x8800 | 880);
    w().ChangeFreqUp(w().ChangeFreq);
    EXPECT_EQ(w().CH_NAME->text(), "Край");
    EXPECT_EQ(w().CurrentStation, 6);
}

TEST_F(TuningTest, AStepWithoutTheChannelReadDoesNothing) {
    // No receiver: every read fails.
    w().ChangeFreqUp(w().ChangeFreq);
    EXPECT_TRUE(sim().requests.empty());
    EXPECT_TRUE(w().TimerUpdateState->isActive());
}

// ---- the slider ----

TEST_F(TuningTest, TheSliderWritesOnlyTheTuner) {
    attach();
    sim().setEepromChannel(754);
    w().FREQENCY->setValue(760);

    EXPECT_EQ(sim().registerWrites(), (Writes{{3, 0x8800 | 760}}));
    EXPECT_TRUE(sim().eepromWrites().empty());
    // The record goes back exactly as read.
    EXPECT_EQ(recordWrites(), (std::vector<std::tuple<int, int, int>>{{0xFF, 754, 8}}));
    EXPECT_EQ(sim().channel(), 760);
    EXPECT_EQ(sim().eeprom[17], 0xF2);
    EXPECT_EQ(sim().eeprom[18], 2);
    EXPECT_EQ(w().FREQ_M->value(), 102);
    EXPECT_TRUE(w().TimerUpdateState->isActive());

    sim().clearRequests();
    w().FREQENCY->setValue(760);
    EXPECT_TRUE(sim().requests.empty());
}

// Away from the stored channel and back: the stored channel never moved, and the
// tuner follows the slider both ways.
TEST_F(TuningTest, TheSliderBackOnTheStoredChannelTunesItAgain) {
    attach();
    ASSERT_EQ(sim().recordChannel, 754);
    w().FREQENCY->setValue(760);
    w().FREQENCY->setValue(754);

    EXPECT_EQ(sim().channel(), 754);
    EXPECT_EQ(sim().registerWrites(), (Writes{{3, 0x8800 | 760}, {3, 0x8800 | 754}}));
    EXPECT_EQ(sim().recordChannel, 754);
    EXPECT_TRUE(sim().eepromWrites().empty());
    // The next poll finds the tuner where the slider is.
    w().TimerUpdateStateTimer(w().TimerUpdateState);
    EXPECT_EQ(w().FREQENCY->value(), 754);
}

TEST_F(TuningTest, TheSliderStillTunesWhenTheRecordCannotBeRead) {
    attach();
    sim().failFetches = 9; // every fetch of the record read
    w().FREQENCY->setValue(770);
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
    w().TuneToPreset(19);

    EXPECT_EQ(sim().eepromWrites(), (Writes{{17, c.low}, {18, c.cell18}}));
    ASSERT_FALSE(recordWrites().empty());
    EXPECT_EQ(recordWrites().front(), std::make_tuple(0xFF, c.recordChannel, 8));
    EXPECT_EQ(sim().registerWrites(), (Writes{{3, c.reg3Written}}));
    EXPECT_EQ(w().FREQENCY->value(), c.shown);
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
    w().TuneToPreset(19);
    EXPECT_TRUE(sim().registerWrites().empty());
    EXPECT_TRUE(sim().eepromWrites().empty());
    EXPECT_TRUE(recordWrites().empty());
}

} // namespace
