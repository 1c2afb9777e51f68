#include "device/HidApiDevice.h"
#include "device/UdevHidWatcher.h"

#include <QDir>
#include <QEventLoop>
#include <QSet>
#include <QTemporaryDir>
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
        ASSERT_NE(hid, nullptr);
        arrived << hid->path();
    });
    QObject::connect(&watcher, &HidDeviceWatcher::removal, [&](const HidDevicePtr&) { ++removed; });

    const QSet<QString> present = hidrawNodes();
    watcher.start();
    EXPECT_TRUE(arrived.isEmpty());
    pump(300);
    EXPECT_EQ(QSet<QString>(arrived.begin(), arrived.end()), present);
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
    watcher.stop();
    pump(100);
    EXPECT_EQ(announced, 0);
}

// A system whose udev folder has no control socket runs no udevd: a monitor
// there would never hear of a device, so the list is polled instead, and what
// is present is announced all the same.
TEST(UdevHidWatcherFallbackTest, WithoutARunningUdevdTheListIsPolled) {
    QTemporaryDir runDir; // like /run/udev without a daemon: no control socket
    ASSERT_TRUE(runDir.isValid());
    UdevHidWatcher watcher(nullptr, UdevHidWatcher::Source::Monitor);
    watcher.setUdevRunDir(runDir.path());
    QSet<QString> arrived;
    QObject::connect(&watcher, &HidDeviceWatcher::arrival, [&](const HidDevicePtr& device) {
        if (auto* hid = dynamic_cast<HidApiDevice*>(device.get()))
            arrived.insert(hid->path());
    });

    const QSet<QString> present = hidrawNodes();
    watcher.start();
    EXPECT_TRUE(watcher.polling());
    pump(300);
    EXPECT_EQ(arrived, present);

    watcher.stop();
    EXPECT_FALSE(watcher.polling());
}

INSTANTIATE_TEST_SUITE_P(Sources, UdevHidWatcherTest,
                         ::testing::Values(UdevHidWatcher::Source::Monitor, UdevHidWatcher::Source::Polling),
                         [](const auto& info) {
                             return info.param == UdevHidWatcher::Source::Monitor ? "Monitor" : "Polling";
                         });

} // namespace
