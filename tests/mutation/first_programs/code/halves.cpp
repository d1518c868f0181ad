// SPDX-License-Identifier: GPL-3.0-or-later
#include "half.h"

// Halves the sum once: 3 and 5 give 4, where halving each first would give 3.
int halfOfAll(int a, int b) { return half(a + b); }
