// SPDX-License-Identifier: GPL-3.0-or-later
// Canvas units and twips in pixels, without Qt: the rule every picture and layout of the program
// goes by.

#include "unit_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tamrel;

namespace {

struct Landing {
    double ratio;
    double position; // canvas units
    int device;      // device pixel column (x) or row (y)
};

// Worked by hand: 1.184375 pixels a unit across, 1.4325 down, rounded half away from zero.
constexpr Landing kColumns[] = {
    {1, 0, 0},        {1, 4, 5},           // 4.7375
    {1, 100, 118},    {1, 554, 656},       // 118.4375, 656.1438
    {1, 639, 757},    {1, 639.4, 757},     // 756.8156, 757.2894
    {1, 640, 757},                         // 758 would be just beyond the picture
    {1, 641, 759},    {1, -1, -1},         // off the canvas stays off the picture
    {2, 100, 237},    {2, 4, 9},           // 236.875, 9.475
    {2, 639, 1514},   {2, 639.5, 1514},    // 1513.63; 1514.81 would leave half a logical pixel
    {2, 640, 1514},   {2, -1, -2},
};
constexpr Landing kRows[] = {
    {1, 0, 0},      {1, 20, 29},   // 28.65
    {1, 285, 408},  {1, 399, 572}, // 408.2625, 571.5675
    {1, 400, 572},  {1, 401, 574}, // 573 would be just beyond the picture; 574.4325
    {2, 20, 57},    {2, 400, 1144}, {2, 399.9, 1144},
};

TEST(UnitMapping, PositionsLandOnWholeDevicePixels)
{
    for (const Landing& c : kColumns) {
        SCOPED_TRACE(testing::Message() << "x = " << c.position << " at ratio " << c.ratio);
        const UnitMapping map(c.ratio);
        EXPECT_EQ(map.deviceX(c.position), c.device);
        EXPECT_DOUBLE_EQ(map.logicalX(c.position), c.device / c.ratio);
    }
    for (const Landing& c : kRows) {
        SCOPED_TRACE(testing::Message() << "y = " << c.position << " at ratio " << c.ratio);
        const UnitMapping map(c.ratio);
        EXPECT_EQ(map.deviceY(c.position), c.device);
        EXPECT_DOUBLE_EQ(map.logicalY(c.position), c.device / c.ratio);
    }
}

// Walks one axis of the canvas in steps of 0.01 units from 0 to its edge: every position lands in
// order and in the picture, at a whole ratio with all the device pixels of its logical pixel, and
// wherever those fit anyway exactly where plain rounding puts it (so every picture drawn before the
// edges were held stays the same). Returns the device pixel of the edge.
template <typename Device>
int walkAxis(double edge, double pixelsPerUnit, int deviceSize, const UnitMapping& map, Device device)
{
    const bool wholeRatio = map.ratio() == std::round(map.ratio());
    int previous = 0;
    for (int step = 0; step <= static_cast<int>(edge) * 100; ++step) {
        const double at = step / 100.0;
        const int pixel = device(at);
        const long plain = std::lround(at * pixelsPerUnit * map.ratio());
        const bool fits = plain + map.span() <= deviceSize;
        if (pixel < previous || pixel >= deviceSize || (wholeRatio && pixel + map.span() > deviceSize)
            || (fits && pixel != plain)) {
            ADD_FAILURE() << at << " units land on " << pixel << " after " << previous << ", plainly "
                          << plain << ", of " << deviceSize;
            return pixel;
        }
        previous = pixel;
    }
    return previous;
}

TEST(UnitMapping, TheWholeCanvasLandsInThePictureAndOnlyTheEdgeMoves)
{
    // Below 1 too: the browser edition shows its windows smaller on small screens.
    for (const double ratio : {0.4, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(testing::Message() << "ratio " << ratio);
        const UnitMapping map(ratio);
        EXPECT_EQ(map.width(), std::lround(758 * ratio));
        EXPECT_EQ(map.height(), std::lround(573 * ratio));
        const int lastColumn = walkAxis(640, 1.184375, map.width(), map, [&](double x) { return map.deviceX(x); });
        const int lastRow = walkAxis(400, 1.4325, map.height(), map, [&](double y) { return map.deviceY(y); });
        // The edges are on the last place a whole logical pixel fits.
        EXPECT_EQ(lastColumn, map.width() - map.span());
        EXPECT_EQ(lastRow, map.height() - map.span());
        // Just past them is off the picture again.
        EXPECT_GE(map.deviceX(640.5), map.width());
        EXPECT_GE(map.deviceY(400.5), map.height());
    }
}

TEST(UnitMapping, AnyNumberLandsSomewhereDefinite)
{
    const UnitMapping map(2);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_LT(map.deviceX(nan), 0);
    EXPECT_LT(map.deviceY(nan), 0);
    EXPECT_LT(map.deviceX(-inf), 0);
    EXPECT_LT(map.deviceX(-1e300), 0);
    EXPECT_GE(map.deviceX(1e300), map.width());
    EXPECT_GE(map.deviceY(inf), map.height());

    // Up to a million pixels every value is rounded; beyond, it is held at a million.
    const struct {
        double twips;
        int pixels;
    } cases[] = {
        {950000.0 * 15, 950000},    {999999.0 * 15, 999999},    {2.0e6 * 15, 1000000},
        {-950000.0 * 15, -950000},  {-2.0e6 * 15, -1000000},    {1e300, 1000000},
        {-inf, -1000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnitMapping::twipsToPixels(c.twips), c.pixels) << c.twips << " twips";
}

// Controls over the canvas are laid out by the same scale, but a width is a length, not a place to
// draw: 640 units across are the whole 758 pixels.
TEST(UnitMapping, LayoutLengthsAreRoundedOnly)
{
    const UnitMapping logical;
    EXPECT_EQ(logical.pixelsX(640), 758);
    EXPECT_EQ(logical.pixelsY(400), 573);
    EXPECT_EQ(logical.pixelsX(102.16), 121); // 120.996
    EXPECT_EQ(logical.pixelsY(34.21), 49);   // 49.0058
    EXPECT_EQ(UnitMapping(2).pixelsX(640), 1516);
    EXPECT_EQ(UnitMapping(2).pixelsY(400), 1146);
    EXPECT_EQ(UnitMapping(1.5).pixelsY(20), 43); // 42.975
    EXPECT_DOUBLE_EQ(UnitMapping::exactX(4), 4.7375);
    EXPECT_DOUBLE_EQ(UnitMapping::toUnitsX(4.7375), 4);
    EXPECT_DOUBLE_EQ(UnitMapping::toUnitsY(UnitMapping::exactY(17.5)), 17.5);
}

TEST(UnitMapping, TwipsAreFifteenToAPixelRoundedHalfAwayFromZero)
{
    const struct {
        double twips;
        int pixels;
    } cases[] = {
        {0, 0},      {7500, 500}, {4335, 289}, // the menu's size
        {4100, 273}, {6500, 433},              // where the parameter dialogs open
        {7.5, 1},    {22.5, 2},   {-7.5, -1},  {7.4, 0},
        {-7.4, 0},   {-22.5, -2}, {-22.4, -1},
        // The largest value below half a pixel: adding a half to it would give 1.
        {7.499999999999999, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnitMapping::twipsToPixels(c.twips), c.pixels) << c.twips << " twips";
}

// The canvas and the window around it: 11370 x 8595 twips, whole logical pixels at every whole ratio.
TEST(UnitMapping, TheCanvasIsItsTwipsInPixels)
{
    EXPECT_EQ(units::kCanvasPixelWidth, 758);
    EXPECT_EQ(units::kCanvasPixelHeight, 573);
    EXPECT_DOUBLE_EQ(units::kTwipsPerUnitX, 17.765625);
    EXPECT_DOUBLE_EQ(units::kTwipsPerUnitY, 21.4875);
    const struct {
        double ratio;
        int width;
        int height;
    } cases[] = {{1, 758, 573}, {1.5, 1137, 860}, {2, 1516, 1146}, {3, 2274, 1719}};
    for (const auto& c : cases) {
        const UnitMapping map(c.ratio);
        EXPECT_EQ(map.width(), c.width) << "ratio " << c.ratio;
        EXPECT_EQ(map.height(), c.height) << "ratio " << c.ratio;
    }
}

// Device pixels back in logical ones: the edge a drawing starts on, the logical pixel a point marks,
// and the centre a line one logical pixel wide runs through.
TEST(UnitMapping, DevicePixelsInLogicalOnesAndTheirCentres)
{
    const struct {
        double ratio;
        int device;
        double edge;
        int pixel;
        double centre;
    } cases[] = {
        {1, 0, 0, 0, 0.5},         {1, 757, 757, 757, 757.5},    {1, -1, -1, -1, -0.5},
        {2, 1, 0.5, 0, 1.0},       {2, 1514, 757, 757, 757.5},   {2, -1, -0.5, -1, 0.0},
        {1.5, 4, 4 / 1.5, 2, 4 / 1.5 + 0.5}, {1.5, 3, 2, 2, 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "device pixel " << c.device << " at ratio " << c.ratio);
        const UnitMapping map(c.ratio);
        EXPECT_DOUBLE_EQ(map.logicalOf(c.device), c.edge);
        EXPECT_EQ(map.logicalPixelOf(c.device), c.pixel);
        EXPECT_DOUBLE_EQ(map.centreOf(c.device), c.centre);
    }
    // A canvas position's centre is that of the device pixel it lands on.
    for (const double ratio : {1.0, 1.5, 2.0}) {
        const UnitMapping map(ratio);
        for (const double at : {0.0, 4.0, 554.0, 639.4, 640.0}) {
            EXPECT_DOUBLE_EQ(map.centreX(at), map.centreOf(map.deviceX(at))) << at << " at ratio " << ratio;
            EXPECT_DOUBLE_EQ(map.centreY(at * 0.625), map.centreOf(map.deviceY(at * 0.625))) << at << " at ratio " << ratio;
        }
    }
}

// The forms' font sizes at 96 pixels an inch, to whole pixels; nothing is smaller than a pixel.
TEST(UnitMapping, PointsAreFourThirdsOfAPixelRounded)
{
    const struct {
        double points;
        int pixels;
    } cases[] = {
        {8.25, 11}, {9.75, 13}, {12, 16}, {13.5, 18}, {14, 19}, {18, 24}, // 11, 13, 16, 18, 18.67, 24
        {0.375, 1}, {0.1, 1}, {0, 1}, {-5, 1},                            // 0.5 rounds up; the rest is held
        {1.125, 2},                                                       // 1.5 rounds away from zero
        {3.35, 4},                                                        // 4.4667
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnitMapping::pointsToPixels(c.points), c.pixels) << c.points << " pt";
}

} // namespace
