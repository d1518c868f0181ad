// SPDX-License-Identifier: GPL-3.0-or-later
// Prints what the core does in seeded runs, as counts and a digest of every drawing call, and the
// picture's text a screen reader gets: the idle scene, a mode-a run and a mode-b sweep with its
// curve, through the Start handler with the program's own random generator. Built natively and for WebAssembly, the two outputs must be the
// same (core_sameness.sh): one core, the same counts, steps and drawing calls.
//
//   core_trace [--calls]     --calls prints every call instead of the digest

#include "fake_services.h"
#include "idle_scene.h"
#include "picture_text.h"
#include "random_source.h"
#include "recording_canvas.h"
#include "start_controller.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

bool g_allCalls = false;

// Every value as the shortest text that reads back to the same double, so a difference in the last
// bit shows.
std::string exact(double v)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

std::string describe(const DrawCall& c)
{
    static const char* const kinds[] = {"clear", "point", "line", "box", "circle", "print", "fore", "font",
                                        "position", "capture", "blank"};
    std::string s = kinds[static_cast<int>(c.kind)];
    for (double v : {c.x1, c.y1, c.x2, c.y2})
        s += ' ' + exact(v);
    s += ' ' + std::to_string(c.colour.r) + ',' + std::to_string(c.colour.g) + ',' + std::to_string(c.colour.b);
    for (const PrintItem& item : c.items)
        s += " [" + (item.isNumber ? exact(item.value) : item.text) + ']';
    if (c.kind == DrawCall::Kind::Print)
        s += c.end == LineEnd::NewLine ? " nl" : " stay";
    return s;
}

void report(const char* section, const RecordingCanvas& canvas)
{
    std::uint64_t hash = 1469598103934665603ULL; // FNV-1a
    for (const DrawCall& c : canvas.calls()) {
        const std::string line = describe(c);
        if (g_allCalls)
            std::printf("%s: %s\n", section, line.c_str());
        for (const char ch : line + '\n') {
            hash ^= static_cast<unsigned char>(ch);
            hash *= 1099511628211ULL;
        }
    }
    using K = DrawCall::Kind;
    std::printf("%s: calls %zu points %zu lines %zu boxes %zu circles %zu prints %zu clears %zu digest %016" PRIx64 "\n",
                section, canvas.calls().size(), canvas.count(K::Point), canvas.count(K::Line), canvas.count(K::Box),
                canvas.count(K::Circle), canvas.count(K::Print), canvas.count(K::Clear), hash);
}

// One window's Start handler on the program's generator, answering the dialogs from a script.
struct Window {
    RecordingCanvas canvas;
    // The picture's text for a screen reader, read off the same drawing.
    CanvasTexts texts{canvas, ","};
    ScriptedPump pump;
    ScriptedDialogs dialogs;
    FakeControls controls;
    FixedClock clock{36000.25};
    MenuState menu;
    WindowFlags flags;
    int steps = 0;
    StartController controller;

    Window(SeededRandom& random, int mode, std::initializer_list<const char*> answers)
        : menu{.E9 = mode, .ZZZ = 0, .DTT = 0.002, .Z10 = 1},
          controller(StartServices{texts, pump, dialogs, controls, random, clock, menu, flags, [] {}})
    {
        for (const char* a : answers)
            dialogs.answers.emplace_back(a);
        // Counts the region-1 steps instead of waiting them out.
        controller.setStepWaiter([this](std::int64_t) { ++steps; });
    }
};

} // namespace

int main(int argc, char** argv)
{
    g_allCalls = argc > 1 && std::strcmp(argv[1], "--calls") == 0;
    SeededRandom random;

    RecordingCanvas idle;
    drawIdleScene(idle, random);
    report("idle scene", idle);

    Window a(random, 0, {"10.5", "2", ".3"});
    a.controller.onStartClick();
    std::printf("mode a: IA %d steps %d pumps %d state %016" PRIx64 "\n", a.controller.run().IA, a.steps, a.pump.pumps(),
                random.state());
    report("mode a", a.canvas);
    std::printf("mode a: picture text\n%s", pictureText(a.texts, a.controller, ",").c_str());

    Window b(random, 1, {"1", "2", ".3"});
    b.controller.onStartClick();
    std::printf("mode b: steps %d pumps %d state %016" PRIx64 " currents", b.steps, b.pump.pumps(), random.state());
    for (int IA : b.controller.currents())
        std::printf(" %d", IA);
    std::printf("\n");
    report("mode b", b.canvas);
    std::printf("mode b: picture text\n%s", pictureText(b.texts, b.controller, ",").c_str());
    return 0;
}
