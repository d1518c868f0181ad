// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tests' private print server (tests/print/print_server.sh, run by the CTest fixture "cups"):
// pointing a test process at it, the jobs it has stored, and turning a stored job into an image.
// A test process never reaches the machine's own printers: without the private server it sees none.
//
// Its directory comes from the environment variable TAMREL_PRINT_SERVER_DIR, else from the compile
// definition of the same name (tamrel_use_print_server() in tests/print/print_server.cmake).

#include "image_helpers.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRgb>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace tamrel::test {

inline QString printServerDir()
{
    const QByteArray fromEnvironment = qgetenv("TAMREL_PRINT_SERVER_DIR");
    if (!fromEnvironment.isEmpty())
        return QString::fromLocal8Bit(fromEnvironment);
#ifdef TAMREL_PRINT_SERVER_DIR
    return QStringLiteral(TAMREL_PRINT_SERVER_DIR);
#else
    return {};
#endif
}

// Sends this process's printing to the private server, or nowhere when it is not running. Call it
// before the QApplication exists: the CUPS library reads CUPS_SERVER once, at its first use.
// Returns the server's address ("127.0.0.1:PORT"), empty when there is no server.
inline QString usePrintServer()
{
    // A default chosen by the user's environment would override the server's default queue.
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    const QString dir = printServerDir();
    QFile file(dir + QStringLiteral("/server"));
    QString server;
    if (!dir.isEmpty() && file.open(QIODevice::ReadOnly))
        server = QString::fromLatin1(file.readAll()).trimmed();
    if (server.isEmpty()) {
        // A local socket that does not exist: the CUPS library fails at once and lists no printer.
        qputenv("CUPS_SERVER", QFile::encodeName(QDir::tempPath() + QStringLiteral("/tamrel-no-cups/sock")));
        return {};
    }
    qputenv("CUPS_SERVER", server.toLatin1());
    return server;
}

// The jobs the server has stored so far (job-N.pdf, each complete), in job order.
inline QStringList printedJobs()
{
    const QDir out(printServerDir() + QStringLiteral("/out"));
    QStringList names = out.entryList({QStringLiteral("job-*.pdf")}, QDir::Files);
    const auto number = [](const QString& name) { return name.mid(4, name.size() - 8).toInt(); };
    std::sort(names.begin(), names.end(),
              [&](const QString& a, const QString& b) { return number(a) < number(b); });
    QStringList paths;
    for (const QString& name : names)
        paths << out.filePath(name);
    return paths;
}

// Waits, handling events, until the server has stored more than `jobsBefore` jobs; returns the newest,
// or an empty string after `timeoutMs`.
inline QString waitForJob(qsizetype jobsBefore, int timeoutMs = 30000)
{
    QStringList jobs;
    const bool arrived = QTest::qWaitFor(
        [&] {
            jobs = printedJobs();
            return jobs.size() > jobsBefore;
        },
        timeoutMs);
    return arrived ? jobs.last() : QString();
}

// Runs a poppler tool with a time limit; its standard output, or a null array when it failed.
inline QByteArray runPdfTool(const QString& program, const QStringList& arguments, int timeoutMs = 30000)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished(1000);
        return {};
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {};
    QByteArray output = tool.readAllStandardOutput();
    return output.isNull() ? QByteArray("") : output;
}

// The number of pages of a PDF (pdfinfo), 0 when it cannot be read.
inline int pdfPageCount(const QString& pdf)
{
    const QByteArray info = runPdfTool(QStringLiteral("pdfinfo"), {pdf});
    for (const QByteArray& line : info.split('\n')) {
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    }
    return 0;
}

// One page of a PDF as an image at `dpi` dots per inch (pdftoppm); a null image when that fails.
inline QImage renderPdfPage(const QString& pdf, int page = 1, int dpi = 50)
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return {};
    const QString prefix = scratch.filePath(QStringLiteral("page"));
    const QStringList arguments{QStringLiteral("-png"),       QStringLiteral("-r"), QString::number(dpi),
                                QStringLiteral("-f"),         QString::number(page),
                                QStringLiteral("-l"),         QString::number(page),
                                QStringLiteral("-singlefile"), pdf,                  prefix};
    if (runPdfTool(QStringLiteral("pdftoppm"), arguments).isNull())
        return {};
    return QImage(prefix + QStringLiteral(".png"));
}

// Reading a printed page: the colours of the window survive the printer's PDF only approximately.
inline bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; }
inline bool isBlue(QRgb c) { return qBlue(c) > 200 && qRed(c) < 80 && qGreen(c) < 80; }
inline bool isLightYellow(QRgb c) { return qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 150 && qBlue(c) < 230; }

// Where the window's red, blue and light-yellow panel came out on a printed page.
struct PrintedColours {
    QRect red;
    QRect blue;
    QRect panel;
};

inline PrintedColours coloursOn(const QImage& page)
{
    return {testing::boundsOf(page, isRed), testing::boundsOf(page, isBlue),
            testing::boundsOf(page, isLightYellow)};
}

// Empty when all three were found; otherwise what was found, for the failure message.
inline QString missingColours(const PrintedColours& found, const QImage& page)
{
    if (!found.red.isEmpty() && !found.blue.isEmpty() && !found.panel.isEmpty())
        return {};
    return QStringLiteral("red %1, blue %2, panel %3 on a page of %4 x %5")
        .arg(testing::describe(found.red), testing::describe(found.blue), testing::describe(found.panel))
        .arg(page.width())
        .arg(page.height());
}

} // namespace tamrel::test
