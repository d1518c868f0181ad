// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Division truncates toward zero: 5 gives 2, -5 gives -2.
inline int half(int x) { return x / 2; }

int halfOfAll(int a, int b);
