// SPDX-License-Identifier: GPL-3.0-or-later
// Which starts count as the same desktop: only those that would show their windows on one screen
// may find each other, or a program on one desktop would turn away a start on another.
#include "one_program.h"

#include <QProcessEnvironment>
#include <QTest>

using tamrel::desktopName;

namespace {

// Checks desktopName(), which turns a platform name and a process environment into a string; two
// starts count as being on one desktop when their strings are equal. Each data row describes two
// starts, with environment() building their variables from literals so that the tester's own
// session has no say in the result. sameDesktop() names both and compares the outcome with the
// expected verdict, while a platform without a screen has to give an empty name.
QProcessEnvironment environment(std::initializer_list<std::pair<const char*, const char*>> values)
{
    QProcessEnvironment result;
    for (const auto& [name, value] : values)
        result.insert(QString::fromUtf8(name), QString::fromUtf8(value));
    return result;
}

} // namespace

class OneProgramTest : public QObject {
    Q_OBJECT
private slots:
    void sameDesktop_data()
    {
        QTest::addColumn<QString>("platformA");
        QTest::addColumn<QProcessEnvironment>("environmentA");
        QTest::addColumn<QString>("platformB");
        QTest::addColumn<QProcessEnvironment>("environmentB");
        QTest::addColumn<bool>("same");
        QTest::newRow("X display with and without its screen")
            << "xcb" << environment({{"DISPLAY", ":3"}}) << "xcb" << environment({{"DISPLAY", ":3.0"}}) << true;
        QTest::newRow("two X displays")
            << "xcb" << environment({{"DISPLAY", ":3"}}) << "xcb" << environment({{"DISPLAY", ":4"}}) << false;
        QTest::newRow("one Wayland name in two sessions' runtime folders")
            << "wayland" << environment({{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}})
            << "wayland" << environment({{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", "/tmp/other"}})
            << false;
        // The name "wayland-1" is taken relative to XDG_RUNTIME_DIR and so must equal the full
        // path, which needs no such folder. The platforms differ as well, and that must not
        // separate the two.
        QTest::newRow("a Wayland socket named relatively and by its path")
            << "wayland" << environment({{"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}})
            << "wayland-egl" << environment({{"WAYLAND_DISPLAY", "/run/user/1000/wayland-1"}}) << true;
        QTest::newRow("Wayland's default name")
            << "wayland" << environment({{"XDG_RUNTIME_DIR", "/run/user/1000"}})
            << "wayland" << environment({{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}})
            << true;
    }
    void sameDesktop()
    {
        QFETCH(QString, platformA);
        QFETCH(QProcessEnvironment, environmentA);
        QFETCH(QString, platformB);
        QFETCH(QProcessEnvironment, environmentB);
        QFETCH(bool, same);
        const QString a = desktopName(platformA, environmentA);
        // Ruled out first, since two empty names would be equal and pass the rows that expect the
        // same desktop.
        QVERIFY(!a.isEmpty());
        QCOMPARE(a == desktopName(platformB, environmentB), same);
    }
    void offscreenIsNoDesktop()
    {
        // DISPLAY is set on purpose: the platform decides, not a variable that happens to be
        // there.
        QVERIFY(desktopName(QStringLiteral("offscreen"), environment({{"DISPLAY", ":3"}})).isEmpty());
    }
};

QTEST_APPLESS_MAIN(OneProgramTest)
#include "one_program_test.moc"
