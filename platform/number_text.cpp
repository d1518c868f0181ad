// SPDX-License-Identifier: GPL-3.0-or-later
#include "number_text.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tamrel {

std::string generalDecimal(double value, int significantDigits)
{
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%.*g", significantDigits, value);
    const std::string_view written(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
    // printf writes the locale's decimal point, which may be more than one byte.
    const char* point = std::localeconv()->decimal_point;
    if (point && std::strcmp(point, ".") != 0 && *point != '\0') {
        const auto at = written.find(point);
        if (at != std::string_view::npos)
            return std::string(written.substr(0, at)) + '.' + std::string(written.substr(at + std::strlen(point)));
    }
    return std::string(written);
}

std::optional<double> readScientific(const std::string& text)
{
    // Without a decimal point in the text, strtod reads it the same in every locale.
    errno = 0;
    const double value = std::strtod(text.c_str(), nullptr);
    if (std::isinf(value))
        return std::nullopt;
    // Below the smallest subnormal strtod gives 0 with ERANGE; a subnormal it gives as it is (it may
    // set ERANGE for it too, but the value is the nearest double all the same).
    return value;
}

} // namespace tamrel
