// SPDX-License-Identifier: GPL-3.0-or-later
// A long school day through the real program: 40 lessons, each five mode-a runs with their values
// copied, back to the menu, one mode-b sweep in 1.5-V steps with its curve copied, back to the menu
// again: 200 runs and 40 sweeps in all, every window made and discarded as in class. After each
// lesson it prints
//
//     day <lesson> <resident KiB> <open descriptors> <X resources>
//
// the last the number of resources the program holds on the X server (windows, pixmaps, graphics
// contexts, fonts and the rest, by the server's own account through its X-Resource extension; 0 where
// there is no X server). A program that keeps something of every visit shows it here as a rise.
// Started by bench_table; runs on its own as well.

#include "answer_queue.h"
#include "menu_window.h"
#include "program.h"
#include "qt_services.h"
#include "random_source.h"
#include "sim_window.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QThreadPool>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

namespace {

using namespace tamrel;

constexpr int kLessons = 40;
constexpr int kRunsPerLesson = 5;
const char* const kRunVolts[kRunsPerLesson] = {"6", "8.5", "10.5", "15", "20"};

long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long openDescriptors()
{
    long count = 0;
    std::error_code failed;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", failed);
         !failed && it != std::filesystem::directory_iterator(); it.increment(failed))
        ++count;
    return count - 1; // the one the listing itself holds open
}

long xResources()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return 0;
    xcb_connection_t* connection = x11->connection();
    const xcb_res_query_client_resources_cookie_t cookie =
        xcb_res_query_client_resources(connection, xcb_get_setup(connection)->resource_id_base);
    std::unique_ptr<xcb_res_query_client_resources_reply_t, decltype(&std::free)> reply(
        xcb_res_query_client_resources_reply(connection, cookie, nullptr), &std::free);
    if (!reply)
        return -1;
    long count = 0;
    for (auto it = xcb_res_query_client_resources_types_iterator(reply.get()); it.rem; xcb_res_type_next(&it))
        count += it.data->count;
    return count;
}

// What the lesson left to be done is done, and Qt's pool of worker threads (which large image
// conversions borrow, each thread with a descriptor of its own) is emptied, so the figures count
// what the program keeps, not how many workers happen to be alive.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
}

void copyValues(SimWindow& sim)
{
    for (QAction* action : sim.actions())
        if (action->shortcuts().contains(QKeySequence(QKeySequence::Copy)))
            action->trigger();
}

void click(QWidget* window, const char* name)
{
    if (auto* button = window->findChild<QPushButton*>(QLatin1String(name)))
        button->click();
}

// One lesson; false when a run or the sweep did not end as it should.
bool lesson(Program& program, bench::AnswerQueue& dialogs)
{
    program.menu().cmda()->click();
    SimWindow* sim = program.simulation();
    if (!sim)
        return false;
    for (const char* UB : kRunVolts) {
        dialogs.answers = {UB, "2", ".3"};
        click(sim, "cmdStart");
        if (sim->controller().phase() != Phase::RunShown)
            return false;
    }
    copyValues(*sim);
    click(sim, "cmdNeu");
    settle();

    program.menu().cmdb()->click();
    sim = program.simulation();
    if (!sim)
        return false;
    dialogs.answers = {"1.5", "2", ".3"};
    click(sim, "cmdStart");
    if (sim->controller().phase() != Phase::CurveShown)
        return false;
    copyValues(*sim);
    click(sim, "cmdNeu");
    settle();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    installFontSubstitutes();

    QtClock clock;
    SeededRandom random;
    bench::AnswerQueue dialogs;
    // A calibration so slow that no step waits: the day is about what stays, not about the pace.
    Program program(ProgramServices{clock, random, &dialogs, [] { return 1000.0; },
                                    [](QWidget&) { return PrintResult::Printed; }});
    program.start();
    settle();
    for (int i = 1; i <= kLessons; ++i) {
        if (!lesson(program, dialogs)) {
            std::fprintf(stderr, "school_day: lesson %d did not end as it should\n", i);
            return 1;
        }
        std::printf("day %d %ld %ld %ld\n", i, residentKiB(), openDescriptors(), xResources());
        std::fflush(stdout);
    }
    return 0;
}
