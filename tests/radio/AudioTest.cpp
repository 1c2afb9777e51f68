#include "radio/RadioFixture.h"
#include "support/Timeline.h"

#include <QCheckBox>
#include <QColor>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <ostream>

namespace {

class AudioTest : public RadioTest {
protected:
    // Receiver and slider at `volume`, as a poll would have left them.
    void volumeAt(int volume, std::uint16_t otherBits = 0) {
        setRegister(REG_AUDIO, static_cast<std::uint16_t>(otherBits | volume));
        const QSignalBlocker quiet(w().VOLUME);
        w().VOLUME->setValue(volume);
    }

    // Volumes written to register 4, in order.
    std::vector<int> volumesWritten() {
        std::vector<int> out;
        for (const auto& [r, v] : sim().registerWrites())
            if (r == REG_AUDIO)
                out.push_back(v & 0x0F);
        return out;
    }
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
    w().VOLUME->setValue(3);
    EXPECT_EQ(sim().registerWrites(), (Writes{{4, 0x0233}}));
    EXPECT_EQ(recordWrites(), (std::vector<std::tuple<int, int, int>>{{0xFF, 754, 3}}));
    EXPECT_EQ(sim().eepromWrites(), (Writes{{EE_VOLUME, 3}}));
    EXPECT_TRUE(w().TimerUpdateState->isActive());
}

TEST_F(AudioTest, WithoutAReceiverOnlyTheSliderMoves) {
    w().VOLUME->setValue(3);
    EXPECT_EQ(w().VOLUME->value(), 3);
    EXPECT_TRUE(sim().requests.empty());
}

// ---- mute ----

TEST_F(AudioTest, MuteFadesOutAndBackIn) {
    attach();
    volumeAt(9);
    bool lockedDuringFade = false;
    QTimer::singleShot(30, &w(),
                       [&] { lockedDuringFade = !w().VOLUME->isEnabled() && !w().VOLUME_MUTE->isEnabled(); });
    w().VOLUME__MUTE(w().VOLUME_MUTE);

    EXPECT_TRUE(lockedDuringFade);
    EXPECT_EQ(volumesWritten(), (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(volumeCells(), (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(w().MutedVolume, 9);
    EXPECT_EQ(w().VOLUME->value(), 0);
    EXPECT_EQ(sim().volume(), 0);
    EXPECT_TRUE(w().VOLUME->isEnabled());
    EXPECT_TRUE(w().VOLUME_MUTE->isEnabled());

    sim().clearRequests();
    w().VOLUME__MUTE(w().VOLUME_MUTE);
    EXPECT_EQ(volumesWritten(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(w().VOLUME->value(), 9);
    EXPECT_EQ(w().MutedVolume, 9);
}

TEST_F(AudioTest, MuteAtZeroBeforeAnyFadeChangesNothing) {
    attach();
    volumeAt(0);
    w().VOLUME__MUTE(w().VOLUME_MUTE);
    EXPECT_TRUE(sim().requests.empty());
    EXPECT_EQ(w().VOLUME->value(), 0);
    EXPECT_TRUE(w().VOLUME->isEnabled());
}

TEST_F(AudioTest, MuteWithoutAReceiverDoesNothing) {
    {
        const QSignalBlocker quiet(w().VOLUME);
        w().VOLUME->setValue(7);
    }
    w().VOLUME__MUTE(w().VOLUME_MUTE);
    EXPECT_EQ(w().VOLUME->value(), 7);
    EXPECT_EQ(w().MutedVolume, 0);
}

TEST_F(AudioTest, AReceiverUnpluggedMidFadeStopsTheFadeWhereItWas) {
    attach();
    volumeAt(15);
    // The receiver leaves in the wait after the fade's third level, whatever
    // the machine's speed.
    bool unplugPosted = false;
    QObject::connect(w().VOLUME, &QSlider::valueChanged, &w(), [this, &unplugPosted](int value) {
        if (value == 13 && !unplugPosted) {
            unplugPosted = true;
            QTimer::singleShot(0, &w(), [this] { tw.unplug(); });
        }
    });
    w().VOLUME__MUTE(w().VOLUME_MUTE);

    EXPECT_FALSE(w().Connected);
    const std::vector<int> written = volumesWritten();
    ASSERT_FALSE(written.empty());
    // The slider shows the last level the fade reached, no further.
    EXPECT_GT(w().VOLUME->value(), 0);
    EXPECT_LE(w().VOLUME->value(), written.back());
    EXPECT_TRUE(w().VOLUME->isEnabled());
    EXPECT_TRUE(w().VOLUME_MUTE->isEnabled());
    EXPECT_TRUE(w().TimerUpdateState->isActive());

    sim().unplugged = false;
    tw.plug();
    EXPECT_TRUE(w().Connected);
}

// ---- the volume ramp ----

TEST_F(AudioTest, TheRampRaisesOneStepPerTickAndStopsAtTheTarget) {
    attach();
    volumeAt(0);
    w().VolumeTarget = 5;
    w().TimerVolUp->start(60000);
    for (int i = 0; i < 5; ++i)
        w().Timer_VolUp(w().TimerVolUp);
    EXPECT_EQ(volumesWritten(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(w().TimerVolUp->isActive());

    sim().clearRequests();
    w().Timer_VolUp(w().TimerVolUp);
    EXPECT_FALSE(w().TimerVolUp->isActive());
    EXPECT_TRUE(sim().requests.empty());
    EXPECT_EQ(w().VOLUME->value(), 5);
}

TEST_F(AudioTest, ATargetAboveTheTopIsNeverReached) {
    attach();
    volumeAt(14);
    w().VolumeTarget = 20;
    w().TimerVolUp->start(60000);
    for (int i = 0; i < 3; ++i)
        w().Timer_VolUp(w().TimerVolUp);
    EXPECT_EQ(volumesWritten(), std::vector<int>{15});
    EXPECT_EQ(w().VOLUME->value(), 15);
    EXPECT_TRUE(w().TimerVolUp->isActive());
}

// ---- mono / stereo and bass boost ----

struct MonoCase {
    std::uint16_t reg5;
    Qt::CheckState box;
    int written;
    int cell;
};

class MonoTest : public AudioTest, public ::testing::WithParamInterface<MonoCase> {};

TEST_P(MonoTest, WritesBitFifteenAndStoresIt) {
    const MonoCase& c = GetParam();
    attach();
    setRegister(REG_MONO, c.reg5);
    {
        const QSignalBlocker quiet(w().STEREO);
        w().STEREO->setTristate(false);
        w().STEREO->setCheckState(c.box);
    }
    w().MONO_STEREO(w().STEREO);
    EXPECT_EQ(sim().registerWrites(), (Writes{{REG_MONO, c.written}}));
    EXPECT_EQ(sim().eepromWrites(), (Writes{{EE_MONO, c.cell}}));
}

INSTANTIATE_TEST_SUITE_P(Modes, MonoTest,
                         ::testing::Values(MonoCase{0x9234, Qt::Checked, 0x1234, 0},
                                           MonoCase{0x1234, Qt::Unchecked, 0x9234, 1}));

TEST_F(AudioTest, MonoStereoWithoutTheRegisterChangesNothing) {
    attach();
    sim().failFetches = 9;
    w().MONO_STEREO(w().STEREO);
    EXPECT_TRUE(sim().registerWrites().empty());
    EXPECT_TRUE(sim().eepromWrites().empty());
}

TEST_F(AudioTest, BassBoostSetsBitsEightAndNineOnly) {
    attach();
    setRegister(REG_AUDIO, 0x0238);
    w().setBassItemIndex(3);
    w().BASS_BOOST(w().BASSBOOST);
    EXPECT_EQ(sim().registerWrites(), (Writes{{4, 0x0338}}));
    EXPECT_EQ(sim().eepromWrites(), (Writes{{EE_BASS_BOOST, 3}}));
    EXPECT_EQ(w().groupColor(w().BASSBOOST), QColor(0, 0, 128));

    sim().clearRequests();
    w().setBassItemIndex(0);
    w().BASS_BOOST(w().BASSBOOST);
    EXPECT_EQ(sim().registerWrites(), (Writes{{4, 0x0038}}));
}

TEST_F(AudioTest, BassBoostWithoutTheRegisterFlashesRed) {
    attach();
    sim().failFetches = 9;
    QColor during;
    QTimer::singleShot(200, &w(), [&] { during = w().groupColor(w().BASSBOOST); });
    w().setBassItemIndex(2);
    w().BASS_BOOST(w().BASSBOOST);
    EXPECT_EQ(during, QColor(Qt::red));
    EXPECT_EQ(w().groupColor(w().BASSBOOST), QColor(0, 0, 128));
    EXPECT_TRUE(sim().registerWrites().empty());
    EXPECT_TRUE(sim().eepromWrites().empty());
}

// A receiver that takes every command but EEPROM writes.
class NoEepromWrites : public SimulatedReceiver {
public:
    bool SetFeature(const FeatureReport& report) override {
        return report[1] != 0x0E && SimulatedReceiver::SetFeature(report);
    }
};

struct BassFlashCase {
    const char* name;
    bool readFails; // else the EEPROM write fails
    qint64 redMs;
};

void PrintTo(const BassFlashCase& c, std::ostream* os) {
    *os << c.name;
}

class BassFlashTest : public AudioTest, public ::testing::WithParamInterface<BassFlashCase> {};

// How long the red stands is read from the program's clock.
TEST_P(BassFlashTest, AFailureStaysRedForItsTime) {
    const BassFlashCase& c = GetParam();
    if (!c.readFails)
        tw.sim = std::make_shared<NoEepromWrites>();
    attach();
    if (c.readFails)
        sim().failFetches = 9;
    ColorTimeline colors(w().BASSBOOST);

    w().setBassItemIndex(2);
    w().BASS_BOOST(w().BASSBOOST);

    EXPECT_GE(colors.firstSpell(QColor(Qt::red)), c.redMs);
    EXPECT_EQ(w().groupColor(w().BASSBOOST), QColor(0, 0, 128));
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

TEST_P(ThresholdEnterTest, StoresTheLowEightBitsOrRefuses) {
    const EnterCase& c = GetParam();
    attach();
    QLineEdit* edit = c.snr ? w().SNR : w().RSSI;
    edit->setText(c.text);
    EXPECT_TRUE(w().FindKeyPress(edit, 13)); // Enter itself reaches the edit
    if (c.stored < 0) {
        EXPECT_EQ(tw.dialogs.messages, QStringList{c.snr ? "Недопустимое значение параметра SNR!"
                                                         : "Недопустимое значение параметра RSSI!"});
        EXPECT_TRUE(sim().requests.empty());
    } else {
        EXPECT_TRUE(tw.dialogs.messages.isEmpty());
        EXPECT_EQ(sim().eepromWrites(), (Writes{{c.snr ? EE_SNR_THRESHOLD : EE_RSSI_THRESHOLD, c.stored}}));
        EXPECT_TRUE(sim().registerWrites().empty());
    }
    EXPECT_EQ(edit->text(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Values, ThresholdEnterTest,
                         ::testing::Values(EnterCase{true, "0", -1}, EnterCase{true, "255", 255},
                                           EnterCase{true, "256", -1}, EnterCase{true, "300", 44},
                                           EnterCase{true, "", -1}, EnterCase{false, "31", 31},
                                           EnterCase{false, "32", -1}, EnterCase{false, "0", -1},
                                           EnterCase{false, "257", 1}, EnterCase{false, "288", -1},
                                           EnterCase{false, "", -1}));

TEST_F(AudioTest, OnlyDigitsBackspaceAndEnterReachTheEdits) {
    for (QLineEdit* edit : {w().SNR, w().RSSI}) {
        for (int key : {int('a'), int('Z'), int(','), int('.'), int('-'), int('+'), int(' '), 0x044F})
            EXPECT_FALSE(w().FindKeyPress(edit, key)) << key;
        for (int key : {int('0'), int('5'), int('9'), 8})
            EXPECT_TRUE(w().FindKeyPress(edit, key)) << key;
    }
    EXPECT_TRUE(sim().requests.empty());
    EXPECT_TRUE(tw.dialogs.messages.isEmpty());
}

} // namespace
