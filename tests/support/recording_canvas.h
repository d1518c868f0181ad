// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A canvas that records every call, for tests of what the simulation draws.

#include "platform_services.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace tamrel::testing {

// Turns each drawing call into a DrawCall appended to one list, so that a test can compare what
// was drawn, and in what order, without looking at pixels. The canvas also remembers the current
// colour and position, because lines and printed text take theirs from earlier calls, not from
// arguments. Queries then read the list, or pick out and count the calls of one kind. A separate
// random source hands out scripted numbers, which makes code that draws from it repeatable.
struct DrawCall {
    enum class Kind { Clear, Point, Line, Box, Circle, Print, ForeColour, FontSize, Position, Capture, Blank };
    Kind kind = Kind::Clear;
    // Fields that a kind does not use stay 0. A font size of 12 is held in x1; a position or a
    // printed text has its point in x1 and y1.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // circle: centre and radius in x2
    Colour colour{};
    std::vector<PrintItem> items = {};
    LineEnd end = LineEnd::NewLine;
    // Compares doubles exactly, so an expected call needs the very same coordinates.
    friend bool operator==(const DrawCall&, const DrawCall&) = default;
};

class RecordingCanvas : public Canvas {
public:
    using Kind = DrawCall::Kind;

    void clear() override { add({Kind::Clear}); }
    void drawPoint(double x, double y, Colour c) override { add({Kind::Point, x, y, 0, 0, c}); }
    void drawLine(double x1, double y1, double x2, double y2) override
    {
        // Stores the colour in force now; a later setForeColour leaves this entry unchanged.
        add({Kind::Line, x1, y1, x2, y2, m_fore});
    }
    void drawBox(double x1, double y1, double x2, double y2, Colour c) override
    {
        add({Kind::Box, x1, y1, x2, y2, c});
    }
    void drawCircle(double x, double y, double r, Colour c) override { add({Kind::Circle, x, y, r, 0, c}); }
    void print(const std::vector<PrintItem>& items, LineEnd end) override
    {
        // Printing does not advance the position, so two prints in a row record the same point.
        DrawCall call{Kind::Print, m_x, m_y, 0, 0, m_fore};
        call.items = items;
        call.end = end;
        add(std::move(call));
    }
    void setForeColour(Colour c) override
    {
        m_fore = c;
        add({Kind::ForeColour, 0, 0, 0, 0, c});
    }
    Colour foreColour() const override { return m_fore; }
    void setFontSize(double points) override { add({Kind::FontSize, points}); }
    void setCurrentPosition(double x, double y) override
    {
        m_x = x;
        m_y = y;
        add({Kind::Position, x, y});
    }
    void captureBackground() override { add({Kind::Capture}); }
    void useBlankBackground() override { add({Kind::Blank}); }

    // A live view: later drawing adds to it and may invalidate iterators into it.
    const std::vector<DrawCall>& calls() const { return m_calls; }
    std::vector<DrawCall> callsOf(Kind kind) const
    {
        std::vector<DrawCall> out;
        std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(out),
                     [kind](const DrawCall& c) { return c.kind == kind; });
        return out;
    }
    std::size_t count(Kind kind) const
    {
        return static_cast<std::size_t>(std::count_if(m_calls.begin(), m_calls.end(),
                                                      [kind](const DrawCall& c) { return c.kind == kind; }));
    }
    // All texts printed, items joined with numbers written by the number rule ('.' separator).
    std::vector<std::string> printedTexts() const
    {
        std::vector<std::string> out;
        for (const auto& c : m_calls) {
            if (c.kind != Kind::Print)
                continue;
            std::string line;
            for (const auto& item : c.items)
                line += item.isNumber ? formatNumberItem(item.value, '.') : item.text;
            out.push_back(line);
        }
        return out;
    }
    // Forgets only the calls; the current colour and position carry over.
    void reset() { m_calls.clear(); }

private:
    void add(DrawCall call) { m_calls.push_back(std::move(call)); }

    std::vector<DrawCall> m_calls;
    Colour m_fore = kBlack;
    double m_x = 0, m_y = 0;
};

// Random numbers from a script, then a fixed fallback; counts every draw.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(std::deque<float> script = {}, float fallback = 0.5F)
        : m_script(std::move(script)), m_fallback(fallback) {}
    float next() override
    {
        // Counted before the script is consulted, so fallback draws count too: with the script
        // {0.25, 0.75} a third call returns the default 0.5 and draws() gives 3.
        ++m_draws;
        if (m_script.empty())
            return m_fallback;
        const float v = m_script.front();
        m_script.pop_front();
        return v;
    }
    // Ignores the value and does not rewind the script.
    void seed(double) override { ++m_seeds; }
    long draws() const { return m_draws; }
    int seeds() const { return m_seeds; }

private:
    std::deque<float> m_script;
    float m_fallback;
    long m_draws = 0;
    int m_seeds = 0;
};

} // namespace tamrel::testing
