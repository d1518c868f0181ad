// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_clock.h"

#include "accessibility_calls.h"

#include <QTime>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#if defined(__linux__)
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace tamrel {

namespace {

// Asks the kernel to schedule the calling thread in short time slices. On a busy machine a step's pause
// ends by waking the thread while every processor runs another program; with a slice shorter than
// theirs the kernel lets the woken thread run at once instead of after the running program's slice,
// which made about half the late steps beside busy processes. The share of processor time stays
// what it was. Kernels before 6.12 ignore the slice, and a refusal leaves everything as it was.
void askForShortSlices()
{
#if defined(__linux__) && defined(SYS_sched_getattr) && defined(SYS_sched_setattr)
    // The kernel's struct sched_attr up to its period (its first version).
    struct {
        std::uint32_t size;
        std::uint32_t policy;
        std::uint64_t flags;
        std::int32_t nice;
        std::uint32_t priority;
        std::uint64_t runtime;
        std::uint64_t deadline;
        std::uint64_t period;
    } attributes{};
    constexpr std::uint32_t kOrdinaryPolicy = 0; // SCHED_OTHER
    constexpr std::uint64_t kShortestSliceNs = 100'000;
    // Programs started from here get the ordinary slice again.
    constexpr std::uint64_t kResetOnFork = 0x01;
    if (syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0) != 0
        || attributes.policy != kOrdinaryPolicy)
        return;
    attributes.size = sizeof attributes;
    attributes.runtime = kShortestSliceNs;
    attributes.flags |= kResetOnFork;
    syscall(SYS_sched_setattr, 0, &attributes, 0);
#endif
}

} // namespace

double QtClock::secondsSinceMidnight()
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

double QtClock::monotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void QtClock::pause(double seconds)
{
    thread_local const bool shortSlices = (askForShortSlices(), true);
    (void)shortSlices;
    using namespace std::chrono;
    const duration<double> rest(seconds);
    if (!accessibilityActive()) {
        std::this_thread::sleep_for(rest);
        return;
    }
    // A reader listening gets its answers within a millisecond, while the step rests.
    constexpr duration<double> kSlice = milliseconds(1);
    const auto end = steady_clock::now() + duration_cast<steady_clock::duration>(rest);
    for (auto now = steady_clock::now(); now < end; now = steady_clock::now()) {
        answerAccessibilityCalls();
        std::this_thread::sleep_for(std::min<duration<double>>(kSlice, end - now));
    }
}

} // namespace tamrel
