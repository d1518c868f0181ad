// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own start-up (calibration, backdrop, menu), ending once the menu has been painted over
// the backdrop: the time and memory a user waits for before the first click.

#include "backdrop_window.h"
#include "first_paint.h"
#include "menu_window.h"
#include "program.h"

#include <memory>

int main(int argc, char** argv)
{
    std::unique_ptr<tamrel::bench::QuitAfterFirstPaint> quit;
    return tamrel::runProgram(argc, argv, [&quit](tamrel::Program& program) {
        quit = std::make_unique<tamrel::bench::QuitAfterFirstPaint>(
            std::vector<QWidget*>{&program.backdrop(), &program.menu()});
    });
}
