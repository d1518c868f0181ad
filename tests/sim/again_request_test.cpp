// The again request in the middle of a sweep, and the speed the dialogs of mode a leave behind.

#include "controller_rig.h"

#include <gtest/gtest.h>

using namespace tamrel;
using namespace tamrel::testing;
using Kind = DrawCall::Kind;

namespace {

const std::string kStepTitle = "Stufen der Beschleunigungs-Spannung ";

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
    EXPECT_EQ(controls.countOf("text Readout Letzter Auffängerstrom: 27"), 1);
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

} // namespace
