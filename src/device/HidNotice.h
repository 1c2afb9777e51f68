#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// One device notice of the system about a HID interface: which came or went,
// by its interface path (the path hidapi opens, though perhaps in other letter
// case).
struct HidNotice {
    enum class Kind { Arrival, Removal };
    Kind kind = Kind::Arrival;
    QString path;
};

// What a WM_DEVICECHANGE message with `wParam` and `lParam` says about a HID
// interface of the USB device with `vendorId` and `productId`; nothing for any
// other event, device type, interface class or device, and for a broadcast
// too short to hold what it claims. The path names the IDs as
// "VID_xxxx&PID_yyyy", in either letter case.
std::optional<HidNotice> decodeHidNotice(quintptr wParam, qintptr lParam, unsigned short vendorId,
                                         unsigned short productId);

// Registers `window` (an HWND) for the notices of the HID interface class;
// the registration to hand to unregisterHidNotices, or null where the system
// refused it.
void* registerHidNotices(quintptr window);
void unregisterHidNotices(void* registration);
