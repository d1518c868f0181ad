// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Values the menu window keeps for the whole program; the simulation window reads them while the
// menu is closed. Empty values read as 0.

namespace tamrel {

struct MenuState {
    int E9 = 0;       // chosen mode: 0 = a (one Ub), 1 = b (Ub stepped)
    int ZZZ = 0;      // cleared at each choice
    double DTT = 0.0; // calibration time in seconds, never 0 once the menu has loaded
    int Z10 = 0;      // 1 = calibrated since the last mode choice
};

// A mode is chosen in the menu: the mode is kept, and the menu's next load calibrates again.
inline void chooseMode(MenuState& state, int mode)
{
    state.E9 = mode;
    state.Z10 = 0;
    state.ZZZ = 0;
}

// The simulation window's flags, shared by its handlers and the running Start handler.
struct WindowFlags {
    int HH = 0;   // 1 = again requested
    int HALT = 0; // -1 = the window is being left
};

} // namespace tamrel
