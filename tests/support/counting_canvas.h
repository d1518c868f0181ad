// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A canvas that counts the track points drawn on it and passes every call on to another canvas, or
// drops it when there is none: for long sweeps where only the counts matter, and for benchmarks that
// time a run with and without the real canvas behind it.

#include "platform_services.h"

namespace tamrel::testing {

class CountingCanvas final : public Canvas {
public:
    explicit CountingCanvas(Canvas* target = nullptr) : m_target(target) {}

    void clear() override
    {
        if (m_target)
            m_target->clear();
    }
    void drawPoint(double x, double y, Colour c) override
    {
        ++m_points;
        if (m_target)
            m_target->drawPoint(x, y, c);
    }
    void drawLine(double x1, double y1, double x2, double y2) override
    {
        if (m_target)
            m_target->drawLine(x1, y1, x2, y2);
    }
    void drawBox(double x1, double y1, double x2, double y2, Colour c) override
    {
        if (m_target)
            m_target->drawBox(x1, y1, x2, y2, c);
    }
    void drawCircle(double x, double y, double r, Colour c) override
    {
        if (m_target)
            m_target->drawCircle(x, y, r, c);
    }
    void print(const std::vector<PrintItem>& items, LineEnd end) override
    {
        if (m_target)
            m_target->print(items, end);
    }
    void setForeColour(Colour c) override
    {
        m_fore = c;
        if (m_target)
            m_target->setForeColour(c);
    }
    Colour foreColour() const override { return m_target ? m_target->foreColour() : m_fore; }
    void setFontSize(double points) override
    {
        if (m_target)
            m_target->setFontSize(points);
    }
    void setCurrentPosition(double x, double y) override
    {
        if (m_target)
            m_target->setCurrentPosition(x, y);
    }
    void captureBackground() override
    {
        if (m_target)
            m_target->captureBackground();
    }
    void useBlankBackground() override
    {
        if (m_target)
            m_target->useBlankBackground();
    }

    long points() const { return m_points; }

private:
    Canvas* m_target;
    Colour m_fore = kBlack;
    long m_points = 0;
};

} // namespace tamrel::testing
