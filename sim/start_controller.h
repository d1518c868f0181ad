#pragma once
// The Start button's handler: a small state machine that runs for each click of cmdStart, asks for the
// run's values, paces and runs the electrons, and (mode b) sweeps Ub and draws the current curve. It
// keeps its state from click to click for as long as the simulation window lives.

#include "electron_model.h"
#include "menu_state.h"

#include <array>
#include <functional>

namespace tamrel {

// Everything the handler reaches outside itself. All references outlive the controller.
struct StartServices {
    Canvas& canvas;
    EventPump& pump;
    Dialogs& dialogs;
    SimControls& controls;
    RandomSource& random;
    Clock& clock;
    const MenuState& menu;
    WindowFlags& flags;
    // The simulation window's leave operation (HALT = -1, unload, back to the menu).
    std::function<void()> leaveToMenu;
};

// Where the next click continues.
enum class Phase {
    Fresh = 0,     // new window instance
    RunShown = 8,  // a mode-a run has ended
    Preparing = 9, // mode a: the canvas is being prepared; mode b: the curve is being drawn
    CurveShown = 10,
};

// Collector counts of a sweep, indexed by the rounded Ub at which they were stored.
using CurrentArray = std::array<int, 61>;

class StartController {
public:
    explicit StartController(StartServices services);

    void onStartClick();

    Phase phase() const { return m_phase; }
    const RunRecord& run() const { return m_run; }
    const CurrentArray& currents() const { return m_IAR; }
    double step() const { return m_STUF; }
    // True while a click is being handled (the handler pumps events inside itself).
    bool busy() const { return m_busy; }

private:
    StartServices m_s;
    int m_E9 = 0;
    double m_DTT = 0.0;
    Phase m_phase = Phase::Fresh;
    double m_STUF = 0.0;
    RunRecord m_run;
    CurrentArray m_IAR{};
    bool m_busy = false;
};

} // namespace tamrel
