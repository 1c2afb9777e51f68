#pragma once

#include <array>
#include <cstdint>

// One HID feature report as the receiver speaks it: byte 0 the report id
// (always 0), byte 1 the command code or its echo, bytes 2..8 arguments and
// results. This is exactly the buffer hidapi takes for report id 0.
using FeatureReport = std::array<std::uint8_t, 9>;
