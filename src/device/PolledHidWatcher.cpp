/*
 * Fetches hidapi's whole list on each timer tick, compares it with the devices announced so far
 * and emits removals before arrivals. Waiting for the list and emitting signals both let other
 * code run, which may stop, restart or delete the watcher, so each is followed by a check that
 * this scan still counts.
 */
#include "device/PolledHidWatcher.h"

#include "device/HidApiDevice.h"
#include "device/HidDeviceList.h"
#include "device/HidIoThread.h"

#include <QPointer>
#include <QTimer>
#include <map>
#include <utility>
#include <vector>

struct PolledHidWatcher::Impl {
    bool running = false;
    bool scanning = false;
    quint64 generation = 0; // tells this start's scans from an older one's
    std::shared_ptr<HidIoThread> io;
    QPointer<QTimer> timer;
    // Announced and not yet removed, by hidapi's path, so a removal hands back the arrival's
    // object.
    std::map<QString, HidDevicePtr> devices;
};

PolledHidWatcher::PolledHidWatcher(QObject* parent)
    : HidDeviceWatcher(parent), m_impl(std::make_unique<Impl>()) {}

PolledHidWatcher::~PolledHidWatcher() {
    stop();
}

void PolledHidWatcher::start() {
    Impl& d = *m_impl;
    if (d.running)
        return;
    d.running = true;
    ++d.generation;
    d.io = HidIoThread::shared();
    d.timer = new QTimer(this);
    connect(d.timer, &QTimer::timeout, this, [this] { rescan(); });
    d.timer->start(kPeriodMs);
    // The first list is delivered from the event loop, never from start().
    QTimer::singleShot(0, this, [this] { rescan(); });
}

void PolledHidWatcher::stop() {
    Impl& d = *m_impl;
    d.running = false;
    if (d.timer) {
        d.timer->stop();
        // Deleted later because a handler may call stop() while this timer's timeout is still
        // being delivered.
        d.timer->deleteLater();
        d.timer = nullptr;
    }
    d.io.reset();
    // A later start announces what is present then, afresh.
    d.devices.clear();
}

void PolledHidWatcher::rescan() {
    Impl& d = *m_impl;
    // The list is fetched while the event loop runs; a tick meanwhile is dropped.
    if (!d.running || !d.io || d.scanning)
        return;
    const quint64 generation = d.generation;
    // Own reference: stop() may drop the watcher's while the call is under way.
    const std::shared_ptr<HidIoThread> io = d.io;
    QPointer<PolledHidWatcher> alive(this);
    d.scanning = true;
    const std::vector<HidNode> nodes = listHidNodes(*io);
    if (!alive)
        return;
    // Cleared before the generation check, so a scan overtaken by a stop and start does not block
    // later ticks.
    m_impl->scanning = false;
    const auto current = [&] { return alive && m_impl->running && m_impl->generation == generation; };
    if (!current())
        return;
    const HidListChange change = compareHidNodes(m_impl->devices, nodes);
    for (const QString& path : change.gone) {
        // Taken out of the map before the signal, since a handler that calls stop() clears the
        // map.
        HidDevicePtr device = std::move(m_impl->devices[path]);
        m_impl->devices.erase(path);
        emit removal(device);
        if (!current())
            return;
    }
    for (const HidNode& node : change.come) {
        auto device = std::make_shared<HidApiDevice>(node.path, node.vendor);
        m_impl->devices.emplace(node.path, device);
        emit arrival(device);
        if (!current())
            return;
    }
}
