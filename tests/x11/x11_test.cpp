// SPDX-License-Identifier: GPL-3.0-or-later
// The program on an X server under one window manager (the fixture's), seen through the X server: the
// window manager's frames, the stacking of the windows, the pixels on the screen, input as real X
// events (xdotool), another program (an xterm) open beside it as on a teacher's desktop.

#include "program_rig.h"
#include "patience.h"

#include "backdrop_window.h"
#include "menu_window.h"
#include "program.h"
#include "qt_services.h"
#include "random_source.h"
#include "sim_window.h"
#include "speed_scroll_bar.h"
#include "start_controller.h"
#include "texts.h"
#include "unit_mapping.h"
#include "x11_window_hints.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextEdit>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QClipboard>
#include <QMimeData>
#include <QTimer>

#include <xcb/xcb.h>

#include <sys/prctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace tamrel;
namespace texts = tamrel::testing::texts;

namespace {

// A condition waited for, bounded by a time that suits a quiet machine grown by the machine's load
// (patience.h): a busy window manager answers later, not differently. The bound is reckoned again as
// the wait goes on, so that a load that rises meanwhile (work started beside the tests, which the
// load average shows only over a minute) lengthens it.
bool waitFor(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.hasExpired(testing::patient(milliseconds)))
            return false;
        QTest::qWait(10);
    }
    return true;
}

xcb_connection_t* connection()
{
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t rootWindow()
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

template <typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> owned(Reply* reply)
{
    return {reply, &std::free};
}

// The window manager's frame of a top-level window: its ancestor that is a child of the root.
xcb_window_t frameOf(xcb_window_t window)
{
    for (;;) {
        auto tree = owned(xcb_query_tree_reply(connection(), xcb_query_tree(connection(), window), nullptr));
        if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
}

QRect screenRect(xcb_window_t window)
{
    auto geometry = owned(xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), window), nullptr));
    auto origin = owned(xcb_translate_coordinates_reply(
        connection(), xcb_translate_coordinates(connection(), window, rootWindow(), 0, 0), nullptr));
    if (!geometry || !origin)
        return {};
    const int border = geometry->border_width;
    return {origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
            geometry->height + 2 * border};
}

QRect clientArea(const QWidget& window) { return screenRect(static_cast<xcb_window_t>(window.winId())); }
std::vector<std::uint32_t> property32(xcb_window_t window, const char* name);

// The outer frame the user sees: the client grown by the frame the window manager says it drew
// (mutter's frame window also holds invisible borders to grab for resizing), else the frame window.
QRect outerFrame(const QWidget& window)
{
    const std::vector<std::uint32_t> extents =
        property32(static_cast<xcb_window_t>(window.winId()), "_NET_FRAME_EXTENTS");
    if (extents.size() == 4 && frameOf(static_cast<xcb_window_t>(window.winId())) != window.winId())
        return clientArea(window).marginsAdded(QMargins(static_cast<int>(extents[0]), static_cast<int>(extents[2]),
                                                        static_cast<int>(extents[1]), static_cast<int>(extents[3])));
    return screenRect(frameOf(static_cast<xcb_window_t>(window.winId())));
}

// Where a point of a control is on the screen, by the X server's account of its window.
QPoint onScreen(const QWidget& control, QPoint local)
{
    const QWidget& window = *control.window();
    return clientArea(window).topLeft() + control.mapTo(&window, local);
}

// The frames of the top-level windows, bottom to top.
std::vector<xcb_window_t> stacking()
{
    auto tree = owned(xcb_query_tree_reply(connection(), xcb_query_tree(connection(), rootWindow()), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

int stackingIndex(const QWidget& window)
{
    const auto order = stacking();
    const xcb_window_t frame = frameOf(static_cast<xcb_window_t>(window.winId()));
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] == frame)
            return static_cast<int>(i);
    return -1;
}

QImage screenPixels()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Ended when this test program ends, however it ends (killed at its timeout too): nothing it started
// stays on the shared desktop (a program's backdrop over the whole screen, an xterm) or on the
// machine for the tests after it.
void endsWithTheTest(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void xdotool(const QStringList& arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
    QTest::qWait(100);
}

void moveMouseTo(QPoint p)
{
    xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
}

// A property of a window as 32-bit values, empty where the window has none.
std::vector<std::uint32_t> property32(xcb_window_t window, const char* name)
{
    auto atom = owned(xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    if (!atom)
        return {};
    auto reply = owned(xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// A property of a window as Latin-1 text (WM_NAME), empty where the window has none or is gone.
QString textProperty(xcb_window_t window, const char* name)
{
    auto atom = owned(xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    if (!atom)
        return {};
    auto reply = owned(xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
    if (!reply || reply->format != 8)
        return {};
    return QString::fromLatin1(static_cast<const char*>(xcb_get_property_value(reply.get())),
                               xcb_get_property_value_length(reply.get()));
}

xcb_window_t clientWindow(const QWidget& window) { return static_cast<xcb_window_t>(window.winId()); }

QString atomName(xcb_atom_t atom)
{
    auto reply = owned(xcb_get_atom_name_reply(connection(), xcb_get_atom_name(connection(), atom), nullptr));
    return reply ? QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()))
                 : QString();
}

// What the window manager offers the user for a window, by its own account.
QStringList allowedActions(const QWidget& window)
{
    QStringList names;
    for (const std::uint32_t atom : property32(clientWindow(window), "_NET_WM_ALLOWED_ACTIONS"))
        names << atomName(atom);
    return names;
}

xcb_atom_t atom(const char* name)
{
    auto reply = owned(xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// A request to the window manager about a window, as a pager or a task bar sends it (source 2).
void askWindowManager(xcb_window_t window, const char* type, std::array<std::uint32_t, 5> data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(type);
    std::copy(data.begin(), data.end(), event.data.data32);
    xcb_send_event(connection(), 0, rootWindow(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection());
}

void askWindowManager(const QWidget& window, const char* type, std::array<std::uint32_t, 5> data)
{
    askWindowManager(static_cast<xcb_window_t>(window.winId()), type, data);
}

// The window menu's "always on bottom" (openbox: Layer, KWin: Keep below others, xfwm4, IceWM: Layer).
void putInBottomLayer(const QWidget& window)
{
    askWindowManager(window, "_NET_WM_STATE", {1, atom("_NET_WM_STATE_BELOW"), 0, 2, 0});
}

// Lowered under every other window, as a title bar's lower button or a pager does it.
void lowerToBottom(const QWidget& window)
{
    askWindowManager(window, "_NET_RESTACK_WINDOW", {2, XCB_WINDOW_NONE, XCB_STACK_MODE_BELOW, 0, 0});
}

// A real key press through the X server (XTEST), with whatever modifiers are held let go first.
void pressKeys(const char* keys)
{
    xdotool({"key", "--clearmodifiers", keys});
}

// The window manager's active window is the window (Qt's active window may be none meanwhile, while
// a switcher holds the keyboard).
bool activeInX(const QWidget& window)
{
    const std::vector<std::uint32_t> active = property32(rootWindow(), "_NET_ACTIVE_WINDOW");
    return !active.empty() && active[0] == window.winId();
}

// What a key press taken by the window manager changes on the desktop: the window it makes active,
// Qt's active window, and the top-level windows in their stacking, each with whether it is mapped
// (a switcher shows as a window of its own, or as the keyboard taken from the program).
std::vector<std::uint32_t> desktopState()
{
    std::vector<std::uint32_t> state = property32(rootWindow(), "_NET_ACTIVE_WINDOW");
    const QWidget* active = QApplication::activeWindow();
    state.push_back(active ? static_cast<std::uint32_t>(active->winId()) : 0);
    for (const xcb_window_t window : stacking()) {
        auto attributes = owned(xcb_get_window_attributes_reply(
            connection(), xcb_get_window_attributes(connection(), window), nullptr));
        state.push_back(window);
        state.push_back(attributes ? attributes->map_state : ~0u);
    }
    return state;
}

// The desktop once it has settled: nothing of desktopState changed for half a second, grown by the
// load (the window manager and the program have done whatever a click brought about).
bool desktopSettles()
{
    std::vector<std::uint32_t> last = desktopState();
    QElapsedTimer since;
    since.start();
    return waitFor(
        [&] {
            std::vector<std::uint32_t> now = desktopState();
            if (now != last) {
                last = std::move(now);
                since.restart();
                return false;
            }
            return since.hasExpired(testing::patient(500));
        },
        5000);
}

// Alt+Tab as a real key press, until the switch shows. A busy window manager may drop the press
// outright (it reads the press after the key is up, and its switcher's keyboard grab fails), so that
// nothing at all happens: it is pressed again once the desktop has been just as it was before the
// press for a while (a press that was taken, however late, changes something first), and never for
// longer than the bound altogether. A program that keeps the focus or hides under its backdrop fails
// every time.
bool switchWindowsUntil(const std::function<bool()>& switched)
{
    const std::vector<std::uint32_t> before = desktopState();
    const int unchangedFor = testing::patient(1500);
    std::vector<std::uint32_t> last = before;
    QElapsedTimer since;
    int presses = 1;
    pressKeys("alt+Tab");
    since.start();
    const bool done = waitFor(
        [&] {
            if (switched())
                return true;
            const std::vector<std::uint32_t> now = desktopState();
            if (now != last) {
                last = now;
                since.restart();
            } else if (now == before && since.hasExpired(unchangedFor)) {
                ++presses;
                pressKeys("alt+Tab");
                since.restart();
            }
            return false;
        },
        12000);
    if (!done) {
        const std::vector<std::uint32_t> active = property32(rootWindow(), "_NET_ACTIVE_WINDOW");
        const QWidget* own = active.empty() ? nullptr : QWidget::find(active[0]);
        qWarning("Alt+Tab pressed %d times; the window manager's active window: %s, Qt's: %s; %s", presses,
                 active.empty() ? "none"
                 : own          ? qPrintable(own->objectName())
                                : qPrintable(textProperty(active[0], "WM_NAME")),
                 QApplication::activeWindow() ? qPrintable(QApplication::activeWindow()->objectName()) : "none",
                 last == before ? "the desktop as before the first press" : "the desktop changed");
    }
    return done;
}

// Mapped by the window manager in its normal state (not minimised) and viewable.
bool shownNormally(const QWidget& window)
{
    const std::vector<std::uint32_t> state = property32(clientWindow(window), "WM_STATE");
    auto attributes = owned(xcb_get_window_attributes_reply(
        connection(), xcb_get_window_attributes(connection(), clientWindow(window)), nullptr));
    return !state.empty() && state[0] == 1 && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Minimised the way a task bar or the title bar's button asks the window manager to.
void minimise(const QWidget& window)
{
    xdotool({"windowminimize", QString::number(window.winId())});
}

// Framed by the window manager, and where it stays.
bool waitFramed(const QWidget& window)
{
    QRect last;
    int steady = 0;
    return waitFor(
        [&] {
            const QRect frame = outerFrame(window);
            steady = frame == last && frame != clientArea(window) ? steady + 1 : 0;
            last = frame;
            return steady >= 5;
        },
        5000);
}

bool centredOnScreen(const QRect& frame)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return std::abs(frame.left() - (screen.width() - frame.width()) / 2) <= 1
           && std::abs(frame.top() - (screen.height() - frame.height()) / 2) <= 1;
}

// The pointer moved onto a point of a control once its window stays where it is (a window manager
// places a dialog, and the program moves it to its own place after that), and there by the X
// server's account: at that point, over the control's window and no other.
bool pointerOnto(const QWidget& control, QPoint local)
{
    const QWidget& window = *control.window();
    QPoint last(-1, -1);
    int steady = 0;
    return waitFor(
        [&] {
            const QPoint point = onScreen(control, local);
            steady = point == last ? steady + 1 : 0;
            last = point;
            if (steady < 5) {
                QTest::qWait(25);
                return false;
            }
            moveMouseTo(point);
            auto pointer = owned(xcb_query_pointer_reply(connection(), xcb_query_pointer(connection(), rootWindow()), nullptr));
            return pointer && QPoint(pointer->root_x, pointer->root_y) == point
                   && pointer->child == frameOf(clientWindow(window)) && onScreen(control, local) == point;
        },
        3000);
}

// Calls the handler once for each modal window that opens while it lives.
class ModalWatch final : public QObject {
public:
    explicit ModalWatch(std::function<void(QWidget*)> handler) : m_handler(std::move(handler))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != m_last && modal->isVisible()) {
                m_last = modal;
                m_handler(modal);
            } else if (!modal) {
                m_last = nullptr;
            }
        });
        m_timer.start(20);
    }

private:
    std::function<void(QWidget*)> m_handler;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

// A virtual X server of one test's own, for what ends the server or leaves something behind on it
// (a clipboard manager sets the root window's X resources): the shared desktop stays as it was.
class OwnXServer {
public:
    OwnXServer()
    {
        // Other test programs start X servers of their own on this machine at the same time: a display
        // far from the usual numbers, not held by a running server, and taken only once it answers as
        // the one started here (its screen size).
        const int first = 400 + static_cast<int>(QRandomGenerator::global()->bounded(400));
        for (int n = first; n < first + 10 && m_display.isEmpty(); ++n)
            if (!start(n))
                stop();
    }
    ~OwnXServer() { stop(); }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    const QString& display() const { return m_display; }
    // For a failure's message: whether the server still runs, and what it said.
    QString account()
    {
        return QStringLiteral("Xvfb %1 %2: %3")
            .arg(m_display, m_xvfb.state() == QProcess::Running ? "running" : "ended",
                 QString::fromLocal8Bit(m_xvfb.readAllStandardError()));
    }

    // Ended as a server is ended (it removes its lock and socket itself).
    void stop()
    {
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            if (!m_xvfb.waitForFinished(testing::patient(5000)))
                kill();
        }
        removeWhatItLeft();
    }

    // Killed, as a crashing server ends; what it leaves behind is removed when the object goes.
    void kill()
    {
        if (m_xvfb.state() == QProcess::NotRunning)
            return;
        m_xvfb.kill();
        m_xvfb.waitForFinished(testing::patient(5000));
    }

    // For a process on this server: the X platform, and a session-bus address that leads nowhere,
    // so that no session bus is started on its behalf and outlives the test.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return environment;
    }

private:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 1016;

    // A lock file whose server still runs, or a socket without a lock. A lock left by a server that was
    // killed is no hindrance: Xvfb itself removes it (and the socket) and takes the display.
    static bool inUse(int number)
    {
        QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(number));
        if (!lock.open(QIODevice::ReadOnly))
            return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number));
        const auto holder = static_cast<pid_t>(lock.readAll().trimmed().toLongLong());
        return holder > 0 && (::kill(holder, 0) == 0 || errno == EPERM);
    }

    // A killed server's lock file and socket, once it has ended: only while the lock still names it.
    void removeWhatItLeft()
    {
        if (m_number < 0 || m_xvfb.state() != QProcess::NotRunning)
            return;
        QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(m_number));
        if (lock.open(QIODevice::ReadOnly) && lock.readAll().trimmed().toLongLong() == m_pid) {
            lock.close();
            lock.remove();
            QFile::remove(QStringLiteral("/tmp/.X11-unix/X%1").arg(m_number));
        }
        m_number = -1;
    }

    bool start(int number)
    {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        if (inUse(number))
            return false;
        const QString display = QStringLiteral(":%1").arg(number);
        // -noreset: the probe below and every question about a selection are clients that come and
        // go; without it the server resets whenever the last of them leaves and turns away whoever
        // connects in that moment (the clipboard manager, once, on a busy machine).
        endsWithTheTest(m_xvfb);
        m_xvfb.start(QStringLiteral("Xvfb"), {display, "-screen", "0", QStringLiteral("%1x%2x24").arg(kWidth).arg(kHeight),
                                              "-nolisten", "tcp", "-noreset"});
        if (!m_xvfb.waitForStarted(testing::patient(5000)))
            return false;
        m_number = number;
        m_pid = m_xvfb.processId();
        if (!waitFor([&] { return QFileInfo::exists(socket) || m_xvfb.state() != QProcess::Running; }, 10000)
            || m_xvfb.state() != QProcess::Running)
            return false;
        xcb_connection_t* probe = xcb_connect(display.toLatin1().constData(), nullptr);
        bool answers = !xcb_connection_has_error(probe);
        if (answers) {
            const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(probe)).data;
            answers = screen->width_in_pixels == kWidth && screen->height_in_pixels == kHeight;
        }
        xcb_disconnect(probe);
        if (answers)
            m_display = display;
        return answers;
    }

    QProcess m_xvfb;
    QString m_display;
    int m_number = -1;
    qint64 m_pid = 0;
};

// The owner of a selection on another X server than the test's own, asked over a connection of its own.
xcb_window_t selectionOwner(const QString& display, const char* selection)
{
    xcb_connection_t* other = xcb_connect(display.toLatin1().constData(), nullptr);
    xcb_window_t owner = XCB_WINDOW_NONE;
    if (!xcb_connection_has_error(other)) {
        auto atom = owned(xcb_intern_atom_reply(
            other, xcb_intern_atom(other, 0, static_cast<std::uint16_t>(std::strlen(selection)), selection), nullptr));
        if (atom) {
            auto reply = owned(xcb_get_selection_owner_reply(other, xcb_get_selection_owner(other, atom->atom), nullptr));
            owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
        }
    }
    xcb_disconnect(other);
    return owner;
}

// The process of the window the window manager has made active (its _NET_WM_PID); 0 for none.
qint64 activeWindowPid()
{
    const std::vector<std::uint32_t> active = property32(rootWindow(), "_NET_ACTIVE_WINDOW");
    if (active.empty() || active[0] == XCB_WINDOW_NONE)
        return 0;
    const std::vector<std::uint32_t> pid = property32(active[0], "_NET_WM_PID");
    return pid.empty() ? 0 : pid[0];
}

// The window manager has handled every event the X server gave it before this call: it answers a
// window's request for its frame extents (a window of the test's own, never mapped), and it handles
// its events in their order. The window stays as long as the test program: one that goes right after
// the answer is another window the window manager may still be taking on.
bool windowManagerCaughtUp()
{
    xcb_connection_t* x = connection();
    static const xcb_window_t probe = [x] {
        const xcb_window_t window = xcb_generate_id(x);
        xcb_create_window(x, XCB_COPY_FROM_PARENT, window, rootWindow(), -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return window;
    }();
    xcb_delete_property(x, probe, atom("_NET_FRAME_EXTENTS"));
    askWindowManager(probe, "_NET_REQUEST_FRAME_EXTENTS", {0, 0, 0, 0, 0});
    return waitFor([&] { return property32(probe, "_NET_FRAME_EXTENTS").size() == 4; }, 3000);
}

// A program of the test on the shared desktop ended by force, as a crash ends it, though not in the
// moment it has been made active. Then Qt gives the active window a window for its user time, and
// the window manager starts to watch that one: mutter does that without guarding against it being
// gone already, and dies of the X error (BadWindow) when the program ended in between. So the
// program's window for its user time is waited for, and the window manager then caught up with.
void endProgram(QProcess& program)
{
    const auto supported = [](const char* name) {
        const std::vector<std::uint32_t> atoms = property32(rootWindow(), "_NET_SUPPORTED");
        return std::find(atoms.begin(), atoms.end(), atom(name)) != atoms.end();
    };
    // As Qt does, only where the window manager supports it.
    if (program.state() == QProcess::Running && activeWindowPid() == program.processId()
        && supported("_NET_WM_USER_TIME_WINDOW")) {
        (void)waitFor(
            [] {
                const std::vector<std::uint32_t> active = property32(rootWindow(), "_NET_ACTIVE_WINDOW");
                return !active.empty() && !property32(active[0], "_NET_WM_USER_TIME_WINDOW").empty();
            },
            2000);
        if (supported("_NET_REQUEST_FRAME_EXTENTS"))
            (void)windowManagerCaughtUp();
    }
    program.kill();
    program.waitForFinished(testing::patient(5000));
}

// Every name under the folder, its subfolders' contents included, hidden ones too.
QStringList everythingIn(const QString& folder)
{
    QStringList names;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        names << QDir(folder).relativeFilePath(entries.next());
    names.sort();
    return names;
}

// The processes (pid and name) whose environment holds the entry, as every process has that a
// process started with it started in turn.
QStringList processesMarked(const QString& entry)
{
    QStringList marked;
    const QByteArray wanted = entry.toLocal8Bit();
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environment.open(QIODevice::ReadOnly) || !environment.readAll().split('\0').contains(wanted))
            continue;
        QFile name(QStringLiteral("/proc/%1/comm").arg(pid));
        marked << pid + u' ' + (name.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(name.readAll()).trimmed() : QString());
    }
    return marked;
}

// This test program again, as one of its child roles (see main), on the given server.
struct Child {
    Child(const OwnXServer& server, const QStringList& arguments, QProcessEnvironment environment = {})
    {
        process.setProcessEnvironment(environment.isEmpty() ? server.environment() : environment);
        endsWithTheTest(process);
        process.start(QCoreApplication::applicationFilePath(), arguments);
    }
    // Whether it says word on its output within the bound (it goes on running); a program that has
    // ended says no more.
    bool says(const char* word, int milliseconds)
    {
        (void)waitFor(
            [&] {
                m_said += process.readAllStandardOutput();
                return m_said.contains(word) || process.state() == QProcess::NotRunning;
            },
            milliseconds);
        m_said += process.readAllStandardOutput();
        return m_said.contains(word);
    }
    // For a failure's message: whether it still runs or how it ended, and what it said.
    QString account()
    {
        const QString how = process.state() != QProcess::NotRunning ? QStringLiteral("running")
                            : process.exitStatus() == QProcess::CrashExit
                                ? QStringLiteral("killed by a signal")
                                : QStringLiteral("ended with %1").arg(process.exitCode());
        return QStringLiteral("the program %1; its output: '%2'; its error output: '%3'")
            .arg(how, QString::fromLocal8Bit(m_said + process.readAllStandardOutput()),
                 QString::fromLocal8Bit(process.readAllStandardError()));
    }
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(testing::patient(5000));
        }
    }
    QProcess process;

private:
    QByteArray m_said;
};

// The program with its own Qt dialogs, on the real clock. The calibration makes each paced step
// wait a few milliseconds, so a mode-a run lasts long enough to be watched.
struct Rig : testing::ProgramRig {
    Rig() : ProgramRig(testing::RigOptions{.ownDialogs = true, .realClock = true}) { measuredDTT = 0.01; }
};

using testing::control;
using testing::describe;

bool aboveBackdrop(const Rig& rig, const QWidget& window)
{
    const int backdrop = stackingIndex(rig.program.backdrop());
    return backdrop >= 0 && backdrop < stackingIndex(window);
}

// Above the backdrop, and still there once the window manager has had time for whatever it does
// (a quarter of a second of the same stacking).
bool staysAboveBackdrop(const Rig& rig, const QWidget& window)
{
    std::vector<xcb_window_t> last;
    int steady = 0;
    return waitFor(
        [&] {
            const std::vector<xcb_window_t> now = stacking();
            steady = now == last && aboveBackdrop(rig, window) ? steady + 1 : 0;
            last = now;
            QTest::qWait(25);
            return steady >= 10;
        },
        4000);
}

// A point of the backdrop that no window above it covers (the program's own, the other program, a
// desktop's panels and docks), so that a click there reaches the backdrop itself and not, say, a
// panel's launcher; the lowest such point, below the program's windows. None: (-1, -1).
// The screen rectangles of the windows shown above the backdrop; none when it is not stacked at all.
std::optional<std::vector<QRect>> windowsAbove(const QWidget& backdrop)
{
    const std::vector<xcb_window_t> order = stacking();
    const auto at = std::find(order.begin(), order.end(), frameOf(clientWindow(backdrop)));
    if (at == order.end())
        return std::nullopt;
    std::vector<QRect> above;
    for (auto window = at + 1; window != order.end(); ++window) {
        auto attributes = owned(xcb_get_window_attributes_reply(
            connection(), xcb_get_window_attributes(connection(), *window), nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            above.push_back(screenRect(*window));
    }
    return above;
}

QPoint uncoveredPointOf(const QWidget& backdrop)
{
    const std::optional<std::vector<QRect>> windows = windowsAbove(backdrop);
    if (!windows)
        return {-1, -1};
    const std::vector<QRect>& above = *windows;
    const QRect area = outerFrame(backdrop) & QGuiApplication::primaryScreen()->availableGeometry();
    for (int y = area.bottom() - 10; y > area.top(); y -= 20)
        for (int x = area.left() + 10; x < area.right(); x += 20)
            if (std::none_of(above.begin(), above.end(), [&](const QRect& r) { return r.contains(x, y); }))
                return {x, y};
    return {-1, -1};
}

// Where the screen shows the backdrop (no window above it covers it, nor its shadow where a
// compositing window manager draws one), the pixels that differ from the backdrop's own picture of
// itself (QWidget::grab), described; empty when every one is the same.
QString backdropPixelsOff(QWidget& backdrop)
{
    constexpr int kShadow = 96; // KWin's reach some 60 pixels
    const std::optional<std::vector<QRect>> above = windowsAbove(backdrop);
    if (!above)
        return QStringLiteral("the backdrop is not stacked");
    const QImage screen = screenPixels();
    const QPixmap grabbed = backdrop.grab();
    const QImage own = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    const double ratio = grabbed.devicePixelRatio();
    const QPoint origin = backdrop.mapToGlobal(QPoint(0, 0));
    const QRect area = QRect(origin, backdrop.size()) & QRect(QPoint(0, 0), screen.size() / ratio);
    int shown = 0;
    int off = 0;
    QString first;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (std::any_of(above->begin(), above->end(),
                            [&](const QRect& r) { return r.adjusted(-kShadow, -kShadow, kShadow, kShadow).contains(x, y); }))
                continue;
            ++shown;
            const QRgb onScreen = screen.pixel(QPoint(x, y) * ratio);
            const QRgb painted = own.pixel((QPoint(x, y) - origin) * ratio);
            if (onScreen != painted && off++ == 0)
                first = QStringLiteral("at %1,%2 the screen shows %3, the backdrop paints %4")
                            .arg(x).arg(y).arg(onScreen, 8, 16, QLatin1Char('0')).arg(painted, 8, 16, QLatin1Char('0'));
        }
    if (shown == 0)
        return QStringLiteral("no pixel of the backdrop is uncovered");
    return off == 0 ? QString() : QStringLiteral("%1 of %2 pixels differ; %3").arg(off).arg(shown).arg(first);
}

// A click on the backdrop, where nothing covers it.
bool clickBackdrop(const QWidget& backdrop)
{
    const QPoint free = uncoveredPointOf(backdrop);
    if (free.x() < 0)
        return false;
    xdotool({"mousemove", QString::number(free.x()), QString::number(free.y()), "click", "1"});
    return true;
}

// The program's windows a task bar lists: those the window manager manages, not left out of the task
// bar and not transient for another window (task bars show such a window with its parent's entry).
int taskBarEntries()
{
    int entries = 0;
    for (const std::uint32_t id : property32(rootWindow(), "_NET_CLIENT_LIST")) {
        if (!QWidget::find(id))
            continue;
        QStringList states;
        for (const std::uint32_t state : property32(id, "_NET_WM_STATE"))
            states << atomName(state);
        if (!states.contains("_NET_WM_STATE_SKIP_TASKBAR") && property32(id, "WM_TRANSIENT_FOR").empty())
            ++entries;
    }
    return entries;
}

bool becomesActive(const QWidget& window)
{
    return waitFor([&] { return QApplication::activeWindow() == &window; }, 4000);
}

// The window manager of the fixture (openbox, mutter, kwin, plasma, xfwm4, icewm) and its directory.
QString& windowManager()
{
    static QString name;
    return name;
}

QString& serverDir()
{
    static QString dir;
    return dir;
}

// Whether the fixture's window manager still runs: the window it announced itself by on the root
// window goes with its connection to the X server, however it ended.
bool windowManagerRuns()
{
    const std::vector<std::uint32_t> check = property32(rootWindow(), "_NET_SUPPORTING_WM_CHECK");
    if (check.empty())
        return false;
    xcb_generic_error_t* error = nullptr;
    auto attributes = owned(
        xcb_get_window_attributes_reply(connection(), xcb_get_window_attributes(connection(), check[0]), &error));
    std::free(error);
    return attributes != nullptr;
}

// The failure once the window manager has gone, in place of the checks' own (a desktop without its
// window manager fails them all): when it went and, the first time, the last lines of its log, where
// a window manager that died says why.
QString windowManagerGone(const char* when)
{
    static bool said = false;
    if (std::exchange(said, true))
        return QStringLiteral("the window manager (%1) is gone, as said above").arg(windowManager());
    QFile log(serverDir() + QStringLiteral("/wm.log"));
    QStringList lines;
    if (log.open(QIODevice::ReadOnly))
        lines = QString::fromLocal8Bit(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    lines = lines.mid(std::max<qsizetype>(0, lines.size() - 12));
    return QStringLiteral("the window manager (%1) is no longer running %2; the last lines of %3:\n%4")
        .arg(windowManager(), QLatin1String(when), log.fileName(), lines.join(u'\n'));
}

// The screen's pixels in a rectangle once they have stopped changing (a window manager redraws a
// title bar a little after the title changed).
QImage steadyPixels(const QRect& area)
{
    QImage last;
    QImage now;
    int same = 0;
    (void)waitFor(
        [&] {
            QTest::qWait(50);
            now = screenPixels().copy(area);
            same = now == last ? same + 1 : 0;
            last = now;
            return same >= 3;
        },
        3000);
    return now;
}

// How wide the window manager writes the window's title, in its own title font: the columns of the
// title bar that differ from the same bar with a blank title. Whatever the window manager draws
// around the title (buttons, gradients, where it centres it) is the same in both and drops out.
int titleInkWidth(QWidget& window)
{
    const QRect frame = outerFrame(window);
    const QRect bar(frame.left(), frame.top(), frame.width(), clientArea(window).top() - frame.top());
    if (bar.height() <= 0) {
        qWarning("%s: no title bar above the client area", qPrintable(window.windowTitle()));
        return -1;
    }
    const QString title = window.windowTitle();
    // Read again while the bar changes between the readings for another reason (the window manager
    // redrawing it as the focus moves, a busy one late): the titled bar must look the same before
    // and after.
    QElapsedTimer clock;
    clock.start();
    int unchanged = 0, changed = 0;
    while (!clock.hasExpired(testing::patient(16000))) {
        const QImage titled = steadyPixels(bar);
        window.setWindowTitle(QStringLiteral(" "));
        // A bar that has not changed yet is no blank bar: no width is read from it.
        const bool redrawn = waitFor([&] { return screenPixels().copy(bar) != titled; }, 2000);
        const QImage blank = steadyPixels(bar);
        window.setWindowTitle(title);
        (void)waitFor([&] { return screenPixels().copy(bar) != blank; }, 2000);
        if (!redrawn) {
            ++unchanged;
            continue;
        }
        if (steadyPixels(bar) != titled) {
            ++changed;
            continue;
        }
        int first = -1, last = -1;
        for (int x = 0; x < bar.width(); ++x)
            for (int y = 0; y < bar.height(); ++y)
                // Ink, not a shade redrawn a little differently.
                if (std::abs(qGray(titled.pixel(x, y)) - qGray(blank.pixel(x, y))) > 40) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return first < 0 ? 0 : last - first + 1;
    }
    qWarning("%s: the bar stayed as it was at a blank title %d times, looked otherwise after it %d times",
             qPrintable(title), unchanged, changed);
    return -1;
}

// The same title on a window far wider than it: written whole.
int wholeTitleWidth(const QString& title)
{
    QWidget wide(nullptr, Qt::Window);
    wide.setWindowTitle(title);
    wide.resize(1000, 200);
    wide.show();
    // Active, as the dialog was, and staying so while both bars are read.
    wide.activateWindow();
    if (!waitFramed(wide)) {
        qWarning("the wide window was not framed");
        return -1;
    }
    if (!QTest::qWaitForWindowActive(&wide, testing::patient(5000))) {
        qWarning("the wide window did not become active");
        return -1;
    }
    return titleInkWidth(wide);
}

// Every piece of the help text is drawn on rows of its own: count the bands of rows that hold text.
int textBands(const QImage& screen, const QRect& area)
{
    int bands = 0;
    bool inBand = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool ink = false;
        for (int x = area.left(); x <= area.right() && !ink; ++x)
            ink = qGray(screen.pixel(x, y)) < 100;
        if (ink && !inBand)
            ++bands;
        inBand = ink;
    }
    return bands;
}

// Words of Qt's own English texts that show in standard buttons and the edit menus of text boxes.
const QRegularExpression kEnglish(
    QStringLiteral("\\b(Undo|Redo|Cut|Copy|Paste|Delete|Select All|Scroll|Left edge|Right edge|Page left|"
                   "Page right|Cancel|Close|Apply|Yes|No|Insert Unicode|Top|Bottom)\\b"));

QStringList textsOf(QWidget* window)
{
    QStringList texts{window->windowTitle()};
    for (auto* button : window->findChildren<QAbstractButton*>())
        texts << button->text();
    for (auto* label : window->findChildren<QLabel*>())
        texts << label->text();
    for (auto* action : window->findChildren<QAction*>())
        texts << action->text();
    return texts;
}

// Another program open on the desktop, as a teacher has: an xterm, all green, at the top left, until
// the test ends.
class OtherProgram {
public:
    static constexpr QPoint kInside{200, 120};
    static constexpr QRgb kGreen = qRgb(0, 200, 0);
    static constexpr const char* kTitle = "Anderes Programm";

    OtherProgram()
    {
        endsWithTheTest(m_process);
        m_process.start(QStringLiteral("xterm"),
                        {"-T", kTitle, "-bg", "rgb:00/c8/00", "-fg", "rgb:00/c8/00", "-cr", "rgb:00/c8/00",
                         "-geometry", "60x20+40+40", "-e", "sleep", "600"});
    }
    ~OtherProgram()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // Mapped and on top (the green alone may be left on the screen by an xterm of the test before,
    // where nothing paints the root window).
    bool shown()
    {
        const auto mapped = [this] {
            const xcb_window_t id = window();
            auto attributes = owned(xcb_get_window_attributes_reply(
                connection(), xcb_get_window_attributes(connection(), id), nullptr));
            return id != XCB_WINDOW_NONE && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        };
        if (m_process.waitForStarted() && waitFor([&] { return mapped() && onTop(); }, 5000))
            return true;
        qWarning("the other program is not shown (its window %x, %s): %s", window(), mapped() ? "mapped" : "not mapped",
                 qPrintable(whatIsOnTop()));
        return false;
    }
    static bool onTop() { return screenPixels().pixel(kInside) == kGreen; }
    // On top within the bound of a wait; if not, it says what is.
    static bool comesOnTop()
    {
        if (waitFor(onTop, 3000))
            return true;
        qWarning("the other program is not on top: %s", qPrintable(whatIsOnTop()));
        return false;
    }
    // The colour where the other program is shown, the window with the focus as the window manager
    // and the X server have it, and the windows from the top down.
    static QString whatIsOnTop()
    {
        const auto name = [](std::uint32_t window) {
            return QStringLiteral("%1 '%2'").arg(window, 0, 16).arg(textProperty(window, "WM_NAME"));
        };
        const std::vector<std::uint32_t> active = property32(rootWindow(), "_NET_ACTIVE_WINDOW");
        auto focus = owned(xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr));
        QStringList order;
        const std::vector<std::uint32_t> stacked = property32(rootWindow(), "_NET_CLIENT_LIST_STACKING");
        for (auto window = stacked.rbegin(); window != stacked.rend(); ++window)
            order << name(*window);
        return QStringLiteral("%1 at (%2, %3); active %4, X focus %5; stacking from the top: %6")
            .arg(QColor(screenPixels().pixel(kInside)).name())
            .arg(kInside.x())
            .arg(kInside.y())
            .arg(active.empty() ? QStringLiteral("none") : name(active[0]), focus ? name(focus->focus) : QStringLiteral("?"),
                 order.join(QStringLiteral(", ")));
    }
    // Its window, by the window manager's list of the windows it manages (none while it has none):
    // this xterm's own, not one that a test ended by force left on the desktop.
    xcb_window_t window() const
    {
        for (const std::uint32_t id : property32(rootWindow(), "_NET_CLIENT_LIST")) {
            const std::vector<std::uint32_t> pid = property32(id, "_NET_WM_PID");
            if (textProperty(id, "WM_NAME") == QLatin1String(kTitle) && !pid.empty() && pid[0] == m_process.processId())
                return id;
        }
        return XCB_WINDOW_NONE;
    }
    // Brought to the front the way a task bar does it (the caller waits for it to show).
    void activate() const { askWindowManager(window(), "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0, 0, 0}); }

private:
    QProcess m_process;
};

// Brought to the front by a click on its task-bar entry: the task bar asks the window manager to
// activate it (source 2, as a pager or task bar).
void activateFromTaskBar(const QWidget& window)
{
    xdotool({"windowactivate", QString::number(window.winId())});
}

// The backdrop shown, directly beneath the window in the window manager's stacking and over every
// other program's window (the other program's pixels covered by the gradient, where it is shown), and
// still so after a quarter of a second of the same stacking.
bool coveredBeneath(const Rig& rig, const QWidget& window)
{
    const xcb_window_t backdrop = clientWindow(rig.program.backdrop());
    const auto rightNow = [&] {
        const std::vector<std::uint32_t> order = property32(rootWindow(), "_NET_CLIENT_LIST_STACKING");
        const auto at = std::find(order.begin(), order.end(), backdrop);
        if (!shownNormally(rig.program.backdrop()) || at == order.end() || at + 1 == order.end()
            || *(at + 1) != clientWindow(window))
            return false;
        const QRgb shown = screenPixels().pixel(OtherProgram::kInside);
        return qBlue(shown) > 200 && qRed(shown) < 60 && qGreen(shown) < 60;
    };
    int steady = 0;
    const bool covered = waitFor(
        [&] {
            steady = rightNow() ? steady + 1 : 0;
            QTest::qWait(25);
            return steady >= 10;
        },
        5000);
    if (!covered) {
        QStringList order;
        for (const std::uint32_t id : property32(rootWindow(), "_NET_CLIENT_LIST_STACKING")) {
            const QWidget* own = QWidget::find(id);
            order << (own ? own->objectName() : QString::number(id, 16));
        }
        const std::vector<std::uint32_t> state = property32(backdrop, "WM_STATE");
        const std::vector<std::uint32_t> showing = property32(rootWindow(), "_NET_SHOWING_DESKTOP");
        qWarning("stacking bottom to top: %s; backdrop %s (WM_STATE %d, showing the desktop: %d)",
                 qPrintable(order.join(u' ')), shownNormally(rig.program.backdrop()) ? "shown" : "not shown",
                 state.empty() ? -1 : static_cast<int>(state[0]), showing.empty() ? -1 : static_cast<int>(showing[0]));
    }
    return covered;
}

} // namespace

class X11Test : public QObject {
    Q_OBJECT
private slots:
    // Every check here needs the fixture's window manager: once it has died, each test says that,
    // with what it wrote last, rather than fail a check for what a desktop without one looks like.
    void initTestCase() { QVERIFY2(windowManagerRuns(), qPrintable(windowManagerGone("at the start of this test program"))); }
    void init() { QVERIFY2(windowManagerRuns(), qPrintable(windowManagerGone("at the start of this test"))); }
    void cleanup() { QVERIFY2(windowManagerRuns(), qPrintable(windowManagerGone("since this test began"))); }

    // The menu and the simulation window centred by their outer frames; each dialog's outer frame at
    // 4100, 6500 twips, above the simulation window, on the screen, its title written whole in the
    // window manager's title font, and no maximising offered.
    void framesAndPlaces()
    {
        struct Seen {
            QString title;
            QRect frame;
            int titleWidth = -1;
            bool aboveSimulation = false;
            QStringList actions;
        };
        std::vector<Seen> seen;
        {
            Rig rig;
            rig.program.start();
            QVERIFY(waitFramed(rig.program.menu()));
            // Centred again once the window manager has framed it, where it frames after the mapping.
            const auto centred = [](const QWidget& window) {
                return waitFor([&] { return centredOnScreen(outerFrame(window)); }, 3000);
            };
            QVERIFY2(centred(rig.program.menu()), "menu");

            rig.program.menu().cmda()->click();
            SimWindow* sim = rig.program.simulation();
            QVERIFY(sim && waitFramed(*sim));
            QVERIFY2(centred(*sim), "simulation window");
            // The projector action's scale leaves this much room for the frame.
            const QSize frame = outerFrame(*sim).size() - clientArea(*sim).size();
            QVERIFY2(frame.width() <= kFrameAllowanceWidth && frame.height() <= kFrameAllowanceHeight,
                     qPrintable(QStringLiteral("frame %1 x %2").arg(frame.width()).arg(frame.height())));
            // The frame the window manager says before the program starts (what the projector action
            // reckons with) is the one it draws.
            // The program waits half a second for that answer at its start and reckons with the
            // largest frame without it; a busy window manager answers later: asked until it does.
            std::optional<QMargins> announced;
            (void)waitFor([&] { return (announced = x11FrameBeforeMapping()).has_value(); }, 3000);
            const QRect outer = outerFrame(*sim);
            const QRect client = clientArea(*sim);
            const QMargins drawn(client.left() - outer.left(), client.top() - outer.top(),
                                 outer.right() - client.right(), outer.bottom() - client.bottom());
            QVERIFY2(announced, "the window manager told no frame");
            QVERIFY2(*announced == drawn,
                         qPrintable(QStringLiteral("announced %1 %2 %3 %4, drawn %5 %6 %7 %8")
                                        .arg(announced->left()).arg(announced->top()).arg(announced->right())
                                        .arg(announced->bottom()).arg(drawn.left()).arg(drawn.top())
                                        .arg(drawn.right()).arg(drawn.bottom())));

            const QPoint wanted(UnitMapping::twipsToPixels(4100), UnitMapping::twipsToPixels(6500));
            ModalWatch watch([&](QWidget* modal) {
                auto* input = qobject_cast<QInputDialog*>(modal);
                (void)waitFor([&] { return outerFrame(*modal).topLeft() == wanted; }, 3000);
                waitFramed(*modal);
                Seen dialog{modal->windowTitle(), outerFrame(*modal), titleInkWidth(*modal),
                            stackingIndex(*sim) < stackingIndex(*modal), allowedActions(*modal)};
                seen.push_back(dialog);
                // Ub and Ug answered, the third dialog cancelled: back to the menu.
                if (input && seen.size() < 3) {
                    input->setTextValue(seen.size() == 1 ? QStringLiteral("10.5") : QStringLiteral("2"));
                    input->accept();
                } else {
                    qobject_cast<QDialog*>(modal)->reject();
                }
            });
            control<QPushButton>(sim, "cmdStart")->click();
        }

        // The same titles on a window of their own, the program gone (nothing covers them).
        QCOMPARE(seen.size(), std::size_t{3});
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        for (const Seen& dialog : seen) {
            const char* which = qPrintable(dialog.title);
            QVERIFY2(dialog.frame.topLeft() == QPoint(273, 433),
                     qPrintable(QStringLiteral("%1 at %2, %3").arg(dialog.title).arg(dialog.frame.left()).arg(dialog.frame.top())));
            QVERIFY2(screen.contains(dialog.frame), which);
            QVERIFY2(dialog.aboveSimulation, which);
            QVERIFY2(!dialog.actions.contains("_NET_WM_ACTION_MAXIMIZE_HORZ")
                         && !dialog.actions.contains("_NET_WM_ACTION_MAXIMIZE_VERT"),
                     qPrintable(dialog.title + QStringLiteral(": ") + dialog.actions.join(u' ')));
            const int whole = wholeTitleWidth(dialog.title);
            QVERIFY2(whole > 0 && std::abs(dialog.titleWidth - whole) <= 2,
                     qPrintable(QStringLiteral("%1: title %2 px wide, whole %3").arg(dialog.title).arg(dialog.titleWidth).arg(whole)));
        }
    }

    // The menu and the simulation window, each time they are shown: the window manager is told to
    // draw a title bar and a border and nothing else, and offers no maximising. A window minimised all
    // the same (openbox draws its minimise button whatever it is told) comes straight back, above the
    // backdrop, also together with a modal dialog minimised with it.
    void titleOnlyFrames()
    {
        enum : std::uint32_t { kFunctionsGiven = 1, kDecorationsGiven = 2 };
        enum : std::uint32_t { kFunctionMove = 4, kFunctionMinimise = 8, kFunctionMaximise = 16, kFunctionClose = 32 };
        enum : std::uint32_t { kDecorAll = 1, kDecorBorder = 2, kDecorTitle = 8, kDecorMenu = 16,
                               kDecorMinimise = 32, kDecorMaximise = 64 };
        Rig rig;
        const auto check = [&](QWidget& window, const char* when) {
            QVERIFY2(waitFramed(window), when);
            const std::vector<std::uint32_t> hints = property32(clientWindow(window), "_MOTIF_WM_HINTS");
            QVERIFY2(hints.size() >= 3, when);
            QVERIFY2((hints[0] & (kFunctionsGiven | kDecorationsGiven)) == (kFunctionsGiven | kDecorationsGiven), when);
            QVERIFY2(hints[1] & kFunctionMove, when);
            QVERIFY2(!(hints[1] & (kFunctionMinimise | kFunctionMaximise | kFunctionClose)), when);
            QVERIFY2((hints[2] & (kDecorBorder | kDecorTitle)) == (kDecorBorder | kDecorTitle), when);
            QVERIFY2(!(hints[2] & (kDecorAll | kDecorMenu | kDecorMinimise | kDecorMaximise)), when);

            const QStringList actions = allowedActions(window);
            QVERIFY2(actions.contains("_NET_WM_ACTION_MOVE"), when);
            QVERIFY2(!actions.contains("_NET_WM_ACTION_MAXIMIZE_HORZ") && !actions.contains("_NET_WM_ACTION_MAXIMIZE_VERT"),
                     qPrintable(actions.join(' ')));

            minimise(window);
            QVERIFY2(waitFor([&] { return shownNormally(window) && !window.isMinimized(); }, 3000), when);
            QVERIFY2(stackingIndex(rig.program.backdrop()) < stackingIndex(window), when);
        };
        rig.program.start();
        check(rig.program.menu(), "menu, first load");
        rig.program.menu().cmda()->click();
        SimWindow* sim = rig.program.simulation();
        QVERIFY(sim);
        check(*sim, "simulation window");

        bool dialogBack = false, simBack = false;
        ModalWatch watch([&](QWidget* modal) {
            waitFramed(*modal);
            minimise(*modal);
            dialogBack = waitFor([&] { return shownNormally(*modal); }, 3000);
            simBack = shownNormally(*sim);
            qobject_cast<QDialog*>(modal)->reject(); // leaves to the menu
        });
        control<QPushButton>(sim, "cmdStart")->click();
        QVERIFY(dialogBack);
        QVERIFY(simBack);
        check(rig.program.menu(), "menu, second load");
    }

    // The help box: every piece on its own line, the box on the screen, one button.
    void helpBox()
    {
        Rig rig;
        SimWindow* sim = rig.openMode(0);
        QVERIFY(sim && waitFramed(*sim));
        int bands = -1;
        int buttons = 0;
        QRect frame;
        ModalWatch watch([&](QWidget* modal) {
            waitFramed(*modal);
            frame = outerFrame(*modal);
            auto* text = modal->findChild<QLabel*>();
            if (text) {
                // Once the screen shows the text whole and stays so: as many bands as Qt's own
                // drawing of that part of the box has (a busy machine puts it on the screen late, a
                // part at a time).
                const QRect client = clientArea(*modal);
                const QRect area = QRect(onScreen(*text, {0, 0}), text->size()).intersected(client);
                QImage shown;
                (void)waitFor(
                    [&] {
                        const QImage drawn = modal->grab(area.translated(-client.topLeft())).toImage();
                        shown = steadyPixels(area);
                        return textBands(shown, shown.rect()) > 0
                               && textBands(shown, shown.rect()) == textBands(drawn, drawn.rect());
                    },
                    5000);
                bands = textBands(shown, shown.rect());
            }
            buttons = static_cast<int>(modal->findChildren<QAbstractButton*>().size());
            qobject_cast<QDialog*>(modal)->accept();
        });
        control<QPushButton>(sim, "cmdtext")->click();
        QCOMPARE(bands, 12);
        QCOMPARE(buttons, 1);
        QVERIFY(QGuiApplication::primaryScreen()->geometry().contains(frame));
    }

    // At each menu load the gradient covers another program's window that was open before; a click on
    // the backdrop leaves the program's own window above it; the program has one task-bar entry, the
    // backdrop none; switching to the other program still brings it to the front.
    void backdrop()
    {
        OtherProgram other;
        QVERIFY(other.shown());
        const QPoint insideOther = OtherProgram::kInside;

        Rig rig;
        const auto gradientAtLoad = [&](const char* when) {
            QVERIFY(waitFramed(rig.program.menu()));
            const auto gradientShown = [&] {
                const QRgb shown = screenPixels().pixel(insideOther);
                return qBlue(shown) > 200 && qRed(shown) < 60 && qGreen(shown) < 60;
            };
            QVERIFY2(waitFor(gradientShown, 3000), when);
            QVERIFY2(stackingIndex(rig.program.backdrop()) < stackingIndex(rig.program.menu()), when);
        };
        rig.program.start();
        gradientAtLoad("first load");
        QCOMPARE(taskBarEntries(), 1);

        // Clicking the gradient: the menu stays above the backdrop (once the window manager and the
        // program have done what the click brings about, before the user turns to the other program).
        QVERIFY(clickBackdrop(rig.program.backdrop()));
        QVERIFY(desktopSettles());
        QVERIFY(stackingIndex(rig.program.backdrop()) < stackingIndex(rig.program.menu()));

        // Switching to the other program brings it to the front, over the backdrop.
        other.activate();
        QVERIFY(OtherProgram::comesOnTop());

        // Back at the menu after a visit to the simulation window: over the other program again.
        rig.program.menu().cmda()->click();
        QVERIFY(waitFramed(*rig.program.simulation()));
        QCOMPARE(taskBarEntries(), 1);
        other.activate();
        QVERIFY(OtherProgram::comesOnTop());
        control<QPushButton>(rig.program.simulation(), "cmdNeu")->click();
        gradientAtLoad("second load");
        // What the screen shows of it is its own picture, pixel for pixel, wherever it is uncovered
        // (on X11 the server fills it in).
        QString off;
        QVERIFY2(waitFor([&] { return (off = backdropPixelsOff(rig.program.backdrop())).isEmpty(); }, 3000),
                 qPrintable(off));

        QStringList states;
        for (const std::uint32_t state : property32(clientWindow(rig.program.backdrop()), "_NET_WM_STATE"))
            states << atomName(state);
        QVERIFY2(states.contains("_NET_WM_STATE_SKIP_TASKBAR"), qPrintable(states.join(u' ')));
        // Covering the other program was no request the window manager refused.
        QVERIFY2(!states.contains("_NET_WM_STATE_DEMANDS_ATTENTION"), qPrintable(states.join(u' ')));
        // The whole work area, whatever the window manager keeps for its panels.
        const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(outerFrame(rig.program.backdrop()).contains(workArea),
                 qPrintable(describe(outerFrame(rig.program.backdrop())) + QStringLiteral(" over ") + describe(workArea)));
        // No part of it off screen, where a window manager places a window below its top panel (the
        // program's answer to that place takes the window manager a round trip).
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        waitFor([&] { return screen.contains(outerFrame(rig.program.backdrop())); }, 3000);
        QVERIFY2(screen.contains(outerFrame(rig.program.backdrop())),
                 qPrintable(describe(outerFrame(rig.program.backdrop())) + QStringLiteral(" on ") + describe(screen)));

    }

    // Alt+Tab, pressed on the keyboard, from the menu and from the simulation window to the other
    // program and back: the program's window never goes under the backdrop, and the second press
    // brings it back to the front with the keyboard focus.
    void switchingWindows()
    {
        OtherProgram other;
        QVERIFY(other.shown());
        Rig rig;
        const auto switchAwayAndBack = [&](QWidget& window, const char* which) {
            QVERIFY2(waitFramed(window), which);
            window.activateWindow();
            QVERIFY2(becomesActive(window), which);
            const auto away = [&] { return QApplication::activeWindow() != &window && !activeInX(window); };
            QVERIFY2(switchWindowsUntil(away), which);
            // And stays away: a program that takes the focus back at once (its own activation when it
            // is left) keeps the user from the other program.
            int steady = 0;
            QVERIFY2(waitFor(
                         [&] {
                             steady = away() ? steady + 1 : 0;
                             QTest::qWait(25);
                             return steady >= 20;
                         },
                         4000),
                     which);
            QVERIFY2(staysAboveBackdrop(rig, window), which);
            QVERIFY2(switchWindowsUntil([&] { return QApplication::activeWindow() == &window; }), which);
            QVERIFY2(becomesActive(window), which);
            QVERIFY2(staysAboveBackdrop(rig, window), which);
        };
        rig.program.start();
        switchAwayAndBack(rig.program.menu(), "menu");
        rig.program.menu().cmda()->click();
        SimWindow* sim = rig.program.simulation();
        QVERIFY(sim);
        switchAwayAndBack(*sim, "simulation window");
    }

    // Whatever takes the user away from the program and back (Alt+Tab, a task-bar click, a pager's
    // desktop switch and click, wmctrl, "show desktop", minimising every window, the program bringing
    // itself to the front), once one of the program's windows is active again the backdrop is shown
    // and directly beneath it, over the other program; the menu and the simulation window alike.
    void backdropAfterLeaving_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("simulation");
        for (const char* action :
             {"Alt+Tab", "task bar", "wmctrl -a", "pager", "show desktop", "minimise all", "brought to the front"}) {
            QTest::addRow("menu, %s", action) << QString::fromLatin1(action) << false;
            QTest::addRow("simulation window, %s", action) << QString::fromLatin1(action) << true;
        }
    }
    void backdropAfterLeaving()
    {
        QFETCH(QString, action);
        QFETCH(bool, simulation);
        OtherProgram other;
        QVERIFY(other.shown());
        Rig rig;
        rig.program.start();
        // Chosen once the menu is there, as a user chooses (a menu hidden before the window manager
        // has taken it would be mapped by the window manager all the same).
        QVERIFY(waitFramed(rig.program.menu()));
        if (simulation)
            rig.program.menu().cmda()->click();
        QWidget* window = simulation ? static_cast<QWidget*>(rig.program.simulation()) : &rig.program.menu();
        QVERIFY(window && waitFramed(*window));
        window->activateWindow();
        QVERIFY(becomesActive(*window));
        QVERIFY(coveredBeneath(rig, *window));

        const QString id = QString::number(window->winId());
        if (action == u"Alt+Tab") {
            QVERIFY(switchWindowsUntil([&] { return QApplication::activeWindow() != window && OtherProgram::onTop(); }));
            QVERIFY(switchWindowsUntil([&] { return QApplication::activeWindow() == window; }));
        } else if (action == u"task bar" || action == u"wmctrl -a") {
            other.activate();
            QVERIFY(OtherProgram::comesOnTop());
            if (action == u"task bar")
                activateFromTaskBar(*window);
            else
                QProcess::execute(QStringLiteral("wmctrl"), {"-i", "-a", id});
        } else if (action == u"pager") {
            // To another desktop and back by the pager's thumbnail of the program's window.
            other.activate();
            QVERIFY(OtherProgram::comesOnTop());
            const auto rootValue = [](const char* name) {
                const std::vector<std::uint32_t> value = property32(rootWindow(), name);
                return value.empty() ? -1 : static_cast<int>(value[0]);
            };
            if (rootValue("_NET_NUMBER_OF_DESKTOPS") < 2)
                QProcess::execute(QStringLiteral("wmctrl"), {"-n", "2"});
            QVERIFY(waitFor([&] { return rootValue("_NET_NUMBER_OF_DESKTOPS") >= 2; }, 3000));
            QProcess::execute(QStringLiteral("wmctrl"), {"-s", "1"});
            QVERIFY(waitFor([&] { return rootValue("_NET_CURRENT_DESKTOP") == 1; }, 3000));
            QProcess::execute(QStringLiteral("wmctrl"), {"-s", "0"});
            QVERIFY(waitFor([&] { return rootValue("_NET_CURRENT_DESKTOP") == 0; }, 3000));
            activateFromTaskBar(*window);
        } else if (action == u"show desktop") {
            QProcess::execute(QStringLiteral("wmctrl"), {"-k", "on"});
            // Taken by the window manager: the mode on, or the window hidden.
            QVERIFY(waitFor(
                [&] {
                    const std::vector<std::uint32_t> showing = property32(rootWindow(), "_NET_SHOWING_DESKTOP");
                    return (!showing.empty() && showing[0] == 1) || !shownNormally(*window);
                },
                3000));
            activateFromTaskBar(*window);
        } else if (action == u"brought to the front") {
            // As the program brings itself to the front when it is asked to (a second start).
            other.activate();
            QVERIFY(OtherProgram::comesOnTop());
            QVERIFY(waitFor([&] { return QApplication::activeWindow() != window; }, 3000));
            rig.program.bringToFront();
        } else if (action == u"minimise all") {
            // As a task bar's "minimise all": every window it lists.
            for (const std::uint32_t client : property32(rootWindow(), "_NET_CLIENT_LIST")) {
                QStringList states;
                for (const std::uint32_t state : property32(client, "_NET_WM_STATE"))
                    states << atomName(state);
                if (!states.contains("_NET_WM_STATE_SKIP_TASKBAR"))
                    xdotool({"windowminimize", QString::number(client)});
            }
            activateFromTaskBar(*window);
        }
        QVERIFY2(becomesActive(*window), qPrintable(action));
        QVERIFY2(coveredBeneath(rig, *window), qPrintable(action));
    }

    // What the window manager offers to send a window down (its layer "always on bottom", a lower
    // button or key, a pager's lower) and a click on the backdrop: the menu, the simulation window
    // and a dialog stay above the backdrop, the simulation window under its dialog too.
    void stackingActions()
    {
        OtherProgram other;
        QVERIFY(other.shown());
        Rig rig;
        const auto sendDown = [&](QWidget& window, const QString& which) {
            const auto check = [&](const char* action, const std::function<void()>& act) {
                act();
                const QString what = which + QStringLiteral(", ") + QLatin1String(action);
                QVERIFY2(staysAboveBackdrop(rig, window), qPrintable(what));
            };
            QVERIFY(waitFramed(window));
            check("bottom layer", [&] { putInBottomLayer(window); });
            check("lowered", [&] { lowerToBottom(window); });
            if (windowManager() == QLatin1String("icewm")) // its Lower button's key
                check("Alt+F3", [&] {
                    window.activateWindow();
                    becomesActive(window);
                    pressKeys("alt+F3");
                });
            check("click on the backdrop", [&] { QVERIFY(clickBackdrop(rig.program.backdrop())); });
        };
        rig.program.start();
        sendDown(rig.program.menu(), QStringLiteral("menu"));
        rig.program.menu().cmda()->click();
        SimWindow* sim = rig.program.simulation();
        QVERIFY(sim);
        sendDown(*sim, QStringLiteral("simulation window"));

        bool dialogSeen = false;
        ModalWatch watch([&](QWidget* modal) {
            dialogSeen = true;
            // Closed whatever the checks find, or the Start click would never return.
            const auto close = qScopeGuard([&] { qobject_cast<QDialog*>(modal)->reject(); });
            sendDown(*modal, QStringLiteral("dialog"));
            QVERIFY2(staysAboveBackdrop(rig, *sim), "simulation window under its dialog");
            QVERIFY2(stackingIndex(*sim) < stackingIndex(*modal), "dialog above the simulation window");
        });
        control<QPushButton>(sim, "cmdStart")->click();
        QVERIFY(dialogSeen);
    }

    // One X screen of two monitors (a laptop's 1920 x 1080 and, to its right, a projector's
    // 1280 x 1024), the pointer on the projector at the start: the backdrop covers that monitor and no
    // more, the menu and the simulation window are centred on it, a dialog is at its place from its
    // corner; the projector action takes its work area (1.5; the whole screen's would give 1.75), and a
    // factor set by hand that does not fit is lowered to it, with a word on the error output.
    void onePointersMonitor()
    {
        const QRect projector(1920, 0, 1280, 1024);
        QCOMPARE(QGuiApplication::screens().size(), qsizetype{2});
        moveMouseTo(projector.center());
        const auto centredOn = [](const QRect& frame, const QRect& monitor) {
            return std::abs(frame.center().x() - monitor.center().x()) <= 1
                   && std::abs(frame.center().y() - monitor.center().y()) <= 1;
        };
        {
            Rig rig;
            rig.program.start();
            QVERIFY(waitFramed(rig.program.menu()));
            const auto backdropOnProjector = [&] {
                const QRect backdrop = outerFrame(rig.program.backdrop());
                return projector.contains(backdrop) && backdrop.width() == projector.width();
            };
            QVERIFY2(waitFor(backdropOnProjector, 3000), qPrintable(describe(outerFrame(rig.program.backdrop()))));
            QVERIFY2(waitFor([&] { return centredOn(outerFrame(rig.program.menu()), projector); }, 3000),
                     qPrintable(describe(outerFrame(rig.program.menu()))));
            rig.program.menu().cmda()->click();
            SimWindow* sim = rig.program.simulation();
            QVERIFY(sim && waitFramed(*sim));
            QVERIFY2(waitFor([&] { return centredOn(outerFrame(*sim), projector); }, 3000),
                     qPrintable(describe(outerFrame(*sim))));
            const QPoint wanted = projector.topLeft()
                                  + QPoint(UnitMapping::twipsToPixels(4100), UnitMapping::twipsToPixels(6500));
            QRect dialog;
            ModalWatch watch([&](QWidget* modal) {
                (void)waitFor([&] { return outerFrame(*modal).topLeft() == wanted; }, 3000);
                dialog = outerFrame(*modal);
                qobject_cast<QDialog*>(modal)->reject();
            });
            control<QPushButton>(sim, "cmdStart")->click();
            QVERIFY2(dialog.topLeft() == wanted, qPrintable(describe(dialog)));
        }

        // The program as the menu entry starts it: the menu's size tells the factor (500 x 289 at 1).
        const auto started = [&](const QStringList& variables, QByteArray* said) {
            QProcess program;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
            for (const QString& variable : variables)
                environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
            program.setProcessEnvironment(environment);
            endsWithTheTest(program);
            program.start(QStringLiteral(TAMREL_PROGRAM), {});
            QRect menu;
            const bool shown = waitFor(
                [&] {
                    QProcess search;
                    search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^Tamrel-Quisbo-Experiment$"});
                    search.waitForFinished();
                    const QByteArray id = search.readAllStandardOutput().trimmed();
                    if (id.isEmpty())
                        return false;
                    // Centred is the frame, as the window manager draws it; the factor shows in
                    // the client area's size.
                    const xcb_window_t window = id.split('\n').first().toUInt();
                    menu = screenRect(window);
                    return centredOn(screenRect(frameOf(window)), projector) && menu.width() > 500;
                },
                20000);
            program.kill();
            program.waitForFinished();
            *said = program.readAllStandardError();
            return shown ? menu.size() : QSize();
        };
        QByteArray said;
        QCOMPARE(started({QStringLiteral("TAMREL_PROJECTOR=1")}, &said), QSize(750, 434));
        QCOMPARE(started({QStringLiteral("QT_SCALE_FACTOR=2")}, &said), QSize(750, 434));
        QVERIFY2(said.contains("QT_SCALE_FACTOR=2") && said.contains("1.5"), said.constData());
    }

    // During a mode-a run: a right click on the scroll bar opens nothing and the run goes on; while
    // the left button is held on the slider the run stands still, and it goes on after the release.
    void speedScrollBar()
    {
        Rig rig;
        SimWindow* sim = rig.openMode(0);
        QVERIFY(sim && waitFramed(*sim));
        auto* speed = control<QScrollBar>(sim, "hsbSpeed");
        QStyleOptionSlider option;
        option.initFrom(speed);
        option.orientation = Qt::Horizontal;
        option.minimum = speed->minimum();
        option.maximum = speed->maximum();
        option.sliderPosition = speed->value();
        option.sliderValue = speed->value();
        option.pageStep = speed->pageStep();
        option.singleStep = speed->singleStep();
        const QRect slider = speed->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, speed);
        const QPoint onSlider = onScreen(*speed, slider.center());

        const StartController& controller = sim->controller();
        const auto position = [&] { return QPointF(controller.run().X, controller.run().Y); };
        bool goesOnAfterRightClick = false, menuOpened = false, standsWhileHeld = false,
             goesOnAfterRelease = false;
        QPointer<SimWindow> window = sim;
        ModalWatch answers([](QWidget* modal) {
            if (auto* input = qobject_cast<QInputDialog*>(modal)) {
                const QString title = input->windowTitle();
                input->setTextValue(title.contains("Ub") ? "10.5" : title.contains("Ug") ? "2" : ".3");
                input->accept();
            }
        });
        // Driven from a timer that fires inside the Start handler's pumps: no step may wait there,
        // or the run could not go on; each tick looks at the run and takes the next step when due.
        int step = 0;
        QPointF mark;
        QElapsedTimer since;
        const auto next = [&] {
            ++step;
            mark = position();
            since.start();
        };
        // A menu would hold its own event loop until it is closed: one that opens is noted and closed.
        QTimer popupCloser;
        connect(&popupCloser, &QTimer::timeout, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                menuOpened = true;
                popup->close();
            }
        });
        popupCloser.start(300);
        QTimer driver;
        connect(&driver, &QTimer::timeout, [&] {
            switch (step) {
            case 0: // the run has begun
                if (controller.run().X > 10)
                    next();
                break;
            case 1:
                moveMouseTo(onSlider);
                xdotool({"click", "3"});
                next();
                break;
            case 2:
                goesOnAfterRightClick = position() != mark;
                if (goesOnAfterRightClick || since.hasExpired(2000)) {
                    xdotool({"mousedown", "1"});
                    next();
                }
                break;
            case 3: // the press has been taken; from here on nothing may move
                if (since.hasExpired(200))
                    next();
                break;
            case 4:
                if (since.hasExpired(500)) {
                    standsWhileHeld = position() == mark;
                    xdotool({"mouseup", "1"});
                    next();
                }
                break;
            case 5:
                goesOnAfterRelease = position() != mark;
                if (goesOnAfterRelease || since.hasExpired(2000)) {
                    next();
                    if (window)
                        control<QPushButton>(window, "cmdNeu")->click();
                }
                break;
            }
        });
        driver.start(20);
        control<QPushButton>(sim, "cmdStart")->click();
        QVERIFY(!menuOpened);
        QVERIFY(goesOnAfterRightClick);
        QVERIFY(standsWhileHeld);
        QVERIFY(goesOnAfterRelease);
    }

    // Held on the speed bar, the space bar halts until the key is up on the X server: a release that
    // comes unmarked as a repeat while the key is still down (keys a screen reader has seen first can
    // come so, late and out of step) does not end the halt; the key's own release does.
    void spaceHeldOnTheSpeedBar()
    {
        Rig rig;
        SimWindow* sim = rig.openMode(0);
        QVERIFY(sim && waitFramed(*sim));
        sim->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sim, testing::patient(5000)));
        auto* speed = control<SpeedScrollBar>(sim, "hsbSpeed");
        speed->setFocus(Qt::TabFocusReason);
        QVERIFY(waitFor([&] { return speed->hasFocus(); }, 5000));
        struct KeyCodeWatch final : QObject {
            quint32 code = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::KeyPress)
                    code = static_cast<QKeyEvent*>(event)->nativeScanCode();
                return false;
            }
        } watch;
        speed->installEventFilter(&watch);
        xdotool({"keydown", "space"});
        auto keyUp = qScopeGuard([] { xdotool({"keyup", "space"}); });
        QVERIFY(waitFor([&] { return speed->held(); }, 5000));
        QVERIFY(watch.code != 0);
        QKeyEvent unmarked(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, watch.code, 0x20, 0,
                           QStringLiteral(" "), false);
        QCoreApplication::sendEvent(speed, &unmarked);
        QVERIFY(speed->held());
        keyUp.dismiss();
        xdotool({"keyup", "space"});
        QVERIFY(waitFor([&] { return !speed->held(); }, 5000));
    }

    // No English word in any window, dialog or menu the program opens, Qt's own included.
    void germanOnly()
    {
        Rig rig;
        QStringList seen;
        rig.program.start();
        QVERIFY(waitFramed(rig.program.menu()));
        seen << textsOf(&rig.program.menu());
        rig.program.menu().cmda()->click();
        SimWindow* sim = rig.program.simulation();
        QVERIFY(sim && waitFramed(*sim));
        seen << textsOf(sim);

        // The edit menus of the text boxes, opened as a user opens them.
        int menus = 0;
        const auto contextMenuOf = [&](QWidget* box) {
            if (!pointerOnto(*box, box->rect().center())) {
                qWarning("the pointer did not get onto %s", qPrintable(box->objectName()));
                return;
            }
            xdotool({"click", "3"});
            if (waitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000)) {
                ++menus;
                seen << textsOf(QApplication::activePopupWidget());
                xdotool({"key", "Escape"});
                // Closed before anything else is clicked (a click while it is open only closes it).
                if (!waitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000))
                    qWarning("the edit menu of %s stayed open", qPrintable(box->objectName()));
            } else {
                qWarning("no edit menu opened on %s", qPrintable(box->objectName()));
            }
        };
        contextMenuOf(control<QTextEdit>(sim, "lblSchnell"));
        contextMenuOf(control<QTextEdit>(sim, "txtFR"));

        ModalWatch watch([&](QWidget* modal) {
            waitFramed(*modal);
            seen << textsOf(modal);
            if (auto* edit = modal->findChild<QLineEdit*>())
                contextMenuOf(edit);
            qobject_cast<QDialog*>(modal)->reject();
        });
        control<QPushButton>(sim, "cmdtext")->click();
        control<QPushButton>(sim, "cmdStart")->click(); // its first dialog, cancelled, leaves to the menu

        QCOMPARE(menus, 3);
        for (const QString& text : seen)
            QVERIFY2(!kEnglish.match(text).hasMatch(), qPrintable(text));
    }

    // A teacher copies the measured values, ends the program and pastes into a worksheet: where a
    // clipboard manager runs, the table and the picture are handed to it as the program ends, and a
    // program started afterwards pastes them as they were copied. The manager is the one of Debian's
    // Xfce desktop (xfsettingsd), on a server of this test's own, with a session bus of its own.
    void clipboardAfterTheEnd()
    {
        OwnXServer server;
        QVERIFY2(!server.display().isEmpty(), "Xvfb did not start");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcessEnvironment managerEnvironment = server.environment();
        managerEnvironment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        managerEnvironment.insert(QStringLiteral("HOME"), folder.path());
        managerEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path());
        managerEnvironment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        QProcess manager;
        manager.setProcessEnvironment(managerEnvironment);
        // It ends when the server does, and its bus with it.
        endsWithTheTest(manager);
        manager.start(QStringLiteral("dbus-run-session"), {"--", "xfsettingsd", "-D", "--sm-client-disable"});
        QVERIFY2(manager.waitForStarted(), "dbus-run-session or xfsettingsd is missing (tools/deps.sh installs them)");
        QVERIFY2(waitFor([&] { return selectionOwner(server.display(), "CLIPBOARD_MANAGER") != XCB_WINDOW_NONE; },
                                 30000),
                 qPrintable(QStringLiteral("manager %1 on %2: %3 %4")
                                .arg(manager.state() == QProcess::Running ? "running" : "ended")
                                .arg(server.account())
                                .arg(QString::fromLocal8Bit(manager.readAllStandardOutput()))
                                .arg(QString::fromLocal8Bit(manager.readAllStandardError()))));

        Child program(server, {QStringLiteral("--copy-and-end"), folder.path()});
        QVERIFY(program.process.waitForFinished(testing::patient(120000)));
        QVERIFY2(program.process.exitStatus() == QProcess::NormalExit && program.process.exitCode() == 0,
                 program.process.readAllStandardError().constData());

        Child paste(server, {QStringLiteral("--paste"), folder.path()});
        QVERIFY(paste.process.waitForFinished(testing::patient(30000)));
        QCOMPARE(paste.process.exitCode(), 0);
        const auto bytes = [&](const char* name) {
            QFile file(folder.filePath(QLatin1String(name)));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QVERIFY(bytes("copied.txt").startsWith("Ub in V\tUg in V\tSE\tIa\n10.5\t2\t0.3\t"));
        QCOMPARE(bytes("pasted.txt"), bytes("copied.txt"));
        const QImage copied(folder.filePath(QStringLiteral("copied.png")));
        QVERIFY(!copied.isNull());
        QCOMPARE(QImage(folder.filePath(QStringLiteral("pasted.png"))).convertToFormat(QImage::Format_RGB32),
                 copied.convertToFormat(QImage::Format_RGB32));

        server.stop();
        if (!manager.waitForFinished(testing::patient(10000)))
            manager.kill();
    }

    // The X server ends (killed) in the middle of a run: the program ends at once with exit status 1,
    // as a program does whose display is gone, and hangs neither in its run nor in its pumps.
    void killedXServerDuringARun()
    {
        OwnXServer server;
        QVERIFY2(!server.display().isEmpty(), "Xvfb did not start");
        QProcessEnvironment environment = server.environment();
        // Ended from inside its pumps, it leaves its objects as they are: no leak report at that end.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        Child program(server, {QStringLiteral("--run-until-killed")}, environment);
        QVERIFY2(program.says("running", 60000), qPrintable(program.account()));

        server.kill();
        QVERIFY2(program.process.waitForFinished(testing::patient(10000)), "the program did not end with its X server");
        QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.process.exitCode(), 1);
    }

    // SIGTERM (the session ending, kill) and SIGINT (Ctrl+C in the terminal it was started from) end
    // the program at once in every state: no dialog, run or pump holds it.
    void signalsEndItInEveryState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("signal");
        for (const char* state : {"menu", "idle", "dialog", "help", "run", "sweep"}) {
            QTest::addRow("%s, SIGTERM", state) << QString::fromLatin1(state) << SIGTERM;
            QTest::addRow("%s, SIGINT", state) << QString::fromLatin1(state) << SIGINT;
        }
    }
    void signalsEndItInEveryState()
    {
        QFETCH(QString, state);
        QFETCH(int, signal);
        OwnXServer server;
        QVERIFY2(!server.display().isEmpty(), "Xvfb did not start");
        Child program(server, {QStringLiteral("--wait-for-signal"), state});
        QVERIFY2(program.says("ready", 60000), qPrintable(program.account()));

        ::kill(static_cast<pid_t>(program.process.processId()), signal);
        QVERIFY2(program.process.waitForFinished(testing::patient(10000)), "the program did not end at the signal");
    }

    // Limits on open files and on address space (ulimit -n, ulimit -v): below what the program needs
    // it says so and ends at once, with no crash and no hang; a soft limit below a higher hard one it
    // raises; at exactly what it needs a lesson with the save dialog goes through. On a server of
    // its own.
    void lowLimits_data()
    {
        QTest::addColumn<int>("resource");
        QTest::addColumn<qulonglong>("soft");
        QTest::addColumn<qulonglong>("hard");
        QTest::addColumn<QString>("refusal"); // empty: the lesson goes through
        QTest::newRow("ulimit -n 10") << int(RLIMIT_NOFILE) << 10ULL << 10ULL
                                      << QString::fromStdString(texts::startup::tooFewFiles(10));
        QTest::newRow("ulimit -n 63") << int(RLIMIT_NOFILE) << 63ULL << 63ULL
                                      << QString::fromStdString(texts::startup::tooFewFiles(63));
        QTest::newRow("ulimit -n 64") << int(RLIMIT_NOFILE) << 64ULL << 64ULL << QString();
        QTest::newRow("ulimit -S -n 10") << int(RLIMIT_NOFILE) << 10ULL << 4096ULL << QString();
#if !defined(__SANITIZE_ADDRESS__) // the sanitizer's shadow memory needs the address space unlimited
        const auto unlimited = static_cast<qulonglong>(RLIM_INFINITY);
        QTest::newRow("ulimit -v 100000") << int(RLIMIT_AS) << 100000ULL * 1024 << 100000ULL * 1024
                                          << QString::fromStdString(texts::startup::tooLittleMemory(97));
        QTest::newRow("ulimit -v 1048576") << int(RLIMIT_AS) << 1024ULL << 1024ULL << QString();
        QTest::newRow("ulimit -S -v 100000") << int(RLIMIT_AS) << 100000ULL * 1024 << unlimited << QString();
#endif
    }
    void lowLimits()
    {
        QFETCH(int, resource);
        QFETCH(qulonglong, soft);
        QFETCH(qulonglong, hard);
        QFETCH(QString, refusal);
        if (resource == RLIMIT_AS && soft == 1024) // the need, in MiB
            soft = hard = 1024ULL * 1024 * 1024;
        OwnXServer server;
        QVERIFY2(!server.display().isEmpty(), "Xvfb did not start");
        QTemporaryDir pictures;
        QVERIFY(pictures.isValid());
        const QString picture = pictures.filePath(QStringLiteral("Versuch.png"));
        QProcess program;
        program.setProcessEnvironment(server.environment());
        program.setChildProcessModifier([=] {
            const rlimit limit{static_cast<rlim_t>(soft), static_cast<rlim_t>(hard)};
            ::setrlimit(resource, &limit);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL); // as endsWithTheTest
        });
        program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--save-and-end"), picture});
        const auto end = qScopeGuard([&] {
            program.kill();
            program.waitForFinished(testing::patient(5000));
        });
        QVERIFY2(program.waitForFinished(testing::patient(refusal.isEmpty() ? 60000 : 10000)), "the program did not end");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        const QString said = QString::fromUtf8(program.readAllStandardError());
        if (!refusal.isEmpty()) {
            QCOMPARE(program.exitCode(), 1);
            QCOMPARE(said, refusal);
            return;
        }
        QVERIFY2(program.exitCode() == 0, qPrintable(said));
        QVERIFY(!QImage(picture).isNull());
    }

    // A second start (a double click too many) brings the running program's window to the front,
    // over the other program that was active, and ends without a window of its own: while the first
    // shows its menu and while it runs. After the first was killed, a start is the program again.
    void secondStart_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("the menu") << "menu";
        QTest::newRow("during a run") << "run";
        QTest::newRow("the first killed") << "killed";
    }
    void secondStart()
    {
        QFETCH(QString, state);
        OtherProgram other;
        QVERIFY(other.shown());
        QProcess first;
        endsWithTheTest(first);
        first.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--wait-for-signal"), state == u"killed" ? QStringLiteral("menu") : state});
        const auto killFirst = qScopeGuard([&] { endProgram(first); });
        QVERIFY2(waitFor([&] { return first.canReadLine() || first.waitForReadyRead(testing::patient(100)); }, 60000)
                     && first.readLine().startsWith("ready"),
                 first.readAllStandardError().constData());
        const qint64 firstPid = first.processId();
        // The first has come up as a start does (active, the backdrop beneath it) before the other
        // program is brought over it.
        QVERIFY2(waitFor([&] { return activeWindowPid() == firstPid; }, 10000),
                 qPrintable(QStringLiteral("active: %1").arg(activeWindowPid())));
        if (state == u"killed") {
            endProgram(first);
            QCOMPARE(first.state(), QProcess::NotRunning);
        }
        // Again if the first's own raise at its activation comes in late, over the other program.
        QVERIFY(waitFor(
            [&] {
                other.activate();
                return waitFor(OtherProgram::onTop, 1000);
            },
            15000));

        QProcess second;
        endsWithTheTest(second);
        second.start(QStringLiteral(TAMREL_PROGRAM), {});
        const auto killSecond = qScopeGuard([&] { endProgram(second); });
        if (state == u"killed") {
            QVERIFY2(waitFor([&] { return activeWindowPid() == second.processId(); }, 30000),
                     second.readAllStandardError().constData());
            QCOMPARE(second.state(), QProcess::Running);
            return;
        }
        QVERIFY2(second.waitForFinished(testing::patient(20000)), "the second start did not end");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardError().toStdString(), texts::startup::kOtherInFront);
        QVERIFY2(waitFor([&] { return activeWindowPid() == firstPid; }, 5000),
                 qPrintable(QStringLiteral("active: %1").arg(activeWindowPid())));
        // The backdrop over the other program again, beneath the program's window.
        QVERIFY(waitFor([] { return !OtherProgram::onTop(); }, 5000));
        QCOMPARE(first.state(), QProcess::Running);
    }

    // The program writes nothing but the picture the user saves, and leaves nothing running: no
    // settings of the desktop's save dialog and no session bus's address in the home folder, no
    // session bus started for it (the session here has none) that outlives it. On a server of its
    // own; every process started on the program's behalf carries a mark in its environment.
    void nothingButThePicture()
    {
        OwnXServer server;
        QVERIFY2(!server.display().isEmpty(), "Xvfb did not start");
        QTemporaryDir home;
        QTemporaryDir runtime;
        QTemporaryDir pictures;
        QVERIFY(home.isValid() && runtime.isValid() && pictures.isValid());
        QProcessEnvironment environment = server.environment();
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        const QString mark = QStringLiteral("TAMREL_TEST_MARK=%1").arg(QRandomGenerator::global()->generate64());
        environment.insert(mark.section(u'=', 0, 0), mark.section(u'=', 1));
        const QString picture = pictures.filePath(QStringLiteral("Versuch.png"));

        Child program(server, {QStringLiteral("--save-and-end"), picture}, environment);
        QVERIFY2(program.process.waitForFinished(testing::patient(60000)), "the program did not end");
        QVERIFY2(program.process.exitStatus() == QProcess::NormalExit && program.process.exitCode() == 0,
                 program.process.readAllStandardError().constData());
        const QStringList left = processesMarked(mark);
        for (const QString& pid : left)
            ::kill(static_cast<pid_t>(pid.section(u' ', 0, 0).toLongLong()), SIGKILL);

        QVERIFY(!QImage(picture).isNull());
        QCOMPARE(QDir(pictures.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Versuch.png")});
        QCOMPARE(everythingIn(home.path()).join(u", "), QString());
        QCOMPARE(everythingIn(runtime.path()).join(u", "), QString());
        QCOMPARE(left.join(u", "), QString());
    }

    // Where the session offers a Wayland display beside an X display and the user chose no
    // platform, the program comes up on X; a platform the user chose stands.
    void platformChoice_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("onX");
        QTest::newRow("none chosen") << QString() << true;
        QTest::newRow("wayland chosen") << "wayland" << false;
        QTest::newRow("xcb chosen") << "xcb" << true;
    }
    void platformChoice()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, onX);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!chosen.isEmpty())
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), chosen);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), serverDir() + QStringLiteral("/runtime"));
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("tamrel-wayland"));
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        QProcess program;
        program.setProcessEnvironment(environment);
        endsWithTheTest(program);
        program.start(QStringLiteral(TAMREL_PROGRAM), {});
        QVERIFY(program.waitForStarted());
        const auto menuOnX = [] {
            QProcess search;
            search.start(QStringLiteral("xdotool"), {"search", "--name", "^Tamrel-Quisbo-Experiment$"});
            search.waitForFinished();
            return !search.readAllStandardOutput().trimmed().isEmpty();
        };
        const bool appeared = waitFor(menuOnX, 4000);
        const bool running = program.state() == QProcess::Running;
        endProgram(program);
        QVERIFY2(running, program.readAllStandardError().constData());
        QCOMPARE(appeared, onX);
    }
};

namespace {

// A parameter dialog answered with the value it recommends, as typed by the user.
void answerAsRecommended(QInputDialog* input)
{
    const QString title = input->windowTitle();
    input->setTextValue(title.contains("Stufen") ? "1" : title.contains("Ub") ? "10.5" : title.contains("Ug") ? "2" : ".3");
    input->accept();
}

// The program as it is started (its own dialogs, calibration and clock), driven from a timer as a
// user drives it: mode a, the answers 10.5, 2 and .3, the scroll bar moved to speed during the run
// (left where it is for -1); during() at each tick while the run goes on, afterRun() once it is shown. Long clicks are
// posted, so the timer goes on ticking inside the Start handler's pumps.
int driveModeARun(int argc, char** argv, int speed, std::function<void(SimWindow&)> during,
                  std::function<void(Program&, SimWindow&)> afterRun)
{
    return runProgram(argc, argv, [=](Program& program) {
        auto* driver = new QTimer(&program);
        auto step = std::make_shared<int>(0);
        QObject::connect(driver, &QTimer::timeout, &program, [=, &program] {
            if (auto* input = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
                answerAsRecommended(input);
                return;
            }
            SimWindow* sim = program.simulation();
            if (*step == 0 && program.menu().isVisible()) {
                *step = 1;
                QTimer::singleShot(0, program.menu().cmda(), &QPushButton::click);
            } else if (*step == 1 && sim && sim->isVisible()) {
                *step = 2;
                QTimer::singleShot(0, control<QPushButton>(sim, "cmdStart"), &QPushButton::click);
            } else if (*step == 2 && sim && sim->controller().busy()) {
                // Moved as a user moves it once the run goes (the run sets its own pace at its start).
                if (speed >= 0)
                    control<QScrollBar>(sim, "hsbSpeed")->setValue(speed);
                during(*sim);
            } else if (*step == 2 && sim && sim->controller().phase() == Phase::RunShown) {
                *step = 3;
                afterRun(program, *sim);
            }
        });
        driver->start(20);
    });
}

// The clipboard test's program: the measured values copied as the user copies them (the window's
// Ctrl+C), written down for the test, then the program ended through its menu.
int copyAndEnd(int argc, char** argv, const QString& folder)
{
    return driveModeARun(argc, argv, 10, [](SimWindow&) {}, [folder](Program& program, SimWindow& sim) {
        for (QAction* action : sim.actions())
            if (action->shortcuts().contains(QKeySequence(QKeySequence::Copy)))
                action->trigger();
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QFile text(folder + QStringLiteral("/copied.txt"));
        if (copied && text.open(QIODevice::WriteOnly))
            text.write(copied->text().toUtf8());
        if (copied)
            qvariant_cast<QImage>(copied->imageData()).save(folder + QStringLiteral("/copied.png"));
        QTimer::singleShot(0, control<QPushButton>(&sim, "cmdNeu"), &QPushButton::click);
        QTimer::singleShot(200, &program.menu(), [&program] {
            control<QPushButton>(&program.menu(), "CommandEnde")->click();
        });
    });
}

// The signal test's program, brought to one state and left there, said to the test with "ready":
// the menu, the idle simulation window, its first parameter dialog, the help box, a mode-a run, a sweep.
int waitForSignalAt(int argc, char** argv, const QString& state)
{
    return runProgram(argc, argv, [state](Program& program) {
        auto* driver = new QTimer(&program);
        auto step = std::make_shared<int>(0);
        auto said = std::make_shared<bool>(false);
        const auto ready = [said] {
            if (*said)
                return;
            *said = true;
            std::puts("ready");
            std::fflush(stdout);
        };
        QObject::connect(driver, &QTimer::timeout, &program, [=, &program] {
            QWidget* modal = QApplication::activeModalWidget();
            SimWindow* sim = program.simulation();
            if (state == u"menu" && program.menu().isVisible()) {
                ready();
            } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
                if (state == u"dialog") {
                    ready();
                } else {
                    // A sweep at its own speed does not wait between its steps and may be over
                    // before a tick of this timer comes in it (it ticks only where the sweep pumps):
                    // slowed down, as a user slows it to watch, once the sweep has set its speed
                    // (before its first question).
                    if (state == u"sweep" && sim && !input->windowTitle().contains(QStringLiteral("Stufen")))
                        control<QScrollBar>(sim, "hsbSpeed")->setValue(50);
                    answerAsRecommended(input);
                }
            } else if (modal) {
                if (state == u"help")
                    ready();
            } else if (*step == 0 && state != u"menu" && program.menu().isVisible()) {
                *step = 1;
                QTimer::singleShot(0, state == u"sweep" ? program.menu().cmdb() : program.menu().cmda(), &QPushButton::click);
            } else if (*step == 1 && sim && sim->isVisible()) {
                *step = 2;
                if (state == u"idle")
                    ready();
                else
                    QTimer::singleShot(0, control<QPushButton>(sim, state == u"help" ? "cmdtext" : "cmdStart"),
                                       &QPushButton::click);
            } else if (sim && sim->controller().busy() && sim->controller().run().X > 10 &&
                       (state == u"run" || state == u"sweep")) {
                ready();
            }
        });
        driver->start(20);
    });
}

// Another program, started after the first has ended, pasting what the clipboard holds.
int paste(int argc, char** argv, const QString& folder)
{
    QApplication app(argc, argv);
    const QMimeData* pasted = QGuiApplication::clipboard()->mimeData();
    if (!pasted || !pasted->hasText() || !pasted->hasImage())
        return 2;
    QFile text(folder + QStringLiteral("/pasted.txt"));
    if (!text.open(QIODevice::WriteOnly) || text.write(pasted->text().toUtf8()) < 0)
        return 3;
    return qvariant_cast<QImage>(pasted->imageData()).save(folder + QStringLiteral("/pasted.png")) ? 0 : 4;
}

// The killed-server test's program: a run at the default pace, said to the test once it is going.
int runUntilKilled(int argc, char** argv)
{
    return driveModeARun(argc, argv, -1,
                         [said = std::make_shared<bool>(false)](SimWindow& sim) {
                             if (*said || sim.controller().run().X <= 10)
                                 return;
                             *said = true;
                             std::puts("running");
                             std::fflush(stdout);
                         },
                         [](Program&, SimWindow&) { std::_Exit(5); });
}

// The files test's program: the picture saved as a user saves it (the window's Ctrl+S, the name typed
// into the desktop's save dialog, Enter), then the program ended through its menu.
int saveAndEnd(int argc, char** argv, const QString& picture)
{
    return runProgram(argc, argv, [picture](Program& program) {
        auto* driver = new QTimer(&program);
        auto step = std::make_shared<int>(0);
        QObject::connect(driver, &QTimer::timeout, &program, [=, &program] {
            SimWindow* sim = program.simulation();
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                if (*step != 2 || !dialog->isActiveWindow() || !name || name->window() != dialog)
                    return;
                *step = 3;
                name->setText(picture);
                QTest::keyClick(name, Qt::Key_Return);
            } else if (*step == 0 && program.menu().isVisible()) {
                *step = 1;
                QTimer::singleShot(0, program.menu().cmda(), &QPushButton::click);
            } else if (*step == 1 && sim && sim->isVisible()) {
                *step = 2;
                // The window's Ctrl+S, whether or not the window manager has made the window active yet.
                for (QAction* action : sim->actions())
                    if (action->shortcuts().contains(QKeySequence(QKeySequence::Save)))
                        QTimer::singleShot(0, action, &QAction::trigger);
            } else if (*step == 3 && sim && !QApplication::activeModalWidget()) {
                *step = 4;
                QTimer::singleShot(0, control<QPushButton>(sim, "cmdNeu"), &QPushButton::click);
                QTimer::singleShot(200, &program.menu(), [&program] {
                    control<QPushButton>(&program.menu(), "CommandEnde")->click();
                });
            }
        });
        driver->start(20);
    });
}

} // namespace

int main(int argc, char** argv)
{
    // The child roles of the tests on a server of their own take the server from their environment.
    if (argc > 2 && std::strcmp(argv[1], "--copy-and-end") == 0)
        return copyAndEnd(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc > 2 && std::strcmp(argv[1], "--paste") == 0)
        return paste(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc > 1 && std::strcmp(argv[1], "--run-until-killed") == 0)
        return runUntilKilled(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--wait-for-signal") == 0)
        return waitForSignalAt(argc, argv, QString::fromLatin1(argv[2]));
    if (argc > 2 && std::strcmp(argv[1], "--save-and-end") == 0)
        return saveAndEnd(argc, argv, QString::fromLocal8Bit(argv[2]));
    // The desktop of the fixture named in the environment (as CTest sets it), or openbox's.
    const QString server = qEnvironmentVariableIsSet("TAMREL_X11_SERVER_DIR")
                               ? qEnvironmentVariable("TAMREL_X11_SERVER_DIR")
                               : QStringLiteral(TAMREL_X11_DEFAULT_SERVER_DIR);
    const auto read = [&](const char* name) {
        QFile file(server + u'/' + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    };
    if (const QString reason = read("skip"); !reason.isEmpty()) {
        std::printf("SKIP: %s\n", qPrintable(reason));
        return 77;
    }
    const QString display = read("display");
    if (display.isEmpty()) {
        std::fprintf(stderr, "no X server in %s: its fixture (x11_WM_server_start) has not run\n", qPrintable(server));
        return 1;
    }
    // The session the window manager runs in: its bus, its configuration, the desktop's name (which
    // also decides Qt's look, as on that desktop).
    for (const QString& line : read("environment").split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            qputenv(line.left(equals).toLocal8Bit().constData(), line.mid(equals + 1).toLocal8Bit());
    }
    qputenv("DISPLAY", display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    windowManager() = read("wm");
    serverDir() = server;
    // The fonts as the program's start-up sets them, whatever the desktop has installed.
    useOnlyProgramFontFiles();
    QApplication app(argc, argv);
    installFontSubstitutes();
    useProgramFontForQt(kWindowFontPoints);
    installQtGermanTexts();
    X11Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "x11_test.moc"
