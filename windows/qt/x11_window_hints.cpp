// SPDX-License-Identifier: GPL-3.0-or-later
#include "x11_window_hints.h"

#include "dialog_placement.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// All asked before any answer is read: one round trip to the server for the lot, not one per atom.
template <std::size_t N>
std::array<xcb_atom_t, N> internAtoms(xcb_connection_t* connection, const std::array<const char*, N>& names)
{
    std::array<xcb_intern_atom_cookie_t, N> cookies{};
    for (std::size_t i = 0; i < N; ++i)
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, N> atoms{};
    for (std::size_t i = 0; i < N; ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
    }
    return atoms;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    return internAtoms(connection, std::array{name})[0];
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

// A window the window manager minimises anyway (openbox draws its minimise button whatever it is told,
// a dialog can be minimised on its own) comes straight back, so the program is never left as a bare
// backdrop or with a modal dialog out of reach.
class ComesBack final : public QObject {
public:
    explicit ComesBack(QWidget& window) : QObject(&window), m_window(window)
    {
        setObjectName(QStringLiteral("tamrelComesBack"));
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window && event->type() == QEvent::WindowStateChange && m_window.isMinimized())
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

void comeBackWhenMinimised(QWidget& window)
{
    if (!window.findChild<QObject*>(QStringLiteral("tamrelComesBack"), Qt::FindDirectChildrenOnly))
        new ComesBack(window);
}

class TitleOnlyFrame final : public QObject {
public:
    explicit TitleOnlyFrame(QWidget& window) : QObject(&window), m_window(window)
    {
        window.installEventFilter(this);
        comeBackWhenMinimised(window);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The show event comes after Qt has made the native window and written its own hints and
        // before the window is mapped, so the window manager frames it with these from the start.
        if (watched == &m_window && event->type() == QEvent::Show)
            writeTitleOnlyHints(m_window);
        return false;
    }

private:
    QWidget& m_window;
};

xcb_window_t rootOf(xcb_connection_t* connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_window_t idOf(const QWidget& window)
{
    return static_cast<xcb_window_t>(window.winId());
}

// A 32-bit list property (windows, atoms); empty where there is none.
std::vector<std::uint32_t> listProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
    std::vector<std::uint32_t> values;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// A request about a window to the window manager, sent as a pager sends it (source 2): window
// managers that refuse a program's own raise without the focus take these.
void askWindowManager(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type,
                      std::array<std::uint32_t, 5> data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    xcb_send_event(connection, 0, rootOf(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

// Watches the window manager's stacking of all windows (the root's _NET_CLIENT_LIST_STACKING, bottom
// to top) and the states of the program's windows. Whatever puts one of them under the backdrop (a
// window switcher raising the backdrop, a lower button, a pager, a click on the backdrop, the layer
// "always on bottom"), the backdrop goes back directly beneath the lowest of them and a bottom layer
// is taken back. At a menu load the backdrop is put directly beneath the menu, above every other
// program's window.
class BackdropStacking final : public QObject, public QAbstractNativeEventFilter {
public:
    BackdropStacking(QWidget& backdrop, xcb_connection_t* connection)
        : BackdropStacking(backdrop, connection,
                           internAtoms(connection, std::array{"_NET_CLIENT_LIST_STACKING", "_NET_WM_STATE",
                                                              "_NET_WM_STATE_BELOW", "_NET_WM_STATE_DEMANDS_ATTENTION",
                                                              "_NET_RESTACK_WINDOW"}))
    {
    }
    ~BackdropStacking() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    void coverBeneath(QWidget& window)
    {
        m_cover = &window;
        restore();
        // Some window managers (mutter) take neither that request nor the raise of a window whose
        // program does not have the focus (they mark it as demanding attention instead), so the
        // backdrop is raised once the window has the focus, and the window again above it.
        QObject::disconnect(m_activation);
        if (window.isActiveWindow()) {
            raiseBeneath(window);
            return;
        }
        m_activation = connect(qApp, &QGuiApplication::focusWindowChanged, this,
                               [this, target = QPointer<QWidget>(&window)](QWindow* focus) {
                                   if (!target || !target->isVisible()) {
                                       QObject::disconnect(m_activation);
                                   } else if (focus && focus == target->windowHandle()) {
                                       QObject::disconnect(m_activation);
                                       raiseBeneath(*target);
                                   }
                               });
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if ((change->atom == m_stacking && change->window == rootOf(m_connection))
            || (change->atom == m_state && (ownWindow(change->window) || change->window == idOf(m_backdrop))))
            // Once the window manager has finished what it is doing, not from inside Qt's delivery.
            QTimer::singleShot(0, this, [this] { restore(); });
        return false;
    }

private:
    BackdropStacking(QWidget& backdrop, xcb_connection_t* connection, const std::array<xcb_atom_t, 5>& atoms)
        : QObject(&backdrop)
        , m_backdrop(backdrop)
        , m_connection(connection)
        , m_stacking(atoms[0])
        , m_state(atoms[1])
        , m_below(atoms[2])
        , m_attention(atoms[3])
        , m_restack(atoms[4])
    {
        qApp->installNativeEventFilter(this);
    }

    void raiseBeneath(QWidget& window)
    {
        m_backdrop.raise();
        window.raise();
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->raise();
    }

    // The program's windows that are shown, other than the backdrop.
    std::vector<xcb_window_t> ownWindows() const
    {
        std::vector<xcb_window_t> windows;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != &m_backdrop && window->isVisible() && window->testAttribute(Qt::WA_WState_Created)
                && !window->isMinimized() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
                windows.push_back(idOf(*window));
        return windows;
    }

    bool ownWindow(xcb_window_t id) const
    {
        const std::vector<xcb_window_t> windows = ownWindows();
        return std::find(windows.begin(), windows.end(), id) != windows.end();
    }

    void restore()
    {
        if (!m_backdrop.isVisible())
            return;
        // Window managers that mark a window refusing the focus at its mapping as wanting attention
        // (mutter, IceWM) would flash the backdrop's task-bar or switcher entry for nothing.
        const std::vector<std::uint32_t> backdropStates = listProperty(m_connection, idOf(m_backdrop), m_state);
        if (std::find(backdropStates.begin(), backdropStates.end(), m_attention) != backdropStates.end())
            askWindowManager(m_connection, idOf(m_backdrop), m_state, {0, m_attention, 0, 2, 0});
        const std::vector<xcb_window_t> own = ownWindows();
        for (const xcb_window_t window : own) {
            const std::vector<std::uint32_t> states = listProperty(m_connection, window, m_state);
            if (std::find(states.begin(), states.end(), m_below) != states.end())
                askWindowManager(m_connection, window, m_state, {0, m_below, 0, 2, 0});
        }
        const std::vector<std::uint32_t> order = listProperty(m_connection, rootOf(m_connection), m_stacking);
        const auto position = [&](xcb_window_t window) {
            return std::find(order.begin(), order.end(), window) - order.begin();
        };
        const auto backdrop = position(idOf(m_backdrop));
        if (backdrop == static_cast<std::ptrdiff_t>(order.size()))
            return; // not managed yet
        xcb_window_t lowest = XCB_WINDOW_NONE;
        auto lowestAt = static_cast<std::ptrdiff_t>(order.size());
        for (const xcb_window_t window : own)
            if (position(window) < lowestAt) {
                lowestAt = position(window);
                lowest = window;
            }
        if (m_cover && m_cover->isVisible() && position(idOf(*m_cover)) < static_cast<std::ptrdiff_t>(order.size())) {
            // Directly beneath the window being loaded: over every other program's window.
            const xcb_window_t cover = idOf(*m_cover);
            m_cover = nullptr;
            if (backdrop + 1 != position(cover) || backdrop != lowestAt - 1)
                askWindowManager(m_connection, idOf(m_backdrop), m_restack, {2, cover, XCB_STACK_MODE_BELOW, 0, 0});
            return;
        }
        if (lowest == XCB_WINDOW_NONE || lowestAt > backdrop)
            return;
        askWindowManager(m_connection, idOf(m_backdrop), m_restack, {2, lowest, XCB_STACK_MODE_BELOW, 0, 0});
        // Where the window manager takes no such request: the program's windows raised over the
        // backdrop, bottom to top as they were, when the program has the focus (otherwise they would
        // also cover the program the user has gone to).
        if (QApplication::activeWindow()) {
            std::vector<QWidget*> windows;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (std::find(own.begin(), own.end(), idOf(*window)) != own.end())
                    windows.push_back(window);
            std::sort(windows.begin(), windows.end(),
                      [&](QWidget* a, QWidget* b) { return position(idOf(*a)) < position(idOf(*b)); });
            for (QWidget* window : windows)
                window->raise();
        }
    }

    QWidget& m_backdrop;
    xcb_connection_t* m_connection;
    xcb_atom_t m_stacking;
    xcb_atom_t m_state;
    xcb_atom_t m_below;
    xcb_atom_t m_attention;
    xcb_atom_t m_restack;
    QPointer<QWidget> m_cover;
    QMetaObject::Connection m_activation;
};

// Window managers that attach a modal dialog to its parent (mutter as GNOME runs it) centre it over
// the parent's top and let no program move it. The dialogs keep their parent, so that every window
// manager keeps them above it, and stay modal within the program; only the window manager's modal mark
// is taken off once a dialog is mapped, and the dialog is put back where it was asked.
class DialogPlaces final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit DialogPlaces(xcb_connection_t* connection)
        : DialogPlaces(connection, internAtoms(connection, std::array{"_NET_WM_STATE", "_NET_WM_STATE_MODAL"}))
    {
    }
    // It is the application's child: it may go while the application object itself is ending.
    ~DialogPlaces() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        xcb_window_t id = XCB_WINDOW_NONE;
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
            id = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
        // A window manager may not have taken the request yet when the dialog is mapped: whenever
        // the mark is back, it is taken off again.
        else if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
                 && reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == m_state)
            id = reinterpret_cast<const xcb_property_notify_event_t*>(event)->window;
        else
            return false;
        QWidget* window = QWidget::find(id);
        if (!window || !window->isWindow() || window->windowType() != Qt::Dialog || !window->isModal()
            || !window->isVisible())
            return false;
        const std::vector<std::uint32_t> states = listProperty(m_connection, id, m_state);
        comeBackWhenMinimised(*window);
        if (std::find(states.begin(), states.end(), m_modal) != states.end()) {
            // Requests reach the window manager in order: it has let go of the dialog by the move.
            askWindowManager(m_connection, id, m_state, {0, m_modal, 0, 1, 0});
            placeFrameAgain(*window);
        }
        return false;
    }

private:
    DialogPlaces(xcb_connection_t* connection, const std::array<xcb_atom_t, 2>& atoms)
        : QObject(qApp)
        , m_connection(connection)
        , m_state(atoms[0])
        , m_modal(atoms[1])
    {
        setObjectName(QStringLiteral("tamrelDialogPlaces"));
        qApp->installNativeEventFilter(this);
    }

    xcb_connection_t* m_connection;
    xcb_atom_t m_state;
    xcb_atom_t m_modal;
};

BackdropStacking* stackingOf(QWidget& backdrop)
{
    // (Without Q_OBJECT findChild would take any child for it.)
    BackdropStacking* stacking = nullptr;
    for (QObject* child : backdrop.children())
        if (auto* found = dynamic_cast<BackdropStacking*>(child))
            stacking = found;
    if (!stacking) {
        xcb_connection_t* connection = x11Connection();
        if (!connection)
            return nullptr;
        stacking = new BackdropStacking(backdrop, connection);
    }
    return stacking;
}

} // namespace

void skipTaskBar(QWidget& window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    // KWin's window switcher lists what its own state does not leave out.
    const auto atoms = internAtoms(connection, std::array{"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                                                          "_KDE_NET_WM_STATE_SKIP_SWITCHER", "_NET_WM_STATE",
                                                          "WM_PROTOCOLS", "WM_TAKE_FOCUS"});
    const std::array states{atoms[0], atoms[1], atoms[2]};
    const xcb_window_t id = idOf(window);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms[3], XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    // Qt offers every window the focus protocol, which tells a window manager that the window takes
    // the focus itself when asked (KWin's Alt+Tab then stops at it and the focus goes nowhere). This one
    // never takes it: its protocols without that one.
    const xcb_atom_t protocolsAtom = atoms[4];
    std::vector<std::uint32_t> protocols = listProperty(connection, id, protocolsAtom);
    std::erase(protocols, atoms[5]);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, protocolsAtom, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(protocols.size()), protocols.data());
    xcb_flush(connection);
}

void keepDialogsWhereAsked()
{
    xcb_connection_t* connection = x11Connection();
    if (connection && !qApp->findChild<QObject*>(QStringLiteral("tamrelDialogPlaces"), Qt::FindDirectChildrenOnly))
        new DialogPlaces(connection);
}

bool keepWindowsAboveBackdrop(QWidget& backdrop)
{
    return stackingOf(backdrop) != nullptr;
}

void coverBeneath(QWidget& backdrop, QWidget& window)
{
    if (BackdropStacking* stacking = stackingOf(backdrop))
        stacking->coverBeneath(window);
}

bool bringToFront(QWidget& window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return false;
    askWindowManager(connection, idOf(window), internAtom(connection, "_NET_ACTIVE_WINDOW"),
                     {2, XCB_CURRENT_TIME, 0, 0, 0});
    return true;
}

void keepTitleOnlyFrame(QWidget& window)
{
    new TitleOnlyFrame(window);
}

} // namespace tamrel

namespace tamrel {

std::optional<QSize> x11WorkArea()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return std::nullopt;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return std::nullopt;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    const xcb_screen_t* screen = screens.data;
    QSize area(screen->width_in_pixels, screen->height_in_pixels);
    // Four values per desktop: x, y, width, height; the current desktop's where it is known.
    const std::vector<std::uint32_t> workAreas =
        listProperty(connection, screen->root, internAtom(connection, "_NET_WORKAREA"));
    const std::vector<std::uint32_t> current =
        listProperty(connection, screen->root, internAtom(connection, "_NET_CURRENT_DESKTOP"));
    const std::size_t desktop = current.empty() ? 0 : current[0];
    if (workAreas.size() >= 4 * (desktop + 1) && workAreas[4 * desktop + 2] > 0 && workAreas[4 * desktop + 3] > 0)
        area = QSize(static_cast<int>(workAreas[4 * desktop + 2]), static_cast<int>(workAreas[4 * desktop + 3]));
    xcb_disconnect(connection);
    return area;
}

std::optional<bool> x11KeyDown(quint32 keycode)
{
    xcb_connection_t* connection = x11Connection();
    // X key codes run from 8 to 255.
    if (!connection || keycode < 8 || keycode > 255)
        return std::nullopt;
    xcb_query_keymap_reply_t* reply = xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (!reply)
        return std::nullopt;
    const bool down = (reply->keys[keycode / 8] >> (keycode % 8)) & 1U;
    std::free(reply);
    return down;
}

} // namespace tamrel
