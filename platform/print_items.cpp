// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform_services.h"

#include "number_text.h"

#include <cmath>

namespace tamrel {

std::string formatNumberItem(double value, char decimalSeparator)
{
    if (value == 0.0)
        value = 0.0; // no "-0"
    // %.15g: at most 15 significant digits, trailing zeros dropped, exponent form below 1e-4 and
    // from 1e15 on. 1 + 1.1 + 1.1 + 1.1 comes out as 4.3.
    std::string digits = generalDecimal(std::fabs(value), 15);
    if (digits.starts_with("0."))
        digits.erase(0, 1);
    for (char& c : digits) {
        if (c == '.')
            c = decimalSeparator;
        else if (c == 'e')
            c = 'E';
    }
    const bool negative = std::signbit(value) && !std::isnan(value);
    return (negative ? "-" : " ") + digits + " ";
}

std::string printedText(const std::vector<PrintItem>& items, std::string_view decimalSeparator)
{
    std::string text;
    for (const PrintItem& item : items) {
        if (!item.isNumber) {
            text += item.text;
            continue;
        }
        for (const char c : formatNumberItem(item.value, '.')) {
            if (c == '.')
                text += decimalSeparator;
            else
                text += c;
        }
    }
    return text;
}

} // namespace tamrel
