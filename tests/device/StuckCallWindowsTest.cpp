// A receiver that never answers a report call, as hidapi's Windows backend
// lets one wait: its caller gives up at the bound, and the end of the I/O
// thread does not wait for the call either.
#include "FakeHidFixture.h"

#include <chrono>
#include <future>

namespace {

using namespace std::chrono_literals;

// Only a guard against a hang: the end takes about one call's bound.
constexpr auto kDeadlockGuard = 10s;

TEST_F(FakeHidTest, TheEndOfTheIoThreadDoesNotWaitForACallThatNeverReturns) {
    auto device = openDevice(100);
    fakehid::change([&] {
        node->stallMs = 600000;
        node->stallCalls = 1;
    });
    FeatureReport report{};
    EXPECT_FALSE(device->GetFeature(report));
    EXPECT_EQ(fakehid::callsInFlight(), 1);

    // The device is the thread's last holder: letting it go ends the thread.
    auto ended = std::async(std::launch::async, [&device] { device.reset(); });
    EXPECT_EQ(ended.wait_for(kDeadlockGuard), std::future_status::ready);
    EXPECT_EQ(fakehid::callsInFlight(), 1);

    // Pulled out, the receiver's call comes back; the thread, let go of,
    // finishes its jobs and hidapi's own end by itself.
    fakehid::unplug(path.toStdString());
    ended.wait();
    EXPECT_TRUE(
        TestApp::pumpUntil([] { return fakehid::callsInFlight() == 0 && fakehid::initDepth() == 0; }));
}

} // namespace
