#include "receiver/RegisterMap.h"

#include "platform/WholeNumber.h"

namespace {

// A decimal number x = mantissa / 10^decimals, read without any rounding.
struct Decimal {
    long long mantissa;
    int decimals;
};

// Significant digits kept exactly; with 15 the arithmetic below stays far from
// the limits of 64 bits (10^15 * 100 and 6400 * 10^15).
constexpr int kMaxDigits = 15;

long long pow10(int n) {
    long long p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

bool isDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The length of the decimal separator at the start of `rest`, 0 when there is none.
qsizetype separatorAt(QStringView rest, const QLocale& locale) {
    if (rest.startsWith(u',') || rest.startsWith(u'.'))
        return 1;
    const QString own = locale.decimalPoint();
    return !own.isEmpty() && rest.startsWith(own) ? own.size() : 0;
}

std::optional<Decimal> parseDecimal(const QString& text, const QLocale& locale) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    const bool negative = skipBlanksAndSign(text, i);

    QString whole;
    QString fraction;
    while (i < n && isDigit(text[i]))
        whole += text[i++];
    if (const qsizetype separator = separatorAt(QStringView(text).mid(i), locale)) {
        i += separator;
        while (i < n && isDigit(text[i]))
            fraction += text[i++];
    }
    while (i < n && text[i] == u' ')
        ++i;
    if (i != n || (whole.isEmpty() && fraction.isEmpty()))
        return std::nullopt;

    // Leading zeros of the whole part and trailing zeros of the fraction carry
    // no value; what is left must fit the exact arithmetic.
    qsizetype lead = 0;
    while (lead < whole.size() && whole[lead] == u'0')
        ++lead;
    whole.remove(0, lead);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (whole.size() + fraction.size() > kMaxDigits)
        return std::nullopt;

    long long mantissa = 0;
    for (QChar c : whole + fraction)
        mantissa = mantissa * 10 + (c.unicode() - u'0');
    return Decimal{negative ? -mantissa : mantissa, static_cast<int>(fraction.size())};
}

} // namespace

double channelToMhz(std::uint32_t channel) {
    return 64.0 + 0.05 * channel;
}

QString channelToText(std::uint32_t channel, const QLocale& locale) {
    // The C locale gives the digits 0-9, a point and no group separator; only
    // the separator follows the user's locale, as the platform routine does.
    QString text = QLocale::c().toString(channelToMhz(channel), 'g', 5);
    return text.replace(u'.', locale.decimalPoint());
}

bool isDecimalSeparatorKey(int key, const QLocale& locale) {
    if (key == ',' || key == '.')
        return true;
    const QString own = locale.decimalPoint();
    return own.size() == 1 && key == own.at(0).unicode();
}

std::optional<long long> textToChannel(const QString& text, const QLocale& locale) {
    const auto x = parseDecimal(text, locale);
    if (!x)
        return std::nullopt;
    // (MHz * 100 - 6400) / 5 with MHz = mantissa / 10^d, scaled by 10^d; C++
    // integer division truncates toward zero, as the conversion asks.
    const long long scale = pow10(x->decimals);
    return (x->mantissa * 100 - 6400 * scale) / (5 * scale);
}

bool mhzTextInBand(const QString& text, const QLocale& locale) {
    const auto x = parseDecimal(text, locale);
    if (!x)
        return false;
    const long long scale = pow10(x->decimals);
    return x->mantissa >= 64 * scale && x->mantissa <= 108 * scale;
}

ChannelDigits channelToDigits(std::uint32_t channel) {
    return ChannelDigits{static_cast<int>(64 + channel / 20), static_cast<int>((channel / 2) % 10),
                         static_cast<int>(5 * (channel % 2))};
}
