#include "support/FakeHidBackend.h"

#include <algorithm>

// hidapi's Windows backend: a report shorter than the device's feature report
// length (HIDP_CAPS' FeatureReportByteLength, the ID byte counted) goes out
// padded with zeros to that length, a longer one cut to it by HidD_SetFeature;
// IOCTL_HID_GET_FEATURE refuses a buffer shorter than that length.
namespace fakehid::backend {

std::vector<std::uint8_t> sentBytes(const unsigned char* data, std::size_t length,
                                    std::size_t featureLength) {
    std::vector<std::uint8_t> bytes(data, data + std::min(length, featureLength));
    bytes.resize(featureLength, 0);
    return bytes;
}

bool takesReadBuffer(std::size_t length, std::size_t featureLength) {
    return length >= 1 && length >= featureLength;
}

} // namespace fakehid::backend
