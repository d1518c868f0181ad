#include "program.h"

#include "qt_services.h"
#include "random_source.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The program ends through its menu only; hiding the menu for the simulation window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    tamrel::installFontSubstitutes();

    tamrel::QtClock clock;
    tamrel::SeededRandom random;
    tamrel::Program program(tamrel::ProgramServices{clock, random});
    QObject::connect(&program, &tamrel::Program::finished, &app, &QApplication::quit, Qt::QueuedConnection);
    program.start();
    return QApplication::exec();
}
