// Print layout windows: filled by a caller, shown modally, printed as a page of real text without
// the buttons, the shared cancel flag set by "Mégse"; plain-text printing for the help windows.
#include "Format.h"
#include "PrintLayoutWindow.h"
#include "Printing.h"
#include "ScriptedDialogs.h"
#include "support/PdfText.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QTimer>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Written by the cancel-flag callbacks of both windows in this file; tests set it themselves where
// they need a known value before a show.
int NyomtatasMegszakitva = -1;

// A portrait page with a job title for the printed file, the two texts of the printer-fault box,
// four labels and two lines; labels 3 and 17 carry "-" as their design captions.
class SampleNyomFormX : public PrintLayoutWindow {
public:
    SampleNyomFormX()
        : PrintLayoutWindow("SampleNyomFormX", 10875, 13245, QPageLayout::Portrait)
    {
        setCancelFlag([](int v) { NyomtatasMegszakitva = v; });
        setJobTitle(QString::fromUtf8("Raktári bevételi bizonylat"));
        setPrintFailureMessage(QString::fromUtf8("HIBA! A nyomtató nincs készenlétben!"),
                               QString::fromUtf8("FIGYELEM! A nyomtatót kapcsolja be és ellenőrizze!"));
        addLabel(1, QString::fromUtf8("RAKTÁRI BEVÉTELI BIZONYLAT"), 3120, 720, 0, 0, layoutFont(14.25, true, false, true));
        // Right-aligned, so that LabelsSizedToTheirTextKeepTheirAnchor can check that a longer
        // number keeps its right edge.
        addLabel(3, "-", 10605, 720, 0, 0, layoutFont(14.25, true), Qt::AlignRight);
        addLabel(16, QString::fromUtf8("Megnevezés:"), 360, 3480, 0, 0, layoutFont(12, true));
        addLabel(17, "-", 2280, 3480, 8370, 285, layoutFont(12));
        addLine(240, 600, 10800, 600, 2);
        addLine(240, 600, 240, 8760, 2);
    }
};

// Takes its job name from label 1 through setJobTitleLabel, so a print is named after whatever
// text label 1 holds at that moment.
class ListNyomFormX : public PrintLayoutWindow {
public:
    ListNyomFormX()
        : PrintLayoutWindow("ListNyomFormX", 14685, 10020, QPageLayout::Landscape)
    {
        setCancelFlag([](int v) { NyomtatasMegszakitva = v; });
        setJobTitleLabel(1);
        addLabel(1, QString::fromUtf8("BESZÁLLÍTÓK - BERAKTÁROZÓK"), 6000, 240, 0, 0, layoutFont(12, true, false, true));
    }
};

// Runs a program, waits at most 30 seconds and returns its standard output read as UTF-8. A
// program that fails to start or prints nothing gives an empty string, which the caller's regex
// check then reports.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}


// Each test gets its own temporary folder and script; TearDown clears the forms so the next test
// builds its windows anew.
class PrintLayoutTest : public ::testing::Test {
protected:
    void TearDown() override { Forms::clear(); }
    TempFolder folder;
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(PrintLayoutTest, APrintedPageIsTextWithoutTheButtonsAndGoingOnLeavesTheFlagAtZero)
{
    SampleNyomFormX& page = Forms::get<SampleNyomFormX>();
    // The window never writes 7, so the check below proves that loading reset the flag.
    NyomtatasMegszakitva = 7;
    page.setLabel(3, "12");
    EXPECT_EQ(NyomtatasMegszakitva, 0) << "writing a label loads the window, and loading clears the flag";
    page.setLabel(17, QString::fromUtf8("Őrölt kávé, árvíztűrő tükörfúrógép"));
    // Two prints during one show give two jobs. The buttons must be visible again between them,
    // and "Tovább" then closes the window with the flag left at 0.
    dialogs.onModal("SampleNyomFormX", [&](FormBase&) {
        page.printButton()->click();
        page.printButton()->click();
        EXPECT_TRUE(page.continueButton()->isVisible()) << "the buttons come back after printing";
        page.continueButton()->click();
    });
    page.showModal();

    EXPECT_FALSE(page.isLoaded());
    EXPECT_EQ(NyomtatasMegszakitva, 0);
    ASSERT_EQ(dialogs.printJobs().size(), 2u);
    for (const auto& job : dialogs.printJobs()) {
        EXPECT_EQ(job.orientation, QPageLayout::Portrait);
        EXPECT_EQ(QFileInfo(job.pdfPath).absolutePath(), QFileInfo(folder.path()).absoluteFilePath())
            << "without a printer the page goes to a PDF in the working folder";
        // The size limit and the text search below together check that the page went out as text:
        // the label captions, accented ones included, are found, and the captions of the buttons
        // are not.
        EXPECT_LT(QFileInfo(job.pdfPath).size(), 200 * 1024) << "text, not a picture of the page";
        const QString text = pdfText(job.pdfPath);
        EXPECT_TRUE(text.contains(QString::fromUtf8("RAKTÁRI BEVÉTELI BIZONYLAT"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8("Őrölt kávé, árvíztűrő tükörfúrógép"))) << text.toStdString();
        EXPECT_TRUE(text.contains("12")) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8("Tovább")));
        EXPECT_FALSE(text.contains(QString::fromUtf8("Mégse")));
    }
    // A successful print through the default script brings up no message box, unlike the
    // no-printer case further down.
    EXPECT_EQ(dialogs.messageCount(), 0);

    // The next page starts from the design captions.
    EXPECT_EQ(page.label(17)->text(), "-");
    EXPECT_EQ(page.label(3)->text(), "-");
}

TEST_F(PrintLayoutTest, CancelSetsTheFlagAndPrintsNothing)
{
    SampleNyomFormX& page = Forms::get<SampleNyomFormX>();
    page.setLabel(17, "x");
    // Only "Mégse" is pressed, so the show ends without any print.
    dialogs.onModal("SampleNyomFormX", [&](FormBase&) { page.cancelButton()->click(); });
    page.showModal();
    // "Mégse" writes 1 and unloads the window, and no job is recorded.
    EXPECT_EQ(NyomtatasMegszakitva, 1);
    EXPECT_FALSE(page.isLoaded());
    EXPECT_TRUE(dialogs.printJobs().empty());

    // A new show starts with the flag at 0 again.
    dialogs.onModal("SampleNyomFormX", [&](FormBase&) {
        EXPECT_EQ(NyomtatasMegszakitva, 0);
        page.continueButton()->click();
    });
    page.showModal();
}

TEST_F(PrintLayoutTest, APrinterThatIsNotReadyGivesTheWindowsMessageAndTheWindowStaysOpen)
{
    SampleNyomFormX& page = Forms::get<SampleNyomFormX>();
    // failPrinting(1) makes the next print fail once. The first printPage inside the show returns
    // false with the window and its buttons still up, and the second one succeeds.
    dialogs.failPrinting(1);
    dialogs.onModal("SampleNyomFormX", [&](FormBase&) {
        EXPECT_FALSE(page.printPage());
        EXPECT_TRUE(page.isVisible());
        EXPECT_TRUE(page.printButton()->isVisible());
        EXPECT_TRUE(page.cancelButton()->isVisible());
        EXPECT_TRUE(page.printPage()) << "the printer is ready again";
        page.continueButton()->click();
    });
    page.showModal();
    ASSERT_EQ(dialogs.messageCount(), 1);
    // The first text given to setPrintFailureMessage becomes the box's text and the second its
    // title. The box is critical, comes with one beep, and the pointer is back to the arrow
    // afterwards.
    EXPECT_EQ(dialogs.lastMessage().text, QString::fromUtf8("HIBA! A nyomtató nincs készenlétben!"));
    EXPECT_EQ(dialogs.lastMessage().title, QString::fromUtf8("FIGYELEM! A nyomtatót kapcsolja be és ellenőrizze!"));
    EXPECT_EQ(dialogs.lastMessage().icon, Icon::Critical);
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_EQ(dialogs.pointer(), Pointer::Arrow);
    // The window was left with "Tovább", so the failed print did not set the cancel flag.
    EXPECT_EQ(NyomtatasMegszakitva, 0);
}

TEST_F(PrintLayoutTest, ALandscapeLayoutPrintsOnALandscapePage)
{
    ListNyomFormX& page = Forms::get<ListNyomFormX>();
    page.load();
    ASSERT_TRUE(page.printPage());
    ASSERT_EQ(dialogs.printJobs().size(), 1u);
    // PDFINFO names the program to run. Its "Page size: W x H" line is matched, and a width
    // greater than the height means the page went out landscape.
    const QString info = run(PDFINFO, {dialogs.printJobs()[0].pdfPath});
    const auto m = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    EXPECT_GT(m.captured(1).toDouble(), m.captured(2).toDouble());
    EXPECT_TRUE(pdfText(dialogs.printJobs()[0].pdfPath).contains(QString::fromUtf8("BESZÁLLÍTÓK - BERAKTÁROZÓK")));
}

TEST_F(PrintLayoutTest, LabelsSizedToTheirTextKeepTheirAnchor)
{
    SampleNyomFormX& page = Forms::get<SampleNyomFormX>();
    Label* number = page.label(3);
    // The right edge of the right-aligned label 3 is taken before its text grows from "-" to six
    // digits.
    const int right = number->geometry().right();
    page.setLabel(3, "123456");
    EXPECT_EQ(number->geometry().right(), right) << "a right-aligned number grows to the left";
    Label* title = page.label(1);
    const int left = title->x();
    // The left-aligned title keeps its x and is widened to at least the advance of its new text in
    // its own font.
    page.setLabel(1, QString::fromUtf8("RAKTÁRI KIVÉTELI BIZONYLAT - MÁSOLAT"));
    EXPECT_EQ(title->x(), left);
    EXPECT_GE(title->width(), QFontMetrics(title->font()).horizontalAdvance(title->text()));
    // Writing a label loaded the window without a show, so it is unloaded here.
    page.unload();
}

TEST_F(PrintLayoutTest, PlainTextPrintsAsText)
{
    // printPlainText takes the text and a form name and returns whether it printed; the PDF must
    // hold the text. After failPrinting(1), the next call returns false.
    ASSERT_TRUE(printPlainText(QString::fromUtf8("Ehhez a modulhoz nincs segédlet!"), "HelpFormX"));
    ASSERT_EQ(dialogs.printJobs().size(), 1u);
    EXPECT_TRUE(pdfText(dialogs.printJobs()[0].pdfPath).contains(QString::fromUtf8("Ehhez a modulhoz nincs segédlet!")));
    dialogs.failPrinting(1);
    EXPECT_FALSE(printPlainText("x", "HelpFormX"));
}

TEST_F(PrintLayoutTest, APrintIntoAPdfFileTellsOnceWhereTheFileIsNamedAfterThePrintoutAndTheTime)
{
    SampleNyomFormX& page = Forms::get<SampleNyomFormX>();
    // With no printer, the print goes into a PDF file named "<job title>-<8 digits>-<6
    // digits>.pdf", followed by one information box whose text contains the file's full path.
    dialogs.setNoPrinter(true);
    dialogs.onModal("SampleNyomFormX", [&](FormBase&) {
        EXPECT_TRUE(page.printPage());
        page.continueButton()->click();
    });
    page.showModal();

    ASSERT_EQ(dialogs.printJobs().size(), 1u);
    const ScriptedDialogs::PrintJob& job = dialogs.printJobs()[0];
    // The job name comes from setJobTitle, not from the form name "SampleNyomFormX".
    EXPECT_EQ(job.jobName, QString::fromUtf8("Raktári bevételi bizonylat")) << "the printout's title, not the window's name";
    EXPECT_TRUE(QFileInfo::exists(job.pdfPath));
    EXPECT_TRUE(QRegularExpression(QString::fromUtf8("^Raktári bevételi bizonylat-\\d{8}-\\d{6}\\.pdf$"))
                    .match(QFileInfo(job.pdfPath).fileName())
                    .hasMatch())
        << job.pdfPath.toStdString();
    ASSERT_EQ(dialogs.messageCount(), 1);
    EXPECT_EQ(dialogs.lastMessage().icon, Icon::Information);
    EXPECT_EQ(dialogs.lastMessage().title, QString::fromUtf8("Nyomtatás PDF-fájlba"));
    EXPECT_TRUE(dialogs.lastMessage().text.contains(job.pdfPath)) << dialogs.lastMessage().text.toStdString();
}

TEST_F(PrintLayoutTest, AListPageIsNamedAfterTheTitleItWasFilledWith)
{
    ListNyomFormX& page = Forms::get<ListNyomFormX>();
    page.load();
    // Label 1 is overwritten after load, and the job takes the new text instead of the design
    // caption.
    page.setLabel(1, QString::fromUtf8("CÍMZETTEK"));
    dialogs.onModal("ListNyomFormX", [&](FormBase&) {
        EXPECT_TRUE(page.printPage());
        page.continueButton()->click();
    });
    page.showModal();
    ASSERT_EQ(dialogs.printJobs().size(), 1u);
    EXPECT_EQ(dialogs.printJobs()[0].jobName, QString::fromUtf8("CÍMZETTEK"));
}

TEST_F(PrintLayoutTest, AJobThePrinterRefusesIsAFailedPrintWithThePrinterFaultMessage)
{
    SampleNyomFormX& page = Forms::get<SampleNyomFormX>();
    // refusePrinting(1) lets the job reach the script, which records it with refused set.
    // printPage still returns false and shows the same printer-fault box as a failed print.
    dialogs.refusePrinting(1);
    dialogs.onModal("SampleNyomFormX", [&](FormBase&) {
        EXPECT_FALSE(page.printPage());
        EXPECT_TRUE(page.isVisible());
        page.continueButton()->click();
    });
    page.showModal();
    ASSERT_EQ(dialogs.printJobs().size(), 1u);
    EXPECT_TRUE(dialogs.printJobs()[0].refused);
    ASSERT_EQ(dialogs.messageCount(), 1);
    EXPECT_EQ(dialogs.lastMessage().text, QString::fromUtf8("HIBA! A nyomtató nincs készenlétben!"));
    EXPECT_EQ(dialogs.lastMessage().title, QString::fromUtf8("FIGYELEM! A nyomtatót kapcsolja be és ellenőrizze!"));
}

TEST(RealPrinting, WithNoPrinterSetUpTheBoxNamesTheWrittenPdfFile)
{
    // This test goes through the real print path, without ScriptedDialogs. With a default printer
    // the job would go to that printer, so the test runs only where none is set up.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a printer is set up here: the job would go to it";
    TempFolder folder;
    QString shown;
    auto* timer = new QTimer;
    // Polls every 10 ms for a modal message box. On finding one it stops, schedules its own
    // deletion, records "title|text" and presses OK so that printDocument can return.
    QObject::connect(timer, &QTimer::timeout, [timer, &shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            shown = box->windowTitle() + QLatin1Char('|') + box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    timer->start(10);
    QTextDocument doc;
    doc.setPlainText(QString::fromUtf8("Árvíztűrő tükörfúrógép"));
    // printDocument must succeed by writing a PDF, named after the given title, into the temporary
    // folder.
    EXPECT_TRUE(printDocument(doc, QString::fromUtf8("Palmorin felhasználói kézikönyv")));
    // Exactly one PDF is written there, its name begins with the title and a hyphen, and the box
    // names its full path.
    const QStringList pdfs = QDir(folder.path()).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_TRUE(pdfs[0].startsWith(QString::fromUtf8("Palmorin felhasználói kézikönyv-")));
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8("Nyomtatás PDF-fájlba|"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QDir(folder.path()).filePath(pdfs[0]))) << shown.toStdString();
}
