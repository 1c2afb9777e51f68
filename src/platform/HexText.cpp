/*
 * Builds wider hexadecimal text from two halves, high half first, down to single digits; bits
 * above the asked width are dropped, so HexByte(0x1A5) gives "A5".
 */
#include "platform/HexText.h"

QString HexNibble(std::uint32_t value) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    return QString(QChar(kDigits[value & 0xF]));
}

QString HexByte(std::uint32_t value) {
    return HexNibble(value >> 4) + HexNibble(value);
}

QString HexWord(std::uint32_t value) {
    return HexByte(value >> 8) + HexByte(value);
}

QString HexDword(std::uint32_t value) {
    return HexWord(value >> 16) + HexWord(value);
}

// Read as signed: 0xFFFFFFFF gives "-1".
QString DecText(std::uint32_t value) {
    return QString::number(static_cast<qint32>(value));
}
