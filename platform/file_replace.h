// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing a file so that afterwards it holds either all of the new bytes or exactly what it held
// before: on a nearly full USB stick a picture must not end up as a stump under the name of a good
// one. The bytes go to a new file beside the target, are forced to the disk and checked by their
// size, and only then take the target's name in one rename. Every step's failure is kept with the
// system's error number, so the user can be told why.

#include <string>
#include <string_view>

namespace tamrel {

// 0 when the file at path (the file a symbolic link there points to) now holds exactly bytes.
// Otherwise the error number of the step that failed; the file is then as it was (or still missing)
// and nothing else is left in its folder. An existing file keeps its permissions; a file the user
// may not write is not replaced, although its folder would allow it.
int replaceFileWhole(const std::string& path, std::string_view bytes);

// Why a file could not be written, for the user (UTF-8): a full disk or a used-up quota in the
// program's own German words; anything else in the system's own words, in German where the system
// has a German locale installed, in the user's locale otherwise.
std::string writeFailureReason(int error);

} // namespace tamrel
