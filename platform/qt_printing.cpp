#include "qt_printing.h"

#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>
#include <QWidget>

#include <algorithm>

namespace tamrel {

PrintResult printWindow(QWidget& window)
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

    // Qt hands the finished document to the print system when the painter ends; a job the spooler
    // rejects later is not reported back.
    if (!painter.end())
        return PrintResult::Failed;
    const QPrinter::PrinterState state = printer.printerState();
    if (state == QPrinter::Error || state == QPrinter::Aborted)
        return PrintResult::Failed;
    return PrintResult::Printed;
}

void showPrintProblem(QWidget* parent, PrintResult result)
{
    QString text;
    switch (result) {
    case PrintResult::Printed:
        return;
    case PrintResult::NoPrinter:
        text = QStringLiteral("Es ist kein Drucker verfügbar. Bitte richten Sie einen Drucker ein.");
        break;
    case PrintResult::Failed:
        text = QStringLiteral("Der Ausdruck ist fehlgeschlagen.");
        break;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Drucken"), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("tamrelPrintProblem"));
    box.exec();
}

} // namespace tamrel
