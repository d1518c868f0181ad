// SPDX-License-Identifier: GPL-3.0-or-later
#include "electron_model.h"
#include "recording_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <set>

using namespace tamrel;
using tamrel::testing::RecordingCanvas;
using tamrel::testing::ScriptedRandom;
using Kind = tamrel::testing::DrawCall::Kind;

namespace {

struct RunResult {
    RunOutcome outcome;
    RunRecord run;
    RecordingCanvas canvas;
    long draws = 0;
};

RunResult simulate(double UB, double UG, double SE, RunHooks& hooks, ScriptedRandom random = ScriptedRandom{})
{
    RunResult result{RunOutcome::RunEnded, {}, {}, 0};
    prepareRun(result.run, UB, UG, SE);
    result.outcome = runElectrons(result.run, result.canvas, random, hooks);
    result.draws = random.draws();
    return result;
}

RunResult simulate(double UB, double UG, double SE, ScriptedRandom random = ScriptedRandom{})
{
    NoHooks hooks;
    return simulate(UB, UG, SE, hooks, std::move(random));
}

// Rows on which electrons started (their first blue point at the cathode).
std::vector<double> startRows(const RecordingCanvas& canvas)
{
    std::vector<double> rows;
    for (const auto& p : canvas.callsOf(Kind::Point))
        if (p.x1 == tube::kStartX)
            rows.push_back(p.y1);
    return rows;
}

// Hooks that record the order of their calls and can interrupt at the n-th call of one of them.
class ScriptedHooks : public RunHooks {
public:
    std::function<bool(int)> abortRegionOne = [](int) { return false; };
    std::function<bool(int)> again = [](int) { return false; };
    std::function<bool(int)> abortRegionTwo = [](int) { return false; };
    int waits = 0, regionOne = 0, againChecks = 0, regionTwo = 0;

    void stepWait() override { ++waits; }
    bool regionOnePump() override { return abortRegionOne(++regionOne); }
    bool againCheck() override { return again(++againChecks); }
    bool regionTwoPump() override { return abortRegionTwo(++regionTwo); }
};

} // namespace

namespace {

// The model's fields read for what they mean: the energy in eV that a field of constant acceleration
// gives an electron (or takes from it) across its region, acceleration x distance / (e/m).
constexpr double kAccelerationUnits = 550; // cathode at x = 4 to the grid
constexpr double kCounterFieldUnits = 80;  // grid to collector, as the model takes it

double electronVolts(const RunRecord& run, double acceleration, double units)
{
    return acceleration * units / run.EM;
}

void expectElectronAtTheCathode(const RunRecord& run)
{
    EXPECT_EQ(run.X, 4);
    EXPECT_EQ(run.Y, 20);
    EXPECT_EQ(run.V, 0);
    EXPECT_EQ(run.W, 0);
    EXPECT_EQ(run.IA, 0);
}

} // namespace

TEST(PrepareRun, FieldsGiveTheVoltagesAcrossTheirRegions)
{
    RunRecord run;
    run.W = 3;
    run.V = 1e6;
    prepareRun(run, 10.5, 2, 0.3);
    EXPECT_EQ(run.UB, 10.5);
    EXPECT_EQ(run.UG, 2);
    EXPECT_EQ(run.SE, 0.3);
    // e/m of the electron in C/kg, and a step of 5 us at single precision.
    EXPECT_EQ(run.EM, 1.76e11);
    EXPECT_EQ(run.DT, 5.0e-6F);
    EXPECT_NEAR(static_cast<double>(run.DT), 4.9999999e-6, 1e-13);

    EXPECT_DOUBLE_EQ(electronVolts(run, run.AB, kAccelerationUnits), 10.5);
    EXPECT_DOUBLE_EQ(run.AB, run.KU * 10.5);
    EXPECT_DOUBLE_EQ(electronVolts(run, run.AG, kCounterFieldUnits), 2);
    // The speed at which an electron carries the 4.9 eV an inelastic collision takes.
    EXPECT_DOUBLE_EQ(kineticEnergyEv(run, run.VK), 4.9);
    EXPECT_DOUBLE_EQ(run.VK2, run.VK * run.VK);
    expectElectronAtTheCathode(run);
}

TEST(RestartRunAt, NewAccelerationTheSameCounterFieldTheElectronBackAtTheCathode)
{
    RunRecord run;
    prepareRun(run, 10.5, 2, 0.3);
    run.IA = 12;
    run.X = 600;
    run.Y = 140;
    run.V = -1e5;
    run.W = 1;
    restartRunAt(run, 11.5);
    EXPECT_EQ(run.UB, 11.5);
    EXPECT_DOUBLE_EQ(electronVolts(run, run.AB, kAccelerationUnits), 11.5);
    EXPECT_DOUBLE_EQ(electronVolts(run, run.AG, kCounterFieldUnits), 2);
    EXPECT_EQ(run.SE, 0.3);
    expectElectronAtTheCathode(run);
}

TEST(RunWithoutCollisions, RecommendedVoltagesCountAll27Electrons)
{
    ScriptedHooks hooks;
    const auto r = simulate(10.5, 2, 0, hooks);
    EXPECT_EQ(r.outcome, RunOutcome::RunEnded);
    EXPECT_EQ(r.run.IA, 27);

    const auto rows = startRows(r.canvas);
    ASSERT_EQ(rows.size(), 28u); // the 28th electron ends the run
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], 20 + 10 * static_cast<double>(i));

    // Every track straight: blue up to the grid, red beyond, each on its own row.
    for (const auto& p : r.canvas.callsOf(Kind::Point)) {
        EXPECT_EQ(std::fmod(p.y1, 10.0), 0.0);
        EXPECT_EQ(p.colour, p.x1 <= tube::kGridX ? kBlue : kRed);
    }
    EXPECT_EQ(r.canvas.count(Kind::Circle), 0u);

    // SE = 0 still draws the collision test, exactly once per region-1 step, and nothing else.
    EXPECT_EQ(r.draws, hooks.regionOne);
    EXPECT_EQ(hooks.waits, hooks.regionOne);
    const auto steps = static_cast<long>(r.canvas.count(Kind::Point));
    EXPECT_GT(steps, 3300);
    EXPECT_LT(steps, 3500);
}

TEST(RunWithoutCollisions, EnergyAtTheGridFollowsTheStepRule)
{
    // With UG = 0 the speed beyond the grid is the speed at the grid.
    RunRecord run;
    prepareRun(run, 10.5, 0, 0);
    struct Probe : NoHooks {
        RunRecord* run = nullptr;
        double energy = -1;
        bool regionTwoPump() override
        {
            if (energy < 0)
                energy = kineticEnergyEv(*run, run->V);
            return false;
        }
    } probe;
    probe.run = &run;
    RecordingCanvas canvas;
    ScriptedRandom random;
    runElectrons(run, canvas, random, probe);
    EXPECT_NEAR(probe.energy, 10.42, 0.005);
}

TEST(RunWithoutCollisions, TooLittleEnergyTurnsEveryElectronBack)
{
    const auto r = simulate(1, 2, 0);
    EXPECT_EQ(r.run.IA, 0);
    const auto rows = startRows(r.canvas);
    ASSERT_EQ(rows.size(), 31u); // 30 electrons fly, the 31st ends the run
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], 20 + 9 * static_cast<double>(i)); // each way back one unit higher
    // The way back is drawn one unit above the way out.
    bool sawReturn = false;
    for (const auto& p : r.canvas.callsOf(Kind::Point))
        if (p.colour == kRed && p.y1 == 19)
            sawReturn = true;
    EXPECT_TRUE(sawReturn);
}

TEST(RunWithoutCollisions, NoCounterVoltageCountsEveryElectron)
{
    for (double ub : {1.0, 4.0, 30.0}) {
        const auto r = simulate(ub, 0, 0);
        EXPECT_EQ(r.run.IA, 27) << "UB " << ub;
    }
}

// SE = 1 with a random source of 0.5: a collision in every step, with no sideways shift, so only
// the energy decides between elastic and inelastic.
struct ThresholdCase {
    double UB;
    bool inelasticPossible;
};
class InelasticThreshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(InelasticThreshold, CirclesOnlyFromAbout4886mV)
{
    const auto [ub, possible] = GetParam();
    const auto r = simulate(ub, 0, 1);
    const auto circles = r.canvas.callsOf(Kind::Circle);
    EXPECT_EQ(!circles.empty(), possible) << "UB " << ub;
    for (const auto& c : circles) {
        EXPECT_EQ(c.colour, kRed);
        EXPECT_EQ(c.x2, 4); // radius
        if (ub < 5) {
            EXPECT_GT(c.x1, tube::kGridX); // only in the step that crosses the grid
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Voltages, InelasticThreshold,
                         ::testing::Values(ThresholdCase{1, false}, ThresholdCase{4.5, false},
                                           ThresholdCase{4.88, false}, ThresholdCase{4.886, true},
                                           ThresholdCase{4.9, true}, ThresholdCase{10.5, true}));

TEST(RunWithCollisions, EveryStepAtThirtyVoltsGivesAChainOfCircles)
{
    const auto r = simulate(30, 2, 1);
    // The first electron loses 4.9 eV each time it regains it: six inelastic collisions on 30 V.
    int firstTrack = 0;
    for (const auto& c : r.canvas.callsOf(Kind::Circle))
        if (std::abs(c.y1 - 20) < 1)
            ++firstTrack;
    EXPECT_EQ(firstTrack, 6);
    EXPECT_GE(r.canvas.count(Kind::Circle), 27u * 6u);
}

TEST(RunWithCollisions, TheRunCountsItsRedCircles)
{
    // Seeded runs with few and with many collisions, and one below the threshold; the count must be
    // the circles drawn, not the collisions tested (the elastic ones draw none).
    struct Case {
        double UB, SE;
        std::deque<float> randoms;
    };
    const Case cases[] = {
        {10.5, 0.3, {0.95F, 0.1F, 0.2F, 0.99F, 0.7F, 0.4F}},
        {30, 1.0, {}},
        {4, 1.0, {}},
    };
    for (const Case& c : cases) {
        const RunResult r = simulate(c.UB, 2, c.SE, ScriptedRandom(c.randoms));
        EXPECT_EQ(r.run.inelasticCollisions, static_cast<int>(r.canvas.count(Kind::Circle))) << "UB " << c.UB;
    }
    EXPECT_EQ(simulate(4, 2, 1.0).run.inelasticCollisions, 0);
    EXPECT_GT(simulate(30, 2, 1.0).run.inelasticCollisions, 27 * 6);
}

TEST(RunWithCollisions, JitterAndInelasticShiftUseFreshNumbers)
{
    // First step: collision test 0.9 > 1 - 0.5, jitter number 0 shifts the row down by 1 unit.
    ScriptedRandom random({0.9F, 0.0F}, 0.1F);
    const auto r = simulate(10.5, 2, 0.5, std::move(random));
    const auto points = r.canvas.callsOf(Kind::Point);
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points[0].y1, 20);
    EXPECT_EQ(points[1].y1, 21);

    // With SE = 1 every step collides, and numbers of 0.5 neither jitter nor deflect: the first
    // electron flies straight on row 20 up to its first inelastic collision, in step n.
    const auto straight = simulate(30, 0, 1);
    const auto& calls = straight.canvas.calls();
    const auto firstCircle = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.kind == Kind::Circle; });
    ASSERT_NE(firstCircle, calls.end());
    EXPECT_EQ(firstCircle->y1, 20);
    const auto n = std::count_if(calls.begin(), firstCircle, [](const auto& c) { return c.kind == Kind::Point; });
    // Each step before draws the collision test and the jitter; step n draws a third number for the
    // deflection. A 0 there lifts the circle by 1.5 units, after a jitter that stayed 0.
    std::deque<float> script(static_cast<std::size_t>(2 * n), 0.5F);
    script.push_back(0.0F);
    const auto deflected = simulate(30, 0, 1, ScriptedRandom(script));
    const auto circles = deflected.canvas.callsOf(Kind::Circle);
    ASSERT_FALSE(circles.empty());
    EXPECT_EQ(circles[0].x1, firstCircle->x1);
    EXPECT_EQ(circles[0].y1, 21.5);
}

TEST(RunInterruption, AbortInRegionOneStopsAllDrawingAtOnce)
{
    ScriptedHooks hooks;
    hooks.abortRegionOne = [](int n) { return n == 50; };
    const auto r = simulate(10.5, 2, 0, hooks);
    EXPECT_EQ(r.outcome, RunOutcome::Aborted);
    EXPECT_EQ(r.canvas.count(Kind::Point), 50u);
    EXPECT_EQ(hooks.againChecks, 49);
}

TEST(RunInterruption, AbortInRegionTwoStopsAllDrawingAtOnce)
{
    ScriptedHooks hooks;
    hooks.abortRegionTwo = [](int n) { return n == 3; };
    const auto r = simulate(10.5, 2, 0, hooks);
    EXPECT_EQ(r.outcome, RunOutcome::Aborted);
    const auto points = r.canvas.callsOf(Kind::Point);
    ASSERT_EQ(points.size(), static_cast<std::size_t>(hooks.regionOne + 3));
    EXPECT_EQ(points.back().colour, kRed);
}

TEST(RunInterruption, AgainIsSeenOnlyInRegionOne)
{
    ScriptedHooks hooks;
    const auto full = simulate(10.5, 2, 0, hooks);
    // againCheck runs after every region-1 step that stays before the grid: never in region 2, and
    // not in the step that crosses the grid.
    EXPECT_EQ(hooks.againChecks, hooks.regionOne - 28);

    ScriptedHooks again;
    again.again = [](int n) { return n == 1; };
    const auto r = simulate(10.5, 2, 0, again);
    EXPECT_EQ(r.outcome, RunOutcome::AgainRequested);
    EXPECT_EQ(r.canvas.count(Kind::Point), 1u);
}
