#pragma once

// The USB vendor and product IDs the receiver enumerates with: the shared pair
// for HID devices that are told apart by their manufacturer string, which the
// attach checks afterwards. Only a watcher that can pick devices before
// opening them (the system's device notices on Windows) uses them.
inline constexpr unsigned short kReceiverVendorId = 0x16C0;
inline constexpr unsigned short kReceiverProductId = 0x05DF;
