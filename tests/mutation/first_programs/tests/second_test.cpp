// SPDX-License-Identifier: GPL-3.0-or-later
// Reaches the header only through another: run after the first file passes.
#include "rounding.h"
#include <gtest/gtest.h>

TEST(Half, OfAnOddNumberRoundsDown) {
    EXPECT_EQ(half(5), 2);
    EXPECT_EQ(halfOfAll(3, 4), 3);
}
