#include "platform/WaitMs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Counts how often the wait looks at the clock: a spinning wait reads it
// thousands of times per millisecond, a sleeping one a handful of times.
class CountingClock : public Clock {
public:
    explicit CountingClock(quint32 start) : m_inner(start) {}
    quint32 tickMs() const override {
        ++reads;
        return m_inner.tickMs();
    }
    QDateTime now() const override { return m_inner.now(); }
    mutable int reads = 0;

private:
    ManualClock m_inner;
};

TEST(WaitMsTest, ZeroReturnsWithoutDispatchingEvents) {
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    WaitMs(0, SystemClock::instance());
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents(); // leave no pending event for the next test
    EXPECT_TRUE(ran);
}

class WaitMsAcrossWrapTest : public ::testing::TestWithParam<quint32> {};

TEST_P(WaitMsAcrossWrapTest, WaitsTheFullTimeWhateverTheTick) {
    const quint32 start = GetParam();
    // Started before the clock so that its whole milliseconds never fall short
    // of the clock's own.
    QElapsedTimer real;
    real.start();
    ManualClock clock(start);
    WaitMs(5, clock);
    // The tick counts whole milliseconds: five of them may begin just before
    // the end of the first, so in real time the wait may fall short of 5 ms by
    // less than one (as a wait on a tick counter always has).
    EXPECT_GE(real.elapsed(), 4);
    EXPECT_GE(static_cast<quint32>(clock.tickMs() - start), 5u);
}

INSTANTIATE_TEST_SUITE_P(Ticks, WaitMsAcrossWrapTest, ::testing::Values(0u, 1000u, 0xFFFFFFFEu, 0xFFFFFFFFu));

TEST(WaitMsTest, TickCounterReallyWrapsDuringTheWait) {
    ManualClock clock(0xFFFFFFFE);
    WaitMs(5, clock);
    EXPECT_LT(clock.tickMs(), 0xFFFFFFFEu); // the counter went past zero and the wait still ended
}

TEST(WaitMsTest, DispatchesEventsWhileWaiting) {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(1);
    QTimer::singleShot(0, [&ticks] { ticks += 100; });
    WaitMs(30, SystemClock::instance());
    timer.stop();
    EXPECT_GE(ticks, 101); // the posted event and at least one timer tick
}

TEST(WaitMsTest, NestedWaitsBothComplete) {
    // A handler run during one wait starts a longer wait of its own; the outer
    // wait resumes only after the inner one and the handler have finished.
    std::vector<QString> order;
    QTimer::singleShot(0, [&order] {
        order.push_back(QStringLiteral("inner start"));
        WaitMs(20, SystemClock::instance());
        order.push_back(QStringLiteral("inner end"));
    });
    WaitMs(5, SystemClock::instance());
    order.push_back(QStringLiteral("outer end"));
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("inner start"), QStringLiteral("inner end"),
                                           QStringLiteral("outer end")}));
}

TEST(WaitMsTest, SleepsInsteadOfPollingTheClock) {
    CountingClock clock(0);
    WaitMs(50, clock);
    EXPECT_GE(clock.reads, 2);
    EXPECT_LT(clock.reads, 50);
}

// Once the application has been told to quit, nested event loops return at
// once; the wait must still sleep, and still run what arrives meanwhile.
TEST(WaitMsTest, SleepsAlsoAfterTheApplicationWasToldToQuit) {
    CountingClock clock(0);
    int reads = -1;
    bool ranDuringWait = false;
    QTimer::singleShot(0, [&] {
        QCoreApplication::quit();
        QTimer::singleShot(5, [&] { ranDuringWait = true; });
        WaitMs(50, clock);
        reads = clock.reads;
    });
    QCoreApplication::exec();
    EXPECT_GE(reads, 2);
    EXPECT_LT(reads, 50);
    EXPECT_TRUE(ranDuringWait);
}

// A clock that jumps spends the whole pause at once, across the wrap too, and
// what was already waiting to run still runs inside the pause.
TEST(WaitMsTest, OnAJumpingClockThePauseIsJumpedAndPendingEventsRun) {
    for (const quint32 start : {0u, 0xFFFFFFF0u}) {
        JumpingClock clock(start);
        bool ran = false;
        QTimer::singleShot(0, [&ran] { ran = true; });
        const quint32 before = clock.tickMs();

        WaitMs(600000, clock);

        EXPECT_TRUE(ran) << start;
        EXPECT_EQ(clock.jumped(), 600000u) << start;
        EXPECT_GE(clock.tickMs() - before, 600000u) << start;
    }
}

} // namespace
