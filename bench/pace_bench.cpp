// SPDX-License-Identifier: GPL-3.0-or-later
// The pace of region-1 steps through the real program: the menu with its own calibration, mode a, one
// click on Start, the answers 10.5, 2 and .3, and the run at scroll value v on the real window, clock,
// canvas and event pumps: from the paint of one region-1 point to the paint of the next point of the
// same electron. At v = 20 region 1 pumps nothing (its points are shown once the electron is behind
// the grid), so there the intervals are those of the steps themselves.
//
//     pace_bench [quiet | loaded | busy-calibration]
//
// loaded: as many busy processes as this process may use processors run beside the whole measurement;
// busy-calibration: they run only while the menu calibrates, not during the runs. Prints one line per
// scroll value: "pace <v> <median> <p5> <p95> <intervals> <DTT> <shown|stepped>", the three figures
// as ratios of the interval to v / 4000 s, taken between the paints of the points (shown) or, at 20,
// between the steps. Started by bench_table; runs on its own as well.

#include "answer_queue.h"
#include "electron_model.h"
#include "menu_window.h"
#include "pacing.h"
#include "program.h"
#include "qt_services.h"
#include "random_source.h"
#include "sim_window.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

namespace {

using namespace tamrel;
using SteadyClock = std::chrono::steady_clock;

volatile unsigned long g_spin = 0;

// Busy processes, one per processor this process may run on; ended when the object goes.
class BusyProcesses {
public:
    BusyProcesses() = default;
    BusyProcesses(const BusyProcesses&) = delete;
    BusyProcesses& operator=(const BusyProcesses&) = delete;
    ~BusyProcesses() { stop(); }

    static int processors()
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) != 0)
            return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
        return CPU_COUNT(&set);
    }

    void start()
    {
        const pid_t parent = getpid();
        for (int i = processors(); i > 0; --i) {
            const pid_t pid = fork();
            if (pid == 0) {
                // Only plain computing and system calls here: this is a copy of a threaded process.
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (getppid() != parent)
                    _exit(0);
                for (;;)
                    g_spin = g_spin + 1;
            }
            if (pid > 0)
                m_pids.push_back(pid);
        }
    }

    void stop()
    {
        for (const pid_t pid : m_pids)
            kill(pid, SIGKILL);
        for (const pid_t pid : m_pids)
            waitpid(pid, nullptr, 0);
        m_pids.clear();
    }

private:
    std::vector<pid_t> m_pids;
};

// The program's generator, noting each region-1 step: the first draw after the electron has moved (a
// collision draws more at the same place), right after the step's wait. Filtering the canvas's events,
// it also notes when the point of such a step is painted: the pump that follows the step shows it
// (above 20; at 20 region 1 pumps nothing). Paints without a step before them belong to region 2.
// Intervals are taken between consecutive steps of one electron; the window is asked to be left once
// there are enough.
class TimingRandom final : public QObject, public RandomSource {
public:
    float next() override
    {
        if (m_run && m_run->X != m_stepX) {
            const auto now = SteadyClock::now();
            if (m_stepped && m_run->X > m_stepX)
                stepIntervals.push_back(seconds(now - m_stepAt));
            m_stepped = true;
            m_stepAt = now;
            m_stepX = m_run->X;
            m_unshownStep = true;
            if (std::max(stepIntervals.size(), shownIntervals.size()) == m_wanted && m_leave) {
                QPushButton* leave = m_leave;
                QMetaObject::invokeMethod(leave, [leave] { leave->click(); }, Qt::QueuedConnection);
            }
        }
        return m_inner.next();
    }
    void seed(double seconds) override { m_inner.seed(seconds); }

    void watch(const RunRecord& run, QWidget& canvas, std::size_t wanted, QPushButton* leave)
    {
        m_run = &run;
        m_wanted = wanted;
        m_leave = leave;
        m_stepped = m_shown = m_unshownStep = false;
        m_stepX = -1.0;
        stepIntervals.clear();
        shownIntervals.clear();
        canvas.installEventFilter(this);
    }
    void stopWatching() { m_run = nullptr; }

    std::vector<double> stepIntervals;
    std::vector<double> shownIntervals;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_run && event->type() == QEvent::Paint) {
            const auto now = SteadyClock::now();
            if (!m_unshownStep) {
                m_shown = false; // a region-2 point
            } else {
                if (m_shown && m_stepX > m_shownX)
                    shownIntervals.push_back(seconds(now - m_shownAt));
                m_shown = true;
                m_shownAt = now;
                m_shownX = m_stepX;
                m_unshownStep = false;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static double seconds(SteadyClock::duration d) { return std::chrono::duration<double>(d).count(); }

    SeededRandom m_inner;
    const RunRecord* m_run = nullptr;
    std::size_t m_wanted = 0;
    QPushButton* m_leave = nullptr;
    bool m_stepped = false;
    double m_stepX = -1.0;
    SteadyClock::time_point m_stepAt;
    bool m_unshownStep = false;
    bool m_shown = false;
    double m_shownX = -1.0;
    SteadyClock::time_point m_shownAt;
};

double quantile(const std::vector<double>& sorted, double q)
{
    return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5)];
}

} // namespace

int main(int argc, char** argv)
{
    const char* condition = argc > 1 ? argv[1] : "quiet";
    const bool loaded = std::strcmp(condition, "loaded") == 0;
    const bool busyCalibration = std::strcmp(condition, "busy-calibration") == 0;
    if (!loaded && !busyCalibration && std::strcmp(condition, "quiet") != 0) {
        std::fprintf(stderr, "usage: pace_bench [quiet | loaded | busy-calibration]\n");
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    installFontSubstitutes();

    QtClock clock;
    TimingRandom random;
    // After the last answer the scroll bar goes to the measured value (the handler sets 50 after the
    // Ub dialog) and the timing starts.
    tamrel::bench::AnswerQueue dialogs;
    BusyProcesses load;
    Program program(ProgramServices{clock, random, &dialogs, [&] {
                                        if (busyCalibration)
                                            load.start();
                                        const double DTT = measureCalibration(clock);
                                        if (busyCalibration)
                                            load.stop();
                                        return DTT;
                                    }});
    if (loaded)
        load.start();
    program.start();

    constexpr int kSpeeds[] = {20, 50, 100};
    // About six seconds of steps at 100; the 5th and 95th percentiles rest on a dozen intervals each.
    constexpr std::size_t kIntervals = 240;
    int status = 0;
    for (const int v : kSpeeds) {
        program.menu().cmda()->click();
        SimWindow* sim = program.simulation();
        auto* start = sim->findChild<QPushButton*>(QStringLiteral("cmdStart"));
        auto* leave = sim->findChild<QPushButton*>(QStringLiteral("cmdNeu"));
        auto* speed = sim->findChild<QScrollBar*>(QStringLiteral("hsbSpeed"));
        auto* canvas = sim->findChild<QWidget*>(QStringLiteral("canvas"));
        const double DTT = program.menuState().DTT; // the calibration of the menu load before this run
        dialogs.answers = {"10.5", "2", ".3"};
        dialogs.afterLastAnswer = [&, sim, leave, speed, canvas, v] {
            speed->setValue(v);
            random.watch(sim->controller().run(), *canvas, kIntervals, leave);
        };
        start->click();
        random.stopWatching();
        if (program.simulation())
            leave->click(); // the run ended before it had enough steps
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // What the user sees where region 1 shows its points, else the steps themselves.
        const bool shown = !random.shownIntervals.empty();
        std::vector<double> ratios;
        for (const double seconds : shown ? random.shownIntervals : random.stepIntervals)
            ratios.push_back(seconds / (v / 4000.0));
        if (ratios.empty()) {
            std::printf("pace %d none\n", v);
            status = 1;
            continue;
        }
        std::sort(ratios.begin(), ratios.end());
        std::printf("pace %d %.4f %.4f %.4f %zu %.6g %s\n", v, quantile(ratios, 0.5), quantile(ratios, 0.05),
                    quantile(ratios, 0.95), ratios.size(), DTT, shown ? "shown" : "stepped");
        std::fflush(stdout);
    }
    load.stop();
    return status;
}
