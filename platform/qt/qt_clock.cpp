// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_clock.h"

#include "accessibility_calls.h"

#include <QTime>

#include <algorithm>
#include <chrono>
#include <thread>

namespace tamrel {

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
