/*
 * Checks the conversion of text to a signed 32-bit number against tables of inputs and expected
 * results, all run through one parameterized test. An empty optional stands for a refusal, so a
 * refused text is never confused with a valid 0.
 */
#include "platform/WholeNumber.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    std::optional<qint32> expected;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its text instead
// of dumping the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class WholeNumberTest : public ::testing::TestWithParam<Case> {};

TEST_P(WholeNumberTest, ConvertsOrRefuses) {
    const Case& c = GetParam();
    EXPECT_EQ(strToInt(QString::fromUtf8(c.text)), c.expected);
}

constexpr std::optional<qint32> kFail = std::nullopt;

// The range is judged by value, not by digit count, so 21 digits that are nearly all zeros still
// give 1. The minimum is written as -2147483647 - 1 because 2147483648 alone does not fit an int.
INSTANTIATE_TEST_SUITE_P(Decimal, WholeNumberTest,
                         ::testing::Values(Case{"0", 0}, Case{"42", 42}, Case{"007", 7}, Case{"  42", 42},
                                           Case{"+42", 42}, Case{"-42", -42}, Case{"   -8", -8},
                                           Case{"2147483647", 2147483647},
                                           Case{"-2147483648", -2147483647 - 1}, Case{"2147483648", kFail},
                                           Case{"-2147483649", kFail}, Case{"99999999999999999999", kFail},
                                           Case{"000000000000000000001", 1}));

// Hexadecimal digits fill the 32 bits as a pattern: 0xFFFFFFFF is -1, while 0x100000000 needs a
// 33rd bit and is refused. A leading minus then negates, so -$10 is -16.
INSTANTIATE_TEST_SUITE_P(Hexadecimal, WholeNumberTest,
                         ::testing::Values(Case{"$10", 16}, Case{"x1f", 31}, Case{"X1F", 31},
                                           Case{"0x00000001", 1}, Case{"0X7fffffff", 2147483647},
                                           Case{"0xFFFFFFFF", -1}, Case{"$80000000", -2147483647 - 1},
                                           Case{"-$10", -16}, Case{" 0xAbC", 0xABC},
                                           Case{"0x000000000FF", 255}, Case{"0x100000000", kFail},
                                           Case{"$FFFFFFFFF", kFail}));

// Leading spaces are accepted elsewhere, but a tab, a trailing space, a space after the sign or a
// sign after the prefix is not.
INSTANTIATE_TEST_SUITE_P(Refused, WholeNumberTest,
                         ::testing::Values(Case{"", kFail}, Case{" ", kFail}, Case{"-", kFail},
                                           Case{"+", kFail}, Case{"12a", kFail}, Case{"a12", kFail},
                                           Case{"0x", kFail}, Case{"$", kFail}, Case{"x", kFail},
                                           Case{"1 ", kFail}, Case{"- 1", kFail}, Case{"1.5", kFail},
                                           Case{"1,5", kFail}, Case{"0xG", kFail}, Case{"$-1", kFail},
                                           Case{"\t1", kFail}, Case{"12 34", kFail}, Case{"0b101", kFail},
                                           Case{"\xD0\x91", kFail}));

} // namespace
