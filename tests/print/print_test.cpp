// SPDX-License-Identifier: GPL-3.0-or-later
// Printing a window: through the tests' private print server the page that comes out shows the canvas
// picture and the controls where the window has them, scaled to the page and centred; without a
// printer nothing is printed; each problem has its German notice.

#include "image_helpers.h"
#include "modal_answerer.h"
#include "print_server.h"
#include "test_screen.h"
#include "texts.h"
#include "qt_canvas.h"
#include "qt_printing.h"
#include "qt_services.h"
#include "unit_mapping.h"

#include <QApplication>
#include <QFrame>
#include <QPrinterInfo>
#include <QTest>

#include <cmath>

using namespace tamrel;
using namespace tamrel::testing;

Q_DECLARE_METATYPE(tamrel::PrintResult)

namespace {

// Logical pixels of a rectangle given in canvas units.
QRect unitsToPixels(double x1, double y1, double x2, double y2)
{
    const UnitMapping logical;
    return QRect(QPoint(logical.pixelsX(x1), logical.pixelsY(y1)),
                 QPoint(logical.pixelsX(x2) - 1, logical.pixelsY(y2) - 1));
}

// Laid out like the simulation window: the canvas fills it, a light yellow panel lies over its lower
// part, and the picture holds a solid red block and a solid blue band, large enough to survive the
// page's coarse raster.
class PrintableWindow : public QWidget {
public:
    static constexpr double kRed[4] = {40, 40, 240, 200};
    static constexpr double kBlue[4] = {400, 40, 600, 120};
    static constexpr double kPanel[4] = {171.40, 340.66, 171.40 + 449.18, 340.66 + 56.54};

    PrintableWindow()
    {
        setWindowTitle(QStringLiteral("Tamrel-Quisbo-Experiment"));
        m_canvas = new QtCanvas(this);
        setFixedSize(m_canvas->size());
        fill(kRed, tamrel::kRed);
        fill(kBlue, tamrel::kBlue);
        auto* panel = new QFrame(this);
        panel->setGeometry(panelRect());
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, QColor(255, 255, 192));
        panel->setPalette(palette);
        panel->setAutoFillBackground(true);
    }

    static QRect redRect() { return rectOf(kRed); }
    static QRect blueRect() { return rectOf(kBlue); }
    static QRect panelRect() { return rectOf(kPanel); }

private:
    static QRect rectOf(const double (&r)[4]) { return unitsToPixels(r[0], r[1], r[2], r[3]); }

    // Rows of lines a quarter unit apart: a unit is more than one pixel high.
    void fill(const double (&r)[4], Colour colour)
    {
        m_canvas->setForeColour(colour);
        for (double y = r[1]; y < r[3]; y += 0.25)
            m_canvas->drawLine(r[0], y, r[2] - 1, y);
    }

    QtCanvas* m_canvas = nullptr;
};

} // namespace

class PrintTest : public QObject {
    Q_OBJECT
private slots:
    void printsWindowOnDefaultPrinter();
    void printsNothingWithoutPrinter();
    void showsPrintProblem_data();
    void showsPrintProblem();
};

void PrintTest::printsWindowOnDefaultPrinter()
{
    QVERIFY2(!test::printServerDir().isEmpty() && !qEnvironmentVariableIsEmpty("CUPS_SERVER"),
             "run through CTest: the test needs the private print server");
    QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), QStringLiteral("tamrel-test"));

    PrintableWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const qsizetype jobsBefore = test::printedJobs().size();
    QCOMPARE(printWindow(window), PrintResult::Printed);
    const QString job = test::waitForJob(jobsBefore);
    QVERIFY2(!job.isEmpty(), "the print server stored no job within 30 s");
    QCOMPARE(test::pdfPageCount(job), 1);

    const QImage page = test::renderPdfPage(job);
    QVERIFY2(!page.isNull(), "pdftoppm could not render the job");
    QVERIFY2(page.width() > page.height(), "a window wider than tall is printed across a landscape page");

    const test::PrintedColours found = test::coloursOn(page);
    const QString missing = test::missingColours(found, page);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    const auto& [red, blue, panel] = found;

    // The red block's corner and the panel's far corner fix the scale and the place of the window
    // on the page; the blue band and the rest must then fall where the window has them.
    const QRect windowRed = PrintableWindow::redRect();
    const QRect windowPanel = PrintableWindow::panelRect();
    const double sx = double(panel.right() + 1 - red.left()) / (windowPanel.right() + 1 - windowRed.left());
    const double sy = double(panel.bottom() + 1 - red.top()) / (windowPanel.bottom() + 1 - windowRed.top());
    QVERIFY2(std::abs(sx / sy - 1.0) < 0.02,
             qPrintable(QStringLiteral("scaled %1 across but %2 down").arg(sx).arg(sy)));
    const QPointF origin(red.left() - sx * windowRed.left(), red.top() - sy * windowRed.top());
    const auto onPage = [&](const QRect& r) {
        return QRectF(origin.x() + sx * r.left(), origin.y() + sy * r.top(), sx * r.width(), sy * r.height());
    };
    constexpr double kTolerance = 3.0; // pixels of the 50 dpi page: anti-aliased edges and rounding
    const auto near = [&](const QRect& seen, const QRectF& expected) {
        return std::abs(seen.left() - expected.left()) <= kTolerance
            && std::abs(seen.top() - expected.top()) <= kTolerance
            && std::abs(seen.right() + 1 - expected.right()) <= kTolerance
            && std::abs(seen.bottom() + 1 - expected.bottom()) <= kTolerance;
    };
    const QRectF expectedBlue = onPage(PrintableWindow::blueRect());
    QVERIFY2(near(blue, expectedBlue),
             qPrintable(QStringLiteral("blue band at %1, expected at %2")
                            .arg(describe(blue), describe(expectedBlue.toRect()))));
    QVERIFY2(near(red, onPage(windowRed)), qPrintable(describe(red)));
    QVERIFY2(near(panel, onPage(windowPanel)), qPrintable(describe(panel)));

    // Scaled to fill the page in one direction, and centred on it.
    const QRectF printed = onPage(window.rect());
    QVERIFY2(std::max(printed.width() / page.width(), printed.height() / page.height()) > 0.8,
             qPrintable(QStringLiteral("the window fills only %1 of a page of %2 x %3")
                            .arg(describe(printed.toRect()))
                            .arg(page.width())
                            .arg(page.height())));
    QVERIFY2(std::abs(printed.left() - (page.width() - printed.right())) <= 2 * kTolerance
                 && std::abs(printed.top() - (page.height() - printed.bottom())) <= 2 * kTolerance,
             qPrintable(QStringLiteral("the window lies at %1 on a page of %2 x %3")
                            .arg(describe(printed.toRect()))
                            .arg(page.width())
                            .arg(page.height())));
}

void PrintTest::printsNothingWithoutPrinter()
{
    QVERIFY2(QPrinterInfo::availablePrinters().isEmpty(), "this case runs where no printer is set up");
    PrintableWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(printWindow(window), PrintResult::NoPrinter);
}

void PrintTest::showsPrintProblem_data()
{
    QTest::addColumn<PrintResult>("result");
    QTest::addColumn<QString>("text");
    namespace notice = tamrel::testing::texts::notice;
    const auto shown = [](std::string_view text) { return QString::fromUtf8(text.data(), text.size()); };
    QTest::newRow("no printer") << PrintResult::NoPrinter << shown(notice::kNoPrinter);
    QTest::newRow("failed") << PrintResult::Failed << shown(notice::kPrintFailed);
    QTest::newRow("queue stopped") << PrintResult::Stopped << shown(notice::kPrinterStopped);
    QTest::newRow("printed: no notice") << PrintResult::Printed << QString();
}

void PrintTest::showsPrintProblem()
{
    QFETCH(PrintResult, result);
    QFETCH(QString, text);

    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ModalAnswerer answerer;
    // The program's own dialogs, as the window reports through them.
    QtDialogs dialogs(&window);
    reportPrintProblem(dialogs, result);

    if (text.isEmpty()) {
        QCOMPARE(answerer.seen.size(), 0U);
        return;
    }
    QCOMPARE(answerer.seen.size(), 1U);
    const SeenModal& notice = answerer.seen.front();
    QCOMPARE(notice.text, text);
    QCOMPARE(notice.objectName, QStringLiteral("tamrelMessageBox"));
    QCOMPARE(notice.title, QString::fromUtf8(tamrel::testing::texts::notice::kPrintTitle.data()));
    QCOMPARE(notice.buttons, 1);
}

int main(int argc, char** argv)
{
    // Before the application: the CUPS library reads the server address once.
    tamrel::testing::useTestScreen();
    tamrel::test::usePrintServer();
    QApplication app(argc, argv);
    PrintTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "print_test.moc"
