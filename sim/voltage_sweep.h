// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Mode b: Ub is raised step by step, one run per step; the collector counts are kept by the Ub they
// were stored at and plotted as the tube's current-voltage curve.

#include "electron_model.h"

#include <array>
#include <cstddef>
#include <optional>

namespace tamrel {

// Collector counts of a sweep, indexed by the rounded Ub at which they were stored.
using CurrentArray = std::array<int, 61>;
// Beside each entry the Ub of the run whose count it holds; NaN where no run has stored one. A later
// sweep in the same window overwrites only the entries it stores, as it does the counts.
using EntryVolts = std::array<double, 61>;
EntryVolts noEntryVolts();

// Volts and counts on the curve's plot, in canvas units: volts along x from the origin X0, 8 units a
// volt; counted electrons upwards from the x axis at Y0, one unit each (y grows downwards).
struct CurvePlot {
    double X0 = 30.0;
    double Y0 = 250.0;
    double unitsPerVolt = 8.0;

    constexpr double x(double volts) const { return X0 + unitsPerVolt * volts; }
    constexpr double y(double count) const { return Y0 - count; }
    // Entry u of the current array stands two volts left of its own tick, so the count stored after
    // the run at m volts (entry m + 1) stands above the tick m - 1, and entry 1, which no sweep
    // writes, left of the vertical axis.
    constexpr double entryX(std::size_t u) const { return x(static_cast<double>(u)) - 2 * unitsPerVolt; }
};

inline constexpr CurvePlot kCurvePlot{};

// A sweep's runs: the first at 1 V, each next one its step higher, the last at most at 30 V.
inline constexpr double kFirstSweepVolts = 1.0;
inline constexpr double kLastSweepVolts = 30.0;

// Entry of the current array for a Ub: the nearest whole volt, halves to the even neighbour
// (2.5 -> 2, 5.5 -> 6). Nothing for a Ub whose entry would lie outside the array.
std::optional<std::size_t> currentIndex(double UB);

// The entries the curve draws: 1 to 35.
inline constexpr std::size_t kFirstDrawnEntry = 1;
inline constexpr std::size_t kLastDrawnEntry = 35;

// The curve's picture on a cleared canvas: the run's SE and UG, the two notes, axes with ticks and
// labels, the curve of entries 1 to 35 and, for steps above 1 V, the hint to use 1 V steps.
void drawCurrentCurve(Canvas& canvas, const CurrentArray& currents, const RunRecord& run, double STUF);

} // namespace tamrel
