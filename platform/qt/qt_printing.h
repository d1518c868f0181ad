// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Printing a window (its canvas picture and its controls) on the default printer.

#include "platform_services.h"

class QWidget;

namespace tamrel {

// Stopped: the print system took the job, but its queue is halted, so the page comes out only once
// someone resumes the queue.
enum class PrintResult { Printed, NoPrinter, Failed, Stopped };

// Renders the window onto one page of the default printer, scaled to fit with its aspect kept.
// With no printer installed it prints nothing and returns NoPrinter; a queue that refuses the job
// gives Failed, and so does a print module that cannot be loaded. Qt's print support and CUPS are in
// that module (qt_print_page.cpp), loaded on the first call: a start without printing never loads
// them.
PrintResult printWindow(QWidget& window);

inline constexpr const char* kPrintProblemTitle = "Drucken";

// The German notice for a page that did not come out; null when it did.
const char* printProblemText(PrintResult result);

// Tells the user in a message box, in German, when the page did not come out; nothing when it did.
void reportPrintProblem(Dialogs& dialogs, PrintResult result);

} // namespace tamrel
