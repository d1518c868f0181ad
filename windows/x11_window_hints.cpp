// SPDX-License-Identifier: GPL-3.0-or-later
#include "x11_window_hints.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tamrel {

namespace {

// The connection of Qt's X11 plugin; none on any other platform.
xcb_connection_t* x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The Motif window manager hints, as window managers still read them: which fields are given, then
// the functions the window manager may offer and the decorations it may draw.
namespace mwm {
constexpr std::uint32_t kFunctionsGiven = 1u << 0;
constexpr std::uint32_t kDecorationsGiven = 1u << 1;
constexpr std::uint32_t kResize = 1u << 1;
constexpr std::uint32_t kMove = 1u << 2;
constexpr std::uint32_t kBorder = 1u << 1;
constexpr std::uint32_t kResizeHandles = 1u << 2;
constexpr std::uint32_t kTitle = 1u << 3;
} // namespace mwm

// Qt writes the functions only (move and resize) and no decorations, and several window managers then
// draw their usual buttons. Both fields given: no window menu, no minimise or maximise button. The
// close function stays out as well: window managers that honour it draw the close button by it, and
// the windows are left through their own buttons; where the window manager closes them anyway
// (Alt+F4, a close button it keeps) their close handlers take the ordinary way out.
void writeTitleOnlyHints(QWidget& window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const xcb_atom_t hintsAtom = internAtom(connection, "_MOTIF_WM_HINTS");
    const std::array<std::uint32_t, 5> hints{mwm::kFunctionsGiven | mwm::kDecorationsGiven,
                                             mwm::kMove | mwm::kResize,
                                             mwm::kBorder | mwm::kResizeHandles | mwm::kTitle, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), hintsAtom,
                        hintsAtom, 32, static_cast<std::uint32_t>(hints.size()), hints.data());
    xcb_flush(connection);
}

class TitleOnlyFrame final : public QObject {
public:
    explicit TitleOnlyFrame(QWidget& window) : QObject(&window), m_window(window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_window)
            return false;
        // The show event comes after Qt has made the native window and written its own hints and
        // before the window is mapped, so the window manager frames it with these from the start.
        if (event->type() == QEvent::Show)
            writeTitleOnlyHints(m_window);
        else if (event->type() == QEvent::WindowStateChange && m_window.isMinimized())
            // Not from inside the state change Qt is still delivering.
            QTimer::singleShot(0, this, [this] { restore(); });
        return false;
    }

private:
    void restore()
    {
        if (!m_window.isVisible() || !m_window.isMinimized())
            return;
        m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
        m_window.raise();
        m_window.activateWindow();
    }

    QWidget& m_window;
};

} // namespace

void skipTaskBar(QWidget& window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const std::array states{internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                            internAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                        internAtom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    xcb_flush(connection);
}

void keepTitleOnlyFrame(QWidget& window)
{
    new TitleOnlyFrame(window);
}

} // namespace tamrel
