// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A screen reader asks the program what is on show through the accessibility bus; Qt hands each call
// to the program as a posted event, which only an event pump delivers. A run pumps between its steps
// and rests inside them, so every call would wait for the next pump, and the reader, which asks one
// thing after another and answers a key only once it has its answers, falls behind: a key it is told
// of too late reaches the program through a timeout, out of step with the other keys.
//
// answerAccessibilityCalls() answers the calls that have arrived, and nothing else: no input, no
// paint, no handler of the program's own. The step waits call it while they rest.

namespace tamrel {

// True while a screen reader (or another assistive program) listens.
bool accessibilityActive();

void answerAccessibilityCalls();

} // namespace tamrel
