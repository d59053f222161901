// Reports declared as data: display formats, pages with repeated group headers and page numbers,
// groups handed over made, the preview window and its print button.
#include "Report.h"
#include "ScriptedDialogs.h"
#include "support/PdfText.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QThread>
#include <QWindow>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ui;
using engine::Value;

namespace {

// The character the formatter groups digits with, as the last check of the format test shows.
const QChar nbsp(0x00A0);

// Turns those no-break spaces into plain spaces so that expected strings can be written with
// ordinary blanks, such as "1 234,50".
QString plain(QString s)
{
    return s.replace(nbsp, QLatin1Char(' '));
}

// Pages of a PDF as pdftotext gives them.
QStringList pages(const QString& pdf)
{
    // pdftotext puts a form feed after each page, so the split leaves a blank last piece, which is
    // dropped: "a\fb\f" gives "a" and "b".
    QStringList p = pdfText(pdf).split(QLatin1Char('\f'));
    if (!p.isEmpty() && p.last().trimmed().isEmpty())
        p.removeLast();
    return p;
}

// "page / pages" as printed (the reader of the text may drop the blanks around the slash).
bool hasPageNumbers(const QString& page, int number, int count)
{
    // The number must follow a blank or the start, and the count must end before a blank or the
    // end. Page 2 of 5 matches "2 / 5" or "2/5" but not "12 / 5".
    return page.contains(QRegularExpression(QStringLiteral("(^|\\s)%1 ?/ ?%2(\\s|$)").arg(number).arg(count)));
}

// Renders at high resolution into a PDF file at path. The EXPECT records a failed render without
// stopping the test, and the path is returned so it can be read back.
QString renderToPdf(const Report& r, const ReportData& data, const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    EXPECT_TRUE(renderReport(r, data, printer));
    return path;
}

// A list of goods grouped by their store: the store's header repeats on every page it runs onto.
Report storeList()
{
    Report r;
    r.title = QString::fromUtf8("Raktárlista");
    r.previewCaption = QString::fromUtf8("Raktárlista nyomtatási kép");
    r.pageHeader.height = 600;
    r.pageHeader.label("Label1", QString::fromUtf8("Készletlista"), 0, 0, 10000, 345, Qt::AlignHCenter, {.pointSize = 14.25, .bold = true});
    // Label2 is right-aligned and has no design text; tests write a date into it with setLabel.
    r.pageHeader.label("Label2", {}, 6000, 360, 4000, 225, Qt::AlignRight);
    ReportGroup store;
    // Rows are grouped by raktar. The group header repeats when a store runs onto a new page, and
    // the footer prints "Raktár vége" once per store.
    store.keyField = "raktar";
    store.repeatHeader = true;
    store.header.height = 300;
    store.header.field("Text1", "raktar", 57, 40, 5000, 227, Qt::AlignLeft, {}, {.bold = true});
    store.footer.height = 300;
    store.footer.label("Label3", QString::fromUtf8("Raktár vége"), 57, 40, 3000, 227);
    r.groups.push_back(store);
    r.detail.height = 1000;
    // menny prints with grouping and two decimals, and afa as a whole number followed by a space
    // and a percent sign; a line closes each detail band.
    r.detail.field("Text2", "nev", 57, 40, 4000, 227)
        .field("Text3", "menny", 4200, 40, 1800, 227, Qt::AlignRight, "#,##0.00")
        .field("Text4", "afa", 6100, 40, 700, 227, Qt::AlignRight, "#,##0\\ \\%")
        .line(0, 990, 10000, 990);
    r.pageFooter.height = 326;
    // Prints "page / pages" into Label14, which hasPageNumbers reads back.
    r.pageFooter.pageNumbers("Label14", 2239, 57, 5526, 240);
    return r;
}

class ReportTest : public ::testing::Test {
protected:
    TempFolder folder;
    ScriptedDialogs dialogs;
};

} // namespace

TEST(ReportFormat, NumbersAndDatesTakeTheFormatWithHungarianSeparators)
{
    struct Case {
        Value value;
        const char* format;
        QString expected;
    };
    // "#,##0.00" groups thousands and uses a decimal comma: 1234.5 gives "1 234,50". "0.00" rounds
    // 2.675 to "2,68" although the double nearest 2.675 lies just below it. "#.##" drops the
    // leading zero, "0%" multiplies by 100, and an empty format prints the number ungrouped.
    const Case cases[] = {
        {1234.5, "#,##0.00", "1 234,50"},
        {0.4, "#,##0.00", "0,40"},
        {-2.0, "#,##0.00", "-2,00"},
        {-1234567.891, "#,##0.00", "-1 234 567,89"},
        {27, "#,##0\\ \\%", "27 %"},
        {1234, "#,##0\\ \\%", "1 234 %"},
        {12.5, "###,###,###,###,###,##0.0##", "12,5"},
        {3, "###,###,###,###,###,##0.0##", "3,0"},
        {1234567.125, "#,###,###,###,##0.0####", "1 234 567,125"},
        {2.675, "0.00", "2,68"},
        {0.5, "#.##", ",5"},
        {0.27, "0%", "27%"},
        {1234.5, "", "1234,5"},
        {Value::null(), "#,##0.00", ""},
        {Value(), "#,##0.00", ""},
        {QString(), "#,##0.00", ""},
        {QString::fromUtf8("Őrölt"), "#,##0.00", QString::fromUtf8("Őrölt")},
        {QDate(2013, 3, 21), "yyyy.mm.dd.", "2013.03.21."},
        {QDateTime(QDate(2013, 3, 1), QTime(9, 5, 7)), "yyyy.mm.dd. hh:nn:ss", "2013.03.01. 09:05:07"},
        {QDate(2013, 3, 21), "", "2013. 03. 21."},
    };
    // Null, an empty Value and an empty string all give "", and non-numeric text passes through
    // unchanged. In date formats mm is the month and nn the minutes, and a date with no format
    // prints as "2013. 03. 21.".
    for (const Case& c : cases)
        EXPECT_EQ(plain(formatReportValue(c.value, QString::fromUtf8(c.format))), c.expected)
            << c.value.debugString().toStdString() << " with " << c.format;
    // Grouping uses the no-break space, which is why the checks above compare through plain.
    EXPECT_TRUE(formatReportValue(1234.5, "#,##0.00").contains(nbsp)) << "grouped as the regional settings group";
}

TEST_F(ReportTest, AHundredRowsInGroupsPageWithTheirHeadersRepeatedAndPageNumbers)
{
    Report r = storeList();
    r.setLabel("Label2", "2013.03.21.");
    // Row i falls into store i / 40 + 1: rows 0–39 go to store 1, 40–79 to store 2 and 80–99 to
    // store 3, so there are three footers. The keys RAKTAR and Nev differ in case from the fields
    // raktar and nev, yet their values are still expected in print.
    std::vector<ReportRow> rows;
    for (int i = 0; i < 100; ++i)
        rows.push_back({{"RAKTAR", QString::fromUtf8("Raktár %1").arg(i / 40 + 1)},
                        {"Nev", QString::fromUtf8("Árucikk %1").arg(i, 3, 10, QLatin1Char('0'))},
                        {"menny", 1000.25 + i},
                        {"afa", 27}});
    const ReportData data(rows);
    // The page count computed beforehand must equal the number of pages the render produces.
    const int count = reportPageCount(r, data);
    ASSERT_GT(count, 3);

    const QStringList text = pages(renderToPdf(r, data, folder.file("list.pdf")));
    ASSERT_EQ(text.size(), count);
    int rowsSeen = 0;
    for (int p = 0; p < count; ++p) {
        const QString& page = text[p];
        SCOPED_TRACE(page.toStdString());
        EXPECT_TRUE(page.contains(QString::fromUtf8("Készletlista")));
        EXPECT_TRUE(page.contains("2013.03.21."));
        EXPECT_TRUE(hasPageNumbers(page, p + 1, count)) << "page numbers on every page";
        // The first line under the page header is a store's header, repeated where a store runs on.
        const QStringList lines = page.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        int i = 0;
        // Skips the page header lines until the first line that is a row or a store header. That
        // line must be a store header, so a store that runs onto a page repeats its header first.
        while (i < lines.size() && !lines[i].contains(QString::fromUtf8("Árucikk")) && !lines[i].contains(QString::fromUtf8("Raktár ")))
            ++i;
        ASSERT_LT(i, lines.size());
        EXPECT_TRUE(lines[i].trimmed().startsWith(QString::fromUtf8("Raktár "))) << "page " << p + 1;
        // Each printed row carries "Árucikk" once, so the total across pages must be 100.
        rowsSeen += page.count(QString::fromUtf8("Árucikk"));
    }
    EXPECT_EQ(rowsSeen, 100) << "every row once, none lost at a page break";

    const QString all = plain(text.join(QString()));
    // The largest quantity, at row 99, is 1000.25 + 99 = 1099.25, printed as "1 099,25".
    EXPECT_TRUE(all.contains("1 099,25")) << "numbers with grouping and two decimals";
    EXPECT_TRUE(all.contains("27 %"));
    EXPECT_EQ(all.count(QString::fromUtf8("Raktár vége")), 3) << "one footer per store";
    // The size limit checks that the rows went out as text, not as pictures.
    EXPECT_LT(QFileInfo(folder.file("list.pdf")).size(), 300 * 1024) << "vector text, not pictures";
}

TEST_F(ReportTest, GroupsHandedOverMadeStartOnTheirOwnPagesEvenWithoutDetailRows)
{
    Report r;
    r.title = "Okmany";
    ReportGroup copy;
    // newPage puts each group on its own page. Header and footer values come with each
    // ReportGroupRows, not from its detail rows.
    copy.newPage = true;
    copy.header.height = 5400;
    copy.header.field("T1", "T1", 7824, 57, 1710, 225, Qt::AlignRight)
        .label("Label1", QString::fromUtf8("ÁFA-raktár engedélyszáma:"), 57, 1190, 2300, 225)
        .field("rkeng", "rkeng", 2438, 1190, 3000, 225)
        .box(0, 1474, 9525, 225)
        .label("Label2", "BE", 4195, 2438, 630, 330, Qt::AlignHCenter, {}, true);
    copy.footer.height = 4320;
    copy.footer.field("szla", "szla", 4762, 113, 3000, 225);
    r.groups.push_back(copy);
    r.detail.height = 227;
    r.detail.field("ITJ", "ITJ", 57, 0, 2700, 227).field("m", "m", 2835, 0, 1900, 227, Qt::AlignRight);

    std::vector<ReportGroupRows> copies;
    // Three copies each carry header values T1 and rkeng, a footer value szla and two detail rows,
    // giving three pages that each show their own T1 text.
    for (const char* label : {"1.pld.: üzemeltető", "2.pld.: raktározást kérő", "3.pld.: vámhivatal"})
        copies.push_back({{{"T1", QString::fromUtf8(label)}, {"rkeng", "R-123"}, {"szla", "SZ/1"}},
                          {{{"ITJ", "8428"}, {"m", "2 db"}}, {{"ITJ", "8431"}, {"m", "5 db"}}}});
    QStringList text = pages(renderToPdf(r, ReportData(copies), folder.file("copies.pdf")));
    ASSERT_EQ(text.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(text[i].contains(QString::fromUtf8(i == 0 ? "1.pld.: üzemeltető" : i == 1 ? "2.pld.: raktározást kérő" : "3.pld.: vámhivatal")));
        EXPECT_TRUE(text[i].contains("R-123"));
        EXPECT_TRUE(text[i].contains("8428") && text[i].contains("8431") && text[i].contains("SZ/1")) << text[i].toStdString();
    }

    // With the details removed, every copy still gets its page with header and footer.
    for (ReportGroupRows& c : copies)
        c.details.clear();
    text = pages(renderToPdf(r, ReportData(copies), folder.file("empty.pdf")));
    ASSERT_EQ(text.size(), 3) << "a copy without lines still prints its header and footer";
    EXPECT_TRUE(text[2].contains(QString::fromUtf8("3.pld.: vámhivatal")) && text[2].contains("R-123"));
}

TEST_F(ReportTest, AnEmptyRunPrintsOnePageWithItsHeaderAndALabelKeepsItsNewCaption)
{
    Report r = storeList();
    // Label names match regardless of case, so "label2" finds Label2, while an unknown name
    // returns false.
    EXPECT_TRUE(r.setLabel("label2", "2024.01.05."));
    EXPECT_FALSE(r.setLabel("Label99", "x"));
    EXPECT_EQ(r.labelText("Label2"), "2024.01.05.");
    // An empty row set still prints one page with the page header, the new Label2 text and "1 /
    // 1".
    const QStringList text = pages(renderToPdf(r, ReportData(std::vector<ReportRow>{}), folder.file("empty.pdf")));
    ASSERT_EQ(text.size(), 1);
    EXPECT_TRUE(text[0].contains(QString::fromUtf8("Készletlista")) && text[0].contains("2024.01.05.") && hasPageNumbers(text[0], 1, 1));
}

TEST_F(ReportTest, ThePreviewCarriesTheCaptionAndPrintsToAPdfInTheWorkingFolder)
{
    Report r = storeList();
    // show(Modeless) returns with the dialog open, titled with previewCaption.
    ReportWindow window(r);
    window.setData(ReportData({{{"raktar", "A"}, {"nev", QString::fromUtf8("Első")}, {"menny", 1}, {"afa", 5}}}));
    window.show(Modality::Modeless);
    ASSERT_TRUE(window.dialog());
    EXPECT_TRUE(window.isVisible()) << "modeless: the call returns with the window open";
    EXPECT_EQ(window.dialog()->windowTitle(), QString::fromUtf8("Raktárlista nyomtatási kép"));

    // The window's own print button goes to the program's printer.
    QAction* printAction = nullptr;
    // The dialog's print action is found by its translated text in the QPrintPreviewDialog
    // context. Triggering it records one job named after the report's title, as a PDF in the
    // temporary folder.
    for (QAction* a : window.dialog()->findChildren<QAction*>())
        if (a->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print"))
            printAction = a;
    ASSERT_TRUE(printAction);
    printAction->trigger();
    ASSERT_EQ(dialogs.printJobs().size(), 1u);
    EXPECT_EQ(dialogs.printJobs()[0].jobName, QString::fromUtf8("Raktárlista"));
    EXPECT_EQ(QFileInfo(dialogs.printJobs()[0].pdfPath).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    EXPECT_TRUE(pdfText(dialogs.printJobs()[0].pdfPath).contains(QString::fromUtf8("Első")));

    // Shown again with another run, the same window shows the new data and prints it.
    window.report().setLabel("Label2", "2030.12.31.");
    window.setData(ReportData({{{"raktar", "B"}, {"nev", QString::fromUtf8("Második")}, {"menny", 2}, {"afa", 5}}}));
    // The second show must reuse the same dialog, and its print holds the new row and date and not
    // "Első".
    QDialog* first = window.dialog();
    window.show(Modality::Modeless);
    EXPECT_EQ(window.dialog(), first);
    EXPECT_TRUE(window.print());
    const QString second = pdfText(dialogs.printJobs().back().pdfPath);
    EXPECT_TRUE(second.contains(QString::fromUtf8("Második")) && second.contains("2030.12.31.") && !second.contains(QString::fromUtf8("Első")));

    // A failed print makes print() return false and brings up one critical box.
    dialogs.failPrinting(1);
    EXPECT_FALSE(window.print());
    ASSERT_EQ(dialogs.messageCount(), 1);
    EXPECT_EQ(dialogs.lastMessage().icon, Icon::Critical);

    bool closed = false;
    // close emits closed and hides the window.
    QObject::connect(&window, &ReportWindow::closed, [&] { closed = true; });
    window.close();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ReportTest, AModalPreviewReturnsWhenClosed)
{
    ReportWindow window(storeList());
    bool wasModal = false;
    QTimer poll;
    // show(Modal) blocks, so a 10 ms timer running in its event loop checks that the active modal
    // widget is the window's dialog and closes it, which lets show return.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            wasModal = modal == window.dialog();
            window.close();
        }
    });
    poll.start(10);
    window.show(Modality::Modal);
    poll.stop();
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(window.isVisible());
}

// A preview draws the pages scrolled into sight, not the whole run: a report of a few hundred
// pages opens having drawn its first page or two, and the page counter knows every page.
TEST_F(ReportTest, ThePreviewDrawsOnlyThePagesInSight)
{
    Report r = storeList();
    std::vector<ReportRow> rows;
    // 6000 rows in three stores are enough for more than 100 pages.
    for (int i = 0; i < 6000; ++i)
        rows.push_back({{"RAKTAR", QString::fromUtf8("Raktár %1").arg(i / 2000 + 1)},
                        {"Nev", QString::fromUtf8("Árucikk %1").arg(i)},
                        {"menny", i},
                        {"afa", 27}});
    const ReportData data(rows);
    const int count = reportPageCount(r, data);
    ASSERT_GT(count, 100);
    ReportWindow window(r);
    window.setData(data);
    window.show(Modality::Modeless);
    QApplication::processEvents();
    // The page counter is the dialog's label whose text holds a slash. At first it reads "1 /
    // count", and only one to three pages have been drawn.
    QLabel* counter = nullptr;
    for (QLabel* l : window.dialog()->findChildren<QLabel*>())
        if (l->text().contains(QLatin1Char('/')))
            counter = l;
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->text(), QStringLiteral("1 / %1").arg(count));
    EXPECT_GE(window.pagesDrawn(), 1);
    EXPECT_LE(window.pagesDrawn(), 3);

    // Scrolled to the end: the last page is drawn, the pages passed over are not.
    QScrollArea* scroll = window.dialog()->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // After scrolling to the maximum, the counter shows the last page and pagesDrawn stays at six
    // or fewer, so the pages scrolled past were not drawn.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_EQ(counter->text(), QStringLiteral("%1 / %1").arg(count));
    EXPECT_LE(window.pagesDrawn(), 6);
    window.close();
}

// A print of many pages lets the event loop run at short intervals while it goes on, so that the
// window manager sees the program alive; a close asked of the preview or of the window it was
// shown over meanwhile, as the window manager asks it, is carried out once the print has ended,
// and a close after the print closes at once.
TEST_F(ReportTest, APrintLetsEventsThroughAndACloseAskedMeanwhileIsCarriedOutWhenItEnds)
{
    Report r = storeList();
    std::vector<ReportRow> rows;
    // 400 rows in one store give more than 20 pages, as checked below.
    for (int i = 0; i < 400; ++i)
        rows.push_back({{"raktar", "A"}, {"nev", QString::fromUtf8("Árucikk %1").arg(i)}, {"menny", i}, {"afa", 27}});
    struct Case {
        const char* what;
        bool closePreview;
        bool closeOwner;
    };
    const Case cases[] = {{"the preview's close box", true, false},
                          {"the close box of the window it was shown over", false, true},
                          {"no close", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The owner is shown so that a close can be asked of the window the preview was shown
        // over.
        QWidget owner;
        owner.show();
        ReportWindow window(r, &owner);
        window.setData(ReportData(rows));
        window.show(Modality::Modeless);
        int closedSignals = 0;
        QObject::connect(&window, &ReportWindow::closed, [&] { ++closedSignals; });

        int printed = 0, pages = 0, ticksWhilePrinting = 0;
        bool previewUpAtTheLastPage = false, ownerUpAtTheLastPage = false;
        // printProgress reports pages done and the total. On page 2 the chosen close is posted to
        // the QWindow as a close event, and at the last page both windows must still be visible.
        QObject::connect(&window, &ReportWindow::printProgress, [&](int done, int all) {
            printed = done;
            pages = all;
            if (done == 2) {
                if (c.closePreview)
                    QCoreApplication::postEvent(window.dialog()->windowHandle(), new QCloseEvent);
                if (c.closeOwner)
                    QCoreApplication::postEvent(owner.windowHandle(), new QCloseEvent);
            }
            if (done == all) {
                previewUpAtTheLastPage = window.isVisible();
                ownerUpAtTheLastPage = owner.isVisible();
            }
            // A page as a slow printer takes it: the print lasts several tenths of a second.
            QThread::msleep(15);
        });
        // A tick counted while the print is between its first and last page proves that the event
        // loop ran during it.
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (printed > 0 && printed < pages)
                ++ticksWhilePrinting;
        });
        tick.start(10);

        EXPECT_TRUE(window.print());
        tick.stop();

        // At 15 ms slept per page, more than 20 pages make the print last over 300 ms.
        ASSERT_GT(pages, 20);
        EXPECT_GE(ticksWhilePrinting, 2) << "the event loop ran now and then during the print";
        EXPECT_TRUE(previewUpAtTheLastPage) << "no window closes under its print";
        EXPECT_TRUE(ownerUpAtTheLastPage);
        // When the owner was closed, the preview's visibility is not checked.
        if (!c.closeOwner)   // the preview goes from the screen with the window it stands over
            EXPECT_EQ(window.isVisible(), !c.closePreview);
        // closed fires exactly once when the preview's own close was asked, and never otherwise.
        EXPECT_EQ(closedSignals, c.closePreview ? 1 : 0);
        EXPECT_EQ(owner.isVisible(), !c.closeOwner);
        // Once the print has ended, the close box closes at once.
        if (window.isVisible()) {
            // A close posted now, with the print over, hides the preview as soon as the events are
            // processed.
            QCoreApplication::postEvent(window.dialog()->windowHandle(), new QCloseEvent);
            QCoreApplication::processEvents();
            EXPECT_FALSE(window.isVisible());
        }
        // The newest job's PDF holds the last row exactly once, so the print ran to its end
        // despite the close asked on page 2.
        EXPECT_EQ(pdfText(dialogs.printJobs().back().pdfPath).count(QString::fromUtf8("Árucikk 399")), 1)
            << "the print went on to its last row";
    }
}
