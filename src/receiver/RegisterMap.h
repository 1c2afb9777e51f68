#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

// Tuner registers (16-bit, high byte first on the wire).
constexpr std::uint8_t REG_MANF_ID = 0;
constexpr std::uint8_t REG_CHIP_ID = 1;
constexpr std::uint8_t REG_CHANNEL = 3;
constexpr std::uint8_t REG_AUDIO = 4;
constexpr std::uint8_t REG_MONO = 5;
constexpr std::uint8_t REG_RSSI = 18;
constexpr std::uint8_t REG_SNR = 31;

// EEPROM cells.
constexpr std::uint8_t EE_VOLUME = 16;
constexpr std::uint8_t EE_CHANNEL_LOW = 17;
constexpr std::uint8_t EE_CHANNEL_HIGH = 18;
constexpr std::uint8_t EE_PRESET_BASE = 19;
constexpr std::uint8_t EE_BASS_BOOST = 31;
constexpr std::uint8_t EE_MONO = 32;
constexpr std::uint8_t EE_SPARE = 33;
constexpr std::uint8_t EE_SNR_THRESHOLD = 34;
constexpr std::uint8_t EE_RSSI_THRESHOLD = 35;

// IR codes of the IR-CH-VL record.
constexpr std::uint8_t IR_NONE = 0xFF;
constexpr std::uint8_t IR_POWER = 0;
constexpr std::uint8_t IR_TIMER = 8;

// Bits 15 and 11 go with every channel written to the tuner.
constexpr std::uint16_t CHANNEL_WRITE_BITS = 0x8800;
constexpr std::uint8_t RECEIVER_FAMILY = 0x2F;

constexpr int kMaxChannel = 880;
// The loudest of the receiver's sixteen volume steps.
constexpr int kMaxVolume = 15;
constexpr std::uint32_t kEmptyStation = 1024;
constexpr std::uint16_t kManufacturerId = 0xB002;

// First EEPROM cell of preset k (0..5).
constexpr std::uint8_t presetCell(int k) {
    return static_cast<std::uint8_t>(EE_PRESET_BASE + 2 * k);
}

// --- channel conversions ---
double channelToMhz(std::uint32_t channel);
// General format, 5 significant digits, the digits 0-9 with the locale's decimal
// separator, no group separator: 754 -> "101,7", 880 -> "108", 65535 -> "3340,8"
// under a comma locale; locales with digits of their own still get 0-9.
QString channelToText(std::uint32_t channel, const QLocale& locale = QLocale());
// Exact decimal conversion of a megahertz text: trunc((MHz*100 - 6400) / 5).
// Accepts optional blanks, an optional sign, the digits 0-9 and at most one
// decimal separator: ',' or '.' whatever the locale, or the locale's own;
// nullopt when the text is not such a number.
std::optional<long long> textToChannel(const QString& text, const QLocale& locale = QLocale());
// Whether such a text is a number between 64 and 108 MHz inclusive, compared
// exactly (63,99 is outside, 108,00 inside).
bool mhzTextInBand(const QString& text, const QLocale& locale = QLocale());

// Whether a typed character may stand as the decimal separator of a megahertz text.
bool isDecimalSeparatorKey(int key, const QLocale& locale = QLocale());

struct ChannelDigits {
    int mhz;      // 64..115
    int hundreds; // 100 kHz digit
    int tens;     // 10 kHz digit, 0 or 5
    bool operator==(const ChannelDigits&) const = default;
};
ChannelDigits channelToDigits(std::uint32_t channel);

// --- EEPROM bytes ---
constexpr std::uint8_t channelLowByte(std::uint32_t channel) {
    return channel & 0xFF;
}
constexpr std::uint8_t channelHighByte(std::uint32_t channel) {
    return (channel >> 8) & 3;
}
constexpr std::uint32_t bytesToChannel(std::uint8_t low, std::uint8_t high) {
    return low + 256u * high;
}

// --- register fields ---
constexpr std::uint32_t channelOf(std::uint32_t reg3) {
    return reg3 & 0x3FF;
}
constexpr std::uint16_t channelWriteValue(std::uint32_t channel) {
    return static_cast<std::uint16_t>(channel | CHANNEL_WRITE_BITS);
}
constexpr int volumeOf(std::uint32_t reg4) {
    return reg4 & 0x000F;
}
constexpr int bassBoostOf(std::uint32_t reg4) {
    return (reg4 & 0x0300) >> 8;
}
constexpr bool stereoAllowed(std::uint32_t reg5) {
    return (reg5 & 0x8000) == 0;
}
constexpr int snrOf(std::uint32_t reg31) {
    return reg31 & 0x00FF;
}
constexpr int rssiOf(std::uint32_t reg18) {
    return (reg18 >> 3) & 0x1F;
}

constexpr std::uint16_t withVolume(std::uint32_t reg4, int volume) {
    return static_cast<std::uint16_t>((reg4 & 0xFFF0) | (volume & 0x0F));
}
constexpr std::uint16_t withBassBoost(std::uint32_t reg4, int level) {
    return static_cast<std::uint16_t>((reg4 & 0xFCFF) | ((level & 3) << 8));
}
constexpr std::uint16_t withMono(std::uint32_t reg5, bool mono) {
    return static_cast<std::uint16_t>(mono ? (reg5 | 0x8000) : (reg5 & 0x7FFF));
}
// Whether a station table value marks a used entry (below 1024 as unsigned).
constexpr bool isUsedStation(std::int64_t value) {
    return static_cast<std::uint32_t>(value) < kEmptyStation;
}
