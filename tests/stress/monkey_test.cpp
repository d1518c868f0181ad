// SPDX-License-Identifier: GPL-3.0-or-later
// A seeded monkey on the whole program: Start clicks, again and leave requests, help, printing,
// scroll-bar moves and holds, closing the window, the way back to the menu and into the other mode,
// fired between clicks and at random moments inside the Start handler's event pumps, while the
// dialogs answer a random mix of valid, out-of-range, garbage and empty answers. After every action
// the windows must be in a state the program allows; after each program start nothing of it may
// remain; and nothing may hang.
//
// The seed is printed first. TAMREL_MONKEY_SEED=<n> runs another one (and re-runs a failing one).

#include "print_server.h"
#include "program_rig.h"
#include "pump_ticker.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <thread>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

// Drives one Program after another with randomly drawn user actions and checks the state of the
// windows after them. betweenClicks fires actions from outside, and during a Start click the
// ticker calls onPump, which can fire more actions nested in that click; both go through fire,
// which logs, performs and checks. Dialog answers and calibration results come from the same Dice
// as the actions, so one draw more or less changes all that follows for a given seed. The first
// failure is kept, later pumps then leave the window so that the handler can return, and a
// Watchdog thread aborts the process when the main thread stalls.
constexpr std::uint64_t kDefaultSeed = 4711;
constexpr int kProgramStarts = 6;
constexpr long kActionsPerStart = 200;
// One click whose handler pumps this often without returning is a run that does not end (the
// longest legitimate click, a sweep in 1 V steps with the scroll bar moved to slow, pumps a few
// 10^5 times).
constexpr long kMostPumpsPerClick = 1'000'000;
// No pump and no action for this long: the program hangs.
constexpr int kStallSeconds = 60;

// An unset variable reads as empty text, which does not parse, so it gives the default seed just
// as text that is no decimal number does.
std::uint64_t seedFromEnvironment()
{
    const QByteArray text = qgetenv("TAMREL_MONKEY_SEED");
    bool ok = false;
    const qulonglong seed = text.toULongLong(&ok);
    return ok ? seed : kDefaultSeed;
}

// Aborts the whole test when the main thread stops making progress: a hang inside the program never
// comes back to a check.
class Watchdog {
public:
    // The thread starts while the object is being constructed and uses the mutex, the condition
    // variable, the flag and the counter at once. They must therefore stay declared before
    // m_thread, which is initialised last.
    explicit Watchdog(std::uint64_t seed) : m_seed(seed), m_thread([this] { watch(); }) {}
    ~Watchdog()
    {
        {
            // The flag is set under the mutex so that the wake-up cannot fall between the
            // watcher's test of m_done and its going to sleep; the inner scope frees the mutex
            // before join, which would otherwise wait for a thread that needs it.
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    // Relaxed order is enough because the watcher looks only at whether the number changed and
    // reads no other data on the strength of it.
    void progress() { m_progress.fetch_add(1, std::memory_order_relaxed); }

private:
    // Looks at the counter once a second. The wait gives the mutex up while it sleeps, so the
    // destructor can get in, and it returns true as soon as m_done is set, which ends the loop
    // without waiting out the second.
    void watch()
    {
        std::unique_lock lock(m_mutex);
        long seen = -1;
        int still = 0;
        while (!m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_done; })) {
            const long now = m_progress.load(std::memory_order_relaxed);
            // Counts looks in a row that found the same number. The start value -1 of seen can't
            // match the first look, so the count begins at 0 and reaches 60 after 60 further
            // unchanged looks.
            still = now == seen ? still + 1 : 0;
            seen = now;
            if (still >= kStallSeconds) {
                std::fprintf(stderr, "monkey seed %llu: no pump and no action for %d s, the program hangs\n",
                             static_cast<unsigned long long>(m_seed), kStallSeconds);
                // A stuck main thread can't be made to return, so no destructor or check could
                // report this; the seed has to be printed before the abort.
                std::abort();
            }
        }
    }

    const std::uint64_t m_seed;
    std::atomic<long> m_progress{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

// Source of all the monkey's choices. The engine's sequence is fixed by the C++ standard, while
// the results of the library's distributions are not, so the reductions are written out here and
// one seed gives the same rolls with every standard library.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : m_engine(seed) {}
    // 0 .. n - 1
    int below(int n) { return static_cast<int>(m_engine() % static_cast<std::uint64_t>(n)); }
    // A chance of 0 means never and uses up no number from the engine; oneIn(1) is true every
    // time.
    bool oneIn(int n) { return n > 0 && below(n) == 0; }
    double between(double low, double high)
    {
        // The upper 53 bits of the draw times 2^-53 give a fraction from 0 up to but not including
        // 1, with as many bits as a double can hold.
        return low + (high - low) * static_cast<double>(m_engine() >> 11) * 0x1.0p-53;
    }
    // Weights are shares of their sum and need not add up to 100, but the sum must be above 0.
    // With kAnswers the sum is 100: a roll of 70 is not below 62, 8 is left, and 8 is below 16, so
    // OutOfRange is picked.
    template <typename T, std::size_t N>
    T pick(const std::array<std::pair<T, int>, N>& weighted)
    {
        int total = 0;
        for (const auto& [value, weight] : weighted)
            total += weight;
        int roll = below(total);
        for (const auto& [value, weight] : weighted) {
            if (roll < weight)
                return value;
            roll -= weight;
        }
        // Not reached with a positive sum, because the roll is smaller than all the weights
        // together; it gives the function a value on every path.
        return weighted.back().first;
    }

private:
    std::mt19937_64 m_engine;
};

// Seconds since midnight that move on at every look, so each first click seeds the run differently,
// yet the same way for the same seed.
class SteppingClock final : public Clock {
public:
    // Wraps at 86400, the seconds of a day, so the value stays in the range of a time of day
    // however often it is asked for.
    double secondsSinceMidnight() override { return m_seconds = std::fmod(m_seconds + 0.37, 86400.0); }
    // Moves on at every look, as a real clock does while the step waits spin on it.
    double monotonicSeconds() override { return m_monotonic += 1.0e-4; }

private:
    double m_seconds = 29000.0;
    double m_monotonic = 0.0;
};

// Release, ModeA, ModeB and End stand in neither of the weight tables below: a hold is released by
// onPump, betweenClicks or endProgram, a mode is chosen when the menu is shown, and End is fired
// once the loop over the actions is done.
enum class Act { Start, Again, Leave, Close, Help, Print, Speed, Hold, Release, ModeA, ModeB, End };

const char* actName(Act act)
{
    switch (act) {
    case Act::Start:
        return "Start";
    case Act::Again:
        return "again";
    case Act::Leave:
        return "cmdNeu";
    case Act::Close:
        return "close";
    case Act::Help:
        return "help";
    case Act::Print:
        return "print";
    case Act::Speed:
        return "speed";
    case Act::Hold:
        return "hold";
    case Act::Release:
        return "release";
    case Act::ModeA:
        return "mode a";
    case Act::ModeB:
        return "mode b";
    case Act::End:
        return "end";
    }
    return "?";
}

// What the user does inside a pump of a running handler, and between clicks.
constexpr std::array<std::pair<Act, int>, 8> kInPump{{{Act::Again, 14},
                                                      {Act::Leave, 3},
                                                      {Act::Close, 2},
                                                      {Act::Help, 8},
                                                      {Act::Print, 6},
                                                      {Act::Speed, 25},
                                                      {Act::Hold, 8},
                                                      {Act::Start, 6}}};
// Start has 45 of 83 shares because the in-pump table is used only while a Start click runs.
// Leaving and closing together have 7, so that a visit usually lasts for several clicks.
constexpr std::array<std::pair<Act, int>, 8> kBetweenClicks{{{Act::Start, 45},
                                                             {Act::Again, 8},
                                                             {Act::Leave, 5},
                                                             {Act::Close, 2},
                                                             {Act::Help, 5},
                                                             {Act::Print, 4},
                                                             {Act::Speed, 10},
                                                             {Act::Hold, 4}}};
// Chance, in one pump, that the user does something: from not at all (the run goes to its end) to
// something every few pumps.
constexpr std::array<std::pair<int, int>, 5> kOneActionInPumps{
    {{0, 20}, {3000, 10}, {300, 25}, {40, 30}, {6, 15}}};

enum class Answer { Valid, OutOfRange, Garbage, Empty };
constexpr std::array<std::pair<Answer, int>, 4> kAnswers{
    {{Answer::Valid, 62}, {Answer::OutOfRange, 16}, {Answer::Garbage, 16}, {Answer::Empty, 6}}};

// One entry for each mode choice of the current program. The pointer turns null when the window is
// deleted but the entry stays, so the list both counts the visits and shows which windows still
// live.
struct Visit {
    QPointer<SimWindow> sim;
    // The caption Start must have: "&Weiter" until the first click and again after the help text.
    bool ampersand = true;
};

// Monkey holds its MonkeyDialogs by value and the dialogs call back into Monkey, so the dialogs'
// two functions are defined after both classes.
class Monkey;

class MonkeyDialogs final : public Dialogs {
public:
    explicit MonkeyDialogs(Monkey& monkey) : m_monkey(monkey) {}
    std::string inputBox(std::string_view prompt, std::string_view title, std::string_view defaultAnswer, int,
                         int) override;
    void messageBox(std::string_view, std::string_view) override;

private:
    Monkey& m_monkey;
};

class Monkey {
public:
    // The ticker runs from here to the end of the object, also while no program exists; onPump
    // ignores pumps that come outside a Start click.
    Monkey(std::uint64_t seed, bool printServer)
        : m_seed(seed), m_dice(seed), m_watchdog(seed), m_printServer(printServer), m_dialogs(*this),
          m_ticker([this] { onPump(); })
    {
        m_ticker.start();
    }

    // One program from its construction to its end and deletion.
    void runProgramStart()
    {
        // Taken before the program creates any window, so that the later counts are differences
        // and widgets belonging to the test itself do not matter.
        m_windowsBefore = QApplication::topLevelWidgets().size();
        m_clock = std::make_unique<SteppingClock>();
        m_random = std::make_unique<SeededRandom>();
        m_calibrations = 0;
        m_program = std::make_unique<Program>(ProgramServices{
            *m_clock, *m_random, &m_dialogs,
            [this] {
                // One measurement in ten reports 10 instead of 1000, so the program also runs with
                // a very different calibration result. The count is compared with the number of
                // menu loads in check.
                ++m_calibrations;
                return m_dice.pick(std::array<std::pair<double, int>, 2>{{{1000.0, 9}, {10.0, 1}}});
            },
            [this](QWidget& window) { return print(window); }});
        m_ends = 0;
        QObject::connect(m_program.get(), &Program::finished, [this] { ++m_ends; });
        // These pointers become null when their windows are deleted, which is how the end of this
        // function can tell whether anything outlived the program.
        QPointer<BackdropWindow> backdrop = &m_program->backdrop();
        QPointer<MenuWindow> menu = &m_program->menu();
        m_program->start();
        check("start-up");

        // m_actions goes on across program starts, so the limit is relative: a start that begins
        // at action 207 stops at 407. Actions fired inside pumps count too, and the limit is
        // tested between clicks, so one long click can overshoot it.
        const long budget = m_actions + kActionsPerStart;
        while (m_actions < budget && !failed())
            betweenClicks();
        // Runs after a failure as well, so the program is taken down in the same way; what goes
        // wrong then does not replace the first failure.
        endProgram();
        if (m_ends != 1)
            fail(QStringLiteral("the end was signalled %1 times").arg(m_ends));

        // The program goes before the next start replaces the clock and the random source it was
        // given. Deletions that were only scheduled are carried out before the pointers and the
        // widget count are looked at.
        m_program.reset();
        processDeferredDeletes();
        if (backdrop || menu)
            fail(QStringLiteral("the backdrop or the menu outlives the program"));
        for (const Visit& visit : m_visits)
            if (visit.sim)
                fail(QStringLiteral("a simulation window outlives the program"));
        if (QApplication::topLevelWidgets().size() != m_windowsBefore)
            fail(QStringLiteral("%1 top-level widgets remain after the program")
                     .arg(QApplication::topLevelWidgets().size() - m_windowsBefore));
        m_visits.clear();
        if (!failed())
            ++m_startsSurvived;
    }

    bool failed() const { return !m_failure.isEmpty(); }
    const QString& failure() const { return m_failure; }
    long realPrints() const { return m_realPrints; }

    // Kinds of action that never fired are absent, since m_byKind gets an entry at the first
    // firing. The chop removes the comma after the last entry.
    QString summary() const
    {
        QString kinds;
        for (const auto& [act, count] : m_byKind)
            kinds += QStringLiteral(" %1 %2,").arg(QLatin1String(actName(act))).arg(count);
        kinds.chop(1);
        return QStringLiteral("monkey seed %1: %2 actions fired (%3), %4 program starts survived, %5 visits "
                              "(%6 in mode a), %7 runs shown, %8 curves shown, %9 answers, %10 prints "
                              "(%11 on the test printer), %12 pumps, at most %13 in one click, %14 clicks on "
                              "Start while its handler ran")
            .arg(m_seed)
            .arg(m_actions)
            .arg(kinds)
            .arg(m_startsSurvived)
            .arg(m_visitsA + m_visitsB)
            .arg(m_visitsA)
            .arg(m_runsShown)
            .arg(m_curvesShown)
            .arg(m_answers)
            .arg(m_prints)
            .arg(m_realPrints)
            .arg(m_ticker.pumps())
            .arg(m_longestClick)
            .arg(m_clicksWhileRunning);
    }

    // Called from inside the program's input dialogs, in the middle of the Start handler. It sets
    // m_answeredSincePump for the next pump, where check then accepts an enabled Start, and with a
    // chance of one in four makes the monkey act in that very pump.
    std::string answer(std::string_view title)
    {
        ++m_answers;
        m_watchdog.progress();
        m_answeredSincePump = true;
        // The pump right after the dialogs is the one moment Start is enabled inside a run.
        if (m_dice.oneIn(4))
            m_actSoon = true;
        const ParameterDialog& dialog = dialogFor(title);
        switch (m_dice.pick(kAnswers)) {
        case Answer::Valid:
            return validAnswer(dialog);
        case Answer::OutOfRange:
            return outOfRange(dialog);
        case Answer::Garbage:
            return garbage();
        case Answer::Empty:
            break;
        }
        return {};
    }

    // A notice with the print title counts as a failure, as printing is meant to succeed here. Any
    // other notice may be an answer to the bad input the monkey gave, so it is accepted.
    void messageShown(std::string_view title)
    {
        if (title == texts::notice::kPrintTitle) {
            fail(QStringLiteral("printing reported a problem"));
            return;
        }
        if (m_dice.oneIn(4))
            m_actSoon = true;
    }

private:
    // ---- the moments of action

    void onPump()
    {
        // Comes before the early return, so pumps outside a Start click count as a sign of life
        // too.
        m_watchdog.progress();
        if (m_clicksRunning == 0)
            return;
        ++m_pumpsThisClick;
        // Lets the flag hold for one pump: the first pump after an answer sees true and clears the
        // source, the next one sees false.
        m_afterDialogs = std::exchange(m_answeredSincePump, false);
        if (failed()) {
            unwind();
            return;
        }
        // A HALT of -1 marks a window that was left. Its handler should return from the pump in
        // which that happened, so being busy at the start of a later pump means that it went on.
        for (const Visit& visit : m_visits)
            if (visit.sim && visit.sim->controller().busy() && visit.sim->flags().HALT == -1)
                fail(QStringLiteral("a handler pumped after its window was left"));
        if (m_pumpsThisClick > kMostPumpsPerClick)
            fail(QStringLiteral("a click that does not end: %1 pumps").arg(m_pumpsThisClick));
        if (failed())
            return;
        // Counts a hold down in pumps, so 1 releases at the next pump. While the count is still
        // above 0 control goes on below, and other actions can happen with the bar held.
        if (m_heldBar && --m_holdPumps <= 0) {
            fire(Act::Release);
            return;
        }
        // The exchange clears the wish to act even when no action follows, and when it was set the
        // dice are not rolled.
        if (std::exchange(m_actSoon, false) || m_dice.oneIn(m_oneActionIn)) {
            SimWindow* sim = current();
            // After a leave inside this click the menu is shown and the current window is gone or
            // hidden; nothing is fired then, so no mode is opened while an old handler is still on
            // the stack.
            if (sim && sim->isVisible())
                fireOneOf(kInPump);
        }
    }

    void betweenClicks()
    {
        // Windows that were left are deleted later, not at once. Without this step the stricter
        // check that follows would report them as outliving their handler.
        processDeferredDeletes();
        check("between clicks", true);
        if (failed())
            return;
        // No pumps count the hold down between clicks, so a coin toss ends it here; otherwise the
        // next click may start with the bar still held.
        if (m_heldBar && m_dice.oneIn(2)) {
            fire(Act::Release);
            return;
        }
        if (m_program->menu().isVisible())
            fire(m_dice.oneIn(2) ? Act::ModeA : Act::ModeB);
        else
            fireOneOf(kBetweenClicks);
        // The program's own event loop would run between clicks.
        QCoreApplication::processEvents();
    }

    template <std::size_t N>
    void fireOneOf(const std::array<std::pair<Act, int>, N>& weighted)
    {
        // Draws again when the drawn action is not possible at the moment. After 20 misses nothing
        // is fired, which is harmless to the count: m_actions stays as it is and the caller comes
        // round again.
        for (int tries = 0; tries < 20; ++tries) {
            const Act act = m_dice.pick(weighted);
            if (possible(act)) {
                fire(act);
                return;
            }
        }
    }

    bool possible(Act act) const
    {
        SimWindow* sim = current();
        // Uses sim without a test, so each case below checks sim first. A button that is hidden or
        // disabled is left out because a click on it could not come from a user.
        const auto usable = [&](const char* name) {
            auto* button = sim->findChild<QPushButton*>(QLatin1String(name));
            return button && button->isVisible() && button->isEnabled();
        };
        switch (act) {
        case Act::Start:
            return sim && usable("cmdStart");
        case Act::Again:
            return sim && usable("cmdzuruck");
        case Act::Leave:
            return sim && usable("cmdNeu");
        case Act::Help:
            return sim && usable("cmdtext");
        case Act::Print:
            return sim && usable("cmdDruck");
        case Act::Close:
        case Act::Speed:
            return sim && sim->isVisible();
        case Act::Hold:
            return sim && sim->isVisible() && !m_heldBar;
        case Act::Release:
            return !m_heldBar.isNull();
        case Act::ModeA:
        case Act::ModeB:
        case Act::End:
            return m_program->menu().isVisible();
        }
        return false;
    }

    void fire(Act act)
    {
        // Counting and logging come before the action, since a Start click returns only after all
        // the actions nested in its pumps. The log thus reads in the order in which the actions
        // began, such as a Start followed by a speed change in pump 5.
        ++m_actions;
        ++m_byKind[act];
        m_watchdog.progress();
        m_log.push_back(QStringLiteral("%1 %2%3")
                            .arg(m_actions)
                            .arg(QLatin1String(actName(act)))
                            .arg(m_clicksRunning > 0 ? QStringLiteral(" in pump %1").arg(m_pumpsThisClick)
                                                     : QString()));
        // Keeps the last 25 actions for the failure message.
        if (m_log.size() > 25)
            m_log.pop_front();
        perform(act);
        check(actName(act));
    }

    void perform(Act act)
    {
        SimWindow* sim = current();
        const auto button = [&](const char* name) { return control<QPushButton>(sim, name); };
        switch (act) {
        case Act::Start: {
            // The phase and the caption are settled before the click, because nested actions run
            // check while the click is still going on and must already expect the running caption.
            if (sim->controller().busy())
                ++m_clicksWhileRunning;
            else if (sim->controller().phase() == Phase::Fresh)
                visitOf(sim).ampersand = false;
            // A Start click can be nested in the pump of another one. The pump count, the chance
            // of acting and the outcome belong to the outer click, so the inner one leaves them
            // alone.
            const bool outermost = m_clicksRunning == 0;
            if (outermost) {
                m_oneActionIn = m_dice.pick(kOneActionInPumps);
                m_pumpsThisClick = 0;
            }
            // The window may be left and deleted during its own click, so it is followed by a
            // pointer that turns null.
            const QPointer<SimWindow> clicked = sim;
            ++m_clicksRunning;
            button("cmdStart")->click();
            --m_clicksRunning;
            if (outermost) {
                m_longestClick = std::max(m_longestClick, m_pumpsThisClick);
                countOutcome(clicked);
            }
            break;
        }
        case Act::Again:
            button("cmdzuruck")->click();
            break;
        case Act::Leave:
            button("cmdNeu")->click();
            break;
        case Act::Close:
            sim->close();
            break;
        case Act::Help:
            button("cmdtext")->click();
            visitOf(sim).ampersand = true;
            break;
        case Act::Print:
            button("cmdDruck")->click();
            break;
        // The random entry, 10 + 0..90 and so 10 to 100, is drawn before the pick whether it is
        // chosen or not, so a speed action uses two draws in either case. The value 10 has 13 of
        // the 21 shares.
        case Act::Speed: {
            // Mostly to the fast end, where a run is computed without waits and region 1 does not pump.
            const int value = m_dice.pick(std::array<std::pair<int, int>, 4>{
                {{10, 13}, {20, 2}, {21, 2}, {10 + m_dice.below(91), 4}}});
            control<QScrollBar>(sim, "hsbSpeed")->setValue(value);
            break;
        }
        case Act::Hold: {
            auto* bar = control<QScrollBar>(sim, "hsbSpeed");
            m_heldAt = QPoint(m_dice.below(bar->width()), bar->height() / 2);
            // Must be set before the press is sent, as mouse does nothing without a held bar. The
            // point is kept so that the release comes at the same place.
            m_heldBar = bar;
            m_holdPumps = 1 + m_dice.below(40);
            mouse(QEvent::MouseButtonPress, Qt::LeftButton);
            break;
        }
        case Act::Release:
            // On release the button is named as the cause but is no longer among those held down,
            // as Qt reports it. The pointer is cleared afterwards because mouse still needs it.
            mouse(QEvent::MouseButtonRelease, Qt::NoButton);
            m_heldBar = nullptr;
            break;
        case Act::ModeA:
        case Act::ModeB:
            (act == Act::ModeA ? m_program->menu().cmda() : m_program->menu().cmdb())->click();
            // Recorded after the click, when the program has its new window, and before check
            // runs, which works out the expected calibrations from the length of this list.
            m_visits.push_back({m_program->simulation()});
            ++(act == Act::ModeA ? m_visitsA : m_visitsB);
            break;
        case Act::End:
            if (m_dice.oneIn(4))
                m_program->menu().close();
            else
                m_program->menu().commandEnde()->click();
            break;
        }
    }

    // Delivers the event at once, so the bar has handled it when this returns. The bar can vanish
    // with its window during a hold; nothing is sent then.
    void mouse(QEvent::Type type, Qt::MouseButtons buttons)
    {
        if (!m_heldBar)
            return;
        QMouseEvent event(type, QPointF(m_heldAt), m_heldBar->mapToGlobal(QPointF(m_heldAt)), Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(m_heldBar, &event);
    }

    void countOutcome(SimWindow* sim)
    {
        // A window that was left during the click shows neither a run nor a curve, so it is not
        // counted.
        if (!sim || sim != current())
            return;
        if (sim->controller().phase() == Phase::RunShown)
            ++m_runsShown;
        else if (sim->controller().phase() == Phase::CurveShown)
            ++m_curvesShown;
    }

    // Leaves whatever is running so the handler returns and the program can end.
    void unwind()
    {
        // A budget of its own, since the pump count of the click may be used up already. It bounds
        // the case where the handler keeps pumping although its window was left, which would
        // otherwise run on without end.
        if (++m_pumpsSinceFailure > kMostPumpsPerClick) {
            std::fprintf(stderr, "%s\nthe handler does not return after its window was left\n",
                         qPrintable(m_failure));
            std::abort();
        }
        SimWindow* sim = current();
        // Clicks directly instead of through fire, so that clearing up is not counted as a monkey
        // action.
        if (sim && sim->isVisible())
            control<QPushButton>(sim, "cmdNeu")->click();
    }

    void endProgram()
    {
        // The order matters: the bar is released while its window exists, the window is left so
        // that the menu returns, and only from the menu can the program be ended.
        if (m_heldBar)
            fire(Act::Release);
        if (SimWindow* sim = current(); sim && sim->isVisible())
            fire(m_dice.oneIn(3) ? Act::Close : Act::Leave);
        processDeferredDeletes();
        if (!m_program->menu().isVisible()) {
            fail(QStringLiteral("the menu is not there to end the program"));
            return;
        }
        fire(Act::End);
    }

    // ---- the checks

    void check(const char* after, bool betweenClicks = false)
    {
        // Stops at the first failure, because the states that follow it may be mere consequences.
        // The tests below run from the windows as a whole to the controls of the one in use and
        // return at the first problem.
        if (failed() || !m_program)
            return;
        const auto problem = [&](const QString& what) {
            fail(what + QStringLiteral(" (after ") + after + ')');
        };
        Program& program = *m_program;
        SimWindow* sim = program.simulation();
        const bool menuShown = program.menu().isVisible();
        const bool simShown = sim && sim->isVisible();
        // Once the end was signalled nothing may be shown and no simulation may be left, and the
        // remaining rules no longer apply.
        if (m_ends > 0) {
            if (menuShown || sim || program.backdrop().isVisible())
                problem(QStringLiteral("a window is still there after the end"));
            return;
        }
        if (!program.backdrop().isVisible())
            return problem(QStringLiteral("the backdrop is not shown"));
        // Exactly one of the two must be visible; equal values mean both or neither.
        if (menuShown == simShown)
            return problem(menuShown ? QStringLiteral("the menu and a simulation window are both shown")
                                     : QStringLiteral("neither the menu nor a simulation window is shown"));
        for (const Visit& visit : m_visits) {
            if (!visit.sim || visit.sim == sim)
                continue;
            // A left window may still exist while its handler is on the stack, for example after a
            // leave inside a pump, but it must be hidden and carry the mark -1.
            if (visit.sim->isVisible() || visit.sim->flags().HALT != -1)
                return problem(QStringLiteral("a window that was left is shown or not marked as left"));
            if (betweenClicks)
                return problem(QStringLiteral("a window that was left outlives its handler"));
        }
        // Between clicks only the backdrop, the menu and the window in use exist.
        const qsizetype windows = QApplication::topLevelWidgets().size() - m_windowsBefore;
        if (betweenClicks && windows != (sim ? 3 : 2))
            return problem(QStringLiteral("%1 windows exist").arg(windows));
        // The menu measures again at every load after a mode choice: at start-up and after each leave.
        const auto loads = static_cast<int>(m_visits.size()) + 1 - (sim ? 1 : 0);
        // At start-up there are no visits, so 0 + 1 - 0 = 1 load. During the first visit it is 1 +
        // 1 - 1 = 1, and once that window is left 1 + 1 - 0 = 2.
        if (m_calibrations != loads)
            return problem(
                QStringLiteral("%1 calibrations for %2 menu loads").arg(m_calibrations).arg(loads));
        if (!sim)
            return;
        if (sim->flags().HALT != 0)
            return problem(QStringLiteral("the window in use is marked as left"));

        const StartController& controller = sim->controller();
        const Phase phase = controller.phase();
        const bool busy = controller.busy();
        const bool curve = phase == Phase::CurveShown;
        auto* start = control<QPushButton>(sim, "cmdStart");
        auto* again = control<QPushButton>(sim, "cmdzuruck");
        const QString state = QStringLiteral(" in phase %1%2 (Start \"%3\", enabled %4, shown %5)")
                                  .arg(static_cast<int>(phase))
                                  .arg(busy ? QStringLiteral(", running") : QString())
                                  .arg(start->text())
                                  .arg(start->isEnabled())
                                  .arg(start->isVisibleTo(sim));
        // Both buttons are hidden with the curve and shown in every other phase, so being visible
        // exactly when the curve is shown is wrong in either direction.
        if (start->isVisibleTo(sim) == curve || again->isVisibleTo(sim) == curve)
            return problem(QStringLiteral("Start or again shown wrongly") + state);
        if (curve && busy)
            return problem(QStringLiteral("the handler runs with the curve shown") + state);
        // A handler that is not running must have ended in one of three phases: Fresh, RunShown or
        // CurveShown. Any other means that it returned in the middle of a run.
        if (!busy && !curve && phase != Phase::Fresh && phase != Phase::RunShown)
            return problem(QStringLiteral("the handler stopped half way") + state);
        if (!busy && !curve && !start->isEnabled())
            return problem(QStringLiteral("Start is disabled between clicks") + state);
        // m_afterDialogs excuses the one pump that follows the dialogs, where the handler has
        // Start enabled although it is busy.
        if (busy && start->isEnabled() && !m_afterDialogs)
            return problem(QStringLiteral("Start is enabled during a run") + state);
        const QString caption = qtext(visitOf(sim).ampersand ? texts::controls::kStart : texts::controls::kStartRunning);
        if (!curve && start->text() != caption)
            return problem(QStringLiteral("Start should read \"%1\"").arg(caption) + state);
        // Between clicks the read-out tells what the phase has shown: nothing yet, the count, the curve.
        if (!busy) {
            auto* readout = control<QLineEdit>(sim, "txtIA");
            const QString expected = phase == Phase::Fresh      ? qtext(texts::controls::kReadout)
                                     : phase == Phase::RunShown ? qtext(texts::readout::count(controller.run().IA))
                                                                : QString();
            // The field is hidden in the Fresh phase but must hold its initial text even then.
            // After a run it shows the count, and with the curve it is visible and empty.
            if (readout->isVisibleTo(sim) == (phase == Phase::Fresh) || readout->text() != expected)
                return problem(QStringLiteral("the read-out shows \"%1\"").arg(readout->text()) + state);
        }
        // A held bar may belong to a window that was left, so it counts only when it sits in the
        // current one.
        const bool holding = m_heldBar && m_heldBar->window() == sim;
        if (sim->speedHeld() != holding)
            return problem(QStringLiteral("the scroll bar is %1 held").arg(holding ? "not" : "wrongly"));
    }

    // Only records; the caller goes on. The first message wins, with the actions logged up to
    // then, so later trouble while clearing up can't hide the cause.
    void fail(const QString& what)
    {
        if (failed())
            return;
        m_failure = QStringLiteral("monkey seed %1, action %2: %3\nlast actions: %4")
                        .arg(m_seed)
                        .arg(m_actions)
                        .arg(what, QStringList(m_log.begin(), m_log.end()).join(QStringLiteral(", ")));
    }

    // ---- the program's services

    PrintResult print(QWidget& window)
    {
        ++m_prints;
        m_watchdog.progress();
        // Without the tests' printer a print stops at the call: the machine's own printers are never used.
        if (!m_printServer)
            return PrintResult::Printed;
        ++m_realPrints;
        return printWindow(window);
    }

    const ParameterDialog& dialogFor(std::string_view title)
    {
        for (const ParameterDialog* dialog :
             {&parameter::kStep, &parameter::kUB, &parameter::kUG, &parameter::kSE})
            if (title == dialog->title)
                return *dialog;
        // The failure is noted, but the program is waiting inside its dialog and needs some
        // answer, so the limits of another dialog serve until the next pump leaves the window.
        fail(QStringLiteral("a dialog nobody knows: ") + QString::fromUtf8(title.data(), title.size()));
        return parameter::kUG;
    }

    std::string validAnswer(const ParameterDialog& dialog)
    {
        // Of five rolls one gives the default answer exactly as it stands, one a limit of the
        // range, and three a value in between, rounded to hundredths. All but the default then get
        // one of the spellings below.
        double value = 0.0;
        switch (m_dice.below(5)) {
        case 0:
            return dialog.defaultAnswer;
        case 1:
            value = m_dice.oneIn(2) ? dialog.lowest : dialog.highest;
            break;
        default:
            value = std::round(m_dice.between(dialog.lowest, dialog.highest) * 100.0) / 100.0;
            break;
        }
        const QString plain = QString::number(value, 'g', 6);
        const auto whole = static_cast<long>(value);
        switch (m_dice.below(10)) {
        case 0: // blanks anywhere are skipped
            // Works on a copy, because replace and prepend change the string in place: 10.5
            // becomes " 10 . 5".
            return QString(plain)
                .replace(QLatin1String("."), QLatin1String(" . "))
                .prepend(u' ')
                .toStdString();
        case 1: // reading stops at the first character that cannot continue the number
            return (plain + QStringLiteral(" V")).toStdString();
        case 2:
            return (QStringLiteral("+") + plain).toStdString();
        // The spelling with an exponent: 10.5 becomes 1.050e+01.
        case 3:
            return QString::number(value, 'e', 3).toStdString();
        // Hexadecimal and, in the next case, octal can carry whole numbers only: 26 becomes &H1A
        // or &O32, while 10.5 does not equal its whole part 10 and stays plain.
        case 4:
            return value == whole ? "&H" + QString::number(whole, 16).toUpper().toStdString()
                                  : plain.toStdString();
        case 5:
            return value == whole ? "&O" + QString::number(whole, 8).toStdString() : plain.toStdString();
        default:
            return plain.toStdString();
        }
    }

    std::string outOfRange(const ParameterDialog& dialog)
    {
        switch (m_dice.below(5)) {
        case 0:
            return QString::number(dialog.lowest - m_dice.between(0.01, 50.0), 'g', 6).toStdString();
        case 1:
            return QString::number(dialog.highest + m_dice.between(0.01, 1e6), 'g', 6).toStdString();
        case 2:
            // More than a double can hold, whose largest value is about 1.8e308, so this tries the
            // overflow in reading the number and not just the range.
            return "1e400";
        case 3:
            return "-1e-3";
        default:
            // Just above the upper limit. Eight digits keep the thousandth where six could round
            // it away: 1000.001 would turn into 1000.
            return QString::number(dialog.highest + 0.001, 'g', 8).toStdString();
        }
    }

    // Half the time a known awkward text: lone signs and prefixes, a digit that is not octal, a
    // decimal comma, a letter outside ASCII. Otherwise 1 to 12 characters from the blank to the
    // tilde, which can form a number by chance, so no check may count on the answer being refused.
    std::string garbage()
    {
        static constexpr std::array kKnown{"abc", "V", ".", "-", "+", "e3", "&H", "&O9", "\t", " ", "1..2",
                                           "--3", "ü", "10,5", "&Hzz", "\n", "0x1F", "NaN", "inf"};
        if (m_dice.oneIn(2))
            return kKnown[m_dice.below(static_cast<int>(kKnown.size()))];
        std::string text;
        const int length = 1 + m_dice.below(12);
        for (int i = 0; i < length; ++i)
            text += static_cast<char>(' ' + m_dice.below(95));
        return text;
    }

    // ---- bookkeeping

    SimWindow* current() const { return m_program ? m_program->simulation() : nullptr; }

    // The reference is good until the next visit is added, as the vector may move its entries;
    // callers use it at once.
    Visit& visitOf(SimWindow* sim)
    {
        for (Visit& visit : m_visits)
            if (visit.sim == sim)
                return visit;
        fail(QStringLiteral("a simulation window that no mode choice opened"));
        // The failure is already noted; the entry is added so that there is something to refer to.
        return m_visits.emplace_back(Visit{sim});
    }

    const std::uint64_t m_seed;
    Dice m_dice;
    Watchdog m_watchdog;
    const bool m_printServer;
    MonkeyDialogs m_dialogs;
    PumpTicker m_ticker;

    // Declared before the program, so that they are destroyed after it.
    std::unique_ptr<SteppingClock> m_clock;
    std::unique_ptr<SeededRandom> m_random;
    std::unique_ptr<Program> m_program;
    std::vector<Visit> m_visits;

    qsizetype m_windowsBefore = 0;
    int m_ends = 0;
    // Depth of nested Start clicks, not a total; 0 tells onPump that a pump does not belong to a
    // handler.
    int m_clicksRunning = 0;
    long m_pumpsThisClick = 0;
    long m_longestClick = 0;
    long m_clicksWhileRunning = 0;
    long m_pumpsSinceFailure = 0;
    int m_oneActionIn = 0;
    // Set by an answer and moved into m_afterDialogs at the next pump of a click, which keeps the
    // excuse for an enabled Start to a single pump.
    bool m_answeredSincePump = false;
    bool m_afterDialogs = false;
    bool m_actSoon = false;
    QPointer<QScrollBar> m_heldBar;
    QPoint m_heldAt;
    int m_holdPumps = 0;

    long m_actions = 0;
    std::map<Act, long> m_byKind;
    int m_startsSurvived = 0;
    int m_visitsA = 0;
    int m_visitsB = 0;
    int m_runsShown = 0;
    int m_curvesShown = 0;
    long m_answers = 0;
    // Starts again at 0 with each program, unlike the totals around it that summary reports.
    int m_calibrations = 0;
    long m_prints = 0;
    long m_realPrints = 0;
    std::deque<QString> m_log;
    QString m_failure;
};

// The title alone tells which dialog is asking; the prompt, the default answer and the position
// are ignored.
std::string MonkeyDialogs::inputBox(std::string_view, std::string_view title, std::string_view, int, int)
{
    return m_monkey.answer(title);
}

void MonkeyDialogs::messageBox(std::string_view, std::string_view title)
{
    m_monkey.messageShown(title);
}

} // namespace

class MonkeyTest : public QObject {
    Q_OBJECT
public:
    explicit MonkeyTest(bool printServer) : m_printServer(printServer) {}

private slots:
    void initTestCase() { installFontSubstitutes(); }

    void monkeyAcrossProgramStarts()
    {
        const std::uint64_t seed = seedFromEnvironment();
        qInfo("monkey seed %llu (TAMREL_MONKEY_SEED=%llu runs it again)",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
        // Jobs that were on the printer before do not count as the monkey's, so their number is
        // taken first.
        const qsizetype jobsBefore = m_printServer ? test::printedJobs().size() : 0;

        Monkey monkey(seed, m_printServer);
        // Stops at the first failed start, since the failure message describes just that one.
        for (int i = 0; i < kProgramStarts && !monkey.failed(); ++i)
            monkey.runProgramStart();
        // Printed before the check, so that a failing run shows its figures as well.
        qInfo("%s", qPrintable(monkey.summary()));
        QVERIFY2(!monkey.failed(), qPrintable(monkey.failure()));

        if (monkey.realPrints() > 0) {
            // A print call can return before its job has reached the printer, so the jobs are
            // waited for, up to 30 seconds.
            const bool arrived = QTest::qWaitFor(
                [&] { return test::printedJobs().size() >= jobsBefore + monkey.realPrints(); }, 30000);
            QVERIFY2(arrived, "the test printer did not get every job");
        }
    }

private:
    const bool m_printServer;
};

int main(int argc, char** argv)
{
    // Before the application: the CUPS library reads the server address once.
    tamrel::testing::useTestScreen();
    // An empty result means that there is no test printer; prints then end in Monkey::print and no
    // jobs are waited for.
    const bool printServer = !tamrel::test::usePrintServer().isEmpty();
    QApplication app(argc, argv);
    // As in the program: hiding the menu for the simulation window must not end anything.
    QApplication::setQuitOnLastWindowClosed(false);
    MonkeyTest test(printServer);
    return QTest::qExec(&test, argc, argv);
}

#include "monkey_test.moc"
