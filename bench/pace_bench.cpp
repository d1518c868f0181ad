// SPDX-License-Identifier: GPL-3.0-or-later
// The pace of region-1 steps through the real program: the menu with its own calibration, mode a, one
// click on Start, the answers 10.5, 2 and .3, and the run at scroll value v on the real window, clock,
// canvas and event pumps. A point falls due when its step's wait ends (the pump after it hands the
// point to the canvas); the pace is taken from one due point to the next of the same electron. The
// canvas goes to the screen once a frame of the display, so a point is seen up to a frame after it
// fell due: that lag is measured too, from the moment a point fell due to the paint that shows it. At
// v = 20 region 1 pumps nothing (its points are shown once the electron is behind the grid), so there
// only the steps are measured.
//
//     pace_bench [quiet | loaded | loaded-twice | busy-calibration]
//
// loaded: as many busy processes as this process may use processors run beside the whole measurement,
// each in a session of its own as other programs are;
// loaded-twice: twice as many; busy-calibration: one per processor, only while the menu calibrates.
// Prints one line per scroll value:
//
//     pace <v> <median> <p5> <p95> <intervals> <DTT> <lag p95> <lag max> <frame> <late> <wake> <spin> <pump> <queued>
//
// the first three as ratios of the interval to v / 4000 s; the lags (-1 at 20) and the frame in seconds;
// then the intervals longer than 1.25 steps and, for each, what made it late: the wait's pause woke
// after the step's deadline, the wait's last spin lost the processor, or the pump and the drawing since
// the previous step lasted longer than a step; last, of the pauses that woke late, those that spent at
// least half their lateness waiting for a processor, woken but not yet running (the scheduler's count
// of the thread's time on a run queue). Started by bench_table; runs on its own as well.

#include "answer_queue.h"
#include "electron_model.h"
#include "menu_window.h"
#include "pacing.h"
#include "program.h"
#include "qt_clock.h"
#include "qt_services.h"
#include "random_source.h"
#include "sim_window.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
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
#include <fcntl.h>
#include <functional>
#include <vector>

namespace {

using namespace tamrel;
using SteadyClock = std::chrono::steady_clock;

volatile unsigned long g_spin = 0;

// Busy processes, one or more per processor this process may run on; ended when the object goes.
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

    // perProcessor busy processes for each processor.
    void start(int perProcessor)
    {
        const pid_t parent = getpid();
        for (int i = perProcessor * processors(); i > 0; --i) {
            const pid_t pid = fork();
            if (pid == 0) {
                // Only plain computing and system calls here: this is a copy of a threaded process.
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (getppid() != parent)
                    _exit(0);
                // Each the program of a session of its own, as another program on the desktop is (a
                // terminal's, a launcher's): the kernel's session groups then weigh it as such, not as
                // part of the program measured.
                setsid();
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

// The program's clock, noting what each step's wait did: when it started, how long its pause was
// asked to last and when it woke, and the longest the spin after it went between two looks at the
// clock (a spin that lost the processor).
class TimingClock final : public Clock {
public:
    double secondsSinceMidnight() override { return m_inner.secondsSinceMidnight(); }
    double monotonicSeconds() override
    {
        const double now = m_inner.monotonicSeconds();
        if (!m_inWait) {
            m_inWait = true;
            wait = {};
            wait.start = now;
        } else {
            wait.longestSpinGap = std::max(wait.longestSpinGap, now - m_lastLook);
        }
        m_lastLook = now;
        return now;
    }
    void pause(double seconds) override
    {
        // The wait spins its last tenth of a millisecond after the pause (StepPacer).
        wait.deadline = m_lastLook + seconds + 0.1e-3;
        const double queuedBefore = queuedSeconds();
        m_inner.pause(seconds);
        wait.woke = m_inner.monotonicSeconds();
        wait.queued = queuedSeconds() - queuedBefore;
        m_lastLook = wait.woke;
    }
    // The wait since the last step is over.
    void stepTaken() { m_inWait = false; }

    struct Wait {
        double start = 0.0;
        double deadline = 0.0; // 0: no pause
        double woke = 0.0;
        double queued = 0.0; // how long the pause's thread waited for a processor
        double longestSpinGap = 0.0;
    };
    Wait wait;

private:
    // The time the thread that pauses has spent on a run queue so far, woken but not running, from
    // the scheduler's count (the second field of its schedstat, in nanoseconds); 0 where the kernel
    // keeps none. Opened once by that thread, read again from the start at every pause.
    double queuedSeconds()
    {
        if (m_schedstat < 0)
            m_schedstat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        char text[96] = {};
        if (m_schedstat < 0 || ::pread(m_schedstat, text, sizeof text - 1, 0) <= 0)
            return 0.0;
        unsigned long long running = 0, queued = 0;
        return std::sscanf(text, "%llu %llu", &running, &queued) == 2 ? static_cast<double>(queued) / 1e9 : 0.0;
    }

    int m_schedstat = -1;
    QtClock m_inner;
    bool m_inWait = false;
    double m_lastLook = 0.0;
};

// The program's generator, noting each region-1 step: the first draw after the electron has moved (a
// collision draws more at the same place), right after the step's wait, where its point falls due.
// Filtering the canvas's events, it also notes when the canvas is painted: a paint shows every point
// that fell due before it. Intervals are taken between consecutive steps of one electron; the window
// is asked to be left once there are enough.
class TimingRandom final : public QObject, public RandomSource {
public:
    explicit TimingRandom(TimingClock& clock) : m_clock(clock) {}

    float next() override
    {
        if (m_run && m_run->X != m_stepX) {
            const auto now = SteadyClock::now();
            if (m_stepped && m_run->X > m_stepX) {
                const double interval = seconds(now - m_stepAt);
                stepIntervals.push_back(interval);
                noteLate(interval, seconds(now - SteadyClock::time_point{}));
            }
            m_stepped = true;
            m_stepAt = now;
            m_stepX = m_run->X;
            m_unshown.push_back(now);
            if (stepIntervals.size() == m_wanted && m_leave) {
                QPushButton* leave = m_leave;
                QMetaObject::invokeMethod(leave, [leave] { leave->click(); }, Qt::QueuedConnection);
            }
        }
        m_clock.stepTaken();
        return m_inner.next();
    }
    void seed(double seconds) override { m_inner.seed(seconds); }

    void watch(const RunRecord& run, QWidget& canvas, std::size_t wanted, QPushButton* leave, double step)
    {
        m_run = &run;
        m_wanted = wanted;
        m_leave = leave;
        m_step = step;
        m_stepped = false;
        m_stepX = -1.0;
        m_unshown.clear();
        stepIntervals.clear();
        lags.clear();
        late = wokeLate = spunLate = pumpedLong = wokeQueued = 0;
        canvas.installEventFilter(this);
    }
    void stopWatching() { m_run = nullptr; }

    std::vector<double> stepIntervals;
    std::vector<double> lags;
    int late = 0;
    int wokeLate = 0;
    int spunLate = 0;
    int pumpedLong = 0;
    int wokeQueued = 0; // of wokeLate: at least half the lateness on a run queue

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_run && event->type() == QEvent::Paint) {
            const auto now = SteadyClock::now();
            for (const SteadyClock::time_point due : m_unshown)
                lags.push_back(seconds(now - due));
            m_unshown.clear();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static double seconds(SteadyClock::duration d) { return std::chrono::duration<double>(d).count(); }

    // What made a step late: its wait woke after the deadline, or its spin lost the processor, or the
    // pump and the drawing before the wait took more than a step (the wait then had nothing to wait).
    void noteLate(double interval, double now)
    {
        if (interval <= 1.25 * m_step)
            return;
        ++late;
        const TimingClock::Wait& w = m_clock.wait;
        if (w.deadline > 0.0 && w.woke > w.deadline + 0.25 * m_step) {
            ++wokeLate;
            if (w.queued >= 0.5 * (w.woke - w.deadline))
                ++wokeQueued;
        } else if (w.longestSpinGap > 0.25 * m_step)
            ++spunLate;
        else if (w.start - (now - interval) > m_step)
            ++pumpedLong;
    }

    TimingClock& m_clock;
    SeededRandom m_inner;
    const RunRecord* m_run = nullptr;
    std::size_t m_wanted = 0;
    QPushButton* m_leave = nullptr;
    double m_step = 0.0;
    bool m_stepped = false;
    double m_stepX = -1.0;
    SteadyClock::time_point m_stepAt;
    // The points that fell due and are not yet painted: the moments they fell due.
    std::vector<SteadyClock::time_point> m_unshown;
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
    const bool loadedTwice = std::strcmp(condition, "loaded-twice") == 0;
    const bool busyCalibration = std::strcmp(condition, "busy-calibration") == 0;
    if (!loaded && !loadedTwice && !busyCalibration && std::strcmp(condition, "quiet") != 0) {
        std::fprintf(stderr, "usage: pace_bench [quiet | loaded | loaded-twice | busy-calibration]\n");
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    installFontSubstitutes();

    TimingClock clock;
    TimingRandom random(clock);
    // After the last answer the scroll bar goes to the measured value (the handler sets 50 after the
    // Ub dialog) and the timing starts.
    tamrel::bench::AnswerQueue dialogs;
    BusyProcesses load;
    Program program(ProgramServices{clock, random, &dialogs, [&] {
                                        if (busyCalibration)
                                            load.start(1);
                                        const double DTT = measureCalibration(clock);
                                        if (busyCalibration)
                                            load.stop();
                                        return DTT;
                                    }});
    if (loaded || loadedTwice)
        load.start(loadedTwice ? 2 : 1);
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
        const double step = v / 4000.0;
        const double frame = 1.0 / canvas->screen()->refreshRate();
        dialogs.answers = {"10.5", "2", ".3"};
        dialogs.afterLastAnswer = [&, sim, leave, speed, canvas, v, step] {
            speed->setValue(v);
            random.watch(sim->controller().run(), *canvas, kIntervals, leave, step);
        };
        start->click();
        random.stopWatching();
        if (program.simulation())
            leave->click(); // the run ended before it had enough steps
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        std::vector<double> ratios;
        for (const double seconds : random.stepIntervals)
            ratios.push_back(seconds / step);
        if (ratios.empty()) {
            std::printf("pace %d none\n", v);
            status = 1;
            continue;
        }
        std::sort(ratios.begin(), ratios.end());
        // At 20 region 1 shows nothing until the electron is behind the grid.
        std::vector<double> lags = v > 20 ? random.lags : std::vector<double>{};
        std::sort(lags.begin(), lags.end());
        std::printf("pace %d %.4f %.4f %.4f %zu %.6g %.6f %.6f %.6f %d %d %d %d %d\n", v, quantile(ratios, 0.5),
                    quantile(ratios, 0.05), quantile(ratios, 0.95), ratios.size(), DTT,
                    lags.empty() ? -1.0 : quantile(lags, 0.95), lags.empty() ? -1.0 : lags.back(), frame,
                    random.late, random.wokeLate, random.spunLate, random.pumpedLong, random.wokeQueued);
        std::fflush(stdout);
    }
    load.stop();
    return status;
}
