// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_text.h"

#include "measured_values.h"

#include <algorithm>
#include <tuple>

namespace tamrel {

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

// The words of a text with one blank between them: the picture spaces its number items and aligns
// some texts with runs of blanks, which a listener has no use for.
std::string words(std::string_view text)
{
    std::string out;
    std::size_t start = 0;
    while ((start = text.find_first_not_of(kBlanks, start)) != std::string_view::npos) {
        const std::size_t end = text.find_first_of(kBlanks, start);
        if (!out.empty())
            out += ' ';
        out += text.substr(start, end - start);
        start = end;
    }
    return out;
}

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
    m_line = 0;
    m_continues = false;
}

void CanvasTexts::setCurrentPosition(double x, double y)
{
    m_canvas.setCurrentPosition(x, y);
    m_x = x;
    m_y = y;
    m_line = 0;
    m_continues = false;
}

void CanvasTexts::print(const std::vector<PrintItem>& items, LineEnd end)
{
    m_canvas.print(items, end);
    std::string text = printedText(items, m_decimalSeparator);
    if (m_continues && !m_texts.empty())
        m_texts.back().text += text;
    else
        m_texts.push_back({m_y, m_line, m_x, std::move(text)});
    m_continues = end == LineEnd::Stay;
    // The next line's height is the canvas's business: a text printed there without a position of its
    // own is placed by its line below this one. Only such texts share it, and they follow one another.
    if (end == LineEnd::NewLine)
        ++m_line;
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

std::vector<std::string> CanvasTexts::lines() const
{
    std::vector<Text> texts = m_texts;
    const auto row = [](const Text& text) { return std::tie(text.y, text.line); };
    // Stable: texts printed at the same place stay in the order they were printed. The iterator form:
    // the browser build's C++ library has no ranges algorithms yet.
    std::stable_sort(texts.begin(), texts.end(), [&](const Text& a, const Text& b) {
        return std::tie(a.y, a.line, a.x) < std::tie(b.y, b.line, b.x);
    });
    std::vector<std::string> lines;
    const Text* previous = nullptr;
    for (const Text& text : texts) {
        const std::string spoken = words(text.text);
        if (spoken.empty())
            continue;
        if (previous && row(*previous) == row(text))
            lines.back() += ' ' + spoken;
        else
            lines.push_back(spoken);
        previous = &text;
    }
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
