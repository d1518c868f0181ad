// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The whole program as a user meets it: the real printing and print notice, and either the scripted
// dialogs or the program's own Qt dialogs, answered from a timer as a user would answer them.

#include "modal_answerer.h"
#include "program_rig.h"

namespace tamrel::testing {

// The program rig with the real printer; with ownDialogs the program's own Qt dialogs ask.
struct DesktopRig : ProgramRig {
    explicit DesktopRig(bool ownDialogs = false) : ProgramRig({.ownDialogs = ownDialogs, .realPrinter = true}) {}
};

} // namespace tamrel::testing
