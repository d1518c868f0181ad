// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the run scene and one complete run (Ub 10.5 V, Ug 2 V, SE 0.3) on the Qt canvas, off screen,
// and saves the picture as a PNG, to look at what a run leaves on the screen.
//
//   render_run out.png [device-pixel-ratio]

#include "qt_canvas.h"
#include "qt_services.h"
#include "run_scene.h"

#include <QApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s out.png [device-pixel-ratio]\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 2)
        qputenv("QT_SCALE_FACTOR", argv[2]);
    QApplication app(argc, argv);
    tamrel::installFontSubstitutes();

    tamrel::QtCanvas canvas;
    canvas.setFontSize(12);
    canvas.clear();

    const int IA = tamrel::drawSampleRun(canvas);

    if (!canvas.picture().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("IA = %d\n", IA);
    return EXIT_SUCCESS;
}
