// AUTOTEST runs the test at the end of every arrival handled while no receiver
// is attached, and only in the production-line mode; the other rules of that
// mode hold around it.
#include "FactoryFixture.h"

#include <memory>

namespace {

class ArrivalTest : public FactoryTestBase {};

TEST_F(ArrivalTest, AReceiverPluggedInIsAttachedAndTestedAtOnce) {
    factory().setAutoTest(true);
    ta.plug();
    ASSERT_TRUE(ta.radio().connected());
    // The attach's own requests come first: family, the channel, the six
    // presets, the record.
    Script attach{"identity", "reg3?"};
    for (int cell = 19; cell <= 30; ++cell)
        attach.push_back("ee" + std::to_string(cell) + "?");
    attach = attach + Script{"codeC0", "code0C"};
    EXPECT_EQ(requests(), (attach + Script{"identity", "identity"} + settingWrites() +
                           channelAndPresetWrites() + Script{"reg0?", "id=0x00000001"}));
    EXPECT_EQ(factory().colour(), FactoryTest::Colour::Green);
    EXPECT_EQ(factory().idText(), "0x00000002");
    EXPECT_TRUE(factory().runEnabled());
}

TEST_F(ArrivalTest, AnotherDeviceWithNoReceiverRunsTheTestWhichFails) {
    factory().setAutoTest(true);
    auto other = std::make_shared<SimulatedReceiver>("keyboard.example");
    ta.watcher.plug(other);
    TestApp::pump();
    EXPECT_FALSE(ta.radio().connected());
    EXPECT_TRUE(other->requests.empty());
    EXPECT_EQ(factory().colour(), FactoryTest::Colour::Red);
    EXPECT_EQ(ta.beeper.count(), 3);
    EXPECT_EQ(factory().idText(), "0x00000001");
    // Without a receiver there is nothing to press the button for.
    EXPECT_FALSE(factory().runEnabled());
    ASSERT_EQ(recordLines().size(), 1);
    EXPECT_EQ(recordLines()[0].section(',', 0, -2), "2026-03-09 14:05:07,,,,fail,defaults");
}

TEST_F(ArrivalTest, AReceiverThatFailsToAttachIsTestedAllTheSame) {
    factory().setAutoTest(true);
    sim().family = 0x2E;
    ta.plug();
    EXPECT_FALSE(ta.radio().connected());
    EXPECT_EQ(factory().colour(), FactoryTest::Colour::Red);
    EXPECT_EQ(factory().failedCount(), 1);
}

TEST_F(ArrivalTest, NothingRunsWhileAReceiverIsAttachedOrWhenOneLeaves) {
    attach();
    factory().setAutoTest(true);
    auto second = std::make_shared<SimulatedReceiver>();
    ta.watcher.plug(second);
    TestApp::pump();
    ta.unplug();
    EXPECT_TRUE(second->requests.empty());
    EXPECT_EQ(requests(), Script{});
    EXPECT_EQ(factory().passedCount() + factory().failedCount(), 0);
    EXPECT_EQ(factory().colour(), FactoryTest::Colour::Yellow);
}

TEST_F(ArrivalTest, WithoutAutotestAnArrivalOnlyAttaches) {
    ta.plug();
    ASSERT_TRUE(ta.radio().connected());
    EXPECT_TRUE(sim().eepromWrites().empty());
    EXPECT_EQ(factory().colour(), FactoryTest::Colour::Yellow);
    EXPECT_TRUE(factory().runEnabled());
}

// The operator plugs the next unit in while the last one's failure still
// beeps: its test follows right after, never inside the running one.
TEST_F(ArrivalTest, AReceiverArrivingDuringARunIsTestedAfterIt) {
    factory().setAutoTest(true);
    bool plugged = false;
    ta.beeper.onBeep = [&] {
        if (plugged)
            return;
        plugged = true;
        ta.watcher.plug(ta.sim);
    };
    auto other = std::make_shared<SimulatedReceiver>("keyboard.example");
    ta.watcher.plug(other);
    TestApp::pump();
    EXPECT_TRUE(ta.radio().connected());
    EXPECT_EQ(factory().failedCount(), 1);
    EXPECT_EQ(factory().passedCount(), 1);
    EXPECT_EQ(factory().colour(), FactoryTest::Colour::Green);
    EXPECT_EQ(sim().eepromWrites().size(), 20u);
    const QStringList lines = recordLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].section(',', 4, 5), "fail,defaults");
    EXPECT_EQ(lines[1].section(',', 4, 5), "pass,");
}

// ---- the program started without the test word ----

class NormalStart : public FactoryTestBase {
protected:
    NormalStart() : FactoryTestBase(QStringList{}) {}
};

TEST_F(NormalStart, NoArrivalRunsTheTestAndNoRecordIsKept) {
    factory().setAutoTest(true);
    ta.plug();
    ASSERT_TRUE(ta.radio().connected());
    quietPoller();
    EXPECT_TRUE(sim().eepromWrites().empty());
    EXPECT_EQ(factory().passedCount() + factory().failedCount(), 0);
    // A run asked for by hand writes the receiver but keeps no record.
    sim().clearRequests();
    factory().testRun();
    EXPECT_EQ(requests(), (settingWrites() + channelAndPresetWrites() + Script{"reg0?", "id=0x00000001"}));
    EXPECT_FALSE(QFile::exists(recordPath()));
}

// ---- the rest of the production-line mode ----

TEST_F(ArrivalTest, TheModeLogsNothingShowsNoBalloonAndDoesNotPoll) {
    ta.enableLog();
    if (!ta.app().option(Application::Option::ShowMessages))
        ta.app().toggleOption(Application::Option::ShowMessages);
    ASSERT_TRUE(ta.app().option(Application::Option::ShowMessages));
    factory().setAutoTest(true);
    ta.plug();
    ta.unplug();
    ta.sim->unplugged = false;
    ta.plug();
    EXPECT_EQ(ta.balloons.count, 0);
    sim().clearRequests();
    ta.radio().pollTick();
    EXPECT_EQ(requests(), Script{});
    sim().refusedCells = {16};
    factory().testRun();
    EXPECT_EQ(ta.logBytes(), QByteArray());
    EXPECT_EQ(factory().colour(), FactoryTest::Colour::Red);
}

} // namespace
