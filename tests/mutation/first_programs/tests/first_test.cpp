// SPDX-License-Identifier: GPL-3.0-or-later
// Includes the header by name: built and run first for its mutants.
#include "half.h"
#include <gtest/gtest.h>

TEST(Half, OfAnEvenNumber) { EXPECT_EQ(half(4), 2); }
