// SPDX-License-Identifier: GPL-3.0-or-later
// The program's random generator, without Qt.

#include "random_source.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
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

// A seed scrambles the clock reading's bits into the state (SplitMix64; from 0 it gives
// 0xe220a8397b1dcdaf) and then discards one value, so a seed and its next draws are pinned: a
// wrong constant or a lost step in the scrambling or the discarded draw changes them.
TEST(SeededRandom, ASeedGivesItsPinnedSequence)
{
    const struct {
        double seconds;
        std::uint64_t state; // after seeding
        std::array<float, 6> first; // in units of 2^-24
    } cases[] = {
        {0.0, 0x49e006d90f897a12ULL, {1089025, 4061805, 5380737, 7943568, 3174750, 9913931}},
        {36000.25, 0x1fd8a8213f7837deULL, {6251199, 13694005, 4812912, 3199576, 9688358, 3217550}},
        {86399.99, 0x09498c8a828ac338ULL, {1349869, 2734534, 7425493, 7690978, 313752, 304987}},
    };
    for (const auto& c : cases) {
        SeededRandom random;
        random.seed(c.seconds);
        EXPECT_EQ(random.state(), c.state) << "seed " << c.seconds;
        for (const float expected : c.first)
            EXPECT_EQ(random.next(), expected / 16777216.0F) << "seed " << c.seconds;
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
