// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of a single step, tried from chosen states of the run record: which random number does
// what, where the circle of an inelastic collision stands, and in which order the region-2 step tests
// the turn-back, the capture at the grid, the end of the run and the collector.

#include "electron_model.h"
#include "recording_canvas.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tamrel;
using tamrel::testing::DrawCall;
using tamrel::testing::RecordingCanvas;
using tamrel::testing::ScriptedRandom;
using Kind = DrawCall::Kind;

namespace {

// Stops the run after the first region-1 step, so one step can be looked at on its own.
class OneStep : public NoHooks {
public:
    bool regionOnePump() override { return true; }
};

struct StepResult {
    RunRecord run;
    RecordingCanvas canvas;
    long draws = 0;
};

// One region-1 step from a run prepared at UB 0 (no acceleration: V stays what it is set to), with the
// electron at speed V on row 20.
StepResult stepAtSpeed(double V, double SE, std::deque<float> randoms)
{
    StepResult result;
    prepareRun(result.run, 0, 2, SE);
    result.run.V = V;
    ScriptedRandom random(std::move(randoms));
    OneStep hooks;
    EXPECT_EQ(runElectrons(result.run, result.canvas, random, hooks), RunOutcome::Aborted);
    result.draws = random.draws();
    return result;
}

double criticalSpeed()
{
    RunRecord run;
    prepareRun(run, 0, 0, 0);
    return run.VK;
}

} // namespace

// Random numbers other than 0.5 make both shifts visible, each with its own size and sign: the jitter
// number 0.25 moves the row down by 0.5, the inelastic number 0.125 by 1.125, 0.875 moves it up by
// 1.125 (all exact in binary, so the rows can be compared exactly).
struct CollisionCase {
    const char* name;
    double speedInVK; // speed before the step, in units of the critical speed
    float jitter;
    float inelastic;
    bool isInelastic;
    double row; // after the step
};

void PrintTo(const CollisionCase& c, std::ostream* os) { *os << c.name; }

class CollisionStep : public ::testing::TestWithParam<CollisionCase> {};

TEST_P(CollisionStep, ShiftsTheRowAndDrawsTheCircleAtTheShiftedPoint)
{
    const auto& c = GetParam();
    const double VK = criticalSpeed();
    // 0.999 is above 1 - SE: a collision. The number after the script shows an extra draw.
    const auto r = stepAtSpeed(c.speedInVK * VK, 0.5, {0.999F, c.jitter, c.inelastic, 0.0F});

    EXPECT_DOUBLE_EQ(r.run.Y, c.row);
    EXPECT_EQ(r.draws, c.isInelastic ? 3 : 2) << "one number for the test, one per shift";
    const auto circles = r.canvas.callsOf(Kind::Circle);
    if (!c.isInelastic) {
        EXPECT_TRUE(circles.empty());
        EXPECT_DOUBLE_EQ(r.run.V, c.speedInVK * VK);
        return;
    }
    // Exactly 4.9 eV is lost: V^2 drops by VK^2.
    EXPECT_NEAR(r.run.V, std::sqrt(c.speedInVK * c.speedInVK - 1) * VK, 1e-6 * VK);
    ASSERT_EQ(circles.size(), 1U);
    EXPECT_DOUBLE_EQ(circles[0].y1, c.row);
    EXPECT_DOUBLE_EQ(circles[0].x1, r.run.X) << "at the position after the step";
    EXPECT_GT(circles[0].x1, tube::kStartX);
    EXPECT_EQ(circles[0].x2, 4);
    EXPECT_EQ(circles[0].colour, kRed);
}

INSTANTIATE_TEST_SUITE_P(
    Shifts, CollisionStep,
    ::testing::Values(CollisionCase{"ElasticJitterDown", 0.5, 0.25F, 0.125F, false, 20.5},
                      CollisionCase{"ElasticJitterUp", 0.5, 0.875F, 0.125F, false, 19.25},
                      CollisionCase{"JustBelowTheCriticalSpeed", 0.999999, 0.25F, 0.125F, false, 20.5},
                      CollisionCase{"AtTheCriticalSpeed", 1.0, 0.25F, 0.125F, true, 21.625},
                      CollisionCase{"InelasticShiftDown", 1.5, 0.5F, 0.125F, true, 21.125},
                      CollisionCase{"InelasticShiftUp", 1.5, 0.5F, 0.875F, true, 18.875},
                      CollisionCase{"BothShifts", 2.0, 0.75F, 0.25F, true, 20.25}),
    [](const auto& info) { return std::string(info.param.name); });

// A collision happens when r > 1 - SE, not when it is equal: 0.75 and 1 - 0.25 are both exact.
struct ChanceCase {
    const char* name;
    double SE;
    float r;
    bool collides;
};

void PrintTo(const ChanceCase& c, std::ostream* os) { *os << c.name; }

class CollisionChance : public ::testing::TestWithParam<ChanceCase> {};

TEST_P(CollisionChance, OnlyAboveOneMinusSE)
{
    const auto& c = GetParam();
    // The jitter number 0 moves the row down by a whole unit.
    const auto r = stepAtSpeed(0.5 * criticalSpeed(), c.SE, {c.r, 0.0F});
    EXPECT_EQ(r.draws, c.collides ? 2 : 1);
    EXPECT_DOUBLE_EQ(r.run.Y, c.collides ? 21 : 20);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, CollisionChance,
    ::testing::Values(ChanceCase{"EqualToOneMinusSE", 0.25, 0.75F, false},
                      ChanceCase{"JustAbove", 0.25, std::nextafter(0.75F, 1.0F), true},
                      ChanceCase{"JustBelow", 0.25, std::nextafter(0.75F, 0.0F), false},
                      ChanceCase{"ZeroAtSEOne", 1, 0.0F, false},
                      ChanceCase{"SmallestAboveZeroAtSEOne", 1, std::nextafter(0.0F, 1.0F), true},
                      ChanceCase{"LargestAtSEZero", 0, std::nextafter(1.0F, 0.0F), false}),
    [](const auto& info) { return std::string(info.param.name); });

// The region-2 step from an electron placed just before the grid on a chosen row: the first step
// carries it over, the next one is its first region-2 step.
struct RegionTwoCase {
    const char* name;
    double UG;
    double V;   // speed just before the grid
    double row; // the electron's row
    int counted;
    double nextRow; // the row on which the next electron starts; 0: none starts
};

void PrintTo(const RegionTwoCase& c, std::ostream* os) { *os << c.name; }

class RegionTwoOrder : public ::testing::TestWithParam<RegionTwoCase> {};

TEST_P(RegionTwoOrder, TurnBackThenCaptureThenEndThenCollector)
{
    const auto& c = GetParam();
    RunRecord run;
    prepareRun(run, 1, c.UG, 0);
    run.X = tube::kGridX - 0.001;
    run.Y = c.row;
    run.V = c.V;
    RecordingCanvas canvas;
    ScriptedRandom random;
    NoHooks hooks;
    ASSERT_EQ(runElectrons(run, canvas, random, hooks), RunOutcome::RunEnded);

    EXPECT_EQ(run.IA, c.counted);
    std::vector<double> startedRows;
    for (const auto& p : canvas.callsOf(Kind::Point))
        if (p.x1 == tube::kStartX)
            startedRows.push_back(p.y1);
    if (c.nextRow == 0) {
        EXPECT_TRUE(startedRows.empty());
    } else {
        ASSERT_FALSE(startedRows.empty());
        EXPECT_DOUBLE_EQ(startedRows.front(), c.nextRow);
    }
}

// At UG 10 the first region-2 step takes 110,000 units/s off the speed: an electron at 1,000 units/s
// turns back at once. At 2e7 units/s an electron jumps past the collector in one step.
INSTANTIATE_TEST_SUITE_P(
    Steps, RegionTwoOrder,
    ::testing::Values(
        // Above 285 only before the turn-back shift: moved up to 284.5, captured; the next ends the run.
        RegionTwoCase{"ShiftBeforeEndTest", 10, 1000, 285.5, 0, 294.5},
        // Still above 285 after the shift, but back at the grid: captured first.
        RegionTwoCase{"CaptureBeforeEndTest", 10, 1000, 287, 0, 296},
        RegionTwoCase{"EndTestBeforeCollector", 0, 2e7, 286, 0, 0},
        RegionTwoCase{"CollectorOnTheLastRow", 0, 2e7, 285, 1, 295},
        // Without a turn-back, 285 itself is not beyond the last row, 285.25 is.
        RegionTwoCase{"LastRowItself", 2, 3e6, 285, 1, 295},
        RegionTwoCase{"JustBeyondTheLastRow", 2, 3e6, 285.25, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunRecordReset, PrepareAndRestartClearTheElectronInFlight)
{
    // A record left in the middle of an electron that has turned back twice.
    const auto inFlight = [] {
        RunRecord run;
        prepareRun(run, 10.5, 2, 0.3);
        run.X = 600;
        run.Y = 133;
        run.V = -1.5e6;
        run.W = 2;
        run.IA = 9;
        run.inelasticCollisions = 14;
        return run;
    };
    RunRecord prepared = inFlight();
    prepareRun(prepared, 20, 3, 0.5);
    RunRecord restarted = inFlight();
    restartRunAt(restarted, 20);
    for (const RunRecord* run : {&prepared, &restarted}) {
        EXPECT_EQ(run->UB, 20);
        EXPECT_DOUBLE_EQ(run->AB, run->KU * 20);
        EXPECT_EQ(run->X, 4);
        EXPECT_EQ(run->Y, 20);
        EXPECT_EQ(run->V, 0);
        EXPECT_EQ(run->W, 0);
        EXPECT_EQ(run->IA, 0);
        EXPECT_EQ(run->inelasticCollisions, 0);
    }
    EXPECT_EQ(prepared.UG, 3);
    EXPECT_EQ(prepared.SE, 0.5);
    EXPECT_EQ(restarted.UG, 2);
    EXPECT_EQ(restarted.SE, 0.3);
}

TEST(RunRecordReset, EveryElectronStartsAtRestWithItsOwnTurnCount)
{
    // UB 1 and UG 2: every electron turns back. If an electron kept the speed or the turn count of the
    // one before, it would start moving at once or come back on its own row.
    RunRecord run;
    prepareRun(run, 1, 2, 0);
    RecordingCanvas canvas;
    ScriptedRandom random;
    NoHooks hooks;
    ASSERT_EQ(runElectrons(run, canvas, random, hooks), RunOutcome::RunEnded);

    const auto points = canvas.callsOf(Kind::Point);
    int starts = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        if (points[i].x1 != tube::kStartX)
            continue;
        ++starts;
        // From rest the first step moves by AB * DT^2 only.
        const double firstStep = run.AB * static_cast<double>(run.DT) * static_cast<double>(run.DT);
        EXPECT_DOUBLE_EQ(points[i + 1].x1, tube::kStartX + firstStep) << "electron " << starts;
        // Its way back is one unit up from the very first point that lies behind the one before.
        std::size_t k = i + 1;
        while (k < points.size() && points[k].x1 >= points[k - 1].x1)
            ++k;
        if (k < points.size()) {
            EXPECT_EQ(points[k].y1, points[i].y1 - 1) << "electron " << starts;
        }
    }
    EXPECT_EQ(starts, 31);
}

namespace {

// Stops at the first again check or at the n-th region-2 pump, and notes what each pump sees.
class Probe : public NoHooks {
public:
    explicit Probe(const RunRecord& run, int stopAtPump = 1) : m_run(run), m_stop(stopAtPump) {}
    bool againCheck() override { return true; }
    bool regionTwoPump() override
    {
        seen.push_back(m_run);
        return static_cast<int>(seen.size()) == m_stop;
    }
    std::vector<RunRecord> seen;

private:
    const RunRecord& m_run;
    int m_stop;
};

} // namespace

// The three borders of the tube tried at exactly their position, from an electron placed there at UB 0
// (so region 1 does not accelerate it) and UG 0.
struct BorderCase {
    const char* name;
    double X;
    double V;
    RunOutcome outcome; // AgainRequested: a region-1 step before the grid; Aborted: a region-2 pump
    int counted;
    double XAtPump; // the position the region-2 pump sees
};

void PrintTo(const BorderCase& c, std::ostream* os) { *os << c.name; }

class Borders : public ::testing::TestWithParam<BorderCase> {};

TEST_P(Borders, ExactPositions)
{
    const auto& c = GetParam();
    RunRecord run;
    prepareRun(run, 0, 0, 0);
    run.X = c.X;
    run.V = c.V;
    RecordingCanvas canvas;
    ScriptedRandom random;
    Probe probe(run);
    EXPECT_EQ(runElectrons(run, canvas, random, probe), c.outcome);
    EXPECT_EQ(run.IA, c.counted);
    if (c.outcome == RunOutcome::Aborted) {
        ASSERT_EQ(probe.seen.size(), 1U);
        EXPECT_EQ(probe.seen[0].X, c.XAtPump);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tube, Borders,
    ::testing::Values(BorderCase{"AtTheGridIsBeforeIt", 554, 0, RunOutcome::AgainRequested, 0, 0},
                      // 555 - 0.5 - 0.5: back exactly at the grid, which is not yet a capture.
                      BorderCase{"BackAtTheGridIsNotCaptured", 555, -0.5 / static_cast<double>(tube::kStepSeconds),
                                 RunOutcome::Aborted, 0, 554},
                      BorderCase{"AtTheCollectorIsNotCounted", 633, 0, RunOutcome::Aborted, 0, 633},
                      // Half a unit past it: counted at the first region-2 step, then the next electron.
                      BorderCase{"JustPastTheCollectorIsCounted", 633.5, 0, RunOutcome::AgainRequested, 1, 0},
                      // 100 units a step: past the collector in the first region-2 step, counted before
                      // any pump; the next electron then stands still at the cathode.
                      BorderCase{"PastTheCollectorBeforeAnyPump", 620, 2e7, RunOutcome::AgainRequested, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The turn-back shift comes with the first step whose speed is below 0, and only with that one.
struct TurnCase {
    const char* name;
    double speedAfterFirstStep;
    double rowAtFirstPump;
    int turnsAtFirstPump;
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class TurnBack : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnBack, OneUnitUpAtTheFirstNegativeSpeed)
{
    const auto& c = GetParam();
    RunRecord run;
    prepareRun(run, 0, 10, 0);
    // Far enough beyond the grid that two steps back do not reach it.
    run.X = 600;
    run.V = run.AG * static_cast<double>(run.DT) + c.speedAfterFirstStep;
    RecordingCanvas canvas;
    ScriptedRandom random;
    Probe probe(run, 2);
    ASSERT_EQ(runElectrons(run, canvas, random, probe), RunOutcome::Aborted);
    ASSERT_EQ(probe.seen.size(), 2U);
    EXPECT_EQ(probe.seen[0].Y, c.rowAtFirstPump);
    EXPECT_EQ(probe.seen[0].W, c.turnsAtFirstPump);
    // The second step is backwards whatever the first was; the row is then one up, once.
    EXPECT_EQ(probe.seen[1].Y, 19);
    EXPECT_EQ(probe.seen[1].W, c.turnsAtFirstPump + 1);
}

INSTANTIATE_TEST_SUITE_P(Speeds, TurnBack,
                         ::testing::Values(TurnCase{"StillForward", 0.5, 20, 0}, TurnCase{"Standing", 0, 20, 0},
                                           TurnCase{"JustBackwards", -0.5, 19, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StepOrder, TheWaitComesAfterThePointAndBeforeTheMove)
{
    struct WaitProbe : NoHooks {
        const RunRecord* run = nullptr;
        const RecordingCanvas* canvas = nullptr;
        std::vector<std::pair<std::size_t, double>> atWait; // points drawn, speed
        void stepWait() override { atWait.emplace_back(canvas->count(Kind::Point), run->V); }
        bool regionOnePump() override { return atWait.size() == 3; }
    } probe;
    RunRecord run;
    prepareRun(run, 10.5, 2, 0);
    RecordingCanvas canvas;
    ScriptedRandom random;
    probe.run = &run;
    probe.canvas = &canvas;
    ASSERT_EQ(runElectrons(run, canvas, random, probe), RunOutcome::Aborted);

    const double perStep = run.AB * static_cast<double>(run.DT);
    ASSERT_EQ(probe.atWait.size(), 3U);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(probe.atWait[k].first, k + 1);
        EXPECT_DOUBLE_EQ(probe.atWait[k].second, perStep * static_cast<double>(k));
    }
}
