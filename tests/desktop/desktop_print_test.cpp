// SPDX-License-Identifier: GPL-3.0-or-later
// A click on "&Drucker" in the simulation window, through the tests' private print server: the page
// that comes out shows the canvas drawing where the window has it, over and around the yellow panel;
// the captured picture stays as the background of the next run until a sweep replaces it; without a
// printer the German notice is all that happens.

#include "desktop_rig.h"
#include "print_server.h"
#include "unit_mapping.h"

#include <QPrinterInfo>

using namespace tamrel;
using namespace tamrel::testing;

namespace {

// Window pixels of the lines of a drawing between two canvas points, both ends included.
QRect drawnBetween(double x1, double y1, double x2, double y2)
{
    return QRect(QPoint(px(x1), py(y1)), QPoint(px(x2), py(y2)));
}

// A page rendered finely enough that a line one window pixel wide keeps a pure core.
constexpr int kPageDpi = 150;

// Clicks the print button and waits for the job it sends; the job's file, empty when none came.
QString printThroughTheSpooler(SimWindow* sim)
{
    const qsizetype jobsBefore = test::printedJobs().size();
    QTest::mouseClick(control<QPushButton>(sim, "cmdDruck"), Qt::LeftButton);
    return test::waitForJob(jobsBefore);
}

} // namespace

class DesktopPrintTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutes(); }

    void pageShowsTheIdleSceneAndThePanel();
    void capturedPictureStaysUnderTheNextRun_data();
    void capturedPictureStaysUnderTheNextRun();
    void withoutPrinterOnlyTheNoticeAppears();
};

void DesktopPrintTest::pageShowsTheIdleSceneAndThePanel()
{
    QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), QStringLiteral("tamrel-test"));
    // The program's own dialogs: a notice would be a modal box.
    DesktopRig rig(true);
    SimWindow* sim = rig.openMode(0);
    QVERIFY(QTest::qWaitForWindowExposed(sim));
    const QImage idle = sim->canvas().picture();
    ModalAnswerer modals;

    const QString job = printThroughTheSpooler(sim);
    QVERIFY2(!job.isEmpty(), "the print server stored no job within 30 s");
    QCOMPARE(modals.seen.size(), 0U);
    QCOMPARE(test::pdfPageCount(job), 1);
    const QImage page = test::renderPdfPage(job, 1, kPageDpi);
    QVERIFY2(!page.isNull(), "pdftoppm could not render the job");

    // The idle scene's only red is the cathode box; its blue the grid circles and the collector box.
    const test::PrintedColours found = test::coloursOn(page);
    const QString missing = test::missingColours(found, page);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    const auto& [red, blue, panel] = found;

    // The panel fixes the window's scale and place on the page; the drawing must fall around it as
    // it does in the window.
    const QRect windowPanel = control(sim, "Picture1")->geometry();
    const double sx = double(panel.width()) / windowPanel.width();
    const double sy = double(panel.height()) / windowPanel.height();
    QVERIFY2(std::abs(sx / sy - 1.0) < 0.03,
             qPrintable(QStringLiteral("panel scaled %1 across but %2 down").arg(sx).arg(sy)));
    const QPointF origin(panel.left() - sx * windowPanel.left(), panel.top() - sy * windowPanel.top());
    const auto onPage = [&](const QRect& r) {
        return QRectF(origin.x() + sx * r.left(), origin.y() + sy * r.top(), sx * r.width(), sy * r.height());
    };
    // Two window pixels: the rounding of canvas units and the soft edges of the page's raster.
    const double tolerance = 2 * sx;
    const auto misplaced = [&](const char* what, const QRect& seen, const QRect& inWindow) {
        const QRectF expected = onPage(inWindow);
        const bool near = std::abs(seen.left() - expected.left()) <= tolerance
                          && std::abs(seen.top() - expected.top()) <= tolerance
                          && std::abs(seen.right() + 1 - expected.right()) <= tolerance
                          && std::abs(seen.bottom() + 1 - expected.bottom()) <= tolerance;
        return near ? QString()
                    : QStringLiteral("%1 at %2 on the page, expected at %3")
                          .arg(QLatin1String(what), describe(seen), describe(expected.toRect()));
    };
    const QString cathode = misplaced("cathode", red, drawnBetween(2, 100, 5, 150));
    QVERIFY2(cathode.isEmpty(), qPrintable(cathode));
    // The grid circles' radius is in horizontal units.
    const double gridRadiusDown = UnitMapping::toUnitsY(UnitMapping::exactX(2));
    const QString grid =
        misplaced("grid and collector", blue, drawnBetween(550 - 2, 100 - gridRadiusDown, 635, 150));
    QVERIFY2(grid.isEmpty(), qPrintable(grid));
    QVERIFY(page.rect().contains(onPage(sim->rect()).toRect().adjusted(1, 1, -1, -1)));

    // The cathode's edges come out in pure colour, not only as a tint.
    const int middle = red.center().y();
    int pureRed = 0;
    for (int x = red.left(); x <= red.right(); ++x)
        pureRed += page.pixel(x, middle) == qRgb(254, 0, 0);
    QVERIFY2(pureRed >= 2, qPrintable(QString::number(pureRed)));

    // The print captured the picture: clearing shows the idle scene again, not white.
    sim->canvas().clear();
    QCOMPARE(sim->canvas().picture(), idle);
}

void DesktopPrintTest::capturedPictureStaysUnderTheNextRun_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("idleSceneStays");
    QTest::newRow("a: the next run is drawn over the printed scene")
        << 0 << QStringList{"10.5", "2", "0"} << true;
    QTest::newRow("b: the sweep and its curve replace it") << 1 << QStringList{"4", "2", "0"} << false;
}

void DesktopPrintTest::capturedPictureStaysUnderTheNextRun()
{
    QFETCH(int, mode);
    QFETCH(QStringList, answers);
    QFETCH(bool, idleSceneStays);

    // The same run twice, from the same generator state: once after a print, once without.
    QImage idle;
    QImage pictures[2];
    for (const bool printed : {true, false}) {
        DesktopRig rig;
        SimWindow* sim = rig.openMode(mode);
        idle = sim->canvas().picture();
        if (printed)
            QVERIFY2(!printThroughTheSpooler(sim).isEmpty(), "the print server stored no job within 30 s");
        for (const QString& answer : answers)
            rig.dialogs.answers.push_back(answer.toStdString());
        QTest::mouseClick(control<QPushButton>(sim, "cmdStart"), Qt::LeftButton);
        QCOMPARE(rig.dialogs.calls.size(), std::size_t(answers.size()));
        QVERIFY(!sim->controller().busy());
        pictures[printed ? 0 : 1] = sim->canvas().picture();
    }
    const QImage& afterPrint = pictures[0];
    const QImage& plain = pictures[1];

    if (!idleSceneStays) {
        QCOMPARE(afterPrint, plain);
        return;
    }
    // Wherever the run itself left white, the printed scene shows through, and nowhere else changes.
    int sceneShowing = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            if (plain.pixel(x, y) != kWhitePixel)
                continue;
            QCOMPARE(afterPrint.pixel(x, y), idle.pixel(x, y));
            sceneShowing += idle.pixel(x, y) != kWhitePixel;
        }
    QVERIFY2(sceneShowing > 1000, qPrintable(QString::number(sceneShowing)));
}

void DesktopPrintTest::withoutPrinterOnlyTheNoticeAppears()
{
    QVERIFY2(QPrinterInfo::availablePrinters().isEmpty(), "this case runs where no printer is set up");
    DesktopRig rig(true);
    SimWindow* sim = rig.openMode(0);
    QVERIFY(QTest::qWaitForWindowExposed(sim));
    const QImage idle = sim->canvas().picture();
    ModalAnswerer modals;

    QTest::mouseClick(control<QPushButton>(sim, "cmdDruck"), Qt::LeftButton);

    QCOMPARE(modals.seen.size(), 1U);
    const SeenModal& notice = modals.seen.front();
    QCOMPARE(notice.objectName, QStringLiteral("tamrelMessageBox"));
    QCOMPARE(notice.title, qtext(texts::notice::kPrintTitle));
    QCOMPARE(notice.text, qtext(texts::notice::kNoPrinter));
    QCOMPARE(notice.buttons, 1);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    QCOMPARE(rig.program.simulation(), sim);
    QVERIFY(sim->isVisible());
    QVERIFY(!rig.program.menu().isVisible());
    QCOMPARE(sim->canvas().picture(), idle);
    QCOMPARE(sim->flags().HH, 0);
    QCOMPARE(sim->flags().HALT, 0);
    QCOMPARE(sim->controller().phase(), Phase::Fresh);
    QVERIFY(control(sim, "cmdStart")->isEnabled());
}

int main(int argc, char** argv)
{
    // Before the application: the CUPS library reads the server address once.
    tamrel::testing::useTestScreen();
    tamrel::test::usePrintServer();
    QApplication app(argc, argv);
    DesktopPrintTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "desktop_print_test.moc"
