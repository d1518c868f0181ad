// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program's layout units land in pixels: canvas units of the simulation window in device
// pixels at a device pixel ratio, device pixels back in logical ones, the twips of the forms and the
// points of the fonts in logical pixels. Plain C++, so the rule is the same for the canvas, the
// windows and every test that checks a picture.

#include "platform_services.h"

#include <algorithm>
#include <cmath>

namespace tamrel {

namespace units {
// The forms were laid out for 96 logical pixels an inch: 1440 twips, 72 points.
inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kPointsPerInch = 72;
inline constexpr int kPixelsPerInch = 96;
static_assert(kTwipsPerInch % kPixelsPerInch == 0, "a logical pixel is a whole number of twips");
inline constexpr int kTwipsPerPixel = kTwipsPerInch / kPixelsPerInch;
// The canvas, the simulation window's whole client area, in twips. The packaging reads these two and
// the three above (cmake/Packaging.cmake).
inline constexpr int kCanvasTwipsWidth = 11370;
inline constexpr int kCanvasTwipsHeight = 8595;
// 17.765625 and 21.4875 twips to a unit.
inline constexpr double kTwipsPerUnitX = kCanvasTwipsWidth / kCanvasWidth;
inline constexpr double kTwipsPerUnitY = kCanvasTwipsHeight / kCanvasHeight;
inline constexpr double kPixelsPerUnitX = kTwipsPerUnitX / kTwipsPerPixel; // 1.184375
inline constexpr double kPixelsPerUnitY = kTwipsPerUnitY / kTwipsPerPixel; // 1.4325
// The canvas in logical pixels, 758 x 573: a whole number of them, so the window is just as large.
static_assert(kCanvasTwipsWidth % kTwipsPerPixel == 0, "the canvas is a whole number of pixels wide");
static_assert(kCanvasTwipsHeight % kTwipsPerPixel == 0, "the canvas is a whole number of pixels high");
inline constexpr int kCanvasPixelWidth = kCanvasTwipsWidth / kTwipsPerPixel;
inline constexpr int kCanvasPixelHeight = kCanvasTwipsHeight / kTwipsPerPixel;
} // namespace units

class UnitMapping {
public:
    UnitMapping() : UnitMapping(1.0) {}
    explicit UnitMapping(double devicePixelRatio)
        : m_ratio(devicePixelRatio),
          // At least one device pixel, so a point stays visible on a canvas shown smaller than 1:2.
          m_span(std::max(1, roundToInt(devicePixelRatio))),
          m_width(roundToInt(units::kCanvasPixelWidth * devicePixelRatio)),
          m_height(roundToInt(units::kCanvasPixelHeight * devicePixelRatio))
    {
    }

    double ratio() const { return m_ratio; }
    // How many device pixels one logical pixel spans.
    int span() const { return m_span; }
    // The canvas in device pixels.
    int width() const { return m_width; }
    int height() const { return m_height; }

    // The device pixel a drawing at a canvas position starts on. A unit is not a whole number of
    // pixels: positions are rounded to whole device pixels, so a coordinate always lands on the same
    // pixel and points stay crisp. The canvas's far edges (x = 640, y = 400) belong to it: they land
    // on its last pixel column and row (the last place a whole logical pixel fits) instead of just
    // beyond the picture.
    int deviceX(double x) const { return onCanvas(x, units::kCanvasWidth, x * units::kPixelsPerUnitX * m_ratio, m_width); }
    int deviceY(double y) const { return onCanvas(y, units::kCanvasHeight, y * units::kPixelsPerUnitY * m_ratio, m_height); }
    // The same position in logical pixels: a whole number of device pixels.
    double logicalX(double x) const { return deviceX(x) / m_ratio; }
    double logicalY(double y) const { return deviceY(y) / m_ratio; }

    // A device pixel's left or top edge in logical pixels, and the logical pixel it lies in.
    double logicalOf(int devicePixel) const { return devicePixel / m_ratio; }
    int logicalPixelOf(int devicePixel) const { return static_cast<int>(std::floor(devicePixel / m_ratio)); }

    // Lines and outlines one logical pixel wide run through the centres of the pixels they cover, so
    // they cover exactly the pixels a point at the same place covers.
    static constexpr double kPixelCentre = 0.5;
    double centreX(double x) const { return logicalX(x) + kPixelCentre; }
    double centreY(double y) const { return logicalY(y) + kPixelCentre; }
    double centreOf(int devicePixel) const { return logicalOf(devicePixel) + kPixelCentre; }

    // A length or a layout position in canvas units (controls over the canvas, a span of the picture),
    // rounded to whole pixels at this ratio; nothing is held back at the canvas's edges.
    int pixelsX(double x) const { return roundToInt(x * units::kPixelsPerUnitX * m_ratio); }
    int pixelsY(double y) const { return roundToInt(y * units::kPixelsPerUnitY * m_ratio); }

    // A position or length in canvas units in logical pixels, not rounded (where text starts, a
    // circle's radius), and logical pixels back in canvas units (the advance of a printed text).
    static constexpr double exactX(double x) { return x * units::kPixelsPerUnitX; }
    static constexpr double exactY(double y) { return y * units::kPixelsPerUnitY; }
    static constexpr double toUnitsX(double pixels) { return pixels / units::kPixelsPerUnitX; }
    static constexpr double toUnitsY(double pixels) { return pixels / units::kPixelsPerUnitY; }

    // The forms were laid out in twips, 15 to a logical pixel; to the nearest pixel.
    static int twipsToPixels(double twips) { return roundToInt(twips / units::kTwipsPerPixel); }
    // A font size in points as whole logical pixels, at least one: the texts keep their place on the
    // fixed layout whatever the screen's logical DPI.
    static int pointsToPixels(double points)
    {
        return std::max(1, static_cast<int>(std::lround(points * double(units::kPixelsPerInch) / double(units::kPointsPerInch))));
    }

private:
    // Rounds half away from zero like std::round, written out because the library call costs more
    // than the rest of a point; the run draws thousands of them. Anything beyond a million pixels is
    // far off every picture and is held there, so the result is always a valid int (NaN included).
    static int roundToInt(double v)
    {
        constexpr double kFar = 1e6;
        // Every pixel of the picture but the first column and row: from 0.5 on, v + 0.5 never rounds
        // across a whole number, so truncating it rounds v.
        if (v >= 0.5 && v < kFar)
            return static_cast<int>(v + 0.5);
        if (!(std::fabs(v) < kFar))
            return static_cast<int>(v > 0 ? kFar : -kFar);
        // Below 0.5 (the shortcut took the rest): zero, or a negative value rounded away from zero.
        const int whole = static_cast<int>(v); // towards zero; v - whole is exact
        const double fraction = v - whole;
        // Without a branch: the fraction of a track point is anyone's guess.
        return whole - static_cast<int>(fraction <= -0.5);
    }

    int onCanvas(double position, double edge, double device, int deviceSize) const
    {
        const int pixel = roundToInt(device);
        const int last = deviceSize - m_span;
        return pixel > last && position <= edge ? last : pixel;
    }

    double m_ratio;
    int m_span;
    int m_width;
    int m_height;
};

} // namespace tamrel
