// SPDX-License-Identifier: GPL-3.0-or-later
#include "answer_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

using namespace tamrel;

namespace {

// The answer is a std::string rather than a pointer because some cases are built at run time and
// one holds a NUL in its middle. The name becomes the test's suffix.
struct AnswerCase {
    const char* name;
    std::string answer;
    std::optional<double> value; // nothing: too large for a double
};

// GoogleTest finds this overload by argument-dependent lookup and uses it in failure messages; the
// quotes make leading blanks and an empty answer visible.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << '"' << c.answer << '"'; }

class AnswerValue : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerValue, ReadsTheLeadingNumber)
{
    const auto& c = GetParam();
    const auto value = answerValue(c.answer);
    // ASSERT ends the test on a mismatch, so both optionals hold a value when they are
    // dereferenced below.
    ASSERT_EQ(value.has_value(), c.value.has_value());
    if (c.value) {
        EXPECT_DOUBLE_EQ(*value, *c.value);
        // -0.0 compares equal to 0.0, so the comparison above would let a negative zero pass; only
        // the sign bit tells them apart, as for "-0".
        if (*value == 0.0) {
            EXPECT_FALSE(std::signbit(*value)) << "a zero answer reads as +0";
        }
    }
}

// Range is judged on the whole number: 500 zeros and a 1 after the point give 1e-501, and times
// 1e502 that is 10. Too large gives nothing, too small gives 0. 300 hex F's are nearly 2^1200,
// beyond a double's 2^1024.
const AnswerCase kCases[] = {
    {"Whole", "30", 30.0},
    {"Fraction", "30.5", 30.5},
    {"NoLeadingZero", ".3", 0.3},
    {"Minus", "-2", -2.0},
    {"Plus", "+4", 4.0},
    {"Exponent", "3e1", 30.0},
    {"ExponentUpperAndSigned", "25E-1", 2.5},
    {"ExponentWithoutDigits", "5e", 5.0},
    {"ExponentSignWithoutDigits", "5e+", 5.0},
    {"DecimalCommaStops", "10,5", 10.0},
    {"LettersOnly", "abc", 0.0},
    {"LettersAfterNumber", "7 Volt", 7.0},
    {"ExponentAlone", "e5", 0.0},
    {"PointAlone", ".", 0.0},
    {"SignAlone", "-", 0.0},
    {"SecondSignStops", "--5", 0.0},
    {"SecondPointStops", "1.2.3", 1.2},
    {"BlanksBetweenDigits", " 1 0.5", 10.5},
    {"BlanksAroundSignAndExponent", "- 1 e 2", -100.0},
    {"TabAndLineFeed", "\t\n5", 5.0},
    {"CarriageReturnStops", "\r5", 0.0},
    {"Hex", "&H1F", 31.0},
    {"HexLowerCase", "&hff", 255.0},
    {"HexStopsAtPoint", "&H1F.8", 31.0},
    {"HexWithoutDigits", "&H", 0.0},
    {"Octal", "&O17", 15.0},
    {"OctalStopsAtEight", "&o18", 1.0},
    {"AmpersandAlone", "&", 0.0},
    {"SignBeforeHex", "-&H1F", 0.0},
    {"MinusZero", "-0", 0.0},
    {"LongZeroFraction", "0." + std::string(500, '0') + "1e502", 10.0},
    {"LargestDouble", "1.7976931348623157e308", 1.7976931348623157e308},
    {"Overflow", "1e400", std::nullopt},
    {"OverflowJustAboveLargest", "1.8e308", std::nullopt},
    {"HugeExponent", "1e99999999999999999999999", std::nullopt},
    {"ManyDigits", std::string(400, '9'), std::nullopt},
    {"HugeHex", "&H" + std::string(300, 'F'), std::nullopt},
    {"UnderflowToZero", "1e-400", 0.0},
    {"HugeNegativeExponent", "5e-99999999999999999999999", 0.0},
    {"ZeroWithHugeExponent", "0e99999", 0.0},
    {"Empty", "", 0.0},
    {"NulStops", std::string("4\0" "2", 3), 4.0},
};

// GoogleTest requires these suffixes to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AnswerValue, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnswerValueBounds, ReadsOnlyInsideTheView)
{
    // The digits after the view's end must not be read: "12" of "1234".
    const std::string text = "1234";
    EXPECT_DOUBLE_EQ(answerValue(std::string_view(text).substr(0, 2)).value(), 12.0);
    // This empty view points at the "3", so reading even one character would give 3 instead of 0.
    EXPECT_DOUBLE_EQ(answerValue(std::string_view(text.data() + 2, 0)).value(), 0.0);
}

} // namespace
