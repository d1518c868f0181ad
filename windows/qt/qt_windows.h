// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the three Qt windows share: the services they take from the program, the window flags of a
// window without minimise, maximise and close buttons, centring, and the Enter key on buttons.

#include "platform_services.h"
#include "qt_printing.h"
#include "windows.h"

#include <QColor>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string_view>

namespace tamrel {

using PrintFunction = std::function<PrintResult(QWidget& window)>;
// Asks where to save the window's picture; an empty name when the user cancels.
using PictureFileFunction = std::function<QString(QWidget* parent)>;
// The desktop's file dialog for it (picture_export.cpp).
QString askPictureFileName(QWidget* parent);

// The services a simulation window reaches besides its own canvas and pump. All references outlive
// every window.
struct WindowServices {
    Dialogs& dialogs;
    Clock& clock;
    RandomSource& random;
    PrintFunction print = printWindow;
    PictureFileFunction choosePictureFile = askPictureFileName;
};

// The windows' own font size; the simulation window's canvas starts its text in it too.
inline constexpr double kWindowFontPoints = kSimWindow.fontPoints;
static_assert(kMenuWindow.fontPoints == kSimWindow.fontPoints, "Qt's dialogs take one font for both windows");

inline QString toQString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline QColor toQColor(Colour c)
{
    return {c.r, c.g, c.b};
}

// A title bar and nothing else in it: both windows are left only through their own buttons (the
// window manager's close still reaches closeEvent). Qt's X11 plugin says less than this to the window
// manager; keepTitleOnlyFrame (x11_window_hints.h) says the rest.
inline constexpr Qt::WindowFlags kTitleOnlyWindow =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// Centres a top-level window on its screen by its outer size, frame included, as far as the window
// manager has told the frame's size yet. For a window, move() places the frame's corner. On a screen
// smaller than the window (a projector at a large scale) the title bar stays on the screen, so the
// window can still be moved.
// The screen the program shows on, with several monitors the one the pointer was on at its start:
// the backdrop's, which is the parent of the program's other windows.
inline QScreen* programScreen(const QWidget& window)
{
    const QWidget* parent = window.parentWidget();
    return (parent ? parent->window() : &window)->screen();
}

inline void centreOnScreen(QWidget& window)
{
    if (QScreen* own = programScreen(window); own && window.screen() != own)
        window.setScreen(own);
    const QRect screen = window.screen()->geometry();
    const QSize outer = window.frameGeometry().size();
    window.move(screen.x() + std::max(0, (screen.width() - outer.width()) / 2),
                screen.y() + std::max(0, (screen.height() - outer.height()) / 2));
}

// A new window's frame is unknown until the window manager has framed it, so the first centring is
// by the client size. This centres the window once more as soon as the frame is known (its first
// move after being shown), then stays out of the way.
class CentreWhenFramed final : public QObject {
public:
    explicit CentreWhenFramed(QWidget& window) : QObject(&window), m_window(window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Move && m_window.frameGeometry().size() != m_window.size()) {
            m_window.removeEventFilter(this);
            centreOnScreen(m_window);
        }
        return false;
    }

private:
    QWidget& m_window;
};

// Enter and Return press the focused button, or else the window's default button (none: nothing), as
// the space bar does. True when the key was one of them; the caller then takes it as handled.
inline bool pressButtonForEnter(const QKeyEvent& event, QWidget& window, QPushButton* defaultButton)
{
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    auto* focused = qobject_cast<QPushButton*>(window.focusWidget());
    QPushButton* target = focused ? focused : defaultButton;
    if (target && target->isVisible() && target->isEnabled())
        target->click();
    return true;
}

} // namespace tamrel
