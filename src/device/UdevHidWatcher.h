#pragma once

#include "receiver/HidDeviceWatcher.h"

#include <QString>
#include <map>
#include <memory>

// Watches hidraw devices: a libudev monitor drives it; when the monitor cannot
// be set up, hid_enumerate every 2 s stands in.
class UdevHidWatcher : public HidDeviceWatcher {
    Q_OBJECT
public:
    explicit UdevHidWatcher(QObject* parent = nullptr);
    ~UdevHidWatcher() override;

    void start() override;
    void stop() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
