// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller_rig.h"
#include "random_source.h"
#include "voltage_sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>

using namespace tamrel;
using namespace tamrel::testing;
using Kind = DrawCall::Kind;

namespace {

struct IndexCase {
    double UB;
    // Empty when the rounded voltage has no entry in the array of currents.
    std::optional<std::size_t> index;
};

void PrintTo(const IndexCase& c, std::ostream* os) { *os << "UB " << c.UB; }

class CurrentIndex : public ::testing::TestWithParam<IndexCase> {};

// Halves go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4. Rounding halves upwards would
// move entries in a sweep with steps of 1.5 V.
TEST_P(CurrentIndex, RoundsHalvesToEven)
{
    EXPECT_EQ(currentIndex(GetParam().UB), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(
    Voltages, CurrentIndex,
    ::testing::Values(IndexCase{2.0, 2}, IndexCase{2.5, 2}, IndexCase{3.5, 4}, IndexCase{5.5, 6},
                      IndexCase{2.49, 2}, IndexCase{2.51, 3}, IndexCase{31.0, 31}, IndexCase{34.0, 34},
                      IndexCase{-0.4, 0}, IndexCase{60.4, 60}, IndexCase{60.6, std::nullopt},
                      IndexCase{-0.6, std::nullopt}, IndexCase{std::nan(""), std::nullopt}));

// Volts and counts where the curve's picture puts them: rows worked out from X0 = 30, Y0 = 250,
// 8 units a volt and one unit a counted electron.
struct PlotCase {
    const char* what;
    double value;
    double expected;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    double (*mapped)(double);
};

// For volts x = 30 + 8 * v, so 5 V gives 70; for counts y = 250 - c, so 27 gives 223. Entries are
// shifted by two: entry 31 lies at 30 + 8 * (31 - 2) = 262, and entry 1 falls left of the axis at
// 22.
const PlotCase kPlotCases[] = {
    {"0 V on the axis", 0, 30, [](double v) { return kCurvePlot.x(v); }},
    {"5 V", 5, 70, [](double v) { return kCurvePlot.x(v); }},
    {"35 V, the last tick", 35, 310, [](double v) { return kCurvePlot.x(v); }},
    {"1.5 V", 1.5, 42, [](double v) { return kCurvePlot.x(v); }},
    {"no electron on the axis", 0, 250, [](double c) { return kCurvePlot.y(c); }},
    {"27 electrons above it", 27, 223, [](double c) { return kCurvePlot.y(c); }},
    {"entry 1 left of the axis", 1, 22, [](double u) { return kCurvePlot.entryX(static_cast<std::size_t>(u)); }},
    {"entry 2 on the axis", 2, 30, [](double u) { return kCurvePlot.entryX(static_cast<std::size_t>(u)); }},
    {"entry 31 above the tick 29", 31, 262, [](double u) { return kCurvePlot.entryX(static_cast<std::size_t>(u)); }},
};

TEST(CurvePlot, VoltsAndCountsInCanvasUnits)
{
    for (const PlotCase& c : kPlotCases)
        EXPECT_DOUBLE_EQ(c.mapped(c.value), c.expected) << c.what;
}

// Position and text of one print, put together so that a whole picture can be compared as a single
// list.
struct Printed {
    double x;
    double y;
    std::string text;
    // Vector comparison in EXPECT_EQ needs this operator; the default compares x, y and text
    // exactly.
    friend bool operator==(const Printed&, const Printed&) = default;
};

void PrintTo(const Printed& p, std::ostream* os)
{
    *os << '(' << p.x << ", " << p.y << ") \"" << p.text << '"';
}

// Texts and calls come from two lists that are matched by index, which relies on the canvas giving
// one text per print call, in the same order.
std::vector<Printed> printsOf(const RecordingCanvas& canvas)
{
    std::vector<Printed> out;
    const auto texts = canvas.printedTexts();
    const auto prints = canvas.callsOf(Kind::Print);
    for (std::size_t i = 0; i < prints.size(); ++i)
        out.push_back({prints[i].x1, prints[i].y1, texts[i]});
    return out;
}

class CurvePicture : public ::testing::TestWithParam<double> {};

// The whole picture is compared in drawing order, for a step of 1 V and for larger steps. A new
// text or line in the curve therefore needs its place in the lists and counts below.
TEST_P(CurvePicture, TextsAxesTicksAndCurve)
{
    const double step = GetParam();
    RecordingCanvas canvas;
    RunRecord run;
    prepareRun(run, 31, 2, 0.3);
    CurrentArray currents{};
    // Few entries are filled, so the curve has recognisable corners: 2 and 3 at its start and 35
    // as the last one plotted.
    currents[2] = 5;
    currents[3] = 27;
    currents[35] = 9;
    currents[36] = 50; // beyond the plotted range
    drawCurrentCurve(canvas, currents, run, step);

    const auto placed = [](const texts::Placed& p) { return Printed{p.x, p.y, std::string(p.text)}; };
    // Numbers are printed with a blank on either side and without a zero before the point, so 0.3
    // appears as " .3 ".
    std::vector<Printed> expected = {
        {20, 50, std::string(texts::curve::kSE) + " .3 "},
        {20, 70, std::string(texts::curve::kUG) + " 2 "},
        placed(texts::curve::kRealExperiment),
        placed(texts::curve::kNotSimulated),
    };
    // Each label starts 6 units left of its tick: for 35 V that is 8 * 35 + 24 = 304, with the
    // tick at 310.
    for (int k = 0; k <= 35; k += 5)
        expected.push_back({8.0 * k + 24, 264, " " + std::to_string(k) + " "});
    expected.push_back(placed(texts::curve::kUbAxis));
    expected.push_back(placed(texts::curve::kIaAxis));
    // The hint about finer steps belongs only to steps above 1 V, so it is missing for the first
    // parameter and present for the other two.
    if (step > 1)
        expected.push_back(placed(texts::curve::kFinerSteps));
    EXPECT_EQ(printsOf(canvas), expected);
    for (const auto& p : canvas.callsOf(Kind::Print))
        EXPECT_EQ(p.end, LineEnd::NewLine);

    const auto lines = canvas.callsOf(Kind::Line);
    // Two axes, 36 ticks for 0 to 35 V, 8 longer ones every 5 V, 4 longest ones every 10 V, and 34
    // curve segments ending at entries 2 to 35.
    ASSERT_EQ(lines.size(), 2U + 36 + 8 + 4 + 34);
    // Exact comparison works here because the coordinates are whole numbers, which a double holds
    // without error.
    const auto same = [](const DrawCall& l, double x1, double y1, double x2, double y2) {
        return l.x1 == x1 && l.y1 == y1 && l.x2 == x2 && l.y2 == y2;
    };
    EXPECT_TRUE(same(lines[0], 30, 250, 30, 170));
    EXPECT_TRUE(same(lines[1], 30, 250, 400, 250));
    // Grouping the ticks by their lower end separates the three lengths whatever order they are
    // drawn in. The sets drop duplicates, so a size of 36 also proves 36 different positions.
    std::map<double, std::set<double>> tickXsByEnd;
    for (std::size_t i = 2; i < 2 + 36 + 8 + 4; ++i) {
        ASSERT_EQ(lines[i].x1, lines[i].x2);
        ASSERT_EQ(lines[i].y1, 250);
        tickXsByEnd[lines[i].y2].insert(lines[i].x1);
    }
    EXPECT_EQ(tickXsByEnd[255].size(), 36U);
    EXPECT_EQ(*tickXsByEnd[255].rbegin(), 310);
    EXPECT_EQ(tickXsByEnd[260], (std::set<double>{30, 70, 110, 150, 190, 230, 270, 310}));
    EXPECT_EQ(tickXsByEnd[265], (std::set<double>{30, 110, 190, 270}));

    // The curve is drawn last, so its segments are the final 34 lines.
    const auto curve = std::vector<DrawCall>(lines.end() - 34, lines.end());
    EXPECT_TRUE(same(curve[0], 30, 245, 22, 250)) << "entry 2 above x = 30, entry 1 left of the axis";
    // A segment runs from its own entry back to the one before: entry 3 with 27 electrons at (38,
    // 223) to entry 2 with 5 electrons at (30, 245).
    EXPECT_TRUE(same(curve[1], 38, 223, 30, 245));
    EXPECT_TRUE(same(curve[2], 46, 250, 38, 223));
    EXPECT_TRUE(same(curve[32], 286, 250, 278, 250));
    // The last segment ends at entry 35, at height 250 - 9 = 241; the 50 in entry 36 must leave no
    // trace.
    EXPECT_TRUE(same(curve[33], 294, 241, 286, 250));
    for (const auto& l : lines)
        EXPECT_EQ(l.colour, kBlack);
}

INSTANTIATE_TEST_SUITE_P(Steps, CurvePicture, ::testing::Values(1.0, 1.5, 4.0));

// Runs the controller in mode B, where one click makes a run per voltage step and then draws the
// curve.
class Sweep : public ::testing::Test, public ControllerRig {
protected:
    Sweep() { menu.E9 = 1; }

    // Lists the entries that a sweep has filled. A run that counts no electrons cannot be told
    // from an entry never written, so tests relying on this use values at which all runs count
    // some.
    std::vector<std::size_t> nonZeroEntries() const
    {
        std::vector<std::size_t> out;
        for (std::size_t k = 0; k < controller.currents().size(); ++k)
            if (controller.currents()[k] != 0)
                out.push_back(k);
        return out;
    }
    // The curve is the only place that pumps right after drawing a line.
    void againDuringFirstCurve()
    {
        pump.everyPump = [this](int) {
            // The last call can be read without an emptiness check because the first pump already
            // follows a drawn circle.
            if (!m_againDone && canvas.calls().back().kind == Kind::Line) {
                flags.HH = 1;
                m_againDone = true;
            }
        };
    }

private:
    // Limits the request to one. Without it the curve of the second sweep would raise the flag
    // again and start a third one, for which no answers are scripted.
    bool m_againDone = false;
};

// The window is left at the first scene, so only the questions and the starting values are looked
// at.
TEST_F(Sweep, AsksStepUgAndSeAtSpeedTen)
{
    dialogs.answers = {"1", "0", "0"};
    std::size_t logAtFirstAsk = 0;
    dialogs.onAsk = [&](const DialogCall&) {
        if (dialogs.calls.size() == 1)
            logAtFirstAsk = controls.changes().size();
    };
    pump.atPump(kFirstScenePump, [this] { leaveWindow(); });
    click();

    ASSERT_EQ(dialogs.calls.size(), 3U);
    EXPECT_EQ(dialogs.calls[0], askedFor(texts::dialog::kStep));
    EXPECT_EQ(dialogs.calls[1], askedFor(texts::dialog::kUG));
    EXPECT_EQ(dialogs.calls[2], askedFor(texts::dialog::kSE));
    ASSERT_GE(logAtFirstAsk, 1U);
    // The last change before the first question sets the speed, so the bar already stands at 10
    // when the user is asked.
    EXPECT_EQ(controls.changes()[logAtFirstAsk - 1], "speed Speed 10");
    EXPECT_EQ(controls.changes()[0], "text ModeText " + std::string(texts::readout::kModeB));
    // The sweep does not ask for UB; it starts at 1 V.
    EXPECT_EQ(run().UB, 1);
}

struct SweepCase {
    const char* name;
    std::string step;
    // The UB of each run in order, from 1 V on and not above 30 V.
    std::vector<double> runVoltages;
    // The result of a run goes to the entry for its voltage plus one step, rounded: with 4 V steps
    // the run at 1 V fills entry 5 and the run at 29 V entry 33.
    std::vector<std::size_t> entries;
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class SweepSteps : public Sweep, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(SweepSteps, OneRunPerStepThenTheCurve)
{
    const auto& c = GetParam();
    // UG 0 and SE 0: every run counts all 27 electrons, so the written entries are the non-zero ones.
    dialogs.answers = {c.step, "0", "0"};
    click();

    EXPECT_EQ(sceneVoltages(), c.runVoltages);
    EXPECT_EQ(nonZeroEntries(), c.entries);
    for (const auto k : c.entries)
        EXPECT_EQ(controller.currents()[k], 27);
    const auto runs = static_cast<int>(c.runVoltages.size());
    EXPECT_EQ(controls.countOf("text Readout " + texts::readout::lastCount(27)), runs);
    // One blank background for each run and one more for the whole sweep.
    EXPECT_EQ(static_cast<int>(canvas.count(Kind::Blank)), runs + 1);
    EXPECT_EQ(countPrinted(std::string(texts::curve::kFinerSteps.text)), c.step == "1" ? 0 : 1);
    EXPECT_EQ(countPrinted(std::string(texts::curve::kUbAxis.text)), 1);

    // Start stays disabled from the first click to the end; then both buttons are hidden.
    const auto& log = controls.changes();
    // The search for a later enabling starts at the disabling, so an enabling before that point
    // would not disturb it.
    const auto disabled = std::find(log.begin(), log.end(), "enabled Start 0");
    ASSERT_NE(disabled, log.end());
    EXPECT_EQ(std::find(disabled, log.end(), "enabled Start 1"), log.end());
    EXPECT_FALSE(controls.state(Control::Start).visible);
    EXPECT_FALSE(controls.state(Control::Again).visible);
    EXPECT_EQ(controls.state(Control::Readout).text, "");
    EXPECT_TRUE(controls.state(Control::Readout).visible);
    // The bar is set once for the whole sweep, not again for each run.
    EXPECT_EQ(controls.speedSets, std::vector<int>{10});
    EXPECT_EQ(controller.phase(), Phase::CurveShown);
    EXPECT_EQ(controller.step(), std::stod(c.step));

    // In phase 10 a click does nothing.
    const auto calls = canvas.calls().size();
    // With the curve on display the click must neither draw nor ask, so both counts stay as they
    // were.
    click();
    EXPECT_EQ(canvas.calls().size(), calls);
    EXPECT_EQ(dialogs.calls.size(), 3U);
}

// The step must be positive or the loop never ends. Adding it repeatedly is exact for 1, 1.5 and
// 4, so the result can be compared with ==. From 1 in steps of 4 up to 30 the last value is 29.
std::vector<double> voltagesFrom(double first, double step, double last)
{
    std::vector<double> out;
    for (double u = first; u <= last; u += step)
        out.push_back(u);
    return out;
}

std::vector<std::size_t> entriesFrom(std::size_t first, std::size_t step, std::size_t last)
{
    std::vector<std::size_t> out;
    for (std::size_t k = first; k <= last; k += step)
        out.push_back(k);
    return out;
}

// With 1.5 V steps the sums often end in a half and go to the even entry: 1 + 1.5 = 2.5 fills
// entry 2, 4 + 1.5 = 5.5 fills entry 6. That is why entries such as 3 and 5 stay empty.
INSTANTIATE_TEST_SUITE_P(
    Steps, SweepSteps,
    ::testing::Values(SweepCase{"OneVolt", "1", voltagesFrom(1, 1, 30), entriesFrom(2, 1, 31)},
                      SweepCase{"FourVolts", "4", voltagesFrom(1, 4, 30), entriesFrom(5, 4, 33)},
                      SweepCase{"OneAndAHalfVolts", "1.5", voltagesFrom(1, 1.5, 30),
                                {2, 4, 6, 7, 8, 10, 12, 13, 14, 16, 18, 19, 20, 22, 24, 25, 26, 28, 30, 31}}),
    [](const auto& info) { return std::string(info.param.name); });

// With SE 0 the count is all or nothing. The run at 1 V stays below UG 2 and leaves entry 2 at 0;
// from the run at 2 V, which fills entry 3, all 27 electrons arrive.
TEST_F(Sweep, WithoutCollisionsTheCurveIsAFlatStep)
{
    dialogs.answers = {"1", "2", "0"};
    click();

    CurrentArray expected{};
    for (std::size_t k = 3; k <= 31; ++k)
        expected[k] = 27;
    EXPECT_EQ(controller.currents(), expected);

    const auto lines = canvas.callsOf(Kind::Line);
    // Also keeps the subtraction below from wrapping round, since sizes are unsigned.
    ASSERT_GE(lines.size(), 34U);
    for (std::size_t u = 2; u <= 35; ++u) {
        // The final 34 lines belong to u = 2 to 35, so u - 2 is the position within the curve.
        const auto& l = lines[lines.size() - 34 + (u - 2)];
        const double x = 30 + 8.0 * (u - 2);
        EXPECT_EQ(l.x1, x);
        EXPECT_EQ(l.y1, 250 - expected[u]) << "u = " << u;
        EXPECT_EQ(l.x2, x - 8);
        EXPECT_EQ(l.y2, 250 - expected[u - 1]) << "u = " << u;
    }
}

// What each clear of the canvas shows, replaying the calls: the picture the print button captured
// until a blank background replaces it, plain white after that.
std::vector<bool> clearsShowingTheCapture(const RecordingCanvas& canvas)
{
    // Replays the calls with a single flag: a capture sets it, a blank background resets it, and a
    // clear records its current value.
    std::vector<bool> out;
    bool captured = false;
    for (const auto& c : canvas.calls()) {
        if (c.kind == Kind::Capture)
            captured = true;
        else if (c.kind == Kind::Blank)
            captured = false;
        else if (c.kind == Kind::Clear)
            out.push_back(captured);
    }
    return out;
}

TEST_F(Sweep, APrintedPictureIsGoneFromTheSecondRunOn)
{
    // A print before the sweep: the first run is drawn over the captured picture, as after any print;
    // each sweep step then starts the next run on white.
    canvas.captureBackground();
    dialogs.answers = {"4", "0", "0"};
    click();

    const auto shown = clearsShowingTheCapture(canvas);
    // Steps of 4 V make eight runs, from 1 V to 29 V, and each needs at least one clear.
    ASSERT_GE(shown.size(), 8U);
    EXPECT_TRUE(shown.front());
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_FALSE(shown[i]) << "clear " << i;
}

// The currents are not reset between sweeps, so the second curve mixes old and new entries
// wherever the steps differ.
TEST_F(Sweep, AgainDuringTheCurveStartsASweepThatKeepsOldEntries)
{
    // Sweep 1 at UG 0 counts 27 everywhere; sweep 2 at UG 10 counts 0 below about 10 V.
    dialogs.answers = {"1", "0", "0", "4", "10", "0"};
    againDuringFirstCurve();
    std::optional<Phase> phaseAtSecondAsk;
    std::string readoutAtSecondAsk;
    bool startEnabledAtSecondAsk = false;
    dialogs.onAsk = [&](const DialogCall&) {
        // Four recorded calls mean that the second sweep is asking its first question.
        if (dialogs.calls.size() != 4)
            return;
        phaseAtSecondAsk = controller.phase();
        readoutAtSecondAsk = controls.state(Control::Readout).text +
                             (controls.state(Control::Readout).visible ? "|shown" : "|hidden");
        startEnabledAtSecondAsk = controls.state(Control::Start).enabled;
    };
    click();

    ASSERT_EQ(dialogs.calls.size(), 6U);
    EXPECT_EQ(dialogs.calls[3], askedFor(texts::dialog::kStep));
    EXPECT_EQ(phaseAtSecondAsk, Phase::Preparing);
    EXPECT_EQ(readoutAtSecondAsk, "|hidden");
    EXPECT_TRUE(startEnabledAtSecondAsk);
    // 30 runs in steps of 1 V, then 8 in steps of 4 V.
    EXPECT_EQ(sceneVoltages().size(), 30U + 8U);

    CurrentArray expected{};
    // Starts from what the first sweep leaves. The second one rewrites only entries 5, 9, 13 and
    // so on up to 33: its runs at 1, 5 and 9 V stay below UG 10 and write 0, the later ones write
    // 27 again.
    for (std::size_t k = 2; k <= 31; ++k)
        expected[k] = 27;
    for (std::size_t k : {5, 9, 13})
        expected[k] = 0;
    expected[33] = 27;
    EXPECT_EQ(controller.currents(), expected);
    EXPECT_EQ(controller.phase(), Phase::CurveShown);
    EXPECT_FALSE(controls.state(Control::Start).visible);
}

TEST_F(Sweep, LeavingDuringTheSweepStopsIt)
{
    dialogs.answers = {"1", "0", "0"};
    CurrentArray currentsAtLeave{};
    std::size_t runsAtLeave = 0;
    // Pump 5000 has to fall inside the sweep; the two bounds on the number of runs below confirm
    // that it does.
    pump.atPump(5000, [&] {
        currentsAtLeave = controller.currents();
        runsAtLeave = sceneVoltages().size();
        leaveWindow();
    });
    click();

    EXPECT_GT(runsAtLeave, 1U);
    EXPECT_LT(runsAtLeave, 30U);
    expectNothingTouchedSinceLeave();
    // The run that was broken off must not write a count, so the array stays as it was when the
    // window closed.
    EXPECT_EQ(controller.currents(), currentsAtLeave);
    EXPECT_EQ(controller.phase(), Phase::Fresh);
}

TEST_F(Sweep, LeavingWhileTheCurveIsShownDrawsNoMore)
{
    // A step above 1 V is needed, because only then does the curve print the hint that the
    // callback waits for.
    dialogs.answers = {"2", "0", "0"};
    pump.everyPump = [this](int) {
        // The check of watch.left keeps the callback from leaving a second time.
        if (!watch.left && canvas.calls().back().kind == Kind::Print)
            leaveWindow(); // only the curve's hint comes right before a pump
    };
    click();

    ASSERT_TRUE(watch.left);
    expectNothingTouchedSinceLeave();
    EXPECT_NE(controller.phase(), Phase::CurveShown);
}

// The tube's signature with the real generator: at UG 2 the count drops each time Ub passes another
// 4.9 V, so the averaged curve has dips at the runs of about 6, 11 and 16 V (entries 7, 12, 17).
TEST(SweepPhysics, CurrentDipsEveryFourPointNineVolts)
{
    constexpr int kSweeps = 20;
    // Every pass builds its own canvas, controls and controller, and takes a fixed clock reading
    // from 1000 to 1019 instead of the time of day. Adding up 20 sweeps evens out the scatter of
    // single runs.
    std::array<double, 61> sum{};
    for (int i = 0; i < kSweeps; ++i) {
        CountingCanvas canvas;
        ScriptedPump pump;
        ScriptedDialogs dialogs;
        dialogs.answers = {"1", "2", ".3"};
        FakeControls controls;
        SeededRandom random;
        FixedClock clock(1000.0 + i);
        // With DTT this large, floor(50 / DTT) is 0 passes per scroll unit, so the steps take no
        // waiting time.
        const MenuState menu{.E9 = 1, .ZZZ = 0, .DTT = 1.0e6, .Z10 = 1};
        WindowFlags flags;
        StartController controller(
            StartServices{canvas, pump, dialogs, controls, random, clock, menu, flags, [] {}});
        controller.onStartClick();
        // A sweep that did not reach its curve would add incomplete counts to the sums, so the
        // test stops here.
        ASSERT_EQ(controller.phase(), Phase::CurveShown);
        for (std::size_t k = 0; k < sum.size(); ++k)
            sum[k] += controller.currents()[k];
    }
    // With 1 V steps an entry is its run's voltage plus one, so entry 7 is the run at 6 V. A dip
    // must lie below both of its neighbours.
    for (const std::size_t dip : {7, 12, 17}) {
        EXPECT_LT(sum[dip], sum[dip - 1]) << "entry " << dip;
        EXPECT_LT(sum[dip], sum[dip + 1]) << "entry " << dip;
    }
    // Between the dips the count recovers.
    for (const std::size_t peak : {9, 14}) {
        // The offsets lead to the dips on either side: 9 - 2 = 7 and 9 + 3 = 12, then 14 - 2 = 12
        // and 14 + 3 = 17.
        EXPECT_GT(sum[peak], sum[peak - 2]) << "entry " << peak;
        EXPECT_GT(sum[peak], sum[peak + 3]) << "entry " << peak;
    }
}

} // namespace
