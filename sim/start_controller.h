// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Start button's handler: a small state machine that runs for each click of cmdStart, asks for the
// run's values, paces and runs the electrons, and (mode b) sweeps Ub and draws the current curve. It
// keeps its state from click to click for as long as the simulation window lives.

#include "electron_model.h"
#include "menu_state.h"
#include "pacing.h"
#include "sim_controls.h"
#include "voltage_sweep.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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
    // Has a screen reader speak the text, without taking the focus from where the user is. Empty:
    // nobody listens.
    std::function<void(const std::string&)> announce = {};
};

// The Start button's captions: the accelerator mark goes with the first click and comes back when the
// help box has been closed.
inline constexpr const char* kStartCaption = "&Weiter";
inline constexpr const char* kStartCaptionRunning = "Weiter";

// Where the next click continues.
enum class Phase {
    Fresh = 0,     // new window instance
    RunShown = 8,  // a mode-a run has ended
    Preparing = 9, // mode a: the canvas is being prepared; mode b: the curve is being drawn
    CurveShown = 10,
};

// One of the four parameter dialogs: its texts and the inclusive range of valid answers.
struct ParameterDialog {
    const char* prompt;
    const char* title;
    const char* defaultAnswer;
    double lowest;
    double highest;
};

namespace parameter {
extern const ParameterDialog kStep; // D1, mode b
extern const ParameterDialog kUB;   // D2, mode a
extern const ParameterDialog kUG;   // D3
extern const ParameterDialog kSE;   // D4
inline constexpr int kLeftTwips = 4100;
inline constexpr int kTopTwips = 6500;
} // namespace parameter

class StartController {
public:
    explicit StartController(StartServices services);
    // The step waiter refers to this object.
    StartController(const StartController&) = delete;
    StartController& operator=(const StartController&) = delete;

    // A click that arrives while the handler runs (inside one of its own pumps) is dropped.
    void onStartClick();
    // The help box has been closed: the caption gets its accelerator mark back.
    void helpClosed();

    Phase phase() const { return m_phase; }
    const RunRecord& run() const { return m_run; }
    const CurrentArray& currents() const { return m_IAR; }
    const EntryVolts& entryVolts() const { return m_entryVolts; }
    double step() const { return m_STUF; }
    // True while a click is being handled (the handler pumps events inside itself).
    bool busy() const { return m_busy; }

    // The busy wait of a region-1 step, given the count MDELAY. Tests put a recorder here; the program
    // keeps the pacer, which waits on the clock until the step has lasted MDELAY passes of DTT / 200,000 s.
    using StepWaiter = std::function<void(std::int64_t MDELAY)>;
    void setStepWaiter(StepWaiter waiter);

private:
    class Hooks;

    // Where the handler continues within one click.
    enum class Next {
        FirstClick,     // caption, seed and the intro
        ParameterEntry, // the dialogs, then a cleared canvas and a prepared run
        RunStart,       // the scene, a pump, the run and what follows its end
        AfterRun,       // a click after a mode-a count, or the end of a sweep
        ClearForNext,   // a cleared canvas, then the dialogs (mode a) or the curve (mode b)
        Return,
    };

    bool modeB() const { return m_E9 == 1; }
    bool windowLeft() const { return m_s.flags.HALT == -1; }

    Next firstClick();
    Next enterParameters();
    Next startRun();
    Next afterRun();
    Next clearForNext();
    Next sweepStep();
    Next drawCurve();
    Next leave();

    // Asks until the answer is valid; nothing for an empty answer.
    std::optional<double> ask(const ParameterDialog& dialog);
    // HH = 1: clears it and enables Start; true when the handler should ask for new values.
    bool takeAgainRequest();
    void announce(const std::string& text) const;
    // A pump inside the run, held while the user keeps the mouse on the scroll bar; true when left.
    bool pumpDuringRun();
    void waitOneStep();
    StepWaiter pacedWait();

    StartServices m_s;
    int m_E9 = 0;
    double m_DTT = 0.0;
    Phase m_phase = Phase::Fresh;
    double m_STUF = 0.0;
    RunRecord m_run;
    CurrentArray m_IAR{};
    EntryVolts m_entryVolts = noEntryVolts();
    bool m_busy = false;
    // Lives with the window instance: every visit starts its pace afresh.
    StepPacer m_pacer;
    StepWaiter m_waiter;
};

} // namespace tamrel
