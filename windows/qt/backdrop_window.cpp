// SPDX-License-Identifier: GPL-3.0-or-later
#include "backdrop_window.h"

#include "accessibility.h"

#include "x11_window_hints.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace tamrel {

namespace {
constexpr int kGradientWidth = 33;
constexpr int kGradientHeight = 990;
constexpr QRgb kGradientTop = qRgb(18, 3, 218);
constexpr QRgb kGradientBottom = qRgb(255, 255, 255);

// Image1, which stretches the gradient over the whole screen. The gradient's rows are uniform, so
// stretching it comes down to stretching one column, drawn across the width: the same pixels as the
// label's own smoothing, without smoothing and keeping a whole screen's worth of pixels at start-up.
class GradientImage final : public QLabel {
public:
    using QLabel::QLabel;

    // The gradient's column at the window's height in device pixels.
    const QImage& column()
    {
        const double ratio = devicePixelRatioF();
        const int rows = static_cast<int>(std::lround(height() * ratio));
        if (m_column.height() != rows || m_column.devicePixelRatio() != ratio) {
            m_column = pixmap().toImage().scaled(1, rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_column.setDevicePixelRatio(ratio);
        }
        return m_column;
    }

    // Whether the window covers whole device pixels, so that each of the column's rows falls on one
    // row of them.
    bool wholePixels() const
    {
        const double ratio = devicePixelRatioF();
        return std::lround(height() * ratio) == height() * ratio && std::lround(width() * ratio) == width() * ratio;
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Where the X server fills the window itself, only a picture taken of it (grab, render) is
        // painted here: those redirect the painting or share their painter.
        if (window()->testAttribute(Qt::WA_PaintOnScreen) && !redirected(nullptr) && !sharedPainter())
            return;
        const double ratio = devicePixelRatioF();
        const int rows = static_cast<int>(std::lround(height() * ratio));
        column();
        QPainter painter(this);
        // Where the window covers whole device pixels, each of the column's rows falls on one row of them: filling the
        // rows sets the same pixels as stretching the column across the width, for a fraction of
        // the work (a solid fill per row instead of a scaled image). Elsewhere the column is
        // stretched as it is.
        const int columns = static_cast<int>(std::lround(width() * ratio));
        if (rows != height() * ratio || columns != width() * ratio) {
            painter.drawImage(rect(), m_column);
            return;
        }
        painter.scale(1.0 / ratio, 1.0 / ratio);
        const QRect exposed = event->rect();
        const int first = std::max(0, static_cast<int>(std::floor(exposed.top() * ratio)));
        const int last = std::min(rows, static_cast<int>(std::ceil((exposed.bottom() + 1) * ratio))) - 1;
        for (int row = first; row <= last; ++row)
            painter.fillRect(0, row, columns, 1, QColor::fromRgb(m_column.pixel(0, row)));
    }

private:
    QImage m_column;
};

} // namespace

BackdropWindow::BackdropWindow(QWidget* parent)
    // An ordinary window in the ordinary layer, so that at each menu load it can cover other programs'
    // windows, and switching to another program still brings that one to the front. It never takes
    // the focus; a click on it is taken (it must not fall through to a window behind it) and ignored.
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , m_image(new GradientImage(this))
{
    setObjectName(QStringLiteral("Form1"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_image->setObjectName(QStringLiteral("Image1"));
    markAsDecoration(*this);
    markAsDecoration(*m_image);
    m_image->setScaledContents(true);
    // Its picture covers the whole window, so the white under it is never filled in first.
    m_image->setAttribute(Qt::WA_OpaquePaintEvent);
    m_image->setPixmap(QPixmap::fromImage(gradientPicture()));
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_serverPaints = true;
        setAttribute(Qt::WA_PaintOnScreen);
        setAutoFillBackground(false);
    }
}

void BackdropWindow::load()
{
    if (!m_loaded) {
        setGeometry(screen()->geometry());
        skipTaskBar(*this);
        m_loaded = true;
    }
    show();
    // Over every other program's window; the window being loaded is shown above it next (on X11
    // through coverBeneath, once the window manager has that window).
    if (!keepWindowsAboveBackdrop(*this))
        raise();
}

void BackdropWindow::coverBeneath(QWidget& window)
{
    tamrel::coverBeneath(*this, window);
}

void BackdropWindow::moveEvent(QMoveEvent* event)
{
    // A window manager that keeps every ordinary window clear of its panels' reserved edges (xfwm4
    // under a top panel) pushes the screen-sized backdrop down, its bottom off screen, and refuses a
    // move back. The backdrop then takes just the work area the panels leave, all of it on screen.
    // Once only, so that a window manager that insists on a place of its own is not fought.
    const QRect screenRect = screen()->geometry();
    if (m_loaded && !m_placedBack && event->pos() != screenRect.topLeft()) {
        m_placedBack = true;
        setGeometry(screen()->availableGeometry());
    }
    QWidget::moveEvent(event);
}

void BackdropWindow::mousePressEvent(QMouseEvent* event)
{
    // The window manager raises a window that is clicked: the program's own windows, the dialog last,
    // go back above it.
    event->accept();
    keepOwnWindowsAbove();
}

void BackdropWindow::keepOwnWindowsAbove()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible() && window != QApplication::activeModalWidget())
            window->raise();
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->raise();
}

QImage BackdropWindow::gradientPicture()
{
    QImage picture(kGradientWidth, kGradientHeight, QImage::Format_RGB32);
    const auto mix = [](int top, int bottom, int row) {
        return top + (bottom - top) * row / (kGradientHeight - 1);
    };
    for (int row = 0; row < kGradientHeight; ++row) {
        const QRgb colour = qRgb(mix(qRed(kGradientTop), qRed(kGradientBottom), row),
                                 mix(qGreen(kGradientTop), qGreen(kGradientBottom), row),
                                 mix(qBlue(kGradientTop), qBlue(kGradientBottom), row));
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(row));
        std::fill(line, line + kGradientWidth, colour);
    }
    return picture;
}

void BackdropWindow::resizeEvent(QResizeEvent* event)
{
    m_image->setGeometry(0, 0, event->size().width(), event->size().height());
    if (m_serverPaints) {
        auto* image = static_cast<GradientImage*>(m_image);
        // The X server's picture is the gradient's column repeated across: the same pixels as the
        // painted rows, where the rows fall on whole device pixels. Elsewhere, and where the server
        // cannot take the column, the window paints itself.
        if (!image->wholePixels() || !x11Background(*this, image->column())) {
            m_serverPaints = false;
            setAttribute(Qt::WA_PaintOnScreen, false);
            setAutoFillBackground(true);
            update();
        }
    }
    QWidget::resizeEvent(event);
}

QPaintEngine* BackdropWindow::paintEngine() const
{
    // Painting on the screen (the X server's background): there is nothing to paint with.
    return m_serverPaints ? nullptr : QWidget::paintEngine();
}

} // namespace tamrel
