// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers as decimal text and back, the same in every build of the program: the native one and the
// one compiled to WebAssembly, whose C++ library has no floating-point to_chars or from_chars. Both
// ignore the user's locale, which a Qt program has switched on for the C library.

#include <optional>
#include <string>
#include <string_view>

namespace tamrel {

// The general decimal form with at most `significantDigits` significant digits, as printf's "%.Ng"
// writes it in the C locale: trailing zeros dropped, the exponent form ("1e-05", "1.5e+20") below
// 1e-4 and from 10^N on, '.' as the decimal point.
std::string generalDecimal(double value, int significantDigits);

// Reads text made only of decimal digits, an 'e' and a signed whole exponent ("105e-1"), as the
// nearest double. Nothing when the value is too large for a double; 0 when it is too small even for
// the smallest subnormal.
std::optional<double> readScientific(const std::string& text);

} // namespace tamrel
