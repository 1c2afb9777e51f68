#pragma once

#include "receiver/FeatureReport.h"

#include <QString>
#include <memory>

// A HID device that exchanges 9-byte feature reports. Backends: hidapi (the
// real receiver) and the simulated receiver. No call throws: a call that
// cannot be made is a failed call, and each backend turns whatever goes wrong
// inside it into that failure at its own edge (see deviceCallOr).
class HidFeatureDevice {
public:
    virtual ~HidFeatureDevice() = default;

    // USB manufacturer string; empty when it is not known.
    virtual QString VendorName() const noexcept = 0;
    // Opens the device for feature-report exchange; true on success.
    virtual bool OpenFile() noexcept = 0;
    // Whether the last failed OpenFile failed for lack of rights on the device
    // node: the device is there, but this user may not use it.
    virtual bool AccessDenied() const noexcept { return false; }
    // Whether the last failed OpenFile got no answer within its bound: the
    // device is there but does not answer (it may once it is plugged in again).
    virtual bool OpenTimedOut() const noexcept { return false; }
    // The device node the device is opened through; empty where it has none.
    virtual QString NodePath() const noexcept { return {}; }
    // Closes the device; false when the close failed (the device is let go of
    // all the same).
    virtual bool CloseFile() noexcept = 0;
    // Sends one report; true when it was delivered.
    virtual bool SetFeature(const FeatureReport& report) noexcept = 0;
    // Fetches one report into `report`; true when a report was read.
    virtual bool GetFeature(FeatureReport& report) noexcept = 0;
};

using HidDevicePtr = std::shared_ptr<HidFeatureDevice>;

// Runs one device call inside a backend and returns `failure` when anything in
// it throws: how each backend turns an exception into a failed call, once, at
// its own edge.
template <typename Call, typename Result> Result deviceCallOr(Result failure, Call&& call) noexcept {
    try {
        return call();
    } catch (...) {
        return failure;
    }
}

// How long the program waits for one device call before it counts the call as
// failed: hidapi's own timeout for a control transfer (its libusb backend uses
// 1 s). A call that ends later has its result dropped.
inline constexpr int kDeviceCallBoundMs = 1000;
