#pragma once

#include "receiver/HidFeatureDevice.h"

#include <QString>
#include <memory>

// A receiver reached through hidapi. hidapi is not thread-safe and a call may
// block for seconds, so every hid_* call runs on one I/O thread while the
// calling (UI) thread waits for the result in its event loop.
class HidApiDevice : public HidFeatureDevice {
public:
    // `boundMs`: how long one call may take on the I/O thread before it counts
    // as failed.
    HidApiDevice(QString path, QString vendor, int boundMs = kDeviceCallBoundMs);
    ~HidApiDevice() override;

    // Whatever goes wrong on the way to hidapi (the I/O thread's machinery) is
    // a failed call.
    QString VendorName() const noexcept override { return m_vendor; }
    bool OpenFile() noexcept override;
    bool AccessDenied() const noexcept override;
    bool OpenTimedOut() const noexcept override;
    QString NodePath() const noexcept override { return m_path; }
    bool CloseFile() noexcept override;
    bool SetFeature(const FeatureReport& report) noexcept override;
    bool GetFeature(FeatureReport& report) noexcept override;

    const QString& path() const { return m_path; }

private:
    struct Impl;
    QString m_path;
    QString m_vendor;
    int m_boundMs;
    std::unique_ptr<Impl> m_impl;
};
