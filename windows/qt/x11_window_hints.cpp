// SPDX-License-Identifier: GPL-3.0-or-later
#include "x11_window_hints.h"

#include "dialog_placement.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <QDeadlineTimer>
#include <QThread>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstddef>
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

// How long the window manager is given to say what frame it would draw, before Qt starts.
constexpr int kFrameAnswerMilliseconds = 500;

// Qt writes the functions only (move and resize) and no decorations, and several window managers then
// draw their usual buttons. Both fields given: no window menu, no minimise or maximise button. The
// close function stays out as well: window managers that honour it draw the close button by it, and
// the windows are left through their own buttons; where the window manager closes them anyway
// (Alt+F4, a close button it keeps) their close handlers take the ordinary way out.
std::array<std::uint32_t, 5> titleOnlyHints()
{
    return {mwm::kFunctionsGiven | mwm::kDecorationsGiven, mwm::kMove | mwm::kResize,
            mwm::kBorder | mwm::kResizeHandles | mwm::kTitle, 0, 0};
}

void writeTitleOnlyHints(QWidget& window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const xcb_atom_t hintsAtom = internAtom(connection, "_MOTIF_WM_HINTS");
    const std::array<std::uint32_t, 5> hints = titleOnlyHints();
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
        : QObject(&backdrop)
        , m_backdrop(backdrop)
        , m_connection(connection)
        , m_atoms(internAtoms(connection, kAtomNames))
    {
        qApp->installNativeEventFilter(this);
        for (QTimer* timer : {&m_settled, &m_afterActivation}) {
            timer->setSingleShot(true);
            connect(timer, &QTimer::timeout, this, [this] { coverActiveWindow(); });
        }
        // Once for the pointer and once more for its device: one answer to them both.
        m_backToDialog.setSingleShot(true);
        connect(&m_backToDialog, &QTimer::timeout, this, [this] { backToDialog(); });
        auto input = xcb_query_extension_reply(
            connection, xcb_query_extension(connection, std::strlen(kInputExtension), kInputExtension), nullptr);
        if (input && input->present)
            m_inputOpcode = input->major_opcode;
        std::free(input);
        // Whatever brought the user back to the program (Alt+Tab, a task-bar entry, a pager, the end of
        // "show desktop"), the window that has become active gets the backdrop beneath it again.
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
            if (focus && ownWindow(static_cast<xcb_window_t>(focus->winId()))) {
                QTimer::singleShot(0, this, [this] { coverActiveWindow(); });
                // Once more a moment later: KWin shows the windows it hid for "show desktop" over the
                // window it has activated, without a word the program hears of.
                m_afterActivation.start(kAfterActivationMilliseconds);
            } else {
                m_settled.stop();
                m_afterActivation.stop();
            }
        });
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
        // One of the program's windows shown again by the window manager (a task-bar click after "show
        // desktop"): the focus may never have left it, so no change of the focus says so.
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY
            && ownWindow(reinterpret_cast<const xcb_map_notify_event_t*>(event)->window)) {
            QTimer::singleShot(0, this, [this] { coverActiveWindow(); });
            return false;
        }
        // A click on the backdrop while a dialog is open: Qt keeps the click from the backdrop (the
        // dialog blocks every other window of the program), but the window manager has raised the
        // backdrop over the lesson, and may have given the focus to another program's window that the
        // click never touched (IceWM).
        if (pressOnBackdrop(event) && QApplication::activeModalWidget()) {
            m_backToDialog.start(0);
            return false;
        }
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        // The end of "show desktop" and a change of the active window may show windows again without
        // restacking them.
        if ((change->atom == m_atoms[ShowingDesktop] || change->atom == m_atoms[ActiveWindow])
            && change->window == rootOf(m_connection)) {
            m_settled.start(kSettleMilliseconds);
            return false;
        }
        if ((change->atom == m_atoms[Stacking] && change->window == rootOf(m_connection))
            || (change->atom == m_atoms[State] && (ownWindow(change->window) || change->window == idOf(m_backdrop))))
            // Once the window manager has finished what it is doing, not from inside Qt's delivery.
            QTimer::singleShot(0, this, [this] {
                restore();
                // Whatever the window manager stacks over the program's window while it stays the
                // active one (xfwm4 raises a window after it gave it the focus, KWin shows the other
                // programs' windows over it at the end of "show desktop"), once the stacking has
                // settled: a window of another program raised in the moment before it gets the focus
                // (Alt+Tab) is left alone, as the program is no longer the active one by then.
                m_settled.start(kSettleMilliseconds);
            });
        return false;
    }

private:
    // The window the user works in: the active one of the program's own, else none. As the window
    // manager has it: Qt takes a moment to see the focus go to another program (it waits for the
    // focus to come back to one of its windows), the window manager says so when it gives it.
    QWidget* activeOwnWindow() const
    {
        QWidget* active = QApplication::activeWindow();
        if (!active || active == &m_backdrop || !ownWindow(idOf(*active)))
            return nullptr;
        const std::vector<std::uint32_t> managers =
            listProperty(m_connection, rootOf(m_connection), m_atoms[ActiveWindow]);
        if (!managers.empty() && !ownWindow(managers[0]))
            return nullptr;
        return active;
    }

    // The backdrop shown again where the window manager has hidden it ("show desktop", a minimise of
    // every window) and directly beneath the program's windows, over every other program's window.
    void coverActiveWindow()
    {
        QWidget* active = activeOwnWindow();
        if (!active || !m_backdrop.isVisible())
            return;
        showBackdropAgain(*active);
        const std::vector<xcb_window_t> own = ownWindows();
        const std::vector<std::uint32_t> order = listProperty(m_connection, rootOf(m_connection), m_atoms[Stacking]);
        const auto backdrop = std::find(order.begin(), order.end(), idOf(m_backdrop));
        if (backdrop == order.end() || backdropHidden())
            return; // not managed (yet, or again), or not shown yet
        // Right as it is: the program's windows directly above the backdrop and no other program's
        // window above it (the desktop's panels are in a layer of their own).
        const bool foreignAbove = std::any_of(backdrop + 1, order.end(), [&](std::uint32_t window) {
            return std::find(own.begin(), own.end(), window) == own.end() && ordinaryWindow(window);
        });
        if (backdrop + 1 != order.end() && std::find(own.begin(), own.end(), *(backdrop + 1)) != own.end()
            && !foreignAbove)
            return;
        // The window in use over the other programs' windows first, as a pager asks for it (KWin
        // takes no raise from a program over a window it has just stacked there itself), then the
        // backdrop directly beneath the program's windows.
        for (QWidget* raised : {active, QApplication::activeModalWidget()})
            if (raised)
                askWindowManager(m_connection, idOf(*raised), m_atoms[Restack], {2, XCB_WINDOW_NONE, XCB_STACK_MODE_ABOVE, 0, 0});
        m_cover = lowestOwnWindow(own, order);
        restore();
        // Window managers that take no restacking request from a program: the backdrop raised, then
        // the program's windows over it as they were, which the program with the focus may do.
        raiseBeneath(*active);
    }

    // A press of a mouse button or a touch on the backdrop, as Qt takes them from the X server
    // (XInput 2 device events; the window the event is for follows root at byte 24 of each).
    bool pressOnBackdrop(const xcb_generic_event_t* event) const
    {
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC || m_inputOpcode == 0)
            return false;
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        constexpr std::uint16_t kButtonPress = 4, kTouchBegin = 18;
        if (generic->extension != m_inputOpcode || (generic->event_type != kButtonPress && generic->event_type != kTouchBegin))
            return false;
        std::uint32_t window = 0;
        std::memcpy(&window, reinterpret_cast<const std::uint8_t*>(event) + 24, sizeof window);
        return window == idOf(m_backdrop);
    }

    // The program's windows back over the backdrop, the dialog on top and with the focus, as a pager
    // asks for it (the program may no longer have the focus to raise its own windows).
    void backToDialog()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        askWindowManager(m_connection, idOf(*modal), m_atoms[ActiveWindow], {2, XCB_CURRENT_TIME, 0, 0, 0});
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != &m_backdrop && window != modal && ownWindow(idOf(*window)))
                window->raise();
        modal->raise();
    }

    void raiseBeneath(QWidget& window)
    {
        m_backdrop.raise();
        window.raise();
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->raise();
    }

    // A window of another program in the ordinary layer, as the window manager says.
    bool ordinaryWindow(xcb_window_t window) const
    {
        const std::vector<std::uint32_t> states = listProperty(m_connection, window, m_atoms[State]);
        return std::find(states.begin(), states.end(), m_atoms[Above]) == states.end()
               && std::find(states.begin(), states.end(), m_atoms[Below]) == states.end() && !dockOrDesktop(window);
    }

    bool dockOrDesktop(xcb_window_t window) const
    {
        const std::vector<std::uint32_t> types = listProperty(m_connection, window, m_atoms[WindowType]);
        return std::any_of(types.begin(), types.end(),
                           [&](std::uint32_t type) { return type == m_atoms[TypeDock] || type == m_atoms[TypeDesktop]; });
    }

    QWidget* lowestOwnWindow(const std::vector<xcb_window_t>& own, const std::vector<std::uint32_t>& order) const
    {
        for (const std::uint32_t window : order)
            if (std::find(own.begin(), own.end(), window) != own.end())
                return QWidget::find(window);
        return nullptr;
    }

    // Hidden by the window manager: its frame unmapped (WM_STATE iconic, or left normal by window
    // managers that hide every window for "show desktop").
    bool backdropHidden() const
    {
        auto* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, idOf(m_backdrop)), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return !viewable;
    }

    void showBackdropAgain(QWidget& active)
    {
        const xcb_window_t root = rootOf(m_connection);
        const std::vector<std::uint32_t> showing = listProperty(m_connection, root, m_atoms[ShowingDesktop]);
        if (!showing.empty() && showing[0] != 0)
            askWindowManager(m_connection, root, m_atoms[ShowingDesktop], {0, 0, 0, 0, 0});
        if (!backdropHidden())
            return;
        // Asked to map an iconic window, a window manager shows it again; those that take that only
        // for windows the user minimised (openbox hides every window for "show desktop") show a window
        // they are asked to activate, as from a pager. The backdrop takes no focus: the window in use
        // is activated once more after it.
        xcb_map_window(m_connection, idOf(m_backdrop));
        askWindowManager(m_connection, idOf(m_backdrop), m_atoms[ActiveWindow], {2, XCB_CURRENT_TIME, 0, 0, 0});
        askWindowManager(m_connection, idOf(active), m_atoms[ActiveWindow], {2, XCB_CURRENT_TIME, 0, 0, 0});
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
        const std::vector<std::uint32_t> backdropStates = listProperty(m_connection, idOf(m_backdrop), m_atoms[State]);
        if (std::find(backdropStates.begin(), backdropStates.end(), m_atoms[Attention]) != backdropStates.end())
            askWindowManager(m_connection, idOf(m_backdrop), m_atoms[State], {0, m_atoms[Attention], 0, 2, 0});
        const std::vector<xcb_window_t> own = ownWindows();
        for (const xcb_window_t window : own) {
            const std::vector<std::uint32_t> states = listProperty(m_connection, window, m_atoms[State]);
            if (std::find(states.begin(), states.end(), m_atoms[Below]) != states.end())
                askWindowManager(m_connection, window, m_atoms[State], {0, m_atoms[Below], 0, 2, 0});
        }
        const std::vector<std::uint32_t> order = listProperty(m_connection, rootOf(m_connection), m_atoms[Stacking]);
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
                askWindowManager(m_connection, idOf(m_backdrop), m_atoms[Restack], {2, cover, XCB_STACK_MODE_BELOW, 0, 0});
            return;
        }
        if (lowest == XCB_WINDOW_NONE || lowestAt > backdrop)
            return;
        askWindowManager(m_connection, idOf(m_backdrop), m_atoms[Restack], {2, lowest, XCB_STACK_MODE_BELOW, 0, 0});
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

    // The atoms it uses, asked for at once.
    enum Atom : std::size_t {
        Stacking, State, Below, Above, Attention, Restack, ShowingDesktop, ActiveWindow, WindowType,
        TypeDock, TypeDesktop, AtomCount
    };
    static constexpr std::array<const char*, AtomCount> kAtomNames{
        "_NET_CLIENT_LIST_STACKING", "_NET_WM_STATE", "_NET_WM_STATE_BELOW", "_NET_WM_STATE_ABOVE",
        "_NET_WM_STATE_DEMANDS_ATTENTION", "_NET_RESTACK_WINDOW", "_NET_SHOWING_DESKTOP", "_NET_ACTIVE_WINDOW",
        "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_DESKTOP"};

    QWidget& m_backdrop;
    xcb_connection_t* m_connection;
    std::array<xcb_atom_t, AtomCount> m_atoms;
    QPointer<QWidget> m_cover;
    QMetaObject::Connection m_activation;
    static constexpr int kSettleMilliseconds = 300;
    static constexpr int kAfterActivationMilliseconds = 1000;
    QTimer m_settled;
    QTimer m_afterActivation;
    QTimer m_backToDialog;
    static constexpr const char* kInputExtension = "XInputExtension";
    std::uint8_t m_inputOpcode = 0;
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

bool x11Background(QWidget& window, const QImage& column)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || column.isNull() || column.width() != 1)
        return false;
    const auto id = static_cast<xcb_window_t>(window.winId());
    // The window's depth, and the server's layout of pixels at that depth, must be those of a
    // QImage::Format_RGB32 scan line: 32 bits a pixel, blue in the lowest byte, in this machine's order.
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    const std::uint8_t depth = geometry ? geometry->depth : 0;
    const xcb_window_t root = geometry ? geometry->root : xcb_window_t{XCB_WINDOW_NONE};
    std::free(geometry);
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const bool serverLittleEndian = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    if (depth != 24 || serverLittleEndian != (Q_BYTE_ORDER == Q_LITTLE_ENDIAN))
        return false;
    bool thirtyTwoBits = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
        if (formats.data->depth == 24)
            thirtyTwoBits = formats.data->bits_per_pixel == 32;
    bool rgbMasks = false;
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
        if (screens.data->root != root)
            continue;
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths))
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
                if (depths.data->depth == 24 && visuals.data->visual_id == screens.data->root_visual)
                    rgbMasks = visuals.data->red_mask == 0xff0000 && visuals.data->green_mask == 0xff00
                               && visuals.data->blue_mask == 0xff;
    }
    if (!thirtyTwoBits || !rgbMasks)
        return false;

    const QImage pixels = column.convertToFormat(QImage::Format_RGB32);
    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    const auto rows = static_cast<std::uint16_t>(pixels.height());
    // The column, side by side with itself: the server fills a window with its background one copy
    // of the tile after another along each row, so a tile one pixel wide costs it a copy per pixel
    // (6 ms for a 1280 × 1024 screen, at every exposure), this one a copy per 32 pixels (0.3 ms).
    constexpr std::uint16_t kTileWidth = 32;
    xcb_create_pixmap(connection, depth, pixmap, id, kTileWidth, rows);
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, pixmap, 0, nullptr);
    // A scan line is the tile's width in four-byte pixels, without padding: the rows lie one after
    // another as X wants them.
    std::vector<std::uint32_t> data(std::size_t{rows} * kTileWidth);
    for (int row = 0; row < rows; ++row)
        std::fill_n(data.begin() + std::ptrdiff_t{row} * kTileWidth, kTileWidth, pixels.pixel(0, row));
    // In pieces the server takes in one request each.
    const std::uint32_t rowBytes = 4u * kTileWidth;
    const std::uint32_t perRequest =
        std::max<std::uint32_t>(1, (xcb_get_maximum_request_length(connection) * 4 - 64) / rowBytes);
    for (std::uint32_t first = 0; first < rows; first += perRequest) {
        const auto count = static_cast<std::uint16_t>(std::min<std::uint32_t>(perRequest, rows - first));
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, kTileWidth, count, 0,
                      static_cast<std::int16_t>(first), 0, depth, count * rowBytes,
                      reinterpret_cast<const std::uint8_t*>(data.data() + std::size_t{first} * kTileWidth));
    }
    xcb_free_gc(connection, gc);
    const std::uint32_t background = pixmap;
    xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXMAP, &background);
    // The window keeps the picture; the name is not needed any more.
    xcb_free_pixmap(connection, pixmap);
    // Shown at once where the window is already on the screen.
    xcb_clear_area(connection, 0, id, 0, 0, 0, 0);
    xcb_flush(connection);
    return true;
}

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

namespace {

// The RandR monitor the pointer is on (the first where it is on none), or the whole screen where the
// server lists no monitors.
QRect pointerMonitor(xcb_connection_t* connection, const xcb_screen_t& screen)
{
    QRect whole(0, 0, screen.width_in_pixels, screen.height_in_pixels);
    xcb_query_pointer_reply_t* pointer =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen.root), nullptr);
    const QPoint at = pointer ? QPoint(pointer->root_x, pointer->root_y) : QPoint();
    std::free(pointer);
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!randr || !randr->present)
        return whole;
    xcb_randr_get_monitors_reply_t* monitors =
        xcb_randr_get_monitors_reply(connection, xcb_randr_get_monitors(connection, screen.root, 1), nullptr);
    if (!monitors)
        return whole;
    std::optional<QRect> first;
    std::optional<QRect> found;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors); it.rem > 0; xcb_randr_monitor_info_next(&it)) {
        const QRect monitor(it.data->x, it.data->y, it.data->width, it.data->height);
        if (!first || it.data->primary)
            first = monitor;
        if (!found && monitor.contains(at))
            found = monitor;
    }
    std::free(monitors);
    return found ? *found : first ? *first : whole;
}

// The frame the window manager puts around a window with the program's title-only hints, as it says
// before the window is ever mapped (_NET_REQUEST_FRAME_EXTENTS); nothing where it does not say so
// within a moment.
std::optional<QMargins> frameBeforeMapping(xcb_connection_t* connection, const xcb_screen_t& screen)
{
    const auto atoms = internAtoms(connection, std::array{"_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS",
                                                          "_MOTIF_WM_HINTS", "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED",
                                                          "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR",
                                                          "_NET_WM_STATE_SKIP_PAGER"});
    if (listProperty(connection, screen.root, atoms[3]).empty())
        return std::nullopt; // no window manager
    const std::vector<std::uint32_t> supported = listProperty(connection, screen.root, atoms[4]);
    const bool answersRequests = std::find(supported.begin(), supported.end(), atoms[0]) != supported.end();
    // A window of the program's kind (its title-only hints, a fixed size), in the bottom right corner
    // where it is ever shown, and out of the task bar and the pager.
    constexpr int kSide = 1;
    const xcb_window_t probe = xcb_generate_id(connection);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    const int x = screen.width_in_pixels - kSide;
    const int y = screen.height_in_pixels - kSide;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, screen.root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), kSide, kSide, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual,
                      XCB_CW_EVENT_MASK, &events);
    const std::array<std::uint32_t, 5> hints = titleOnlyHints();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, probe, atoms[2], atoms[2], 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
    // Of a fixed size, as the program's windows are (openbox draws no resize handle then), at the
    // place it asks for.
    constexpr std::uint32_t kUserPosition = 1u << 0;
    constexpr std::uint32_t kMinSize = 1u << 4;
    constexpr std::uint32_t kMaxSize = 1u << 5;
    std::array<std::uint32_t, 18> sizeHints{};
    sizeHints[0] = kUserPosition | kMinSize | kMaxSize;
    sizeHints[1] = static_cast<std::uint32_t>(x);
    sizeHints[2] = static_cast<std::uint32_t>(y);
    sizeHints[3] = sizeHints[4] = sizeHints[5] = sizeHints[6] = sizeHints[7] = sizeHints[8] = kSide;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, probe, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        static_cast<std::uint32_t>(sizeHints.size()), sizeHints.data());
    const std::array<std::uint32_t, 2> states{atoms[6], atoms[7]};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, probe, atoms[5], XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    const auto extentsWithin = [&](int milliseconds) -> std::optional<QMargins> {
        QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired()) {
            // Left, right, top, bottom.
            const std::vector<std::uint32_t> extents = listProperty(connection, probe, atoms[1]);
            if (extents.size() == 4)
                return QMargins(static_cast<int>(extents[0]), static_cast<int>(extents[2]),
                                static_cast<int>(extents[1]), static_cast<int>(extents[3]));
            if (xcb_generic_event_t* event = xcb_poll_for_event(connection))
                std::free(event);
            else
                QThread::msleep(5);
        }
        return std::nullopt;
    };
    std::optional<QMargins> frame;
    if (answersRequests) {
        askWindowManager(connection, probe, atoms[0], {0, 0, 0, 0, 0});
        frame = extentsWithin(kFrameAnswerMilliseconds);
    } else {
        // Window managers that do not say it beforehand (KWin) say it once they have framed a
        // window: the one-pixel window is mapped for that moment.
        xcb_map_window(connection, probe);
        xcb_flush(connection);
        frame = extentsWithin(kFrameAnswerMilliseconds);
    }
    xcb_destroy_window(connection, probe);
    xcb_flush(connection);
    return frame;
}

} // namespace

std::optional<X11Screen> x11PointerScreen()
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
    const xcb_screen_t& screen = *screens.data;
    X11Screen found;
    found.monitor = pointerMonitor(connection, screen);
    found.workArea = found.monitor;
    // Four values per desktop: x, y, width, height; the current desktop's where it is known. It spans
    // every monitor; the panels' room on this one is what it leaves of the monitor.
    const std::vector<std::uint32_t> workAreas =
        listProperty(connection, screen.root, internAtom(connection, "_NET_WORKAREA"));
    const std::vector<std::uint32_t> current =
        listProperty(connection, screen.root, internAtom(connection, "_NET_CURRENT_DESKTOP"));
    const std::size_t desktop = current.empty() ? 0 : current[0];
    if (workAreas.size() >= 4 * (desktop + 1) && workAreas[4 * desktop + 2] > 0 && workAreas[4 * desktop + 3] > 0) {
        const QRect area(static_cast<int>(workAreas[4 * desktop]), static_cast<int>(workAreas[4 * desktop + 1]),
                         static_cast<int>(workAreas[4 * desktop + 2]), static_cast<int>(workAreas[4 * desktop + 3]));
        if (const QRect on = area.intersected(found.monitor); !on.isEmpty())
            found.workArea = on;
    }
    xcb_disconnect(connection);
    return found;
}

std::optional<QMargins> x11FrameBeforeMapping()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return std::nullopt;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    std::optional<QMargins> frame;
    if (!xcb_connection_has_error(connection)) {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        frame = frameBeforeMapping(connection, *screens.data);
    }
    xcb_disconnect(connection);
    return frame;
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
