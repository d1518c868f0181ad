// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program as a whole: start-up, the way between the menu and the simulation window, and who owns
// what. The backdrop and the menu live for the whole program (the menu's values with them); a
// simulation window is made at each mode choice and discarded when it is left.

#include "menu_state.h"
#include "platform_services.h"
#include "qt_windows.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>
#include <memory>

namespace tamrel {

class BackdropWindow;
class MenuWindow;
class QtDialogs;
class SimWindow;

struct ProgramServices {
    Clock& clock;
    // The one generator of the whole program, from its fixed initial state.
    RandomSource& random;
    // Null: the program's own Qt dialogs, kept above whichever window is in use.
    Dialogs* dialogs = nullptr;
    // Seconds of 100,000 calibration passes; empty: measured on the clock.
    std::function<double()> calibrate = {};
    PrintFunction print = printWindow;
    PictureFileFunction choosePictureFile = askPictureFileName;
};

class Program final : public QObject {
    Q_OBJECT
public:
    explicit Program(ProgramServices services, QObject* parent = nullptr);
    ~Program() override;

    // The first menu load: calibration, the backdrop over the whole screen, the menu on top.
    void start();

    const MenuState& menuState() const { return m_state; }
    BackdropWindow& backdrop() const { return *m_backdrop; }
    MenuWindow& menu() const { return *m_menu; }
    // The current simulation window; null while the menu is in use.
    SimWindow* simulation() const;

    // The window in use at the front, over the backdrop, and active (a dialog the user has to answer
    // above its window): what a second start of the program asks for.
    void bringToFront();

signals:
    // All windows are unloaded; the event loop is to end.
    void finished();

private:
    void openSimulation();
    void returnToMenu();
    void end();

    MenuState m_state;
    ProgramServices m_services;
    std::unique_ptr<QtDialogs> m_ownDialogs;
    Dialogs& m_dialogs;
    // Parent of both other windows, which end with it.
    std::unique_ptr<BackdropWindow> m_backdrop;
    MenuWindow* m_menu;
    QPointer<SimWindow> m_sim;
};

// Whatever Qt shows by itself (standard buttons, the edit menus of text boxes) in German like the rest
// of the program, whatever the user's language. Once, after the application object is made.
void installQtGermanTexts();

// The room a window manager's frame takes around a window, at most, among the desktops the X11 tests
// run (mutter's title bar is the tallest, 37 pixels; IceWM and xfwm4 have the widest borders, 5): the
// frame assumed where the window manager does not say what frame it draws.
inline constexpr int kFrameAllowanceWidth = 16;
inline constexpr int kFrameAllowanceHeight = 40;

// The projector action's scale: the largest quarter step at which the simulation window and its frame
// (both borders, title bar and bottom border) fit a work area of that size (1.75 on 1920 x 1080, 1.25
// on 1280 x 800), never below 1.
double projectorScaleFactor(QSize work, QSize frame);
// A scale factor set by hand, where the simulation window and its frame fit at it; otherwise the
// largest quarter step that fits, never below 1.
double fittingScaleFactor(double wanted, QSize work, QSize frame);

// The program's start-up and event loop, from the Qt application to the end of the program. beforeStart
// sees the program just before its first menu load (the start-up benchmark watches the menu from there).
int runProgram(int& argc, char** argv, const std::function<void(Program&)>& beforeStart = {});

} // namespace tamrel
