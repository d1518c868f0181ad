// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program needs of the system's limits before it starts: descriptors for its display
// connection, its event loop's wake-up pipes, fonts, the save dialog and the printer; address space
// for Qt's threads and their stacks. Below these Qt does not fail with a word: it crashes when the
// event loop cannot make a pipe, or waits forever for a thread that was never made. Checked before
// the application object and its first thread, so the program can still say why in plain words.

#include <string>

namespace tamrel {

// Descriptors open at once: a whole lesson with the save dialog and printing takes about 25.
inline constexpr long kNeededOpenFiles = 64;
// Address space: a lesson runs in about 500 MiB where the limit is tight (where it is not, the
// threads' reserved arenas take twice that without using it).
inline constexpr long kNeededAddressSpaceMiB = 1024;

// Raises the limits on open files and on address space to what the program needs where they are
// lower but may be raised (a soft limit below its hard one). Empty when the program can start;
// otherwise why it cannot, in German, for its error output.
std::string takeNeededLimits();

} // namespace tamrel
