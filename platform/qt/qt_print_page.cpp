// SPDX-License-Identifier: GPL-3.0-or-later
// The page itself: Qt's print support and CUPS. Built as a module of its own that the program loads
// on its first print (qt_printing.cpp), so that a start without printing never loads them.
#include "qt_printing.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>
#include <QWidget>

#include <cups/cups.h>

#include <algorithm>
#include <cstring>

namespace tamrel {

namespace {

// Whether the queue holds its jobs instead of printing them (IPP printer-state 5, "stopped"). A queue
// name may carry an instance after a slash; the state belongs to the queue itself.
bool queueStopped(const QString& printerName)
{
    const QByteArray queue = printerName.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
    if (!dest)
        return false;
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const bool stopped = state && std::strcmp(state, "5") == 0;
    cupsFreeDests(1, dest);
    return stopped;
}

PrintResult printPage(QWidget& window)
{
    // Only the default printer counts: a QPrinter without one would write a PDF file instead.
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (defaultPrinter.isNull())
        return PrintResult::NoPrinter;

    QPrinter printer(defaultPrinter, QPrinter::HighResolution);
    if (!printer.isValid())
        return PrintResult::Failed;
    printer.setDocName(window.windowTitle());
    printer.setCopyCount(1);
    // A queue that does not describe its colours would get grey; the picture's colours carry meaning.
    printer.setColorMode(QPrinter::Color);
    // The window is wider than tall: across the long side of the page it comes out largest.
    printer.setPageOrientation(window.width() > window.height() ? QPageLayout::Landscape
                                                                 : QPageLayout::Portrait);

    // Qt renders widgets for a printer through a bitmap anyway, at the printer's full resolution
    // (half a gigabyte for a page at 1200 dpi). At twice the screen's resolution the canvas picture
    // keeps every pixel and the controls' text stays sharp.
    const qreal ratio = std::max<qreal>(2.0, window.devicePixelRatioF());
    QImage picture(window.size() * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    window.render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);

    QPainter painter;
    if (!painter.begin(&printer))
        return PrintResult::Failed;
    // Lines one pixel wide would blur in the JPEG that Qt otherwise embeds.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    // The viewport is the printable area of the page, in printer pixels.
    const QRectF page = painter.viewport();
    const QSizeF size = QSizeF(window.size()).scaled(page.size(), Qt::KeepAspectRatio);
    const QRectF target(page.x() + (page.width() - size.width()) / 2.0,
                        page.y() + (page.height() - size.height()) / 2.0, size.width(), size.height());
    painter.drawImage(target, picture);

    // Qt hands the finished document to CUPS when the painter ends, but drops CUPS's answer: a queue
    // that does not accept jobs looks like a success. Qt's print plugin and this program share one
    // CUPS library, whose last error belongs to this thread and so is still the answer to that
    // submission. A job that fails later, at the printer, is not reported back.
    if (!painter.end())
        return PrintResult::Failed;
    if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        return PrintResult::Failed;
    const QPrinter::PrinterState state = printer.printerState();
    if (state == QPrinter::Error || state == QPrinter::Aborted)
        return PrintResult::Failed;
    // A stopped queue still takes jobs and keeps them until it is resumed: nothing is lost, but no
    // page comes out either, which the user should know.
    if (queueStopped(defaultPrinter.printerName()))
        return PrintResult::Stopped;
    return PrintResult::Printed;
}

} // namespace

} // namespace tamrel

extern "C" Q_DECL_EXPORT int tamrel_print_window(QWidget* window)
{
    return static_cast<int>(tamrel::printPage(*window));
}
