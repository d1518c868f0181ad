// The pace of a region-1 step: the menu's calibration measures DTT, the Start handler then spins
// floor(50 / DTT) * v + 1 sine passes per step at scroll value v. The calibration is meant to make a step
// last about v / 4000 s on any machine; this prints what it really lasts, for several calibrations.

#include "pacing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

class SteadyClock final : public tamrel::Clock {
public:
    double secondsSinceMidnight() override
    {
        using namespace std::chrono;
        const auto now = system_clock::now();
        return duration<double>(now - floor<days>(now)).count();
    }
    double monotonicSeconds() override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};

// Seconds one step's wait takes, averaged over enough steps to fill about a quarter of a second.
double secondsPerStep(std::int64_t lastK, tamrel::Clock& clock)
{
    int steps = 1;
    for (;;) {
        const double t1 = clock.monotonicSeconds();
        for (int i = 0; i < steps; ++i)
            tamrel::spinSinePasses(lastK);
        const double elapsed = clock.monotonicSeconds() - t1;
        if (elapsed > 0.25 || steps >= (1 << 20))
            return elapsed / steps;
        steps *= 2;
    }
}

} // namespace

int main()
{
    constexpr int kCalibrations = 5;
    constexpr int kSpeeds[] = {20, 50, 100};
    constexpr double kTolerance = 1.5;

    SteadyClock clock;
    std::printf("%-12s %5s %12s %12s %12s %7s %s\n", "DTT (s)", "v", "MDELAY", "wait (s)", "target (s)",
                "ratio", "");
    bool allWithin = true;
    std::vector<double> ratios;
    for (int c = 0; c < kCalibrations; ++c) {
        const double DTT = tamrel::measureCalibration(clock);
        for (const int v : kSpeeds) {
            const std::int64_t lastK = tamrel::waitCount(DTT, v);
            const double wait = secondsPerStep(lastK, clock);
            const double target = v / 4000.0;
            const double ratio = wait / target;
            const bool within = ratio >= 1 / kTolerance && ratio <= kTolerance;
            allWithin = allWithin && within;
            ratios.push_back(ratio);
            std::printf("%-12.6g %5d %12lld %12.6f %12.6f %7.3f %s\n", DTT, v, static_cast<long long>(lastK),
                        wait, target, ratio, within ? "ok" : "OUTSIDE 1/1.5 .. 1.5");
        }
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("ratio min %.3f, median %.3f, max %.3f: %s\n", ratios.front(), ratios[ratios.size() / 2],
                ratios.back(), allWithin ? "all within 1/1.5 .. 1.5" : "some outside 1/1.5 .. 1.5");
    return allWithin ? 0 : 1;
}
