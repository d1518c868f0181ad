// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers as text and back, as both builds of the program write and read them.

#include "german_locale.h"
#include "number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

using namespace tamrel;

namespace {

// Checks doubles as text in both directions: written with a chosen number of significant digits,
// and read back from digits with an exponent. Two tables compare exact results, and a last test
// repeats one case of each under a numeric locale with a decimal comma. That locale belongs to the
// whole process, so the test keeps its results in locals and restores the old setting before it
// checks them.
TEST(NumberText, GeneralDecimalIsPrintfsGeneralFormInTheCLocale)
{
    // At 15 digits, 999999999999999.9 rounds to 1 with exponent 15. General form turns to an
    // exponent once that reaches the digit count, hence "1e+15".
    const struct {
        const char* name;
        double value;
        int digits;
        const char* written;
    } cases[] = {
        {"whole", 30.0, 15, "30"},
        {"fraction", 10.5, 15, "10.5"},
        {"below one keeps its zero", 0.3, 15, "0.3"},
        {"negative", -2.25, 15, "-2.25"},
        {"rounded to 15 digits", 1 + 1.1 + 1.1 + 1.1, 15, "4.3"},
        {"17 digits show the sum as it is", 1 + 1.1 + 1.1 + 1.1, 17, "4.3000000000000007"},
        {"exponent below 1e-4", 1e-5, 15, "1e-05"},
        {"exponent from 1e15", 1e15, 15, "1e+15"},
        {"decided after rounding", 999999999999999.9, 15, "1e+15"},
        {"three-digit exponent", 1.5e-300, 15, "1.5e-300"},
        {"smallest subnormal", 4.9406564584124654e-324, 15, "4.94065645841247e-324"},
        {"infinity", std::numeric_limits<double>::infinity(), 15, "inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(generalDecimal(c.value, c.digits), c.written) << c.name;
}

TEST(NumberText, ReadScientificGivesTheNearestDoubleOrTellsItIsTooLarge)
{
    // Too large gives no value, but too small gives 0: half the smallest subnormal is about
    // 2.47e-324, so 2e-324 rounds down to 0.
    const struct {
        const char* name;
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"whole", "105e-1", 10.5},
        {"exponent zero", "3e0", 3.0},
        {"positive exponent", "3e1", 30.0},
        {"nearest double of a long text", "1000000000000000000000000000001e-30", 1.0},
        {"largest double", "17976931348623157e292", std::numeric_limits<double>::max()},
        {"beyond it", "2e308", std::nullopt},
        {"far beyond", "1e400", std::nullopt},
        {"subnormal kept", "1e-310", 1e-310},
        {"smallest subnormal", "5e-324", 4.9406564584124654e-324},
        {"below half of it: 0", "2e-324", 0.0},
        {"far below: 0", "1e-400", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readScientific(c.text), c.value) << c.name;
}

// A Qt program switches the C library to the user's locale, where printf may write a comma.
TEST(NumberText, GeneralDecimalIgnoresTheLocalesDecimalPoint)
{
    const tamrel::testing::GermanLocale german;
    char printed[16] = "";
    std::string written;
    std::optional<double> read;
    german.whileFound([&] {
        // Copied into a string because a later setlocale call may overwrite the text the returned
        // pointer refers to.
        const std::string before = std::setlocale(LC_NUMERIC, nullptr);
        // If the switch fails, printed stays empty and the test is skipped instead of passing
        // without a comma locale.
        if (std::setlocale(LC_NUMERIC, german.kName))
            std::snprintf(printed, sizeof printed, "%g", 10.5);
        written = generalDecimal(10.5, 15);
        read = readScientific("105e-1");
        std::setlocale(LC_NUMERIC, before.c_str());
    });
    // The browser's C library writes a point in every locale.
    if (std::string_view(printed) != "10,5")
        GTEST_SKIP() << "no locale here writes a decimal comma";
    EXPECT_EQ(written, "10.5");
    EXPECT_EQ(read, 10.5);
}

} // namespace
