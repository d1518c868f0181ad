// SPDX-License-Identifier: GPL-3.0-or-later
#include "one_program.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSocketNotifier>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace tamrel {

namespace {

constexpr char kAskFront[] = "front\n";
constexpr char kInFront[] = "in front\n";
// A program that is running answers within a pump or two; one that is only just starting has its
// name before its first window, and answers once its event loop runs.
constexpr int kAnswerMilliseconds = 10000;

// A name in the kernel's abstract namespace: a zero byte, then the name, without an end mark.
struct AbstractAddress {
    sockaddr_un address{};
    socklen_t length = 0;
};

AbstractAddress abstractAddress(const QByteArray& name)
{
    AbstractAddress result;
    result.address.sun_family = AF_UNIX;
    const std::size_t size = std::min<std::size_t>(name.size(), sizeof result.address.sun_path - 1);
    std::memcpy(result.address.sun_path + 1, name.constData(), size);
    result.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
    return result;
}

int localSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

// Abstract names are seen by every user of the machine: only the program's own user is listened to.
bool sameUser(int socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// Waits until `socket` is ready for `events` or the deadline has passed.
bool ready(int socket, short events, const QDeadlineTimer& deadline)
{
    pollfd watched{socket, events, 0};
    for (;;) {
        const int waited = ::poll(&watched, 1, static_cast<int>(std::min<qint64>(deadline.remainingTime(), kAnswerMilliseconds)));
        if (waited > 0)
            return true;
        if (waited == 0 || errno != EINTR)
            return false;
    }
}

// Sends all of `text`; false when the other end is gone.
bool sendAll(int socket, const char* text, std::size_t size, const QDeadlineTimer& deadline)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, text, size, MSG_NOSIGNAL);
        if (sent > 0) {
            text += sent;
            size -= static_cast<std::size_t>(sent);
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && errno == EAGAIN && ready(socket, POLLOUT, deadline)) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

// One later start asking, until its line is read and answered (or it goes away).
class Asking final : public QObject {
public:
    Asking(int socket, OneProgram& program)
        : QObject(&program), m_socket(socket), m_notifier(socket, QSocketNotifier::Read, this)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this, &program] {
            char buffer[64];
            const ssize_t got = ::recv(m_socket, buffer, sizeof buffer, 0);
            if (got < 0 && (errno == EAGAIN || errno == EINTR))
                return;
            if (got > 0)
                m_said.append(buffer, got);
            if (got > 0 && !m_said.contains('\n'))
                return;
            m_notifier.setEnabled(false);
            if (m_said == kAskFront) {
                emit program.frontWanted();
                sendAll(m_socket, kInFront, sizeof kInFront - 1, QDeadlineTimer(kAnswerMilliseconds));
            }
            deleteLater();
        });
    }
    ~Asking() override { ::close(m_socket); }

private:
    int m_socket;
    QSocketNotifier m_notifier;
    QByteArray m_said;
};

} // namespace

// The desktop the program is on, as its windows' server names it: X's display without its screen
// number (":0.0" and ":0" are one desktop), or the Wayland display's socket. Empty elsewhere
// (offscreen).
QString desktopName(const QString& platform, const QProcessEnvironment& environment)
{
    if (platform == u"xcb") {
        QString display = environment.value(QStringLiteral("DISPLAY"));
        static const QRegularExpression screen(QStringLiteral("\\.\\d+$"));
        return display.remove(screen);
    }
    if (platform.startsWith(u"wayland")) {
        // A relative name ("wayland-0") is a socket in the session's runtime folder, so two sessions
        // of one user may both call theirs "wayland-0": the folder tells them apart.
        const QString display = environment.value(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
        if (display.startsWith(u'/'))
            return display;
        return environment.value(QStringLiteral("XDG_RUNTIME_DIR")) + u'/' + display;
    }
    return {};
}

OneProgram::OneProgram(QObject* parent) : QObject(parent)
{
}

OneProgram::~OneProgram()
{
    if (m_listening >= 0)
        ::close(m_listening);
}

OneProgram::Start OneProgram::claim()
{
    const QString desktop = desktopName(QGuiApplication::platformName(), QProcessEnvironment::systemEnvironment());
    if (desktop.isEmpty())
        return Start::Unchecked;
    // The desktop by a digest: a socket's path may be longer than a socket's name can be.
    const QString name = QStringLiteral("invalid.schule.tamrel.%1.%2")
                             .arg(::getuid())
                             .arg(QString::fromLatin1(
                                 QCryptographicHash::hash(desktop.toUtf8(), QCryptographicHash::Sha256).toHex().left(32)));
    const AbstractAddress address = abstractAddress(name.toUtf8());

    // The kernel gives a name to one socket at a time, and frees it when that socket's program ends.
    const int listening = localSocket();
    if (listening < 0)
        return Start::Unchecked;
    if (::bind(listening, reinterpret_cast<const sockaddr*>(&address.address), address.length) == 0
        && ::listen(listening, SOMAXCONN) == 0) {
        m_listening = listening;
        auto* incoming = new QSocketNotifier(listening, QSocketNotifier::Read, this);
        connect(incoming, &QSocketNotifier::activated, this, &OneProgram::answer);
        return Start::First;
    }
    const bool taken = errno == EADDRINUSE;
    ::close(listening);
    if (!taken)
        return Start::Unchecked;

    const QDeadlineTimer deadline(kAnswerMilliseconds);
    const int other = localSocket();
    if (other < 0)
        return Start::OtherSilent;
    // A full backlog (a program that holds the name but does not take its callers) refuses for now.
    int connected = -1;
    while ((connected = ::connect(other, reinterpret_cast<const sockaddr*>(&address.address), address.length)) != 0
           && (errno == EAGAIN || errno == EINTR) && !deadline.hasExpired())
        ::usleep(10'000);
    QByteArray said;
    if (connected == 0 && sameUser(other) && sendAll(other, kAskFront, sizeof kAskFront - 1, deadline)) {
        while (!said.contains('\n') && ready(other, POLLIN, deadline)) {
            char buffer[64];
            const ssize_t got = ::recv(other, buffer, sizeof buffer, 0);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
                break;
            if (got > 0)
                said.append(buffer, got);
        }
    }
    ::close(other);
    return said == kInFront ? Start::OtherInFront : Start::OtherSilent;
}

void OneProgram::answer()
{
    for (;;) {
        const int asking = ::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (asking < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (!sameUser(asking)) {
            ::close(asking);
            continue;
        }
        new Asking(asking, *this);
    }
}

} // namespace tamrel
