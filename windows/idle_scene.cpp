// SPDX-License-Identifier: GPL-3.0-or-later
#include "idle_scene.h"

namespace tamrel {

namespace {

constexpr int kRestingAtoms = 601;
constexpr double kGridRadius = 2.0;

void print(Canvas& canvas, const SceneText& text)
{
    printAt(canvas, text.x, text.y, text.text);
}

} // namespace

void drawIdleScene(Canvas& canvas, RandomSource& random)
{
    canvas.setFontSize(14);
    print(canvas, kIdleSceneTitle);
    // 12 pt stays for everything drawn later in this window.
    canvas.setFontSize(12);
    for (const SceneText& line : kIdleSceneExplanations)
        print(canvas, line);

    canvas.drawBox(2, 100, 5, 150, kRed);
    canvas.drawBox(630, 100, 635, 150, kBlue);
    for (int y = 100; y <= 148; y += 8)
        canvas.drawCircle(550, y, kGridRadius, kBlue);

    for (const SceneText& label : kIdleSceneLabels)
        print(canvas, label);

    // The generator is not seeded here: the first visit after start-up shows the same pattern each
    // time, later visits continue the sequence.
    for (int i = 0; i < kRestingAtoms; ++i) {
        const double r1 = random.next();
        const double r2 = random.next();
        canvas.drawPoint(10 + 620 * r1, 100 + 50 * r2, canvas.foreColour());
    }
}

std::string helpText()
{
    std::string text;
    for (const char* piece : kHelpPieces) {
        if (!text.empty())
            text += "\r\r";
        text += piece;
    }
    return text;
}

} // namespace tamrel
