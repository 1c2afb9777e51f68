/*
 * Runs the udev watcher against the hidraw nodes really present on the machine, once for each way
 * it can learn of them. A listing of /dev gives the expected paths, and the watcher's signals give
 * the actual ones. Announcements arrive while pump() runs an event loop, so each check depends on
 * whether it stands before or after a pump.
 */
#include "device/UdevHidWatcher.h"
#include "device/HidApiDevice.h"

#include <QDir>
#include <QEventLoop>
#include <QSet>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

void pump(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QSet<QString> hidrawNodes() {
    QSet<QString> nodes;
    // Device nodes are neither plain files nor folders, so without QDir::System the list would
    // leave them out.
    for (const QString& name : QDir("/dev").entryList({"hidraw*"}, QDir::System))
        nodes.insert("/dev/" + name);
    return nodes;
}

class UdevHidWatcherTest : public ::testing::TestWithParam<UdevHidWatcher::Source> {};

// Whatever this machine has plugged in: each hidraw node is announced once,
// from the event loop, never from inside start().
TEST_P(UdevHidWatcherTest, AnnouncesPresentDevicesOnceFromTheEventLoop) {
    UdevHidWatcher watcher(nullptr, GetParam());
    QStringList arrived;
    int removed = 0;
    QObject::connect(&watcher, &HidDeviceWatcher::arrival, [&](const HidDevicePtr& device) {
        auto* hid = dynamic_cast<HidApiDevice*>(device.get());
        // A failure here leaves the lambda only; the test runs on.
        ASSERT_NE(hid, nullptr);
        arrived << hid->path();
    });
    QObject::connect(&watcher, &HidDeviceWatcher::removal, [&](const HidDevicePtr&) { ++removed; });

    const QSet<QString> present = hidrawNodes();
    watcher.start();
    EXPECT_TRUE(arrived.isEmpty());
    pump(300);
    EXPECT_EQ(QSet<QString>(arrived.begin(), arrived.end()), present);
    // The set hides repeats: one node announced twice gives a set of 1 but a list of 2.
    EXPECT_EQ(arrived.size(), present.size());
    EXPECT_EQ(removed, 0);

    watcher.stop();
    arrived.clear();
    pump(100);
    EXPECT_TRUE(arrived.isEmpty());
}

TEST_P(UdevHidWatcherTest, StopRightAfterStartAnnouncesNothing) {
    UdevHidWatcher watcher(nullptr, GetParam());
    int announced = 0;
    QObject::connect(&watcher, &HidDeviceWatcher::arrival, [&](const HidDevicePtr&) { ++announced; });
    QObject::connect(&watcher, &HidDeviceWatcher::removal, [&](const HidDevicePtr&) { ++announced; });
    watcher.start();
    // No event loop has run since start(), so anything it queued must be dropped here.
    watcher.stop();
    pump(100);
    EXPECT_EQ(announced, 0);
}

INSTANTIATE_TEST_SUITE_P(Sources, UdevHidWatcherTest,
                         ::testing::Values(UdevHidWatcher::Source::Monitor, UdevHidWatcher::Source::Polling),
                         [](const auto& info) {
                             return info.param == UdevHidWatcher::Source::Monitor ? "Monitor" : "Polling";
                         });

} // namespace
