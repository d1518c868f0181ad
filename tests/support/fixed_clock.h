// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A clock that stands still, for tests and benchmarks alike: a calibration on it measures 0 s, and a
// generator seeded from it gives the same sequence every time.

#include "platform_services.h"

namespace tamrel::testing {

class FixedClock final : public Clock {
public:
    static constexpr double kDefaultSeconds = 36000.25;

    explicit FixedClock(double seconds = kDefaultSeconds) : m_seconds(seconds) {}
    double secondsSinceMidnight() override { return m_seconds; }
    double monotonicSeconds() override { return m_seconds; }

private:
    double m_seconds;
};

} // namespace tamrel::testing
