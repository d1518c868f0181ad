// SPDX-License-Identifier: GPL-3.0-or-later
// The simulation window's own handlers: the idle scene drawn on load, the help text, printing, the
// again button, the held scroll bar, the Enter key, and the controls as the Start handler reaches them.

#include "program_rig.h"
#include "idle_scene.h"
#include "on_screen.h"

#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QTextEdit>
#include <QScrollBar>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

const QRgb kPictureRed = qRgb(254, 0, 0);
const QRgb kPictureBlue = qRgb(0, 0, 254);

// The canvas's picture is on the screen wherever no control lies over it.
bool showsPictureBesideControls(const SimWindow& sim)
{
    QImage shown = onScreen(sim.canvas());
    QImage picture = sim.canvas().picture().convertToFormat(QImage::Format_RGB32);
    const double ratio = picture.devicePixelRatio();
    for (const QWidget* control : sim.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control == &sim.canvas() || !control->isVisible())
            continue;
        const QRectF covered(QPointF(control->geometry().topLeft()) * ratio, QSizeF(control->size()) * ratio);
        for (QImage* image : {&shown, &picture}) {
            QPainter painter(image);
            painter.resetTransform();
            painter.fillRect(covered.toAlignedRect(), Qt::magenta);
        }
    }
    return showsPicture(shown, picture);
}

} // namespace

Q_DECLARE_METATYPE(tamrel::Control)

class SimWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutes(); }

    void idleSceneElectrodesAndGrid()
    {
        ProgramRig rig;
        const QImage picture = rig.openMode(0)->canvas().picture();
        // The electrode boxes' left edges, half way down.
        QCOMPARE(picture.pixel(px(2), py(125)), kPictureRed);
        QCOMPARE(picture.pixel(px(630), py(125)), kPictureBlue);
        // Seven hollow grid circles of radius 2 at x = 550.
        for (int y = 100; y <= 148; y += 8) {
            const QPoint centre(px(550), py(y));
            const int radius = px(2);
            for (const QPoint rim : {centre + QPoint(radius, 0), centre - QPoint(radius, 0),
                                     centre + QPoint(0, radius), centre - QPoint(0, radius)})
                QVERIFY2(colourNear(picture, rim, kPictureBlue, 1), qPrintable(QString::number(y)));
            QVERIFY(picture.pixel(centre) != kPictureBlue);
        }
        QVERIFY(!colourNear(picture, QPoint(px(550), py(156)), kPictureBlue, 1));
    }

    void restingAtomsAreTheSameAtEveryStartAndNewOnLaterVisits()
    {
        ProgramRig first;
        const QImage firstStart = first.openMode(0)->canvas().picture();
        ProgramRig second;
        const QImage secondStart = second.openMode(1)->canvas().picture();
        QCOMPARE(firstStart, secondStart);
        // 601 dots in the fore colour (black) where the generator's first draws put them, x then y.
        SeededRandom fresh;
        for (int i = 0; i < 601; ++i) {
            const double x = 10 + 620 * static_cast<double>(fresh.next());
            const double y = 100 + 50 * static_cast<double>(fresh.next());
            QCOMPARE(firstStart.pixel(px(x), py(y)), qRgb(0, 0, 0));
        }

        control<QPushButton>(first.program.simulation(), "cmdNeu")->click();
        processDeferredDeletes();
        const QImage laterVisit = first.openMode(0)->canvas().picture();
        const QRect changed = differences(firstStart, laterVisit);
        QVERIFY(!changed.isEmpty());
        // Only the dots move: everything else of the scene stays where it was.
        const QRect atoms(QPoint(px(10), py(100)), QPoint(px(630), py(150)));
        QVERIFY2(atoms.contains(changed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                         .arg(changed.x())
                                                         .arg(changed.y())
                                                         .arg(changed.width())
                                                         .arg(changed.height())));
        QVERIFY(changed.width() > atoms.width() / 2);
    }

    void helpTextThenWeiter()
    {
        ProgramRig rig;
        SimWindow* sim = rig.openMode(0);
        sim->controls().setCaption(Control::Start, texts::controls::kStartRunning);
        control<QPushButton>(sim, "cmdtext")->click();

        QCOMPARE(rig.dialogs.messages.size(), 1U);
        QCOMPARE(rig.dialogs.messages[0].title, std::string(texts::help::kTitle));
        QCOMPARE(rig.dialogs.messages[0].prompt, std::string(texts::help::kText));
        QCOMPARE(control<QPushButton>(sim, "cmdStart")->text(), qtext(texts::controls::kStart));
    }

    void printingCapturesThePictureAndReportsProblems_data()
    {
        QTest::addColumn<PrintResult>("result");
        QTest::newRow("printed") << PrintResult::Printed;
        QTest::newRow("no printer") << PrintResult::NoPrinter;
        QTest::newRow("failed") << PrintResult::Failed;
    }
    void printingCapturesThePictureAndReportsProblems()
    {
        QFETCH(PrintResult, result);
        ProgramRig rig;
        rig.printResult = result;
        SimWindow* sim = rig.openMode(0);
        const QImage idle = sim->canvas().picture();
        control<QPushButton>(sim, "cmdDruck")->click();

        QCOMPARE(rig.printed, std::vector<QWidget*>{sim});
        // A page that did not come out is told in a message box of the window's dialogs.
        QCOMPARE(rig.dialogs.messages.size(), result == PrintResult::Printed ? 0U : 1U);
        if (!rig.dialogs.messages.empty()) {
            QCOMPARE(rig.dialogs.messages[0].title, std::string(texts::notice::kPrintTitle));
            QCOMPARE(rig.dialogs.messages[0].prompt, std::string(result == PrintResult::NoPrinter
                                                                     ? texts::notice::kNoPrinter
                                                                     : texts::notice::kPrintFailed));
        }
        // The captured picture is the background that clearing shows.
        sim->canvas().clear();
        QCOMPARE(sim->canvas().picture(), idle);
    }

    // The scroll bar has no text: a caller that gives it one has the wrong control, and a debug build
    // stops there. The call runs in a child process of this test, which must crash.
    void textForTheScrollBarStopsADebugBuild_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("text") << "text";
        QTest::newRow("caption") << "caption";
    }
    void textForTheScrollBarStopsADebugBuild()
    {
        QFETCH(QString, call);
        const char* const kChild = "TAMREL_TEXT_FOR_SCROLL_BAR";
        if (qEnvironmentVariable(kChild) == call) {
            ProgramRig rig;
            SimControls& controls = rig.openMode(0)->controls();
            if (call == QLatin1String("text"))
                controls.setText(Control::Speed, "50");
            else
                controls.setCaption(Control::Speed, "50");
            QFAIL("the call went on");
        }
        if (qEnvironmentVariableIsSet(kChild))
            QSKIP("another row runs in this child");
#ifdef QT_NO_DEBUG
        QSKIP("this build has no assertions");
#endif
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChild), call);
        child.setProcessEnvironment(environment);
        // Qt Test writes the assertion to its log on standard output.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("-nocrashhandler"),
                     QStringLiteral("textForTheScrollBarStopsADebugBuild")});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY2(output.contains("this control has no text"), output.constData());
    }

    // Each control the Start handler names is the window's own widget of that name: its text as the
    // widget shows it (a CR LF breaks the line), its visibility, whether it takes clicks.
    void theHandlersControlsAreTheWindowsWidgets_data()
    {
        QTest::addColumn<Control>("which");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasText");
        QTest::newRow("Start") << Control::Start << "cmdStart" << true;
        QTest::newRow("Again") << Control::Again << "cmdzuruck" << true;
        QTest::newRow("Readout") << Control::Readout << "txtIA" << true;
        QTest::newRow("ModeText") << Control::ModeText << "txtFR" << true;
        QTest::newRow("Speed") << Control::Speed << "hsbSpeed" << false;
    }
    void theHandlersControlsAreTheWindowsWidgets()
    {
        QFETCH(Control, which);
        QFETCH(QString, name);
        QFETCH(bool, hasText);
        ProgramRig rig;
        SimWindow* sim = rig.openMode(0);
        SimControls& controls = sim->controls();
        QWidget* widget = control(sim, name.toLatin1().constData());
        if (hasText) {
            controls.setText(which, "zwei\r\nZeilen");
            const QString shown = qobject_cast<QAbstractButton*>(widget) ? qobject_cast<QAbstractButton*>(widget)->text()
                                  : qobject_cast<QLineEdit*>(widget)     ? qobject_cast<QLineEdit*>(widget)->text()
                                                                         : qobject_cast<QTextEdit*>(widget)->toPlainText();
            QCOMPARE(shown, QStringLiteral("zwei\nZeilen"));
        }
        for (const bool on : {false, true}) {
            controls.setVisible(which, on);
            QCOMPARE(widget->isVisibleTo(sim), on);
            controls.setEnabled(which, on);
            QCOMPARE(widget->isEnabled(), on);
        }
    }

    void againButtonRequestsNewValues()
    {
        ProgramRig rig;
        SimWindow* sim = rig.openMode(0);
        QCOMPARE(sim->flags().HH, 0);
        control<QPushButton>(sim, "cmdzuruck")->click();
        QCOMPARE(sim->flags().HH, 1);
    }

    void speedIsHeldWhileTheMouseIsDownOnTheScrollBar_data()
    {
        QTest::addColumn<int>("x");
        QTest::newRow("left arrow") << 4;
        QTest::newRow("slider") << 72;
        QTest::newRow("right arrow") << 140;
    }
    void speedIsHeldWhileTheMouseIsDownOnTheScrollBar()
    {
        QFETCH(int, x);
        ProgramRig rig;
        SimWindow* sim = rig.openMode(0);
        auto* speed = control<QScrollBar>(sim, "hsbSpeed");
        QVERIFY(!sim->speedHeld());
        QTest::mousePress(speed, Qt::LeftButton, {}, QPoint(x, 16));
        QVERIFY(sim->speedHeld());
        QTest::mouseRelease(speed, Qt::LeftButton, {}, QPoint(x, 16));
        QVERIFY(!sim->speedHeld());
    }

    // The canvas goes to the screen once a frame at most. Where the handler stops drawing for longer,
    // at the end of a run or of the curve, as a dialog comes up and while the speed bar is held, the
    // screen holds the whole picture at once, not a frame later.
    void theScreenHoldsTheWholePictureWhereTheHandlerHalts_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("holdSpeed");
        QTest::newRow("two runs, with the dialogs before each") << 0 << false;
        QTest::newRow("a sweep and its curve") << 1 << false;
        QTest::newRow("the speed bar held during a run") << 0 << true;
    }
    void theScreenHoldsTheWholePictureWhereTheHandlerHalts()
    {
        QFETCH(int, mode);
        QFETCH(bool, holdSpeed);
        ProgramRig rig;
        SimWindow* sim = rig.openMode(mode);
        QVERIFY(QTest::qWaitForWindowExposed(sim));
        QStringList behind;
        const auto check = [&](const QString& where) {
            if (!showsPictureBesideControls(*sim))
                behind << where;
        };
        int held = 0;
        rig.dialogs.onAsk = [&](const Asked& asked) {
            check(QStringLiteral("as the dialog %1 comes up").arg(QString::fromStdString(asked.title).trimmed()));
            if (holdSpeed && rig.dialogs.calls.size() == 3)
                afterPumps(200, [&] {
                    auto* speed = control<QScrollBar>(sim, "hsbSpeed");
                    QTest::mousePress(speed, Qt::LeftButton, {}, QPoint(72, 16));
                    // Handled by the next pump, the first wait of the held run.
                    afterPumps(1, [&, speed] {
                        ++held;
                        check(QStringLiteral("while the speed bar is held"));
                        QTest::mouseRelease(speed, Qt::LeftButton, {}, QPoint(72, 16));
                    });
                });
        };
        rig.dialogs.answers = mode == 0 ? std::deque<std::string>{"10.5", "2", "0"}
                                        : std::deque<std::string>{"4", "2", "0"};
        control<QPushButton>(sim, "cmdStart")->click();
        check(QStringLiteral("at the end of the click"));
        QCOMPARE(held, holdSpeed ? 1 : 0);
        if (mode == 0) {
            rig.dialogs.answers = {"5", "2", "0"};
            control<QPushButton>(sim, "cmdStart")->click();
            check(QStringLiteral("at the end of the second run"));
        }
        QVERIFY2(behind.isEmpty(), qPrintable(behind.join(QStringLiteral("; "))));
    }

    void enterPressesTheFocusedButtonOrStart_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("dialogsAsked");
        QTest::addColumn<int>("messagesShown");
        QTest::newRow("on cmdStart") << "cmdStart" << 1 << 0;
        QTest::newRow("on cmdtext") << "cmdtext" << 0 << 1;
        QTest::newRow("on the scroll bar") << "hsbSpeed" << 1 << 0;
    }
    void enterPressesTheFocusedButtonOrStart()
    {
        QFETCH(QString, focus);
        QFETCH(int, dialogsAsked);
        QFETCH(int, messagesShown);
        ProgramRig rig;
        SimWindow* sim = rig.openMode(0);
        rig.dialogs.answers = {""};
        QWidget* focused = control(sim, qPrintable(focus));
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_Return);
        QCOMPARE(static_cast<int>(rig.dialogs.calls.size()), dialogsAsked);
        QCOMPARE(static_cast<int>(rig.dialogs.messages.size()), messagesShown);
    }
};

TAMREL_GUI_TEST_MAIN(SimWindowTest)
#include "sim_window_test.moc"
