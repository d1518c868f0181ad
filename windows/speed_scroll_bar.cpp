// SPDX-License-Identifier: GPL-3.0-or-later
#include "speed_scroll_bar.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

namespace tamrel {

SpeedScrollBar::SpeedScrollBar(QWidget* parent)
    : QScrollBar(Qt::Horizontal, parent)
{
    // Right presses reach the bar itself and open nothing: no menu can swallow a release.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void SpeedScrollBar::takeButtons(Qt::MouseButtons buttons)
{
    m_held = buttons.testFlag(Qt::LeftButton);
}

void SpeedScrollBar::mousePressEvent(QMouseEvent* event)
{
    // A right or middle press while the left one is held leaves the halt as it is.
    if (event->button() == Qt::LeftButton)
        takeButtons(event->buttons());
    QScrollBar::mousePressEvent(event);
}

void SpeedScrollBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        takeButtons(event->buttons());
    QScrollBar::mouseDoubleClickEvent(event);
}

void SpeedScrollBar::mouseReleaseEvent(QMouseEvent* event)
{
    takeButtons(event->buttons());
    QScrollBar::mouseReleaseEvent(event);
}

void SpeedScrollBar::contextMenuEvent(QContextMenuEvent* event)
{
    // Also the menu key and Shift+F10: the bar offers no menu.
    event->accept();
}

void SpeedScrollBar::focusOutEvent(QFocusEvent* event)
{
    // A popup opening, another window activated: the release will not come here.
    m_held = false;
    QScrollBar::focusOutEvent(event);
}

void SpeedScrollBar::hideEvent(QHideEvent* event)
{
    m_held = false;
    QScrollBar::hideEvent(event);
}

void SpeedScrollBar::changeEvent(QEvent* event)
{
    if ((event->type() == QEvent::ActivationChange && !isActiveWindow())
        || (event->type() == QEvent::EnabledChange && !isEnabled()))
        m_held = false;
    QScrollBar::changeEvent(event);
}

} // namespace tamrel
