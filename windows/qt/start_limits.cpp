// SPDX-License-Identifier: GPL-3.0-or-later
#include "start_limits.h"

#include <sys/resource.h>

namespace tamrel {

namespace {

// Raises the soft limit to need where the hard one allows. The limit there is afterwards, or
// RLIM_INFINITY.
rlim_t raiseTo(int resource, rlim_t need)
{
    rlimit limit{};
    // A limit that cannot be read counts as none, so it never stops the start.
    if (::getrlimit(resource, &limit) != 0)
        return RLIM_INFINITY;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= need)
        return limit.rlim_cur;
    // A hard limit below need caps the raise: need 64 under a hard limit of 32 gives 32, which the
    // caller then reports as too low.
    const rlim_t reachable = limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= need ? need : limit.rlim_max;
    // The hard limit goes back unchanged, since an unprivileged process could not raise it again.
    const rlimit raised{reachable, limit.rlim_max};
    return ::setrlimit(resource, &raised) == 0 ? reachable : limit.rlim_cur;
}

constexpr const char* kCannotStart = "Tamrel-Quisbo-Experiment kann nicht starten: ";

} // namespace

// Both limits are tried even when the first falls short, so one start can report two lines.
std::string takeNeededLimits()
{
    std::string why;
    const rlim_t files = raiseTo(RLIMIT_NOFILE, kNeededOpenFiles);
    if (files != RLIM_INFINITY && files < static_cast<rlim_t>(kNeededOpenFiles))
        why += std::string(kCannotStart) + "Es darf nur " + std::to_string(files)
               + " Dateien zugleich offen halten und braucht mindestens " + std::to_string(kNeededOpenFiles)
               + " (Grenze für offene Dateien: ulimit -n).\n";
    constexpr rlim_t kMiB = 1024 * 1024;
    // RLIMIT_AS counts bytes: 1024 MiB are asked for as 1073741824.
    const rlim_t space = raiseTo(RLIMIT_AS, static_cast<rlim_t>(kNeededAddressSpaceMiB) * kMiB);
    // The message rounds down, so a limit one byte short reads as 1023 MiB.
    if (space != RLIM_INFINITY && space < static_cast<rlim_t>(kNeededAddressSpaceMiB) * kMiB)
        why += std::string(kCannotStart) + "Es darf nur " + std::to_string(space / kMiB)
               + " MiB Speicher belegen und braucht mindestens " + std::to_string(kNeededAddressSpaceMiB)
               + " MiB (Grenze für den Adressraum: ulimit -v).\n";
    return why;
}

} // namespace tamrel
