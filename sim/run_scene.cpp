// SPDX-License-Identifier: GPL-3.0-or-later
#include "run_scene.h"

#include "random_source.h"

namespace tamrel {

namespace {
volatile int g_introSink = 0;
} // namespace

void drawRunScene(Canvas& canvas, const RunRecord& run)
{
    // Double arrow over the acceleration space.
    canvas.drawLine(4, 315, 552, 315);
    canvas.drawLine(4, 315, 12, 310);
    canvas.drawLine(4, 315, 12, 320);
    canvas.drawLine(552, 315, 544, 310);
    canvas.drawLine(552, 315, 544, 320);

    printAt(canvas, 250, 320,
            {PrintItem::textItem(" Ub = "), PrintItem::numberItem(run.UB), PrintItem::textItem(" V ")});
    // The three Ug statements continue one another on the same line.
    printAt(canvas, 570, 320, "Ug=", LineEnd::Stay);
    canvas.print({PrintItem::numberItem(run.UG)}, LineEnd::Stay);
    canvas.print({PrintItem::textItem("V")}, LineEnd::NewLine);

    // The grid as a dotted line; the gap at y = 300 leaves room for the arrow's labels.
    for (int y = 0; y <= 290; y += 10)
        canvas.drawCircle(tube::kGridX, y, 2, kBlue);
    canvas.drawCircle(tube::kGridX, 310, 2, kBlue);
    canvas.drawCircle(tube::kGridX, 320, 2, kBlue);

    canvas.drawBox(1, 1, 4, 320, kRed);     // cathode
    canvas.drawBox(634, 1, 640, 320, kRed); // collector
}

bool drawIntroSweep(Canvas& canvas, const std::function<bool()>& pump)
{
    for (int x = 14; x <= 634; x += 5) {
        canvas.drawCircle(x, 115, 1, kRed);
        if (pump())
            return false;
        // The electron's flight is slowed by a short count of 1,001 passes; the volatile sink keeps an
        // optimising build from dropping it.
        for (int k = 0; k <= 1000; ++k)
            g_introSink = k;
    }
    canvas.setForeColour(kRed);
    printAt(canvas, 150, 95, "fliegendes Elektron");
    canvas.setForeColour(kBlack);
    return true;
}

int drawSampleRun(Canvas& canvas)
{
    RunRecord run;
    prepareRun(run, 10.5, 2.0, 0.3);
    drawRunScene(canvas, run);
    SeededRandom random;
    NoHooks hooks;
    runElectrons(run, canvas, random, hooks);
    return run.IA;
}

} // namespace tamrel
