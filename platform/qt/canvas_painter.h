// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one painter the canvas keeps open on its picture between drawings, with the pen it last set:
// opening a painter, and setting a pen, cost more than a line or a box.

#include "canvas_stamps.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <optional>

namespace tamrel {

class PainterCache {
public:
    QPainter& on(QImage& image)
    {
        if (!m_painter) {
            m_painter.emplace(&image);
            preparePainter(*m_painter);
            m_pen = QColor();
        }
        return *m_painter;
    }

    QPainter& withPen(QImage& image, const QColor& colour)
    {
        QPainter& p = on(image);
        if (colour != m_pen) {
            p.setPen(penOf(colour));
            m_pen = colour;
        }
        return p;
    }

    // Ends the painter: the picture is complete in the image's pixels.
    void end() { m_painter.reset(); }

private:
    std::optional<QPainter> m_painter;
    QColor m_pen;
};

} // namespace tamrel
