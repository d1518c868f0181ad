// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's random-number generator: a small permuted congruential generator (PCG32) giving
// single-precision values uniform in [0, 1). Plain C++ and deterministic, so a run can be replayed.

#include "platform_services.h"

#include <cstdint>

namespace tamrel {

class SeededRandom final : public RandomSource {
public:
    // Every program start begins from this state, so the idle scene's dot pattern is the same each time.
    static constexpr std::uint64_t kInitialState = 0x853c49e6748fea9bULL;

    float next() override;
    void seed(double seconds) override;

    std::uint64_t state() const { return m_state; }

private:
    std::uint32_t nextBits();

    std::uint64_t m_state = kInitialState;
};

} // namespace tamrel
