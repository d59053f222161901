/*
 * Prints through printers handed out by dialogs(): each function opens one, draws on it, then
 * counts the job as done only if finished() and finishPrint both agree. A null printer means none
 * is ready and gives false at once. printWidgetPage records a widget into a QPicture at screen
 * resolution and replays it scaled onto the sheet. QTextDocument pages text by itself, and
 * printPages leaves all drawing to its callback.
 */
#include "Printing.h"

#include "Dialogs.h"

#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>

namespace ui {

namespace {
// An error or aborted state fails. PDF output counts only once its file exists with data, and any
// other output counts as finished.
bool finished(const QPrinter& printer)
{
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        return false;
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return QFileInfo(printer.outputFileName()).size() > 0;
    return true;
}
} // namespace

bool printWidgetPage(QWidget* page, const QString& jobName, QPageLayout::Orientation orientation)
{
    std::unique_ptr<QPrinter> printer = dialogs().openPrinter(jobName, orientation);
    if (!printer)
        return false;
    // Drawn through a picture at the screen's resolution, the page keeps its text as text
    // (rendering the widget straight onto the printer would make it an image).
    const int dpi = page->logicalDpiY() > 0 ? page->logicalDpiY() : 96;
    printer->setResolution(dpi);
    QPicture picture;
    {
        QPainter recorder(&picture);
        page->render(&recorder, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
    }
    QPainter painter;
    if (!painter.begin(printer.get()))
        return false;
    const QRect area = printer->pageLayout().paintRectPixels(printer->resolution());
    // A printer at 600 dpi and a screen at 96 give toPrinter 6.25. An 800-pixel-wide page becomes
    // 5000 printer pixels, so a 4800-pixel paint area gives fit 0.96 and a scale of 6.0. fit is
    // capped at 1, so a page is never enlarged.
    const double toPrinter = double(printer->resolution()) / dpi;
    const double fit = std::min({1.0, double(area.width()) / (page->width() * toPrinter),
                                 double(area.height()) / (page->height() * toPrinter)});
    painter.scale(toPrinter * fit, toPrinter * fit);
    painter.drawPicture(0, 0, picture);
    if (!painter.end())
        return false;
    return finished(*printer) && dialogs().finishPrint(*printer);
}

bool printDocument(const QTextDocument& document, const QString& jobName)
{
    std::unique_ptr<QPrinter> printer = dialogs().openPrinter(jobName, QPageLayout::Portrait);
    if (!printer)
        return false;
    document.print(printer.get());
    return finished(*printer) && dialogs().finishPrint(*printer);
}

bool printPlainText(const QString& text, const QString& jobName)
{
    QTextDocument document;
    // The added line end is the one the header promises after the text.
    document.setPlainText(text + QLatin1Char('\n'));
    return printDocument(document, jobName);
}

bool printPages(const QString& jobName, QPageLayout::Orientation orientation,
                const std::function<bool(QPrinter&)>& draw)
{
    std::unique_ptr<QPrinter> printer = dialogs().openPrinter(jobName, orientation);
    if (!printer || !draw(*printer))
        return false;
    return finished(*printer) && dialogs().finishPrint(*printer);
}

QFont layoutFont(double pointSize, bool bold, bool italic, bool underline)
{
    QFont f(QStringLiteral("Times New Roman"));
    // The serif hint picks a serif substitute where Times New Roman is not installed.
    f.setStyleHint(QFont::Serif);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

} // namespace ui
