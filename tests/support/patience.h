// SPDX-License-Identifier: GPL-3.0-or-later
// How long a wait for a condition may last on a machine that is answering slowly: a bound that suits
// a quiet machine, grown by the load average of the last minute per core this process may run on
// (its CPU affinity), at least 1 and at most 8 times. The bound only says how long a failure takes
// to show; tools/patience.sh and the accessibility probe reckon it the same way.
#pragma once

#include <sched.h>

#include <algorithm>
#include <cstdio>

namespace tamrel::testing {

inline double patience()
{
    double load = 0;
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = 0;
        std::fclose(file);
    }
    cpu_set_t cores;
    const int usable = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
    return std::clamp(load / std::max(usable, 1), 1.0, 8.0);
}

// The bound in milliseconds for a wait that takes at most `milliseconds` on a quiet machine.
inline int patient(int milliseconds) { return static_cast<int>(milliseconds * patience()); }

} // namespace tamrel::testing
