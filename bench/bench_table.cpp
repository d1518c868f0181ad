// SPDX-License-Identifier: GPL-3.0-or-later
// The program's speed and size, each figure a ratio against a reference measured in the same run, so
// the table means the same on a busy shared machine as on an idle one. Subject and reference are
// measured in turns, and every ratio is the median of the ratios of those turns. A long school day
// (school_day) is measured against its own start: what the program holds after 200 runs and 40 sweeps
// against what it held after the first two lessons.
//
// Start-up is measured as whole processes (startup_probe against bare_window, both beside this
// executable) on the X display in DISPLAY, once with the machine's ordinary fonts and once with a
// desktop's full set; so are the sweep on that display against the same sweep offscreen
// (sweep_seconds) and the pace of the region-1 steps (pace_bench), whose reference is no program but
// the pace itself, v / 4000 s. The sweep against its floor and the run against the model run in this
// process on the offscreen platform. The exit status is 0 when every target is met.

#include "answer_queue.h"
#include "counting_canvas.h"
#include "fixed_clock.h"
#include "electron_model.h"
#include "menu_window.h"
#include "program.h"
#include "qt_canvas.h"
#include "qt_services.h"
#include "random_source.h"
#include "run_scene.h"
#include "sim_window.h"
#include "voltage_sweep.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

using namespace tamrel;
using tamrel::testing::CountingCanvas;
using tamrel::testing::FixedClock;
using SteadyClock = std::chrono::steady_clock;

double secondsBetween(SteadyClock::time_point from, SteadyClock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

template <typename F>
double secondsOf(F&& work)
{
    const auto start = SteadyClock::now();
    work();
    return secondsBetween(start, SteadyClock::now());
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Subject and reference, measured in turns.
struct Paired {
    std::vector<double> subject;
    std::vector<double> reference;

    void add(double s, double r)
    {
        subject.push_back(s);
        reference.push_back(r);
    }
    std::vector<double> ratios() const
    {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < subject.size(); ++i)
            ratios.push_back(subject[i] / reference[i]);
        return ratios;
    }
    double ratio() const { return median(ratios()); }
    // A distribution-free 99 % confidence interval of that median: the order statistics of the sorted
    // ratios that the median lies between with 99 % probability (normal approximation of the binomial,
    // good from about 20 turns).
    std::pair<double, double> ratioInterval() const
    {
        std::vector<double> ratios = this->ratios();
        std::sort(ratios.begin(), ratios.end());
        const double n = static_cast<double>(ratios.size());
        const auto below = static_cast<std::size_t>(std::max(0.0, std::floor(n / 2 - 1.29 * std::sqrt(n))));
        return {ratios[below], ratios[ratios.size() - 1 - below]};
    }
};

std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string milliseconds(double seconds) { return format("%.2f ms", seconds * 1e3); }

struct Row {
    std::string figure;
    std::string measured;
    std::string reference;
    std::optional<double> ratio;
    std::string target;
    std::optional<bool> met; // empty: nothing to meet
};

// ---- start-up ---------------------------------------------------------------------------------

struct ChildRun {
    double seconds = 0.0;
    double cpuSeconds = 0.0;    // the child's own processor time, user and system
    double serverSeconds = 0.0; // the X server's processor time meanwhile, where its process is known
    double peakMiB = 0.0;
    bool ok = false;
};

// The processor time the X server of the benchmark has used so far (tools/bench.sh names its process
// in TAMREL_BENCH_X_SERVER_PID), from the scheduler's count in nanoseconds; 0 where unknown.
double xServerSeconds()
{
    const QByteArray pid = qgetenv("TAMREL_BENCH_X_SERVER_PID");
    if (pid.isEmpty())
        return 0.0;
    QFile stat(QStringLiteral("/proc/%1/schedstat").arg(QString::fromLatin1(pid)));
    if (!stat.open(QIODevice::ReadOnly))
        return 0.0;
    return stat.readAll().split(' ').value(0).toDouble() / 1e9;
}

ChildRun runChild(const std::string& path, const std::vector<std::string>& environment)
{
    std::vector<char*> env;
    for (const std::string& entry : environment)
        env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};

    ChildRun result;
    const double serverBefore = xServerSeconds();
    const auto start = SteadyClock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, env.data()) != 0)
        return result;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return result;
    result.seconds = secondsBetween(start, SteadyClock::now());
    result.serverSeconds = xServerSeconds() - serverBefore;
    const auto secondsOfTime = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    result.cpuSeconds = secondsOfTime(usage.ru_utime) + secondsOfTime(usage.ru_stime);
    result.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

// The environment of the children: this process's own (saved before it chose its own platform),
// on the X display, with the xcb platform, and without a session bus for either program (the program
// goes without one where the session has none; Qt would start one for the reference).
std::vector<std::string> childEnvironment(const std::vector<std::string>& inherited,
                                          const std::vector<std::string>& extra = {})
{
    std::vector<std::string> env;
    for (const std::string& entry : inherited)
        if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0
            && entry.rfind("FONTCONFIG_FILE=", 0) != 0)
            env.push_back(entry);
    env.emplace_back("QT_QPA_PLATFORM=xcb");
    env.emplace_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// Where Debian puts the Noto fonts a desktop brings (fonts-noto-core and its kin).
const QString kNotoDirs[] = {QStringLiteral("/usr/share/fonts/truetype/noto"),
                             QStringLiteral("/usr/share/fonts/opentype/noto")};

// The machine's own fontconfig rules and fonts without a desktop's Noto set: what a machine has before
// a desktop is installed on it.
QString writeOrdinaryFontsConfig(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("ordinary-fonts.conf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\"><fontconfig>"
               "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>"
               "<selectfont><rejectfont><glob>*/noto/*</glob></rejectfont></selectfont></fontconfig>");
    return path;
}

void measureStartUp(const QString& dir, const std::vector<std::string>& inherited, std::vector<Row>& rows)
{
    const std::string probe = (dir + QStringLiteral("/startup_probe")).toStdString();
    const std::string bare = (dir + QStringLiteral("/bare_window")).toStdString();
    const char* memoryFigure = "peak memory (RSS) of that start-up, ordinary fonts";
    constexpr double kTimeTarget = 1.2;
    const char* timeTarget = "<= 1.2 x";
    QTemporaryDir configs;
    const QString ordinary = writeOrdinaryFontsConfig(configs);
    const bool hasNoto = std::any_of(std::begin(kNotoDirs), std::end(kNotoDirs),
                                     [](const QString& d) { return QDir(d).exists(); });
    const struct {
        const char* figure;
        std::vector<std::string> fonts; // the environment's font configuration
        const char* missing;            // why it cannot be measured, or null
    } sets[] = {
        {"start-up: until the menu is painted over the backdrop, then quit; the machine's ordinary fonts",
         {"FONTCONFIG_FILE=" + ordinary.toStdString()},
         ordinary.isEmpty() ? "not measured: no font configuration written" : nullptr},
        {"the same start-up with a desktop's full Noto font set",
         {},
         hasNoto ? nullptr : "not measured: no Noto fonts (tools/deps.sh, BENCH_PACKAGES)"},
    };
    if (!std::getenv("DISPLAY")) {
        for (const auto& set : sets)
            rows.push_back({set.figure, "not measured: no X display", "bare Qt window", {}, timeTarget, false});
        rows.push_back({memoryFigure, "not measured: no X display", "bare Qt window", {}, "<= 2 x", false});
        return;
    }
    // The start-up's ratio lies close to its target, and one pair of starts varies by more than the
    // distance between them; so the turns go on until the ratio's interval lies wholly on one side of
    // the target, or until kMaxTurns. It is looked at every kMoreTurns turns, up to 11 times: hence
    // 99 % rather than 95 %, so that stopping at the first look that decides seldom decides wrongly.
    constexpr int kWarmUps = 2;
    constexpr int kMinTurns = 41;
    constexpr int kMoreTurns = 20;
    constexpr int kMaxTurns = 241;
    bool first = true;
    for (const auto& set : sets) {
        if (set.missing) {
            rows.push_back({set.figure, set.missing, "bare Qt window", {}, timeTarget, false});
            continue;
        }
        const std::vector<std::string> env = childEnvironment(inherited, set.fonts);
        Paired time;
        Paired processor; // the child's and the X server's, to read the wall time on a busy machine by
        std::vector<double> subjectServer, referenceServer;
        Paired memory;
        bool ok = true;
        const auto decided = [&] {
            const auto [low, high] = time.ratioInterval();
            return high <= kTimeTarget || low > kTimeTarget;
        };
        for (int turn = 0;; ++turn) {
            const ChildRun b = runChild(bare, env);
            const ChildRun p = runChild(probe, env);
            ok = ok && b.ok && p.ok;
            if (turn >= kWarmUps) {
                time.add(p.seconds, b.seconds);
                processor.add(p.cpuSeconds + p.serverSeconds, b.cpuSeconds + b.serverSeconds);
                subjectServer.push_back(p.serverSeconds);
                referenceServer.push_back(b.serverSeconds);
                memory.add(p.peakMiB, b.peakMiB);
            }
            const int measured = turn + 1 - kWarmUps;
            if (!ok || measured >= kMaxTurns
                || (measured >= kMinTurns && (measured - kMinTurns) % kMoreTurns == 0 && decided()))
                break;
        }
        if (!ok) {
            rows.push_back({set.figure, "failed: a child did not start or end cleanly", "", {}, timeTarget, false});
            continue;
        }
        const double timeRatio = time.ratio();
        const auto [low, high] = time.ratioInterval();
        const std::string spread = format(" (ratio's 99 %% interval %.2f", low) + format("-%.2f x, ", high)
                                   + std::to_string(time.subject.size()) + " turns"
                                   + (decided() ? ")" : ", too close to the target to tell)");
        rows.push_back({set.figure, milliseconds(median(time.subject)) + spread,
                        "bare Qt window: " + milliseconds(median(time.reference)), timeRatio, timeTarget,
                        timeRatio <= kTimeTarget});
        const auto processorTime = [](const std::vector<double>& total, const std::vector<double>& server) {
            return milliseconds(median(total)) + " (X server " + milliseconds(median(server)) + ")";
        };
        rows.push_back({"  processor time of those starts, the program's and the X server's for it",
                        processorTime(processor.subject, subjectServer),
                        "bare Qt window: " + processorTime(processor.reference, referenceServer), processor.ratio(),
                        "-", {}});
        if (first) {
            const double memoryRatio = memory.ratio();
            rows.push_back({memoryFigure, format("%.1f MiB", median(memory.subject)),
                            "bare Qt window: " + format("%.1f MiB", median(memory.reference)), memoryRatio,
                            "<= 2 x", memoryRatio <= 2.0});
        }
        first = false;
    }
}

// ---- one run: model alone and drawn -----------------------------------------------------------

// One run at Ub 10.5 V, Ug 2 V, SE 0.3 from the generator's fixed initial state: the same run every
// time. Returns the collector count.
int oneRun(Canvas& canvas)
{
    RunRecord run;
    prepareRun(run, 10.5, 2.0, 0.3);
    SeededRandom random;
    NoHooks hooks;
    runElectrons(run, canvas, random, hooks);
    return run.IA;
}

void measureRun(std::vector<Row>& rows)
{
    // The model's own drawing calls go nowhere; only the track points are counted.
    CountingCanvas counter;
    oneRun(counter);
    const long steps = counter.points();

    QtCanvas canvas;
    // Enough runs in one turn that a turn lasts some milliseconds, well above the clock's grain.
    int runsPerTurn = 1;
    while (secondsOf([&] { for (int i = 0; i < runsPerTurn; ++i) oneRun(counter); }) < 0.02)
        runsPerTurn *= 2;

    constexpr int kTurns = 21;
    Paired time;
    for (int turn = 0; turn < kTurns; ++turn) {
        const double model = secondsOf([&] { for (int i = 0; i < runsPerTurn; ++i) oneRun(counter); });
        const double drawn = secondsOf([&] { for (int i = 0; i < runsPerTurn; ++i) oneRun(canvas); });
        time.add(drawn, model);
    }
    const double modelSeconds = median(time.reference) / runsPerTurn;
    const double drawnSeconds = median(time.subject) / runsPerTurn;
    const double ratio = time.ratio();
    rows.push_back({"model: one run at UB 10.5, UG 2, SE 0.3",
                    format("%.1f ns/step", modelSeconds * 1e9 / static_cast<double>(steps)) +
                        format(", %.0f steps", static_cast<double>(steps)),
                    "-", {}, "-", {}});
    rows.push_back({"the same run drawn into the real canvas offscreen",
                    format("%.1f ns/step", drawnSeconds * 1e9 / static_cast<double>(steps)),
                    "model alone: " + format("%.1f ns/step", modelSeconds * 1e9 / static_cast<double>(steps)),
                    ratio, "<= 3 x", ratio <= 3.0});
}

// ---- the step-1 sweep -------------------------------------------------------------------------

constexpr double kSweepUG = 2.0;
constexpr double kSweepSE = 0.3;
constexpr double kSweepStep = 1.0;
constexpr double kSweepLastUB = 30.0;

struct Sweep {
    double seconds = 0.0;
    std::vector<int> counts; // collector count of each run, by rising Ub
};

// Mode b through the menu, the answers 1, 2, .3, then one click on Start: intro, dialogs, the 30
// runs and the curve. Timed from the last answer to the end of the click; the window is left after.
Sweep realSweep(Program& program, bench::AnswerQueue& dialogs)
{
    program.menu().cmdb()->click();
    SimWindow* sim = program.simulation();
    dialogs.answers = {"1", "2", ".3"};
    // The sweep starts at the last answer.
    SteadyClock::time_point lastAnswer;
    dialogs.afterLastAnswer = [&lastAnswer] { lastAnswer = SteadyClock::now(); };
    sim->findChild<QPushButton*>(QStringLiteral("cmdStart"))->click();
    const auto end = SteadyClock::now();

    Sweep sweep;
    sweep.seconds = secondsBetween(lastAnswer, end);
    if (sim->controller().phase() == Phase::CurveShown) {
        const CurrentArray& currents = sim->controller().currents();
        for (double UB = 1.0; UB <= kSweepLastUB; UB += kSweepStep)
            sweep.counts.push_back(currents[*currentIndex(UB + kSweepStep)]);
    }
    sim->findChild<QPushButton*>(QStringLiteral("cmdNeu"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return sweep;
}

// The least a window could do for the same sweep: each run on a cleared canvas with its scene, computed
// and drawn on a shown canvas with one event pump after the scene and one per region-2 step, then the
// curve, shown at once; nothing else.
class PumpOnlyHooks final : public NoHooks {
public:
    bool regionTwoPump() override
    {
        QCoreApplication::processEvents();
        return false;
    }
};

Sweep floorSweep(QtCanvas& canvas)
{
    canvas.clear();
    QCoreApplication::processEvents();

    Sweep sweep;
    SeededRandom random;
    random.seed(FixedClock::kDefaultSeconds);
    PumpOnlyHooks hooks;
    RunRecord run;
    CurrentArray currents{};
    sweep.seconds = secondsOf([&] {
        prepareRun(run, 1.0, kSweepUG, kSweepSE);
        for (;;) {
            canvas.clear();
            drawRunScene(canvas, run);
            QCoreApplication::processEvents();
            runElectrons(run, canvas, random, hooks);
            sweep.counts.push_back(run.IA);
            run.UB += kSweepStep;
            currents[*currentIndex(run.UB)] = run.IA;
            if (run.UB > kSweepLastUB)
                break;
            restartRunAt(run, run.UB);
        }
        canvas.clear();
        drawCurrentCurve(canvas, currents, run, kSweepStep);
        QCoreApplication::processEvents();
        canvas.showNow();
    });
    return sweep;
}

void measureSweep(std::vector<Row>& rows)
{
    FixedClock clock;
    SeededRandom random;
    bench::AnswerQueue dialogs;
    Program program(ProgramServices{clock, random, &dialogs, [] { return 0.2; },
                                    [](QWidget&) { return PrintResult::Printed; }});
    program.start();

    QtCanvas canvas;
    // The simulation window's text size, so the scenes' labels cost what they cost there.
    canvas.setFontSize(12);
    canvas.show();

    constexpr int kTurns = 7;
    Paired time;
    bool same = true;
    for (int turn = 0; turn < kTurns; ++turn) {
        const Sweep real = realSweep(program, dialogs);
        const Sweep floor = floorSweep(canvas);
        same = same && real.counts == floor.counts;
        time.add(real.seconds, floor.seconds);
    }
    const char* figure = "full step-1 sweep, SE 0.3, UG 2, scroll 10, through the real window, offscreen";
    if (!same) {
        rows.push_back({figure, "failed: the window's runs differ from the reference's", "", {}, "<= 1.5 x",
                        false});
        return;
    }
    const double ratio = time.ratio();
    rows.push_back({figure, milliseconds(median(time.subject)),
                    "scenes, runs, curve + a pump per region-2 step: " + milliseconds(median(time.reference)), ratio,
                    "<= 1.5 x", ratio <= 1.5});
}

// ---- children: the sweep on the X server, the pace ------------------------------------------------

// The lines a benchmark beside this executable prints, on the given platform (the X display when
// there is one, else offscreen, unless asked); none when it did not run to a clean end.
std::vector<std::string> childLines(const QString& dir, const char* program, const char* argument = "",
                                    const char* platform = nullptr)
{
    const std::string chosen = platform ? platform : std::getenv("DISPLAY") ? "xcb" : "offscreen";
    const std::string command = "QT_QPA_PLATFORM=" + chosen + " '" +
                                (dir + u'/' + QLatin1String(program)).toStdString() + "' " + argument;
    std::vector<std::string> lines;
    FILE* out = popen(command.c_str(), "r");
    if (!out)
        return lines;
    char text[256];
    while (std::fgets(text, sizeof text, out))
        lines.emplace_back(text);
    if (pclose(out) != 0)
        lines.clear();
    return lines;
}

// The same sweep through the real window (sweep_seconds, beside this executable) on the X server and
// offscreen, in turns: what drawing on a real display adds. The counts of both must be the same.
void measureSweepOnX(const QString& dir, std::vector<Row>& rows)
{
    const char* figure = "the same sweep on the private X server";
    const char* target = "<= 1.5 x";
    if (!std::getenv("DISPLAY")) {
        rows.push_back({figure, "not measured: no X display", "offscreen", {}, target, false});
        return;
    }
    constexpr int kTurns = 5;
    Paired time;
    for (int turn = 0; turn < kTurns; ++turn) {
        const std::vector<std::string> onX = childLines(dir, "sweep_seconds", "3", "xcb");
        const std::vector<std::string> offscreen = childLines(dir, "sweep_seconds", "3", "offscreen");
        if (onX.size() < 2 || offscreen.size() < 2 || onX[1] != offscreen[1]) {
            rows.push_back({figure, "failed: sweep_seconds did not run, or its counts differ", "", {}, target, false});
            return;
        }
        time.add(std::atof(onX[0].c_str()), std::atof(offscreen[0].c_str()));
    }
    const double ratio = time.ratio();
    rows.push_back({figure, milliseconds(median(time.subject)),
                    "the same sweep offscreen: " + milliseconds(median(time.reference)), ratio, target,
                    ratio <= 1.5});
}

// pace_bench (beside this executable) runs the real program and prints, for each scroll value, the
// median and the 5th and 95th percentile of the intervals from one region-1 point falling due to the
// next, as ratios of v / 4000 s, how long after falling due the points were painted, and how many
// intervals were late and why. It runs on the X display when there is one, else offscreen; loaded, it
// runs beside one or two busy processes per processor it may use, which it starts and ends itself.
struct PaceLine {
    int v = 0;
    double median = 0.0;
    double p5 = 0.0;
    double p95 = 0.0;
    int intervals = 0;
    double DTT = 0.0;
    double lagP95 = 0.0; // seconds; negative where region 1 shows nothing (v = 20)
    double lagMax = 0.0;
    double frame = 0.0;
    int late = 0;
    int wokeLate = 0;
    int spunLate = 0;
    int pumpedLong = 0;
    int wokeQueued = 0;
};

std::vector<PaceLine> runPaceBench(const QString& dir, const char* condition)
{
    std::vector<PaceLine> lines;
    for (const std::string& text : childLines(dir, "pace_bench", condition)) {
        PaceLine l;
        if (std::sscanf(text.c_str(), "pace %d %lf %lf %lf %d %lf %lf %lf %lf %d %d %d %d %d", &l.v, &l.median, &l.p5,
                        &l.p95, &l.intervals, &l.DTT, &l.lagP95, &l.lagMax, &l.frame, &l.late, &l.wokeLate,
                        &l.spunLate, &l.pumpedLong, &l.wokeQueued) == 14)
            lines.push_back(l);
    }
    return lines;
}

void measurePace(const QString& dir, std::vector<Row>& rows)
{
    constexpr double kMedian = 1.1;
    constexpr double kLow = 0.8;
    constexpr double kHigh = 1.25;
    const struct {
        const char* argument;
        const char* label;
        bool medianOnly; // beside two busy processes per core only the median is held to its target
    } conditions[] = {{"quiet", "quiet", false},
                      {"loaded", "beside one busy process per core", false},
                      {"loaded-twice", "beside two busy processes per core", true},
                      {"busy-calibration", "busy processes only during the menu's calibration", false}};
    for (const auto& c : conditions) {
        const std::string target = c.medianOnly ? "median 1/1.1 .. 1.1"
                                                : "median 1/1.1 .. 1.1, p5 >= 0.8, p95 <= 1.25, shown p95 <= 1 frame";
        const std::vector<PaceLine> lines = runPaceBench(dir, c.argument);
        const std::string figure = std::string("region-1 point to point, real window, ") + c.label;
        if (lines.empty()) {
            rows.push_back({figure, "failed: pace_bench did not run to its end", "", {}, target, false});
            continue;
        }
        for (const PaceLine& l : lines) {
            const double step = l.v / 4000.0;
            const bool medianMet = l.median >= 1 / kMedian && l.median <= kMedian;
            // A point falls due at its step; the canvas shows it with the next frame at the latest.
            const bool shownMet = l.lagP95 <= l.frame;
            const bool met = c.medianOnly ? medianMet : medianMet && l.p5 >= kLow && l.p95 <= kHigh && shownMet;
            std::string measured = milliseconds(l.median * step) + format(" (p5 %.2f x", l.p5) +
                                   format(", p95 %.2f x", l.p95) + format(", %.0f steps", l.intervals);
            if (l.lagP95 >= 0)
                measured += format(", shown p95 %.1f ms", l.lagP95 * 1e3) + format(" max %.1f ms", l.lagMax * 1e3) +
                            format(" of a %.1f ms frame", l.frame * 1e3);
            measured += format("; %.0f late:", l.late) + format(" %.0f woke late", l.wokeLate) +
                        format(" (%.0f waiting for a processor),", l.wokeQueued) +
                        format(" %.0f spin,", l.spunLate) + format(" %.0f pump", l.pumpedLong) +
                        format("; DTT %.3g s)", l.DTT);
            rows.push_back({figure + ", v = " + std::to_string(l.v), measured, "v / 4000 s: " + milliseconds(step),
                            l.median, target, met});
        }
    }
}

// ---- a long school day ------------------------------------------------------------------------

// school_day (beside this executable) runs 40 lessons of five mode-a runs and one sweep through the
// real program and prints, after each lesson, the resident memory, the open descriptors and the
// program's resources on the X server. The first two lessons fill what is filled once (fonts, glyph
// caches, the first drawing of each window); the day's figures are the end against them.
struct DayLine {
    int lesson = 0;
    long residentKiB = 0;
    long descriptors = 0;
    long xResources = 0;
};

std::vector<DayLine> runSchoolDay(const QString& dir)
{
    std::vector<DayLine> lines;
    for (const std::string& text : childLines(dir, "school_day")) {
        DayLine line;
        if (std::sscanf(text.c_str(), "day %d %ld %ld %ld", &line.lesson, &line.residentKiB, &line.descriptors,
                        &line.xResources) == 4)
            lines.push_back(line);
    }
    return lines;
}

void measureSchoolDay(const QString& dir, std::vector<Row>& rows)
{
    constexpr std::size_t kWarmUpLessons = 2;
    constexpr double kMemoryGrowth = 1.05;
    const char* memoryFigure = "a school day, 200 runs and 40 sweeps: resident memory at its end";
    const char* descriptorFigure = "the same day: open file descriptors at its end";
    const char* xFigure = "the same day: the program's resources on the X server at its end";
    const std::vector<DayLine> day = runSchoolDay(dir);
    if (day.size() <= kWarmUpLessons) {
        for (const char* figure : {memoryFigure, descriptorFigure, xFigure})
            rows.push_back({figure, "failed: school_day did not run to its end", "", {}, "", false});
        return;
    }
    const DayLine& start = day[kWarmUpLessons - 1];
    const DayLine& end = day.back();
    const std::string after = "after lesson " + std::to_string(start.lesson) + ": ";
    const double memory = static_cast<double>(end.residentKiB) / static_cast<double>(start.residentKiB);
    rows.push_back({memoryFigure, format("%.1f MiB", static_cast<double>(end.residentKiB) / 1024.0),
                    after + format("%.1f MiB", static_cast<double>(start.residentKiB) / 1024.0), memory,
                    format("<= %.2f x", kMemoryGrowth), memory <= kMemoryGrowth});
    rows.push_back({descriptorFigure, std::to_string(end.descriptors), after + std::to_string(start.descriptors),
                    {}, "no more", end.descriptors <= start.descriptors});
    const bool onX = std::getenv("DISPLAY") != nullptr;
    rows.push_back({xFigure, onX ? std::to_string(end.xResources) : std::string("not measured: no X display"),
                    after + std::to_string(start.xResources), {}, "no more",
                    onX && end.xResources >= 0 && end.xResources <= start.xResources});
}

// ---- the table --------------------------------------------------------------------------------

std::size_t displayWidth(const std::string& text)
{
    // UTF-8: count the characters, not the bytes.
    const auto startsCharacter = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), startsCharacter));
}

void printTable(const std::vector<Row>& rows)
{
    std::vector<std::vector<std::string>> cells{
        {"figure", "measured", "reference (same run)", "ratio", "target", ""}};
    for (const Row& row : rows)
        cells.push_back({row.figure, row.measured, row.reference,
                         row.ratio ? format("%.2f x", *row.ratio) : std::string("-"), row.target,
                         row.met ? (*row.met ? "ok" : "MISSED") : ""});
    std::vector<std::size_t> widths(cells.front().size(), 0);
    for (const auto& line : cells)
        for (std::size_t i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], displayWidth(line[i]));
    const auto printLine = [&](const std::vector<std::string>& line) {
        std::string text = "|";
        for (std::size_t i = 0; i < line.size(); ++i)
            text += " " + line[i] + std::string(widths[i] - displayWidth(line[i]), ' ') + " |";
        std::puts(text.c_str());
    };
    printLine(cells.front());
    std::vector<std::string> rule;
    for (std::size_t w : widths)
        rule.push_back(std::string(w, '-'));
    printLine(rule);
    for (std::size_t i = 1; i < cells.size(); ++i)
        printLine(cells[i]);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> inherited;
    for (char** entry = environ; *entry; ++entry)
        inherited.emplace_back(*entry);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform says at every window it cannot raise; nothing else is said here.
    qputenv("QT_LOGGING_RULES", "default.warning=false");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    installFontSubstitutes();

    std::vector<Row> rows;
    measureStartUp(QCoreApplication::applicationDirPath(), inherited, rows);
    measureRun(rows);
    measureSweep(rows);
    measureSweepOnX(QCoreApplication::applicationDirPath(), rows);
    measurePace(QCoreApplication::applicationDirPath(), rows);
    measureSchoolDay(QCoreApplication::applicationDirPath(), rows);
    printTable(rows);

    const bool allMet =
        std::all_of(rows.begin(), rows.end(), [](const Row& r) { return r.met.value_or(true); });
    return allMet ? 0 : 1;
}
