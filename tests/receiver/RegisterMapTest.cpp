/*
 * Checks the conversions between a receiver channel and its other forms: frequency text, decimal
 * digits, EEPROM bytes and bit fields of registers. A channel counts 50 kHz steps above 64 MHz, so
 * 754 is 101.7 MHz. Tables of worked examples pin single values through parameterized suites, and
 * loops over channels 0 to 1023 check that converting there and back gives the same channel. The
 * tests share only constants, so they may run in any order.
 */
#include "receiver/RegisterMap.h"

#include <gtest/gtest.h>

namespace {

const QLocale kComma(QLocale::Russian, QLocale::Russia);
const QLocale kDot(QLocale::English, QLocale::UnitedStates);

// ---- channel to text ----

struct TextCase {
    std::uint32_t channel;
    const char* comma;
    const char* dot;
};

class ChannelTextTest : public ::testing::TestWithParam<TextCase> {};

// The expected texts are 64 plus channel / 20, rounded to five significant digits and without
// trailing zeros: 1 gives 64.05, 2 gives 64.1. At 65535 the value is 3340.75, which has six digits
// and becomes 3340.8.
TEST_P(ChannelTextTest, FiveSignificantDigitsInTheLocalesForm) {
    const TextCase& c = GetParam();
    EXPECT_EQ(channelToText(c.channel, kComma), QString::fromLatin1(c.comma));
    EXPECT_EQ(channelToText(c.channel, kDot), QString::fromLatin1(c.dot));
}

INSTANTIATE_TEST_SUITE_P(Examples, ChannelTextTest,
                         ::testing::Values(TextCase{0, "64", "64"}, TextCase{1, "64,05", "64.05"},
                                           TextCase{2, "64,1", "64.1"}, TextCase{478, "87,9", "87.9"},
                                           TextCase{754, "101,7", "101.7"}, TextCase{880, "108", "108"},
                                           TextCase{1023, "115,15", "115.15"},
                                           // no group separator even in the thousands
                                           TextCase{65535, "3340,8", "3340.8"}));

// Five digits hold these channels exactly, the highest being 115.15, so the text loses nothing.
// Far above them it does: 65535 is shown as 3340.8, which reads back as 65536.
TEST(ChannelTextTest, EveryChannelRoundTripsThroughItsText) {
    for (const QLocale& locale : {kComma, kDot}) {
        for (std::uint32_t ch = 0; ch <= 1023; ++ch) {
            const QString text = channelToText(ch, locale);
            EXPECT_EQ(textToChannel(text, locale), std::optional<long long>(ch)) << text.toStdString();
            // at most two decimals and never a trailing zero after the separator
            const qsizetype sep = text.indexOf(locale.decimalPoint());
            // Whole megahertz have no separator, and their last zero belongs to the number:
            // channel 720 is "100". The checks on decimals therefore need a separator first.
            if (sep >= 0) {
                EXPECT_LE(text.size() - sep - 1, 2) << text.toStdString();
                EXPECT_FALSE(text.endsWith(u'0')) << text.toStdString();
            }
            EXPECT_TRUE(mhzTextInBand(text, locale) == (ch <= 880)) << text.toStdString();
        }
    }
}

TEST(ChannelTextTest, MegahertzIsSixtyFourPlusFiftyKilohertzSteps) {
    EXPECT_DOUBLE_EQ(channelToMhz(0), 64.0);
    EXPECT_DOUBLE_EQ(channelToMhz(754), 101.7);
    EXPECT_DOUBLE_EQ(channelToMhz(880), 108.0);
    EXPECT_DOUBLE_EQ(channelToMhz(1023), 115.15);
}

// ---- text to channel ----

struct ParseCase {
    const char* text;
    // Empty when the text is no number. A number outside the band still has a channel, which may
    // be negative, so this and inBand are expected separately.
    std::optional<long long> channel;
    bool inBand;
};

// GoogleTest finds this overload by the type of its argument, so it has to stay in the namespace
// of ParseCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class TextToChannelTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TextToChannelTest, ExactDecimalConversion) {
    const ParseCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(textToChannel(text, kComma), c.channel);
    EXPECT_EQ(mhzTextInBand(text, kComma), c.inBand);
}

constexpr std::optional<long long> kNone = std::nullopt;

// The quotient (MHz - 64) / 0.05 is cut towards zero, not rounded: 88,09 gives 481.8 and so 481,
// and 63,99 gives -0.2 and so 0. The band is judged on the frequency, not on that channel, which
// is why 63,99 and 108,01 are out of band although 0 and 880 are in it. The last two texts lie a
// hair to either side of 64,05 and must fall into different channels, which leaves no room for a
// rounding tolerance.
INSTANTIATE_TEST_SUITE_P(Numbers, TextToChannelTest,
                         ::testing::Values(ParseCase{"87,9", 478, true}, ParseCase{"64,1", 2, true},
                                           ParseCase{"88,07", 481, true}, ParseCase{"88,09", 481, true},
                                           ParseCase{"88,1", 482, true}, ParseCase{"64", 0, true},
                                           ParseCase{"63,99", 0, false}, ParseCase{"63,95", -1, false},
                                           ParseCase{"108", 880, true}, ParseCase{"108,00", 880, true},
                                           ParseCase{"108,01", 880, false}, ParseCase{"108,05", 881, false},
                                           ParseCase{"115,15", 1023, false},
                                           ParseCase{"  101,7  ", 754, true}, ParseCase{"+101,7", 754, true},
                                           ParseCase{"-1", -1300, false}, ParseCase{"0", -1280, false},
                                           ParseCase{"0101,70000", 754, true}, ParseCase{",5", -1270, false},
                                           ParseCase{"100,", 720, true}, ParseCase{"3340,8", 65536, false},
                                           // the point is a separator too, whatever the locale
                                           ParseCase{"87.9", 478, true}, ParseCase{"108.00", 880, true},
                                           ParseCase{"64,0499999999999", 0, true},
                                           ParseCase{"64,0500000000001", 1, true}));

// A text is refused as a whole, not read up to its first bad character, so "87,9 MHz" has no
// channel. At least one digit is needed and at most one separator is taken, of either kind.
INSTANTIATE_TEST_SUITE_P(NotNumbers, TextToChannelTest,
                         ::testing::Values(ParseCase{"", kNone, false}, ParseCase{"   ", kNone, false},
                                           ParseCase{",", kNone, false}, ParseCase{"-", kNone, false},
                                           ParseCase{"87,9,1", kNone, false},
                                           ParseCase{"87.9,1", kNone, false},
                                           ParseCase{"87,.9", kNone, false}, ParseCase{"٨٧,٩", kNone, false},
                                           ParseCase{"87,9 MHz", kNone, false},
                                           ParseCase{"8 7", kNone, false}, ParseCase{"1e2", kNone, false},
                                           ParseCase{"1 000", kNone, false}, ParseCase{"abc", kNone, false},
                                           // beyond the digits kept exactly
                                           ParseCase{"1234567890123456", kNone, false},
                                           ParseCase{"64,0000000000000001", kNone, false}));

TEST(TextToChannelTest, CommaAndPointWhateverTheLocale) {
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    for (const QLocale& locale : {kComma, kDot, arabic}) {
        EXPECT_EQ(textToChannel(QStringLiteral("88,1"), locale), 482) << locale.name().toStdString();
        EXPECT_EQ(textToChannel(QStringLiteral("88.1"), locale), 482) << locale.name().toStdString();
        EXPECT_TRUE(mhzTextInBand(QStringLiteral("107.95"), locale));
    }
    // A locale's own separator counts as well.
    EXPECT_EQ(textToChannel(QStringLiteral("88") + arabic.decimalPoint() + QStringLiteral("1"), arabic), 482);
}

// Locales with digits of their own still show channels in 0-9, with their own separator.
class NativeDigitLocaleTest : public ::testing::TestWithParam<QLocale> {};

TEST_P(NativeDigitLocaleTest, ChannelTextsUseTheDigitsZeroToNine) {
    const QLocale locale = GetParam();
    // This depends on Qt's locale data. If the zero digit were an ordinary 0, the rest would pass
    // without showing anything about native digits, so the test stops here instead.
    ASSERT_NE(locale.zeroDigit(), QStringLiteral("0")); // the case this guards
    EXPECT_EQ(channelToText(481, locale),
              QStringLiteral("88") + locale.decimalPoint() + QStringLiteral("05"));
    EXPECT_EQ(channelToText(65535, locale),
              QStringLiteral("3340") + locale.decimalPoint() + QStringLiteral("8"));
    for (std::uint32_t ch = 0; ch <= 1023; ++ch) {
        const QString text = channelToText(ch, locale);
        QString rest = text;
        rest.remove(locale.decimalPoint());
        for (QChar c : rest)
            ASSERT_TRUE(c >= u'0' && c <= u'9') << text.toStdString();
        ASSERT_EQ(textToChannel(text, locale), std::optional<long long>(ch)) << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, NativeDigitLocaleTest,
                         ::testing::Values(QLocale(QLocale::Arabic, QLocale::Egypt),
                                           QLocale(QLocale::Persian, QLocale::Iran),
                                           QLocale(QLocale::Bengali, QLocale::Bangladesh)),
                         [](const auto& info) { return info.param.name().toStdString(); });

// ---- digits, EEPROM bytes, register fields ----

struct DigitsCase {
    std::uint32_t channel;
    // Whole megahertz, then the hundreds and tens of kilohertz as single digits: channel 19 is
    // 64.95 MHz and so 64, 9, 5.
    ChannelDigits digits;
};

class DigitsTest : public ::testing::TestWithParam<DigitsCase> {};

TEST_P(DigitsTest, Examples) {
    EXPECT_EQ(channelToDigits(GetParam().channel), GetParam().digits);
}

INSTANTIATE_TEST_SUITE_P(Channels, DigitsTest,
                         ::testing::Values(DigitsCase{0, {64, 0, 0}}, DigitsCase{1, {64, 0, 5}},
                                           DigitsCase{19, {64, 9, 5}}, DigitsCase{20, {65, 0, 0}},
                                           DigitsCase{754, {101, 7, 0}}, DigitsCase{880, {108, 0, 0}},
                                           DigitsCase{1023, {115, 1, 5}}));

TEST(DigitsTest, EveryChannelReadsAsItsFrequency) {
    for (std::uint32_t ch = 0; ch <= 1023; ++ch) {
        const ChannelDigits d = channelToDigits(ch);
        ASSERT_TRUE(d.tens == 0 || d.tens == 5) << ch;
        ASSERT_TRUE(d.hundreds >= 0 && d.hundreds <= 9) << ch;
        // Put together again in whole kilohertz, which avoids fractions: for 754, 101000 + 700 + 0
        // equals 64000 + 37700.
        EXPECT_EQ(d.mhz * 1000 + d.hundreds * 100 + d.tens * 10, static_cast<int>(64000 + 50 * ch)) << ch;
    }
}

TEST(EepromBytesTest, ChannelSplitsIntoLowAndTwoHighBits) {
    // Channel 754 is 0x2F2: the low byte is 0xF2 and the two bits above it make 0x02. From 1024
    // on, the two bytes no longer hold the whole channel.
    EXPECT_EQ(bytesToChannel(0xF2, 0x02), 754u);
    EXPECT_EQ(channelLowByte(1023), 0xFF);
    EXPECT_EQ(channelHighByte(1023), 0x03);
    EXPECT_EQ(channelHighByte(1024), 0x00); // only two bits travel
    for (std::uint32_t ch = 0; ch <= 1023; ++ch)
        ASSERT_EQ(bytesToChannel(channelLowByte(ch), channelHighByte(ch)), ch);
}

TEST(RegisterFieldsTest, ReadAndChangeOnlyTheirBits) {
    // The channel is the low ten bits, and a write value has 0x8800 above them: 0x8800 | 0x2F2 is
    // 0x8AF2.
    EXPECT_EQ(channelOf(0x8AF2), 754u);
    EXPECT_EQ(channelWriteValue(754), 0x8AF2);
    // Tries all 64 patterns of the six bits above the channel in a 16-bit register; none may leak
    // into it.
    for (std::uint32_t high = 0; high < 64; ++high)
        ASSERT_EQ(channelOf((high << 10) | 754), 754u);
    // In 0x0238 the last digit is the volume, 8, and the 2 is the bass boost. The 3 between them
    // belongs to neither and has to survive both changes.
    EXPECT_EQ(volumeOf(0x0238), 8);
    EXPECT_EQ(bassBoostOf(0x0238), 2);
    EXPECT_EQ(withVolume(0x0238, 3), 0x0233);
    EXPECT_EQ(withBassBoost(0x0233, 0), 0x0033);
    // Bit 15 set means mono, so stereo is not allowed. Changing it must leave the 0x1234 below it
    // as it was.
    EXPECT_FALSE(stereoAllowed(0x9234));
    EXPECT_EQ(withMono(0x9234, false), 0x1234);
    EXPECT_EQ(withMono(0x1234, true), 0x9234);
    // The lowest three bits do not count towards this value: 0xFF >> 3 is 31 and 0x07 >> 3 is 0.
    EXPECT_EQ(rssiOf(0x00FF), 31);
    EXPECT_EQ(rssiOf(0x0007), 0);
    EXPECT_EQ(snrOf(0x12AB), 171);
    // Each preset takes two cells from 19 on, so preset 5 starts at 19 + 2 * 5 = 29.
    EXPECT_EQ(presetCell(0), 19);
    EXPECT_EQ(presetCell(5), 29);
    EXPECT_TRUE(isUsedStation(1023));
    EXPECT_FALSE(isUsedStation(1024));
    EXPECT_FALSE(isUsedStation(-1)); // negative values are huge as unsigned
}

} // namespace
