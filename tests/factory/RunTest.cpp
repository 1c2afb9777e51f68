// One run of the production test on the simulated receiver: what is written in
// which order, the colour and the beeps, the next ID, and the record's line.
#include "FactoryFixture.h"

#include <ostream>

namespace {

// Every test here starts with a receiver already attached and its request list emptied, so
// requests() shows what the run itself sent and none of the attach's reads. If attach() fails its
// assertion, googletest skips the test body.
class RunTest : public FactoryTestBase {
protected:
    void SetUp() override {
        FactoryTestBase::SetUp();
        attach();
    }
};

// A run reads the identity twice before anything else, even when it then stops at a bad ID text.
// The expected scripts below are built on top of this pair.
const Script kIdentity = {"identity", "identity"};

// ---- a good receiver ----

struct GoodCase {
    const char* name;
    QString idText;
    std::string idRequest;   // the ID write as sent
    std::uint32_t idWritten; // what the receiver holds afterwards
    QString nextText;        // the field after the run
    QString recordId;        // the record's ID column
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as the raw bytes of its pointers and strings.
void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << c.name;
}

class GoodReceiver : public RunTest, public ::testing::WithParamInterface<GoodCase> {};

TEST_P(GoodReceiver, WritesEverythingInOrderAndCountsTheIdOn) {
    const GoodCase& c = GetParam();
    // An ID that none of the cases writes, so the device_id column can only match if it was read
    // before the new ID went out.
    sim().deviceId = 0x00C0FFEE;
    factory().setIdText(c.idText);
    std::vector<FactoryTest::Colour> colours;
    QObject::connect(&factory(), &FactoryTest::colourChanged, &factory(),
                     [&](FactoryTest::Colour colour) { colours.push_back(colour); });

    factory().testRun();

    EXPECT_EQ(requests(),
              (kIdentity + settingWrites() + channelAndPresetWrites() + Script{"reg0?", c.idRequest}));
    EXPECT_EQ(sim().deviceId, c.idWritten);
    EXPECT_EQ(factory().idText(), c.nextText);
    // The panel is yellow before the first run, so going yellow at the start is no change and
    // green is the only signal.
    EXPECT_EQ(colours, std::vector<FactoryTest::Colour>{FactoryTest::Colour::Green});
    EXPECT_EQ(ta.beeper.count(), 1);
    EXPECT_TRUE(factory().runEnabled());
    EXPECT_EQ(factory().passedCount(), 1);
    EXPECT_EQ(factory().failedCount(), 0);
    const QStringList lines = recordLines();
    ASSERT_EQ(lines.size(), 1);
    // section(',', 0, -2) drops the last of the seven columns, the duration, which differs from
    // run to run. The comma after pass is the empty failed_step column.
    EXPECT_EQ(lines[0].section(',', 0, -2), "2026-03-09 14:05:07," + c.recordId + ",265,0x00C0FFEE,pass,");
}

// Decimal and hexadecimal texts both come back as 0x and eight upper-case digits: 100 is sent as
// 0x00000064 and the field moves on to 0x00000065. The count is 32 bits wide, so 0xFFFFFFFF is
// followed by 0x00000000. The first member becomes part of the test's name and may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    IdTexts, GoodReceiver,
    ::testing::Values(
        GoodCase{"First", "0x00000001", "id=0x00000001", 1, "0x00000002", "0x00000001"},
        GoodCase{"Decimal", "100", "id=0x00000064", 100, "0x00000065", "0x00000064"},
        GoodCase{"LastWraps", "0xFFFFFFFF", "id=0xFFFFFFFF", 0xFFFFFFFFu, "0x00000000", "0xFFFFFFFF"},
        GoodCase{"DecimalUpperHalf", "4294967295", "id=0xFFFFFFFF", 0xFFFFFFFFu, "0x00000000", "0xFFFFFFFF"},
        GoodCase{"LowerCaseHex", "0xabcdef0f", "id=0xABCDEF0F", 0xABCDEF0Fu, "0xABCDEF10", "0xABCDEF0F"},
        GoodCase{"LeadingBlanks", "  7", "id=0x00000007", 7, "0x00000008", "0x00000007"}),
    [](const ::testing::TestParamInfo<GoodCase>& info) { return std::string(info.param.name); });

TEST_F(RunTest, WithoutSavingTheIdNothingIsWrittenAndTheTextStays) {
    factory().setSaveId(false);
    // Not a number, but with "запись ID" off nobody reads it.
    factory().setIdText("next one");

    factory().testRun();

    // The chip register is still read at the end; only the ID write is left out.
    EXPECT_EQ(requests(), kIdentity + settingWrites() + channelAndPresetWrites() + Script{"reg0?"});
    EXPECT_EQ(sim().deviceId, 1u);
    EXPECT_EQ(factory().idText(), "next one");
    EXPECT_EQ(factory().colour(), FactoryTest::Colour::Green);
    EXPECT_EQ(ta.beeper.count(), 1);
    ASSERT_EQ(recordLines().size(), 1);
    // Column 1 is id_written, which stays empty although the run passed.
    EXPECT_EQ(recordLines()[0].section(',', 1, 1), "");
}

TEST_F(RunTest, TheReceiverEndsWithTheFactoryDefaults) {
    // Zeroed cells make sure that the non-zero defaults found afterwards were written by the run
    // and were not there already.
    sim().eeprom.fill(0x00);
    factory().testRun();
    SimulatedReceiver fresh;
    // Cells 16 to 35 are exactly what a run writes: the six settings in 16 and 31 to 35, and the
    // channel and presets in 17 to 30, twenty in all.
    for (int cell = 16; cell <= 35; ++cell)
        EXPECT_EQ(sim().eeprom[cell], fresh.eeprom[cell]) << "cell " << cell;
}

// ---- a receiver that fails ----

struct FailCase {
    const char* name;
    // Called after the attach and before the run, so the receiver attaches as a good one and shows
    // its fault only under test.
    std::function<void(SimulatedReceiver&)> fault;
    Script script;  // after the two identity reads
    QString step;   // the record's failing step
    bool idWritten; // whether the receiver took the ID
};

void PrintTo(const FailCase& c, std::ostream* os) {
    *os << c.name;
}

class FailingReceiver : public RunTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailingReceiver, TurnsRedAfterThreeBeepsAndKeepsTheId) {
    const FailCase& c = GetParam();
    c.fault(sim());
    // The receiver starts with ID 1, so 9 or 1 afterwards tells whether the write was taken.
    factory().setIdText("0x00000009");
    quint32 redAt = 0;
    // The moment of turning red is taken from the fixture's clock, to be compared below with the
    // ticks the beeper noted.
    QObject::connect(&factory(), &FactoryTest::colourChanged, &factory(), [&](FactoryTest::Colour colour) {
        if (colour == FactoryTest::Colour::Red)
            redAt = clock.tickMs();
    });

    factory().testRun();

    EXPECT_EQ(requests(), kIdentity + c.script);
    EXPECT_EQ(sim().deviceId, c.idWritten ? 9u : 1u);
    // A failed run does not count on, even where the receiver took the ID, so the next run offers
    // the same number again.
    EXPECT_EQ(factory().idText(), "0x00000009");
    EXPECT_EQ(factory().colour(), FactoryTest::Colour::Red);
    // Three beeps, each followed by its pause, and only then red.
    ASSERT_EQ(ta.beeper.count(), 3);
    EXPECT_GE(ta.beeper.ticks[1] - ta.beeper.ticks[0], 200u);
    EXPECT_GE(ta.beeper.ticks[2] - ta.beeper.ticks[1], 200u);
    EXPECT_GE(redAt - ta.beeper.ticks[2], 200u);
    EXPECT_TRUE(factory().runEnabled());
    EXPECT_EQ(factory().failedCount(), 1);
    EXPECT_EQ(factory().passedCount(), 0);
    const QStringList lines = recordLines();
    ASSERT_EQ(lines.size(), 1);
    // The id_written column follows what the receiver took, not the result: a wrong chip gives a
    // line with both 0x00000009 and fail.
    EXPECT_EQ(lines[0].section(',', 0, -2), "2026-03-09 14:05:07," +
                                                QString(c.idWritten ? "0x00000009" : "") +
                                                ",265,0x00000001,fail," + c.step);
    // The duration includes the beeps with their pauses, three times 200 ms, so it cannot be below
    // 600.
    EXPECT_GE(lines[0].section(',', -1).toInt(), 600);
}

// A refused write is sent three times in all before the run gives it up; the preset cell and the
// ID below show the same count.
const Script kRetriedCell33 = {"ee33=0", "ee33=0", "ee33=0"};

// Each fault hits another stage and leaves its own word in failed_step. A wrong chip or a refused
// preset cell does not keep the ID from being written, so idWritten is true there although the
// unit fails.
INSTANTIATE_TEST_SUITE_P(
    Faults, FailingReceiver,
    ::testing::Values(
        // Everything is written, the ID too, but the unit is not a good one.
        FailCase{"WrongChip", [](SimulatedReceiver& s) { s.registers[REG_MANF_ID] = 0xB003; },
                 settingWrites() + channelAndPresetWrites() + Script{"reg0?", "id=0x00000009"}, "chip", true},
        // The six settings all go out; after that nothing more.
        FailCase{"Cell33Refused", [](SimulatedReceiver& s) { s.refusedCells = {33}; },
                 Script{"ee16=8", "ee31=0", "ee32=0"} + kRetriedCell33 + Script{"ee34=8", "ee35=15"},
                 "defaults", false},
        // A preset cell: the rest of the row, the chip and the ID still follow.
        FailCase{"PresetCellRefused", [](SimulatedReceiver& s) { s.refusedCells = {25}; },
                 settingWrites() + Script{"ee17=242", "ee18=2", "ee19=76", "ee20=3", "ee21=222", "ee22=1",
                                          "ee23=144", "ee24=2", "ee25=210", "ee25=210", "ee25=210", "ee26=2",
                                          "ee27=12", "ee28=3", "ee29=66", "ee30=3", "reg0?", "id=0x00000009"},
                 "cells", true},
        FailCase{"IdRefused", [](SimulatedReceiver& s) { s.refuseIdWrite = true; },
                 settingWrites() + channelAndPresetWrites() +
                     Script{"reg0?", "id=0x00000009", "id=0x00000009", "id=0x00000009"},
                 "id", false}),
    [](const ::testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

TEST_F(RunTest, AnIdTextThatIsNoNumberFailsBeforeAnythingIsWritten) {
    // G is no hexadecimal digit, so the whole text is refused; the valid part 0x12 is not used.
    factory().setIdText("0x12G4");
    std::vector<Tint> tints;
    QObject::connect(&factory(), &FactoryTest::idTintChanged, &factory(),
                     [&](Tint tint) { tints.push_back(tint); });

    factory().testRun();

    EXPECT_EQ(requests(), kIdentity);
    // The field is red only for a while: by the time testRun() returns, its tint is back to
    // normal.
    EXPECT_EQ(tints, (std::vector<Tint>{Tint::Red, Tint::Normal}));
    EXPECT_EQ(factory().colour(), FactoryTest::Colour::Red);
    EXPECT_EQ(ta.beeper.count(), 3);
    EXPECT_TRUE(factory().runEnabled());
    EXPECT_EQ(factory().idText(), "0x12G4");
    ASSERT_EQ(recordLines().size(), 1);
    // The failing step carries the typed text after id-text:, and id_written stays empty.
    EXPECT_EQ(recordLines()[0].section(',', 0, -2),
              "2026-03-09 14:05:07,,265,0x00000001,fail,id-text:0x12G4");
}

TEST_F(RunTest, IdTextsOutsideTheRangeAreNoNumbers) {
    // The first two are both 2 to the power of 32, one more than the largest ID. A prefix without
    // digits is no number, and a blank inside is refused although leading blanks are accepted.
    for (const QString text : {"0x100000000", "4294967296", "", "0x", "1 2"}) {
        factory().setIdText(text);
        sim().clearRequests();
        factory().testRun();
        EXPECT_EQ(requests(), kIdentity) << text.toStdString();
        EXPECT_EQ(factory().colour(), FactoryTest::Colour::Red) << text.toStdString();
    }
}

// The field is open for typing while a run goes on; the next ID still
// follows the one the receiver took.
TEST_F(RunTest, TheNextIdFollowsTheIdWrittenNotALaterEdit) {
    factory().setIdText("0x00000010");
    // 0xA0 is the register read, the last request before the ID write. The edit thus comes when
    // the run has already taken 0x10 from the field, and 0x11 replaces it at the end.
    sim().onRequest = [&](const FeatureReport& r) {
        if (r[1] == 0xA0)
            factory().setIdText("0x00000500");
    };
    factory().testRun();
    EXPECT_EQ(sim().deviceId, 0x10u);
    EXPECT_EQ(factory().idText(), "0x00000011");
}

// ---- the button and the panel during a run ----

TEST_F(RunTest, TheButtonIsOffAndThePanelYellowWhileTheTestRuns) {
    factory().testRun(); // green from the first run
    ASSERT_EQ(factory().colour(), FactoryTest::Colour::Green);
    // Makes the second run fail at the chip, so its final colour differs from the green left by
    // the first.
    sim().registers[REG_MANF_ID] = 0;
    std::vector<bool> enabled;
    std::vector<FactoryTest::Colour> colours;
    // Connected only after the first run, so both lists hold the changes of the second run alone.
    QObject::connect(&factory(), &FactoryTest::runEnabledChanged, &factory(),
                     [&](bool on) { enabled.push_back(on); });
    QObject::connect(&factory(), &FactoryTest::colourChanged, &factory(),
                     [&](FactoryTest::Colour colour) { colours.push_back(colour); });
    bool yellowMidway = false;
    // Overwritten at each request, so the value checked is the state at the run's last request.
    sim().onRequest = [&](const FeatureReport&) {
        yellowMidway = factory().colour() == FactoryTest::Colour::Yellow && !factory().runEnabled();
    };

    factory().testRun();

    EXPECT_TRUE(yellowMidway);
    EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(colours,
              (std::vector<FactoryTest::Colour>{FactoryTest::Colour::Yellow, FactoryTest::Colour::Red}));
    EXPECT_EQ(factory().passedCount(), 1);
    EXPECT_EQ(factory().failedCount(), 1);
    EXPECT_EQ(recordLines().size(), 2);
}

TEST_F(RunTest, TheButtonFollowsTheReceiver) {
    EXPECT_TRUE(factory().runEnabled());
    ta.unplug();
    EXPECT_FALSE(factory().runEnabled());
    // The same simulated receiver comes back, so its unplugged flag has to be cleared before
    // plug().
    ta.sim->unplugged = false;
    ta.plug();
    EXPECT_TRUE(factory().runEnabled());
}

TEST_F(RunTest, ARemovalDuringTheRunFailsItAndLeavesTheButtonOff) {
    int writes = 0;
    sim().onRequest = [&](const FeatureReport& r) {
        // The eighth cell write is ee18, the second after the six settings, so the removal falls
        // into the preset row and the step is cells. The zero timer lets the request finish first;
        // the receiver goes when the run next lets events through.
        if (r[1] == 0x0E && ++writes == 8)
            QTimer::singleShot(0, [this] { ta.unplug(); });
    };
    factory().testRun();
    EXPECT_EQ(factory().colour(), FactoryTest::Colour::Red);
    EXPECT_FALSE(factory().runEnabled());
    ASSERT_EQ(recordLines().size(), 1);
    EXPECT_EQ(recordLines()[0].section(',', 5, 5), "cells");
}

// A close ends the run after the command it is in; the program then closes.
TEST_F(RunTest, ACloseEndsTheRunAfterTheCurrentWrite) {
    int writes = 0;
    sim().onRequest = [&](const FeatureReport& r) {
        // The third write is ee32. The close is asked for through the event loop, so that write
        // completes and ee33 is never sent.
        if (r[1] == 0x0E && ++writes == 3)
            QTimer::singleShot(0, [this] { ta.app().requestClose(); });
    };
    factory().testRun();
    EXPECT_EQ(requests(), (kIdentity + Script{"ee16=8", "ee31=0", "ee32=0"}));
    // A run ended by a close is recorded as failed but does not beep.
    EXPECT_EQ(ta.beeper.count(), 0);
    ASSERT_EQ(recordLines().size(), 1);
    EXPECT_EQ(recordLines()[0].section(',', 4, 5), "fail,closed");
    // The closing is checked only after the event loop has had time to carry it out, and it must
    // quit exactly once.
    TestApp::pump(50);
    EXPECT_TRUE(ta.app().closed());
    EXPECT_EQ(ta.quitCalls, 1);
}

} // namespace
