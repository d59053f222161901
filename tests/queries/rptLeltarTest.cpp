// The printed inventory list: what a line prints, the header, the pages, the reprint of another
// day from the same preview window.
#include "EngineTestAccess.h"
#include "LeltarFixture.h"
#include "frmLeltar.h"
#include "frmProgress.h"
#include "rptLeltar.h"
#include "support/PdfText.h"

#include <QAction>
#include <QApplication>
#include <QProgressBar>
#include <QRegularExpression>

using queries::frmLeltar;
using queries::rptLeltar;

namespace {

// Fixture for the printed list, using LeltarFixture's lines, receipts and recorded print jobs.
class rptLeltarTest : public LeltarFixture {
protected:
    // What the preview's print button writes, as text with the grouping blanks made plain.
    QString printed(rptLeltar& r)
    {
        // Prints through the preview and reads the text of the last recorded job's PDF. No-break
        // spaces used for digit grouping become plain spaces, so a figure like 1 234,50 can be
        // matched. With no job, the expectation fails and an empty string comes back.
        EXPECT_TRUE(r.Ablak().print());
        EXPECT_FALSE(dialogs.printJobs().empty());
        return dialogs.printJobs().empty() ? QString() : pdfText(dialogs.printJobs().back().pdfPath).replace(QChar(0x00A0), ' ');
    }
    static bool hasPageNumbers(const QString& page, int number, int count)
    {
        // Matches number/count with or without a blank on each side of the slash, standing alone
        // between whitespace or line ends, so 1/1 does not match inside 11/12.
        return page.contains(QRegularExpression(QStringLiteral("(^|\\s)%1 ?/ ?%2(\\s|$)").arg(number).arg(count)));
    }
    // The given number of lines of a day, "Cikk 000" onwards, each with a stock of 2 counted as such.
    static void lines(engine::Database& db, const QDate& nap, int count)
    {
        // All inserts run in one transaction. Each line has K and VK of 2 and zero differences, so
        // no line prints difference figures.
        db.transaction([&] {
            for (int i = 0; i < count; ++i)
                db.execute(QStringLiteral("insert into LELTAR (NEV, ME, AFA, EAR, K, VK, ELT, ELE, ELA, TS) values (?, 'db', 27, 1, 2, 2, 0, 0, 0, ?)"),
                           {engine::Value(QStringLiteral("Cikk %1").arg(i, 3, 10, QLatin1Char('0'))), engine::Value(nap)});
        });
    }
};

} // namespace

TEST_F(rptLeltarTest, ALinePrintsItsFiguresAndLeavesWhatDoesNotDifferBlank)
{
    const QDate nap(2013, 3, 21);
    // Egyezik has VK equal to K, so only its main row should print.
    line(nap, {{"NEV", "Egyezik"}, {"ME", "db"}, {"AFA", 27}, {"EAR", 1234.5}, {"K", 5.0}, {"VK", 5.0},
               {"ELT", 0.0}, {"ELE", 0.0}, {"ELA", 0.0}});
    // The figures of Hiányzik are consistent: ELT 1234.5 - 1230 = 4.5, ELE 4.5 × 0.4 = 1.8, ELA 5%
    // of 1.8 = 0.09.
    line(nap, {{"NEV", "Hiányzik"}, {"ME", "kg"}, {"AFA", 5}, {"EAR", 0.4}, {"K", 1234.5}, {"VK", 1230.0},
               {"ELT", 4.5}, {"ELE", 1.8}, {"ELA", 0.09}});
    // A line of the next day, which the print of the picked day must leave out.
    line(nap.addDays(1), {{"NEV", "Másnapi"}, {"ME", "db"}, {"AFA", 27}, {"EAR", 1.0}, {"K", 1.0}, {"VK", 1.0}});

    rptLeltar r;
    r.Mutat(*vixrakt(), nap);
    EXPECT_EQ(r.Ablak().dialog()->windowTitle(), QString::fromUtf8("Leltár nyomtatási kép"));
    EXPECT_TRUE(r.Ablak().isVisible()) << "shown modeless";
    const QString text = printed(r);
    EXPECT_EQ(dialogs.printJobs().back().jobName, QString::fromUtf8("Leltár nyomtatás"));

    const QStringList lines = text.split('\n');
    auto lineOf = [&](const char* s) {
        const int i = lines.indexOf(QRegularExpression(QStringLiteral(".*%1.*").arg(QString::fromUtf8(s))));
        return i < 0 ? QString() : lines[i];
    };
    // Figures print with a decimal comma, blank digit grouping and two decimals, so 1234.5 becomes
    // 1 234,50. The rate prints as 27 %, the blank being optional.
    EXPECT_TRUE(lineOf("Egyezik").contains(QRegularExpression("\\s27 ?%")) && lineOf("Egyezik").contains("1 234,50") && lineOf("Egyezik").contains("5,00"))
        << text.toStdString();
    // Under a line whose count equals its stock nothing prints: no count, no differences.
    const int egyezik = lines.indexOf(QRegularExpression(".*Egyezik.*"));
    ASSERT_GE(egyezik, 0);
    // Every text line between Egyezik and Hiányzik must be blank.
    for (int i = egyezik + 1; i < lines.size() && !lines[i].contains(QString::fromUtf8("Hiányzik")); ++i)
        EXPECT_TRUE(lines[i].trimmed().isEmpty()) << lines[i].toStdString();
    EXPECT_TRUE(lineOf("Hiányzik").contains(QRegularExpression("\\s5 ?%")) && lineOf("Hiányzik").contains("0,40") && lineOf("Hiányzik").contains("1 234,50"))
        << text.toStdString();
    for (const char* s : {"4,50", "1,80", "0,09", "1 230,00"})
        EXPECT_TRUE(text.contains(s)) << s;
    EXPECT_FALSE(text.contains(QString::fromUtf8("Másnapi")));

    for (const char* s : {"Leltári készlet", "2013.03.21.", "VixRaktW", "Árumegnevezés", "Eltérés ÁFAtart.", "Valós készlet",
                          "Tessarin ÁFA raktár"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
    // No label names may show in place of header text.
    EXPECT_FALSE(text.contains("Label4") || text.contains("Label5") || text.contains("Label3"));
    EXPECT_TRUE(hasPageNumbers(text, 1, 1));
}

TEST_F(rptLeltarTest, ATwoPageDayIsNumberedAndAReprintShowsTheNewlyPickedDay)
{
    const QDate nap = QDate::currentDate();
    // Thirty receipts give today's snapshot enough lines for at least two pages.
    for (int i = 0; i < 30; ++i)
        receipt(QStringLiteral("Cikk %1").arg(i, 2, 10, QLatin1Char('0')), "db", 27, 10, 1);
    line(nap.addDays(-2), {{"NEV", "Tegnapelőtti"}, {"ME", "db"}, {"AFA", 27}, {"EAR", 1.0}, {"K", 1.0}, {"VK", 1.0}});
    frmLeltar& w = frmLeltar::instance();
    w.showModeless();
    w.Command1_Click();
    w.Command2_Click();
    ASSERT_TRUE(w.TrptLeltar());
    rptLeltar* first = w.TrptLeltar();
    const QStringList pages = printed(*first).split('\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(hasPageNumbers(pages[0], 1, 2)) << pages[0].toStdString();
    EXPECT_TRUE(hasPageNumbers(pages[1], 2, 2)) << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains(QString::fromUtf8("Leltári készlet"))) << "the header on every page";
    EXPECT_TRUE(pages[0].contains("Cikk 00") && pages[1].contains("Cikk 29"));

    // Picking another day and printing again keeps the same report object, which now shows that
    // day's lines and date.
    w.DTPicker1->setDate(nap.addDays(-2));
    w.Command2_Click();
    EXPECT_EQ(w.TrptLeltar(), first) << "the report is kept for later prints";
    const QString again = printed(*first);
    EXPECT_TRUE(again.contains(QString::fromUtf8("Tegnapelőtti")));
    EXPECT_FALSE(again.contains("Cikk 00"));
    EXPECT_TRUE(again.contains(nap.addDays(-2).toString("yyyy.MM.dd.")));

    // The preview's own print button prints the same.
    for (QAction* a : first->Ablak().dialog()->findChildren<QAction*>())
        if (a->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print"))
            a->trigger();
    // The preview's Print action, found by its translated text, writes a job with the newly picked
    // day too.
    EXPECT_TRUE(pdfText(dialogs.printJobs().back().pdfPath).contains(QString::fromUtf8("Tegnapelőtti")));

    // A day without a snapshot prints its header and no lines.
    w.DTPicker1->setDate(nap.addDays(-5));
    // Five days back has no lines: the header with that date prints, no line does, and no message
    // comes up.
    w.Command2_Click();
    const QString empty = printed(*first);
    EXPECT_TRUE(empty.contains(nap.addDays(-5).toString("yyyy.MM.dd.")) && !empty.contains("Cikk"));
    EXPECT_EQ(dialogs.messageCount(), 0);
}

// A long day's preview comes up having read the lines of its first page only; its print reads
// and prints every line, the page count on every page.
TEST_F(rptLeltarTest, ALongDaysPreviewReadsItsFirstPageAndItsPrintEveryLine)
{
    const QDate nap(2013, 3, 21);
    auto db = vixrakt();
    // 700 lines of one day, written in a single transaction.
    ASSERT_NO_FATAL_FAILURE(lines(*db, nap, 700));
    // Logs statements from here on, so the reads made for the preview can be counted.
    engine::test_access::StatementLog log(*db);
    rptLeltar r;
    r.Mutat(*db, nap);
    QApplication::processEvents();
    // Exactly one statement containing VKK for the preview, and at most three pages drawn for it.
    EXPECT_EQ(log.containing(QStringLiteral("VKK")).size(), 1) << log.statements().join('\n').toStdString();
    EXPECT_LE(r.Ablak().pagesDrawn(), 3);

    const QStringList pages = printed(r).split('\f', Qt::SkipEmptyParts);
    ASSERT_GT(pages.size(), 20);
    EXPECT_TRUE(pages.first().contains("Cikk 000"));
    EXPECT_TRUE(pages.last().contains("Cikk 699"));
    EXPECT_TRUE(hasPageNumbers(pages.last(), int(pages.size()), int(pages.size()))) << pages.last().toStdString();
    // Counting Cikk on every page gives 700 in all, matching the lines written.
    int printedLines = 0;
    for (const QString& page : pages)
        printedLines += int(page.count(QStringLiteral("Cikk ")));
    EXPECT_EQ(printedLines, 700);
}

// A print of many pages shows the progress window, its bar moving page by page to the end, and
// hides it when the print has ended.
TEST_F(rptLeltarTest, AManyPagePrintMovesTheProgressBarAndHidesItsWindowAtTheEnd)
{
    const QDate nap(2013, 3, 21);
    auto db = vixrakt();
    ASSERT_NO_FATAL_FAILURE(lines(*db, nap, 100));
    rptLeltar r;
    r.Mutat(*db, nap);
    // The progress window is created only when a print starts.
    EXPECT_EQ(r.Folyamat(), nullptr) << "no progress window before a print";

    // What the window shows as each page is done.
    struct Seen {
        int value, maximum;
        bool visible;
        QString text;
    };
    std::vector<Seen> seen;
    // Records the progress window's state at each printProgress signal. The values 0 to the page
    // count show one signal before the first page and one after each page.
    QObject::connect(&r.Ablak(), &ui::ReportWindow::printProgress, [&](int, int) {
        queries::frmProgress* p = r.Folyamat();
        ASSERT_TRUE(p && p->ProgressBar1);
        seen.push_back({p->ProgressBar1->value(), p->ProgressBar1->maximum(), p->isVisible(), p->Label1->text()});
    });
    const QStringList pages = printed(r).split('\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3);
    ASSERT_EQ(seen.size(), size_t(pages.size()) + 1);
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].value, int(i));
        EXPECT_EQ(seen[i].maximum, pages.size());
        EXPECT_TRUE(seen[i].visible);
        EXPECT_EQ(seen[i].text, QString::fromUtf8("Leltár nyomtatás"));
    }
    ASSERT_NE(r.Folyamat(), nullptr);
    EXPECT_FALSE(r.Folyamat()->isVisible()) << "hidden when the print has ended";
}
