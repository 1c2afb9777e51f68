// The power-off on the radio alone: the radio only reports the remote's power
// button; the power-off silences the receiver, runs its sound down step by
// step, stores the silence, asks for the shutdown and only then for the close.
#include "radio/RadioFixture.h"

#include "schedule/PowerOffTimer.h"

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

} // namespace
