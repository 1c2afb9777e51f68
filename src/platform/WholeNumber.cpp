/*
 * Reads text as a signed 32-bit integer in one left-to-right pass over a shared index. Blanks and
 * sign go first, then a prefix picks the hexadecimal or the decimal loop. Either loop fails at the
 * first character that is not its digit, even a trailing blank.
 */
#include "platform/WholeNumber.h"

#include <cstdint>

namespace {

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

// Only the space character counts as blank, not a tab. `i` may end at the text's size, so check it
// before reading on.
bool skipBlanksAndSign(const QString& text, qsizetype& i) {
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    return negative;
}

std::optional<qint32> strToInt(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    const bool negative = skipBlanksAndSign(text, i);

    bool hex = false;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }

    // A lone sign or prefix, such as "-" or "0x", ends here too.
    if (i >= n)
        return std::nullopt; // no digit at all

    std::uint64_t magnitude = 0;
    if (hex) {
        for (; i < n; ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0)
                return std::nullopt;
            // Checked after each digit, so the 64-bit value cannot overflow however long the text
            // is.
            magnitude = magnitude * 16 + static_cast<unsigned>(d);
            if (magnitude > 0xFFFFFFFFull)
                return std::nullopt;
        }
        // Hexadecimal text names a 32-bit pattern: 0xFFFFFFFF is -1.
        std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
        // The sign negates the pattern modulo 2^32: "-$1" gives 0xFFFFFFFF, which is -1.
        if (negative)
            bits = 0u - bits;
        return static_cast<qint32>(bits);
    }

    const std::uint64_t limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
    for (; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (u - u'0');
        if (magnitude > limit)
            return std::nullopt;
    }
    // Negated while unsigned, as 2147483648 has no positive qint32: 0u - 0x80000000 stays
    // 0x80000000, read as -2147483648.
    const std::uint32_t bits =
        negative ? 0u - static_cast<std::uint32_t>(magnitude) : static_cast<std::uint32_t>(magnitude);
    return static_cast<qint32>(bits);
}
