// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the way from the menu to the simulation window and back, the end of the program, and
// runs through the simulation window with scripted answers.

#include "program_rig.h"
#include "unit_mapping.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTextEdit>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

// The ways out of the simulation window. leavingReturnsToTheMenuOnce holds all of them to the same
// end state.
enum class Leave { Neu, Ende, Close, EmptyAnswer };

} // namespace

// The tests count loads, calibrations and the finished signal, so each one builds its own rig and
// counts from zero.
class NavigationTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutes(); }

    void startUpShowsBackdropAndMenuCalibratedOnce()
    {
        ProgramRig rig;
        rig.program.start();
        QVERIFY(rig.program.backdrop().isVisible());
        // The full screen geometry, not the available one: the backdrop also covers the area of
        // panels.
        QCOMPARE(rig.program.backdrop().geometry(), rig.program.backdrop().screen()->geometry());
        QVERIFY(rig.menu().isVisible());
        // The simulation window is made when a mode is chosen and does not exist before.
        QCOMPARE(rig.program.simulation(), nullptr);
        QCOMPARE(rig.calibrations, 1);
        // The value comes from the rig's measurement, which other tests replace through
        // measuredDTT. Z10 is 1 after the calibration and goes to 0 when a mode is chosen.
        QCOMPARE(rig.program.menuState().DTT, 1000.0);
        QCOMPARE(rig.program.menuState().Z10, 1);
        QCOMPARE(rig.menu().focusWidget(), rig.menu().commandEnde());

        // Calibrated since the last choice: loading again does not measure again.
        rig.menu().load();
        QCOMPARE(rig.calibrations, 1);
    }

    void menuIsCentredOnTheScreen()
    {
        ProgramRig rig;
        rig.program.start();
        // Measured with the frame, so the title bar counts when the window is centred.
        QCOMPARE(rig.menu().frameGeometry().center(), rig.menu().screen()->geometry().center());
    }

    void aMeasurementOfZeroFallsBackToTwoTenths()
    {
        ProgramRig rig;
        // Has to be set before start(), because the first calibration happens there.
        rig.measuredDTT = 0.0;
        rig.program.start();
        QCOMPARE(rig.program.menuState().DTT, 0.2);
    }

    void modeButtonOpensTheSimulationWindow_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("a) sets E9 = 0") << 0;
        QTest::newRow("b) sets E9 = 1") << 1;
    }
    void modeButtonOpensTheSimulationWindow()
    {
        QFETCH(int, mode);
        ProgramRig rig;
        // Choose the other mode first, so E9 has to change.
        rig.openMode(1 - mode);
        // Leaves the first visit and lets its window be deleted, so that the window checked below
        // is a new one.
        control<QPushButton>(rig.program.simulation(), "cmdNeu")->click();
        processDeferredDeletes();

        SimWindow* sim = rig.openMode(mode);
        QVERIFY(sim);
        QVERIFY(!rig.menu().isVisible());
        QVERIFY(sim->isVisible());
        QVERIFY(rig.program.backdrop().isVisible());
        // E9 carries the choice to the simulation window: 0 for mode a, 1 for mode b.
        QCOMPARE(rig.program.menuState().E9, mode);
        QCOMPARE(rig.program.menuState().Z10, 0);
        QCOMPARE(sim->focusWidget(), control(sim, "cmdStart"));
        QCOMPARE(sim->frameGeometry().center(), sim->screen()->geometry().center());
    }

    void leavingReturnsToTheMenuOnce_data()
    {
        QTest::addColumn<Leave>("way");
        QTest::newRow("cmdNeu") << Leave::Neu;
        QTest::newRow("hidden cmdEnde") << Leave::Ende;
        QTest::newRow("closing the window") << Leave::Close;
        QTest::newRow("empty dialog answer") << Leave::EmptyAnswer;
    }
    void leavingReturnsToTheMenuOnce()
    {
        QFETCH(Leave, way);
        ProgramRig rig;
        QPointer<SimWindow> sim = rig.openMode(1);
        // Counts deletions independently of the QPointer, which could not tell one deletion from
        // two.
        QSignalSpy destroyed(sim.data(), &QObject::destroyed);
        const int loadsBefore = rig.menuLoads.count();
        // Differs from the value measured at the start, so finding 500 in the menu state later
        // proves a new measurement on the return.
        rig.measuredDTT = 500.0;

        switch (way) {
        case Leave::Neu:
            control<QPushButton>(sim, "cmdNeu")->click();
            break;
        case Leave::Ende:
            // click() works on a hidden button too, so this way out can be tested although the
            // user does not see it.
            control<QPushButton>(sim, "cmdEnde")->click();
            break;
        case Leave::Close:
            sim->close();
            break;
        case Leave::EmptyAnswer:
            rig.dialogs.answers = {""};
            control<QPushButton>(sim, "cmdStart")->click();
            QCOMPARE(rig.dialogs.calls.size(), 1U);
            break;
        }

        // Left but not yet deleted, in all four cases. The flags can still be read, while the
        // program already reports that it has no simulation window.
        QVERIFY(sim);
        QCOMPARE(sim->flags().HALT, -1);
        QVERIFY(!sim->isVisible());
        QCOMPARE(rig.program.simulation(), nullptr);
        QVERIFY(rig.menu().isVisible());
        QCOMPARE(rig.menuLoads.count(), loadsBefore + 1);
        QCOMPARE(rig.calibrations, 2);
        QCOMPARE(rig.program.menuState().DTT, 500.0);
        // Mode b was chosen, and leaving does not reset the choice.
        QCOMPARE(rig.program.menuState().E9, 1);

        // A second close of the already left window does nothing more.
        sim->close();
        // Loading the menu again here would bring it up a second time, so the count has to stay.
        QCOMPARE(rig.menuLoads.count(), loadsBefore + 1);

        processDeferredDeletes();
        QVERIFY(sim.isNull());
        QCOMPARE(destroyed.count(), 1);
        QVERIFY(rig.menu().isVisible());
        // Closing the simulation window leads back to the menu and must not end the program.
        QCOMPARE(rig.finished.count(), 0);
    }

    void endUnloadsEverything_data()
    {
        QTest::addColumn<bool>("throughWindowManager");
        QTest::addColumn<bool>("afterAVisit");
        QTest::newRow("CommandEnde at start") << false << false;
        QTest::newRow("CommandEnde after a visit") << false << true;
        QTest::newRow("menu closed by the window manager") << true << false;
    }
    void endUnloadsEverything()
    {
        QFETCH(bool, throughWindowManager);
        QFETCH(bool, afterAVisit);
        ProgramRig rig;
        rig.program.start();
        // The visit creates and deletes a simulation window first, to show that the end works the
        // same afterwards.
        if (afterAVisit) {
            control<QPushButton>(rig.openMode(0), "cmdNeu")->click();
            processDeferredDeletes();
        }

        // Closing the menu's window has to do the same as its end button, so both are held to the
        // checks below.
        if (throughWindowManager)
            rig.menu().close();
        else
            rig.menu().commandEnde()->click();

        // Exactly once, although several windows are closed on the way.
        QCOMPARE(rig.finished.count(), 1);
        QVERIFY(!rig.menu().isVisible());
        QVERIFY(!rig.program.backdrop().isVisible());
        QCOMPARE(rig.program.simulation(), nullptr);
        // Looks at every top-level window of the application, so one that the checks above do not
        // name would be found too.
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
    }

    void modeARunThroughTheWindow()
    {
        ProgramRig rig;
        SimWindow* sim = rig.openMode(0);
        rig.dialogs.answers = {"10.5", "2", "0"};
        control<QPushButton>(sim, "cmdStart")->click();

        QCOMPARE(rig.dialogs.calls,
                 (std::vector<Asked>{askedFor(texts::dialog::kUB), askedFor(texts::dialog::kUG), askedFor(texts::dialog::kSE)}));
        auto* readout = control<QLineEdit>(sim, "txtIA");
        // All 27 are counted, as SE = 0 means a run without collisions.
        QCOMPARE(readout->text(), qtext(texts::readout::count(27)));
        QVERIFY(readout->isVisibleTo(sim));
        QVERIFY(control(sim, "cmdzuruck")->isVisibleTo(sim));
        // After the run Start can be used again and the controller is no longer busy, so another
        // run can follow.
        QVERIFY(control(sim, "cmdStart")->isEnabled());
        QCOMPARE(control<QTextEdit>(sim, "txtFR")->toPlainText(), qtext(texts::readout::kModeA));
        QCOMPARE(sim->controller().phase(), Phase::RunShown);
        QVERIFY(!sim->controller().busy());
    }

    void leavingDuringAClickDeletesTheWindowAfterTheHandler_data()
    {
        QTest::addColumn<bool>("duringTheRun");
        QTest::addColumn<int>("pumps");
        // Three pumps fall into the intro, before the first dialog; 300 pumps after the last
        // dialog fall into the run.
        QTest::newRow("during the intro") << false << 3;
        QTest::newRow("during the run") << true << 300;
    }
    void leavingDuringAClickDeletesTheWindowAfterTheHandler()
    {
        QFETCH(bool, duringTheRun);
        QFETCH(int, pumps);
        ProgramRig rig;
        QPointer<SimWindow> sim = rig.openMode(0);
        QSignalSpy destroyed(sim.data(), &QObject::destroyed);
        QImage atLeave;
        bool busyAtLeave = false;
        // Called from a pump inside the Start handler. The busy state is read before the click, as
        // leaving may change it, and the picture is taken after it, to be compared once the
        // handler has returned.
        const auto leave = [&] {
            busyAtLeave = sim->controller().busy();
            control<QPushButton>(sim, "cmdNeu")->click();
            atLeave = sim->canvas().picture();
        };
        if (duringTheRun) {
            rig.dialogs.answers = {"10.5", "2", "0"};
            // Counting starts with the pump before the run (the first after the last dialog).
            rig.dialogs.onAsk = [&](const Asked& asked) {
                // onAsk is called for each dialog, so without this test leaving would be scheduled
                // three times.
                if (asked == askedFor(texts::dialog::kSE))
                    afterPumps(pumps, leave);
            };
        } else {
            // No dialog comes before this moment, so the pumps are counted from the click on
            // Start.
            afterPumps(pumps, leave);
        }

        control<QPushButton>(sim, "cmdStart")->click();

        QVERIFY(busyAtLeave);
        // In the intro the window is left before anything is asked, so no answers are scripted for
        // that row.
        QCOMPARE(rig.dialogs.calls.size(), duringTheRun ? 3U : 0U);
        QVERIFY(rig.menu().isVisible());
        // The handler has returned; the window goes at the next round of deferred deletes.
        QVERIFY(sim);
        // Deleting the window while its handler runs would leave the handler working on a
        // destroyed object; hence the deletion must not have happened yet.
        QCOMPARE(destroyed.count(), 0);
        QCOMPARE(sim->canvas().picture(), atLeave);
        if (duringTheRun) {
            // The first electron's row: the run had begun.
            const int firstRow = UnitMapping().deviceY(20);
            QVERIFY(hasColourInRow(atLeave, firstRow, qRgb(0, 0, 254)));
            // The run was cut off, so its count must not appear.
            QVERIFY(!control(sim, "txtIA")->isVisibleTo(sim));
        }
        processDeferredDeletes();
        QVERIFY(sim.isNull());
        QCOMPARE(destroyed.count(), 1);
    }
};

// The moc output included after this line belongs to the class above, which is declared only in
// this source file.
TAMREL_GUI_TEST_MAIN(NavigationTest)
#include "navigation_test.moc"
