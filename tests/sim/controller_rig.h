// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Start handler wired to scripted services, as the simulation window wires the real ones.

#include "fake_services.h"
#include "gtest_reporting.h"
#include "picture_text.h"
#include "recording_canvas.h"
#include "start_controller.h"

#include <optional>

namespace tamrel::testing {

// The pumps of a first click: one after each of the intro's 125 circles, then the one after the run scene.
inline constexpr int kIntroPumps = 125;
inline constexpr int kFirstScenePump = kIntroPumps + 1;

// ClockT is the clock the handler reads: fixed for most tests, scripted where the pace is the point.
template <typename ClockT>
struct BasicControllerRig {
    LeaveWatch watch;
    RecordingCanvas canvas;
    // The handler draws through the picture's text, as in the window: every test of the handler also
    // shows that it passes each call on unchanged.
    CanvasTexts texts{canvas, ","};
    ScriptedPump pump{&watch};
    ScriptedDialogs dialogs{&watch};
    FakeControls controls{&watch};
    ScriptedRandom random;
    ClockT clock;
    // A DTT this long makes every wait count 0: one pass per step, so runs are as fast as they go.
    MenuState menu{.E9 = 0, .ZZZ = 0, .DTT = 1.0e6, .Z10 = 1};
    WindowFlags flags;
    int handlerLeaves = 0;
    std::vector<std::string> announcements;
    StartController controller{StartServices{texts, pump, dialogs, controls, random, clock, menu, flags,
                                             [this] {
                                                 ++handlerLeaves;
                                                 leaveWindow();
                                             },
                                             [this](const std::string& text) { announcements.push_back(text); }}};

    std::size_t canvasCallsAtLeave = 0;
    long drawsAtLeave = 0;
    std::optional<Colour> lastPointAtLeave;

    void click() { controller.onStartClick(); }
    const RunRecord& run() const { return controller.run(); }

    // What the window's leave operation does to a handler that is running: HALT = -1, and from then on
    // the handler may look at the flags but touch nothing else.
    void leaveWindow()
    {
        flags.HALT = -1;
        watch.left = true;
        canvasCallsAtLeave = canvas.calls().size();
        drawsAtLeave = random.draws();
        lastPointAtLeave = lastPointColour();
    }

    void expectNothingTouchedSinceLeave() const
    {
        EXPECT_TRUE(watch.left);
        EXPECT_EQ(watch.touchesAfterLeave, 0);
        EXPECT_EQ(canvas.calls().size(), canvasCallsAtLeave);
        EXPECT_EQ(random.draws(), drawsAtLeave);
        EXPECT_FALSE(controller.busy());
    }

    std::optional<Colour> lastPointColour() const
    {
        const auto& calls = canvas.calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->kind == DrawCall::Kind::Point)
                return it->colour;
        return std::nullopt;
    }

    // The voltages printed by the run scenes, one per run.
    std::vector<double> sceneVoltages() const
    {
        std::vector<double> out;
        for (const auto& c : canvas.callsOf(DrawCall::Kind::Print))
            if (c.items.size() == 3 && c.items[0].text == " Ub = ")
                out.push_back(c.items[1].value);
        return out;
    }

    int countPrinted(const std::string& text) const
    {
        const auto texts = canvas.printedTexts();
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    }
};

using ControllerRig = BasicControllerRig<FixedClock>;

} // namespace tamrel::testing
