// SPDX-License-Identifier: GPL-3.0-or-later
#include "focus_ring.h"

#include "accessibility.h"

#include <QImage>
#include <QApplication>
#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace tamrel {

namespace {

// The contrast ratio of two colours as the web's accessibility guidelines measure it: from 1 (the
// same) to 21 (black and white).
double luminance(const QColor& colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double one = luminance(a);
    const double other = luminance(b);
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

// The colours around the ring, from the window drawn without it: the band it covers and a pixel on
// either side, each colour that covers a tenth of that at least. A face is seldom one colour: a
// gradient, a scroll bar's parts with what lies beneath showing through, the style's own focus mark.
std::vector<QRgb> coloursBeneath(QWidget& window, const QRect& band)
{
    const QRect around = band.adjusted(-1, -1, 1, 1);
    QImage image(around.size(), QImage::Format_RGB32);
    image.fill(window.palette().color(QPalette::Window));
    window.render(&image, QPoint(), QRegion(around));
    const int edge = FocusRing::kWidth + 2;
    const QRect inner = image.rect().adjusted(edge, edge, -edge, -edge);
    std::map<QRgb, int> counts;
    int all = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!inner.contains(x, y)) {
                ++counts[image.pixel(x, y)];
                ++all;
            }
    std::vector<QRgb> out;
    for (const auto& [colour, count] : counts)
        if (count * 10 >= all)
            out.push_back(colour);
    return out;
}

double leastContrast(const QColor& colour, const std::vector<QRgb>& beneath)
{
    double least = 21.0;
    for (const QRgb other : beneath)
        least = std::min(least, contrast(colour, QColor(other)));
    return least;
}

// The theme's highlight where it stands out from everything beneath by 3:1; black or white where one
// of them does (a dark theme's blue on its dark buttons, the light theme's blue on the pink a)); the
// outer pixel black and the inner one white where the ring lies on light and dark at once.
FocusRing::Colours ringColours(const QColor& highlight, const std::vector<QRgb>& beneath)
{
    constexpr double kLeastContrast = 3.0;
    for (const QColor& one : {highlight, QColor(Qt::black), QColor(Qt::white)})
        if (leastContrast(one, beneath) >= kLeastContrast)
            return {one, one};
    return {Qt::black, Qt::white};
}

FocusRing* ringOf(QWidget& window, bool make)
{
    auto* ring = window.findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly);
    if (!ring && make)
        ring = new FocusRing(window);
    return ring;
}

bool isPopup(const QWidget& widget)
{
    // Menus and other popups mark their own current item.
    return widget.window()->windowType() == Qt::Popup || widget.window()->windowType() == Qt::ToolTip;
}

void markKeyboardFocus(QWidget& control);

// Qt marks a window as one whose focus the keyboard moves only when the tab key has moved it there.
// The keyboard owns the focus also when the user's last press was a key's and the program moved the
// focus on its own (a dialog answered with Enter, then the run gives the focus to the speed bar), and
// when a key reaches the control that has the focus: the window is marked then too.
class KeyboardWatch final : public QObject {
public:
    explicit KeyboardWatch(QObject* parent) : QObject(parent) {}

    bool keyboardLast() const { return m_keyboardLast; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Keys a screen reader has seen first come back as posted, not spontaneous, events.
        if (event->type() == QEvent::KeyPress) {
            m_keyboardLast = true;
            if (QWidget* focus = QApplication::focusWidget(); focus && !isPopup(*focus))
                markKeyboardFocus(*focus);
        } else if (event->type() == QEvent::MouseButtonPress && event->spontaneous()) {
            m_keyboardLast = false;
        }
        return false;
    }

private:
    bool m_keyboardLast = false;
};

void markKeyboardFocus(QWidget& control)
{
    QWidget* window = control.window();
    if (window->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    ringOf(*window, true)->follow(&control);
}

KeyboardWatch* g_keyboard = nullptr;

void focusMoved(QWidget* from, QWidget* to)
{
    if (from && from->window() != (to ? to->window() : nullptr)) {
        if (FocusRing* ring = ringOf(*from->window(), false))
            ring->follow(nullptr);
    }
    if (!to || isPopup(*to))
        return;
    if (g_keyboard && g_keyboard->keyboardLast())
        to->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    ringOf(*to->window(), true)->follow(to);
}

} // namespace

void installFocusRings()
{
    static const bool installed = [] {
        g_keyboard = new KeyboardWatch(qApp);
        qApp->installEventFilter(g_keyboard);
        QObject::connect(qApp, &QApplication::focusChanged, qApp, &focusMoved);
        return true;
    }();
    (void)installed;
}

FocusRing::FocusRing(QWidget& window)
    : QWidget(&window)
{
    setObjectName(QStringLiteral("focusRing"));
    markAsDecoration(*this);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void FocusRing::follow(QWidget* control)
{
    if (m_control)
        m_control->removeEventFilter(this);
    m_control = control;
    if (m_control)
        m_control->installEventFilter(this);
    place();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        default:
            break;
        }
    }
    return false;
}

FocusRing::HiddenWhile::HiddenWhile(QWidget& window)
    : m_ring(ringOf(window, false))
{
    if (m_ring) {
        m_ring->m_suppressed = true;
        m_ring->place();
    }
}

FocusRing::HiddenWhile::~HiddenWhile()
{
    if (m_ring) {
        m_ring->m_suppressed = false;
        m_ring->place();
    }
}

void FocusRing::place()
{
    QWidget* window = parentWidget();
    const bool shown = !m_suppressed && m_control && m_control->isVisible() &&
                       window->testAttribute(Qt::WA_KeyboardFocusChange);
    if (!shown) {
        hide();
        return;
    }
    const QRect control(m_control->mapTo(window, QPoint(0, 0)), m_control->size());
    const QRect band = control.adjusted(kInset, kInset, -kInset, -kInset);
    // Looked at without the ring.
    hide();
    m_colours = ringColours(palette().color(QPalette::Active, QPalette::Highlight), coloursBeneath(*window, band));
    setGeometry(band);
    raise();
    show();
    update();
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Square corners, whole pixels: the ring is exactly kWidth wide on every side.
    // Its inside is left unpainted: the control shows through.
    for (int pixel = 0; pixel < kWidth; ++pixel) {
        const QColor colour = pixel < kWidth / 2 ? m_colours.outer : m_colours.inner;
        const QRect side = rect().adjusted(pixel, pixel, -pixel, -pixel);
        painter.fillRect(QRect(side.left(), side.top(), side.width(), 1), colour);
        painter.fillRect(QRect(side.left(), side.bottom(), side.width(), 1), colour);
        painter.fillRect(QRect(side.left(), side.top(), 1, side.height()), colour);
        painter.fillRect(QRect(side.right(), side.top(), 1, side.height()), colour);
    }
}

} // namespace tamrel
