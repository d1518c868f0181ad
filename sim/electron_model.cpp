// SPDX-License-Identifier: GPL-3.0-or-later
#include "electron_model.h"

#include <cmath>

namespace tamrel {

void prepareRun(RunRecord& run, double UB, double UG, double SE)
{
    run.UB = UB;
    run.UG = UG;
    run.SE = SE;
    run.DT = tube::kStepSeconds;
    run.EM = tube::kChargeToMass;
    run.KU = run.EM / 550.0; // 550 units from the cathode at x = 4 to the grid
    run.AB = run.KU * run.UB;
    run.VK2 = (2.0 * run.EM) * tube::kInelasticLossEv;
    run.VK = std::sqrt(run.VK2);
    run.X = tube::kStartX;
    run.Y = tube::kFirstRow;
    run.AG = (run.EM / 80.0) * run.UG; // 80 units from the grid to the collector
    run.IA = 0;
    run.V = 0.0;
    run.W = 0;
    run.inelasticCollisions = 0;
}

void restartRunAt(RunRecord& run, double UB)
{
    run.UB = UB;
    run.AB = run.KU * run.UB;
    run.X = tube::kStartX;
    run.Y = tube::kFirstRow;
    run.IA = 0;
    run.V = 0.0;
    run.W = 0;
    run.inelasticCollisions = 0;
}

namespace {

void collide(RunRecord& run, Canvas& canvas, RandomSource& random)
{
    // Elastic jitter: a vertical shift in (-1, +1], no loss of energy.
    run.Y += (0.5 - static_cast<double>(random.next())) * 2.0;
    if (run.V < run.VK)
        return;
    // Inelastic: the electron gives exactly 4.9 eV to the atom and is deflected.
    run.V = std::sqrt(run.V * run.V - run.VK2);
    run.Y += 3.0 * (0.5 - static_cast<double>(random.next()));
    canvas.drawCircle(run.X, run.Y, 4.0, kRed);
    ++run.inelasticCollisions;
}

void nextElectron(RunRecord& run)
{
    run.Y += tube::kRowPitch;
    run.X = tube::kStartX;
    run.V = 0.0;
    run.W = 0;
}

} // namespace

RunOutcome runElectrons(RunRecord& run, Canvas& canvas, RandomSource& random, RunHooks& hooks)
{
    const double dt = static_cast<double>(run.DT);
    for (;;) {
        // Region 1: acceleration space between cathode and grid.
        canvas.drawPoint(run.X, run.Y, kBlue);
        hooks.stepWait();
        run.V += run.AB * dt;
        run.X += run.V * dt;
        const double r = random.next();
        if (r > 1.0 - run.SE)
            collide(run, canvas, random);
        if (hooks.regionOnePump())
            return RunOutcome::Aborted;
        if (run.X <= tube::kGridX) {
            if (hooks.againCheck())
                return RunOutcome::AgainRequested;
            continue;
        }

        // Region 2: counter field between grid and collector.
        for (;;) {
            canvas.drawPoint(run.X, run.Y, kRed);
            run.V -= run.AG * dt;
            run.X += run.V * dt;
            if (run.V < 0.0) {
                ++run.W;
                if (run.W == 1)
                    run.Y -= 1.0; // the way back is drawn one unit above the way out
            }
            if (run.X < tube::kGridX) { // back at the grid: captured, not counted
                nextElectron(run);
                break;
            }
            if (run.Y > tube::kLastRow)
                return RunOutcome::RunEnded;
            if (run.X > tube::kCollectorX) {
                nextElectron(run);
                ++run.IA;
                break;
            }
            if (hooks.regionTwoPump())
                return RunOutcome::Aborted;
        }
    }
}

} // namespace tamrel
