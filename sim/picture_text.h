// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture as text, for a listener who cannot see it: the texts written on the canvas, the values
// of the run on show and, after a sweep, the table of its curve; and the sentences a screen reader
// speaks when a result appears. Plain C++, so every front end reads and speaks the same words.

#include "electron_model.h"
#include "platform_services.h"
#include "start_controller.h"
#include "voltage_sweep.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

// The size in points a text was printed in; none before the picture chose one (the canvas's own font).
using TextFont = std::optional<double>;

// A text as the canvas printed it: from the position it was given, below the lines printed from
// there before it, in parts that follow one another, each in one font.
struct PrintedText {
    struct Part {
        TextFont font;
        std::string text;
    };
    double x = 0.0;
    double y = 0.0;
    // The fonts of the lines above it, printed since the position was given: their heights put it
    // lower.
    std::vector<TextFont> linesAbove;
    std::vector<Part> parts;
};

// A line of the picture's text and where its characters come from. Each stretch is a run of
// characters copied unchanged from one part of one printed text; between two stretches stands one
// blank of the line's own where their starts say so (a run of blanks, or the gap between two texts of
// a row), none where a word goes on in the next part.
struct PictureLine {
    struct Stretch {
        // In the line, bytes.
        std::size_t start = 0;
        std::size_t length = 0;
        // The printed text (an index into PictureLines::texts), its part, and where in the part's text.
        std::size_t text = 0;
        std::size_t part = 0;
        std::size_t offset = 0;
    };
    std::string text;
    std::vector<Stretch> stretches;
};

struct PictureLines {
    std::vector<PrintedText> texts;
    std::vector<PictureLine> lines;
};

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
    // The same lines with where each of their characters was printed.
    PictureLines placedLines() const;
    // Counts up whenever the texts on the picture change.
    unsigned long revision() const { return m_revision; }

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
    void setFontSize(double points) override;
    void setCurrentPosition(double x, double y) override;
    void captureBackground() override;
    void useBlankBackground() override;

private:
    Canvas& m_canvas;
    std::string m_decimalSeparator;
    std::vector<PrintedText> m_texts;
    std::vector<PrintedText> m_background;
    double m_x = 0.0;
    double m_y = 0.0;
    TextFont m_font;
    // The fonts of the lines printed since the position was given.
    std::vector<TextFont> m_lines;
    unsigned long m_revision = 0;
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
