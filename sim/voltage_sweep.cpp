// SPDX-License-Identifier: GPL-3.0-or-later
#include "voltage_sweep.h"

#include <cmath>

#include <limits>

namespace tamrel {

// The sweep passes Ub after the step has been added, so the run made at 1 V with a step of 1 is
// filed under entry 2. Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
std::optional<std::size_t> currentIndex(double UB)
{
    // nearbyint rounds halves to even under the default rounding mode, which nothing here changes.
    const double k = std::nearbyint(UB);
    // Written as a negated range test so that NaN, which fails both comparisons, is turned away
    // before the cast, where it would be undefined.
    if (!(k >= 0.0 && k < static_cast<double>(CurrentArray{}.size())))
        return std::nullopt;
    return static_cast<std::size_t>(k);
}

EntryVolts noEntryVolts()
{
    EntryVolts volts;
    // NaN marks an entry no run has filled; it equals nothing, itself included, so test for it
    // with std::isnan.
    volts.fill(std::numeric_limits<double>::quiet_NaN());
    return volts;
}

void drawCurrentCurve(Canvas& canvas, const CurrentArray& currents, const RunRecord& run, double STUF)
{
    constexpr CurvePlot plot = kCurvePlot;

    printAt(canvas, 20, 50, {PrintItem::textItem("Stoßerwartung SE = "), PrintItem::numberItem(run.SE)});
    printAt(canvas, 20, 70, {PrintItem::textItem("Gegenspannung Ug = "), PrintItem::numberItem(run.UG)});
    printAt(canvas, 20, 100,
            "Im Realexperiment steigt Ia wegen des in Röhren üblichen Anlaufstroms stetig an.");
    printAt(canvas, 20, 120,
            "Da dies hier unwesentlich ist, wird es nicht simuliert; auch nicht die Kontaktspannung K-A.");

    canvas.drawLine(plot.X0, plot.Y0, plot.X0, 170);
    canvas.drawLine(plot.X0, plot.Y0, 400, plot.Y0);

    // Every volt, every 5 V and every 10 V a longer tick.
    for (int k = 0; k <= 35; ++k)
        canvas.drawLine(plot.x(k), plot.Y0, plot.x(k), plot.Y0 + 5);
    // Ticks overlap: at 10 V all three loops draw, and the 15-unit line covers the shorter ones.
    for (int k = 0; k <= 35; k += 5)
        canvas.drawLine(plot.x(k), plot.Y0, plot.x(k), plot.Y0 + 10);
    for (int k = 0; k <= 30; k += 10)
        canvas.drawLine(plot.x(k), plot.Y0, plot.x(k), plot.Y0 + 15);

    // Each label starts 6 units left of its tick.
    for (int k = 0; k <= 35; k += 5)
        printAt(canvas, plot.x(k) - 6, plot.Y0 + 14, {PrintItem::numberItem(k)});

    printAt(canvas, 100, plot.Y0 + 30, "Beschleunigungsspanunung Ub in Volt");
    printAt(canvas, 30, 160, "Auffängerstrom Ia ");

    // Each segment reaches back to entry u - 1, so the loop starts one past the first drawn entry.
    for (std::size_t u = kFirstDrawnEntry + 1; u <= kLastDrawnEntry; ++u)
        canvas.drawLine(plot.entryX(u), plot.y(currents[u]), plot.entryX(u - 1), plot.y(currents[u - 1]));

    if (STUF > 1)
        printAt(canvas, 30, 10, "Eine schönere Kurve erhalten Sie bei 1V-Schritten");
}

} // namespace tamrel
