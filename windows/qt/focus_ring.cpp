// SPDX-License-Identifier: GPL-3.0-or-later
#include "focus_ring.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace tamrel {

namespace {

FocusRing* ringOf(QWidget& window, bool make)
{
    auto* ring = window.findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly);
    if (!ring && make)
        ring = new FocusRing(window);
    return ring;
}

void focusMoved(QWidget* from, QWidget* to)
{
    if (from && from->window() != (to ? to->window() : nullptr)) {
        if (FocusRing* ring = ringOf(*from->window(), false))
            ring->follow(nullptr);
    }
    // Menus and other popups mark their own current item.
    if (!to || to->window()->windowType() == Qt::Popup || to->window()->windowType() == Qt::ToolTip)
        return;
    ringOf(*to->window(), true)->follow(to);
}

} // namespace

void installFocusRings()
{
    static const bool installed = [] {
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
    const QColor colour = palette().color(QPalette::Active, QPalette::Highlight);
    const QRect all = rect();
    painter.fillRect(QRect(all.left(), all.top(), all.width(), kWidth), colour);
    painter.fillRect(QRect(all.left(), all.bottom() - kWidth + 1, all.width(), kWidth), colour);
    painter.fillRect(QRect(all.left(), all.top(), kWidth, all.height()), colour);
    painter.fillRect(QRect(all.right() - kWidth + 1, all.top(), kWidth, all.height()), colour);
}

} // namespace tamrel
