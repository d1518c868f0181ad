#include "pacing.h"

#include <cmath>

namespace tamrel {

namespace {
// The results go to a volatile sink so that an optimising build cannot drop the loops.
volatile double g_sink = 0.0;
} // namespace

double measureCalibration(Clock& clock)
{
    const double t1 = clock.monotonicSeconds();
    for (int k = 1; k <= kCalibrationPasses; ++k) {
        const double a = std::sin(static_cast<double>(k));
        const double b = std::sin(static_cast<double>(k + kCalibrationPasses));
        g_sink = a + b;
    }
    const double t2 = clock.monotonicSeconds();
    const auto dtt = static_cast<float>(t2 - t1);
    return dtt == 0.0F ? 0.2 : static_cast<double>(dtt);
}

std::int64_t waitCount(double DTT, int speed)
{
    return static_cast<std::int64_t>(std::floor(50.0 / DTT)) * speed;
}

void spinSinePasses(std::int64_t lastK)
{
    for (std::int64_t k = 0; k <= lastK; ++k)
        g_sink = std::sin(static_cast<double>(k));
}

} // namespace tamrel
