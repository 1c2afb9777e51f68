#pragma once

#include <QString>
#include <cstdint>

// Upper-case fixed-width hexadecimal and signed decimal text.
QString HexNibble(std::uint32_t value);
QString HexByte(std::uint32_t value);
QString HexWord(std::uint32_t value);
QString HexDword(std::uint32_t value);
QString DecText(std::uint32_t value);
