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

    QString VendorName() const override { return m_vendor; }
    bool OpenFile() override;
    bool AccessDenied() const override;
    QString NodePath() const override { return m_path; }
    void CloseFile() override;
    bool SetFeature(const FeatureReport& report) override;
    bool GetFeature(FeatureReport& report) override;

    const QString& path() const { return m_path; }

private:
    struct Impl;
    QString m_path;
    QString m_vendor;
    int m_boundMs;
    std::unique_ptr<Impl> m_impl;
};
