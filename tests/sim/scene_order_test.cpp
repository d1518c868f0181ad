// SPDX-License-Identifier: GPL-3.0-or-later
// The order in which the run scene and the intro reach the canvas: later drawing covers earlier
// drawing, and the voltage labels are positioned once per row of text.

#include "recording_canvas.h"
#include "run_scene.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrel;
using tamrel::testing::DrawCall;
using tamrel::testing::RecordingCanvas;
using Kind = DrawCall::Kind;

namespace {

// One letter per call: L line, P position, T text, C circle, B box, F fore colour.
std::string shape(const RecordingCanvas& canvas)
{
    std::string out;
    for (const auto& c : canvas.calls()) {
        switch (c.kind) {
        case Kind::Line: out += 'L'; break;
        case Kind::Position: out += 'P'; break;
        case Kind::Print: out += 'T'; break;
        case Kind::Circle: out += 'C'; break;
        case Kind::Box: out += 'B'; break;
        case Kind::ForeColour: out += 'F'; break;
        default: out += '?'; break;
        }
    }
    return out;
}

} // namespace

TEST(RunSceneOrder, ArrowThenLabelsThenGridThenElectrodes)
{
    RunRecord run;
    prepareRun(run, 7.5, 0.5, 0);
    RecordingCanvas canvas;
    drawRunScene(canvas, run);

    EXPECT_EQ(shape(canvas), "LLLLL" "PT" "PTTT" + std::string(32, 'C') + "BB");
    // Both label rows stand on row 320; the Ug row is positioned once and its three statements follow
    // one another, the last one ending the line.
    const auto positions = canvas.callsOf(Kind::Position);
    ASSERT_EQ(positions.size(), 2U);
    EXPECT_EQ(positions[0].x1, 250);
    EXPECT_EQ(positions[0].y1, 320);
    EXPECT_EQ(positions[1].x1, 570);
    EXPECT_EQ(positions[1].y1, 320);
    const auto prints = canvas.callsOf(Kind::Print);
    ASSERT_EQ(prints.size(), 4U);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(prints[i].x1, 570) << "statement " << i;
        EXPECT_EQ(prints[i].y1, 320) << "statement " << i;
    }
    EXPECT_EQ(prints[1].items, std::vector<PrintItem>{PrintItem::textItem("Ug=")});
    EXPECT_EQ(prints[2].items, std::vector<PrintItem>{PrintItem::numberItem(0.5)});
    EXPECT_EQ(prints[3].items, std::vector<PrintItem>{PrintItem::textItem("V")});
    EXPECT_EQ(canvas.printedTexts().front(), " Ub =  7.5  V ");
}

TEST(IntroOrder, CirclesThenTheRedCaptionEndingItsLine)
{
    RecordingCanvas canvas;
    std::vector<std::size_t> callsAtPump;
    drawIntroSweep(canvas, [&] {
        callsAtPump.push_back(canvas.calls().size());
        return false;
    });

    EXPECT_EQ(shape(canvas), std::string(125, 'C') + "FPTF");
    // A pump after every circle, each one seeing that circle already drawn.
    ASSERT_EQ(callsAtPump.size(), 125U);
    for (std::size_t i = 0; i < callsAtPump.size(); ++i)
        ASSERT_EQ(callsAtPump[i], i + 1);
    const auto colours = canvas.callsOf(Kind::ForeColour);
    ASSERT_EQ(colours.size(), 2U);
    EXPECT_EQ(colours[0].colour, kRed);
    EXPECT_EQ(colours[1].colour, kBlack);
    EXPECT_EQ(canvas.callsOf(Kind::Print).front().end, LineEnd::NewLine);
}
