// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration and the busy wait of the region-1 steps, on scripted clocks: the pace a step keeps
// from one shown point to the next, whatever the calibration measured and whatever the pumps cost.

#include "controller_rig.h"
#include "menu_state.h"
#include "pacing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

// ---- the calibration ------------------------------------------------------------------------------

// Gives its readings in turn and notes, at each look, how many passes the calibration has counted.
class ReadingsClock final : public Clock {
public:
    explicit ReadingsClock(std::vector<double> readings) : m_readings(std::move(readings)) {}
    double secondsSinceMidnight() override { return 0.0; }
    double monotonicSeconds() override
    {
        passesAtLook.push_back(calibrationPasses());
        const double t = m_readings.at(m_next);
        m_next = std::min(m_next + 1, m_readings.size() - 1);
        return t;
    }
    std::vector<long> passesAtLook;

private:
    std::vector<double> m_readings;
    std::size_t m_next = 0;
};

struct CalibrationCase {
    const char* name;
    double t1;
    double t2;
    double DTT;
};

void PrintTo(const CalibrationCase& c, std::ostream* os) { *os << c.name; }

class Calibration : public ::testing::TestWithParam<CalibrationCase> {};

TEST_P(Calibration, IsTheDifferenceOfTheTwoReadingsInSinglePrecision)
{
    const auto& c = GetParam();
    ReadingsClock clock({c.t1, c.t2});
    EXPECT_EQ(measureCalibration(clock), c.DTT);
    EXPECT_EQ(clock.passesAtLook.size(), 2U);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, Calibration,
    ::testing::Values(CalibrationCase{"EqualReadingsFallBack", 1234.5, 1234.5, 0.2},
                      CalibrationCase{"Exact", 100.0, 100.25, 0.25},
                      // 0.1 has no exact float: the double difference would be 0.1 itself.
                      CalibrationCase{"RoundedToFloat", 0.0, 0.1, static_cast<double>(0.1F)},
                      CalibrationCase{"TinyButNotZero", 5000.0, 5000.0 + 1.0e-9,
                                      static_cast<double>(static_cast<float>((5000.0 + 1.0e-9) - 5000.0))},
                      CalibrationCase{"BackwardsStaysNegative", 86399.75, 0.25, -86399.5}),
    [](const auto& info) { return std::string(info.param.name); });

// A fresh program has not calibrated: the menu's first load runs the calibration (Z10 is 1 only after it).
TEST(CalibrationLoop, AFreshMenuStateAsksForIt)
{
    EXPECT_NE(MenuState{}.Z10, 1);
}

TEST(CalibrationLoop, RunsEveryPassBetweenTheTwoReadings)
{
    // Twice: the second calibration starts from nothing again, not from the first one's count.
    for (int calibration = 1; calibration <= 2; ++calibration) {
        ReadingsClock clock({10.0, 10.004});
        measureCalibration(clock);
        ASSERT_EQ(clock.passesAtLook.size(), 2U);
        EXPECT_EQ(clock.passesAtLook[0], 0) << "no pass before the first reading, calibration " << calibration;
        EXPECT_EQ(clock.passesAtLook[1], 100000)
            << "all passes before the second reading, calibration " << calibration;
        EXPECT_EQ(calibrationPasses(), 100000);
    }
}

// The menu's load: which states measure, and what DTT and Z10 are afterwards.
struct LoadCase {
    const char* name;
    MenuState before;
    double measured; // what the calibration gives, when it is asked
    int calibrations;
    double DTT;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class MenuLoadCalibration : public ::testing::TestWithParam<LoadCase> {};

TEST_P(MenuLoadCalibration, MeasuresOnlyAfterAChoiceAndNeverLeavesDTTAtZero)
{
    const auto& c = GetParam();
    MenuState state = c.before;
    int calls = 0;
    calibrateIfNeeded(state, [&] {
        ++calls;
        return c.measured;
    });
    EXPECT_EQ(calls, c.calibrations);
    EXPECT_EQ(state.DTT, c.DTT);
    EXPECT_EQ(state.Z10, 1);
    EXPECT_EQ(state.E9, c.before.E9);
    EXPECT_EQ(state.ZZZ, c.before.ZZZ);
}

INSTANTIATE_TEST_SUITE_P(
    States, MenuLoadCalibration,
    ::testing::Values(LoadCase{"ProgramStart", MenuState{}, 0.004, 1, 0.004},
                      LoadCase{"AfterAChoice", MenuState{1, 0, 0.004, 0}, 0.03, 1, 0.03},
                      LoadCase{"AlreadyCalibrated", MenuState{1, 0, 0.004, 1}, 0.03, 0, 0.004},
                      LoadCase{"MeasuredZeroFallsBack", MenuState{0, 0, 0.5, 0}, 0.0, 1, 0.2},
                      LoadCase{"ZeroWithoutMeasuringFallsBack", MenuState{0, 0, 0.0, 1}, 0.03, 0, 0.2},
                      LoadCase{"AcrossMidnightStaysNegative", MenuState{}, -86399.5, 1, -86399.5}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the wait's length ------------------------------------------------------------------------

TEST(WaitSeconds, KeepTheFormulasPaceWhateverTheCalibrationMeasured)
{
    // A quiet machine, a busy moment during the calibration (ten and a hundred times slower), the
    // fallback, and the tests' calibration.
    for (const double DTT : {0.002, 0.02, 0.2, 0.5}) {
        for (const int v : {20, 50, 100}) {
            const double seconds = waitSeconds(waitCount(DTT, v), DTT);
            // floor(50 / DTT) loses less than one pass per scroll unit.
            EXPECT_LE(seconds, v / 4000.0 + 1e-15) << "DTT " << DTT << ", v " << v;
            EXPECT_GT(seconds, v / 4000.0 * (1.0 - DTT / 50.0)) << "DTT " << DTT << ", v " << v;
        }
    }
}

// Each pass lasts DTT / 200,000 s, from a single pass on.
TEST(WaitSeconds, OfSomePasses)
{
    const struct {
        std::int64_t MDELAY;
        double DTT;
        double seconds;
    } cases[] = {
        {1, 0.2, 1.0e-6},
        {2, 0.2, 2.0e-6},
        {12500, 0.2, 0.0125},
        {1, 0.002, 1.0e-8},
        {0, 0.2, 0.0},
        {-1, 0.2, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(waitSeconds(c.MDELAY, c.DTT), c.seconds) << c.MDELAY << " passes at DTT " << c.DTT;
}

TEST(WaitSeconds, NothingToWait)
{
    // A calibration across midnight, and one so slow that floor(50 / DTT) is 0.
    for (const double DTT : {-0.3, -86399.5, 1.0e6})
        for (const int v : {20, 50, 100})
            EXPECT_EQ(waitSeconds(waitCount(DTT, v), DTT), 0.0) << "DTT " << DTT << ", v " << v;
}

// ---- the spin ---------------------------------------------------------------------------------

// Every look moves the clock on by one tick, as a spin's looks take real time; a pause moves it on by
// its length and by how late the processor came back; a test moves it on by what the drawing and the
// pumps cost.
class ScriptedClock final : public Clock {
public:
    static constexpr double kTick = 1.0e-5;
    double secondsSinceMidnight() override { return 36000.25; }
    double monotonicSeconds() override
    {
        ++looks;
        return now += kTick;
    }
    void pause(double seconds) override
    {
        now += seconds + lateWake;
        pauseEnds.push_back(now);
    }
    double now = 500.0;
    long looks = 0;
    double lateWake = 0.0;
    std::vector<double> pauseEnds;
};

constexpr double kMs = 1.0e-3;

struct Step {
    double costBefore; // the pump, the drawing, the Kurz-Halt since the previous wait
    double seconds;    // this step's wait
    double lateWake = 0.0; // how late the processor comes back from this wait's pause
};

struct SpinCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<double> ends; // when each wait returns, from the end of the first one
};

void PrintTo(const SpinCase& c, std::ostream* os) { *os << c.name; }

class Spin : public ::testing::TestWithParam<SpinCase> {};

TEST_P(Spin, EndsOneStepAfterThePreviousWaitEnded)
{
    const auto& c = GetParam();
    ScriptedClock clock;
    StepPacer pacer;
    std::vector<double> ends;
    for (const Step& s : c.steps) {
        clock.now += s.costBefore;
        clock.lateWake = s.lateWake;
        pacer.wait(clock, s.seconds);
        ends.push_back(clock.now);
    }
    ASSERT_EQ(ends.size(), c.ends.size());
    for (std::size_t i = 0; i < ends.size(); ++i)
        EXPECT_NEAR(ends[i] - ends[0], c.ends[i], 5 * ScriptedClock::kTick) << "wait " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Deadlines, Spin,
    ::testing::Values(
        // The first wait has nothing to follow: it returns at once.
        SpinCase{"Steady", {{0, 12.5 * kMs}, {kMs, 12.5 * kMs}, {kMs, 12.5 * kMs}, {kMs, 12.5 * kMs}},
                 {0, 12.5 * kMs, 25 * kMs, 37.5 * kMs}},
        // A slow pump or drawing comes out of the next wait, not on top of it.
        SpinCase{"SlowPumpShortensTheWait",
                 {{0, 12.5 * kMs}, {kMs, 12.5 * kMs}, {11 * kMs, 12.5 * kMs}, {0.1 * kMs, 12.5 * kMs}},
                 {0, 12.5 * kMs, 25 * kMs, 37.5 * kMs}},
        // A step that came late (a long pump, a hold, the way behind the grid) does not wait, and the
        // next keeps the pace from there instead of catching up.
        SpinCase{"LateStepKeepsThePaceFromThere",
                 {{0, 12.5 * kMs}, {kMs, 12.5 * kMs}, {30 * kMs, 12.5 * kMs}, {kMs, 12.5 * kMs}},
                 {0, 12.5 * kMs, 42.5 * kMs, 55 * kMs}},
        // A wait that got the processor back late (2.1 ms after its pause, 2 ms past the deadline)
        // ends late; the next is not cut short for it.
        SpinCase{"PauseEndingLate",
                 {{0, 12.5 * kMs}, {kMs, 12.5 * kMs}, {kMs, 12.5 * kMs, 2.1 * kMs}, {kMs, 12.5 * kMs}},
                 {0, 12.5 * kMs, 27 * kMs, 39.5 * kMs}},
        SpinCase{"NewLengthAtTheNextStep",
                 {{0, 12.5 * kMs}, {kMs, 12.5 * kMs}, {kMs, 25 * kMs}, {kMs, 5 * kMs}},
                 {0, 12.5 * kMs, 37.5 * kMs, 42.5 * kMs}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Spin, RestsUntilATenthOfAMillisecondBeforeTheDeadline)
{
    ScriptedClock clock;
    StepPacer pacer;
    pacer.wait(clock, 12.5 * kMs);
    std::vector<double> deadlines;
    for (int i = 0; i < 3; ++i) {
        deadlines.push_back(clock.now + 12.5 * kMs);
        clock.now += 2 * kMs;
        pacer.wait(clock, 12.5 * kMs);
    }
    ASSERT_EQ(clock.pauseEnds.size(), deadlines.size());
    for (std::size_t i = 0; i < deadlines.size(); ++i)
        EXPECT_NEAR(clock.pauseEnds[i], deadlines[i] - 0.1 * kMs, 0.2 * ScriptedClock::kTick) << "wait " << i;
    // The spin after each pause looks about a tenth of a millisecond's worth of ticks, not the whole wait's.
    EXPECT_LT(clock.looks, 4 + 3 * static_cast<long>(0.15 * kMs / ScriptedClock::kTick));

    // Within a tenth of a millisecond of the deadline there is no pause, only the spin.
    const auto pauses = clock.pauseEnds.size();
    clock.now += 12.45 * kMs;
    pacer.wait(clock, 12.5 * kMs);
    EXPECT_EQ(clock.pauseEnds.size(), pauses);
}

TEST(Spin, NothingToWaitLooksAtNoClock)
{
    ScriptedClock clock;
    StepPacer pacer;
    for (const double seconds : {0.0, -0.01})
        pacer.wait(clock, seconds);
    EXPECT_EQ(clock.looks, 0);
}

// ---- the browser's wait: the steps of one frame drawn together -----------------------------------

// The browser's frames come every 1/60 s on the scripted clock; a frame may come late by what the
// script says. Every step costs what the script says before its wait (the drawing, the pump, a hold).
struct FrameRun {
    static constexpr double kFrame = 1.0 / 60.0;
    ScriptedClock clock;
    std::function<double(int)> frameLate = [](int) { return 0.0; }; // by frame number
    int frames = 0;
    std::vector<double> drawn; // when each step's wait returned: its point is drawn then
    FramePacer pacer{clock, [this] {
                         const double origin = 500.0;
                         const double k = std::floor((clock.now - origin) / kFrame) + 1.0;
                         clock.now = origin + k * kFrame + frameLate(frames);
                         ++frames;
                     }};

    void steps(int n, double seconds, const std::function<double(int)>& costBefore = [](int) { return 0.0; })
    {
        for (int i = 0; i < n; ++i) {
            clock.now += costBefore(static_cast<int>(drawn.size()));
            pacer.wait(seconds);
            drawn.push_back(clock.now);
        }
    }
    // Steps drawn in [from, from + length).
    int drawnWithin(double from, double length) const
    {
        int n = 0;
        for (const double t : drawn)
            n += t >= from && t < from + length ? 1 : 0;
        return n;
    }
};

struct FrameCase {
    const char* name;
    double seconds;                            // the step
    std::function<double(int)> frameLate;      // how late each frame comes
    double latest;                             // the latest of them
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class StepsOfAFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(StepsOfAFrame, DrawnTogetherAtTheFrameAndAtThePacePerSecond)
{
    const auto& c = GetParam();
    FrameRun run;
    run.frameLate = c.frameLate;
    const int n = static_cast<int>(std::lround(4.0 / c.seconds));
    run.steps(n, c.seconds);
    const double first = run.drawn.front();
    // The browser got its turn about once a frame, not once a step, and at every frame it could paint:
    // a wait that only looks at the clock would show nothing until the run ends.
    EXPECT_LE(run.frames, static_cast<int>(4.0 / FrameRun::kFrame) + 2);
    EXPECT_GE(run.frames, static_cast<int>(4.0 / (FrameRun::kFrame + c.latest)) - 2);
    for (int i = 0; i < n; ++i) {
        const double due = first + i * c.seconds;
        // Never more than a frame early; and while the frames come on time, never late.
        ASSERT_GE(run.drawn[i], due - FrameRun::kFrame - 1e-9) << "step " << i;
        if (c.latest == 0.0) {
            ASSERT_LE(run.drawn[i], due + 0.1 * kMs) << "step " << i;
        }
    }
    // In every second as many steps as the pace asks for, give or take those of a frame (and of a
    // late frame's delay, at the second's edge).
    const double slack = (FrameRun::kFrame + c.latest) / c.seconds + 1.0;
    for (int k = 0; k < 3; ++k) {
        const int counted = run.drawnWithin(first + k, 1.0);
        EXPECT_GE(counted, 1.0 / c.seconds - slack) << "second " << k;
        EXPECT_LE(counted, 1.0 / c.seconds + slack) << "second " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, StepsOfAFrame,
    ::testing::Values(
        // Scroll value 20: three or four steps a frame.
        FrameCase{"FastStepsShareFrames", 5 * kMs, [](int) { return 0.0; }, 0.0},
        // Scroll value 66: a step a little shorter than a frame, so over the run the steps fall due at
        // every moment of a frame, also just before the next one.
        FrameCase{"StepsJustShorterThanAFrame", 16.5 * kMs, [](int) { return 0.0; }, 0.0},
        // Scroll value 100: a step lasts longer than a frame; each waits for its own frame.
        FrameCase{"SlowStepsWaitForTheirFrame", 25 * kMs, [](int) { return 0.0; }, 0.0},
        // A busy machine: every fourth frame comes 40 ms late; the steps that fell due meanwhile are
        // drawn at the next frame, so every second still holds its steps.
        FrameCase{"LateFramesAreCaughtUp", 5 * kMs, [](int k) { return k % 4 == 3 ? 40 * kMs : 0.0; }, 40 * kMs},
        FrameCase{"LateFramesAtSlowSteps", 12.5 * kMs, [](int k) { return k % 5 == 2 ? 60 * kMs : 0.0; }, 60 * kMs}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StepsOfAFrame, NeitherAHoldNorALongStallIsRacedThrough)
{
    for (const bool hold : {true, false}) {
        SCOPED_TRACE(hold ? "a Kurz-Halt of 300 ms between two steps" : "a frame 5 s late (a hidden page)");
        FrameRun run;
        run.steps(100, 5 * kMs);
        if (hold) {
            run.steps(1, 5 * kMs, [](int) { return 300 * kMs; });
        } else {
            run.frameLate = [late = run.frames](int k) { return k == late ? 5.0 : 0.0; };
            run.steps(1, 5 * kMs);
            run.steps(3, 5 * kMs);
        }
        const double after = run.drawn.back();
        run.steps(100, 5 * kMs);
        // From there at the pace, not a burst of the steps the pause would have held.
        EXPECT_LE(run.drawnWithin(after, 50 * kMs), 16);
        EXPECT_GE(run.drawnWithin(after, 50 * kMs), 8);
    }
}

// A frame late by less than FramePacer::kCatchUpSeconds (a busy machine): the steps that fell due
// meanwhile are drawn together at it, so the run keeps its pace per second; later than that (a page
// hidden for a while), the run goes on from there at the pace.
TEST(StepsOfAFrame, ALateFrameIsCaughtUpForTwoSecondsOnly)
{
    const struct {
        double late;
        bool caughtUp;
    } cases[] = {{1.5, true}, {2.5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.late) + " s late");
        FrameRun run;
        run.steps(100, 5 * kMs);
        run.frameLate = [late = run.frames, by = c.late](int k) { return k == late ? by : 0.0; };
        run.steps(static_cast<int>(c.late / (5 * kMs)) + 100, 5 * kMs);
        // Caught up: the steps of the late time at once, at the late frame (the longest pause).
        std::size_t resumed = 1;
        for (std::size_t i = 1; i < run.drawn.size(); ++i)
            if (run.drawn[i] - run.drawn[i - 1] > run.drawn[resumed] - run.drawn[resumed - 1])
                resumed = i;
        ASSERT_GE(run.drawn[resumed] - run.drawn[resumed - 1], c.late);
        const int burst = run.drawnWithin(run.drawn[resumed], 2 * FrameRun::kFrame);
        if (c.caughtUp)
            EXPECT_GE(burst, c.late / (5 * kMs) - 10);
        else
            EXPECT_LE(burst, 16);
    }
}

TEST(StepsOfAFrame, NothingToWaitNeitherLooksNorYields)
{
    FrameRun run;
    for (const double seconds : {0.0, -0.01})
        run.pacer.wait(seconds);
    EXPECT_EQ(run.clock.looks, 0);
    EXPECT_EQ(run.frames, 0);
}

// ---- the pace through the Start handler -------------------------------------------------------

// A mode-a run on the scripted services, the clock moved on by what each pump costs. Notes the moment
// of every pump after the first run scene and whether the last point drawn before it was blue.
struct PacedRun : BasicControllerRig<ScriptedClock> {
    struct Shown {
        double at;
        bool regionOne;
    };
    std::vector<Shown> pumps;
    double pumpCost = 0.0;
    std::function<void(int)> atRunPump; // called at every pump after the first run scene

    explicit PacedRun(int speed)
    {
        menu.DTT = 0.2;
        dialogs.answers = {"10.5", "2", "0"};
        pump.everyPump = [this, speed](int n) {
            if (n == kFirstScenePump)
                controls.speed = speed;
            if (n <= kFirstScenePump)
                return;
            clock.now += pumpCost;
            pumps.push_back({clock.now, lastPointColour() == kBlue});
            if (atRunPump)
                atRunPump(n);
        };
    }

    // From one region-1 point shown to the next of the same electron.
    std::vector<double> regionOneIntervals() const
    {
        std::vector<double> out;
        for (std::size_t i = 1; i < pumps.size(); ++i)
            if (pumps[i - 1].regionOne && pumps[i].regionOne)
                out.push_back(pumps[i].at - pumps[i - 1].at);
        return out;
    }
};

struct PaceCase {
    const char* name;
    double DTT;
    int speed;
    double pumpCost;
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class PaceThroughTheHandler : public ::testing::TestWithParam<PaceCase> {};

TEST_P(PaceThroughTheHandler, EveryRegionOneStepLastsSpeedOver4000Seconds)
{
    const auto& c = GetParam();
    PacedRun run(c.speed);
    run.menu.DTT = c.DTT;
    run.pumpCost = c.pumpCost;
    run.click();

    ASSERT_EQ(run.controller.phase(), Phase::RunShown);
    const auto intervals = run.regionOneIntervals();
    ASSERT_GT(intervals.size(), 100U);
    const double step = waitSeconds(waitCount(c.DTT, c.speed), c.DTT);
    ASSERT_NEAR(step, c.speed / 4000.0, c.speed / 4000.0 * 1e-3);
    for (std::size_t i = 0; i < intervals.size(); ++i)
        ASSERT_NEAR(intervals[i], step, 2 * ScriptedClock::kTick) << "interval " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Calibrations, PaceThroughTheHandler,
    ::testing::Values(PaceCase{"QuietCalibration", 0.002, 50, 0.0},
                      PaceCase{"BusyCalibration", 0.02, 50, 0.0},
                      PaceCase{"Fallback", 0.2, 50, 0.0},
                      // The wait takes in the pump: from one shown point to the next stays one step.
                      PaceCase{"PumpCostsTenMilliseconds", 0.002, 50, 10 * kMs},
                      PaceCase{"Slowest", 0.002, 100, 3 * kMs}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaceThroughTheHandlerAtTwenty, WaitsWithoutShowingRegionOne)
{
    // At 20 region 1 pumps nothing: each step's wait follows the previous one directly, so the whole
    // run's region 1 lasts one step per point but the first (it has no wait before it).
    PacedRun run(20);
    const double start = run.clock.now;
    run.click();

    ASSERT_EQ(run.controller.phase(), Phase::RunShown);
    std::size_t steps = 0;
    for (const auto& c : run.canvas.callsOf(DrawCall::Kind::Point))
        steps += c.colour == kBlue;
    ASSERT_GT(steps, 100U);
    EXPECT_EQ(run.regionOneIntervals().size(), 0U);
    // Region 2 costs nothing here, so every step after the first waits its whole 5 ms.
    const double region1 = run.clock.now - start;
    EXPECT_GE(region1, static_cast<double>(steps - 1) * 0.005);
    EXPECT_LE(region1, static_cast<double>(steps - 1) * 0.005 + static_cast<double>(steps) * 3 * ScriptedClock::kTick);
}

struct NoWaitCase {
    const char* name;
    double DTT;
    int speed;
};

void PrintTo(const NoWaitCase& c, std::ostream* os) { *os << c.name; }

class NoWait : public ::testing::TestWithParam<NoWaitCase> {};

TEST_P(NoWait, TheRunNeverLooksAtTheClock)
{
    const auto& c = GetParam();
    PacedRun run(c.speed);
    run.menu.DTT = c.DTT;
    run.click();
    ASSERT_EQ(run.controller.phase(), Phase::RunShown);
    EXPECT_EQ(run.clock.looks, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoWait,
                         ::testing::Values(NoWaitCase{"BelowTwenty", 0.2, 19},
                                           NoWaitCase{"CalibratedAcrossMidnight", -0.3, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaceThroughTheHandlerWhenMoved, NewScrollValueAtTheNextStep)
{
    PacedRun run(50);
    run.menu.DTT = 0.002;
    std::size_t movedAfter = 0;
    run.atRunPump = [&](int) {
        // Moved during the 40th region-1 pump: the step after it is the first at 100.
        if (!movedAfter && run.pumps.size() == 40) {
            EXPECT_TRUE(run.pumps.back().regionOne);
            run.controls.speed = 100;
            movedAfter = run.pumps.size();
        }
    };
    run.click();

    ASSERT_EQ(movedAfter, 40U);
    ASSERT_TRUE(run.pumps[40].regionOne);
    EXPECT_NEAR(run.pumps[39].at - run.pumps[38].at, 0.0125, 2 * ScriptedClock::kTick);
    EXPECT_NEAR(run.pumps[40].at - run.pumps[39].at, 0.025, 2 * ScriptedClock::kTick);
}

TEST(PaceThroughTheHandlerWhenHeld, TheStepAfterAKurzHaltLastsOneStep)
{
    PacedRun run(50);
    run.menu.DTT = 0.002;
    run.atRunPump = [&](int) {
        if (run.pumps.size() == 30)
            run.controls.held = true;
    };
    // Each look at the events while held sleeps half a second; released at the fourth.
    for (int n = 1; n <= 4; ++n)
        run.pump.atWait(n, [&run, n] {
            run.clock.now += 0.5;
            if (n == 4)
                run.controls.held = false;
        });
    run.click();

    ASSERT_EQ(run.pump.waits(), 4);
    ASSERT_TRUE(run.pumps[29].regionOne && run.pumps[30].regionOne && run.pumps[31].regionOne);
    // The hold: the run stood still for two seconds after the 30th point was shown.
    EXPECT_NEAR(run.pumps[30].at - run.pumps[29].at, 2.0, 2 * ScriptedClock::kTick);
    // Then the pace again, with no steps hurried to make the hold up.
    EXPECT_NEAR(run.pumps[31].at - run.pumps[30].at, 0.0125, 2 * ScriptedClock::kTick);
    EXPECT_NEAR(run.pumps[32].at - run.pumps[31].at, 0.0125, 2 * ScriptedClock::kTick);
}

} // namespace
