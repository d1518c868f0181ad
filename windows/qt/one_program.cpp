// SPDX-License-Identifier: GPL-3.0-or-later
#include "one_program.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <sys/socket.h>
#include <unistd.h>

namespace tamrel {

namespace {

constexpr char kAskFront[] = "front\n";
constexpr char kInFront[] = "in front\n";
// A program that is running answers within a pump or two; one that is only just starting has its
// name before its first window, and answers once its event loop runs.
constexpr int kAnswerMilliseconds = 10000;

// Abstract names are seen by every user of the machine: only the program's own user is listened to.
bool sameUser(const QLocalSocket& socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
           && peer.uid == ::getuid();
}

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

OneProgram::~OneProgram() = default;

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

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (m_server->listen(name)) {
        connect(m_server, &QLocalServer::newConnection, this, &OneProgram::answer);
        return Start::First;
    }
    const bool taken = m_server->serverError() == QAbstractSocket::AddressInUseError;
    delete m_server;
    m_server = nullptr;
    if (!taken)
        return Start::Unchecked;

    QLocalSocket other;
    other.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    other.connectToServer(name);
    QElapsedTimer waited;
    waited.start();
    if (!other.waitForConnected(kAnswerMilliseconds) || !sameUser(other))
        return Start::OtherSilent;
    other.write(kAskFront);
    QByteArray said;
    while (!said.contains('\n') && waited.elapsed() < kAnswerMilliseconds
           && other.waitForReadyRead(static_cast<int>(kAnswerMilliseconds - waited.elapsed())))
        said += other.readAll();
    return said == kInFront ? Start::OtherInFront : Start::OtherSilent;
}

void OneProgram::answer()
{
    while (QLocalSocket* asking = m_server->nextPendingConnection()) {
        connect(asking, &QLocalSocket::disconnected, asking, &QObject::deleteLater);
        if (!sameUser(*asking)) {
            asking->abort();
            continue;
        }
        connect(asking, &QLocalSocket::readyRead, this, [this, asking] {
            if (!asking->canReadLine())
                return;
            if (asking->readLine() == kAskFront) {
                emit frontWanted();
                asking->write(kInFront);
            }
            asking->disconnectFromServer();
        });
    }
}

} // namespace tamrel
