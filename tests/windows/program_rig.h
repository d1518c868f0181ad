// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole program on the offscreen platform with scripted services: dialogs answered from a queue, a
// calibration that counts its calls, a printer that records what it was given, a save dialog answered
// from a queue of file names. Its options put the program's own parts back in their place: its Qt
// dialogs (answered by a ModalAnswerer), the real printing with its notice, the desktop's save dialog,
// the real clock.

#include "fake_services.h"
#include "image_helpers.h"
#include "qtest_reporting.h"
#include "shown_text.h"
#include "test_screen.h"

#include "backdrop_window.h"
#include "menu_window.h"
#include "program.h"
#include "qt_canvas.h"
#include "qt_clock.h"
#include "qt_fonts.h"
#include "random_source.h"
#include "sim_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <deque>
#include <functional>
#include <source_location>
#include <string>
#include <vector>

namespace tamrel::testing {

// Makes the window the active one, as the window manager would when the user clicks it: window
// shortcuts and keys reach only the active window. False when it did not become active.
inline bool makeActive(QWidget* window)
{
    if (!window)
        return false;
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

struct RigOptions {
    // The program's own Qt dialogs instead of the scripted ones.
    bool ownDialogs = false;
    // The default printer instead of the recording printer.
    bool realPrinter = false;
    // The desktop's save dialog instead of the answers in fileAnswers.
    bool ownSaveDialog = false;
    // The real clock instead of the fixed one: paced steps then wait as long as the calibration asks
    // (set measuredDTT), so a run lasts long enough to be watched from outside.
    bool realClock = false;
};

struct ProgramRig {
    explicit ProgramRig(RigOptions options = {})
        : program(ProgramServices{
              options.realClock ? static_cast<Clock&>(realClock) : clock, random, options.ownDialogs ? nullptr : &dialogs,
              [this] {
                  ++calibrations;
                  return measuredDTT;
              },
              options.realPrinter ? PrintFunction(printWindow) : PrintFunction([this](QWidget& window) {
                  printed.push_back(&window);
                  if (onPrint)
                      onPrint(window);
                  return printResult;
              }),
              options.ownSaveDialog ? PictureFileFunction(askPictureFileName)
                                    : PictureFileFunction([this](QWidget* parent) { return answerSaveDialog(parent); })})
    {
    }

    FixedClock clock;
    QtClock realClock;
    SeededRandom random;
    ScriptedDialogs dialogs;
    int calibrations = 0;
    // So large that a paced step waits no more than one pass: floor(50 / DTT) = 0.
    double measuredDTT = 1000.0;
    // The recording printer's answer, and what it was given.
    PrintResult printResult = PrintResult::Printed;
    std::vector<QWidget*> printed;
    // Runs as the recording printer is given the window.
    std::function<void(QWidget&)> onPrint;
    // The save dialog's answers, in turn (none left, or an empty one: cancelled), and the windows it
    // was asked over. whileSaveDialogOpen runs while the dialog would be open, before it answers.
    std::deque<QString> fileAnswers;
    std::vector<QWidget*> fileDialogParents;
    std::function<void()> whileSaveDialogOpen;

    Program program;
    QSignalSpy finished{&program, &Program::finished};
    QSignalSpy menuLoads{&program.menu(), &MenuWindow::loaded};

    MenuWindow& menu() { return program.menu(); }

    // Start-up, then a click on the mode's button; the new simulation window.
    SimWindow* openMode(int mode)
    {
        if (!program.menu().isVisible())
            program.start();
        (mode == 0 ? menu().cmda() : menu().cmdb())->click();
        return program.simulation();
    }

    // openMode, with the simulation window made the active one; null when it did not become active.
    SimWindow* openActive(int mode)
    {
        SimWindow* sim = openMode(mode);
        return makeActive(sim) ? sim : nullptr;
    }

private:
    QString answerSaveDialog(QWidget* parent)
    {
        fileDialogParents.push_back(parent);
        if (whileSaveDialogOpen)
            whileSaveDialogOpen();
        if (fileAnswers.empty())
            return {};
        const QString answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }
};

// A stand-in for a control that is not there: the failure is reported, and the test goes on with a
// widget of the type it asked for, which belongs to no window, instead of crashing the binary.
template <typename T>
T* missingControl(const char* name, const std::source_location& where)
{
    reportFailure(std::string("no control ") + name, where.file_name(), static_cast<int>(where.line()));
    static T* const standIn = new T;
    return standIn;
}

// The named control of the window, of type T; a missing one fails the test (see missingControl).
template <typename T = QWidget>
T* control(const QWidget* window, const char* name,
           std::source_location where = std::source_location::current())
{
    T* found = window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
    return found ? found : missingControl<T>(name, where);
}

// A key of the window's as the user types it, to whichever control of it has the focus.
inline void typeCtrl(QWidget* window, Qt::Key key)
{
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target && target->window() == window ? target : window, key, Qt::ControlModifier);
}

struct ClipboardContent {
    bool hasText = false;
    QString text;
    QImage image;
};

inline ClipboardContent clipboardContent()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return {};
    return {data->hasText(), data->text(), qvariant_cast<QImage>(data->imageData())};
}

inline void clearClipboard()
{
    QGuiApplication::clipboard()->clear();
}

inline void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs action after the given number of further event pumps: each pump handles the events posted
// before it, so a call that posts itself again is handled once per pump.
inline void afterPumps(int pumps, std::function<void()> action)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [pumps, action = std::move(action)]() mutable {
            if (pumps <= 1)
                action();
            else
                afterPumps(pumps - 1, std::move(action));
        },
        Qt::QueuedConnection);
}

// The window a test meets the program in: the menu, a fresh mode-a simulation window, or one after a
// run with the given answers.
enum class Opened { Menu, Simulation, SimulationAfterRun };

// Opens it and makes it the active one, as the window manager would; null when it did not become
// active.
inline QWidget* openActiveWindow(ProgramRig& rig, Opened window, std::deque<std::string> runAnswers)
{
    if (window == Opened::Menu) {
        rig.program.start();
        return makeActive(&rig.menu()) ? &rig.menu() : nullptr;
    }
    SimWindow* sim = rig.openActive(0);
    if (sim && window == Opened::SimulationAfterRun) {
        rig.dialogs.answers = std::move(runAnswers);
        control<QPushButton>(sim, "cmdStart")->click();
    }
    return sim;
}

} // namespace tamrel::testing
