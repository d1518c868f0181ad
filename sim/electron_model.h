// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run of the tube: electrons leave the cathode one after another, are accelerated towards the
// grid at x = 554 through mercury vapour (region 1), then slowed by the counter voltage on the way to
// the collector (region 2). Each electron's track is drawn while it is computed.
//
// Units: positions in canvas units (640 x 400, y downwards), speeds in canvas units per second of
// simulated time. The scale makes V^2 / (2 EM) the kinetic energy in electronvolts.

#include "platform_services.h"

namespace tamrel {

struct RunRecord {
    double UB = 0.0; // acceleration voltage, V
    double UG = 0.0; // counter voltage, V
    double SE = 0.0; // chance of a collision in one region-1 step
    float DT = 0.0F; // simulated seconds per step; single precision, used at that value
    double EM = 0.0; // charge-to-mass ratio, C/kg
    double KU = 0.0; // region-1 acceleration per volt
    double AB = 0.0; // region-1 acceleration
    double VK2 = 0.0; // speed squared at 4.9 eV
    double VK = 0.0;  // speed at 4.9 eV
    double AG = 0.0;  // region-2 deceleration
    double X = 0.0;
    double Y = 0.0;
    double V = 0.0; // along x; negative on the way back in region 2
    int W = 0;      // turn-around counter of the electron in flight
    int IA = 0;     // electrons counted at the collector
    // Inelastic collisions in this run, each marked by a red circle: the number a listener is told
    // instead of being shown the circles.
    int inelasticCollisions = 0;
};

namespace tube {
inline constexpr double kStartX = 4.0;
inline constexpr double kFirstRow = 20.0;
inline constexpr double kRowPitch = 10.0;
inline constexpr double kGridX = 554.0;
inline constexpr double kCollectorX = 633.0;
inline constexpr double kLastRow = 285.0;
inline constexpr double kInelasticLossEv = 4.9;
inline constexpr double kChargeToMass = 1.76e11;
inline constexpr float kStepSeconds = 5.0e-6F; // 4.9999999e-6 as a float
} // namespace tube

// Energy in eV of an electron moving at speed v.
inline double kineticEnergyEv(const RunRecord& run, double v) { return v * v / (2.0 * run.EM); }

void prepareRun(RunRecord& run, double UB, double UG, double SE);
// Between the runs of a sweep: new acceleration, the first electron back at the cathode.
void restartRunAt(RunRecord& run, double UB);

// The pacing and interruption points of the run loop, supplied by the Start handler.
class RunHooks {
public:
    virtual ~RunHooks() = default;
    virtual void stepWait() = 0;
    virtual bool regionOnePump() = 0; // true: abort
    virtual bool againCheck() = 0;    // true: restart with new values
    virtual bool regionTwoPump() = 0; // true: abort
};

// Hooks that never wait, pump or interrupt: a run becomes a pure computation plus drawing.
class NoHooks : public RunHooks {
public:
    void stepWait() override {}
    bool regionOnePump() override { return false; }
    bool againCheck() override { return false; }
    bool regionTwoPump() override { return false; }
};

enum class RunOutcome {
    RunEnded,       // complete; IA holds the count
    Aborted,        // the window is being left: nothing more may be drawn or changed
    AgainRequested, // new values were asked for during region 1
};

RunOutcome runElectrons(RunRecord& run, Canvas& canvas, RandomSource& random, RunHooks& hooks);

} // namespace tamrel
