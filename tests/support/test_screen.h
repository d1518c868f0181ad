// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one screen every GUI test program draws on, however it is started: alone from a developer's
// shell (with or without an X display, with any scale of the desktop's) or under CTest. Qt's offscreen
// platform, 96 dots per inch, and the device ratio TAMREL_TEST_DPR asks for, 1 unless it is set.

#include <QApplication>
#include <QByteArray>
#include <QTest>

namespace tamrel::testing {

// Before the application is made: Qt reads these once, when it starts.
inline void useTestScreen()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    const QByteArray ratio = qgetenv("TAMREL_TEST_DPR");
    qputenv("QT_SCALE_FACTOR", ratio.isEmpty() ? QByteArray("1") : ratio);
    // A desktop's own scaling would multiply the factor above.
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
    qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
}

} // namespace tamrel::testing

// QTEST_MAIN on the test screen.
#define TAMREL_GUI_TEST_MAIN(TestObject)                                                                  \
    int main(int argc, char** argv)                                                                       \
    {                                                                                                     \
        tamrel::testing::useTestScreen();                                                                 \
        QApplication app(argc, argv);                                                                     \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                          \
        TestObject test;                                                                                  \
        return QTest::qExec(&test, argc, argv);                                                           \
    }
