#include "backdrop_window.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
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

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double ratio = devicePixelRatioF();
        const int rows = static_cast<int>(std::lround(height() * ratio));
        if (m_column.height() != rows || m_column.devicePixelRatio() != ratio) {
            m_column = pixmap().toImage().scaled(1, rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_column.setDevicePixelRatio(ratio);
        }
        QPainter painter(this);
        painter.drawImage(rect(), m_column);
    }

private:
    QImage m_column;
};

} // namespace

BackdropWindow::BackdropWindow(QWidget* parent)
    // Kept below all other windows, so neither a click nor the window manager's raise brings it over
    // the menu, the simulation window or a dialog. As a tool window it stays out of the task bar; as
    // input-transparent it never takes the focus.
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint
                          | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput)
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
    m_image->setScaledContents(true);
    // Its picture covers the whole window, so the white under it is never filled in first.
    m_image->setAttribute(Qt::WA_OpaquePaintEvent);
    m_image->setPixmap(QPixmap::fromImage(gradientPicture()));
}

void BackdropWindow::load()
{
    if (!m_loaded) {
        setGeometry(screen()->geometry());
        m_loaded = true;
    }
    show();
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
    QWidget::resizeEvent(event);
}

} // namespace tamrel
