// The simulation window's own handlers: the idle scene drawn on load, the help text, printing, the
// again button, the held scroll bar and the Enter key.

#include "program_rig.h"
#include "recording_canvas.h"
#include "unit_mapping.h"

#include <QScrollBar>

#include <sstream>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

int px(double unitsX) { return UnitMapping().deviceX(unitsX); }
int py(double unitsY) { return UnitMapping().deviceY(unitsY); }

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

std::string number(double v)
{
    std::ostringstream out;
    out << v;
    return out.str();
}

std::string describe(double x, double y)
{
    return "at " + number(x) + ' ' + number(y);
}

std::string describe(Colour c)
{
    return std::to_string(c.r) + ',' + std::to_string(c.g) + ',' + std::to_string(c.b);
}

std::string describe(const DrawCall& call)
{
    using Kind = DrawCall::Kind;
    switch (call.kind) {
    case Kind::FontSize:
        return "font " + number(call.x1);
    case Kind::Position:
        return describe(call.x1, call.y1);
    case Kind::Print: {
        std::string text = "print ";
        for (const PrintItem& item : call.items)
            text += item.isNumber ? formatNumberItem(item.value, '.') : item.text;
        return call.end == LineEnd::NewLine ? text : text + " (stays)";
    }
    case Kind::Box:
        return "box " + number(call.x1) + ' ' + number(call.y1) + ' ' + number(call.x2) + ' '
               + number(call.y2) + ' ' + describe(call.colour);
    case Kind::Circle:
        return "circle " + number(call.x1) + ' ' + number(call.y1) + ' ' + number(call.x2) + ' '
               + describe(call.colour);
    case Kind::Point:
        return "point " + number(call.x1) + ' ' + number(call.y1) + ' ' + describe(call.colour);
    default:
        return "other call " + std::to_string(static_cast<int>(call.kind));
    }
}

const QRgb kPictureRed = qRgb(254, 0, 0);
const QRgb kPictureBlue = qRgb(0, 0, 254);
const QRgb kPictureWhite = qRgb(255, 255, 255);

} // namespace

class SimWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutes(); }

    // The scene's drawing, call by call, on a canvas that records it.
    void idleSceneCallByCall()
    {
        struct Text {
            double x;
            double y;
            const char* text;
        };
        const std::vector<Text> explanations{
            {10, 30, "Elektronen werden von der Katode (-) zum Netz N+ beschleunigt."},
            {10, 50, "Ab der Energie 4,9 eV regen sie unterwegs Hg-Atome durch Stoß umso eher an, "},
            {10, 70,
             "je höher die Temperatur, je dichter der Hg-Dampf, also je größer die Stoßerwartung SE ist."},
        };
        const std::vector<Text> labels{
            {10, 100, "Katode (-)"},
            {150, 120, "ruhende Hg - Atome"},
            {515, 80, "Netz N+"},
            {575, 65, "Auffänger"},
            {610, 80, "A(-)"},
            {5, 150,
             "<---------------- Beschleunigungsspannung Ub zwischen Katode (-) und Netz(+) "
             "----------------->"},
            {550, 150, "<---------------->"},
            {550, 160, "Gegen-"},
            {550, 175, "spannung Ug"},
            {550, 190, "zwischen"},
            {550, 205, "N+ und A-"},
            {10, 180, "Bei unelastischen Stößen verlieren die Elektronen 4,9 eV Energie."},
            {10, 200, "Dann können sie nach dem Netz die Gegenspannung Ug zum Auffänger A(-)"},
            {10, 220, "oft nicht mehr überwinden und werden zum Netz N(+) zurückgezogen."},
            {10, 240, "Andernfalls fliegen sie zum  Auffänger A(-) und erzeugen so den"},
            {10, 260, "Auffängerstrom Ia, der im Versuch gemessen wird."},
        };
        const auto print = [](std::vector<std::string>& out, const Text& t) {
            out.push_back(describe(t.x, t.y));
            out.push_back(std::string("print ") + t.text);
        };
        std::vector<std::string> expected{"font 14", describe(160, 5),
                                          "print   T A M R E L - Q U I S B O - E X P E R I M E N T", "font 12"};
        for (const Text& t : explanations)
            print(expected, t);
        expected.push_back("box 2 100 5 150 254,0,0");
        expected.push_back("box 630 100 635 150 0,0,254");
        for (int y = 100; y <= 148; y += 8)
            expected.push_back("circle 550 " + std::to_string(y) + " 2 0,0,254");
        for (const Text& t : labels)
            print(expected, t);
        // The first atom from the scripted draws (x first), the other 600 at the fallback 0.5.
        expected.push_back("point 165 137.5 0,0,0");
        for (int i = 1; i < 601; ++i)
            expected.push_back("point 320 125 0,0,0");

        RecordingCanvas canvas;
        ScriptedRandom random({0.25F, 0.75F});
        drawIdleScene(canvas, random);
        std::vector<std::string> drawn;
        for (const DrawCall& call : canvas.calls())
            drawn.push_back(describe(call));
        QCOMPARE(drawn.size(), expected.size());
        for (std::size_t i = 0; i < drawn.size(); ++i)
            QCOMPARE(drawn[i], expected[i]);
        QCOMPARE(random.draws(), 1202L);
        QCOMPARE(random.seeds(), 0);
    }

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
