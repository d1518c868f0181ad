// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_printing.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QString>
#include <QWidget>
#include <QtDebug>

namespace tamrel {

namespace {

using PrintPage = int (*)(QWidget* window);

// Where the print module lies: in the build tree for the programs built there, beside the installed
// program (TAMREL_PRINT_MODULE_FROM_BINDIR, relative to its folder) everywhere else, so that an
// unpacked package finds its own.
QString printModulePath()
{
    const QString programs = QCoreApplication::applicationDirPath();
    const QString buildTree = QDir(QStringLiteral(TAMREL_BUILD_TREE)).canonicalPath();
    if (!buildTree.isEmpty() && (programs == buildTree || programs.startsWith(buildTree + u'/')))
        return QStringLiteral(TAMREL_PRINT_MODULE_BUILT);
    return QDir::cleanPath(programs + u'/' + QStringLiteral(TAMREL_PRINT_MODULE_FROM_BINDIR));
}

// The module's print call, loaded on the first print and kept; null when the module cannot be loaded.
PrintPage printPage()
{
    static const PrintPage page = [] {
        QLibrary module(printModulePath());
        const auto found = reinterpret_cast<PrintPage>(module.resolve("tamrel_print_window"));
        if (!found)
            qWarning("Drucken nicht möglich: %s", qPrintable(module.errorString()));
        return found;
    }();
    return page;
}

} // namespace

PrintResult printWindow(QWidget& window)
{
    const PrintPage page = printPage();
    if (!page)
        return PrintResult::Failed;
    return static_cast<PrintResult>(page(&window));
}

const char* printProblemText(PrintResult result)
{
    switch (result) {
    case PrintResult::Printed:
        break;
    case PrintResult::NoPrinter:
        return "Es ist kein Drucker verfügbar. Bitte richten Sie einen Drucker ein.";
    case PrintResult::Failed:
        return "Der Ausdruck ist fehlgeschlagen.";
    case PrintResult::Stopped:
        return "Der Drucker ist angehalten. Der Auftrag wartet, bis er wieder freigegeben wird.";
    }
    return nullptr;
}

void reportPrintProblem(Dialogs& dialogs, PrintResult result)
{
    if (const char* text = printProblemText(result))
        dialogs.messageBox(text, kPrintProblemTitle);
}

} // namespace tamrel
