// SPDX-License-Identifier: GPL-3.0-or-later
#include "random_source.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace tamrel {

namespace {
constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;

std::uint64_t splitMix(std::uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}
} // namespace

std::uint32_t SeededRandom::nextBits()
{
    const std::uint64_t old = m_state;
    m_state = old * kMultiplier + kIncrement;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
    const auto rot = static_cast<std::uint32_t>(old >> 59U);
    return std::rotr(xorshifted, static_cast<int>(rot));
}

float SeededRandom::next()
{
    // 24 bits fill a float's mantissa exactly, so the largest value is 1 - 2^-24, never 1.
    return static_cast<float>(nextBits() >> 8U) * (1.0F / 16777216.0F);
}

void SeededRandom::seed(double seconds)
{
    const double finite = std::isfinite(seconds) ? seconds : 0.0;
    // The bits of the double, as std::bit_cast would give them (which not every C++ library has yet).
    static_assert(sizeof(std::uint64_t) == sizeof(double));
    std::uint64_t bits = 0;
    std::memcpy(&bits, &finite, sizeof bits);
    m_state = splitMix(bits);
    nextBits();
}

} // namespace tamrel
