// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading pictures in tests: where the pixels of one kind lie, how many there are, where a canvas
// unit lands on the device pixels of a picture, and how to say a rectangle in a failure message.

#include "platform_services.h"
#include "unit_mapping.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>


namespace tamrel::testing {

constexpr QRgb kWhitePixel = 0xffffffff;

// The device pixel of a canvas coordinate, and how many device pixels a logical pixel spans: the
// program's own mapping, which its tests check on their own.
struct DeviceGrid {
    double ratio = 1.0;
    int x(double units) const { return UnitMapping(ratio).deviceX(units); }
    int y(double units) const { return UnitMapping(ratio).deviceY(units); }
    int span() const { return UnitMapping(ratio).span(); }
};

inline DeviceGrid gridOf(const QImage& picture) { return {picture.devicePixelRatio()}; }

// The logical pixel of a canvas coordinate, as on a screen of ratio 1.
inline int px(double unitsX) { return DeviceGrid{}.x(unitsX); }
inline int py(double unitsY) { return DeviceGrid{}.y(unitsY); }

// The smallest rectangle around the pixels that match.
template <typename Predicate>
QRect boundsOf(const QImage& image, Predicate matches)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (matches(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Around every pixel that is not white.
inline QRect inkBounds(const QImage& picture)
{
    return boundsOf(picture, [](QRgb c) { return c != kWhitePixel; });
}

// Around every pixel where the two pictures differ (they have one size).
inline QRect differences(const QImage& a, const QImage& b)
{
    QRect changed;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

template <typename Predicate>
int countOf(const QImage& image, Predicate matches)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += matches(image.pixel(x, y)) ? 1 : 0;
    return n;
}

inline int countNonWhite(const QImage& picture)
{
    return countOf(picture, [](QRgb c) { return c != kWhitePixel; });
}

inline bool hasColourInRow(const QImage& picture, int row, QRgb colour)
{
    for (int x = 0; x < picture.width(); ++x)
        if (picture.pixel(x, row) == colour)
            return true;
    return false;
}

// Whether the colour is within `reach` pixels of `at`, across and down.
inline bool colourNear(const QImage& picture, QPoint at, QRgb colour, int reach)
{
    for (int y = at.y() - reach; y <= at.y() + reach; ++y)
        for (int x = at.x() - reach; x <= at.x() + reach; ++x)
            if (picture.valid(x, y) && picture.pixel(x, y) == colour)
                return true;
    return false;
}

inline QString describe(const QRect& r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace tamrel::testing
