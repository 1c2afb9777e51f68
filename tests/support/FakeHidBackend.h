#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Where hidapi's backends differ in the buffers they take for feature
// reports: the fake hidapi follows the backend of the platform it is built
// for (FakeHidBackendLinux.cpp, FakeHidBackendWindows.cpp).
namespace fakehid::backend {

// The bytes that reach the device for a hid_send_feature_report of `length`
// bytes from `data` (report ID first) to a device whose feature report is
// `featureLength` bytes long, its report ID byte counted.
std::vector<std::uint8_t> sentBytes(const unsigned char* data, std::size_t length, std::size_t featureLength);

// Whether hid_get_feature_report takes a buffer of `length` bytes for such a
// device; a buffer it refuses fails the call.
bool takesReadBuffer(std::size_t length, std::size_t featureLength);

} // namespace fakehid::backend
