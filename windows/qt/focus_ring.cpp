// SPDX-License-Identifier: GPL-3.0-or-later
#include "focus_ring.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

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

// The colour the ring lies on: the control's face, or the base of a text box.
QColor faceOf(const QWidget& control)
{
    const auto* scrolled = qobject_cast<const QAbstractScrollArea*>(&control);
    const QWidget& face = scrolled ? *scrolled->viewport() : control;
    return face.palette().color(QPalette::Active, face.backgroundRole());
}

// The theme's highlight where it stands out from the face; black or white, whichever stands out
// more, where it does not (a dark theme's blue on its dark buttons).
QColor ringColour(const QWidget& control)
{
    constexpr double kLeastContrast = 3.0;
    const QColor highlight = control.palette().color(QPalette::Active, QPalette::Highlight);
    const QColor face = faceOf(control);
    if (contrast(highlight, face) >= kLeastContrast)
        return highlight;
    return contrast(Qt::black, face) >= contrast(Qt::white, face) ? QColor(Qt::black) : QColor(Qt::white);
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
    setGeometry(control.adjusted(kInset, kInset, -kInset, -kInset));
    raise();
    show();
    update();
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Square corners, whole pixels: the ring is exactly kWidth wide on every side.
    if (!m_control)
        return;
    const QColor colour = ringColour(*m_control);
    const QRect all = rect();
    painter.fillRect(QRect(all.left(), all.top(), all.width(), kWidth), colour);
    painter.fillRect(QRect(all.left(), all.bottom() - kWidth + 1, all.width(), kWidth), colour);
    painter.fillRect(QRect(all.left(), all.top(), kWidth, all.height()), colour);
    painter.fillRect(QRect(all.right() - kWidth + 1, all.top(), kWidth, all.height()), colour);
}

} // namespace tamrel
