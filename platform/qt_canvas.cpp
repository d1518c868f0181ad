#include "qt_canvas.h"

#include "qt_services.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QLocale>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace tamrel {

namespace {

// Posted to the canvas when it gets dirty, so a picture drawn outside any event pump (a load
// handler, a test) still reaches the screen once the event loop runs.
const QEvent::Type kFlushEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

QColor toQColor(Colour c) { return QColor(c.r, c.g, c.b); }

constexpr double kDefaultFontPoints = kWindowFontPoints;

void preparePainter(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setBrush(Qt::NoBrush);
}

// Lines, outlines and circles are one logical pixel wide (two device pixels at ratio 2) and run
// through pixel centres, so they cover exactly the pixels a point at the same place covers.
QPen penOf(const QColor& colour) { return QPen(colour, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin); }

// The device pixels that a point, or a circle of one radius, covers around the device pixel of its
// position. Positions are snapped to whole device pixels, so every such shape covers the same pixels
// around its position: the painter draws the shape once, and later ones are copied from that. A run
// draws thousands of points and dozens of circles; through the painter each would cost far more
// than computing the electron's step.
struct Stamp {
    double ratio = 0.0;
    double radius = 0.0; // circles only
    QRect bounds;
    std::vector<QPoint> pixels;
};

// draw puts the shape at the given position, which lies on a whole device pixel.
template <typename Draw>
Stamp takeStamp(double ratio, double reach, Draw draw)
{
    const int origin = static_cast<int>(std::ceil((reach + 2) * ratio));
    QImage scratch(2 * origin + 1, 2 * origin + 1, QImage::Format_RGB32);
    scratch.setDevicePixelRatio(ratio);
    scratch.fill(Qt::white);
    {
        QPainter p(&scratch);
        preparePainter(p);
        draw(p, QPointF(origin / ratio, origin / ratio));
    }
    Stamp stamp;
    stamp.ratio = ratio;
    for (int y = 0; y < scratch.height(); ++y)
        for (int x = 0; x < scratch.width(); ++x)
            if (scratch.pixel(x, y) != qRgb(255, 255, 255)) {
                stamp.pixels.emplace_back(x - origin, y - origin);
                stamp.bounds |= QRect(x - origin, y - origin, 1, 1);
            }
    return stamp;
}

// More radii than this are drawn by the painter; the program uses three.
constexpr std::size_t kMostCircleStamps = 8;

} // namespace

struct QtCanvas::State {
    QImage image;
    QImage background; // null: plain white
    std::optional<QPainter> painter;
    QRect dirty; // logical pixels
    bool flushPosted = false;

    QColor penColour;
    Colour fore = kBlack;
    QFont font = programFont(kDefaultFontPoints);
    QFontMetricsF metrics{font};
    double x = 0.0;
    double y = 0.0;

    double ratio = 1.0; // the image's device pixel ratio
    Stamp pointStamp;
    std::vector<Stamp> circleStamps;
    // The image's pixels for stamps; null until needed after the image was made or handed out.
    uchar* pixels = nullptr;
    qsizetype stride = 0;
    int width = 0;
    int height = 0;

    double dpr() const { return ratio; }

    void setImage(QImage picture)
    {
        image = std::move(picture);
        ratio = image.devicePixelRatio();
        pixels = nullptr;
    }
    // A copy handed out shares the pixels until the next drawing detaches the image from it.
    QImage shareImage()
    {
        endPainting();
        pixels = nullptr;
        return image;
    }

    // A unit is not a whole number of pixels: positions are rounded to whole device pixels, so a
    // coordinate always lands on the same pixel and points stay crisp.
    double deviceX(double units) const { return std::round(units * units::kPixelsPerUnitX * dpr()); }
    double deviceY(double units) const { return std::round(units * units::kPixelsPerUnitY * dpr()); }
    double snapX(double units) const { return deviceX(units) / dpr(); }
    double snapY(double units) const { return deviceY(units) / dpr(); }

    QPainter& paint()
    {
        if (!painter) {
            painter.emplace(&image);
            preparePainter(*painter);
            penColour = QColor();
        }
        return *painter;
    }

    QPainter& paintWithPen(Colour c)
    {
        QPainter& p = paint();
        const QColor colour = toQColor(c);
        if (colour != penColour) {
            p.setPen(penOf(colour));
            penColour = colour;
        }
        return p;
    }

    const Stamp& point()
    {
        if (pointStamp.ratio != ratio)
            pointStamp = takeStamp(ratio, 1.0, [](QPainter& p, QPointF at) {
                p.fillRect(QRectF(at, QSizeF(1.0, 1.0)), Qt::black);
            });
        return pointStamp;
    }

    const Stamp* circle(double radius)
    {
        for (const Stamp& stamp : circleStamps)
            if (stamp.radius == radius && stamp.ratio == dpr())
                return &stamp;
        std::erase_if(circleStamps, [this](const Stamp& stamp) { return stamp.ratio != dpr(); });
        if (circleStamps.size() >= kMostCircleStamps)
            return nullptr;
        Stamp stamp = takeStamp(dpr(), radius + 1.0, [radius](QPainter& p, QPointF at) {
            p.setPen(penOf(Qt::black));
            p.drawEllipse(at + QPointF(0.5, 0.5), radius, radius);
        });
        stamp.radius = radius;
        return &circleStamps.emplace_back(std::move(stamp));
    }

    // Copies the stamp's pixels to the device position; false (nothing drawn) when the shape would
    // reach beyond the picture, which the painter then clips.
    bool stampAt(const Stamp* stamp, double atX, double atY, Colour c)
    {
        if (!stamp || stamp->pixels.empty())
            return false;
        if (!pixels) {
            if (image.format() != QImage::Format_RGB32)
                return false;
            // bits() detaches the image from any copy handed out; an open painter draws into the
            // same memory.
            pixels = image.bits();
            stride = image.bytesPerLine();
            width = image.width();
            height = image.height();
        }
        const QRect& b = stamp->bounds;
        if (!(atX + b.left() >= 0 && atY + b.top() >= 0 && atX + b.right() < width
              && atY + b.bottom() < height))
            return false;
        const int x = static_cast<int>(atX);
        const int y = static_cast<int>(atY);
        const QRgb value = qRgb(c.r, c.g, c.b);
        for (const QPoint& p : stamp->pixels)
            reinterpret_cast<QRgb*>(pixels + (y + p.y()) * stride)[x + p.x()] = value;
        return true;
    }

    void endPainting() { painter.reset(); }

    QImage blankImage(double ratio) const
    {
        QImage blank(QSize(std::lround(units::kCanvasPixelWidth * ratio),
                           std::lround(units::kCanvasPixelHeight * ratio)),
                     QImage::Format_RGB32);
        blank.setDevicePixelRatio(ratio);
        blank.fill(Qt::white);
        return blank;
    }

    void setFontPoints(double points)
    {
        font = programFont(points);
        metrics = QFontMetricsF(font);
    }
};

QtCanvas::QtCanvas(QWidget* parent)
    : QWidget(parent), m_d(std::make_unique<State>())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(programFont(kDefaultFontPoints));
    setFixedSize(units::kCanvasPixelWidth, units::kCanvasPixelHeight);
    m_d->setImage(m_d->blankImage(devicePixelRatioF()));
}

QtCanvas::~QtCanvas() = default;

QSize QtCanvas::sizeHint() const { return {units::kCanvasPixelWidth, units::kCanvasPixelHeight}; }

void QtCanvas::markDirty(const QRect& rect)
{
    // Written out rather than QRect's union, which is not inlined: this runs for every point of a run.
    QRect& dirty = m_d->dirty;
    if (dirty.isEmpty())
        dirty = rect;
    else if (!rect.isEmpty())
        dirty.setCoords(std::min(dirty.left(), rect.left()), std::min(dirty.top(), rect.top()),
                        std::max(dirty.right(), rect.right()), std::max(dirty.bottom(), rect.bottom()));
    if (!m_d->flushPosted) {
        m_d->flushPosted = true;
        QCoreApplication::postEvent(this, new QEvent(kFlushEvent), Qt::LowEventPriority);
    }
}

void QtCanvas::flush()
{
    if (m_d->dirty.isEmpty())
        return;
    update(m_d->dirty);
    m_d->dirty = QRect();
}

void QtCanvas::clear()
{
    QPainter& p = m_d->paint();
    if (m_d->background.isNull())
        p.fillRect(QRectF(0, 0, units::kCanvasPixelWidth, units::kCanvasPixelHeight), Qt::white);
    else
        p.drawImage(QPointF(0, 0), m_d->background);
    m_d->x = 0.0;
    m_d->y = 0.0;
    markDirty(rect());
}

void QtCanvas::drawPoint(double x, double y, Colour colour)
{
    const double deviceX = m_d->deviceX(x);
    const double deviceY = m_d->deviceY(y);
    const double px = deviceX / m_d->dpr();
    const double py = deviceY / m_d->dpr();
    if (!m_d->stampAt(&m_d->point(), deviceX, deviceY, colour))
        m_d->paint().fillRect(QRectF(px, py, 1.0, 1.0), toQColor(colour));
    const int ix = static_cast<int>(std::floor(px));
    const int iy = static_cast<int>(std::floor(py));
    markDirty(QRect(ix, iy, 2, 2));
}

void QtCanvas::drawLine(double x1, double y1, double x2, double y2)
{
    const QPointF a(m_d->snapX(x1) + 0.5, m_d->snapY(y1) + 0.5);
    const QPointF b(m_d->snapX(x2) + 0.5, m_d->snapY(y2) + 0.5);
    m_d->paintWithPen(m_d->fore).drawLine(a, b);
    markDirty(QRectF(a, b).normalized().toAlignedRect().adjusted(-2, -2, 2, 2));
}

void QtCanvas::drawBox(double x1, double y1, double x2, double y2, Colour colour)
{
    // Outlined, like the box form of a line: at three to six units wide it looks nearly filled.
    const QRectF box = QRectF(QPointF(m_d->snapX(x1), m_d->snapY(y1)), QPointF(m_d->snapX(x2), m_d->snapY(y2)))
                           .normalized()
                           .translated(0.5, 0.5);
    m_d->paintWithPen(colour).drawRect(box);
    markDirty(box.toAlignedRect().adjusted(-2, -2, 2, 2));
}

void QtCanvas::drawCircle(double x, double y, double r, Colour colour)
{
    const double deviceX = m_d->deviceX(x);
    const double deviceY = m_d->deviceY(y);
    const QPointF centre(deviceX / m_d->dpr() + 0.5, deviceY / m_d->dpr() + 0.5);
    const double radius = r * units::kPixelsPerUnitX;
    if (!m_d->stampAt(m_d->circle(radius), deviceX, deviceY, colour))
        m_d->paintWithPen(colour).drawEllipse(centre, radius, radius);
    markDirty(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius)
                  .toAlignedRect()
                  .adjusted(-2, -2, 2, 2));
}

void QtCanvas::print(const std::vector<PrintItem>& items, LineEnd end)
{
    // The user's separator may be more than one Latin-1 character, so it goes in after the rule.
    const QString separator = QLocale().decimalPoint();
    QString text;
    for (const PrintItem& item : items) {
        if (item.isNumber)
            text += QString::fromLatin1(formatNumberItem(item.value, '.')).replace(u'.', separator);
        else
            text += toDisplayText(item.text);
    }

    const QFontMetricsF& fm = m_d->metrics;
    const QPointF topLeft(m_d->x * units::kPixelsPerUnitX, m_d->y * units::kPixelsPerUnitY);
    const QPointF baseline(topLeft.x(), topLeft.y() + fm.ascent());
    if (!text.isEmpty()) {
        QPainter& p = m_d->paintWithPen(m_d->fore);
        p.setFont(m_d->font);
        p.drawText(baseline, text);
        const QRectF ink = fm.boundingRect(text).translated(baseline);
        const QRectF cell(topLeft, QSizeF(fm.horizontalAdvance(text), fm.height()));
        markDirty((ink | cell).toAlignedRect().adjusted(-2, -2, 2, 2));
    }

    if (end == LineEnd::NewLine) {
        m_d->x = 0.0;
        m_d->y += fm.lineSpacing() / units::kPixelsPerUnitY;
    } else {
        m_d->x += fm.horizontalAdvance(text) / units::kPixelsPerUnitX;
    }
}

void QtCanvas::setForeColour(Colour colour) { m_d->fore = colour; }

Colour QtCanvas::foreColour() const { return m_d->fore; }

void QtCanvas::setFontSize(double points) { m_d->setFontPoints(points); }

void QtCanvas::setCurrentPosition(double x, double y)
{
    m_d->x = x;
    m_d->y = y;
}

void QtCanvas::captureBackground()
{
    m_d->endPainting();
    m_d->background = m_d->image.copy();
}

void QtCanvas::useBlankBackground()
{
    m_d->background = QImage();
}

QImage QtCanvas::picture() const
{
    return m_d->shareImage();
}

void QtCanvas::matchDevicePixelRatio()
{
    const double ratio = devicePixelRatioF();
    if (qFuzzyCompare(ratio, m_d->dpr()))
        return;
    // What was drawn cannot be drawn again; it is scaled without smoothing so it stays crisp.
    m_d->endPainting();
    const auto rescaled = [&](const QImage& source) {
        QImage target = m_d->blankImage(ratio);
        if (!source.isNull()) {
            QPainter p(&target);
            p.drawImage(QRectF(0, 0, units::kCanvasPixelWidth, units::kCanvasPixelHeight), source);
        }
        return target;
    };
    m_d->setImage(rescaled(m_d->image));
    if (!m_d->background.isNull())
        m_d->background = rescaled(m_d->background);
    update();
}

void QtCanvas::paintEvent(QPaintEvent* event)
{
    matchDevicePixelRatio();
    m_d->endPainting();
    QPainter p(this);
    const QRect r = event->rect();
    const double ratio = m_d->dpr();
    p.drawImage(QRectF(r), m_d->image, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
}

void QtCanvas::changeEvent(QEvent* event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    if (event->type() == QEvent::DevicePixelRatioChange)
        matchDevicePixelRatio();
#endif
    QWidget::changeEvent(event);
}

bool QtCanvas::event(QEvent* event)
{
    if (event->type() == kFlushEvent) {
        m_d->flushPosted = false;
        flush();
        return true;
    }
    if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Show)
        matchDevicePixelRatio();
    return QWidget::event(event);
}

} // namespace tamrel
