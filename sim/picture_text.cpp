// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_text.h"

#include "measured_values.h"

#include <algorithm>
#include <tuple>

namespace tamrel {

namespace {

// The picture spaces its number items and aligns some texts with runs of blanks, which a listener has
// no use for: a line holds the words with one blank between them.
constexpr std::string_view kBlanks = " \t\r\n";

// Spoken German: a decimal comma whatever the desktop's number format.
std::string spoken(double value)
{
    return valueText(value, ",");
}

} // namespace

CanvasTexts::CanvasTexts(Canvas& canvas, std::string decimalSeparator)
    : m_canvas(canvas), m_decimalSeparator(std::move(decimalSeparator))
{
}

void CanvasTexts::clear()
{
    m_canvas.clear();
    m_texts = m_background;
    m_x = 0.0;
    m_y = 0.0;
    m_lines.clear();
    m_continues = false;
    ++m_revision;
}

void CanvasTexts::setCurrentPosition(double x, double y)
{
    m_canvas.setCurrentPosition(x, y);
    m_x = x;
    m_y = y;
    m_lines.clear();
    m_continues = false;
}

void CanvasTexts::setFontSize(double points)
{
    m_canvas.setFontSize(points);
    m_font = points;
}

void CanvasTexts::print(const std::vector<PrintItem>& items, LineEnd end)
{
    m_canvas.print(items, end);
    std::string text = printedText(items, m_decimalSeparator);
    if (m_continues && !m_texts.empty()) {
        std::vector<PrintedText::Part>& parts = m_texts.back().parts;
        if (parts.back().font == m_font)
            parts.back().text += text;
        else
            parts.push_back({m_font, std::move(text)});
    } else {
        m_texts.push_back({m_x, m_y, m_lines, {{m_font, std::move(text)}}});
    }
    m_continues = end == LineEnd::Stay;
    // The canvas goes on at the left edge, one line of the font lower. A text printed there without a
    // position of its own is placed by the lines above it; only such texts share them, and they
    // follow one another.
    if (end == LineEnd::NewLine) {
        m_x = 0.0;
        m_lines.push_back(m_font);
    }
    ++m_revision;
}

void CanvasTexts::captureBackground()
{
    m_canvas.captureBackground();
    m_background = m_texts;
}

void CanvasTexts::useBlankBackground()
{
    m_canvas.useBlankBackground();
    m_background.clear();
}

PictureLines CanvasTexts::placedLines() const
{
    PictureLines out{m_texts, {}};
    const std::vector<PrintedText>& texts = out.texts;
    std::vector<std::size_t> order(texts.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto row = [](const PrintedText& text) { return std::tie(text.y, text.linesAbove); };
    // Stable: texts printed at the same place stay in the order they were printed. The iterator form:
    // the browser build's C++ library has no ranges algorithms yet.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(texts[a].y, texts[a].linesAbove, texts[a].x) <
               std::tie(texts[b].y, texts[b].linesAbove, texts[b].x);
    });
    std::vector<PictureLine>& lines = out.lines;
    const PrintedText* previous = nullptr;
    for (const std::size_t index : order) {
        const PrintedText& text = texts[index];
        bool firstWord = true;
        // The last part so far ended inside a word, which the next part may go on with.
        bool inWord = false;
        for (std::size_t part = 0; part < text.parts.size(); ++part) {
            const std::string& printed = text.parts[part].text;
            std::size_t start = 0;
            while ((start = printed.find_first_not_of(kBlanks, start)) != std::string::npos) {
                const std::size_t end = std::min(printed.find_first_of(kBlanks, start), printed.size());
                if (firstWord) {
                    // A text with no word leaves no line and joins none.
                    if (previous && row(*previous) == row(text))
                        lines.back().text += ' ';
                    else
                        lines.emplace_back();
                    previous = &text;
                    firstWord = false;
                } else if (start > 0 || !inWord) {
                    lines.back().text += ' ';
                }
                PictureLine& line = lines.back();
                line.stretches.push_back({line.text.size(), end - start, index, part, start});
                line.text.append(printed, start, end - start);
                start = end;
            }
            if (!printed.empty())
                inWord = kBlanks.find(printed.back()) == std::string_view::npos;
        }
    }
    return out;
}

std::vector<std::string> CanvasTexts::lines() const
{
    std::vector<std::string> lines;
    for (PictureLine& line : placedLines().lines)
        lines.push_back(std::move(line.text));
    return lines;
}

std::string shownValuesText(const StartController& controller, std::string_view decimalSeparator)
{
    // The same moments as the clipboard's values: nothing while a click is being handled, when the
    // run record and the current array are only partly written.
    if (controller.busy())
        return {};
    switch (controller.phase()) {
    case Phase::RunShown: {
        const RunRecord& run = controller.run();
        return "Ub = " + valueText(run.UB, decimalSeparator) + " V, Ug = " + valueText(run.UG, decimalSeparator) +
               " V, SE = " + valueText(run.SE, decimalSeparator) + "\nAuffängerstrom Ia: " + std::to_string(run.IA) +
               "\nUnelastische Stöße: " + std::to_string(run.inelasticCollisions) + '\n';
    }
    case Phase::CurveShown: {
        std::string table = "Messwerte der Kurve, Ub in V und Ia:\n";
        for (const SweepRow& row : curveRows(controller.currents(), controller.entryVolts()))
            table += "Ub " + valueText(row.UB, decimalSeparator) + ": Ia " + std::to_string(row.IA) + '\n';
        return table;
    }
    case Phase::Fresh:
    case Phase::Preparing:
        break;
    }
    return {};
}

std::string pictureText(const CanvasTexts& texts, const StartController& controller,
                        std::string_view decimalSeparator)
{
    std::string text;
    for (const std::string& line : texts.lines())
        text += line + '\n';
    return text + shownValuesText(controller, decimalSeparator);
}

std::string runAnnouncement(const RunRecord& run)
{
    return "Lauf beendet. Auffängerstrom Ia: " + std::to_string(run.IA) +
           ". Unelastische Stöße: " + std::to_string(run.inelasticCollisions) + '.';
}

std::string curveAnnouncement(double STUF)
{
    // The sweep's Ubs by the same additions as the sweep makes, so the last is exactly the one it ran.
    int runs = 0;
    double lastUB = kFirstSweepVolts;
    if (STUF > 0.0) {
        for (double UB = kFirstSweepVolts; UB <= kLastSweepVolts; UB += STUF) {
            ++runs;
            lastUB = UB;
        }
    }
    if (runs == 0)
        return "Kurve gezeichnet.";
    return "Kurve gezeichnet: Auffängerstrom Ia über Ub, " + std::to_string(runs) + " Läufe von " +
           spoken(kFirstSweepVolts) + " V bis " + spoken(lastUB) + " V. Die Messwerte stehen im Text des Bildes.";
}

std::string rejectedAnswerAnnouncement(const ParameterDialog& dialog)
{
    return "Die Eingabe liegt nicht zwischen " + spoken(dialog.lowest) + " und " + spoken(dialog.highest) +
           ". Bitte noch einmal eingeben.";
}

} // namespace tamrel
