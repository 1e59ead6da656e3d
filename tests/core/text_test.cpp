// The text helpers every layer parses with: number conversion, HexToInt and
// Field.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/text.h"

namespace wf {
namespace {

// After optional blanks and one sign, a '$' prefix reads hex and '%' binary, and reading stops at
// the first character the base cannot take: "%102" gives 2 from "10", "$1g" gives 1, and "- 5"
// gives 0 because a blank follows the sign.
TEST(TextToIntTest, ConvertsDecimalHexBinaryAndStopsAtMisfits) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    const Case cases[] = {
        {"1024 ; wide", 1024}, {"  -42", -42},     {"\t+7", 7},         {"12abc", 12},
        {"1 2", 1},            {"abc", 0},         {"", 0},             {"-", 0},
        {"$ff", 255},          {"$FF", 255},       {"-$10", -16},       {"$", 0},
        {"$1g", 1},            {"%101", 5},        {"%102", 2},         {"%", 0},
        {"%2", 0},             {"- 5", 0},         {"0042", 42},        {"$7FFFFFFF", INT32_MAX},
        // Beyond the int range the value saturates instead of wrapping.
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"99999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-99999999999", INT32_MIN},
        {"$FFFFFFFFFF", INT32_MAX},
        {"%11111111111111111111111111111111111111", INT32_MAX},
        {"123456789012345678901234567890", INT32_MAX},
        {"-123456789012345678901234567890", INT32_MIN},
        {"000000000000000000000000000000000000000000000000000000000000000017", 17},
    };
    // The quoted text is streamed on failure so a broken case names its own input.
    for (const Case& c : cases) EXPECT_EQ(TextToInt(c.text), c.expected) << '"' << c.text << '"';
}

// INT32_MIN has no positive int32 counterpart, so its absolute value is expected to clamp to
// INT32_MAX, as TextToInt clamps out-of-range text.
TEST(TextToIntTest, AbsoluteValueOfMostNegativeSaturates) {
    EXPECT_EQ(AbsInt(INT32_MIN), INT32_MAX);
    EXPECT_EQ(AbsInt(-5), 5);
    EXPECT_EQ(AbsInt(5), 5);
    EXPECT_EQ(AbsInt(0), 0);
}

// Any character other than 0-9 and A-F counts as a zero digit: "1G" is 1*16+0 = 16, "-1" is 0*16+1
// = 1, and lowercase "ff" gives 0.
TEST(HexToIntTest, UpperCaseLettersAndDigitsOtherCharactersCountZero) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    const Case cases[] = {
        {"FF", 255}, {"0A", 10},   {"00", 0},         {"", 0},
        {"1G", 16},  {"ff", 0},    {"f1", 1},         {"-1", 1},
        {"7FFFFFFF", INT32_MAX},
        // Eight digits spell a 32-bit pattern; more digits shift out the top.
        {"FFFFFFFF", -1},
        {"100000000", 0},
        {"123456789", 0x23456789},
    };
    for (const Case& c : cases) EXPECT_EQ(HexToInt(c.text), c.expected) << '"' << c.text << '"';
}

// Field takes piece n, counting from 1, of the text with its outer blanks trimmed, so "  Width =
// 800  " gives "Width " and " 800"; "-+-" marks a piece past the end, while text without the
// delimiter still gives itself as piece 2, and n of 0 gives the whole text.
TEST(FieldTest, SplitsTrimmedTextAndMarksFieldsPastTheEnd) {
    struct Case {
        const char* text;
        const char* delimiter;
        int n;
        // With 1 the first space also splits, so "x y=z" yields "x", "y", "z"; with 0 piece 2 is
        // "z".
        int spaceSplits;
        const char* expected;
    };
    const Case cases[] = {
        {"a=b=c", "=", 1, 0, "a"},
        {"a=b=c", "=", 2, 0, "b"},
        {"a=b=c", "=", 3, 0, "c"},
        {"a=b=c", "=", 4, 0, "-+-"},
        {"abc", "=", 1, 0, "abc"},
        {"abc", "=", 2, 0, "abc"},
        {"abc", "=", 3, 0, "-+-"},
        {"a=b", "=", 3, 0, "-+-"},
        {"a=", "=", 2, 0, ""},
        {"=b", "=", 1, 0, ""},
        {"=b", "=", 2, 0, "b"},
        {"  Width = 800  ", "=", 1, 0, "Width "},
        {"  Width = 800  ", "=", 2, 0, " 800"},
        {"a|b|", "|", 3, 0, ""},
        {"a|b|", "|", 4, 0, "-+-"},
        {"x y=z", "=", 1, 1, "x"},
        {"x y=z", "=", 2, 1, "y"},
        {"x y=z", "=", 3, 1, "z"},
        {"x y=z", "=", 2, 0, "z"},
        // A delimiter of several characters is skipped whole.
        {"one::two::three", "::", 2, 0, "two"},
        {"one::two::three", "::", 3, 0, "three"},
        {"one::two::three", "::", 4, 0, "-+-"},
        {"12|3!}&=K7|8", "!}&=K", 2, 0, "7|8"},
        {"one", "::", 2, 0, "one"},
        {"one", "::", 3, 0, "-+-"},
        {"", "=", 1, 0, ""},
        {"", "=", 2, 0, ""},
        {"abc", "=", 0, 0, "abc"},
        {"a=b", "=", INT_MAX, 0, "-+-"},
    };
    for (const Case& c : cases) {
        // The message spells out the call so a failing case can be rerun by hand.
        EXPECT_EQ(Field(c.text, c.delimiter, c.n, c.spaceSplits), c.expected)
            << "Field(\"" << c.text << "\", \"" << c.delimiter << "\", " << c.n << ", " << c.spaceSplits << ")";
    }
}

}  // namespace
}  // namespace wf
