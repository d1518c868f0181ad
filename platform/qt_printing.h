#pragma once
// Printing a window (its canvas picture and its controls) on the default printer.

class QWidget;

namespace tamrel {

enum class PrintResult { Printed, NoPrinter, Failed };

// Renders the window onto one page of the default printer, scaled to fit with its aspect kept.
// With no printer installed it prints nothing and returns NoPrinter.
PrintResult printWindow(QWidget& window);

// The German notice shown when nothing could be printed.
void showPrintProblem(QWidget* parent, PrintResult result);

} // namespace tamrel
