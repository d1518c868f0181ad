// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas_picture.h"

#include <QColor>

namespace tamrel {

namespace {
QColor toQColor(Colour c) { return QColor(c.r, c.g, c.b); }
} // namespace

CanvasPicture::CanvasPicture(double ratio)
{
    replace(blank(ratio));
}

QImage CanvasPicture::blank(double ratio)
{
    const UnitMapping at(ratio);
    QImage picture(QSize(at.width(), at.height()), QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    return picture;
}

void CanvasPicture::replace(QImage picture)
{
    m_target.release(); // while the old image is there for the points still to be written
    m_image = std::move(picture);
    m_map = UnitMapping(m_image.devicePixelRatio());
}

bool CanvasPicture::attachTarget()
{
    return m_target.attached() || m_target.attach(m_image, m_stamps.point(ratio()));
}

bool CanvasPicture::stampCircle(double radius, int deviceX, int deviceY, Colour colour)
{
    const Stamp* stamp = m_stamps.circle(radius, ratio());
    if (!stamp || stamp->pixels.empty())
        return false;
    if (!attachTarget())
        return false;
    m_target.writePoints();
    if (!m_target.holds(*stamp, deviceX, deviceY))
        return false;
    m_target.put(*stamp, deviceX, deviceY, qRgb(colour.r, colour.g, colour.b));
    return true;
}

// Everything but a point reads the image or draws over what is in it: the points put so far go into
// the pixels first.
QPainter& CanvasPicture::paint()
{
    m_target.writePoints();
    return m_painter.on(m_image);
}

QPainter& CanvasPicture::paintWithPen(Colour colour)
{
    m_target.writePoints();
    return m_painter.withPen(m_image, toQColor(colour));
}

void CanvasPicture::endPainting()
{
    m_target.writePoints();
    m_painter.end();
}

// The points are marked dirty together: the union of their rectangles is the same as marking each on
// its own, as rounding down is monotonic.
QRect CanvasPicture::takeWrittenPoints()
{
    m_target.writePoints();
    const StampTarget::Corners points = m_target.takeWrittenPoints();
    if (points.empty())
        return {};
    return pointRect(points.left, points.top) | pointRect(points.right, points.bottom);
}

QRect CanvasPicture::pointRect(int deviceX, int deviceY) const
{
    return {m_map.logicalPixelOf(deviceX), m_map.logicalPixelOf(deviceY), 2, 2};
}

void CanvasPicture::clear()
{
    QPainter& p = paint();
    if (m_background.isNull())
        p.fillRect(QRectF(0, 0, units::kCanvasPixelWidth, units::kCanvasPixelHeight), Qt::white);
    else
        p.drawImage(QPointF(0, 0), m_background);
}

void CanvasPicture::captureBackground()
{
    endPainting();
    m_background = m_image.copy();
}

QImage CanvasPicture::share()
{
    endPainting();
    m_target.release();
    return m_image;
}

bool CanvasPicture::hasRatio(double ratio) const
{
    return qFuzzyCompare(ratio, this->ratio());
}

void CanvasPicture::rescale(double ratio)
{
    endPainting();
    const auto rescaled = [&](const QImage& source) {
        QImage target = blank(ratio);
        if (!source.isNull()) {
            QPainter p(&target);
            p.drawImage(QRectF(0, 0, units::kCanvasPixelWidth, units::kCanvasPixelHeight), source);
        }
        return target;
    };
    replace(rescaled(m_image));
    if (!m_background.isNull())
        m_background = rescaled(m_background);
}

} // namespace tamrel
