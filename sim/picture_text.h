// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture as text, for a listener who cannot see it: the texts written on the canvas, the values
// of the run on show and, after a sweep, the table of its curve; and the sentences a screen reader
// speaks when a result appears. Plain C++, so every front end reads and speaks the same words.

#include "electron_model.h"
#include "platform_services.h"
#include "start_controller.h"
#include "voltage_sweep.h"

#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

// A canvas that passes every call on to another one and remembers the texts printed on it, as they
// stand on the picture now: clear() forgets them, except those of a captured background picture,
// which shows again after a clear just as its pixels do.
class CanvasTexts final : public Canvas {
public:
    // decimalSeparator: the one the canvas writes numbers with.
    CanvasTexts(Canvas& canvas, std::string decimalSeparator);

    // One line per row of the picture, top to bottom; texts on the same row left to right, joined by
    // a blank. Runs of blanks become one; blanks at either end of a text are dropped.
    std::vector<std::string> lines() const;

    void clear() override;
    void drawPoint(double x, double y, Colour colour) override { m_canvas.drawPoint(x, y, colour); }
    void drawLine(double x1, double y1, double x2, double y2) override { m_canvas.drawLine(x1, y1, x2, y2); }
    void drawBox(double x1, double y1, double x2, double y2, Colour colour) override
    {
        m_canvas.drawBox(x1, y1, x2, y2, colour);
    }
    void drawCircle(double x, double y, double r, Colour colour) override { m_canvas.drawCircle(x, y, r, colour); }
    void print(const std::vector<PrintItem>& items, LineEnd end) override;
    void setForeColour(Colour colour) override { m_canvas.setForeColour(colour); }
    Colour foreColour() const override { return m_canvas.foreColour(); }
    void setFontSize(double points) override { m_canvas.setFontSize(points); }
    void setCurrentPosition(double x, double y) override;
    void captureBackground() override;
    void useBlankBackground() override;

private:
    struct Text {
        double y;
        // Lines printed below the position without one of their own.
        int line;
        double x;
        std::string text;
    };

    Canvas& m_canvas;
    std::string m_decimalSeparator;
    std::vector<Text> m_texts;
    std::vector<Text> m_background;
    double m_x = 0.0;
    double m_y = 0.0;
    int m_line = 0;
    // The last statement left the position behind its text, and nothing has moved it since.
    bool m_continues = false;
};

// The whole text of the picture on show: its lines, then the values behind it when a run or a curve
// is on show (the same values the clipboard gets, numbers with the given separator).
std::string pictureText(const CanvasTexts& texts, const StartController& controller,
                        std::string_view decimalSeparator);

// Only the values part of it; empty while no result is on show.
std::string shownValuesText(const StartController& controller, std::string_view decimalSeparator);

// What is spoken at the end of a mode-a run, once at the end of a curve, and when a dialog comes
// again because its answer was out of range. Spoken German: numbers with a decimal comma.
std::string runAnnouncement(const RunRecord& run);
std::string curveAnnouncement(double STUF);
std::string rejectedAnswerAnnouncement(const ParameterDialog& dialog);

} // namespace tamrel
