// SPDX-License-Identifier: GPL-3.0-or-later
// Both modes through the real simulation window, with the dialogs answered by the test: the paths of
// the Start handler that depend on the window (dialogs, again, leaving) and the sweep with its curve.

#include "program_rig.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <set>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

// Black is the colour of the curve, its axis and the hint. Pixels are compared exactly, so a
// blended shade would not count.
const QRgb kInk = qRgb(0, 0, 0);
// Blue is 254 here, not 255; a search for pure blue would miss the tracks.
const QRgb kTrackBlue = qRgb(0, 0, 254);

// The first electron's row: blue there means the tracks of a run are on the canvas.
bool showsTracks(const QImage& picture) { return hasColourInRow(picture, py(20), kTrackBlue); }

// Takes canvas units and turns them into pixel rows with py. Both end rows are searched, and one
// pixel of pure black is enough.
bool hasInkInRows(const QImage& picture, double fromY, double toY)
{
    for (int row = py(fromY); row <= py(toY); ++row)
        if (hasColourInRow(picture, row, kInk))
            return true;
    return false;
}

// The dialogs as the rig records them, for comparison with its list of calls. Mode a asks kD2,
// kD3, kD4; mode b begins with kD1 for the step and does not ask for UB, since the sweep sets it.
const Asked kD1 = askedFor(texts::dialog::kStep);
const Asked kD2 = askedFor(texts::dialog::kUB);
const Asked kD3 = askedFor(texts::dialog::kUG);
const Asked kD4 = askedFor(texts::dialog::kSE);

QPushButton* button(SimWindow* sim, const char* name) { return control<QPushButton>(sim, name); }

} // namespace

// Every test builds its own rig, so recorded dialogs and stored currents start empty. The Start
// handler pumps events while it works, so click() returns only when the run, the sweep or the
// leaving is over. Whatever has to happen in between is hooked into onAsk, a timer or a signal
// before the click.
class ModesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutes(); }

    void anEmptyAnswerLeavesToTheMenu_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("answers");
        // In each row the empty answer comes last, after valid ones, so the handler gives up at a
        // different dialog each time.
        QTest::newRow("a: Ub") << 0 << QStringList{""};
        QTest::newRow("a: Ug") << 0 << QStringList{"10.5", ""};
        QTest::newRow("a: SE") << 0 << QStringList{"10.5", "2", ""};
        QTest::newRow("b: step") << 1 << QStringList{""};
    }
    void anEmptyAnswerLeavesToTheMenu()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, answers);
        ProgramRig rig;
        // A QPointer turns null when the window is deleted, so the test can tell hidden from gone.
        QPointer<SimWindow> sim = rig.openMode(mode);
        for (const QString& answer : answers)
            rig.dialogs.answers.push_back(answer.toStdString());

        button(sim, "cmdStart")->click();

        // As many dialogs as answers: nothing more is asked after the empty one.
        QCOMPARE(rig.dialogs.calls.size(), static_cast<std::size_t>(answers.size()));
        QVERIFY(rig.menu().isVisible());
        // One load at the start and one on the return. The second calibration follows because a
        // mode was chosen in between.
        QCOMPARE(rig.menuLoads.count(), 2);
        QCOMPARE(rig.calibrations, 2);
        // The window is hidden but still exists, because its own button's handler was running when
        // it was left. Deletion waits for the deferred deletes processed next.
        QVERIFY(sim && !sim->isVisible());
        processDeferredDeletes();
        QVERIFY(sim.isNull());
        QCOMPARE(rig.program.simulation(), nullptr);
    }

    void answersOutOfRangeAreAskedAgain()
    {
        ProgramRig rig;
        SimWindow* sim = rig.openMode(0);
        // Letters read as 0 and 30.5 is too high; "10,5" reads as 10. Ug 11 is too high.
        rig.dialogs.answers = {"abc", "30.5", "10,5", "11", "2", "1.5", "0"};
        // The seven answers trace as follows: UB rejects 0 and 30.5 and takes 10, UG rejects 11
        // and takes 2, SE rejects 1.5 and takes 0. That makes three, two and two dialogs.
        button(sim, "cmdStart")->click();

        // Each time the same dialog, with its own default.
        QCOMPARE(rig.dialogs.calls, (std::vector<Asked>{kD2, kD2, kD2, kD3, kD3, kD4, kD4}));
        // Exactly 10 and not 10.5: the number ends at the comma.
        QCOMPARE(sim->controller().run().UB, 10.0);
        QCOMPARE(sim->controller().run().UG, 2.0);
        QCOMPARE(control<QLineEdit>(sim, "txtIA")->text(), qtext(texts::readout::count(27)));
    }

    void againDuringTheRunAsksForNewValuesOverTheOldTracks()
    {
        ProgramRig rig;
        SimWindow* sim = rig.openMode(0);
        auto* readout = control<QLineEdit>(sim, "txtIA");
        // Two full rounds of three answers, as the click on again makes the handler ask for
        // everything once more.
        rig.dialogs.answers = {"10.5", "2", "0", "10.5", "2", "0"};
        bool tracksAtSecondAsk = false;
        bool readoutHidden = false;
        // Runs while a dialog is open, and the list of calls already includes that dialog. Size 3
        // is therefore the last dialog of the first round, and size 4 the first of the second.
        rig.dialogs.onAsk = [&](const Asked&) {
            if (rig.dialogs.calls.size() == 3) // scroll value 50: region 1 pumps too
                afterPumps(300, [&] { button(sim, "cmdzuruck")->click(); });
            // The only moment to see the old run under the new questions: tracks still drawn,
            // read-out already emptied and hidden.
            if (rig.dialogs.calls.size() == 4) {
                tracksAtSecondAsk = showsTracks(sim->canvas().picture());
                readoutHidden = !readout->isVisibleTo(sim) && readout->text().isEmpty();
            }
        };

        button(sim, "cmdStart")->click();

        // Both rounds ran inside the one click on Start above, so six dialogs have been recorded
        // by now.
        QCOMPARE(rig.dialogs.calls.size(), 6U);
        QCOMPARE(rig.dialogs.calls[3], kD2);
        QVERIFY(tracksAtSecondAsk);
        QVERIFY(readoutHidden);
        QCOMPARE(readout->text(), qtext(texts::readout::count(27)));
        QCOMPARE(sim->flags().HH, 0);
    }

    void theNextValuesAfterARun_data()
    {
        QTest::addColumn<bool>("againFirst");
        QTest::newRow("Start clears, then asks") << false;
        QTest::newRow("again then Start asks over the old run") << true;
    }
    void theNextValuesAfterARun()
    {
        QFETCH(bool, againFirst);
        ProgramRig rig;
        SimWindow* sim = rig.openMode(0);
        rig.dialogs.answers = {"10.5", "2", "0"};
        button(sim, "cmdStart")->click();
        QCOMPARE(sim->controller().phase(), Phase::RunShown);
        QVERIFY(showsTracks(sim->canvas().picture()));

        bool tracksWhenAsked = false;
        // Set only after the first run, so it sees just the second round. Each dialog overwrites
        // the flag, and the value from the last one remains.
        rig.dialogs.onAsk = [&](const Asked&) { tracksWhenAsked = showsTracks(sim->canvas().picture()); };
        rig.dialogs.answers = {"5", "2", "0"};
        if (againFirst)
            button(sim, "cmdzuruck")->click();
        button(sim, "cmdStart")->click();

        QCOMPARE(rig.dialogs.calls.size(), 6U);
        QCOMPARE(rig.dialogs.calls[3], kD2);
        // Start alone clears the canvas before asking. After again the old tracks stay visible
        // until the new values are in.
        QCOMPARE(tracksWhenAsked, againFirst);
        // The first run had 10.5, so 5 shows that the new answers were used.
        QCOMPARE(sim->controller().run().UB, 5.0);
        QCOMPARE(sim->controller().phase(), Phase::RunShown);
    }

    void sweepThroughTheWindow_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("runs");
        QTest::addColumn<QList<int>>("written");
        QList<int> byOne;
        // A run at U volts with step s writes entry U + s. With s = 1 the runs from 1 to 30 V fill
        // entries 2 to 31.
        for (int k = 2; k <= 31; ++k)
            byOne << k;
        QTest::newRow("1 V") << "1" << 30 << byOne;
        // Runs at 1, 5, 9 and so on to 29 V, eight in all, written at U + 4: entries 5 to 33.
        QTest::newRow("4 V") << "4" << 8 << QList<int>{5, 9, 13, 17, 21, 25, 29, 33};
        // Runs at 1, 2.5, 4 and so on to 29.5 V. U + 1.5 is often a half and goes to the even
        // neighbour: 2.5 to 2, 5.5 to 6, 8.5 to 8. That explains the uneven gaps in the list.
        QTest::newRow("1.5 V") << "1.5" << 20
                               << QList<int>{2, 4, 6, 7, 8, 10, 12, 13, 14, 16, 18, 19, 20, 22, 24, 25, 26, 28,
                                             30, 31};
    }
    void sweepThroughTheWindow()
    {
        QFETCH(QString, step);
        QFETCH(int, runs);
        QFETCH(QList<int>, written);
        ProgramRig rig;
        SimWindow* sim = rig.openMode(1);
        auto* readout = control<QLineEdit>(sim, "txtIA");
        // A zero timer fires in every pump of the handler: it sees each run's voltage.
        std::set<double> runVoltages;
        QTimer watch;
        connect(&watch, &QTimer::timeout, sim, [&] {
            // Keeps values outside the sweep out of the set, such as the one above 30 V that UB
            // has once the last run is over. Repeated firings during one run add nothing to a set.
            if (sim->controller().run().UB >= 1 && sim->controller().run().UB <= 30)
                runVoltages.insert(sim->controller().run().UB);
        });
        watch.start(0);
        // Without collisions the run at 1 V counts nobody against 2 V, every later run all 27.
        rig.dialogs.answers = {step.toStdString(), "2", "0"};
        button(sim, "cmdStart")->click();

        QCOMPARE(rig.dialogs.calls[0], kD1);
        watch.stop();
        QCOMPARE(static_cast<int>(runVoltages.size()), runs);
        // The set is sorted, so its first element is the lowest voltage.
        QCOMPARE(*runVoltages.begin(), 1.0);
        const CurrentArray& iar = sim->controller().currents();
        const std::set<int> stored(written.begin(), written.end());
        // Goes over entries that no run writes as well, so a stray write shows up too.
        for (int k = 0; k <= 60; ++k) {
            // The run at 1 V stores 0 in entry 1 + step. For step 4 that is entry 5. For step 1.5
            // the sum is 2.5, which no whole k matches, so the test for k == 2 covers its rounded
            // entry.
            const int expected = !stored.contains(k) || k == 2 || k == 1 + step.toDouble() ? 0 : 27;
            QVERIFY2(iar[k] == expected, qPrintable(QStringLiteral("entry %1: %2").arg(k).arg(iar[k])));
        }

        QCOMPARE(sim->controller().phase(), Phase::CurveShown);
        // Both buttons are out of sight once the curve is shown, and the speed goes to 10, the
        // lower end of its scroll bar.
        QVERIFY(!button(sim, "cmdStart")->isVisibleTo(sim));
        QVERIFY(!button(sim, "cmdzuruck")->isVisibleTo(sim));
        QCOMPARE(sim->controls().speedValue(), 10);
        QVERIFY(readout->isVisibleTo(sim));
        QVERIFY(readout->text().isEmpty());

        const QImage picture = sim->canvas().picture();
        // The hint about 1 V steps, on row 10, only for coarser steps.
        QCOMPARE(hasInkInRows(picture, 10, 20), step != "1");
        // Only the 1 V sweep fills each entry from 2 to 31, so only its curve has a level stretch
        // to test. For u = 4 the pixel lies at x = 30 + 8 * 2 = 46, y = 250 - 27 = 223.
        if (step == "1") {
            // Entry u is drawn at x = 30 + 8 (u - 2): at 27 from entry 3 to 31, back on the axis at 32.
            for (int u : {4, 16, 30})
                QCOMPARE(picture.pixel(px(30 + 8 * (u - 2)), py(250 - 27)), kInk);
            // Entry 33 was not written and holds 0, so at x = 30 + 8 * 31 = 278 the curve lies on
            // the axis at y = 250.
            QVERIFY(picture.pixel(px(30 + 8 * (33 - 2)), py(250 - 27)) != kInk);
            QCOMPARE(picture.pixel(px(30 + 8 * (33 - 2)), py(250)), kInk);
        }
    }

    void againDuringTheCurveStartsASweepThatKeepsTheOldEntries()
    {
        ProgramRig rig;
        SimWindow* sim = rig.openMode(1);
        auto* readout = control<QLineEdit>(sim, "txtIA");
        // Allows a single click; otherwise the second sweep's curve would set off a third round
        // with no answers left.
        bool clicked = false;
        // The curve empties the visible read-out just before its pump: the click is handled there.
        connect(readout, &QLineEdit::textChanged, readout, [&](const QString& text) {
            // The read-out may be emptied at other times too. UB above 30 marks the moment after
            // the last run, when only the curve is left to draw.
            if (!clicked && text.isEmpty() && readout->isVisibleTo(sim) && sim->controller().run().UB > 30) {
                clicked = true;
                // Queued, so the click is not handled inside the text change itself but in the
                // next pump of the curve.
                QMetaObject::invokeMethod(button(sim, "cmdzuruck"), &QPushButton::click, Qt::QueuedConnection);
            }
        });
        // Second sweep: step 4 against 10 V, so only the runs from 13 V on count.
        rig.dialogs.answers = {"1", "2", "0", "4", "10", "0"};
        button(sim, "cmdStart")->click();

        QVERIFY(clicked);
        QCOMPARE(rig.dialogs.calls.size(), 6U);
        QCOMPARE(rig.dialogs.calls[3], kD1);
        const CurrentArray& iar = sim->controller().currents();
        // The second sweep's runs at 1, 5 and 9 V stay below 10 V, and their zeros replace the 27
        // left by the first sweep.
        for (int k : {5, 9, 13})
            QCOMPARE(iar[k], 0);
        for (int k : {17, 21, 25, 29, 33})
            QCOMPARE(iar[k], 27);
        // The first sweep's values between the new points.
        for (int k : {6, 7, 8, 10, 11, 12, 31})
            QCOMPARE(iar[k], 27);
        QCOMPARE(sim->controller().phase(), Phase::CurveShown);
    }

    void leavingDuringTheSweepDrawsNothingAfter()
    {
        ProgramRig rig;
        QPointer<SimWindow> sim = rig.openMode(1);
        QImage atLeave;
        int runAtLeave = 0;
        rig.dialogs.answers = {"1", "2", "0.3"};
        rig.dialogs.onAsk = [&](const Asked& asked) {
            // Pumps are counted from the last dialog on, so the delay falls in the sweep and not
            // in the intro or between questions.
            if (asked != kD4)
                return;
            afterPumps(5000, [&] {
                runAtLeave = static_cast<int>(sim->controller().run().UB);
                button(sim, "cmdNeu")->click();
                // Taken right after leaving, while the handler is still on the stack. The
                // comparison after the click shows whether it drew anything more on its way out.
                atLeave = sim->canvas().picture();
            });
        };

        button(sim, "cmdStart")->click();

        // Makes sure the delay really ended in the middle of the sweep; otherwise the comparison
        // of the pictures would prove little.
        QVERIFY(runAtLeave > 1);
        QVERIFY(runAtLeave < 30);
        QVERIFY(rig.menu().isVisible());
        // The handler has returned, yet the window still exists, so its canvas and controller can
        // be read until the deferred deletes run.
        QVERIFY(sim);
        QCOMPARE(sim->canvas().picture(), atLeave);
        QCOMPARE(sim->controller().phase(), Phase::Fresh);
        processDeferredDeletes();
        QVERIFY(sim.isNull());
    }
};

TAMREL_GUI_TEST_MAIN(ModesTest)
#include "modes_test.moc"
