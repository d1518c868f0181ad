// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The services the simulation takes from the desktop: a canvas to draw on, an event pump, modal
// dialogs, a clock and a random-number generator. Plain C++ on purpose: the simulation and its tests never see Qt; the Qt
// implementation lives beside this header, and tests pass recording or scripted versions.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

struct Colour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend constexpr bool operator==(Colour, Colour) = default;
};

// Red and blue are 254, not 255: the pictures were always drawn with these values.
inline constexpr Colour kRed{254, 0, 0};
inline constexpr Colour kBlue{0, 0, 254};
inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kWhite{255, 255, 255};
inline constexpr Colour kLightYellow{255, 255, 192};

// The simulation window's client area is 640 x 400 canvas units, origin top left, y downwards; where
// they land in pixels is the unit mapping's (unit_mapping.h).
namespace units {
inline constexpr double kCanvasWidth = 640.0;
inline constexpr double kCanvasHeight = 400.0;
} // namespace units

// One item of a print statement: a text written unchanged, or a number written by the number rule
// (formatNumberItem).
struct PrintItem {
    bool isNumber = false;
    std::string text;
    double value = 0.0;

    static PrintItem textItem(std::string s) { return PrintItem{false, std::move(s), 0.0}; }
    static PrintItem numberItem(double v) { return PrintItem{true, {}, v}; }
    friend bool operator==(const PrintItem&, const PrintItem&) = default;
};

// A print statement either ends the line (the position moves to the left edge, one text line lower)
// or leaves the position behind its last item.
enum class LineEnd { NewLine, Stay };

// The number rule of print items: shortest general decimal form with at most 15 significant digits,
// the given decimal separator, no zero before the separator below 1 (".3"), one blank before a value
// that is not negative (a minus sign otherwise) and one blank after. Very large and very small values
// take an exponent form ("1E-20", "1.5E+20").
std::string formatNumberItem(double value, char decimalSeparator);

// What a print statement writes: its texts unchanged, its numbers by the number rule. The separator
// may be more than one byte (some locales' is), so it cannot go through formatNumberItem.
std::string printedText(const std::vector<PrintItem>& items, std::string_view decimalSeparator);

class Canvas {
public:
    virtual ~Canvas() = default;

    // Erases all drawing: the background picture (or white) shows again; position to the top left.
    virtual void clear() = 0;
    virtual void drawPoint(double x, double y, Colour colour) = 0;
    // In the fore colour.
    virtual void drawLine(double x1, double y1, double x2, double y2) = 0;
    virtual void drawBox(double x1, double y1, double x2, double y2, Colour colour) = 0;
    // r is in horizontal canvas units; the circle is round on the screen.
    virtual void drawCircle(double x, double y, double r, Colour colour) = 0;
    // Writes the items at the current position (top left corner of the text) in the fore colour.
    virtual void print(const std::vector<PrintItem>& items, LineEnd end) = 0;

    virtual void setForeColour(Colour colour) = 0;
    virtual Colour foreColour() const = 0;
    virtual void setFontSize(double points) = 0;
    virtual void setCurrentPosition(double x, double y) = 0;

    // The background picture that clear() shows: the canvas's current picture, or the backdrop's
    // blank white picture (which drops a captured one).
    virtual void captureBackground() = 0;
    virtual void useBlankBackground() = 0;
};

// Sets the position and prints one statement: every print in the program but one starts this way.
inline void printAt(Canvas& canvas, double x, double y, const std::vector<PrintItem>& items,
                    LineEnd end = LineEnd::NewLine)
{
    canvas.setCurrentPosition(x, y);
    canvas.print(items, end);
}

inline void printAt(Canvas& canvas, double x, double y, std::string text, LineEnd end = LineEnd::NewLine)
{
    printAt(canvas, x, y, {PrintItem::textItem(std::move(text))}, end);
}

class EventPump {
public:
    virtual ~EventPump() = default;
    // Handles all pending window events, running their handlers to completion, then returns.
    virtual void pump() = 0;
    // Sleeps until at least one event arrives, then handles what is pending. Used while the user holds
    // the speed scroll bar, so a held run costs no CPU.
    virtual void waitForEvents() = 0;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A modal input dialog at the given position (twips from the screen's top left). A CR (13) in the
    // prompt breaks the line. Returns the answer, "" when the user cancels.
    virtual std::string inputBox(std::string_view prompt, std::string_view title,
                                 std::string_view defaultAnswer, int leftTwips, int topTwips) = 0;
    // A modal message box with a single OK button.
    virtual void messageBox(std::string_view text, std::string_view title) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since midnight with a fractional part (seeds the random generator).
    virtual double secondsSinceMidnight() = 0;
    // Seconds on a clock that never jumps back (measures durations, also across midnight).
    virtual double monotonicSeconds() = 0;
    // Leaves the processor to other programs for about this long; nothing else happens meanwhile, no
    // events either. The step waits rest here before they spin their last moment on monotonicSeconds.
    // A clock that cannot pause does nothing: the waits then spin throughout.
    virtual void pause(double /*seconds*/) {}
};

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform in [0, 1), single precision; never 1.
    virtual float next() = 0;
    virtual void seed(double seconds) = 0;
};

} // namespace tamrel
