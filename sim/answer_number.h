// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a dialog answer becomes a number: the number at the beginning of the text, read the way the
// dialogs have always read it, so "10,5" gives 10 and "abc" gives 0.

#include <optional>
#include <string_view>

namespace tamrel {

// Reads the number at the start of the answer:
// - an optional sign, digits with '.' as the decimal point, an optional exponent e/E with optional sign
//   ("3e1" is 30; an exponent without digits is ignored, so "5e+" is 5);
// - or &H (hexadecimal) or &O (octal), case-insensitive, read as a non-negative whole number; "&H"
//   without digits is 0; a sign before '&' is not a number, so "-&H1F" is 0;
// - blanks, tabs and line feeds are skipped wherever they stand, also between digits ("1 0" is 10);
// - reading stops at the first character that cannot continue the number;
// - an answer that does not begin with a number gives 0, as does a value too small for a double.
// Returns nothing when the number is too large for a double (1e400, hundreds of hex digits).
std::optional<double> answerValue(std::string_view answer);

} // namespace tamrel
