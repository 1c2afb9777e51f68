#pragma once

#include "receiver/HidDeviceWatcher.h"

#include <QString>
#include <memory>

// Watches HID devices by comparing hidapi's list of them every 2 s: the
// watcher of the Windows build until it takes the system's device
// notifications. A plug or an unplug is seen within one period.
class PolledHidWatcher : public HidDeviceWatcher {
    Q_OBJECT
public:
    explicit PolledHidWatcher(QObject* parent = nullptr);
    ~PolledHidWatcher() override;

    void start() override;
    void stop() override;

    static constexpr int kPeriodMs = 2000;

private:
    void rescan();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
