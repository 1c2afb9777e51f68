// The power-off on the radio alone: the radio only reports the remote's power
// button; the power-off silences the receiver, runs its sound down step by
// step, stores the silence, asks for the shutdown and only then for the close.
#include "radio/RadioFixture.h"

#include "receiver/Commands.h"
#include "schedule/PowerOffTimer.h"

#include <algorithm>
#include <ostream>

namespace {

class PowerOffRunDownTest : public RadioTest {
protected:
    PowerOffRunDownTest() : RadioTest(Pauses::Jump) {}

    void SetUp() override {
        RadioTest::SetUp();
        attach();
        setRegister(REG_AUDIO, 0xD003); // volume 3 beside other bits
        setRecord(754, 3);
        radio().setVolumeDetached(3);
        sim().clearRequests();
        QObject::connect(&powerOff, &PowerOffTimer::closeRequested, &rig.radio, [this] {
            // What the receiver holds when the program is asked to end.
            closeAsked = true;
            volumeAtClose = sim().volume();
            cellAtClose = sim().eeprom[EE_VOLUME];
            shutdownsAtClose = rig.shell.shutdowns;
        });
    }

    std::vector<int> audioWrites() {
        std::vector<int> out;
        for (const auto& [r, v] : sim().registerWrites())
            if (r == REG_AUDIO)
                out.push_back(v);
        return out;
    }

    PowerOffTimer powerOff{rig.services, rig.radio};
    bool closeAsked = false;
    int volumeAtClose = -1;
    int cellAtClose = -1;
    int shutdownsAtClose = -1;
};

struct ButtonCase {
    const char* name;
    int setting;
    bool runs;
    int shutdowns;
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class PowerButtonTest : public PowerOffRunDownTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(PowerButtonTest, SilenceRunDownStoreThenClose) {
    const ButtonCase& c = GetParam();
    powerOff.setSetting(c.setting);
    sim().injectIrCode(IR_POWER);
    radio().pollTick();

    EXPECT_EQ(radio().silenced(), c.runs);
    EXPECT_EQ(closeAsked, c.runs);
    EXPECT_EQ(rig.shell.shutdowns, c.shutdowns);
    if (!c.runs) {
        EXPECT_TRUE(audioWrites().empty());
        EXPECT_EQ(recordWrites(), (std::vector<std::tuple<int, int, int>>{{IR_NONE, 754, 3}}));
        return;
    }
    // Audibly down from the level playing, every other bit kept.
    EXPECT_EQ(audioWrites(), (std::vector<int>{0xD003, 0xD002, 0xD001, 0xD000}));
    // The poll takes the request off the record; the power-off stores the silence.
    EXPECT_EQ(recordWrites(),
              (std::vector<std::tuple<int, int, int>>{{IR_NONE, 754, 3}, {IR_POWER, 754, 0}}));
    ASSERT_FALSE(sim().eepromWrites().empty());
    EXPECT_EQ(sim().eepromWrites().back(), std::make_pair(int(EE_VOLUME), 0));
    EXPECT_EQ(radio().volume(), 0);
    EXPECT_FALSE(radio().audioControlsEnabled());
    // The close comes last, with the receiver silent and the shutdown asked for.
    EXPECT_EQ(volumeAtClose, 0);
    EXPECT_EQ(cellAtClose, 0);
    EXPECT_EQ(shutdownsAtClose, c.shutdowns);
}

INSTANTIATE_TEST_SUITE_P(Settings, PowerButtonTest,
                         ::testing::Values(ButtonCase{"NoSettingIgnoresIt", -1, false, 0},
                                           ButtonCase{"ZeroClosesWithoutShutdown", 0, true, 0},
                                           ButtonCase{"SecondsShutDownAndClose", 30, true, 1}),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) {
                             return std::string(info.param.name);
                         });

// The run-down holds the poll back, so no poll shows the old level between its
// steps, and gives it back as it found it.
TEST_F(PowerOffRunDownTest, TheRunDownPausesThePoll) {
    radio().setPolling(true);
    bool pollingDuringRunDown = false;
    QObject::connect(&rig.radio, &Radio::volumeChanged, &rig.radio,
                     [&] { pollingDuringRunDown = pollingDuringRunDown || radio().polling(); });
    powerOff.runVolumeDown();
    EXPECT_EQ(radio().volume(), 0);
    EXPECT_FALSE(pollingDuringRunDown);
    EXPECT_TRUE(radio().polling());
}

// ---- a volume change under way when the countdown runs out ----

// The device call of a volume change (to 7, from 3) during which the countdown
// runs out: the request has reached the receiver when the end begins.
struct InsideCase {
    const char* name;
    std::uint8_t code;
    int cell; // the register or EEPROM cell asked for; -1 any
};

void PrintTo(const InsideCase& c, std::ostream* os) {
    *os << c.name;
}

class CountdownEndInsideAVolumeChange : public PowerOffRunDownTest,
                                        public ::testing::WithParamInterface<InsideCase> {};

TEST_P(CountdownEndInsideAVolumeChange, NoLaterWriteRaisesTheSoundAndNoErrorIsLogged) {
    const InsideCase& c = GetParam();
    bool ended = false;
    sim().onRequest = [&](const FeatureReport& rq) {
        if (ended || rq[1] != c.code || (c.cell >= 0 && rq[2] != c.cell))
            return;
        ended = true;
        powerOff.TimerPowerOffTimer();
    };
    // From the silence on, every request counts.
    QObject::connect(&rig.radio, &Radio::silenceBegun, &rig.radio, [this] { sim().clearRequests(); });
    radio().setVolume(7);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(TestApp::pumpUntil([this] { return powerOff.closeTimer()->isActive(); }));

    EXPECT_EQ(rig.shell.shutdowns, 1);
    EXPECT_TRUE(radio().silenced());
    // Silent in the tuner, the record and the cell, and so shown.
    EXPECT_EQ(sim().volume(), 0);
    EXPECT_EQ(int(sim().recordVolume), 0);
    EXPECT_EQ(int(sim().eeprom[EE_VOLUME]), 0);
    EXPECT_EQ(radio().volume(), 0);
    // After the silence began the level only went down, and nothing stored any but 0.
    const std::vector<int> levels = volumesWritten();
    ASSERT_FALSE(levels.empty());
    EXPECT_TRUE(std::is_sorted(levels.rbegin(), levels.rend())) << ::testing::PrintToString(levels);
    EXPECT_EQ(levels.back(), 0);
    for (const auto& [cell, v] : sim().eepromWrites())
        EXPECT_EQ(v, 0) << "cell " << cell;
    for (const auto& [ir, channel, volume] : recordWrites())
        EXPECT_EQ(volume, 0);
    // No command failed: the program has no device error to report.
    EXPECT_TRUE(rig.log.isEmpty()) << rig.log.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Calls, CountdownEndInsideAVolumeChange,
                         ::testing::Values(InsideCase{"TheAudioRead", command::ReadI2c, REG_AUDIO},
                                           InsideCase{"TheRegisterWrite", command::WriteI2c, REG_AUDIO},
                                           InsideCase{"TheRecordRead", command::ReadRecord, -1},
                                           InsideCase{"TheRecordWrite", command::WriteRecord, -1},
                                           InsideCase{"TheCellWrite", command::WriteEeprom, EE_VOLUME}),
                         [](const ::testing::TestParamInfo<InsideCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
