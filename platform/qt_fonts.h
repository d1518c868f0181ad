// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one font family, "MS Sans Serif", in the sizes the forms give in points.

#include <QFont>

namespace tamrel {

// "MS Sans Serif" in the given size, mapped to a metric-compatible sans serif (Liberation Sans) where
// the original is missing. Sizes are points at 96 dpi, turned into pixels so every text keeps its
// place on the fixed layout whatever the screen's logical DPI.
QFont programFont(double points, bool bold = false, bool italic = false);
// Registers the font substitution once at start-up.
void installFontSubstitutes();

} // namespace tamrel
