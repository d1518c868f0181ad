// SPDX-License-Identifier: GPL-3.0-or-later
#include "answer_number.h"

#include "number_text.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace tamrel {

namespace {

// Turns the start of a typed answer into a double in one left-to-right pass, with no backtracking.
// The prefix picks the path: an ampersand with h or o leads to whole-number reading in base 16 or
// 8, anything else to decimal reading. Both pull characters through one shared Reader, whose
// position is the only state. The decimal path gathers digits as text with a power of ten and
// converts once at the end. An empty optional means too large; text without a number gives 0.
constexpr int kEnd = -1;

// Walks the answer and hides blanks, tabs and line feeds wherever they stand.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    // Moves past blanks but not past the character it returns, so repeated calls give the same
    // result. Call it before take(), which steps over whatever stands at m_pos, even a blank. The
    // unsigned cast keeps bytes above 127 from turning negative and matching kEnd.
    int peek()
    {
        while (m_pos < m_text.size() && isSkipped(m_text[m_pos]))
            ++m_pos;
        return m_pos < m_text.size() ? static_cast<unsigned char>(m_text[m_pos]) : kEnd;
    }
    void take() { ++m_pos; }
    bool accept(char c)
    {
        if (peek() != static_cast<unsigned char>(c))
            return false;
        take();
        return true;
    }
    bool acceptEither(char lower, char upper) { return accept(lower) || accept(upper); }

private:
    static bool isSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

int digitValue(int c, int base)
{
    // Starting at base makes any character that is no digit fail the final test; '8' in base 8
    // fails it too, and so does kEnd.
    int d = base;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    return d < base ? d : -1;
}

bool isDecimalDigit(int c) { return c >= '0' && c <= '9'; }

std::optional<double> readWhole(Reader& in, int base)
{
    double value = 0.0;
    for (int d = digitValue(in.peek(), base); d >= 0; d = digitValue(in.peek(), base)) {
        in.take();
        value = value * base + d;
    }
    // Once the value overflows to infinity it stays there, so one test after the loop is enough.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> readDecimal(Reader& in)
{
    bool negative = false;
    if (in.peek() == '+' || in.peek() == '-') {
        negative = in.peek() == '-';
        in.take();
    }

    // value = digits * 10^scale, with the leading zeros of digits dropped.
    std::string digits;
    std::int64_t scale = 0;
    bool anyDigit = false;
    const auto takeDigit = [&](int c) {
        anyDigit = true;
        // A dropped zero still counts for the scale: "0.05" leaves digits "5" and scale -2.
        if (!digits.empty() || c != '0')
            digits += static_cast<char>(c);
        in.take();
    };
    for (int c = in.peek(); isDecimalDigit(c); c = in.peek())
        takeDigit(c);
    if (in.accept('.')) {
        for (int c = in.peek(); isDecimalDigit(c); c = in.peek()) {
            takeDigit(c);
            --scale;
        }
    }
    if (!anyDigit)
        return 0.0;

    if (in.acceptEither('e', 'E')) {
        bool negativeExponent = false;
        if (in.peek() == '+' || in.peek() == '-') {
            negativeExponent = in.peek() == '-';
            in.take();
        }
        // Beyond this the value is 0 or too large anyway; the cap keeps the sum in range.
        constexpr std::int64_t kExponentCap = 1'000'000'000'000;
        std::int64_t exponent = 0;
        for (int c = in.peek(); isDecimalDigit(c); c = in.peek()) {
            // The last accepted step can exceed the cap but stays below 10^13. Further digits are
            // consumed without effect.
            if (exponent < kExponentCap)
                exponent = exponent * 10 + (c - '0');
            in.take();
        }
        scale += negativeExponent ? -exponent : exponent;
    }

    // Must precede the order test: "0e999" has no digits left and is 0, not out of range.
    if (digits.empty())
        return 0.0;
    // Decimal order of magnitude of the leading digit: far outside a double's range either way.
    const std::int64_t order = static_cast<std::int64_t>(digits.size()) - 1 + scale;
    // "123e2" has order 3 - 1 + 2 = 4.
    if (order > 400)
        return std::nullopt;
    if (order < -400)
        return 0.0;

    // Too large for a double: out of range. Too small: 0.
    const auto value = readScientific(digits + 'e' + std::to_string(scale));
    if (!value)
        return std::nullopt;
    if (*value == 0.0)
        return 0.0; // no "-0"
    return negative ? -*value : *value;
}

} // namespace

std::optional<double> answerValue(std::string_view answer)
{
    Reader in(answer);
    if (in.accept('&')) {
        if (in.acceptEither('h', 'H'))
            return readWhole(in, 16);
        if (in.acceptEither('o', 'O'))
            return readWhole(in, 8);
        return 0.0;
    }
    return readDecimal(in);
}

} // namespace tamrel
