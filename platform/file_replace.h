// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing a file so that afterwards it holds either all of the new bytes or exactly what it held
// before: on a nearly full USB stick a picture must not end up as a stump under the name of a good
// one. The bytes go to a new file beside the target, are forced to the disk and checked by their
// size, and only then take the target's name in one step. Every step's failure is kept with the
// system's error number, so the user can be told why.

#include <string>
#include <string_view>

namespace tamrel {

// Beside the system's error numbers (all positive), replaceFileWhole answers these for a name that
// belongs to something other than a file or a folder; that thing is left as it is.
inline constexpr int kNameIsAPipe = -1;
inline constexpr int kNameIsADevice = -2;
inline constexpr int kNameIsASocket = -3;

// 0 when the file at path now holds exactly bytes. Otherwise the error number of the step that
// failed; the file is then as it was (or still missing) and nothing else is left in its folder.
// Only a file is replaced: a folder, a named pipe, a device or a socket at path stays. A symbolic
// link at path (or a chain of them) is followed and the file it leads to is written, made when it
// does not exist yet; the link stays. An existing file keeps its permissions; a file the user may
// not write is not replaced, although its folder would allow it.
//
// The new bytes have no name in the folder until they are complete (an unnamed file, where the file
// system has them), so a save that is killed leaves nothing behind. Where the folder has no unnamed
// files (a FAT stick), a killed save can leave a hidden .tamrel-*.tmp; the next save into that
// folder removes those older than a minute.
int replaceFileWhole(const std::string& path, std::string_view bytes);

// Why a file could not be written, for the user (UTF-8): the failures a save meets (a full disk, a
// read-only stick, a vanished folder, missing permission, a name that is no file, ...) in the
// program's own German words, whatever locales the system has; only a rare rest in the system's
// words, in German where the system has a German locale installed, in the user's locale otherwise.
std::string writeFailureReason(int error);

} // namespace tamrel
