#pragma once

#include <QString>
#include <optional>

// Converts text typed by the user or read from a file to a whole number:
// leading blanks are skipped, then an optional sign and decimal digits, or
// hexadecimal digits after "$", "x", "X", "0x" or "0X". Anything else after the
// digits, or no digit at all, is a failure. Decimal values must fit a signed
// 32-bit integer; hexadecimal values may use all 32 bits (0xFFFFFFFF is -1).
std::optional<qint32> strToInt(const QString& text);

// Moves `i` past leading blanks and one optional sign, as the number readers of
// the program accept them; returns whether the sign was a minus.
bool skipBlanksAndSign(const QString& text, qsizetype& i);
