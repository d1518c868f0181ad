// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas_stamps.h"

#include "unit_mapping.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tamrel {

namespace {

// More radii than this are drawn by the painter; the program uses three.
constexpr std::size_t kMostCircleStamps = 8;

// draw puts the shape at the given position, which lies on a whole device pixel.
template <typename Draw>
Stamp takeStamp(double ratio, double reach, Draw draw)
{
    // The position sits in the middle, with two logical pixels to spare beyond the reach on every
    // side, so parts left of or above it are caught too. At ratio 1.5 and reach 1 the origin is 5
    // and the scratch image 11 by 11.
    const int origin = static_cast<int>(std::ceil((reach + 2) * ratio));
    QImage scratch(2 * origin + 1, 2 * origin + 1, QImage::Format_RGB32);
    scratch.setDevicePixelRatio(ratio);
    scratch.fill(Qt::white);
    {
        QPainter p(&scratch);
        preparePainter(p);
        const UnitMapping at(ratio);
        draw(p, QPointF(at.logicalOf(origin), at.logicalOf(origin)));
    }
    Stamp stamp;
    stamp.ratio = ratio;
    // With antialiasing off, whatever is no longer white belongs to the shape; the colour is given
    // only when the stamp is put.
    for (int y = 0; y < scratch.height(); ++y)
        for (int x = 0; x < scratch.width(); ++x)
            if (scratch.pixel(x, y) != qRgb(255, 255, 255)) {
                stamp.pixels.emplace_back(x - origin, y - origin);
                stamp.bounds |= QRect(x - origin, y - origin, 1, 1);
            }
    return stamp;
}

} // namespace

void StampCache::takePoint(double ratio)
{
    m_point = takeStamp(ratio, 1.0, [](QPainter& p, QPointF at) { p.fillRect(QRectF(at, QSizeF(1.0, 1.0)), Qt::black); });
}

const Stamp* StampCache::circle(double radius, double ratio)
{
    for (const Stamp& stamp : m_circles)
        if (stamp.radius == radius && stamp.ratio == ratio)
            return &stamp;
    // Stamps of another ratio go before the count, so the limit applies to the current ratio
    // alone. The pointer returned holds only until the next call, which may erase or move the
    // stamps.
    std::erase_if(m_circles, [ratio](const Stamp& stamp) { return stamp.ratio != ratio; });
    if (m_circles.size() >= kMostCircleStamps)
        return nullptr;
    Stamp stamp = takeStamp(ratio, radius + 1.0, [radius](QPainter& p, QPointF at) {
        p.setPen(penOf(Qt::black));
        p.drawEllipse(at + QPointF(UnitMapping::kPixelCentre, UnitMapping::kPixelCentre), radius, radius);
    });
    stamp.radius = radius;
    return &m_circles.emplace_back(std::move(stamp));
}

bool StampTarget::attach(QImage& image, const Stamp& point)
{
    // Pending points must reach the old pixels before the pointer and stride change.
    release();
    if (image.format() != QImage::Format_RGB32)
        return false;
    m_pixels = image.bits();
    m_stride = image.bytesPerLine();
    m_width = image.width();
    m_height = image.height();

    if (point.pixels.empty())
        return true; // nothing to write: every point goes to the painter
    const QRect& b = point.bounds;
    m_pointLeft = -b.left();
    m_pointTop = -b.top();
    // At ratio 2 a point covers columns 0 and 1, so an image 1516 wide has 1515 positions, 0 to
    // 1514. An image narrower than the point gives 0, not a negative number that would turn huge
    // as unsigned.
    m_pointColumns = static_cast<unsigned>(std::max(0, m_width - b.width() + 1));
    m_pointRows = static_cast<unsigned>(std::max(0, m_height - b.height() + 1));
    for (const QPoint& p : point.pixels)
        m_pointOffsets.push_back(p.y() * m_stride + p.x() * qsizetype(sizeof(QRgb)));
    return true;
}

void StampTarget::writePoints()
{
    Corners written = m_written;
    // Written in the order they were put, so the later of two overlapping points stays on top.
    for (std::size_t i = 0; i < m_pendingCount; ++i) {
        const PendingPoint& point = m_pending[i];
        uchar* const at = m_pixels + point.y * m_stride + point.x * qsizetype(sizeof(QRgb));
        for (const qsizetype offset : m_pointOffsets)
            *reinterpret_cast<QRgb*>(at + offset) = point.value;
        written.left = std::min(written.left, point.x);
        written.right = std::max(written.right, point.x);
        written.top = std::min(written.top, point.y);
        written.bottom = std::max(written.bottom, point.y);
    }
    m_written = written;
    m_pendingCount = 0;
}

StampTarget::Corners StampTarget::takeWrittenPoints()
{
    // The corners start inverted, so the first point written sets all four. Points still pending
    // are not included until writePoints() has run.
    return std::exchange(m_written, kNoneWritten);
}

void StampTarget::release()
{
    if (m_pixels)
        writePoints();
    // With no columns left, putPoint() refuses every point by its range test alone. The corners in
    // m_written stay, so points written before the release are still reported.
    m_pixels = nullptr;
    m_pointColumns = 0;
    m_pointRows = 0;
    m_pointOffsets.clear();
}

} // namespace tamrel
