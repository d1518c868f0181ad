#include "qt_canvas.h"

#include "qt_services.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QLocale>
#include <QPaintEvent>

#include <cmath>
#include <optional>

namespace tamrel {

namespace {

// Posted to the canvas when it gets dirty, so a picture drawn outside any event pump (a load
// handler, a test) still reaches the screen once the event loop runs.
const QEvent::Type kFlushEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

QColor toQColor(Colour c) { return QColor(c.r, c.g, c.b); }

constexpr double kDefaultFontPoints = 9.75; // the window font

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

    double dpr() const { return image.devicePixelRatio(); }

    // A unit is not a whole number of pixels: positions are rounded to whole device pixels, so a
    // coordinate always lands on the same pixel and points stay crisp.
    double snapX(double units) const { return std::round(units * units::kPixelsPerUnitX * dpr()) / dpr(); }
    double snapY(double units) const { return std::round(units * units::kPixelsPerUnitY * dpr()) / dpr(); }

    QPainter& paint()
    {
        if (!painter) {
            painter.emplace(&image);
            painter->setRenderHint(QPainter::Antialiasing, false);
            painter->setRenderHint(QPainter::TextAntialiasing, true);
            painter->setBrush(Qt::NoBrush);
            penColour = QColor();
        }
        return *painter;
    }

    // Lines, outlines and circles are one logical pixel wide (two device pixels at ratio 2) and
    // run through pixel centres, so they cover exactly the pixels a point at the same place covers.
    QPainter& paintWithPen(Colour c)
    {
        QPainter& p = paint();
        const QColor colour = toQColor(c);
        if (colour != penColour) {
            p.setPen(QPen(colour, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            penColour = colour;
        }
        return p;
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
    m_d->image = m_d->blankImage(devicePixelRatioF());
}

QtCanvas::~QtCanvas() = default;

QSize QtCanvas::sizeHint() const { return {units::kCanvasPixelWidth, units::kCanvasPixelHeight}; }

void QtCanvas::markDirty(const QRect& rect)
{
    m_d->dirty |= rect;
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
    const double px = m_d->snapX(x);
    const double py = m_d->snapY(y);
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
    const QPointF centre(m_d->snapX(x) + 0.5, m_d->snapY(y) + 0.5);
    const double radius = r * units::kPixelsPerUnitX;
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
    m_d->endPainting();
    return m_d->image;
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
    m_d->image = rescaled(m_d->image);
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
