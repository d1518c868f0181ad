// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the device pixels the desktop canvas's painter covers for lines and boxes between pixel
// centres, one shape at a time on a blank picture, so the browser edition's rule for them can be
// compared pixel for pixel:
//
//   line_pixels RATIO < shapes     (each line: "line|box x1 y1 x2 y2" in device pixels)
//
// Each shape is answered with one line: its pixels as "x,y" pairs, sorted by row, then column.

#include "canvas_picture.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ratio < shapes\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const double ratio = std::atof(argv[1]);
    char kind[8];
    int x1, y1, x2, y2;
    while (std::scanf("%7s %d %d %d %d", kind, &x1, &y1, &x2, &y2) == 5) {
        tamrel::CanvasPicture picture(ratio);
        const tamrel::UnitMapping& map = picture.map();
        QPainter& p = picture.paintWithPen(tamrel::kBlack);
        if (std::strcmp(kind, "box") == 0) {
            // As the canvas draws a box: its corners' pixels' edges, moved to their centres.
            const QRectF box = QRectF(QPointF(map.logicalOf(x1), map.logicalOf(y1)), QPointF(map.logicalOf(x2), map.logicalOf(y2)))
                                   .normalized()
                                   .translated(tamrel::UnitMapping::kPixelCentre, tamrel::UnitMapping::kPixelCentre);
            p.drawRect(box);
        } else {
            p.drawLine(QPointF(map.centreOf(x1), map.centreOf(y1)), QPointF(map.centreOf(x2), map.centreOf(y2)));
        }
        picture.endPainting();
        const QImage& image = picture.image();
        const char* separator = "";
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (row[x] != qRgb(255, 255, 255)) {
                    std::printf("%s%d,%d", separator, x, y);
                    separator = " ";
                }
        }
        std::printf("\n");
    }
    return EXIT_SUCCESS;
}
