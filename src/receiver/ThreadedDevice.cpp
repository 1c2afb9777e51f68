#include "receiver/ThreadedDevice.h"

ThreadedDevice::ThreadedDevice(HidDevicePtr device, int boundMs)
    : m_device(std::move(device)), m_boundMs(boundMs), m_io(std::make_shared<IoThread>()) {}

ThreadedDevice::~ThreadedDevice() {
    // The thread ends after the calls still queued; a destructor must not run
    // the event loop, so nothing waits for them here but the thread's join.
    m_io.reset();
}

QString ThreadedDevice::VendorName() const noexcept {
    // Known from the enumeration; nothing is asked of the device.
    return m_device->VendorName();
}

bool ThreadedDevice::OpenFile() noexcept {
    m_openTimedOut = false;
    return deviceCallOr(false, [this] {
        const auto opened = m_io->callWithin(m_boundMs, [device = m_device] { return device->OpenFile(); });
        m_openTimedOut = !opened;
        return opened.value_or(false);
    });
}

bool ThreadedDevice::AccessDenied() const noexcept {
    // Kept by the device from its last open; nothing is asked of it.
    return m_device->AccessDenied();
}

QString ThreadedDevice::NodePath() const noexcept {
    return m_device->NodePath();
}

bool ThreadedDevice::CloseFile() noexcept {
    // A close still under way when the bound runs out finishes on the thread;
    // only a close the device itself reports as failed is a failure.
    return deviceCallOr(false, [this] {
        return m_io->callWithin(m_boundMs, [device = m_device] { return device->CloseFile(); })
            .value_or(true);
    });
}

bool ThreadedDevice::SetFeature(const FeatureReport& report) noexcept {
    return deviceCallOr(false, [&] {
        return m_io->callWithin(m_boundMs, [device = m_device, report] { return device->SetFeature(report); })
            .value_or(false);
    });
}

bool ThreadedDevice::GetFeature(FeatureReport& report) noexcept {
    return deviceCallOr(false, [&] {
        const auto answer =
            m_io->callWithin(m_boundMs, [device = m_device]() -> std::optional<FeatureReport> {
                FeatureReport read{};
                if (!device->GetFeature(read))
                    return std::nullopt;
                return read;
            });
        if (!answer || !*answer)
            return false;
        report = **answer;
        return true;
    });
}
