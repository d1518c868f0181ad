// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One program at a time on a desktop: a second start (a double click too many) brings the running
// program's window to the front and ends, without a window of its own. The running program holds a
// local socket (a plain Unix socket: Qt's own would bring its network library and a dozen more to
// every start) named for the user and the display in the kernel's abstract namespace, which has no
// file: the kernel frees the name when the program ends, however it ends, so a crashed program
// leaves nothing behind that would stop the next start.

#include <QObject>
#include <QString>

class QProcessEnvironment;

namespace tamrel {

class OneProgram final : public QObject {
    Q_OBJECT
public:
    enum class Start {
        // This is the program on the desktop now; a later start asks it for the front (frontWanted).
        First,
        // Another program runs on this desktop and has brought its window to the front.
        OtherInFront,
        // Another program holds the desktop's name but did not answer in time.
        OtherSilent,
        // Not on a desktop one can tell apart (offscreen), or the name could not be had: the program
        // runs without the check.
        Unchecked,
    };

    explicit OneProgram(QObject* parent = nullptr);
    ~OneProgram() override;

    // After the application object is made, before any window: takes the desktop's name or asks
    // the program that holds it.
    Start claim();

signals:
    // A later start asks for the program's window at the front; answered when the slots return.
    void frontWanted();

private:
    void answer();

    // The socket that holds the desktop's name; -1 when this program does not hold it.
    int m_listening = -1;
};

// The name of the desktop a program of the platform plugin `platform` with `environment` runs on:
// two programs share it exactly when they would show their windows on the same screen.
QString desktopName(const QString& platform, const QProcessEnvironment& environment);

} // namespace tamrel
