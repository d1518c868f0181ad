// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the canvas has drawn since it last went to the screen, as one rectangle of logical pixels to
// repaint, and whether a flush is already on its way to the canvas (posted, or waiting for the next
// frame).

#include <QRect>

#include <algorithm>
#include <utility>

namespace tamrel {

// Logical pixels repainted around a shape besides its own: room for the painter's rounding of a
// pen one pixel wide and for glyphs reaching past their cell.
inline constexpr int kRepaintMargin = 2;

inline QRect withRepaintMargin(const QRect& r)
{
    return r.adjusted(-kRepaintMargin, -kRepaintMargin, kRepaintMargin, kRepaintMargin);
}

class DirtyRegion {
public:
    // Written out rather than QRect's union, which is not inlined: this runs for many shapes of a run.
    void add(const QRect& rect)
    {
        if (m_rect.isEmpty())
            m_rect = rect;
        else if (!rect.isEmpty())
            m_rect.setCoords(std::min(m_rect.left(), rect.left()), std::min(m_rect.top(), rect.top()),
                             std::max(m_rect.right(), rect.right()), std::max(m_rect.bottom(), rect.bottom()));
    }
    bool isEmpty() const { return m_rect.isEmpty(); }
    // The rectangle to repaint; the region is empty afterwards.
    QRect take() { return std::exchange(m_rect, QRect()); }

    bool flushPosted() const { return m_flushPosted; }
    void setFlushPosted(bool posted) { m_flushPosted = posted; }

private:
    QRect m_rect;
    bool m_flushPosted = false;
};

} // namespace tamrel
