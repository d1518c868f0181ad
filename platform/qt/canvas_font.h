// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The canvas's text font with its metrics, kept together: every print measures what it writes.

#include "qt_fonts.h"

#include <QFont>
#include <QFontMetricsF>

namespace tamrel {

class CanvasFont {
public:
    explicit CanvasFont(const QFont& font) : m_font(font), m_metrics(font) {}

    void setPoints(double points)
    {
        m_font = programFont(points);
        m_metrics = QFontMetricsF(m_font);
    }
    const QFont& font() const { return m_font; }
    const QFontMetricsF& metrics() const { return m_metrics; }

private:
    QFont m_font;
    QFontMetricsF m_metrics;
};

} // namespace tamrel
