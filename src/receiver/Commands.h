#pragma once

#include <cstdint>

// What a request asks the receiver's firmware to do: the request's first
// byte after the report id. An answer repeats it.
namespace command {

constexpr std::uint8_t ReadInfo = 0x1D;    // family, firmware version and device ID together
constexpr std::uint8_t WriteId = 0xD1;     // the device ID
constexpr std::uint8_t ReadEeprom = 0xE0;  // one EEPROM cell
constexpr std::uint8_t WriteEeprom = 0x0E; // one EEPROM cell
constexpr std::uint8_t ReadI2c = 0xA0;     // one tuner register
constexpr std::uint8_t WriteI2c = 0x0A;    // one tuner register
constexpr std::uint8_t ReadRecord = 0xC0;  // the IR-CH-VL record
constexpr std::uint8_t WriteRecord = 0x0C; // the IR-CH-VL record

} // namespace command
