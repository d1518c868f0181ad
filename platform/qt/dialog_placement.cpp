// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialog_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>

#include <algorithm>

namespace tamrel {

namespace {

// The top left corner of the dialog's outer frame for the wanted position, moved only as far as it
// takes to keep the whole frame on the screen.
QPoint frameCornerOnScreen(QPoint wanted, QSize frame, const QScreen* screen)
{
    if (!screen)
        return wanted;
    const QRect available = screen->availableGeometry();
    const QPoint position = screen->geometry().topLeft() + wanted;
    return {std::clamp(position.x(), available.left(), std::max(available.left(), available.right() + 1 - frame.width())),
            std::clamp(position.y(), available.top(), std::max(available.top(), available.bottom() + 1 - frame.height()))};
}

// Puts a dialog's outer frame at a screen position. Until the window manager has framed the dialog
// the frame is the parent's guess; once the real frame is known the dialog is placed once more, and
// then left where the user moves it.
class FramePlacement final : public QObject {
public:
    FramePlacement(QWidget& dialog, const QWidget* parent, QPoint wanted)
        : QObject(&dialog), m_dialog(dialog), m_parent(parent), m_wanted(wanted)
    {
        place();
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The dialog's layout may still size it while it is being shown. The window manager frames it
        // after that, not always with a move of its own; the first event that finds a frame places
        // it for good.
        if (event->type() == QEvent::Show || event->type() == QEvent::Resize) {
            place();
        } else if (m_dialog.isVisible() && m_dialog.frameGeometry() != m_dialog.geometry()) {
            m_dialog.removeEventFilter(this);
            place();
        }
        return false;
    }

public:
    void place()
    {
        const QMargins frame = frameMargins(m_dialog, m_parent);
        const QSize outer = m_dialog.size().grownBy(frame);
        const QPoint corner = frameCornerOnScreen(m_wanted, outer, screenFor(m_parent));
        // move() places the outer frame's corner of a top-level window.
        if (m_dialog.frameGeometry().topLeft() != corner || !m_dialog.isVisible())
            m_dialog.move(corner);
    }

private:
    QWidget& m_dialog;
    const QWidget* m_parent;
    QPoint m_wanted;
};

} // namespace

void placeFrameAgain(QWidget& dialog)
{
    for (QObject* child : dialog.children())
        if (auto* placement = dynamic_cast<FramePlacement*>(child))
            placement->place();
}

QScreen* screenFor(const QWidget* parent)
{
    if (parent && parent->screen())
        return parent->screen();
    return QGuiApplication::primaryScreen();
}

// Before a dialog is shown its own frame is unknown, so that of its parent, framed by the same window
// manager, stands in for it.
QMargins frameMargins(const QWidget& dialog, const QWidget* parent)
{
    const auto margins = [](const QWidget& window) {
        const QRect outer = window.frameGeometry();
        const QRect inner = window.geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                        outer.bottom() - inner.bottom());
    };
    if (dialog.frameGeometry() != dialog.geometry())
        return margins(dialog);
    if (parent && parent->isVisible())
        return margins(*parent->window());
    return {};
}

void placeFrameAt(QWidget& dialog, const QWidget* parent, QPoint wanted)
{
    // Owned by the dialog.
    new FramePlacement(dialog, parent, wanted);
}

} // namespace tamrel
