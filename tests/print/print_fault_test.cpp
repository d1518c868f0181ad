// SPDX-License-Identifier: GPL-3.0-or-later
// Printing on a queue that refuses jobs or is stopped, through the tests' private print server: the
// print call returns, a refused job is reported as a failure and never comes out, a job on a stopped
// queue waits and comes out once the queue is resumed, and the window's print button shows the German
// notice for each.

#include "desktop_rig.h"
#include "print_server.h"
#include "qt_printing.h"

#include <QElapsedTimer>
#include <QPrinterInfo>
#include <QStandardPaths>

using namespace tamrel;
using namespace tamrel::testing;

Q_DECLARE_METATYPE(tamrel::PrintResult)

namespace {

const QString kQueue = QStringLiteral("tamrel-test");

// Set by main() before the application exists.
QString g_server;

// A print call on a faulty queue may not wait for the queue; far more than any print takes.
constexpr qint64 kHangMs = 60000;

// Runs one of the CUPS command-line tools against the private server; whether it succeeded. The
// administration tools live in sbin, which an ordinary user's PATH often lacks.
bool runCupsTool(const QString& tool, const QStringList& arguments)
{
    QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        program =
            QStandardPaths::findExecutable(tool, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (program.isEmpty()) {
        qWarning("%s is missing", qPrintable(tool));
        return false;
    }
    QProcess process;
    process.start(program, QStringList{QStringLiteral("-h"), g_server} + arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s: %s", qPrintable(tool), process.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The jobs the queue still holds (lpstat lists one line per job not completed); -1 when lpstat fails.
int waitingJobs()
{
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-h"), g_server, QStringLiteral("-o"), kQueue});
    if (!lpstat.waitForFinished(30000) || lpstat.exitStatus() != QProcess::NormalExit
        || lpstat.exitCode() != 0)
        return -1;
    const QByteArray out = lpstat.readAllStandardOutput().trimmed();
    return out.isEmpty() ? 0 : static_cast<int>(out.count('\n')) + 1;
}

// Puts the shared test queue into faults for one case and always takes them out again, also when the
// case fails half-way: the other tests print on the same queue. A job that such a case left waiting is
// cancelled first, so that it cannot come out in the middle of the next test.
class QueueFaults {
public:
    explicit QueueFaults(const QStringList& faults)
    {
        for (const QString& fault : faults) {
            m_remedies << remedyOf(fault);
            m_applied = runCupsTool(fault, {kQueue}) && m_applied;
        }
    }
    ~QueueFaults()
    {
        if (m_remedied)
            return;
        runCupsTool(QStringLiteral("cancel"), {QStringLiteral("-a"), kQueue});
        remedy();
    }
    QueueFaults(const QueueFaults&) = delete;
    QueueFaults& operator=(const QueueFaults&) = delete;

    bool applied() const { return m_applied; }

    bool remedy()
    {
        bool ok = true;
        for (const QString& tool : m_remedies)
            ok = runCupsTool(tool, {kQueue}) && ok;
        m_remedied = ok;
        return ok;
    }

private:
    static QString remedyOf(const QString& fault)
    {
        if (fault == QLatin1String("cupsreject"))
            return QStringLiteral("cupsaccept");
        if (fault == QLatin1String("cupsdisable"))
            return QStringLiteral("cupsenable");
        qFatal("no remedy for %s", qPrintable(fault));
    }

    QStringList m_remedies;
    bool m_applied = true;
    bool m_remedied = false;
};

const QString kFailedNotice = qtext(texts::notice::kPrintFailed);
const QString kStoppedNotice = qtext(texts::notice::kPrinterStopped);

} // namespace

class PrintFaultTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void faultyQueue_data();
    void faultyQueue();
    void printButtonOnFaultyQueue_data() { faultyQueue_data(); }
    void printButtonOnFaultyQueue();
};

void PrintFaultTest::initTestCase()
{
    QVERIFY2(!g_server.isEmpty(), "run through CTest: the test needs the private print server");
    QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), kQueue);
    installFontSubstitutes();
}

void PrintFaultTest::faultyQueue_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<PrintResult>("result");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("jobWaits");
    QTest::newRow("rejecting jobs")
        << QStringList{"cupsreject"} << PrintResult::Failed << kFailedNotice << false;
    QTest::newRow("stopped") << QStringList{"cupsdisable"} << PrintResult::Stopped << kStoppedNotice << true;
    // Refusing comes first: a stopped queue that also rejects holds nothing that could come out later.
    QTest::newRow("stopped and rejecting jobs")
        << QStringList{"cupsdisable", "cupsreject"} << PrintResult::Failed << kFailedNotice << false;
}

void PrintFaultTest::faultyQueue()
{
    QFETCH(QStringList, faults);
    QFETCH(PrintResult, result);
    QFETCH(bool, jobWaits);

    DesktopRig rig;
    SimWindow* sim = rig.openMode(0);
    QVERIFY(QTest::qWaitForWindowExposed(sim));
    QueueFaults queue(faults);
    QVERIFY(queue.applied());

    const qsizetype jobsBefore = test::printedJobs().size();
    QElapsedTimer hang;
    hang.start();
    const PrintResult printed = printWindow(*sim);
    QVERIFY2(hang.elapsed() < kHangMs, "the print call waited for the faulty queue");
    QCOMPARE(printed, result);
    QCOMPARE(waitingJobs(), jobWaits ? 1 : 0);

    QVERIFY(queue.remedy());
    if (jobWaits) {
        QVERIFY2(!test::waitForJob(jobsBefore).isEmpty(),
                 "the waiting job did not come out after the resume");
    } else {
        // The queue prints its jobs in order: had it taken the refused one, that would come out first.
        QCOMPARE(printWindow(*sim), PrintResult::Printed);
        QVERIFY2(!test::waitForJob(jobsBefore).isEmpty(), "the print server stored no job within 30 s");
    }
    QCOMPARE(test::printedJobs().size(), jobsBefore + 1);
}

void PrintFaultTest::printButtonOnFaultyQueue()
{
    QFETCH(QStringList, faults);
    QFETCH(QString, notice);
    QFETCH(bool, jobWaits);

    // The program's own dialogs, so the notice is the box a user sees.
    DesktopRig rig(true);
    SimWindow* sim = rig.openMode(0);
    QVERIFY(QTest::qWaitForWindowExposed(sim));
    QueueFaults queue(faults);
    QVERIFY(queue.applied());
    ModalAnswerer modals;

    QElapsedTimer hang;
    hang.start();
    QTest::mouseClick(control<QPushButton>(sim, "cmdDruck"), Qt::LeftButton);
    QVERIFY2(hang.elapsed() < kHangMs, "the click waited for the faulty queue");

    QCOMPARE(modals.seen.size(), 1U);
    const SeenModal& seen = modals.seen.front();
    QCOMPARE(seen.objectName, QStringLiteral("tamrelMessageBox"));
    QCOMPARE(seen.title, qtext(texts::notice::kPrintTitle));
    QCOMPARE(seen.text, notice);
    QCOMPARE(seen.buttons, 1);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(waitingJobs(), jobWaits ? 1 : 0);

    // The window goes on as after any print.
    QCOMPARE(rig.program.simulation(), sim);
    QVERIFY(sim->isVisible());
    QVERIFY(control(sim, "cmdStart")->isEnabled());
}

int main(int argc, char** argv)
{
    // Before the application: the CUPS library reads the server address once.
    tamrel::testing::useTestScreen();
    g_server = tamrel::test::usePrintServer();
    QApplication app(argc, argv);
    PrintFaultTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "print_fault_test.moc"
