// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The animation is paced by busy waiting. A region-1 step at scroll value v waits MDELAY =
// floor(50 / DTT) * v passes, each pass worth DTT / 200,000 s of the menu's calibration, so a step lasts
// about v / 4000 s whatever the calibration measured: DTT cancels out of the product. The wait watches
// the monotonic clock until the step's deadline instead of counting passes, so neither a busy moment
// during the calibration nor a busy machine during the run, nor the time the drawing and the event pump
// take, changes the pace.

#include "menu_state.h"
#include "platform_services.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace tamrel {

inline constexpr int kCalibrationPasses = 100000;
// DTT when the calibration's two clock readings were equal.
inline constexpr double kFallbackDTT = 0.2;

// Seconds that 100,000 passes of the calibration loop take, the difference of the two clock readings in
// single precision; kFallbackDTT when the clock did not move.
double measureCalibration(Clock& clock);

// The calibration step of the menu's load: calibrate (the seconds of kCalibrationPasses passes) runs
// unless it has run since the last mode choice (Z10 = 1), and DTT is never left at 0, whoever measured
// it, since the pace divides by it.
void calibrateIfNeeded(MenuState& state, const std::function<double()>& calibrate);

// The passes the last calibration has counted so far. The loop's body is empty but for this count,
// kept in a volatile, so an optimising build can neither drop nor merge the passes; the count shows
// that every pass ran.
long calibrationPasses();

// The wait count of one region-1 step at scroll value speed: floor(50 / DTT) * speed, in 64 bits.
// Negative when DTT is (the clock passed midnight during the calibration): such a step does not wait.
std::int64_t waitCount(double DTT, int speed);

// Seconds that MDELAY passes last at the pass time DTT / 200,000 s; 0 when there is nothing to wait.
double waitSeconds(std::int64_t MDELAY, double DTT);

// The busy wait of the region-1 steps of one window. Each wait lasts until its step's deadline, one
// step after the moment the previous wait ended, so the wait takes in whatever happened since (drawing
// the point, the collision, the event pump) and the points are shown at even intervals. The wait
// leaves the processor to other programs (Clock::pause) until a tenth of a millisecond before the
// deadline and spins the rest on the monotonic clock; it handles no events. A process that spun all the time would
// count as a processor hog on a busy machine and lose the processor for whole time slices, which shows
// as late steps; one that mostly rests gets it back as soon as it asks.
//
// Why from the previous wait's end and not from the previous deadline or from now: from now, every
// step would last its wait plus the pump, longer than the formula says and as uneven as the pumps.
// From the previous deadline, a step that came late (a long pump, the Kurz-Halt, a dialog, the
// electron's way behind the grid, the next electron or the next run, a wait that got the processor
// back late) would leave the following steps racing to catch up. A wait ends at its deadline when the
// step is in time; when it is late, the wait does not wait at all (its point has already been shown
// for longer than a step), and the steps after it keep the pace from the moment it really ended.
class StepPacer {
public:
    // Waits until the step's deadline; returns at once when the deadline has passed or seconds <= 0.
    void wait(Clock& clock, double seconds);

private:
    std::optional<double> m_lastEnd;
};

// The browser's wait. A page shows what was drawn only when the browser paints its next frame, and
// giving the browser its turn (a return from the long Start click, resumed later) costs more than a
// whole step on a slow machine. So the steps that fall due before the next frame are drawn at once,
// one after the other, and the wait gives the browser its turn only when the next step falls due
// after that frame: the frame shows them together, none of them later than it fell due and none more
// than a frame early.
//
// The steps fall due at even intervals, each one step after the previous one fell due. When the
// browser gives the turn back late (a busy machine, a slow frame), the steps that fell due meanwhile
// are drawn at once at the next frame, so the pace per second holds; up to kCatchUpSeconds of them.
// What happens between the waits is not caught up: when the time since the previous wait returned
// is longer than a step and a frame together (the Kurz-Halt, a dialog, the electron's way behind the
// grid, the next run), the step is drawn at once and the pace goes on from there, as StepPacer does.
class FramePacer {
public:
    // nextFrame gives the browser its turn until it has painted its next frame.
    FramePacer(Clock& clock, std::function<void()> nextFrame, double frameSeconds = 1.0 / 60.0);

    // Returns when the step falls due before the next frame; at once when seconds <= 0.
    void wait(double seconds);

    static constexpr double kCatchUpSeconds = 2.0;

private:
    Clock& m_clock;
    std::function<void()> m_nextFrame;
    double m_frame;
    // When the previous step fell due, and when its wait returned.
    std::optional<double> m_due;
    double m_returned = 0.0;
};

} // namespace tamrel
