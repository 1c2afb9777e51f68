#pragma once

#include "receiver/HidDeviceWatcher.h"

#include <QString>
#include <map>
#include <memory>

// Watches hidraw devices: a libudev monitor drives it; when the monitor cannot
// be set up, or no udev daemon runs to send it events, hid_enumerate every 2 s
// stands in.
class UdevHidWatcher : public HidDeviceWatcher {
    Q_OBJECT
public:
    // Polling: skip the monitor and compare hid_enumerate's list every 2 s, as
    // happens by itself where no monitor can be set up.
    enum class Source { Monitor, Polling };

    explicit UdevHidWatcher(QObject* parent = nullptr, Source source = Source::Monitor);
    ~UdevHidWatcher() override;

    void start() override;
    void stop() override;

    // The folder where a running udev daemon keeps its control socket
    // (/run/udev); read at start().
    void setUdevRunDir(const QString& dir);
    // Whether the periodic enumeration stands in for the monitor while running.
    bool polling() const;

private:
    void readMonitor(quint64 generation);
    void announceArrival(const QString& path, const QString& vendor);
    void announceRemoval(const QString& path);
    void rescan();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
