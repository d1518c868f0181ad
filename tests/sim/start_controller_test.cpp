// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller_rig.h"

#include <gtest/gtest.h>

#include <set>

using namespace tamrel;
using namespace tamrel::testing;
using Kind = DrawCall::Kind;

namespace {

// The expected lists below show mode A asking kD2, kD3, kD4 and mode B asking kD1, kD3, kD4, so
// the modes differ only in their first question. Tests compare whole DialogCall values in
// sequence, which makes the wording, the position and the order of the questions part of the
// check.
const DialogCall kD1 = askedFor(texts::dialog::kStep);
const DialogCall kD2 = askedFor(texts::dialog::kUB);
const DialogCall kD3 = askedFor(texts::dialog::kUG);
const DialogCall kD4 = askedFor(texts::dialog::kSE);

// Each of the four dialogs the handler can open has the words the user must read.
struct DialogText {
    // Becomes the suffix of the test name, so it must be unique within the suite and hold only
    // characters GoogleTest accepts there.
    const char* name;
    // A reference rather than a copy, so the case reads the program's own constant and compares it
    // with the separately built call in shown.
    const ParameterDialog& dialog;
    DialogCall shown;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it when it prints the
// parameter; a struct without a printer would appear as raw bytes.
void PrintTo(const DialogText& c, std::ostream* os) { *os << c.name; }

class ParameterDialogText : public ::testing::TestWithParam<DialogText> {};

TEST_P(ParameterDialogText, IsTheProgramsOwn)
{
    const ParameterDialog& dialog = GetParam().dialog;
    // The constant carries prompt, title and default answer, while the position comes from two
    // constants shared by the four dialogs. Joining them gives the complete call that the dialog
    // service should receive.
    EXPECT_EQ((DialogCall{dialog.prompt, dialog.title, dialog.defaultAnswer, parameter::kLeftTwips,
                          parameter::kTopTwips}),
              GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, ParameterDialogText,
    ::testing::Values(
        DialogText{"Step", parameter::kStep, kD1}, DialogText{"UB", parameter::kUB, kD2},
        DialogText{"UG", parameter::kUG, kD3}, DialogText{"SE", parameter::kSE, kD4}),
    [](const auto& info) { return std::string(info.param.name); });

// A first-click run at UB 10.5, UG 2, SE 0: all 27 electrons reach the collector.
const std::deque<std::string> kStraightRun = {"10.5", "2", "0"};

// GoogleTest builds a new fixture object for each test, so recorded calls, flags and the
// controller's phase start over and no test can lean on another.
class StartHandler : public ::testing::Test, public ControllerRig {
protected:
    // After a full click the canvas holds the circles of the intro and of the scene together. Red
    // colour, y1 of 115 and x2 of 1 pick out the intro's, which must come to 125 when it has run
    // through once.
    std::size_t introCircles() const
    {
        std::size_t n = 0;
        // The condition is a bool, so a matching circle adds 1 and any other adds 0.
        for (const auto& c : canvas.callsOf(Kind::Circle))
            n += c.x2 == 1 && c.y1 == 115 && c.colour == kRed;
        return n;
    }
    // Blue points are steps before the grid and red points steps beyond it, so this counts the
    // region 1 steps of all runs drawn so far, including runs that were broken off.
    std::size_t bluePoints() const
    {
        std::size_t n = 0;
        for (const auto& c : canvas.callsOf(Kind::Point))
            n += c.colour == kBlue;
        return n;
    }
    // The rig reports one voltage per drawn scene, so the length of that list is the number of
    // runs whose scene was reached.
    std::size_t scenes() const { return sceneVoltages().size(); }
};

// Canvas and readout are sampled inside the dialog hook, because the state after the click cannot
// show what was on the screen while a question was open.
TEST_F(StartHandler, FirstClickShowsIntroAsksValuesAndShowsCount)
{
    dialogs.answers = kStraightRun;
    std::vector<std::size_t> canvasAtAsk;
    std::vector<std::string> readoutAtAsk;
    dialogs.onAsk = [&](const DialogCall&) {
        canvasAtAsk.push_back(canvas.calls().size());
        readoutAtAsk.push_back(controls.state(Control::Readout).text +
                               (controls.state(Control::Readout).visible ? "|shown" : "|hidden"));
    };
    click();

    const auto& log = controls.changes();
    // Stops the test before the three indexed reads below if the log is shorter.
    ASSERT_GE(log.size(), 3U);
    EXPECT_EQ(log[0], "text ModeText " + std::string(texts::readout::kModeA));
    EXPECT_EQ(log[1], "caption Start " + std::string(texts::controls::kStartRunning));
    EXPECT_EQ(log[2], "enabled Start 0");
    EXPECT_EQ(random.seeds(), 1);

    EXPECT_EQ(dialogs.calls, (std::vector<DialogCall>{kD2, kD3, kD4}));
    // The intro is complete before the first dialog, and the canvas is cleared only after the last.
    ASSERT_EQ(canvasAtAsk.size(), 3U);
    EXPECT_EQ(introCircles(), 125U);
    // The intro ends by setting the fore colour back. Finding that call directly before the first
    // question shows that the intro had finished by then.
    EXPECT_EQ(canvas.calls()[canvasAtAsk[0] - 1].kind, Kind::ForeColour);
    // Equal sizes mean that nothing was drawn between the first and the third question.
    EXPECT_EQ(canvasAtAsk[2], canvasAtAsk[0]);
    // A call count taken at a question is also the index of the next call, so this looks at the
    // first drawing made after the last answer.
    EXPECT_EQ(canvas.calls()[canvasAtAsk[2]].kind, Kind::Clear);
    EXPECT_EQ(readoutAtAsk[0], "|hidden");
    // Comparing the whole list checks the number of settings as well as the value: one setting, to
    // 50.
    EXPECT_EQ(controls.speedSets, std::vector<int>{50});

    EXPECT_EQ(run().UB, 10.5);
    EXPECT_EQ(run().UG, 2);
    EXPECT_EQ(run().SE, 0);
    EXPECT_EQ(run().IA, 27);
    EXPECT_EQ(scenes(), 1U);
    EXPECT_EQ(controls.state(Control::Readout).text, texts::readout::count(27));
    EXPECT_TRUE(controls.state(Control::Readout).visible);
    EXPECT_EQ(controller.phase(), Phase::RunShown);
    EXPECT_TRUE(controls.state(Control::Start).enabled);
    EXPECT_EQ(controls.countOf("visible Again 1"), 1);
    // Counts exits that the handler itself started, as on a cancelled dialog; a run that ends
    // normally must not add one.
    EXPECT_EQ(handlerLeaves, 0);
    EXPECT_FALSE(controller.busy());
}

// From the first click on the Start caption has no accelerator; closing the help text puts it back.
TEST_F(StartHandler, TheHelpTextPutsTheAcceleratorBack)
{
    dialogs.answers = kStraightRun;
    click();
    // Makes sure that the caption had changed first; otherwise the last expectation would hold
    // even if closing the help text did nothing.
    ASSERT_EQ(controls.state(Control::Start).caption, texts::controls::kStartRunning);

    controller.helpClosed();

    EXPECT_EQ(controls.state(Control::Start).caption, texts::controls::kStart);
}

struct CancelCase {
    const char* name;
    // The cases named ModeA use 0 and those named ModeB use 1, which makes the step dialog the
    // first question.
    int E9;
    std::deque<std::string> answers; // the last one is the empty answer
    // Includes repeated questions: the answers "abc" and then "" give kD2 twice, since the refused
    // text asks again and the empty one cancels.
    std::vector<DialogCall> asked;
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

// StartHandler already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class CancelAtDialog : public StartHandler, public ::testing::WithParamInterface<CancelCase> {};

// An empty answer at any of the three questions must end the click the same way, whether or not
// valid or refused answers came before it.
TEST_P(CancelAtDialog, LeavesToMenuAndTouchesNothingMore)
{
    const auto& c = GetParam();
    menu.E9 = c.E9;
    dialogs.answers = c.answers;
    click();

    EXPECT_EQ(dialogs.calls, c.asked);
    // Here the handler starts the exit itself, in contrast to LeaveDuringClick, where the user
    // closes the window and this count stays 0.
    EXPECT_EQ(handlerLeaves, 1);
    ASSERT_FALSE(controls.changes().empty());
    // Hiding Start has to be the last change to the controls, since nothing may be touched once
    // the window is gone.
    EXPECT_EQ(controls.changes().back(), "visible Start 0");
    // The canvas is cleared only after the third answer, so a cancelled click never gets that far.
    EXPECT_EQ(canvas.count(Kind::Clear), 0U);
    expectNothingTouchedSinceLeave();
    EXPECT_EQ(controller.phase(), Phase::Fresh);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, CancelAtDialog,
    ::testing::Values(CancelCase{"ModeA_D2", 0, {""}, {kD2}},
                      CancelCase{"ModeA_D3", 0, {"10.5", ""}, {kD2, kD3}},
                      CancelCase{"ModeA_D4", 0, {"10.5", "2", ""}, {kD2, kD3, kD4}},
                      CancelCase{"ModeA_D2AfterInvalid", 0, {"abc", ""}, {kD2, kD2}},
                      CancelCase{"ModeB_D1", 1, {""}, {kD1}},
                      CancelCase{"ModeB_D3", 1, {"1", ""}, {kD1, kD3}},
                      CancelCase{"ModeB_D4", 1, {"1", "2", ""}, {kD1, kD3, kD4}}),
    [](const auto& info) { return std::string(info.param.name); });

// Selects the value to read back after the click. STUF is read from the controller's step, the
// other three from the run record.
enum class Field { UB, UG, SE, STUF };

struct RangeCase {
    const char* name;
    int E9;
    // Counts from 0, so 1 is the UG question in both modes.
    int dialog; // position of the dialog under test among the three of the mode
    // Typed in this order before the accepted answer; each one must bring the same dialog back.
    std::vector<std::string> refused;
    std::string accepted;
    Field field;
    double value;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class DialogRange : public StartHandler, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(DialogRange, AsksAgainUntilTheAnswerFits)
{
    const auto& c = GetParam();
    menu.E9 = c.E9;
    // Starts from three valid answers for the mode, so that only the dialog under test can refuse
    // anything.
    std::vector<std::string> answers = c.E9 == 1 ? std::vector<std::string>{"1", "2", "0"}
                                                 : std::vector<std::string>{"10.5", "2", "0"};
    answers.erase(answers.begin() + c.dialog);
    // The accepted answer goes in first and the refused ones are then inserted at the same index,
    // which pushes it behind them. For UgOutsideThenUpperBound the list becomes "10.5", "10.01",
    // "-1", "10", "0".
    answers.insert(answers.begin() + c.dialog, c.accepted);
    answers.insert(answers.begin() + c.dialog, c.refused.begin(), c.refused.end());
    dialogs.answers.assign(answers.begin(), answers.end());
    // Once the values are in, the window is left at the pump after the scene, so no run is made.
    pump.atPump(kFirstScenePump, [this] { leaveWindow(); });
    click();

    // Three questions plus one repeat for each refused answer. The assertion also keeps the
    // indexing in the loop within bounds.
    ASSERT_EQ(dialogs.calls.size(), 3 + c.refused.size());
    // The upper bound is inclusive because the question that finally gets the accepted answer is a
    // repeat too. With two refused answers, calls 1 and 2 after the first are compared with it.
    for (std::size_t i = 1; i <= c.refused.size(); ++i)
        EXPECT_EQ(dialogs.calls[c.dialog + i], dialogs.calls[c.dialog]) << "the same dialog, same default";
    // Reaching the scene proves that the remaining answers were taken as well.
    EXPECT_EQ(scenes(), 1U);
    const double got = c.field == Field::UB   ? run().UB
                       : c.field == Field::UG ? run().UG
                       : c.field == Field::SE ? run().SE
                                              : controller.step();
    EXPECT_DOUBLE_EQ(got, c.value);
    expectNothingTouchedSinceLeave();
}

// The bounds themselves are accepted: 1 and 30 for UB, 0 and 10 for UG, 1 for SE, 4 for the step.
// Reading stops at a comma, so "10,5" gives 10, while a blank gives 0 and does not cancel. "&H5"
// is 5 and therefore too large for a step. Numbers beyond the range of a double are refused like
// any other bad answer.
INSTANTIATE_TEST_SUITE_P(
    Answers, DialogRange,
    ::testing::Values(RangeCase{"UbLettersThenComma", 0, 0, {"abc"}, "10,5", Field::UB, 10},
                      RangeCase{"UbAboveThenUpperBound", 0, 0, {"30.5"}, "30", Field::UB, 30},
                      RangeCase{"UbBelowThenLowerBound", 0, 0, {"0.99", "0"}, "1", Field::UB, 1},
                      RangeCase{"UbTooLargeForDouble", 0, 0, {"1e400", "&H" + std::string(300, 'F')}, "3e1",
                                Field::UB, 30},
                      RangeCase{"UgOutsideThenUpperBound", 0, 1, {"10.01", "-1"}, "10", Field::UG, 10},
                      RangeCase{"UgLowerBound", 0, 1, {"-0.001"}, "0", Field::UG, 0},
                      RangeCase{"SeOutsideThenUpperBound", 0, 2, {"1.5", "-.1"}, "1", Field::SE, 1},
                      RangeCase{"SeBlankReadsAsZero", 0, 2, {"2"}, " ", Field::SE, 0},
                      RangeCase{"StepOutsideThenUpperBound", 1, 0, {"4.5", "0.5"}, "4", Field::STUF, 4},
                      RangeCase{"StepHex", 1, 0, {"&H5"}, "&h2", Field::STUF, 2},
                      RangeCase{"UgInModeB", 1, 1, {"11"}, "1.5", Field::UG, 1.5}),
    [](const auto& info) { return std::string(info.param.name); });

// Names the stage at which the window closes, and with it the trace that the canvas must show at
// that moment.
enum class Where { Intro, Scene, RegionOne, RegionTwo };

struct LeaveCase {
    const char* name;
    int speed; // set by the user during the pump after the scene
    // Pumps are numbered from 1 over the whole click, and the intro pumps once after each circle,
    // so pump 60 falls after the 60th circle.
    int leaveAtPump;
    Where where;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeaveDuringClick : public StartHandler, public ::testing::WithParamInterface<LeaveCase> {};

// The window closes inside a pump, while the handler is still on the stack. Once the pump returns,
// the handler has to unwind without drawing, changing a control or pumping again.
TEST_P(LeaveDuringClick, HandlerReturnsTouchingNothing)
{
    const auto& c = GetParam();
    dialogs.answers = kStraightRun;
    // The speed is set this late because the first click sets the scroll bar to 50 itself, which
    // would overwrite an earlier value.
    pump.atPump(kFirstScenePump, [this, &c] {
        controls.speed = c.speed;
        if (c.leaveAtPump == kFirstScenePump)
            leaveWindow();
    });
    // Leaving at the scene pump is already covered by the callback above; other pumps need a
    // callback of their own.
    if (c.leaveAtPump != kFirstScenePump)
        pump.atPump(c.leaveAtPump, [this] { leaveWindow(); });
    click();

    // No further pump may follow the one in which the window was left.
    EXPECT_EQ(pump.pumps(), c.leaveAtPump);
    expectNothingTouchedSinceLeave();
    EXPECT_EQ(handlerLeaves, 0);
    // The phase goes back to Fresh, so a run that was broken off leaves no half-finished phase
    // behind.
    EXPECT_EQ(controller.phase(), Phase::Fresh);
    switch (c.where) {
    case Where::Intro:
        // One pump follows each circle, so the number of circles equals the number of the pump.
        EXPECT_EQ(introCircles(), static_cast<std::size_t>(c.leaveAtPump));
        EXPECT_TRUE(dialogs.calls.empty());
        break;
    case Where::Scene:
        // The scene ends with its two boxes, so a box as the last call means that no electron has
        // been drawn yet.
        EXPECT_EQ(canvas.calls().back().kind, Kind::Box);
        EXPECT_FALSE(lastPointAtLeave.has_value());
        break;
    case Where::RegionOne:
        // A blue last point places the electron before the grid; in the next case a red one places
        // it beyond.
        EXPECT_EQ(lastPointAtLeave, kBlue);
        break;
    case Where::RegionTwo:
        EXPECT_EQ(lastPointAtLeave, kRed);
        break;
    }
}

// The speed decides where a pump number lands. At 21 region 1 pumps at its steps, so 14 pumps
// after the scene is still there. At 20 region 1 does not pump, so the fourth pump after the scene
// is already in region 2.
INSTANTIATE_TEST_SUITE_P(Points, LeaveDuringClick,
                         ::testing::Values(LeaveCase{"Intro", 50, 60, Where::Intro},
                                           LeaveCase{"AfterScene", 50, kFirstScenePump, Where::Scene},
                                           LeaveCase{"RegionOne", 21, kFirstScenePump + 14, Where::RegionOne},
                                           LeaveCase{"RegionTwo", 20, kFirstScenePump + 4, Where::RegionTwo}),
                         [](const auto& info) { return std::string(info.param.name); });

// Asking for another run in region 1 breaks off the electron at once. The old picture stays until
// the new values are in, and the second run then goes to its end.
TEST_F(StartHandler, AgainInRegionOneStopsAtThatStepAndAsksAgain)
{
    dialogs.answers = {"10.5", "2", "0", "12", "2", "0"};
    // Speed 50: region 1 pumps; the tenth step of the first electron handles the click.
    pump.atPump(kFirstScenePump + 10, [this] { flags.HH = 1; });
    // An optional tells a second question that never came from one that found no points.
    std::optional<std::size_t> pointsAtSecondAsk;
    std::optional<Kind> lastCallAtSecondAsk;
    std::string readoutAtSecondAsk;
    bool startEnabledAtSecondAsk = false;
    dialogs.onAsk = [&](const DialogCall&) {
        // The call is recorded before the hook runs, so a size of 4 means that the first question
        // of the second round is open now.
        if (dialogs.calls.size() != 4)
            return;
        pointsAtSecondAsk = canvas.count(Kind::Point);
        lastCallAtSecondAsk = canvas.calls().back().kind;
        readoutAtSecondAsk = controls.state(Control::Readout).text +
                             (controls.state(Control::Readout).visible ? "|shown" : "|hidden");
        startEnabledAtSecondAsk = controls.state(Control::Start).enabled;
    };
    click();

    EXPECT_EQ(dialogs.calls, (std::vector<DialogCall>{kD2, kD3, kD4, kD2, kD3, kD4}));
    // Region 1 pumps after each step at speed 50, so a request in the tenth pump leaves exactly
    // ten points.
    EXPECT_EQ(pointsAtSecondAsk, 10U);
    EXPECT_EQ(lastCallAtSecondAsk, Kind::Point) << "the old tracks stay until the dialogs are answered";
    EXPECT_EQ(readoutAtSecondAsk, "|hidden");
    EXPECT_TRUE(startEnabledAtSecondAsk);
    // The request has to be used up, or the second run would be broken off as well.
    EXPECT_EQ(flags.HH, 0);
    // One clear per accepted set of values; breaking off the first run adds none.
    EXPECT_EQ(canvas.count(Kind::Clear), 2U);
    EXPECT_EQ(run().UB, 12);
    EXPECT_EQ(run().IA, 27);
    EXPECT_EQ(controller.phase(), Phase::RunShown);
    EXPECT_TRUE(controls.state(Control::Start).enabled);
}

// In region 2 the request does not stop the electron. It flies on, and the request is acted on at
// the first step of the next one.
TEST_F(StartHandler, AgainInRegionTwoWaitsForTheNextElectron)
{
    dialogs.answers = {"10.5", "2", "0", "10.5", "2", "0"};
    // At speed 20 region 1 does not pump: the first pump after the scene is in region 2.
    pump.atPump(kFirstScenePump, [this] { controls.speed = 20; });
    pump.atPump(kFirstScenePump + 1, [this] { flags.HH = 1; });
    std::vector<DrawCall> pointsAtSecondAsk;
    dialogs.onAsk = [&](const DialogCall&) {
        if (dialogs.calls.size() == 4)
            pointsAtSecondAsk = canvas.callsOf(Kind::Point);
    };
    click();

    ASSERT_EQ(dialogs.calls.size(), 6U);
    ASSERT_GE(pointsAtSecondAsk.size(), 2U);
    // The first electron flies on row 20, so a blue point on row 30 is the second electron's. The
    // red point just before it shows that the first one had been beyond the grid until then.
    const auto& last = pointsAtSecondAsk.back();
    EXPECT_EQ(last.colour, kBlue);
    EXPECT_EQ(last.x1, 4);
    EXPECT_EQ(last.y1, 30);
    EXPECT_EQ(pointsAtSecondAsk[pointsAtSecondAsk.size() - 2].colour, kRed);
    EXPECT_EQ(run().IA, 27);
}

// The parameter is the pump at which the request arrives; 0 means that the flag is already set
// before the click.
class AgainBeforeRun : public StartHandler, public ::testing::WithParamInterface<int> {};

TEST_P(AgainBeforeRun, DialogsAppearTwice)
{
    const int atPump = GetParam();
    dialogs.answers = {"10.5", "2", "0", "10.5", "2", "0"};
    if (atPump == 0)
        flags.HH = 1;
    else
        pump.atPump(atPump, [this] { flags.HH = 1; });
    click();

    EXPECT_EQ(dialogs.calls, (std::vector<DialogCall>{kD2, kD3, kD4, kD2, kD3, kD4}));
    // The request is acted on at the pump after the first scene, before a single electron flies.
    EXPECT_EQ(scenes(), 2U);
    const auto& log = controls.changes();
    // Searching for the disabling from the enabling onwards checks their order: Start is enabled
    // for the new questions and disabled again for the second run.
    const auto enabled = std::find(log.begin(), log.end(), "enabled Start 1");
    ASSERT_NE(enabled, log.end());
    EXPECT_NE(std::find(enabled, log.end(), "enabled Start 0"), log.end());
    EXPECT_EQ(flags.HH, 0);
    EXPECT_EQ(run().IA, 27);
    EXPECT_EQ(controller.phase(), Phase::RunShown);
}

// Pump 50 lies within the intro, which pumps 125 times.
INSTANTIATE_TEST_SUITE_P(BeforeClickOrDuringIntro, AgainBeforeRun, ::testing::Values(0, 50));

// With a finished run on display, a click first clears the canvas and then asks. The intro and the
// seeding belong to the first click alone.
TEST_F(StartHandler, ClickAfterRunClearsThenAsks)
{
    dialogs.answers = kStraightRun;
    click();
    ASSERT_EQ(controller.phase(), Phase::RunShown);

    std::vector<std::int64_t> waits;
    controller.setStepWaiter([&](std::int64_t k) { waits.push_back(k); });
    menu.DTT = 0.5; // read anew at this click: floor(50 / 0.5) = 100 passes per scroll unit
    dialogs.answers = {"20", "0", "0"};
    std::optional<Kind> lastCallAtAsk;
    std::optional<Phase> phaseAtAsk;
    dialogs.onAsk = [&](const DialogCall&) {
        // Keeps the state at the first question of this click; the two later questions must not
        // overwrite it.
        if (!lastCallAtAsk) {
            lastCallAtAsk = canvas.calls().back().kind;
            phaseAtAsk = controller.phase();
        }
    };
    const auto clearsBefore = canvas.count(Kind::Clear);
    click();

    EXPECT_EQ(lastCallAtAsk, Kind::Clear);
    EXPECT_EQ(phaseAtAsk, Phase::Preparing);
    // One clear before the questions and one after the last answer, before the new scene.
    EXPECT_EQ(canvas.count(Kind::Clear), clearsBefore + 2);
    EXPECT_EQ(dialogs.calls.size(), 6U);
    // The list of calls goes on across clicks, so index 3 is the first question of the second
    // click.
    EXPECT_EQ(dialogs.calls[3], kD2);
    EXPECT_EQ(random.seeds(), 1) << "only the first click seeds and shows the intro";
    EXPECT_EQ(introCircles(), 125U);
    ASSERT_FALSE(waits.empty());
    // A set reduces the waits to their distinct values. The bar stands at 50 and gives 100 passes
    // per unit, so 5000 must be the only one.
    EXPECT_EQ(std::set<std::int64_t>(waits.begin(), waits.end()), std::set<std::int64_t>{5000});
    EXPECT_EQ(run().UB, 20);
    EXPECT_EQ(run().UG, 0);
    EXPECT_EQ(controls.state(Control::Readout).text, texts::readout::count(27));
    EXPECT_EQ(controller.phase(), Phase::RunShown);
}

// A request made while the count is shown changes what the next click does: it asks at once, with
// the old tracks still visible and the phase still RunShown. That leaves one clear instead of two.
TEST_F(StartHandler, AgainThenStartAsksWithoutClearing)
{
    dialogs.answers = kStraightRun;
    click();
    flags.HH = 1; // cmdzuruck clicked while the count is shown
    dialogs.answers = kStraightRun;
    std::optional<Kind> lastCallAtAsk;
    std::optional<Phase> phaseAtAsk;
    dialogs.onAsk = [&](const DialogCall&) {
        if (!lastCallAtAsk) {
            lastCallAtAsk = canvas.calls().back().kind;
            phaseAtAsk = controller.phase();
        }
    };
    const auto clearsBefore = canvas.count(Kind::Clear);
    click();

    EXPECT_EQ(lastCallAtAsk, Kind::Point);
    EXPECT_EQ(phaseAtAsk, Phase::RunShown);
    EXPECT_EQ(canvas.count(Kind::Clear), clearsBefore + 1);
    EXPECT_EQ(dialogs.calls[3], kD2);
    EXPECT_EQ(flags.HH, 0);
    EXPECT_EQ(scenes(), 2U);
    EXPECT_EQ(controller.phase(), Phase::RunShown);
}

// Two thresholds lie next to each other: waiting starts at 20, pumping in region 1 only above 20.
struct SpeedCase {
    int speed;
    bool waits;
    bool pumpsInRegionOne;
};

void PrintTo(const SpeedCase& c, std::ostream* os) { *os << "speed " << c.speed; }

class SpeedThreshold : public StartHandler, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedThreshold, WaitsFromTwentyPumpsAboveTwenty)
{
    const auto& c = GetParam();
    menu.DTT = 0.5;
    std::vector<std::int64_t> waits;
    controller.setStepWaiter([&](std::int64_t k) { waits.push_back(k); });
    dialogs.answers = kStraightRun;
    int regionOnePumps = 0;
    pump.everyPump = [&](int n) {
        // The speed is changed at the scene pump, before any electron moves, so a single speed
        // holds for all steps of the run.
        if (n == kFirstScenePump)
            controls.speed = c.speed;
        else if (n > kFirstScenePump && lastPointColour() == kBlue)
            ++regionOnePumps;
    };
    click();

    ASSERT_EQ(run().IA, 27);
    const auto steps = bluePoints();
    // With waiting on there is exactly one wait per region 1 step, and region 2 adds none.
    EXPECT_EQ(waits.size(), c.waits ? steps : 0U);
    for (const auto k : waits)
        ASSERT_EQ(k, 100 * c.speed);
    EXPECT_EQ(static_cast<std::size_t>(regionOnePumps), c.pumpsInRegionOne ? steps : 0U);
}

INSTANTIATE_TEST_SUITE_P(Scroll, SpeedThreshold,
                         ::testing::Values(SpeedCase{19, false, false}, SpeedCase{20, true, false},
                                           SpeedCase{21, true, true}),
                         [](const auto& info) { return "Speed" + std::to_string(info.param.speed); });

// The bar is read again at each step, so moving it takes effect in the middle of a run. It is
// moved during the first electron's red part, which puts the change between two electrons' waits.
TEST_F(StartHandler, WaitFollowsTheScrollBarDuringTheRun)
{
    menu.DTT = 0.5;
    std::vector<std::int64_t> waits;
    controller.setStepWaiter([&](std::int64_t k) { waits.push_back(k); });
    dialogs.answers = kStraightRun;
    bool moved = false;
    pump.everyPump = [&](int) {
        if (!moved && lastPointColour() == kRed) {
            controls.speed = 30; // moved while the first electron is beyond the grid
            moved = true;
        }
    };
    click();

    // The first electron is the one on row 20, and its blue points equal the number of waits at
    // the old speed.
    std::size_t firstElectronSteps = 0;
    for (const auto& p : canvas.callsOf(Kind::Point))
        firstElectronSteps += p.colour == kBlue && p.y1 == 20;
    ASSERT_GT(firstElectronSteps, 0U);
    ASSERT_GT(waits.size(), firstElectronSteps);
    // Up to that count the waits are 100 * 50 = 5000, after it 100 * 30 = 3000.
    for (std::size_t i = 0; i < waits.size(); ++i)
        ASSERT_EQ(waits[i], i < firstElectronSteps ? 5000 : 3000) << "step " << i;
}

struct HoldCase {
    const char* name;
    int speed;
    int holdAtPump;
    int releaseAtWait; // 0: never released
    int leaveAtWait;   // 0: not left
};

void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class KurzHalt : public StartHandler, public ::testing::WithParamInterface<HoldCase> {};

// While the bar is held the handler waits again and again instead of going on. It must draw
// nothing meanwhile and end the waiting as soon as the bar is released or the window is left.
TEST_P(KurzHalt, RunStandsStillWhileTheScrollBarIsHeld)
{
    const auto& c = GetParam();
    dialogs.answers = kStraightRun;
    pump.atPump(kFirstScenePump, [&] { controls.speed = c.speed; });
    pump.atPump(c.holdAtPump, [&] { controls.held = true; });
    std::vector<std::size_t> canvasAtWait;
    // One callback per expected wait. The number n is captured by value because the loop variable
    // no longer exists when the callback runs.
    for (int n = 1; n <= std::max(c.releaseAtWait, c.leaveAtWait); ++n)
        pump.atWait(n, [&, n] {
            canvasAtWait.push_back(canvas.calls().size());
            if (n == c.releaseAtWait)
                controls.held = false;
            if (n == c.leaveAtWait)
                leaveWindow();
        });
    click();

    // The waits end at the release or at the leaving, so the last scripted wait must also be the
    // last one made.
    const int expectedWaits = c.leaveAtWait ? c.leaveAtWait : c.releaseAtWait;
    EXPECT_EQ(pump.waits(), expectedWaits);
    ASSERT_EQ(canvasAtWait.size(), static_cast<std::size_t>(expectedWaits));
    // Both sizes were taken during waits, so equal values mean that no drawing happened from the
    // first to the last.
    EXPECT_EQ(canvasAtWait.front(), canvasAtWait.back()) << "nothing is drawn while held";
    if (c.leaveAtWait) {
        expectNothingTouchedSinceLeave();
    } else {
        EXPECT_EQ(run().IA, 27);
        EXPECT_EQ(controller.phase(), Phase::RunShown);
    }
}

// Speed 50 puts the hold into a region 1 pump. At speed 20 region 1 does not pump, so the hold
// falls into region 2. The third case never releases the bar and closes the window at the second
// wait.
INSTANTIATE_TEST_SUITE_P(Holds, KurzHalt,
                         ::testing::Values(HoldCase{"RegionOne", 50, kFirstScenePump + 5, 3, 0},
                                           HoldCase{"RegionTwo", 20, kFirstScenePump + 2, 4, 0},
                                           HoldCase{"LeftWhileHeld", 50, kFirstScenePump + 5, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

class ClickWhileBusy : public StartHandler, public ::testing::WithParamInterface<int> {};

// The second click arrives from inside a pump of the first, as a real one would through the
// message loop. It must return without drawing, asking or changing a control.
TEST_P(ClickWhileBusy, IsIgnored)
{
    dialogs.answers = kStraightRun;
    bool busyInside = false;
    std::size_t canvasBefore = 0, canvasAfter = 0, logBefore = 0, logAfter = 0, dialogsBefore = 0,
                dialogsAfter = 0;
    pump.atPump(GetParam(), [&] {
        busyInside = controller.busy();
        canvasBefore = canvas.calls().size();
        logBefore = controls.changes().size();
        dialogsBefore = dialogs.calls.size();
        click();
        canvasAfter = canvas.calls().size();
        logAfter = controls.changes().size();
        dialogsAfter = dialogs.calls.size();
    });
    click();

    EXPECT_TRUE(busyInside);
    EXPECT_EQ(canvasAfter, canvasBefore);
    EXPECT_EQ(logAfter, logBefore);
    EXPECT_EQ(dialogsAfter, dialogsBefore);
    // Still three after the outer click has ended, so the inner click was dropped and not kept for
    // later.
    EXPECT_EQ(dialogs.calls.size(), 3U);
    EXPECT_EQ(run().IA, 27);
    EXPECT_FALSE(controller.busy());
}

// One pump in the intro, one right after the scene and one during the flight of the electrons.
INSTANTIATE_TEST_SUITE_P(Pumps, ClickWhileBusy, ::testing::Values(10, kFirstScenePump, kFirstScenePump + 30));

} // namespace
