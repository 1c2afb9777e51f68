#pragma once

#include "receiver/HidFeatureDevice.h"
#include "receiver/IoThread.h"

#include <memory>

// Drives a device as the program drives the real receiver: each call runs on
// an I/O thread of its own while the caller waits in its event loop, and a call
// that has not ended within the bound counts as failed. The simulated receiver
// is run this way in the program, so that a stall blocks exactly where a real
// device's call would.
class ThreadedDevice : public HidFeatureDevice {
public:
    explicit ThreadedDevice(HidDevicePtr device, int boundMs = kDeviceCallBoundMs);
    ~ThreadedDevice() override;

    // Whatever goes wrong in the thread's machinery is a failed call.
    QString VendorName() const noexcept override;
    bool OpenFile() noexcept override;
    bool AccessDenied() const noexcept override;
    bool OpenTimedOut() const noexcept override { return m_openTimedOut; }
    QString NodePath() const noexcept override;
    bool CloseFile() noexcept override;
    bool SetFeature(const FeatureReport& report) noexcept override;
    bool GetFeature(FeatureReport& report) noexcept override;

    const HidDevicePtr& device() const { return m_device; }
    // Runs `job` on the device's thread, after every call queued before it.
    template <typename Job> auto onDeviceThread(Job job) { return m_io->call(std::move(job)); }

private:
    HidDevicePtr m_device;
    int m_boundMs;
    bool m_openTimedOut = false;
    std::shared_ptr<IoThread> m_io;
};
