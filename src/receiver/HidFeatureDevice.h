#pragma once

#include "receiver/FeatureReport.h"

#include <QString>
#include <memory>

// A HID device that exchanges 9-byte feature reports. Backends: hidapi (the
// real receiver) and the simulated receiver. Any call may throw; the command
// layer counts a throw as a failed call.
class HidFeatureDevice {
public:
    virtual ~HidFeatureDevice() = default;

    // USB manufacturer string.
    virtual QString VendorName() const = 0;
    // Opens the device for feature-report exchange; true on success.
    virtual bool OpenFile() = 0;
    // Whether the last failed OpenFile failed for lack of rights on the device
    // node: the device is there, but this user may not use it.
    virtual bool AccessDenied() const { return false; }
    // The device node the device is opened through; empty where it has none.
    virtual QString NodePath() const { return {}; }
    // Closes the device; may throw.
    virtual void CloseFile() = 0;
    // Sends one report; true when it was delivered.
    virtual bool SetFeature(const FeatureReport& report) = 0;
    // Fetches one report into `report`; true when a report was read.
    virtual bool GetFeature(FeatureReport& report) = 0;
};

using HidDevicePtr = std::shared_ptr<HidFeatureDevice>;

// How long the program waits for one device call before it counts the call as
// failed: hidapi's own timeout for a control transfer (its libusb backend uses
// 1 s). A call that ends later has its result dropped.
inline constexpr int kDeviceCallBoundMs = 1000;
