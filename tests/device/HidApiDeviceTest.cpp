#include "device/HidApiDevice.h"
#include "device/HidIoThread.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Only a guard against a hang: a job waits this long for the caller's thread
// to do its part, which it does at once unless events stopped being processed.
constexpr auto kDeadlockGuard = 10s;

TEST(HidApiDeviceTest, MissingDeviceFailsEveryCallWithoutHarm) {
    HidApiDevice device("/nonexistent/hidraw-velkor", "radio.velkor.example");
    EXPECT_EQ(device.VendorName(), "radio.velkor.example");
    EXPECT_EQ(device.path(), "/nonexistent/hidraw-velkor");

    FeatureReport report{0, 0xA0, 1, 2, 3, 4, 5, 6, 7};
    const FeatureReport before = report;
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(device.OpenFile());
        // Gone is not the same as forbidden.
        EXPECT_FALSE(device.AccessDenied());
        EXPECT_FALSE(device.SetFeature(report));
        EXPECT_FALSE(device.GetFeature(report));
        EXPECT_EQ(report, before);
        EXPECT_NO_THROW(device.CloseFile());
    }
}

TEST(HidApiDeviceTest, CallsBeforeOpeningFail) {
    HidApiDevice device("/nonexistent/hidraw-velkor", "");
    FeatureReport report{};
    EXPECT_FALSE(device.SetFeature(report));
    EXPECT_FALSE(device.GetFeature(report));
}

TEST(HidIoThreadTest, JobsRunInOrderOnOneOtherThread) {
    const auto io = HidIoThread::shared();
    EXPECT_EQ(HidIoThread::shared(), io);
    std::vector<std::thread::id> threads;
    std::vector<int> order;
    for (int i = 0; i < 3; ++i)
        io->post([&, i] {
            threads.push_back(std::this_thread::get_id());
            order.push_back(i);
        });
    const int answer = io->call([&] {
        threads.push_back(std::this_thread::get_id());
        return 42;
    });
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(threads.size(), 4u);
    for (const auto& id : threads) {
        EXPECT_EQ(id, threads.front());
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

// The job cannot finish until a timer of the calling thread has fired, so the
// call returns only if the caller kept processing its events while it waited.
TEST(HidIoThreadTest, CallerProcessesEventsWhileWaiting) {
    const auto io = HidIoThread::shared();
    std::promise<void> timerFired;
    QTimer::singleShot(0, [&] { timerFired.set_value(); });
    const bool sawTimer = io->call([future = timerFired.get_future().share()] {
        return future.wait_for(kDeadlockGuard) == std::future_status::ready;
    });
    EXPECT_TRUE(sawTimer);
}

// A handler that runs during a wait may make a call of its own; both callers
// get their own answers.
TEST(HidIoThreadTest, NestedCallsBothComplete) {
    const auto io = HidIoThread::shared();
    std::promise<void> handlerStarted;
    int inner = 0;
    QTimer::singleShot(0, [&] {
        handlerStarted.set_value();
        inner = io->call([] { return 2; });
    });
    const int outer = io->call([future = handlerStarted.get_future().share()] {
        future.wait_for(kDeadlockGuard);
        return 1;
    });
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 2);
}

// When the application quits during a call, the call still ends with its own
// result instead of returning early or hanging.
TEST(HidIoThreadTest, QuitDuringCallStillDeliversTheResult) {
    const auto io = HidIoThread::shared();
    std::promise<void> quitRequested;
    int result = 0;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            QCoreApplication::exit(0);
            quitRequested.set_value();
        });
        result = io->call([future = quitRequested.get_future().share()] {
            future.wait_for(kDeadlockGuard);
            return 7;
        });
    });
    QCoreApplication::exec(); // ends at the exit above; leaves the loop state fresh for later tests
    EXPECT_EQ(result, 7);
}

} // namespace
