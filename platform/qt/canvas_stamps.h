// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The device pixels that a point, or a circle of one radius, covers around the device pixel of its
// position. Positions are snapped to whole device pixels, so every such shape covers the same pixels
// around its position: the painter draws the shape once, and later ones are copied from that. A run
// draws thousands of points and dozens of circles; through the painter each would cost far more
// than computing the electron's step.

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>

#include <array>
#include <limits>
#include <vector>

namespace tamrel {

// How the canvas's painter draws; the stamps are taken with the same settings.
inline void preparePainter(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setBrush(Qt::NoBrush);
}

// Lines, outlines and circles are one logical pixel wide (two device pixels at ratio 2) and run
// through pixel centres (UnitMapping::kPixelCentre).
inline QPen penOf(const QColor& colour) { return QPen(colour, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin); }

struct Stamp {
    double ratio = 0.0;
    double radius = 0.0; // circles only
    QRect bounds;        // around the position's pixel
    std::vector<QPoint> pixels;
};

// The shapes as the canvas's painter draws them: a point is a filled logical pixel, a circle an
// outline one logical pixel wide through pixel centres.
class StampCache {
public:
    const Stamp& point(double ratio)
    {
        if (m_point.ratio != ratio)
            takePoint(ratio);
        return m_point;
    }
    // Null for more radii than the program uses; the painter draws those.
    const Stamp* circle(double radius, double ratio);

private:
    void takePoint(double ratio);

    Stamp m_point;
    std::vector<Stamp> m_circles;
};

// Writes stamps straight into the pixels of an RGB32 image. attach() detaches the image from any
// copy handed out; a painter open on the image draws into the same memory.
class StampTarget {
public:
    // Attaches to the image and makes the point stamp ready for it. False (and nothing attached) for
    // an image of another format.
    bool attach(QImage& image, const Stamp& point);
    void release();
    bool attached() const { return m_pixels != nullptr; }

    // Puts a point at device pixel (x, y) when all of it lies inside the image; false otherwise (and
    // when nothing is attached). A run puts thousands. They reach the pixels in batches: a store
    // whose address comes at the end of the rounding would hold up the next point's loads, while a
    // batch's stores have their addresses at once. writePoints() before anything else reads the
    // image or draws on it.
    bool putPoint(int x, int y, QRgb value)
    {
        if (static_cast<unsigned>(x) - static_cast<unsigned>(m_pointLeft) >= m_pointColumns
            || static_cast<unsigned>(y) - static_cast<unsigned>(m_pointTop) >= m_pointRows)
            return false;
        m_pending[m_pendingCount] = {x, y, value};
        if (++m_pendingCount == m_pending.size())
            writePoints();
        return true;
    }
    void writePoints();

    // The device pixels of the points written since the last call, as their bounding box's corners.
    struct Corners {
        int left;
        int top;
        int right;
        int bottom;
        bool empty() const { return left > right; }
    };
    Corners takeWrittenPoints();

    // True when the whole stamp at device pixel (x, y) lies inside the image.
    bool holds(const Stamp& stamp, int x, int y) const
    {
        const QRect& b = stamp.bounds;
        return x + b.left() >= 0 && y + b.top() >= 0 && x + b.right() < m_width && y + b.bottom() < m_height;
    }
    // Only where holds() is true.
    void put(const Stamp& stamp, int x, int y, QRgb value)
    {
        for (const QPoint& p : stamp.pixels)
            reinterpret_cast<QRgb*>(m_pixels + (y + p.y()) * m_stride)[x + p.x()] = value;
    }

private:
    uchar* m_pixels = nullptr;
    qsizetype m_stride = 0;
    int m_width = 0;
    int m_height = 0;

    // The positions where a whole point fits: m_pointColumns from m_pointLeft on, m_pointRows from
    // m_pointTop; none while nothing is attached. Its pixels as byte offsets from its position's.
    int m_pointLeft = 0;
    int m_pointTop = 0;
    unsigned m_pointColumns = 0;
    unsigned m_pointRows = 0;
    std::vector<qsizetype> m_pointOffsets;

    struct PendingPoint {
        int x;
        int y;
        QRgb value;
    };
    std::array<PendingPoint, 64> m_pending;
    std::size_t m_pendingCount = 0;
    Corners m_written = kNoneWritten;
    static constexpr Corners kNoneWritten{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                                          std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
};

} // namespace tamrel
