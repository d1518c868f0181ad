// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up reference: the least a Qt Widgets program does to put one window on the screen, then
// it quits after the window's first paint, exactly as startup_probe does for the program.

#include "first_paint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    tamrel::bench::QuitAfterFirstPaint quit({&window});
    window.show();
    return QApplication::exec();
}
