// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_canvas.h"

#include "canvas_dirty_region.h"
#include "canvas_font.h"
#include "canvas_picture.h"
#include "display_text.h"
#include "unit_mapping.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QLocale>
#include <QPaintEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace tamrel {

namespace {

// Posted to the canvas when it gets dirty, so a picture drawn outside any event pump (a load
// handler, a test) still reaches the screen once the event loop runs.
const QEvent::Type kFlushEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

QColor toQColor(Colour c) { return QColor(c.r, c.g, c.b); }

double monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What a screen without a refresh rate of its own, or with an implausible one, is taken to show.
constexpr double kFallbackFrameRate = 60.0;

} // namespace

struct QtCanvas::State {
    State(double ratio, const QFont& startFont) : picture(ratio), font(startFont) {}

    CanvasPicture picture;
    DirtyRegion dirty; // logical pixels
    // Shows what waited for the next frame, when no flush comes before it.
    QTimer nextFrame;
    // When the frame after the one in which the picture last went to the screen begins, on the
    // monotonic clock: until then drawing waits.
    double nextFrameAt = -std::numeric_limits<double>::infinity();
    CanvasFont font;
    Colour fore = kBlack;
    // The current position, in canvas units.
    double x = 0.0;
    double y = 0.0;
};

QtCanvas::QtCanvas(QWidget* parent)
    : QWidget(parent), m_d(std::make_unique<State>(devicePixelRatioF(), font()))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(units::kCanvasPixelWidth, units::kCanvasPixelHeight);
    m_d->nextFrame.setSingleShot(true);
    m_d->nextFrame.setTimerType(Qt::PreciseTimer);
    m_d->nextFrame.callOnTimeout(this, [this] {
        m_d->dirty.setFlushPosted(false);
        showNow();
    });
}

QtCanvas::~QtCanvas() = default;

QSize QtCanvas::sizeHint() const { return {units::kCanvasPixelWidth, units::kCanvasPixelHeight}; }

void QtCanvas::markDirty(const QRect& rect)
{
    m_d->dirty.add(rect);
    postFlush();
}

void QtCanvas::postFlush()
{
    if (!m_d->dirty.flushPosted()) {
        m_d->dirty.setFlushPosted(true);
        QCoreApplication::postEvent(this, new QEvent(kFlushEvent), Qt::LowEventPriority);
    }
}

// The points written straight into the pixels are marked dirty together, when the dirty rectangle
// is read.
void QtCanvas::foldPoints()
{
    m_d->dirty.add(m_d->picture.takeWrittenPoints());
}

double QtCanvas::frameRate() const
{
    const QScreen* shownOn = screen();
    const double hz = shownOn ? shownOn->refreshRate() : 0.0;
    return hz >= 20.0 && hz <= 1000.0 ? hz : kFallbackFrameRate;
}

void QtCanvas::markShown(double now)
{
    const double hz = frameRate();
    m_d->nextFrameAt = (std::floor(now * hz) + 1.0) / hz;
}

void QtCanvas::flush()
{
    // Runs at every pump of a run, mostly within a frame that has been shown: then the drawing
    // waits, and nothing else needs looking at.
    const double now = monotonicSeconds();
    if (now < m_d->nextFrameAt) {
        if (!m_d->nextFrame.isActive())
            m_d->nextFrame.start(std::max(1, static_cast<int>(std::ceil((m_d->nextFrameAt - now) * 1e3))));
        // Until the timer shows it, no point needs to post a flush of its own.
        m_d->dirty.setFlushPosted(true);
        return;
    }
    foldPoints();
    if (m_d->dirty.isEmpty())
        return;
    markShown(now);
    m_d->nextFrame.stop();
    m_d->dirty.setFlushPosted(false);
    update(m_d->dirty.take());
}

void QtCanvas::showNow()
{
    foldPoints();
    m_d->nextFrame.stop();
    m_d->dirty.setFlushPosted(false);
    markShown(monotonicSeconds());
    const QRect dirty = m_d->dirty.take();
    // Painted and handed to the window system before this returns, not when the event loop next runs.
    if (!dirty.isEmpty())
        repaint(dirty);
}

void QtCanvas::clear()
{
    m_d->picture.clear();
    m_d->x = 0.0;
    m_d->y = 0.0;
    markDirty(rect());
}

void QtCanvas::drawPoint(double x, double y, Colour colour)
{
    CanvasPicture& picture = m_d->picture;
    const int deviceX = picture.map().deviceX(x);
    const int deviceY = picture.map().deviceY(y);
    if (picture.putPoint(deviceX, deviceY, qRgb(colour.r, colour.g, colour.b))) {
        if (!m_d->dirty.flushPosted())
            postFlush();
        return;
    }
    paintPoint(deviceX, deviceY, colour);
}

// Kept out of drawPoint so the common case stays small: the first point after the picture was
// handed out or made anew, and points reaching beyond the picture, which the painter clips.
Q_NEVER_INLINE void QtCanvas::paintPoint(int deviceX, int deviceY, Colour colour)
{
    CanvasPicture& picture = m_d->picture;
    if (picture.attachAndPutPoint(deviceX, deviceY, qRgb(colour.r, colour.g, colour.b))) {
        postFlush();
        return;
    }
    const UnitMapping& map = picture.map();
    picture.paint().fillRect(QRectF(map.logicalOf(deviceX), map.logicalOf(deviceY), 1.0, 1.0), toQColor(colour));
    markDirty(picture.pointRect(deviceX, deviceY));
}

void QtCanvas::drawLine(double x1, double y1, double x2, double y2)
{
    const UnitMapping& map = m_d->picture.map();
    const QPointF a(map.centreX(x1), map.centreY(y1));
    const QPointF b(map.centreX(x2), map.centreY(y2));
    m_d->picture.paintWithPen(m_d->fore).drawLine(a, b);
    markDirty(withRepaintMargin(QRectF(a, b).normalized().toAlignedRect()));
}

void QtCanvas::drawBox(double x1, double y1, double x2, double y2, Colour colour)
{
    // Outlined, like the box form of a line: at three to six units wide it looks nearly filled.
    const UnitMapping& map = m_d->picture.map();
    const QRectF box = QRectF(QPointF(map.logicalX(x1), map.logicalY(y1)), QPointF(map.logicalX(x2), map.logicalY(y2)))
                           .normalized()
                           .translated(UnitMapping::kPixelCentre, UnitMapping::kPixelCentre);
    m_d->picture.paintWithPen(colour).drawRect(box);
    markDirty(withRepaintMargin(box.toAlignedRect()));
}

void QtCanvas::drawCircle(double x, double y, double r, Colour colour)
{
    CanvasPicture& picture = m_d->picture;
    const int deviceX = picture.map().deviceX(x);
    const int deviceY = picture.map().deviceY(y);
    const QPointF centre(picture.map().centreOf(deviceX), picture.map().centreOf(deviceY));
    const double radius = UnitMapping::exactX(r);
    if (!picture.stampCircle(radius, deviceX, deviceY, colour))
        picture.paintWithPen(colour).drawEllipse(centre, radius, radius);
    markDirty(withRepaintMargin(
        QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius).toAlignedRect()));
}

void QtCanvas::print(const std::vector<PrintItem>& items, LineEnd end)
{
    const QString text = toDisplayText(printedText(items, QLocale().decimalPoint().toStdString()));

    const QFontMetricsF& fm = m_d->font.metrics();
    const QPointF topLeft(UnitMapping::exactX(m_d->x), UnitMapping::exactY(m_d->y));
    const QPointF baseline(topLeft.x(), topLeft.y() + fm.ascent());
    if (!text.isEmpty()) {
        QPainter& p = m_d->picture.paintWithPen(m_d->fore);
        p.setFont(m_d->font.font());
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

void QtCanvas::setFontSize(double points) { m_d->font.setPoints(points); }

void QtCanvas::setCurrentPosition(double x, double y)
{
    m_d->x = x;
    m_d->y = y;
}

void QtCanvas::captureBackground() { m_d->picture.captureBackground(); }

void QtCanvas::useBlankBackground() { m_d->picture.dropBackground(); }

QImage QtCanvas::picture() const { return m_d->picture.share(); }

void QtCanvas::matchDevicePixelRatio()
{
    const double ratio = devicePixelRatioF();
    if (m_d->picture.hasRatio(ratio))
        return;
    foldPoints();
    m_d->picture.rescale(ratio);
    update();
}

void QtCanvas::paintEvent(QPaintEvent* event)
{
    matchDevicePixelRatio();
    CanvasPicture& picture = m_d->picture;
    picture.endPainting();
    QPainter p(this);
    const QRect r = event->rect();
    const double ratio = picture.ratio();
    p.drawImage(QRectF(r), picture.image(), QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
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
        m_d->dirty.setFlushPosted(false);
        flush();
        return true;
    }
    if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Show)
        matchDevicePixelRatio();
    return QWidget::event(event);
}

} // namespace tamrel
