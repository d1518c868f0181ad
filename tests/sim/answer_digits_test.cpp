// SPDX-License-Identifier: GPL-3.0-or-later
// Hexadecimal and octal answers at the borders of each digit range: 0 and 9, a and f, A and F, and
// the characters just outside them.

#include "answer_number.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using tamrel::answerValue;

namespace {

struct DigitCase {
    const char* answer;
    double value;
};

void PrintTo(const DigitCase& c, std::ostream* os) { *os << '"' << c.answer << '"'; }

class DigitBorders : public ::testing::TestWithParam<DigitCase> {};

TEST_P(DigitBorders, ReadsEveryDigitAndStopsRightAfterTheRange)
{
    EXPECT_EQ(answerValue(GetParam().answer), std::optional<double>(GetParam().value));
}

INSTANTIATE_TEST_SUITE_P(
    Digits, DigitBorders,
    ::testing::Values(DigitCase{"&H10", 16}, DigitCase{"&H09", 9}, DigitCase{"&Ha0", 160},
                      DigitCase{"&Hf0", 240}, DigitCase{"&HA0", 160}, DigitCase{"&HF0", 240},
                      // '/' and ':' border the digits, '@' and 'G' the capitals, '`' and 'g' the small
                      // letters; ';' lies between the digits and the capitals.
                      DigitCase{"&H1/", 1}, DigitCase{"&H1:", 1}, DigitCase{"&H1@", 1}, DigitCase{"&H1G", 1},
                      DigitCase{"&H1`", 1}, DigitCase{"&H1g", 1}, DigitCase{"&H1;", 1},
                      DigitCase{"&O70", 56}, DigitCase{"&O10", 8}, DigitCase{"&O1a", 1}));

} // namespace
