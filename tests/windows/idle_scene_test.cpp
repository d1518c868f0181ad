// SPDX-License-Identifier: GPL-3.0-or-later
// The idle scene and the help text, on a canvas that records every call: no Qt, no window.

#include "idle_scene.h"
#include "recording_canvas.h"
#include "texts.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

std::string number(double v)
{
    std::ostringstream out;
    out << v;
    return out.str();
}

std::string describe(Colour c)
{
    return std::to_string(c.r) + ',' + std::to_string(c.g) + ',' + std::to_string(c.b);
}

std::string describe(const DrawCall& call)
{
    using Kind = DrawCall::Kind;
    switch (call.kind) {
    case Kind::FontSize:
        return "font " + number(call.x1);
    case Kind::Position:
        return "at " + number(call.x1) + ' ' + number(call.y1);
    case Kind::Print: {
        std::string text = "print ";
        for (const PrintItem& item : call.items)
            text += item.isNumber ? formatNumberItem(item.value, '.') : item.text;
        text += " in " + describe(call.colour);
        return call.end == LineEnd::NewLine ? text : text + " (stays)";
    }
    case Kind::Box:
        return "box " + number(call.x1) + ' ' + number(call.y1) + ' ' + number(call.x2) + ' '
               + number(call.y2) + ' ' + describe(call.colour);
    case Kind::Circle:
        return "circle " + number(call.x1) + ' ' + number(call.y1) + ' ' + number(call.x2) + ' '
               + describe(call.colour);
    case Kind::Point:
        return "point " + number(call.x1) + ' ' + number(call.y1) + ' ' + describe(call.colour);
    default:
        return "other call " + std::to_string(static_cast<int>(call.kind));
    }
}

// A text set at its own position and ending its line, in black.
void expectPrint(std::vector<std::string>& expected, const texts::Placed& text)
{
    expected.push_back("at " + number(text.x) + ' ' + number(text.y));
    expected.push_back("print " + std::string(text.text) + " in 0,0,0");
}

} // namespace

// Everything the scene draws, in its order: the title in 14 pt, the explanations in 12 pt, the
// electrodes, the grid, the labels, then the atoms from the generator without seeding it.
TEST(IdleScene, DrawsCallByCall)
{
    std::vector<std::string> expected{"font 14"};
    expectPrint(expected, texts::idle::kTitle);
    expected.push_back("font 12");
    for (const texts::Placed& text : texts::idle::kExplanations)
        expectPrint(expected, text);
    expected.push_back("box 2 100 5 150 254,0,0");
    expected.push_back("box 630 100 635 150 0,0,254");
    for (int y = 100; y <= 148; y += 8)
        expected.push_back("circle 550 " + std::to_string(y) + " 2 0,0,254");
    for (const texts::Placed& text : texts::idle::kLabels)
        expectPrint(expected, text);
    // The first atom from the scripted draws (x first), the other 600 at the fallback 0.5.
    expected.push_back("point 165 137.5 0,0,0");
    for (int i = 1; i < 601; ++i)
        expected.push_back("point 320 125 0,0,0");

    RecordingCanvas canvas;
    ScriptedRandom random({0.25F, 0.75F});
    drawIdleScene(canvas, random);

    std::vector<std::string> drawn;
    for (const DrawCall& call : canvas.calls())
        drawn.push_back(describe(call));
    ASSERT_EQ(drawn.size(), expected.size());
    for (std::size_t i = 0; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i], expected[i]) << "call " << i;
    EXPECT_EQ(random.draws(), 1202);
    EXPECT_EQ(random.seeds(), 0);
}

// Each text has a place of its own on the canvas, above the strip of controls that would hide it.
TEST(IdleScene, TextsLieOnTheCanvasAboveTheControls)
{
    constexpr double kControlsTop = 299.48; // the highest control, the hidden end button
    RecordingCanvas canvas;
    ScriptedRandom random;
    drawIdleScene(canvas, random);
    std::set<std::pair<double, double>> places;
    for (const DrawCall& text : canvas.callsOf(DrawCall::Kind::Print)) {
        const std::string words = text.items.empty() ? std::string() : text.items.front().text;
        EXPECT_GE(text.x1, 0) << words;
        EXPECT_LT(text.x1, units::kCanvasWidth) << words;
        EXPECT_GE(text.y1, 0) << words;
        EXPECT_LT(text.y1, kControlsTop) << words;
        EXPECT_TRUE(places.insert({text.x1, text.y1}).second) << "two texts at the place of " << words;
    }
}

// The help message word for word, its paragraphs set apart by an empty line (CR CR) with no break
// before the first or after the last.
TEST(HelpText, IsTheTextTheUserReads)
{
    EXPECT_EQ(helpText(), texts::help::kText);
    EXPECT_EQ(kHelpTitle, texts::help::kTitle);
}
