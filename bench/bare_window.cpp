// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up reference: the least a Qt Widgets program does to put one window with one line of text
// on the screen, then it quits after the window's first paint, exactly as startup_probe does for the
// program. The text matters: a window without any draws no glyph, so it never loads Qt's font
// database, which every program with a text pays for (more, the more fonts the machine has).

#include "first_paint.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Tamrel-Quisbo-Experiment")));
    tamrel::bench::QuitAfterFirstPaint quit({&window});
    window.show();
    return QApplication::exec();
}
