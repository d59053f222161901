#pragma once
// Printing through the printer that Dialogs hands out (the default printer, or a PDF file in
// the working folder where none is set up). Pages print as vector text.

#include <QPageLayout>
#include <QString>
#include <functional>

class QFont;
class QPrinter;
class QTextDocument;
class QWidget;

namespace ui {

// Prints the surface of a widget (with its children as they are shown) as one page in the
// given orientation, at its size on screen, scaled down only where the page is smaller.
// False when the printer is not ready or the page could not be printed.
bool printWidgetPage(QWidget* page, const QString& jobName, QPageLayout::Orientation orientation);

// Prints a text followed by a line end, paged by the printer; the formatting of rich text is
// kept by printDocument and dropped by printPlainText.
bool printPlainText(const QString& text, const QString& jobName);
bool printDocument(const QTextDocument& document, const QString& jobName);

// Prints pages that draw puts on the printer (it sets the page up, then paints every page).
// False when the printer is not ready, draw fails or the job did not finish.
bool printPages(const QString& jobName, QPageLayout::Orientation orientation,
                const std::function<bool(QPrinter&)>& draw);

// The serif font of printed layouts (designed in Times New Roman).
QFont layoutFont(double pointSize, bool bold = false, bool italic = false, bool underline = false);

} // namespace ui
