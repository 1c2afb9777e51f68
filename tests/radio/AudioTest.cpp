/*
 * Drives the radio's volume, mute, mono, bass boost and reception threshold controls against a
 * simulated receiver, then compares what reached the receiver with what the program shows. The
 * usual path is to attach, put a known value in a register, operate the control, and read back the
 * simulator's logged register and EEPROM writes. Fades and red flashes run inside the call under
 * test while events are still handled, so a timer or signal handler that looks at the middle has
 * to be set up before that call. The request log accumulates within a test, which is why it is
 * cleared before a second action is checked.
 */
#include "radio/RadioFixture.h"

#include <optional>
#include <ostream>

namespace {

// Sets both sides to one level, because the tests start from a state where the register and the
// program already agree.
class AudioTest : public RadioTest {
protected:
    // Receiver and program at `volume`, as a poll would have left them.
    void volumeAt(int volume, std::uint16_t otherBits = 0) {
        // The level shares its register with other settings and takes the low bits, so otherBits
        // must leave those clear: 0x0230 with volume 8 gives 0x0238.
        setRegister(REG_AUDIO, static_cast<std::uint16_t>(otherBits | volume));
        radio().setVolumeDetached(volume);
    }

    // Levels stored in the volume cell, in the order written and with repeats kept; writes to
    // other cells are skipped, so a fade can be checked step by step.
    std::vector<int> volumeCells() {
        std::vector<int> out;
        for (const auto& [cell, v] : sim().eepromWrites())
            if (cell == EE_VOLUME)
                out.push_back(v);
        return out;
    }
};

TEST_F(AudioTest, TheSliderSetsTunerRecordAndCell) {
    attach();
    volumeAt(8, 0x0230);
    radio().setVolume(3);
    // Only the low digit changes, 0x0238 to 0x0233; losing the 0x0230 part would alter the
    // settings that share the register.
    EXPECT_EQ(sim().registerWrites(), (Writes{{4, 0x0233}}));
    EXPECT_EQ(recordWrites(), (std::vector<std::tuple<int, int, int>>{{0xFF, 754, 3}}));
    EXPECT_EQ(sim().eepromWrites(), (Writes{{EE_VOLUME, 3}}));
    EXPECT_EQ(radio().volume(), 3);
    // Polling must still be running once the change is done.
    EXPECT_TRUE(pollTimerOf(radio()).isActive());

    // The same level again is no change.
    sim().clearRequests();
    radio().setVolume(3);
    EXPECT_TRUE(sim().requests.empty());
}

TEST_F(AudioTest, WithoutAReceiverOnlyTheSliderMoves) {
    radio().setVolume(3);
    EXPECT_EQ(radio().volume(), 3);
    EXPECT_TRUE(sim().requests.empty());
}

// ---- mute ----

TEST_F(AudioTest, MuteFadesOutAndBackIn) {
    attach();
    volumeAt(9);
    bool lockedDuringFade = false;
    // Fires while volumeMute() is still waiting between levels. Capturing the local by reference
    // works because the call returns only after the fade.
    QTimer::singleShot(30, &radio(), [&] { lockedDuringFade = !radio().audioControlsEnabled(); });
    radio().volumeMute();

    EXPECT_TRUE(lockedDuringFade);
    // The starting level 9 is not written again; the fade begins one step below it and includes 0.
    // The way back likewise starts at 1 and ends on the kept 9.
    EXPECT_EQ(volumesWritten(), (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(volumeCells(), (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(radio().mutedVolume(), 9);
    EXPECT_EQ(radio().volume(), 0);
    EXPECT_EQ(sim().volume(), 0);
    EXPECT_TRUE(radio().audioControlsEnabled());

    sim().clearRequests();
    radio().volumeMute();
    EXPECT_EQ(volumesWritten(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(radio().volume(), 9);
    EXPECT_EQ(radio().mutedVolume(), 9);
}

// A radio that is silent without a mute of this run behind it (the receiver
// came silent, a schedule line left the sound off) still has a level to come
// back to: the one kept aside, the receiver's stored start level, or the
// factory's. Never 0, which would leave the mute button dead.
struct UnmuteCase {
    // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* name;
    int kept;   // Radio::mutedVolume() before the press
    int stored; // the receiver's volume cell
    int level;  // where the unmute ends
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's namespace;
// otherwise a failure would print the struct's raw bytes.
void PrintTo(const UnmuteCase& c, std::ostream* os) {
    *os << c.name;
}

class UnmuteLevel : public AudioTest, public ::testing::WithParamInterface<UnmuteCase> {};

TEST_P(UnmuteLevel, TheUnmuteFindsALevel) {
    const UnmuteCase& c = GetParam();
    attach();
    volumeAt(0);
    radio().setMutedVolume(c.kept);
    // Put straight into the simulated memory, so it does not appear as a write. With nothing kept,
    // 11 is used as it stands, while 0 and 0xFF both give way to the default level.
    sim().eeprom[EE_VOLUME] = static_cast<std::uint8_t>(c.stored);
    radio().volumeMute();

    EXPECT_EQ(radio().volume(), c.level);
    EXPECT_EQ(sim().volume(), c.level);
    // The cast makes a failure print a number instead of a character.
    EXPECT_EQ(int(sim().eeprom[EE_VOLUME]), c.level);
    EXPECT_TRUE(radio().audioControlsEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Levels, UnmuteLevel,
    ::testing::Values(UnmuteCase{"TheStoredLevel", 0, 11, 11},
                      UnmuteCase{"TheFactorysLevelForAStoredZero", 0, 0, Radio::kUnmuteDefaultVolume},
                      UnmuteCase{"TheFactorysLevelForAnErasedCell", 0, 0xFF, Radio::kUnmuteDefaultVolume}),
    [](const ::testing::TestParamInfo<UnmuteCase>& info) { return std::string(info.param.name); });

// The receiver's cell cannot be read: the factory's level.
TEST_F(AudioTest, AnUnreadableCellUnmutesToTheFactorysLevel) {
    attach();
    volumeAt(0);
    // A valid level, which would be used if the read succeeded; the failing fetches are what force
    // the default.
    sim().eeprom[EE_VOLUME] = 11;
    sim().failFetches = 9; // every fetch of the read's three attempts
    radio().volumeMute();
    EXPECT_EQ(radio().volume(), Radio::kUnmuteDefaultVolume);
    EXPECT_EQ(sim().volume(), Radio::kUnmuteDefaultVolume);
}

TEST_F(AudioTest, MuteWithoutAReceiverDoesNothing) {
    // Gives the program a level without a receiver, so an unwanted fade or a kept level would
    // show.
    radio().setVolumeDetached(7);
    radio().volumeMute();
    EXPECT_EQ(radio().volume(), 7);
    EXPECT_EQ(radio().mutedVolume(), 0);
    EXPECT_TRUE(radio().audioControlsEnabled());
}

TEST_F(AudioTest, AReceiverUnpluggedMidFadeStopsTheFadeWhereItWas) {
    attach();
    volumeAt(15);
    // The receiver leaves in the wait after the fade's third level, whatever
    // the machine's speed.
    bool unplugPosted = false;
    // The zero-delay timer defers the unplugging until the fade is back in its event loop, instead
    // of pulling the receiver out inside the signal handler. The flag keeps it to a single
    // unplugging.
    QObject::connect(&radio(), &Radio::volumeChanged, &radio(), [this, &unplugPosted](int value) {
        if (value == 13 && !unplugPosted) {
            unplugPosted = true;
            QTimer::singleShot(0, &radio(), [this] { rig.unplug(); });
        }
    });
    radio().volumeMute();

    EXPECT_FALSE(radio().connected());
    const std::vector<int> written = volumesWritten();
    // Has to stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(written.empty());
    // The program shows the last level the fade reached, no further.
    EXPECT_GT(radio().volume(), 0);
    EXPECT_LE(radio().volume(), written.back());
    EXPECT_TRUE(radio().audioControlsEnabled());
    EXPECT_TRUE(pollTimerOf(radio()).isActive());

    sim().unplugged = false;
    rig.plug();
    EXPECT_TRUE(radio().connected());
}

// ---- mono / stereo and bass boost ----

struct MonoCase {
    // Register value before the switch. Each case starts in the opposite mode, so bit 15 really
    // has to change: 0x9234 becomes 0x1234 for stereo, and the reverse for mono, with the lower
    // bits intact.
    std::uint16_t reg5;
    bool stereo;
    int written;
    int cell;
};

class MonoTest : public AudioTest, public ::testing::WithParamInterface<MonoCase> {};

TEST_P(MonoTest, WritesBitFifteenAndStoresIt) {
    const MonoCase& c = GetParam();
    attach();
    setRegister(REG_MONO, c.reg5);
    radio().setStereo(c.stereo);
    EXPECT_EQ(radio().stereo(), c.stereo ? Radio::Stereo::Stereo : Radio::Stereo::Mono);
    EXPECT_EQ(sim().registerWrites(), (Writes{{REG_MONO, c.written}}));
    EXPECT_EQ(sim().eepromWrites(), (Writes{{EE_MONO, c.cell}}));
}

INSTANTIATE_TEST_SUITE_P(Modes, MonoTest,
                         ::testing::Values(MonoCase{0x9234, true, 0x1234, 0},
                                           MonoCase{0x1234, false, 0x9234, 1}));

// The new value is built from the one read, so a failed read must stop both the register write and
// the cell write.
TEST_F(AudioTest, MonoStereoWithoutTheRegisterChangesNothing) {
    attach();
    sim().failFetches = 9;
    radio().setStereo(true);
    EXPECT_TRUE(sim().registerWrites().empty());
    EXPECT_TRUE(sim().eepromWrites().empty());
}

TEST_F(AudioTest, BassBoostSetsBitsEightAndNineOnly) {
    attach();
    setRegister(REG_AUDIO, 0x0238);
    radio().chooseBassBoost(3);
    // Bits 8 and 9 go from 2 to 3, turning 0x0238 into 0x0338, and the volume in the low bits
    // survives. The second choice starts from that result and clears both bits, leaving 0x0038.
    EXPECT_EQ(sim().registerWrites(), (Writes{{4, 0x0338}}));
    EXPECT_EQ(sim().eepromWrites(), (Writes{{EE_BASS_BOOST, 3}}));
    EXPECT_EQ(radio().bassBoost(), 3);
    EXPECT_EQ(radio().tint(Radio::Group::BassBoost), Tint::Normal);

    sim().clearRequests();
    radio().chooseBassBoost(0);
    EXPECT_EQ(sim().registerWrites(), (Writes{{4, 0x0038}}));
    EXPECT_EQ(radio().bassBoost(), 0);
}

TEST_F(AudioTest, BassBoostWithoutTheRegisterFlashesRed) {
    attach();
    sim().failFetches = 9;
    // Stays empty if the timer never fires during the call, and an empty optional does not equal
    // Red, so the check fails then too.
    std::optional<Tint> during;
    QTimer::singleShot(200, &radio(), [&] { during = radio().tint(Radio::Group::BassBoost); });
    radio().chooseBassBoost(2);
    EXPECT_EQ(during, Tint::Red);
    EXPECT_EQ(radio().tint(Radio::Group::BassBoost), Tint::Normal);
    EXPECT_TRUE(sim().registerWrites().empty());
    EXPECT_TRUE(sim().eepromWrites().empty());
}

// A receiver that takes every command but EEPROM writes.
class NoEepromWrites : public SimulatedReceiver {
public:
    bool SetFeature(const FeatureReport& report) noexcept override {
        // A refused report never reaches the base class, so the simulated memory stays as it was.
        return report[1] != 0x0E && SimulatedReceiver::SetFeature(report);
    }
};

struct BassFlashCase {
    const char* name;
    bool readFails; // else the EEPROM write fails
    // Least time the red must stand, in milliseconds; a longer spell passes.
    qint64 redMs;
};

void PrintTo(const BassFlashCase& c, std::ostream* os) {
    *os << c.name;
}

class BassFlashTest : public AudioTest, public ::testing::WithParamInterface<BassFlashCase> {};

// How long the red stands is read from the program's clock.
TEST_P(BassFlashTest, AFailureStaysRedForItsTime) {
    const BassFlashCase& c = GetParam();
    // Swapped in before attach(), so the radio attaches to the receiver that refuses the writes.
    if (!c.readFails)
        rig.sim = std::make_shared<NoEepromWrites>();
    attach();
    if (c.readFails)
        sim().failFetches = 9;
    // Must exist before the choice is made, or the start of the red spell would be missed.
    TintTimeline tints(radio(), Radio::Group::BassBoost, clock());

    radio().chooseBassBoost(2);

    EXPECT_GE(tints.firstSpell(Tint::Red), c.redMs);
    EXPECT_EQ(radio().tint(Radio::Group::BassBoost), Tint::Normal);
}

INSTANTIATE_TEST_SUITE_P(Failures, BassFlashTest,
                         ::testing::Values(BassFlashCase{"RegisterRead", true, 500},
                                           BassFlashCase{"EepromWrite", false, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the threshold edits ----

struct EnterCase {
    bool snr;
    const char* text;
    int stored; // -1: refused with the message
};

class ThresholdEnterTest : public AudioTest, public ::testing::WithParamInterface<EnterCase> {};

// The text is cut to eight bits before the range is checked. For SNR, 300 becomes 44 and is
// stored, while 256 becomes 0 and is refused. For RSSI, 257 becomes 1 and is stored, while 288
// becomes 32, just past the highest accepted value of 31.
TEST_P(ThresholdEnterTest, StoresTheLowEightBitsOrRefuses) {
    const EnterCase& c = GetParam();
    attach();
    const Radio::Threshold which = c.snr ? Radio::Threshold::Snr : Radio::Threshold::Rssi;
    radio().setThresholdText(which, c.text);
    EXPECT_TRUE(radio().thresholdKeyPress(which, 13)); // Enter itself reaches the edit
    if (c.stored < 0) {
        EXPECT_EQ(rig.dialogs.messages, QStringList{c.snr ? "Недопустимое значение параметра SNR!"
                                                          : "Недопустимое значение параметра RSSI!"});
        // A refusal sends nothing at all, not even a read.
        EXPECT_TRUE(sim().requests.empty());
    } else {
        EXPECT_TRUE(rig.dialogs.messages.isEmpty());
        EXPECT_EQ(sim().eepromWrites(), (Writes{{c.snr ? EE_SNR_THRESHOLD : EE_RSSI_THRESHOLD, c.stored}}));
        EXPECT_TRUE(sim().registerWrites().empty());
    }
    // The edit keeps what was typed even when another number is stored, as with 300 and 44.
    EXPECT_EQ(radio().thresholdText(which), c.text);
}

INSTANTIATE_TEST_SUITE_P(Values, ThresholdEnterTest,
                         ::testing::Values(EnterCase{true, "0", -1}, EnterCase{true, "255", 255},
                                           EnterCase{true, "256", -1}, EnterCase{true, "300", 44},
                                           EnterCase{true, "", -1}, EnterCase{false, "31", 31},
                                           EnterCase{false, "32", -1}, EnterCase{false, "0", -1},
                                           EnterCase{false, "257", 1}, EnterCase{false, "288", -1},
                                           EnterCase{false, "", -1}));

// Runs without attach(), so the key filter does not depend on a receiver. Enter is missing from
// the keys here because it submits the text.
TEST_F(AudioTest, OnlyDigitsBackspaceAndEnterReachTheEdits) {
    for (Radio::Threshold which : {Radio::Threshold::Snr, Radio::Threshold::Rssi}) {
        // The last key is a Cyrillic letter, beyond the single-byte range, and must be rejected
        // like the Latin ones.
        for (int key : {int('a'), int('Z'), int(','), int('.'), int('-'), int('+'), int(' '), 0x044F})
            EXPECT_FALSE(radio().thresholdKeyPress(which, key)) << key;
        for (int key : {int('0'), int('5'), int('9'), 8})
            EXPECT_TRUE(radio().thresholdKeyPress(which, key)) << key;
    }
    EXPECT_TRUE(sim().requests.empty());
    EXPECT_TRUE(rig.dialogs.messages.isEmpty());
}

} // namespace
