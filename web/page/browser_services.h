// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The services of platform_services.h over the browser. The drawing, the dialogs and the controls
// live in the page's script (the page_*.js files); these classes hand each call over to it. A pump,
// a dialog and a step's pause give the browser its turn (emscripten's Asyncify unwinds the long
// Start click and resumes it), so the page keeps painting and taking clicks while a run goes on.

#include "platform_services.h"
#include "sim_controls.h"
#include "unit_mapping.h"

#include <functional>
#include <string>

namespace tamrel {

// The canvas on the page's <canvas>: positions go through the same unit mapping as the desktop's
// canvas, so every point lands on the same device pixel at the same device pixel ratio.
class BrowserCanvas final : public Canvas {
public:
    BrowserCanvas();

    void clear() override;
    void drawPoint(double x, double y, Colour colour) override;
    void drawLine(double x1, double y1, double x2, double y2) override;
    void drawBox(double x1, double y1, double x2, double y2, Colour colour) override;
    void drawCircle(double x, double y, double r, Colour colour) override;
    void print(const std::vector<PrintItem>& items, LineEnd end) override;
    void setForeColour(Colour colour) override { m_fore = colour; }
    Colour foreColour() const override { return m_fore; }
    void setFontSize(double points) override { m_fontPoints = points; }
    void setCurrentPosition(double x, double y) override
    {
        m_x = x;
        m_y = y;
    }
    void captureBackground() override;
    void useBlankBackground() override;

    // A fresh picture for a new window instance: white, black fore colour, the window's font.
    void reset();
    // The page's device pixel ratio changed (zoom, another screen): what is drawn is scaled over.
    void matchDevicePixelRatio();
    void setDecimalSeparator(std::string separator) { m_separator = std::move(separator); }

private:
    UnitMapping m_map;
    Colour m_fore = kBlack;
    double m_fontPoints = 9.75;
    double m_x = 0.0;
    double m_y = 0.0;
    std::string m_separator = ".";
};

// The pump hands the queued page events to `dispatch`. It gives the browser its turn at most once a
// frame: a sweep pumps after every step behind the grid, far more often than the page paints.
class BrowserPump final : public EventPump {
public:
    using Dispatch = std::function<void(int event, int value)>;
    explicit BrowserPump(Dispatch dispatch) : m_dispatch(std::move(dispatch)) {}

    void pump() override;
    void waitForEvents() override;
    // Gives the browser its turn until it has painted its next frame; handles nothing.
    static void untilNextFrame();

private:
    // Handles the event taken (when it is one, not -1) and the others queued, without yielding.
    void handleQueued(int packed);

    Dispatch m_dispatch;
};

class BrowserDialogs final : public Dialogs {
public:
    std::string inputBox(std::string_view prompt, std::string_view title, std::string_view defaultAnswer,
                         int leftTwips, int topTwips) override;
    void messageBox(std::string_view text, std::string_view title) override;
};

class BrowserControls final : public SimControls {
public:
    void setCaption(Control control, std::string_view caption) override;
    void setText(Control control, std::string_view text) override;
    void setVisible(Control control, bool visible) override;
    void setEnabled(Control control, bool enabled) override;
    int speedValue() const override { return m_speed; }
    void setSpeedValue(int value) override;
    bool speedHeld() const override;

    // The user moved the scroll bar (handled like every other page event, inside a pump).
    void userMovedSpeed(int value) { setSpeedValue(value); }

private:
    int m_speed = 50;
};

class BrowserClock final : public Clock {
public:
    double secondsSinceMidnight() override;
    double monotonicSeconds() override;
    // Gives the browser its turn for about this long (it paints, and queues what the user does).
    void pause(double seconds) override;
};

} // namespace tamrel
