// SPDX-License-Identifier: GPL-3.0-or-later
#include "voltage_sweep.h"

#include <cmath>

#include <limits>

namespace tamrel {

std::optional<std::size_t> currentIndex(double UB)
{
    // nearbyint rounds halves to even under the default rounding mode, which nothing here changes.
    const double k = std::nearbyint(UB);
    if (!(k >= 0.0 && k < static_cast<double>(CurrentArray{}.size())))
        return std::nullopt;
    return static_cast<std::size_t>(k);
}

EntryVolts noEntryVolts()
{
    EntryVolts volts;
    volts.fill(std::numeric_limits<double>::quiet_NaN());
    return volts;
}

void drawCurrentCurve(Canvas& canvas, const CurrentArray& currents, const RunRecord& run, double STUF)
{
    using plot::kX0;
    using plot::kY0;
    constexpr double perVolt = plot::kUnitsPerVolt;

    printAt(canvas, 20, 50, {PrintItem::textItem("Stoßerwartung SE = "), PrintItem::numberItem(run.SE)});
    printAt(canvas, 20, 70, {PrintItem::textItem("Gegenspannung Ug = "), PrintItem::numberItem(run.UG)});
    printAt(canvas, 20, 100,
            "Im Realexperiment steigt Ia wegen des in Röhren üblichen Anlaufstroms stetig an.");
    printAt(canvas, 20, 120,
            "Da dies hier unwesentlich ist, wird es nicht simuliert; auch nicht die Kontaktspannung K-A.");

    canvas.drawLine(kX0, kY0, kX0, 170);
    canvas.drawLine(kX0, kY0, 400, kY0);

    // Every volt, every 5 V and every 10 V a longer tick.
    for (int k = 0; k <= 35; ++k)
        canvas.drawLine(kX0 + perVolt * k, kY0, kX0 + perVolt * k, kY0 + 5);
    for (int k = 0; k <= 35; k += 5)
        canvas.drawLine(kX0 + perVolt * k, kY0, kX0 + perVolt * k, kY0 + 10);
    for (int k = 0; k <= 30; k += 10)
        canvas.drawLine(kX0 + perVolt * k, kY0, kX0 + perVolt * k, kY0 + 15);

    for (int k = 0; k <= 35; k += 5)
        printAt(canvas, perVolt * k + 24, kY0 + 14, {PrintItem::numberItem(k)});

    printAt(canvas, 100, kY0 + 30, "Beschleunigungsspanunung Ub in Volt");
    printAt(canvas, 30, 160, "Auffängerstrom Ia ");

    // Entry u is drawn at X0 + 8 (u - 2): the count stored after the run at m volts stands above the
    // tick m - 1, and the first segment ends left of the axis at entry 1, which no sweep writes.
    for (std::size_t u = kFirstDrawnEntry + 1; u <= kLastDrawnEntry; ++u) {
        const double x = kX0 + perVolt * static_cast<double>(u) - 16;
        canvas.drawLine(x, kY0 - currents[u], x - perVolt, kY0 - currents[u - 1]);
    }

    if (STUF > 1)
        printAt(canvas, 30, 10, "Eine schönere Kurve erhalten Sie bei 1V-Schritten");
}

} // namespace tamrel
