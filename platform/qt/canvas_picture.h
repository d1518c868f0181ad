// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The canvas's persistent picture at the screen's device pixel ratio, its background picture, and the
// two ways into its pixels: the painter for lines, boxes and texts, the stamps for points and circles.
// It keeps them in order: the points put so far reach the pixels before anything else reads the
// picture or draws over it, and the stamps let go of the pixels before the picture is handed out or
// made anew.

#include "canvas_painter.h"
#include "canvas_stamps.h"
#include "platform_services.h"
#include "unit_mapping.h"

#include <QImage>
#include <QPainter>
#include <QRect>

namespace tamrel {

class CanvasPicture {
public:
    explicit CanvasPicture(double ratio);

    // Canvas units to the picture's device pixels.
    const UnitMapping& map() const { return m_map; }
    double ratio() const { return m_map.ratio(); }

    // A point at a device pixel, straight into the pixels; false when it must go through the painter
    // (nothing attached, or the point reaches beyond the picture).
    bool putPoint(int deviceX, int deviceY, QRgb value) { return m_target.putPoint(deviceX, deviceY, value); }
    // The same after attaching the stamps to the pixels (the first point after the picture was handed
    // out or made anew).
    bool attachAndPutPoint(int deviceX, int deviceY, QRgb value)
    {
        return !m_target.attached() && attachTarget() && m_target.putPoint(deviceX, deviceY, value);
    }
    // A circle of the radius (logical pixels) copied to the device pixel; false (nothing drawn) when
    // it has no stamp or would reach beyond the picture, which the painter then clips.
    bool stampCircle(double radius, int deviceX, int deviceY, Colour colour);

    QPainter& paint();
    QPainter& paintWithPen(Colour colour);
    // Every drawing is in the pixels and the painter is closed.
    void endPainting();

    // The logical pixels that the points written since the last call cover; empty when none.
    QRect takeWrittenPoints();
    // The logical pixels a point at a device pixel covers: its own and the next.
    QRect pointRect(int deviceX, int deviceY) const;

    // The background picture over everything, or white without one.
    void clear();
    void captureBackground();
    void dropBackground() { m_background = QImage(); }

    // The picture as it is; the copy shares the pixels until the next drawing detaches it.
    QImage share();
    const QImage& image() const { return m_image; }

    bool hasRatio(double ratio) const;
    // What was drawn cannot be drawn again: picture and background are scaled to the new ratio
    // without smoothing, so they stay crisp. takeWrittenPoints() first, in the old ratio's pixels.
    void rescale(double ratio);

private:
    static QImage blank(double ratio);
    void replace(QImage picture);
    // Attaching detaches the image from any copy handed out; an open painter draws into the same
    // memory.
    bool attachTarget();

    QImage m_image;
    QImage m_background; // null: plain white
    UnitMapping m_map;   // at the image's device pixel ratio
    PainterCache m_painter;
    StampCache m_stamps;
    // The image's pixels for stamps; released whenever the image is made anew or handed out.
    StampTarget m_target;
};

} // namespace tamrel
