#include "pacing.h"

#include <cmath>

namespace tamrel {

namespace {
// Each calibration pass adds its sine here; being volatile, every read and write of it must happen.
volatile double g_sum = 0.0;
// 100,000 passes of DTT / 200,000 s each: the formula's 50 / DTT passes per scroll unit last 1/4000 s.
constexpr double kWaitPassesPerCalibration = 2.0 * kCalibrationPasses;
} // namespace

double measureCalibration(Clock& clock)
{
    g_sum = 0.0;
    const double t1 = clock.monotonicSeconds();
    for (int k = 1; k <= kCalibrationPasses; ++k)
        g_sum = g_sum + std::sin(static_cast<double>(k));
    const double t2 = clock.monotonicSeconds();
    const auto dtt = static_cast<float>(t2 - t1);
    return dtt == 0.0F ? kFallbackDTT : static_cast<double>(dtt);
}

double calibrationSum() { return g_sum; }

std::int64_t waitCount(double DTT, int speed)
{
    return static_cast<std::int64_t>(std::floor(50.0 / DTT)) * speed;
}

double waitSeconds(std::int64_t MDELAY, double DTT)
{
    if (MDELAY <= 0)
        return 0.0;
    return static_cast<double>(MDELAY) * DTT / kWaitPassesPerCalibration;
}

void StepPacer::wait(Clock& clock, double seconds)
{
    if (!(seconds > 0.0))
        return;
    const double start = clock.monotonicSeconds();
    if (!m_lastEnd || *m_lastEnd + seconds <= start) {
        m_lastEnd = start;
        return;
    }
    const double deadline = *m_lastEnd + seconds;
    while (clock.monotonicSeconds() < deadline) {
    }
    m_lastEnd = deadline;
}

} // namespace tamrel
