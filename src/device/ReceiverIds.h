#pragma once

#include "VelkorConfig.h"

// The USB vendor and product IDs the receiver enumerates with (build
// settings, by default the shared pair for HID devices told apart by their
// manufacturer string, which the attach checks afterwards). Only a watcher
// that picks devices before opening them (the system's device notices on
// Windows) uses them.
inline constexpr unsigned short kReceiverVendorId = VELKOR_USB_VENDOR_ID;
inline constexpr unsigned short kReceiverProductId = VELKOR_USB_PRODUCT_ID;
