// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_canvas.h"

#include "canvas_stamps.h"
#include "qt_services.h"
#include "unit_mapping.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QLocale>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tamrel {

namespace {

// Posted to the canvas when it gets dirty, so a picture drawn outside any event pump (a load
// handler, a test) still reaches the screen once the event loop runs.
const QEvent::Type kFlushEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Logical pixels repainted around a shape besides its own: room for the painter's rounding of a
// pen one pixel wide and for glyphs reaching past their cell.
constexpr int kRepaintMargin = 2;

QRect withRepaintMargin(const QRect& r) { return r.adjusted(-kRepaintMargin, -kRepaintMargin, kRepaintMargin, kRepaintMargin); }

QColor toQColor(Colour c) { return QColor(c.r, c.g, c.b); }

// Written out rather than QRect's union, which is not inlined: this runs for many shapes of a run.
void unite(QRect& into, const QRect& rect)
{
    if (into.isEmpty())
        into = rect;
    else if (!rect.isEmpty())
        into.setCoords(std::min(into.left(), rect.left()), std::min(into.top(), rect.top()),
                       std::max(into.right(), rect.right()), std::max(into.bottom(), rect.bottom()));
}

} // namespace

struct QtCanvas::State {
    explicit State(const QFont& startFont) : font(startFont) {}

    QImage image;
    QImage background; // null: plain white
    std::optional<QPainter> painter;
    QRect dirty; // logical pixels
    bool flushPosted = false;

    QColor penColour;
    Colour fore = kBlack;
    QFont font;
    QFontMetricsF metrics{font};
    double x = 0.0;
    double y = 0.0;

    UnitMapping map; // at the image's device pixel ratio
    StampCache stamps;
    // The image's pixels for stamps; released whenever the image is made anew or handed out.
    StampTarget target;

    double dpr() const { return map.ratio(); }

    void setImage(QImage picture)
    {
        foldPoints(); // in the old ratio's device pixels
        target.release(); // while the old image is there for the points still to be written
        image = std::move(picture);
        map = UnitMapping(image.devicePixelRatio());
    }
    // A copy handed out shares the pixels until the next drawing detaches the image from it.
    QImage shareImage()
    {
        endPainting();
        target.release();
        return image;
    }

    // The logical pixels a point at a device pixel marks dirty: its own and the next.
    QRect pointRect(int deviceX, int deviceY) const
    {
        return {static_cast<int>(std::floor(deviceX / dpr())), static_cast<int>(std::floor(deviceY / dpr())), 2, 2};
    }
    // The points written straight into the pixels are marked dirty together, when the dirty
    // rectangle is read: the union of their rectangles, the same as marking each on its own, as
    // rounding down is monotonic.
    void foldPoints()
    {
        target.writePoints();
        const StampTarget::Corners points = target.takeWrittenPoints();
        if (!points.empty())
            unite(dirty, pointRect(points.left, points.top) | pointRect(points.right, points.bottom));
    }

    // Everything but a point reads the image or draws over what is in it: the points put so far go
    // into the pixels first.
    QPainter& paint()
    {
        target.writePoints();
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

    // Attaching detaches the image from any copy handed out; an open painter draws into the same
    // memory.
    bool attachTarget() { return target.attached() || target.attach(image, stamps.point(dpr())); }

    // Copies the stamp's pixels to the device position; false (nothing drawn) when the shape would
    // reach beyond the picture, which the painter then clips.
    bool stampAt(const Stamp* stamp, int atX, int atY, Colour c)
    {
        if (!stamp || stamp->pixels.empty())
            return false;
        if (!attachTarget())
            return false;
        target.writePoints();
        if (!target.holds(*stamp, atX, atY))
            return false;
        target.put(*stamp, atX, atY, qRgb(c.r, c.g, c.b));
        return true;
    }

    void endPainting()
    {
        target.writePoints();
        painter.reset();
    }

    static QImage blankImage(double ratio)
    {
        const UnitMapping at(ratio);
        QImage blank(QSize(at.width(), at.height()), QImage::Format_RGB32);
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
    : QWidget(parent), m_d(std::make_unique<State>(font()))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(units::kCanvasPixelWidth, units::kCanvasPixelHeight);
    m_d->setImage(m_d->blankImage(devicePixelRatioF()));
}

QtCanvas::~QtCanvas() = default;

QSize QtCanvas::sizeHint() const { return {units::kCanvasPixelWidth, units::kCanvasPixelHeight}; }

void QtCanvas::markDirty(const QRect& rect)
{
    unite(m_d->dirty, rect);
    postFlush();
}

void QtCanvas::postFlush()
{
    if (!m_d->flushPosted) {
        m_d->flushPosted = true;
        QCoreApplication::postEvent(this, new QEvent(kFlushEvent), Qt::LowEventPriority);
    }
}

void QtCanvas::flush()
{
    m_d->foldPoints();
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
    State& d = *m_d;
    const int deviceX = d.map.deviceX(x);
    const int deviceY = d.map.deviceY(y);
    if (d.target.putPoint(deviceX, deviceY, qRgb(colour.r, colour.g, colour.b))) {
        if (!d.flushPosted)
            postFlush();
        return;
    }
    paintPoint(deviceX, deviceY, colour);
}

// Kept out of drawPoint so the common case stays small: the first point after the picture was
// handed out or made anew, and points reaching beyond the picture, which the painter clips.
Q_NEVER_INLINE void QtCanvas::paintPoint(int deviceX, int deviceY, Colour colour)
{
    State& d = *m_d;
    if (!d.target.attached() && d.attachTarget() && d.target.putPoint(deviceX, deviceY, qRgb(colour.r, colour.g, colour.b))) {
        postFlush();
        return;
    }
    d.paint().fillRect(QRectF(deviceX / d.dpr(), deviceY / d.dpr(), 1.0, 1.0), toQColor(colour));
    markDirty(d.pointRect(deviceX, deviceY));
}

void QtCanvas::drawLine(double x1, double y1, double x2, double y2)
{
    const UnitMapping& map = m_d->map;
    const QPointF a(map.logicalX(x1) + 0.5, map.logicalY(y1) + 0.5);
    const QPointF b(map.logicalX(x2) + 0.5, map.logicalY(y2) + 0.5);
    m_d->paintWithPen(m_d->fore).drawLine(a, b);
    markDirty(withRepaintMargin(QRectF(a, b).normalized().toAlignedRect()));
}

void QtCanvas::drawBox(double x1, double y1, double x2, double y2, Colour colour)
{
    // Outlined, like the box form of a line: at three to six units wide it looks nearly filled.
    const UnitMapping& map = m_d->map;
    const QRectF box = QRectF(QPointF(map.logicalX(x1), map.logicalY(y1)), QPointF(map.logicalX(x2), map.logicalY(y2)))
                           .normalized()
                           .translated(0.5, 0.5);
    m_d->paintWithPen(colour).drawRect(box);
    markDirty(withRepaintMargin(box.toAlignedRect()));
}

void QtCanvas::drawCircle(double x, double y, double r, Colour colour)
{
    State& d = *m_d;
    const int deviceX = d.map.deviceX(x);
    const int deviceY = d.map.deviceY(y);
    const QPointF centre(deviceX / d.dpr() + 0.5, deviceY / d.dpr() + 0.5);
    const double radius = UnitMapping::exactX(r);
    if (!d.stampAt(d.stamps.circle(radius, d.dpr()), deviceX, deviceY, colour))
        d.paintWithPen(colour).drawEllipse(centre, radius, radius);
    markDirty(withRepaintMargin(
        QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius).toAlignedRect()));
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
    const QPointF topLeft(UnitMapping::exactX(m_d->x), UnitMapping::exactY(m_d->y));
    const QPointF baseline(topLeft.x(), topLeft.y() + fm.ascent());
    if (!text.isEmpty()) {
        QPainter& p = m_d->paintWithPen(m_d->fore);
        p.setFont(m_d->font);
        p.drawText(baseline, text);
        const QRectF ink = fm.boundingRect(text).translated(baseline);
        const QRectF cell(topLeft, QSizeF(fm.horizontalAdvance(text), fm.height()));
        markDirty(withRepaintMargin((ink | cell).toAlignedRect()));
    }

    if (end == LineEnd::NewLine) {
        m_d->x = 0.0;
        m_d->y += UnitMapping::toUnitsY(fm.lineSpacing());
    } else {
        m_d->x += UnitMapping::toUnitsX(fm.horizontalAdvance(text));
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
