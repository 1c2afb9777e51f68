#include "device/UdevHidWatcher.h"

#include "device/HidApiDevice.h"
#include "device/HidDeviceList.h"
#include "device/HidIoThread.h"

#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <libudev.h>
#include <map>
#include <utility>
#include <vector>

namespace {

struct UdevDeleter {
    void operator()(udev* context) const { udev_unref(context); }
    void operator()(udev_monitor* monitor) const { udev_monitor_unref(monitor); }
    void operator()(udev_enumerate* enumerate) const { udev_enumerate_unref(enumerate); }
    void operator()(udev_device* device) const { udev_device_unref(device); }
};
template <typename T> using UdevPtr = std::unique_ptr<T, UdevDeleter>;

constexpr int kPollIntervalMs = 2000;

// udevd creates its control socket when it starts. Without a running daemon
// (containers, minimal systems) a netlink monitor is created without error
// and then never hears of a device.
bool udevDaemonRuns(const QString& runDir) {
    return QFileInfo::exists(runDir + QStringLiteral("/control"));
}

// One hidraw node: its path for hid_open_path and the USB manufacturer string.
using Node = HidNode;

// The manufacturer string of the USB device a hidraw node belongs to; empty for
// devices on other buses (Bluetooth, I2C), which cannot be the receiver.
QString usbManufacturer(udev_device* device) {
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
    if (!usb)
        return {};
    const char* text = udev_device_get_sysattr_value(usb, "manufacturer");
    return text ? QString::fromUtf8(text) : QString();
}

std::vector<Node> udevNodes(udev* context) {
    std::vector<Node> nodes;
    UdevPtr<udev_enumerate> enumerate(udev_enumerate_new(context));
    if (!enumerate)
        return nodes;
    udev_enumerate_add_match_subsystem(enumerate.get(), "hidraw");
    udev_enumerate_scan_devices(enumerate.get());
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
        UdevPtr<udev_device> device(udev_device_new_from_syspath(context, udev_list_entry_get_name(entry)));
        if (!device)
            continue;
        const char* node = udev_device_get_devnode(device.get());
        if (node)
            nodes.push_back({QString::fromLocal8Bit(node), usbManufacturer(device.get())});
    }
    return nodes;
}

} // namespace

struct UdevHidWatcher::Impl {
    Source source = Source::Monitor;
    QString udevRunDir = QStringLiteral("/run/udev");
    bool running = false;
    bool scanning = false;
    quint64 generation = 0; // tells a start's own deferred enumeration from an older one
    UdevPtr<udev> context;
    UdevPtr<udev_monitor> monitor;
    // Owned by the watcher as QObject children: stop() may run from a handler
    // called while one of them is emitting, so they are let go with deleteLater.
    QPointer<QSocketNotifier> notifier;
    QPointer<QTimer> pollTimer;
    std::shared_ptr<HidIoThread> io;
    std::map<QString, HidDevicePtr> devices; // by node path, so a removal hands back the arrival's object

    bool current(quint64 started) const { return running && generation == started; }
};

UdevHidWatcher::UdevHidWatcher(QObject* parent, Source source)
    : HidDeviceWatcher(parent), m_impl(std::make_unique<Impl>()) {
    m_impl->source = source;
}

UdevHidWatcher::~UdevHidWatcher() {
    stop();
}

void UdevHidWatcher::start() {
    Impl& d = *m_impl;
    if (d.running)
        return;
    d.running = true;
    const quint64 generation = ++d.generation;

    // The monitor is listening before the first enumeration, so a device plugged
    // in between is not missed; one seen by both is announced once.
    if (d.source == Source::Monitor && udevDaemonRuns(d.udevRunDir))
        d.context.reset(udev_new());
    if (d.context) {
        d.monitor.reset(udev_monitor_new_from_netlink(d.context.get(), "udev"));
        if (d.monitor &&
            (udev_monitor_filter_add_match_subsystem_devtype(d.monitor.get(), "hidraw", nullptr) < 0 ||
             udev_monitor_enable_receiving(d.monitor.get()) < 0))
            d.monitor.reset();
    }
    if (d.monitor) {
        d.notifier = new QSocketNotifier(udev_monitor_get_fd(d.monitor.get()), QSocketNotifier::Read, this);
        connect(d.notifier, &QSocketNotifier::activated, this,
                [this, generation] { readMonitor(generation); });
    } else {
        // No udev events here (a container, a system without udevd running):
        // compare hidapi's list every two seconds instead.
        d.context.reset();
        d.io = HidIoThread::shared();
        d.pollTimer = new QTimer(this);
        d.pollTimer->setInterval(kPollIntervalMs);
        connect(d.pollTimer, &QTimer::timeout, this, [this] { rescan(); });
    }

    QTimer::singleShot(0, this, [this, generation] {
        if (!m_impl->current(generation))
            return;
        if (m_impl->pollTimer) {
            m_impl->pollTimer->start();
            rescan();
            return;
        }
        const std::vector<Node> nodes = udevNodes(m_impl->context.get());
        QPointer<UdevHidWatcher> alive(this);
        for (const Node& node : nodes) {
            if (!alive || !m_impl->current(generation))
                return;
            announceArrival(node.path, node.vendor);
        }
    });
}

void UdevHidWatcher::setUdevRunDir(const QString& dir) {
    m_impl->udevRunDir = dir;
}

bool UdevHidWatcher::polling() const {
    return !m_impl->pollTimer.isNull();
}

void UdevHidWatcher::stop() {
    Impl& d = *m_impl;
    d.running = false;
    if (d.notifier) {
        d.notifier->setEnabled(false);
        d.notifier->deleteLater();
        d.notifier = nullptr;
    }
    if (d.pollTimer) {
        d.pollTimer->stop();
        d.pollTimer->deleteLater();
        d.pollTimer = nullptr;
    }
    d.monitor.reset();
    d.context.reset();
    d.io.reset();
    // A later start announces what is present then, afresh.
    d.devices.clear();
}

void UdevHidWatcher::readMonitor(quint64 generation) {
    QPointer<UdevHidWatcher> alive(this);
    while (alive && m_impl->current(generation) && m_impl->monitor) {
        QString path;
        QString action;
        QString vendor;
        {
            UdevPtr<udev_device> device(udev_monitor_receive_device(m_impl->monitor.get()));
            if (!device)
                return;
            const char* node = udev_device_get_devnode(device.get());
            const char* what = udev_device_get_action(device.get());
            if (!node || !what)
                continue;
            path = QString::fromLocal8Bit(node);
            action = QString::fromLatin1(what);
            if (action == QLatin1String("add"))
                vendor = usbManufacturer(device.get());
        } // released before any handler runs: a handler may stop the watcher
        if (action == QLatin1String("add"))
            announceArrival(path, vendor);
        else if (action == QLatin1String("remove"))
            announceRemoval(path);
    }
}

void UdevHidWatcher::announceArrival(const QString& path, const QString& vendor) {
    Impl& d = *m_impl;
    if (!d.running || d.devices.count(path))
        return;
    auto device = std::make_shared<HidApiDevice>(path, vendor);
    d.devices.emplace(path, device);
    emit arrival(device);
}

void UdevHidWatcher::announceRemoval(const QString& path) {
    Impl& d = *m_impl;
    const auto found = d.devices.find(path);
    if (!d.running || found == d.devices.end())
        return;
    HidDevicePtr device = std::move(found->second);
    d.devices.erase(found);
    emit removal(device);
}

void UdevHidWatcher::rescan() {
    Impl& d = *m_impl;
    // The list is fetched while the event loop runs; a tick meanwhile is dropped.
    if (!d.running || !d.io || d.scanning)
        return;
    const quint64 generation = d.generation;
    const std::shared_ptr<HidIoThread> io = d.io;
    QPointer<UdevHidWatcher> alive(this);
    d.scanning = true;
    const std::vector<Node> nodes = listHidNodes(*io);
    if (!alive)
        return;
    m_impl->scanning = false;
    if (!m_impl->current(generation))
        return;
    const HidListChange change = compareHidNodes(m_impl->devices, nodes);
    for (const QString& path : change.gone) {
        announceRemoval(path);
        if (!alive || !m_impl->current(generation))
            return;
    }
    for (const Node& node : change.come) {
        announceArrival(node.path, node.vendor);
        if (!alive || !m_impl->current(generation))
            return;
    }
}
