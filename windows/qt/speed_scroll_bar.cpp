// SPDX-License-Identifier: GPL-3.0-or-later
#include "speed_scroll_bar.h"

#include "x11_window_hints.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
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
    m_mouseHeld = buttons.testFlag(Qt::LeftButton);
}

void SpeedScrollBar::letGo()
{
    m_mouseHeld = false;
    m_keyHeld = false;
}

void SpeedScrollBar::mousePressEvent(QMouseEvent* event)
{
    // A right or middle press while the left one is held leaves the halt as it is. The second press
    // of a double click comes here too: QWidget's handler of the double click passes it on.
    if (event->button() == Qt::LeftButton)
        takeButtons(event->buttons());
    QScrollBar::mousePressEvent(event);
}

void SpeedScrollBar::mouseReleaseEvent(QMouseEvent* event)
{
    takeButtons(event->buttons());
    QScrollBar::mouseReleaseEvent(event);
}

void SpeedScrollBar::keyPressEvent(QKeyEvent* event)
{
    // A scroll bar's own keys move towards "up" on the left arrow; here the left end is the fast one
    // and the arrows go where the captions say. Page Up and Home already lead to the left end.
    switch (event->key()) {
    case Qt::Key_Left:
        triggerAction(SliderSingleStepSub);
        return;
    case Qt::Key_Right:
        triggerAction(SliderSingleStepAdd);
        return;
    case Qt::Key_Space:
        // The key repeats while held; only the first press starts the halt.
        if (!event->isAutoRepeat())
            m_keyHeld = true;
        return;
    default:
        QScrollBar::keyPressEvent(event);
    }
}

void SpeedScrollBar::keyReleaseEvent(QKeyEvent* event)
{
    // A held key sends release and press pairs marked as repeats; only the real release ends the halt.
    // Qt marks a release as a repeat when it finds the press that follows already waiting behind it;
    // a key delivered late (with a screen reader listening, every key goes to it first) can come
    // unmarked. Where the X server can say, the key's state there decides.
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat() && !x11KeyDown(event->nativeScanCode()).value_or(false))
            m_keyHeld = false;
        return;
    }
    QScrollBar::keyReleaseEvent(event);
}

void SpeedScrollBar::contextMenuEvent(QContextMenuEvent* event)
{
    // The window opens the picture's menu for the menu key and Shift+F10 before this is reached; the
    // bar itself offers none.
    event->accept();
}

void SpeedScrollBar::focusOutEvent(QFocusEvent* event)
{
    // A popup opening, another window activated: the release will not come here.
    letGo();
    QScrollBar::focusOutEvent(event);
}

void SpeedScrollBar::hideEvent(QHideEvent* event)
{
    letGo();
    QScrollBar::hideEvent(event);
}

void SpeedScrollBar::changeEvent(QEvent* event)
{
    if ((event->type() == QEvent::ActivationChange && !isActiveWindow())
        || (event->type() == QEvent::EnabledChange && !isEnabled()))
        letGo();
    QScrollBar::changeEvent(event);
}

} // namespace tamrel
