// SPDX-License-Identifier: GPL-3.0-or-later
// Leaving the simulation window at every event pump of a short run: whichever pump handles the leave
// (the intro's, the one before the run, one in the acceleration space, one beyond the grid, the
// curve's), the Start handler returns at once and draws or changes nothing more, the menu comes back
// once and is calibrated once, and the window is deleted only after its handler has returned.

#include "program_rig.h"
#include "pump_ticker.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <array>
#include <map>
#include <set>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

enum class Way { Neu, Close };

enum class PumpKind { Intro, BeforeRun, Acceleration, BeyondGrid, Curve };

const char* kindName(PumpKind kind)
{
    switch (kind) {
    case PumpKind::Intro:
        return "intro";
    case PumpKind::BeforeRun:
        return "before the run";
    case PumpKind::Acceleration:
        return "acceleration space";
    case PumpKind::BeyondGrid:
        return "beyond the grid";
    case PumpKind::Curve:
        return "curve";
    }
    return "?";
}

struct Scenario {
    int mode;
    std::deque<std::string> answers;
    // Pumps the run must have of each kind, when the kind has a fixed number of them.
    std::map<PumpKind, long> exactly;
};

// Mode a: Ub 10.5 at the speed the run sets itself (50, so the acceleration space pumps too). Mode b:
// a step of 4 (8 runs, at speed 10, so only beyond the grid) and then the curve. SE 0 keeps each run
// short and the same at every repetition.
const Scenario kModeA{
    0, {"10.5", "2", "0"}, {{PumpKind::Intro, 125}, {PumpKind::BeforeRun, 1}, {PumpKind::Curve, 0}}};
const Scenario kModeB{
    1,
    {"4", "2", "0"},
    {{PumpKind::Intro, 125}, {PumpKind::BeforeRun, 8}, {PumpKind::Acceleration, 0}, {PumpKind::Curve, 1}}};

// Which part of the handler is pumping, told from what the window and its dialogs have seen so far.
class PumpClassifier {
public:
    PumpClassifier(const ProgramRig& rig, const SimWindow& sim)
        : m_rig(rig), m_sim(sim), m_askedBefore(rig.dialogs.calls.size())
    {
    }

    PumpKind next() const
    {
        const RunRecord& run = m_sim.controller().run();
        if (m_rig.dialogs.calls.size() == m_askedBefore)
            return PumpKind::Intro;
        if (m_rig.program.menuState().E9 == 1 && run.UB > 30.0)
            return PumpKind::Curve;
        // Every run starts with its electron at rest at the cathode, and any step moves it on.
        if (run.X == tube::kStartX && run.Y == tube::kFirstRow && run.V == 0.0)
            return PumpKind::BeforeRun;
        return run.X <= tube::kGridX ? PumpKind::Acceleration : PumpKind::BeyondGrid;
    }

private:
    const ProgramRig& m_rig;
    const SimWindow& m_sim;
    const std::size_t m_askedBefore;
};

// What the user sees of the window: its picture and every control's text, state and place.
struct WindowLook {
    QImage picture;
    QStringList controls;
    friend bool operator==(const WindowLook&, const WindowLook&) = default;
};

WindowLook lookOf(const SimWindow& sim)
{
    static constexpr std::array kControls{"cmdStart", "cmdzuruck", "cmdNeu",     "cmdtext", "cmdDruck",
                                          "cmdEnde",  "hsbSpeed",  "lblSchnell", "txtIA",   "txtFR"};
    WindowLook look{sim.canvas().picture(), {}};
    for (const char* name : kControls) {
        const QWidget* widget = control(&sim, name);
        QString content;
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            content = button->text();
        else if (const auto* line = qobject_cast<const QLineEdit*>(widget))
            content = line->text();
        else if (const auto* text = qobject_cast<const QTextEdit*>(widget))
            content = text->toPlainText();
        else if (const auto* bar = qobject_cast<const QScrollBar*>(widget))
            content = QString::number(bar->value());
        look.controls << QStringLiteral("%1 \"%2\" enabled %3 shown %4")
                             .arg(QLatin1String(name), content)
                             .arg(widget->isEnabled())
                             .arg(widget->isVisibleTo(&sim));
    }
    return look;
}

QString describeChange(const WindowLook& before, const WindowLook& after)
{
    if (before.picture != after.picture)
        return QStringLiteral("the picture changed");
    for (qsizetype i = 0; i < before.controls.size(); ++i)
        if (before.controls[i] != after.controls[i])
            return QStringLiteral("%1 became %2").arg(before.controls[i], after.controls[i]);
    return {};
}

// The kind of every pump of the whole run, left alone to its end.
std::vector<PumpKind> pumpsOfTheRun(ProgramRig& rig, const Scenario& scenario)
{
    SimWindow* sim = rig.openMode(scenario.mode);
    rig.dialogs.answers = scenario.answers;
    PumpClassifier classify(rig, *sim);
    std::vector<PumpKind> kinds;
    PumpTicker ticker([&] { kinds.push_back(classify.next()); });
    ticker.start();
    control<QPushButton>(sim, "cmdStart")->click();
    ticker.stop();
    const Phase end = scenario.mode == 0 ? Phase::RunShown : Phase::CurveShown;
    if (sim->controller().phase() != end || !rig.dialogs.answers.empty())
        kinds.clear();
    control<QPushButton>(sim, "cmdNeu")->click();
    processDeferredDeletes();
    return kinds;
}

// Every pump of the first 200 (the intro and the run's beginning), every 97th after them, and the
// first and last pump of each kind.
std::vector<long> sampledPumps(const std::vector<PumpKind>& kinds)
{
    std::set<long> picked;
    const long total = static_cast<long>(kinds.size());
    for (long n = 1; n <= std::min(200L, total); ++n)
        picked.insert(n);
    for (long n = 200 + 97; n <= total; n += 97)
        picked.insert(n);
    std::map<PumpKind, std::pair<long, long>> range;
    for (long n = 1; n <= total; ++n) {
        auto [it, fresh] = range.try_emplace(kinds[n - 1], n, n);
        it->second.second = n;
    }
    for (const auto& [kind, firstAndLast] : range) {
        picked.insert(firstAndLast.first);
        picked.insert(firstAndLast.second);
    }
    return {picked.begin(), picked.end()};
}

// Leaves at pump n of the run, in a new window opened from the menu; empty when everything went as it
// should, else what went wrong.
QString leaveAtPump(ProgramRig& rig, const Scenario& scenario, Way way, long n)
{
    QPointer<SimWindow> sim = rig.openMode(scenario.mode);
    QSignalSpy destroyed(sim.data(), &QObject::destroyed);
    rig.dialogs.answers = scenario.answers;
    const int menuLoads = rig.menuLoads.count();
    const int calibrations = rig.calibrations;

    long pumps = 0;
    bool left = false;
    bool insideTheHandler = false;
    long pumpsAfterLeave = 0;
    std::size_t askedAtLeave = 0;
    WindowLook atLeave;
    PumpTicker ticker([&] {
        if (left) {
            ++pumpsAfterLeave;
            return;
        }
        if (++pumps != n)
            return;
        left = true;
        if (way == Way::Neu)
            control<QPushButton>(sim, "cmdNeu")->click();
        else
            sim->close();
        insideTheHandler = sim && sim->controller().busy();
        askedAtLeave = rig.dialogs.calls.size();
        if (sim)
            atLeave = lookOf(*sim);
    });
    ticker.start();
    control<QPushButton>(sim, "cmdStart")->click();
    ticker.stop();

    if (!left)
        return QStringLiteral("the run had fewer pumps");
    if (!insideTheHandler)
        return QStringLiteral("the window was gone, or its handler had returned, inside the pump");
    if (pumpsAfterLeave != 0)
        return QStringLiteral("the handler pumped %1 more times after the leave").arg(pumpsAfterLeave);
    if (!sim)
        return QStringLiteral("the window was deleted before the handler had returned");
    if (sim->controller().busy())
        return QStringLiteral("the handler had not returned");
    if (const QString change = describeChange(atLeave, lookOf(*sim)); !change.isEmpty())
        return QStringLiteral("after the leave ") + change;
    if (rig.dialogs.calls.size() != askedAtLeave)
        return QStringLiteral("a dialog was shown after the leave");
    if (rig.menuLoads.count() != menuLoads + 1 || rig.calibrations != calibrations + 1)
        return QStringLiteral("menu loaded %1 times, calibrated %2 times")
            .arg(rig.menuLoads.count() - menuLoads)
            .arg(rig.calibrations - calibrations);
    if (!rig.menu().isVisible() || sim->isVisible() || rig.program.simulation())
        return QStringLiteral("not back at the menu");
    if (destroyed.count() != 0)
        return QStringLiteral("the window was destroyed too early");
    processDeferredDeletes();
    if (sim || destroyed.count() != 1)
        return QStringLiteral("the window was not deleted after its handler had returned");
    return {};
}

} // namespace

class LeaveAtPumpTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutes(); }

    void leavingAtAnyPumpEndsTheHandlerThere_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("mode a") << 0;
        QTest::newRow("mode b") << 1;
    }
    void leavingAtAnyPumpEndsTheHandlerThere()
    {
        QFETCH(int, mode);
        const Scenario& scenario = mode == 0 ? kModeA : kModeB;

        // One program for all the visits, as in a lesson: each leave comes back to its menu.
        ProgramRig rig;
        const std::vector<PumpKind> kinds = pumpsOfTheRun(rig, scenario);
        QVERIFY2(!kinds.empty(), "the run left alone did not end as it should");
        std::map<PumpKind, long> count;
        for (PumpKind kind : kinds)
            ++count[kind];
        for (const auto& [kind, expected] : scenario.exactly)
            QVERIFY2(count[kind] == expected, qPrintable(QStringLiteral("%1 pumps %2, expected %3")
                                                             .arg(QLatin1String(kindName(kind)))
                                                             .arg(count[kind])
                                                             .arg(expected)));
        QVERIFY(count[PumpKind::BeyondGrid] > 0);
        QVERIFY(mode == 1 || count[PumpKind::Acceleration] > 0);
        if (mode == 1)
            QCOMPARE(kinds.back(), PumpKind::Curve);

        const std::vector<long> pumps = sampledPumps(kinds);
        for (long n : pumps) {
            // Both ways of leaving, taking turns from pump to pump.
            const Way way = n % 2 == 1 ? Way::Neu : Way::Close;
            const QString problem = leaveAtPump(rig, scenario, way, n);
            const QString how = way == Way::Neu ? QStringLiteral("cmdNeu") : QStringLiteral("closing");
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("%1 at pump %2 of %3 (%4): %5")
                                                       .arg(how)
                                                       .arg(n)
                                                       .arg(kinds.size())
                                                       .arg(QLatin1String(kindName(kinds[n - 1])), problem)));
        }
        qInfo("%zu of %zu pumps left at", pumps.size(), kinds.size());
    }
};

TAMREL_GUI_TEST_MAIN(LeaveAtPumpTest)
#include "leave_at_pump_test.moc"
