// SPDX-License-Identifier: GPL-3.0-or-later
// The number rule of print items and the text a print statement writes, without Qt.

#include "platform_services.h"

#include <gtest/gtest.h>

using namespace tamrel;

namespace {

// Checks how a number becomes print text and how a list of texts and numbers joins into one
// string. A number has a blank or minus in front, at most 15 significant digits, and a blank
// behind. Whole strings are compared, so a lost or doubled blank fails a row.
TEST(NumberRule, ShortestGeneralFormWithItsBlanks)
{
    // For -0.25 the minus takes the leading blank's place and the zero before the point goes,
    // giving "-.25 ". Negative zero keeps the blank and shows no sign.
    const struct {
        const char* name;
        double value;
        char separator;
        const char* written;
    } cases[] = {
        {"10.5", 10.5, '.', " 10.5 "},
        {"10,5", 10.5, ',', " 10,5 "},
        {"whole", 2.0, '.', " 2 "},
        {"below one: no zero", 0.3, '.', " .3 "},
        {"below one, comma", 0.3, ',', " ,3 "},
        {"negative below one", -0.25, '.', "-.25 "},
        {"zero", 0.0, '.', " 0 "},
        {"negative zero", -0.0, '.', " 0 "},
        {"negative", -3.0, '.', "-3 "},
        {"sum rounds to 15 digits", 1 + 1.1 + 1.1 + 1.1, '.', " 4.3 "},
        {"a third: 15 digits", 1.0 / 3, '.', " .333333333333333 "},
        {"smallest without exponent", 1e-4, '.', " .0001 "},
        {"below it: exponent", 1e-5, '.', " 1E-05 "},
        {"largest without exponent", 999999999999999.0, '.', " 999999999999999 "},
        {"from 1e15: exponent", 1e15, '.', " 1E+15 "},
        {"tiny", 1e-20, '.', " 1E-20 "},
        {"tiny negative", -1e-20, '.', "-1E-20 "},
        {"huge", 1e20, '.', " 1E+20 "},
        {"18 digits", 123456789012345678.0, '.', " 1.23456789012346E+17 "},
        {"18 digits, comma", 123456789012345678.0, ',', " 1,23456789012346E+17 "},
        // Whether the exponent form is used is decided after rounding to 15 digits.
        {"rounds up to 1e-4", 0.00009999999999999999, '.', " .0001 "},
        {"rounds up to 1e15", 999999999999999.9, '.', " 1E+15 "},
        {"15 digits just above 1e-4", 0.000123456789012345, '.', " .000123456789012345 "},
        // The longest form: 15 digits and a three-digit exponent.
        {"three-digit exponent", -1.23456789012346e-308, '.', "-1.23456789012346E-308 "},
        {"smallest double", 4.9406564584124654e-324, ',', " 4,94065645841247E-324 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumberItem(c.value, c.separator), c.written) << c.name;
}

// The separator must go in while each number is formatted. Replacing points in the joined text
// would turn "Ub. V." into "Ub, V,".
TEST(NumberRule, PrintedTextPutsTheSeparatorIntoNumbersOnly)
{
    // Items join with nothing added between them: "Ug =", "-,25 " and "V." give "Ug =-,25 V.",
    // where the blank before V is the number's own. Two numbers in a row therefore stand two
    // blanks apart, one from each.
    const struct {
        const char* name;
        std::vector<PrintItem> items;
        const char* separator;
        const char* written;
    } cases[] = {
        {"nothing", {}, ",", ""},
        {"a text keeps its points", {PrintItem::textItem("Ub. V.")}, ",", "Ub. V."},
        {"a number takes the separator", {PrintItem::numberItem(10.5)}, ",", " 10,5 "},
        {"texts and numbers in order",
         {PrintItem::textItem("Ug ="), PrintItem::numberItem(-0.25), PrintItem::textItem("V.")},
         ",",
         "Ug =-,25 V."},
        // Some locales' separator is more than one byte in UTF-8 (U+066B here).
        {"a separator of two bytes", {PrintItem::numberItem(1.5), PrintItem::numberItem(2.0)}, "\u066b",
         " 1\u066b5  2 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printedText(c.items, c.separator), c.written) << c.name;
}

} // namespace
