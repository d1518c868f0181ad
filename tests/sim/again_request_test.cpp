// SPDX-License-Identifier: GPL-3.0-or-later
// The again request in the middle of a sweep, and the speed the dialogs of mode a leave behind.

#include "controller_rig.h"

#include <gtest/gtest.h>

#include <set>

using namespace tamrel;
using namespace tamrel::testing;
using Kind = DrawCall::Kind;

namespace {

const std::string_view kStepTitle = texts::dialog::kStep.title;

class SweepAgain : public ::testing::Test, public ControllerRig {
protected:
    SweepAgain() { menu.E9 = 1; }

    // What the handler shows when it asks for the step the second time.
    struct AtSecondStep {
        std::size_t scenes = 0;
        CurrentArray currents{};
        std::optional<Kind> lastCanvasCall;
        bool startEnabled = false;
        bool readoutVisible = true;
        int HH = -1;
    };
    std::optional<AtSecondStep> second;

    void watchSecondStepDialog()
    {
        dialogs.onAsk = [this](const DialogCall& call) {
            if (call.title != kStepTitle || dialogs.calls.size() == 1)
                return;
            second = AtSecondStep{sceneVoltages().size(), controller.currents(),
                                  canvas.calls().back().kind, controls.state(Control::Start).enabled,
                                  controls.state(Control::Readout).visible, flags.HH};
        };
    }
};

TEST_F(SweepAgain, InRegionOneStopsTheRunAndAsksForTheStepKeepingTheCounts)
{
    // First sweep: step 1, UG 0, SE 0 (27 counted in every run). During its third run the user moves
    // the scroll bar to 50, so region 1 pumps, and asks again there.
    dialogs.answers = {"1", "0", "0", "4", "0", "0"};
    watchSecondStepDialog();
    bool asked = false;
    pump.everyPump = [this, &asked](int) {
        if (sceneVoltages().size() != 3 || asked)
            return;
        if (canvas.calls().back().kind == Kind::Box) {
            controls.speed = 50; // the pump right after the scene
        } else if (lastPointColour() == kBlue && run().Y == 40) {
            flags.HH = 1; // the third electron, before the grid
            asked = true;
        }
    };
    click();

    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->scenes, 3U) << "no fourth run";
    EXPECT_EQ(second->lastCanvasCall, Kind::Point) << "stopped in the middle of the track";
    EXPECT_TRUE(second->startEnabled);
    EXPECT_FALSE(second->readoutVisible);
    EXPECT_EQ(second->HH, 0);
    CurrentArray firstTwoRuns{};
    firstTwoRuns[2] = firstTwoRuns[3] = 27;
    EXPECT_EQ(second->currents, firstTwoRuns) << "the stopped run stores nothing";
    EXPECT_EQ(controls.speedSets, (std::vector<int>{10, 10}));

    // The new sweep with step 4 writes 5, 9, ..., 33 and leaves the old entries.
    CurrentArray expected = firstTwoRuns;
    for (std::size_t k = 5; k <= 33; k += 4)
        expected[k] = 27;
    EXPECT_EQ(controller.currents(), expected);
    EXPECT_EQ(controller.step(), 4);
    EXPECT_EQ(controller.phase(), Phase::CurveShown);
}

TEST_F(SweepAgain, AtTheEndOfARunWaitsForTheNextRunsCheck)
{
    // A request handled in the last region-1 pump of a run (the step in which the electron that ends
    // the run crosses the grid) finds no more again check in that run: the run is completed and
    // stored, the next run's scene is drawn, and its check sends the handler back to the dialogs.
    dialogs.answers = {"1", "0", "0", ""};
    watchSecondStepDialog();
    bool asked = false;
    pump.everyPump = [this, &asked](int) {
        if (asked)
            return;
        if (canvas.calls().back().kind == Kind::Box && sceneVoltages().size() == 1) {
            controls.speed = 50;
        } else if (run().Y == 290 && run().X > tube::kGridX) {
            flags.HH = 1;
            asked = true;
        }
    };
    click();

    ASSERT_TRUE(asked);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->scenes, 2U);
    EXPECT_EQ(second->lastCanvasCall, Kind::Box) << "the second run's scene, not one point of it";
    EXPECT_TRUE(second->startEnabled);
    EXPECT_EQ(second->HH, 0);
    CurrentArray firstRun{};
    firstRun[2] = 27;
    EXPECT_EQ(second->currents, firstRun);
    EXPECT_EQ(controls.countOf("text Readout " + texts::readout::lastCount(27)), 1);
    EXPECT_EQ(handlerLeaves, 1); // the empty answer to the second step dialog
}

TEST_F(SweepAgain, InRegionTwoStopsAtTheNextElectronsFirstStep)
{
    // At the sweep's speed 10 region 1 does not pump; a request handled in region 2 is seen by the
    // again check of the next electron's first step.
    dialogs.answers = {"1", "0", "0", ""};
    watchSecondStepDialog();
    bool asked = false;
    pump.everyPump = [this, &asked](int) {
        if (!asked && lastPointColour() == kRed && run().Y == 50) {
            flags.HH = 1;
            asked = true;
        }
    };
    click();

    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->scenes, 1U);
    EXPECT_EQ(second->currents, CurrentArray{});
    const auto points = canvas.callsOf(Kind::Point);
    ASSERT_GE(points.size(), 2U);
    EXPECT_EQ(points.back().x1, tube::kStartX);
    EXPECT_EQ(points.back().y1, 60);
    EXPECT_EQ(points.back().colour, kBlue);
    EXPECT_EQ(points[points.size() - 2].colour, kRed);
}

// Mode a sets the scroll bar to 50 only once D2 has a valid answer; a refused or cancelled D2 leaves
// it where the user had it.
struct SpeedCase {
    const char* name;
    std::deque<std::string> answers;
    std::vector<int> speedAtEachAsk;
};

void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class ModeASpeed : public ::testing::Test, public ControllerRig, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(ModeASpeed, SetOnlyAfterAValidUb)
{
    const auto& c = GetParam();
    controls.speed = 73;
    dialogs.answers = c.answers;
    std::vector<int> speedAtAsk;
    dialogs.onAsk = [&](const DialogCall&) { speedAtAsk.push_back(controls.speed); };
    pump.atPump(kFirstScenePump, [this] { leaveWindow(); });
    click();

    EXPECT_EQ(speedAtAsk, c.speedAtEachAsk);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ModeASpeed,
    ::testing::Values(SpeedCase{"Valid", {"10.5", "2", "0"}, {73, 50, 50}},
                      SpeedCase{"RefusedFirst", {"31", "abc", "12", "2", "0"}, {73, 73, 73, 50, 50}},
                      SpeedCase{"Cancelled", {""}, {73}},
                      SpeedCase{"CancelledAtUg", {"10.5", ""}, {73, 50}}),
    [](const auto& info) { return std::string(info.param.name); });

// Leaving and asking again in the same pump: leaving wins, and nothing of the window is touched.
class LeaveAndAgain : public ::testing::Test, public ControllerRig, public ::testing::WithParamInterface<int> {};

TEST_P(LeaveAndAgain, LeavingWins)
{
    menu.E9 = GetParam();
    // Step 1: no hint below the curve, so the curve's last drawing is a line.
    dialogs.answers = {"1", "0", "0"};
    if (menu.E9 == 0) {
        dialogs.answers = {"10.5", "2", "0"};
        pump.atPump(kFirstScenePump, [this] {
            flags.HH = 1;
            leaveWindow();
        });
    } else {
        // The curve is the only place of a sweep that pumps right after drawing a line.
        pump.everyPump = [this](int) {
            if (!watch.left && canvas.calls().back().kind == Kind::Line) {
                flags.HH = 1;
                leaveWindow();
            }
        };
    }
    click();

    expectNothingTouchedSinceLeave();
    EXPECT_EQ(flags.HH, 1);
    EXPECT_EQ(dialogs.calls.size(), 3U);
}

INSTANTIATE_TEST_SUITE_P(AfterSceneOrCurve, LeaveAndAgain, ::testing::Values(0, 1));

class ModeAHandler : public ::testing::Test, public ControllerRig {};

TEST_F(ModeAHandler, RequestBeforeTheFirstClickIsTakenBeforeAnyElectronFlies)
{
    flags.HH = 1;
    dialogs.answers = {"10.5", "2", "0", ""};
    std::optional<std::size_t> pointsAtSecondAsk;
    dialogs.onAsk = [&](const DialogCall&) {
        if (dialogs.calls.size() == 4)
            pointsAtSecondAsk = canvas.count(Kind::Point);
    };
    click();
    EXPECT_EQ(pointsAtSecondAsk, 0U);
    EXPECT_EQ(handlerLeaves, 1);
}

TEST_F(ModeAHandler, ReadoutStaysHiddenDuringTheRun)
{
    dialogs.answers = {"10.5", "2", "0"};
    std::set<bool> visibleAtRunPumps;
    pump.everyPump = [&](int n) {
        if (n > kFirstScenePump)
            visibleAtRunPumps.insert(controls.state(Control::Readout).visible);
    };
    click();
    EXPECT_EQ(visibleAtRunPumps, std::set<bool>{false});
    EXPECT_TRUE(controls.state(Control::Readout).visible);
}

TEST_F(SweepAgain, EveryRunOfASweepStartsOnACleanCanvas)
{
    dialogs.answers = {"4", "0", "0"};
    click();
    ASSERT_EQ(controller.phase(), Phase::CurveShown);
    // Between the last point of a run and the next run's scene (its first line) the canvas is cleared.
    bool pointSinceClear = false;
    int scenesAfterPoints = 0;
    for (const auto& c : canvas.calls()) {
        if (c.kind == Kind::Point)
            pointSinceClear = true;
        else if (c.kind == Kind::Clear)
            pointSinceClear = false;
        else if (c.kind == Kind::Line && c.x1 == 4 && c.y1 == 315 && c.x2 == 552) {
            EXPECT_FALSE(pointSinceClear) << "scene " << scenesAfterPoints;
            ++scenesAfterPoints;
        }
    }
    EXPECT_EQ(scenesAfterPoints, 8);
}

} // namespace
