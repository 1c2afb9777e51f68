#include "support/FakeHidBackend.h"

// hidraw hands the kernel the caller's buffer as it is: HIDIOCSFEATURE sends
// `length` bytes, HIDIOCGFEATURE reads at most `length` (a short buffer cuts
// the report short).
namespace fakehid::backend {

std::vector<std::uint8_t> sentBytes(const unsigned char* data, std::size_t length, std::size_t) {
    return {data, data + length};
}

bool takesReadBuffer(std::size_t length, std::size_t) {
    return length >= 1;
}

} // namespace fakehid::backend
