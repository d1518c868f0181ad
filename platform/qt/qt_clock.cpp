// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_clock.h"

#include <QTime>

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
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace tamrel
