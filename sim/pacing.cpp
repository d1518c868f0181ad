// SPDX-License-Identifier: GPL-3.0-or-later
#include "pacing.h"

#include <cmath>
#include <utility>

namespace tamrel {

namespace {
// Each calibration pass counts itself here; being volatile, every read and write of it must happen.
volatile long g_passes = 0;
// 100,000 passes of DTT / 200,000 s each: the formula's 50 / DTT passes per scroll unit last 1/4000 s.
constexpr double kWaitPassesPerCalibration = 2.0 * kCalibrationPasses;
// The last part of a wait spins: a pause may end a little late, the spin does not. Short on purpose: on
// a busy machine a program that keeps spinning loses the processor for a whole time slice (a few
// milliseconds) at the next tick, while one that wakes from a pause gets it at once; measured beside
// one busy process per core, a millisecond of spin made one step in twenty 3 ms late at scroll value 20,
// a tenth of a millisecond none.
constexpr double kSpinSeconds = 0.1e-3;
} // namespace

double measureCalibration(Clock& clock)
{
    g_passes = 0;
    const double t1 = clock.monotonicSeconds();
    for (int k = 1; k <= kCalibrationPasses; ++k)
        g_passes = g_passes + 1;
    const double t2 = clock.monotonicSeconds();
    const auto dtt = static_cast<float>(t2 - t1);
    return dtt == 0.0F ? kFallbackDTT : static_cast<double>(dtt);
}

void calibrateIfNeeded(MenuState& state, const std::function<double()>& calibrate)
{
    if (state.Z10 != 1) {
        state.Z10 = 1;
        state.DTT = calibrate();
    }
    if (state.DTT == 0.0)
        state.DTT = kFallbackDTT;
}

long calibrationPasses() { return g_passes; }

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
    // The first wait has no step before it to follow.
    double now = clock.monotonicSeconds();
    const double deadline = m_lastEnd ? *m_lastEnd + seconds : now;
    if (deadline - now > kSpinSeconds) {
        clock.pause(deadline - now - kSpinSeconds);
        now = clock.monotonicSeconds();
    }
    while (now < deadline)
        now = clock.monotonicSeconds();
    // The moment the wait really ended: late (after a long pump, or a pause that got the processor back
    // late), the next step keeps the pace from here instead of being cut short.
    m_lastEnd = now;
}

FramePacer::FramePacer(Clock& clock, std::function<void()> nextFrame, double frameSeconds)
    : m_clock(clock), m_nextFrame(std::move(nextFrame)), m_frame(frameSeconds)
{
}

void FramePacer::wait(double seconds)
{
    if (!(seconds > 0.0))
        return;
    double now = m_clock.monotonicSeconds();
    double due = m_due ? *m_due + seconds : now;
    // Held up between the waits, or so far behind that catching up would race: from now on.
    if (now - m_returned > seconds + m_frame || now - due > kCatchUpSeconds)
        due = now;
    while (due > now + m_frame) {
        m_nextFrame();
        now = m_clock.monotonicSeconds();
    }
    m_due = due;
    m_returned = now;
}

} // namespace tamrel
