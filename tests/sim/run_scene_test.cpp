// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording_canvas.h"
#include "random_source.h"
#include "run_scene.h"
#include "texts.h"

#include <gtest/gtest.h>

using namespace tamrel;
using tamrel::testing::RecordingCanvas;
namespace texts = tamrel::testing::texts;
using Kind = tamrel::testing::DrawCall::Kind;

namespace {

// Draws the scene of one pair of voltages on a fresh canvas and hands back the recording. SE is
// fixed at 0.3, and no electrons are run, so the calls are those of the scene alone.
RecordingCanvas sceneFor(double UB, double UG)
{
    RunRecord run;
    prepareRun(run, UB, UG, 0.3);
    RecordingCanvas canvas;
    drawRunScene(canvas, run);
    return canvas;
}

} // namespace

TEST(RunScene, VoltageLabelsFollowTheNumberRule)
{
    const auto canvas = sceneFor(10.5, 2);
    const auto prints = canvas.callsOf(Kind::Print);
    // One statement for Ub, which holds label, number and unit together, and three for Ug. The
    // indices below rely on this count, hence the assertion.
    ASSERT_EQ(prints.size(), 4u);
    EXPECT_EQ(prints[0].x1, 250);
    EXPECT_EQ(prints[0].y1, 320);
    EXPECT_EQ(prints[0].end, LineEnd::NewLine);
    // The three Ug statements continue one another: only the first sets the position.
    EXPECT_EQ(prints[1].x1, 570);
    EXPECT_EQ(prints[1].end, LineEnd::Stay);
    EXPECT_EQ(prints[2].end, LineEnd::Stay);
    EXPECT_EQ(prints[3].end, LineEnd::NewLine);
    EXPECT_EQ(canvas.count(Kind::Position), 2u);

    using namespace texts::run;
    EXPECT_EQ(canvas.printedTexts(),
              (std::vector<std::string>{std::string(kUbBefore) + " 10.5 " + std::string(kUbAfter),
                                        std::string(kUgBefore), " 2 ", std::string(kUgAfter)}));
    // The recording canvas writes the number with a point, while the separator passed here gives a
    // comma. The blank on either side is the same in both.
    EXPECT_EQ(formatNumberItem(10.5, ','), " 10,5 ");
}

TEST(RunScene, GridIsDottedWithAGapAtRow300)
{
    const auto canvas = sceneFor(10.5, 2);
    std::vector<double> rows;
    for (const auto& c : canvas.callsOf(Kind::Circle)) {
        EXPECT_EQ(c.x1, 554);
        EXPECT_EQ(c.x2, 2);
        EXPECT_EQ(c.colour, kBlue);
        rows.push_back(c.y1);
    }
    // Rows 0 to 290 in steps of 10 make 30 dots, and 310 and 320 bring them to 32. The vectors are
    // compared as they are, so the order from top to bottom counts too.
    std::vector<double> expected;
    for (int y = 0; y <= 290; y += 10)
        expected.push_back(y);
    expected.push_back(310);
    expected.push_back(320);
    EXPECT_EQ(rows, expected);
}

TEST(RunScene, ArrowAndElectrodes)
{
    const auto canvas = sceneFor(10.5, 2);
    const auto lines = canvas.callsOf(Kind::Line);
    ASSERT_EQ(lines.size(), 5u);
    // The first line is the shaft from 4 to 552. Each end then has two strokes that run 8 inwards
    // and 5 up or down. The shaft begins at x 4, where the left box ends, and stops just short of
    // the dotted column at 554.
    const double expected[5][4] = {
        {4, 315, 552, 315}, {4, 315, 12, 310}, {4, 315, 12, 320}, {552, 315, 544, 310}, {552, 315, 544, 320}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[i].x1, expected[i][0]);
        EXPECT_EQ(lines[i].y1, expected[i][1]);
        EXPECT_EQ(lines[i].x2, expected[i][2]);
        EXPECT_EQ(lines[i].y2, expected[i][3]);
        EXPECT_EQ(lines[i].colour, kBlack); // the fore colour
    }
    const auto boxes = canvas.callsOf(Kind::Box);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].colour, kRed);
    EXPECT_EQ(std::vector<double>({boxes[0].x1, boxes[0].y1, boxes[0].x2, boxes[0].y2}),
              std::vector<double>({1, 1, 4, 320}));
    EXPECT_EQ(boxes[1].colour, kRed);
    EXPECT_EQ(std::vector<double>({boxes[1].x1, boxes[1].y1, boxes[1].x2, boxes[1].y2}),
              std::vector<double>({634, 1, 640, 320}));
    // The scene does not clear: the caller decides.
    EXPECT_EQ(canvas.count(Kind::Clear), 0u);
}

TEST(IntroSweep, LeavesARowOfCirclesAndTheCaption)
{
    RecordingCanvas canvas;
    int pumps = 0;
    // The callback counts its calls and returns false, which lets the sweep go on. 125 calls for
    // 125 circles means one pump per circle; from 14 to 634 that fits a spacing of 5, as 14 + 124
    // * 5 is 634.
    EXPECT_TRUE(drawIntroSweep(canvas, [&] { return ++pumps, false; }));
    EXPECT_EQ(pumps, 125);
    const auto circles = canvas.callsOf(Kind::Circle);
    ASSERT_EQ(circles.size(), 125u);
    EXPECT_EQ(circles.front().x1, 14);
    EXPECT_EQ(circles.back().x1, 634);
    for (const auto& c : circles) {
        EXPECT_EQ(c.y1, 115);
        EXPECT_EQ(c.x2, 1);
        EXPECT_EQ(c.colour, kRed);
    }
    const auto prints = canvas.callsOf(Kind::Print);
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].colour, kRed);
    EXPECT_EQ(prints[0].x1, texts::run::kIntroCaption.x);
    EXPECT_EQ(prints[0].y1, texts::run::kIntroCaption.y);
    EXPECT_EQ(canvas.printedTexts(), std::vector<std::string>{std::string(texts::run::kIntroCaption.text)});
    // The caption is printed in red, so the fore colour has to be put back to black, or later
    // texts and lines would come out red.
    EXPECT_EQ(canvas.foreColour(), kBlack);
}

TEST(IntroSweep, EndsAtOnceWhenTheWindowIsLeft)
{
    RecordingCanvas canvas;
    int pumps = 0;
    // The callback returns true at its tenth call. Ten circles are on the canvas by then, so the
    // pump comes after the circle it belongs to. The sweep then returns false without printing the
    // caption or touching the fore colour.
    EXPECT_FALSE(drawIntroSweep(canvas, [&] { return ++pumps == 10; }));
    EXPECT_EQ(canvas.count(Kind::Circle), 10u);
    EXPECT_EQ(canvas.count(Kind::Print), 0u);
    EXPECT_EQ(canvas.count(Kind::ForeColour), 0u);
}

// The sample run the screenshot tool and the browser's first picture show: the scene of Ub 10.5 V
// and Ug 2 V, then the 27 electrons of a run with SE 0.3 from a freshly seeded generator, drawn and
// counted exactly as that run draws and counts them in the window.
TEST(SampleRun, IsTheRunOfItsValuesFromAFreshSeed)
{
    RecordingCanvas sample;
    const int count = drawSampleRun(sample);

    RunRecord run;
    prepareRun(run, 10.5, 2.0, 0.3);
    RecordingCanvas byHand;
    drawRunScene(byHand, run);
    // A new generator, as the sample run must not depend on random numbers drawn earlier. One that
    // had already been used would let the electrons collide elsewhere and the call lists differ.
    SeededRandom random;
    NoHooks hooks;
    runElectrons(run, byHand, random, hooks);

    EXPECT_EQ(sample.calls(), byHand.calls());
    EXPECT_EQ(count, run.IA);
    // Some electrons reach the collector, some not: SE 0.3 makes them collide.
    EXPECT_GT(count, 0);
    EXPECT_LT(count, 27);
    using namespace texts::run;
    const std::vector<std::string> labels{std::string(kUbBefore) + " 10.5 " + std::string(kUbAfter),
                                          std::string(kUgBefore), " 2 ", std::string(kUgAfter)};
    const auto printed = sample.printedTexts();
    // The size is asserted first because the range of four labels taken below would otherwise run
    // past the end of a shorter list.
    ASSERT_GE(printed.size(), labels.size());
    EXPECT_EQ(std::vector<std::string>(printed.begin(), printed.begin() + 4), labels);
}
