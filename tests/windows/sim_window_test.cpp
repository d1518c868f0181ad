// The simulation window's own handlers: the idle scene drawn on load, the help text, printing, the
// again button, the held scroll bar and the Enter key.

#include "program_rig.h"

#include <QScrollBar>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

int px(double unitsX) { return static_cast<int>(std::lround(unitsX * units::kPixelsPerUnitX)); }
int py(double unitsY) { return static_cast<int>(std::lround(unitsY * units::kPixelsPerUnitY)); }

bool colourNear(const QImage& picture, QPoint at, QRgb colour, int reach)
{
    for (int y = at.y() - reach; y <= at.y() + reach; ++y)
        for (int x = at.x() - reach; x <= at.x() + reach; ++x)
            if (picture.valid(x, y) && picture.pixel(x, y) == colour)
                return true;
    return false;
}

QRect differences(const QImage& a, const QImage& b)
{
    QRect changed;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

const QRgb kPictureRed = qRgb(254, 0, 0);
const QRgb kPictureBlue = qRgb(0, 0, 254);
const QRgb kPictureWhite = qRgb(255, 255, 255);

} // namespace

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
        sim->setCaption(Control::Start, "Weiter");
        control<QPushButton>(sim, "cmdtext")->click();

        QCOMPARE(rig.dialogs.messages.size(), 1U);
        QCOMPARE(rig.dialogs.messages[0].title, "Hinweise zum Bild (weiter an Start-Taste)");
        QCOMPARE(rig.dialogs.messages[0].prompt,
            "Sie geben ein: a) Beschleunigungsspannung Ub Katode - Gitter   " "\r\r"
            "b) Gegenspannung Ug zwischen Gitter und Auffänger für die Strommessung Ia. " "\r\r"
            "c) Wert für die Stoßwahrscheinlichkeit SE. Diese steigt mit dem Dampfdruck " "\r\r"
            "    in der Röhre, also der Temperatur. Im Vakuum wäre sie null." "\r\r"
            "Sie sehen den Lauf des Elekrons. Da die Punktabstände in gleichen Zeiten " "\r\r"
            "ausgegeben werden, nehmen sie mit der Geschwindigkeit zu.  " "\r\r"
            "Kleine Abweichungen von der geraden Bahn rühren von e l a s t i s c h e n  Stößen," "\r\r"
            "die ohne Energie-Verlust stattfinden. " "\r\r"
            "Die wichtigen  u n e l a s t i s c h e n  Stöße sind durch rote Kreise markiert." "\r\r"
            "Dabei verliert das Elektron 4,9 eV Energie, wird abgelenkt und langsamer." "\r\r"
            "Die Elektronen, die trotzdem den Auffänger erreichen, erzeugen den Auffängerstrom  Ia." "\r\r"
            "Er wird nach jedem Lauf unten ausgegeben.");
        QCOMPARE(control<QPushButton>(sim, "cmdStart")->text(), QStringLiteral("&Weiter"));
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
        QCOMPARE(rig.printProblems.size(), result == PrintResult::Printed ? 0U : 1U);
        if (!rig.printProblems.empty())
            QCOMPARE(rig.printProblems[0], result);
        // The captured picture is the background that clearing shows.
        sim->canvas().clear();
        QCOMPARE(sim->canvas().picture(), idle);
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
        QWidget* focused = sim->findChild<QWidget*>(focus);
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_Return);
        QCOMPARE(static_cast<int>(rig.dialogs.calls.size()), dialogsAsked);
        QCOMPARE(static_cast<int>(rig.dialogs.messages.size()), messagesShown);
    }
};

QTEST_MAIN(SimWindowTest)
#include "sim_window_test.moc"
