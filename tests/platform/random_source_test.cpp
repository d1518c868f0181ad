// SPDX-License-Identifier: GPL-3.0-or-later
// The program's random generator, without Qt.

#include "random_source.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

using namespace tamrel;

namespace {

std::vector<float> draw(SeededRandom& random, int count)
{
    std::vector<float> values(count);
    for (float& v : values)
        v = random.next();
    return values;
}

constexpr float kLargest = 1.0F - 1.0F / 16777216.0F; // the largest float below 1

// Every start of the program begins here, so the idle scene's dots are the same each time.
TEST(SeededRandom, StartsFromTheFixedState)
{
    SeededRandom random;
    EXPECT_EQ(random.state(), SeededRandom::kInitialState);
    // Values are whole multiples of 2^-24.
    const float first[] = {1387687, 4123360, 12587261, 11362190, 6870133, 10478268};
    for (const float expected : first)
        EXPECT_EQ(random.next(), expected / 16777216.0F);
}

// From the fixed start the generator reaches the top of its range within 2^24 draws: it comes as
// close to 1 as a float can, and never gives 1 itself.
TEST(SeededRandom, StaysInZeroToOne)
{
    SeededRandom random;
    float lowest = 1.0F;
    float highest = 0.0F;
    for (int i = 0; i < (1 << 24); ++i) {
        const float v = random.next();
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_GE(lowest, 0.0F);
    EXPECT_LT(lowest, 1e-6F);
    EXPECT_EQ(highest, kLargest);
}

// Ten equal bins of [0, 1) each take a tenth of the draws, within a few percent.
TEST(SeededRandom, IsUniform)
{
    for (const double seed : {0.0, 36000.25, 86399.99}) {
        SeededRandom random;
        random.seed(seed);
        std::array<int, 10> bins{};
        constexpr int kDraws = 200000;
        for (const float v : draw(random, kDraws))
            ++bins.at(static_cast<std::size_t>(v * 10));
        for (const int n : bins)
            EXPECT_NEAR(n, kDraws / 10, kDraws / 10 * 0.03) << "seed " << seed;
    }
}

TEST(SeededRandom, ASeedReplaysItsSequence)
{
    SeededRandom first;
    first.seed(36000.25);
    const std::vector<float> sequence = draw(first, 100);

    SeededRandom second;
    draw(second, 17); // whatever came before
    second.seed(36000.25);
    EXPECT_EQ(draw(second, 100), sequence);

    first.seed(36000.25); // seeding again starts over
    EXPECT_EQ(draw(first, 100), sequence);

    // Neighbouring clock readings start different sequences, and none is the fixed start's.
    SeededRandom fresh;
    const std::vector<float> fixedStart = draw(fresh, 100);
    for (const double other : {36000.26, 36000.0, 0.0}) {
        SeededRandom random;
        random.seed(other);
        const std::vector<float> values = draw(random, 100);
        EXPECT_NE(values, sequence) << other;
        EXPECT_NE(values, fixedStart) << other;
    }
}

// A clock that gives no number still seeds the generator to a definite state.
TEST(SeededRandom, ANonFiniteSeedSeedsLikeZero)
{
    SeededRandom zero;
    zero.seed(0.0);
    const std::vector<float> expected = draw(zero, 20);
    for (const double odd : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
        SeededRandom random;
        random.seed(odd);
        EXPECT_EQ(draw(random, 20), expected) << odd;
    }
}

} // namespace
