// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fixed picture of the tube that every run is drawn on, and the intro animation of a single
// electron flying across it.

#include "electron_model.h"

#include <functional>

namespace tamrel {

// Arrow, voltage labels, grid and electrodes, in that order. Does not clear the canvas.
void drawRunScene(Canvas& canvas, const RunRecord& run);

// 125 small red circles along row 115, the caption "fliegendes Elektron", fore colour black after.
// pump() is called after each circle; when it returns true (the window is being left) the sweep
// ends at once and nothing more is drawn. Returns false when it ended that way.
bool drawIntroSweep(Canvas& canvas, const std::function<bool()>& pump);

// The run a picture of the program shows where no user chose one (the software centre's screenshot,
// the browser's picture laid beside the desktop's): the run scene and one whole run at Ub 10.5 V,
// Ug 2 V, SE 0.3 from the generator's first state, on a canvas the caller has cleared. Returns its Ia.
int drawSampleRun(Canvas& canvas);

} // namespace tamrel
