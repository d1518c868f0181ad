#pragma once
// The animation is paced by busy waiting, calibrated against the machine's own loop speed, so the
// default pace is the same on a slow school PC and a fast laptop.

#include "platform_services.h"

#include <cstdint>

namespace tamrel {

inline constexpr int kCalibrationPasses = 100000;

// Seconds that 100,000 passes of the calibration loop take, in single precision; 0.2 when the clock
// did not move. Each calibration pass does the work of two wait passes, so that a region-1 step at
// speed v waits about v / 4000 s: floor(50 / DTT) * v wait passes of t each, with DTT = 2e5 t.
double measureCalibration(Clock& clock);

// The wait count of one region-1 step at scroll value speed: floor(50 / DTT) * speed, in 64 bits.
std::int64_t waitCount(double DTT, int speed);

// Counts k = 0, 1, ..., lastK computing (and discarding) the sine of k in each pass.
void spinSinePasses(std::int64_t lastK);

} // namespace tamrel
