// The stock window: the day's figures on each activation, searches taken literally, the
// movement history and valuations, profit, the article grid's reset, the type-ahead, and the
// stock by goods code as a printed report.
#include "Ablakok.h"
#include "CikkNyomFormX.h"
#include "CiksszamListaFormX.h"
#include "Database.h"
#include "Module1.h"
#include "ScriptedDialogs.h"
#include "support/PdfText.h"
#include "support/Warehouse.h"
#include "frmProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProgressBar>
#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using engine::Value;
using ui::Answer;

namespace {

// Fixture for the stock window. Each test starts with fresh warehouse data and scripted dialogs,
// and any dialog the test did not script fails it.
class CiksszamListaTest : public ::testing::Test {
protected:
    // A dialog that no test step scripted is reported as a test failure, not left waiting for an
    // answer.
    void SetUp() override { d.onUnexpected = [](const QString& p) { ADD_FAILURE() << p.toStdString(); }; }
    // Clearing the forms drops the window singleton, so the next test's instance() builds a new
    // window over its own data.
    void TearDown() override { ui::Forms::clear(); }

    std::shared_ptr<engine::Database> betarol() { return engine::Database::open(QStringLiteral("betarol.mdb")); }
    std::shared_ptr<engine::Database> vixrakt() { return engine::Database::open(QStringLiteral("vixrakt.kmx")); }
    // Each article gets net price 10 and purchase price 6. Valuations below follow from these: a
    // stock of 10 is worth 100 net and 60 at purchase price.
    void cikk(const QString& szam, const QString& nev, const Value& mennyiseg, const QString& arukod = {},
              const QString& megjegyzes = {})
    {
        betarol()->execute(QStringLiteral("INSERT INTO [Cikkszám] ([cikkszám], [megnevezés], [MENNYISEG], [NETTO], "
                                          "[BESZNETTO], [ARUKOD], [MEGJEGYZES]) VALUES (?, ?, ?, 10, 6, ?, ?)"),
                           {Value(szam), Value(nev), mennyiseg, Value(arukod), Value(megjegyzes)});
    }
    // Adds a receipt (BEVET) or issue (KIVET) line with purchase price 5. Only the date column's
    // name differs between the two tables.
    void sor(const QString& tabla, const QString& nev, const Value& mennyiseg, const Value& netto, const QDateTime& mikor)
    {
        const QString datum = tabla == QLatin1String("BEVET") ? QStringLiteral("BEDATUM") : QStringLiteral("KIDATUM");
        vixrakt()->execute(QStringLiteral("INSERT INTO [%1] (MEGNEVEZES, MENNYISEG, NETTO, BESZERZAR, [%2]) "
                                          "VALUES (?, ?, ?, 5, ?)").arg(tabla, datum),
                           {Value(nev), mennyiseg, netto, Value(mikor)});
    }
    // Showing the window runs its activation, which computes the day's figures and positions the
    // article list.
    CiksszamListaFormX& ablak()
    {
        CiksszamListaFormX& w = CiksszamListaFormX::instance();
        w.showModal();
        return w;
    }
    // Reads the article number of the list's current row, which searches and sorts move.
    static QString aktualis(CiksszamListaFormX& w) { return w.Cikkszam.rs().value(QStringLiteral("cikkszám")).asText(); }

    Warehouse wh;
    ui::ScriptedDialogs d;
    // Ten o'clock today, so addDays(-1) falls on yesterday whatever the hour the test runs.
    const QDateTime ma{QDate::currentDate(), QTime(10, 0)};
};

} // namespace

// Today's figures: receipts 2×100 + 3×0 = 200, purchases 2×5 + 3×5 = 25, issues 1×30 + 2×30 = 90,
// and issues at purchase price 3×5 = 15. Yesterday's 9 units stay out of every figure.
TEST_F(CiksszamListaTest, TheDaysFiguresAreComputedAtEachActivation)
{
    cikk("1", "Ablak", 0);
    cikk("2", "Ajtó", -2);
    cikk("3", "Zár", Value::null());
    sor("BEVET", "Ablak", 2, 100, ma);
    sor("BEVET", "Ablak", 3, Value::null(), ma);     // a Null net price counts 0
    sor("BEVET", "Ablak", 9, 100, ma.addDays(-1));   // yesterday
    sor("KIVET", "Ablak", 1, 30, ma);
    sor("KIVET", "Ablak", 2, 30, ma);
    CiksszamListaFormX& w = ablak();
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Nullás készlet száma: 2"));
    EXPECT_EQ(w.Label22->text(), QStringLiteral("Mai napi bevét: 200"));
    EXPECT_EQ(w.Label24->text(), QStringLiteral("Mai  napi   beszerzés: 25"));
    EXPECT_EQ(w.Label23->text(), QStringLiteral("Mai napi  kivét: 90"));
    EXPECT_EQ(w.Label25->text(), QStringLiteral("Kivét beszerzési áron: 15"));
    EXPECT_EQ(w.BevetAdodc.recordCount(), 3) << "every receipt line is listed again";

    // The lines go: the next activation shows 0, not the figures of the one before.
    vixrakt()->execute("DELETE FROM BEVET");
    vixrakt()->execute("DELETE FROM KIVET");
    // The data sheet is replaced by an empty one, and the scripted modal closes it at once. All
    // that remains of the command is the window's activation on return.
    ui::Ablakok::Replace adatlap(QStringLiteral("CikkNyomFormX"), [] { return &CikkNyomFormX::UresLap(); });
    d.onModal("CikkNyomFormX", [](ui::FormBase& f) { f.unload(); });
    w.CikkNyomMindet_Click();   // the data sheet's closing activates the window again
    EXPECT_EQ(w.Label22->text(), QStringLiteral("Mai napi bevét: 0"));
    EXPECT_EQ(w.Label23->text(), QStringLiteral("Mai napi  kivét: 0"));
}

// The apostrophe and brackets would be quotes or a character class if the typed text went into a
// query or pattern unchanged. Here they must match as plain characters.
TEST_F(CiksszamListaTest, SearchesMatchTheTypedTextLiterallyFromTheCurrentRowOn)
{
    cikk("O'Brien-1", "Ablak", 1);
    cikk("[X]", "Ajtó", 1);
    cikk("O'Brien-2", "Zár", 1);
    CiksszamListaFormX& w = ablak();
    d.answerInput(QStringLiteral("O'Brien"), QStringLiteral("Kérem a cikkszámot:"));
    w.Command1_Click();
    // The list opens on O'Brien-1. The search starts after the current row, so it lands on
    // O'Brien-2.
    EXPECT_EQ(aktualis(w), "O'Brien-2") << "the next match after the current row";
    d.answerInput(QStringLiteral("["));
    w.Command1_Click();
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("Nincs ilyen cikkszám! Keressen újra, vagy tallózzon a listában!"))
        << "a match before the current row is not found";
    EXPECT_EQ(aktualis(w), "O'Brien-1") << "the list starts again from its first row";
    d.answerInput(QStringLiteral("["));
    w.Command1_Click();
    EXPECT_EQ(aktualis(w), "[X]");
    // The beep count is taken before the tariff search, so only that search's beeps are compared.
    const int beeps = d.beeps();
    d.answerInput(QStringLiteral("nincs"));
    w.Command3_Click();
    EXPECT_EQ(d.lastMessage().title, QStringLiteral("Eredménytelen keresés"));
    EXPECT_EQ(d.beeps(), beeps) << "the tariff search does not beep";
    d.answerInput(QString());
    w.Command4_Click();
    // The two messages are the failed article search's and the failed tariff search's. The empty
    // answer adds none.
    EXPECT_EQ(d.messageCount(), 2) << "an empty answer searches nothing";
}

// The valuation adds every article with exactly the current description. "Ablak" gives 4 + 6 = 10,
// the lower-case "ablak" with 100 stays out, and 10 × 10 = 100 net and 10 × 6 = 60 at purchase
// price.
TEST_F(CiksszamListaTest, HistoryAndValuationsNeverShowAnEarlierArticlesFigure)
{
    cikk("1", "Ablak", 4);
    cikk("2", "Ablak", 6);
    cikk("3", "ablak", 100);
    cikk("4", "Zár", 1);
    sor("BEVET", "Ablak", 7, 1, ma);
    sor("KIVET", "Ablak", 2, 1, ma);
    CiksszamListaFormX& w = ablak();
    w.Cikkszam.rs().moveFirst();
    ASSERT_EQ(aktualis(w), "1");
    w.Command5_Click();
    EXPECT_EQ(w.Label29->text(), "7");
    EXPECT_EQ(w.Label31->text(), "2");
    EXPECT_EQ(w.BevetAdodc.recordCount(), 1);

    // The last article has no movement lines. Its history must show 0, not the 7 and 2 left from
    // the first article.
    w.Cikkszam.rs().moveLast();
    ASSERT_EQ(aktualis(w), "4");
    w.Command5_Click();
    EXPECT_EQ(w.Label29->text(), "0") << "no receipts: 0, not the figure of the article before";
    EXPECT_EQ(w.Label31->text(), "0");

    w.Cikkszam.rs().moveFirst();
    w.Frame3_Click();
    EXPECT_EQ(w.Label6->text(), QStringLiteral("Készlet: 10")) << "the same description, letter case counting";
    EXPECT_EQ(w.Label19->text(), QStringLiteral("Nettó eladási érték: 100"));
    EXPECT_EQ(w.Label20->text(), QStringLiteral("Nettó beszerzési ár: 60"));
    EXPECT_EQ(aktualis(w), "1") << "the remembered row stays current";
    EXPECT_EQ(w.AlapNezet, 0);

    // The total stock adds all four articles: 4 + 6 + 100 + 1 = 111.
    w.OsszKeszlet_Click();
    EXPECT_EQ(w.Label6->text(), QStringLiteral("Készlet: 111"));

    // A click in the article grid resets the figures and brings back every line.
    w.Frame4_Click();
    w.DBGrid1_Click();
    EXPECT_EQ(w.Label6->text(), "-");
    EXPECT_EQ(w.Label21->text(), "-");
    EXPECT_EQ(w.Label29->text(), "-");
    EXPECT_EQ(w.AlapNezet, 1);
}

TEST_F(CiksszamListaTest, ProfitAndTurnoverShowEachSideEvenWhenTheOtherIsEmpty)
{
    cikk("1", "Ablak", 1);
    // There are no issues. The profit label still shows the receipts' side, 0 − 4 × 5 = −20, while
    // the turnover label waits for its own command.
    sor("BEVET", "Ablak", 4, 1, ma);   // purchase 4 × 5 = 20
    CiksszamListaFormX& w = ablak();
    w.Frame4_Click();
    EXPECT_EQ(w.Label21->text(), "-20") << "receipts without issues: minus their purchase value";
    EXPECT_EQ(w.Label29->text(), "-");
    EXPECT_EQ(w.BevetAdodc.recordCount(), 1);
    EXPECT_EQ(w.KivetAdodc.recordCount(), 0);
    w.Frame5_Click();
    EXPECT_EQ(w.Label27->text(), "-4");
    w.DBGrid1_Click();
    EXPECT_EQ(w.Label27->text(), "-4") << "the turnover is not reset";
}

// Matches are sought in description order, not in article-number order. "1" finds 1B (Ablak)
// before 1A (Zár), even with the list on its last row.
TEST_F(CiksszamListaTest, TypeAheadFindsTheFirstMatchInDescriptionOrder)
{
    cikk("1A", "Zár", 1);
    cikk("1B", "Ablak", 1, "K7");
    cikk("2C", "Ajtó", 1);
    CiksszamListaFormX& w = ablak();
    w.Cikkszam.rs().moveLast();
    w.Text32.setText("1");
    EXPECT_EQ(aktualis(w), "1B");
    w.Text33.setText("Aj");
    EXPECT_TRUE(w.Text32.text().isEmpty()) << "only one search box holds text";
    EXPECT_EQ(aktualis(w), "2C");
    w.Text33.clear();
    EXPECT_EQ(aktualis(w), "2C") << "an empty box searches nothing";
    // "k" finds the goods code K7, so this box matches without regard to letter case.
    w.Text34.setText("k");
    EXPECT_EQ(aktualis(w), "1B");
    w.Text33.setText("[");
    EXPECT_EQ(d.messageCount(), 0) << "a bracket matches literally and says nothing";
}

// Lines are ordered by goods code, then by description. Both "Zár" articles under B2 make one
// line, so the word appears once.
TEST_F(CiksszamListaTest, TheStockByGoodsCodeIsPrintedUnderTheFirmsName)
{
    Module1::CegNev = QStringLiteral("Minta Felvonógyártó Kft.");
    cikk("1", "Zár", 2, "B2");
    cikk("2", "Zár", 3, "B2");
    cikk("3", "Kilincs", 1, "B2");
    cikk("4", "Ablak", 4, "A1");
    CiksszamListaFormX& w = ablak();
    w.ArukodKeszlet_Click();
    ASSERT_EQ(d.printJobs().size(), 1u);
    const QString text = pdfText(d.printJobs()[0].pdfPath);
    EXPECT_TRUE(text.contains(QStringLiteral("KÉSZLET - Minta Felvonógyártó Kft."))) << text.toStdString();
    const int a1 = text.indexOf(QStringLiteral("Ablak")), kilincs = text.indexOf(QStringLiteral("Kilincs")),
              zar = text.indexOf(QStringLiteral("Zár"));
    EXPECT_TRUE(a1 > 0 && a1 < kilincs && kilincs < zar) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Zár")), 1) << "one line per goods code and description";
}

// The list opens in description order, so article 2 (Ablak) comes first. The first click on column
// 0 sorts ascending, the second descending.
TEST_F(CiksszamListaTest, HeaderClicksSortTheArticlesAndTheTenthReadsThemAfresh)
{
    cikk("2", "Ablak", 1);
    cikk("1", "Zár", 1);
    cikk("3", "Ajtó", 1);
    CiksszamListaFormX& w = ablak();
    auto elso = [&] {
        w.Cikkszam.rs().moveFirst();
        return aktualis(w);
    };
    EXPECT_EQ(elso(), "2");
    w.DBGrid1.clickHeader(0);
    EXPECT_EQ(elso(), "1");
    w.DBGrid1.clickHeader(0);
    EXPECT_EQ(elso(), "3");
    // Seven clicks on column 1 bring the count to nine, so the next click on column 0 is the
    // tenth.
    for (int i = 0; i < 7; ++i)
        w.DBGrid1.clickHeader(1);
    w.DBGrid1.clickHeader(0);   // the tenth
    EXPECT_EQ(elso(), "1") << "read afresh, then ascending";
}

TEST_F(CiksszamListaTest, TheArticleTableCheckClosesOnAnEmptyTableAndEndsOnAnUnreadableOne)
{
    CiksszamListaFormX& w = ablak();
    w.CikkTorzsEllenorzes();
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("Törzsadat hiba! Nincs cikkszámtörzs felvéve!"));
    EXPECT_EQ(d.lastMessage().title, QStringLiteral("FIGYELEM! Hiba: cikkszám"));
    EXPECT_FALSE(w.isLoaded());

    cikk("1", "Ablak", 1);
    CiksszamListaFormX& w2 = ablak();
    w2.CikkTorzsEllenorzes();
    // The count stays at the one message from the empty-table check. The filled table adds none.
    EXPECT_EQ(d.messageCount(), 1) << "a table with articles passes";
    EXPECT_TRUE(w2.isLoaded());

    // With the recordset closed, the check cannot read the table and takes its disk-error path.
    w2.Cikkszam.closeRecordset();
    w2.CikkTorzsEllenorzes();
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("Lemezhiba, nem található az adatbázis! A program kilép!"));
    EXPECT_EQ(d.programEnds(), std::vector<int>{EXIT_FAILURE}) << "the program ends through the dialogs";
}

TEST_F(CiksszamListaTest, ALongTariffDescriptionIsCutToItsPlaceAndShownWholeAsATooltip)
{
    cikk("1", "Ablak", 1);
    cikk("2", "Ajtó", 1);
    QString hosszu;
    // The phrase is repeated until the text reaches 250 characters, then cut to at most 255.
    while (hosszu.size() < 250)
        hosszu += QStringLiteral("Felvonók, szkipek vagy mozgólépcsők részei; ");
    hosszu = hosszu.left(255);
    betarol()->execute(QStringLiteral("UPDATE [Cikkszám] SET [tarifális megnevezés] = ? WHERE [cikkszám] = ?"),
                       {Value(QStringLiteral("Ablakok")), Value(QStringLiteral("1"))});
    betarol()->execute(QStringLiteral("UPDATE [Cikkszám] SET [tarifális megnevezés] = ? WHERE [cikkszám] = ?"),
                       {Value(hosszu), Value(QStringLiteral("2"))});
    CiksszamListaFormX& w = ablak();
    EXPECT_EQ(w.Label9->text(), "Ablakok");
    EXPECT_TRUE(w.Label9->toolTip().isEmpty()) << "a text that fits needs no tooltip";
    w.Cikkszam.rs().moveNext();
    EXPECT_EQ(w.Label9->text(), hosszu);
    EXPECT_EQ(w.Label9->toolTip(), hosszu);
    EXPECT_GE(w.Label9->height(), 2 * w.Label9->fontMetrics().lineSpacing()) << "room for two lines";
    // Returning to the short description must clear the tooltip the long one set.
    w.Cikkszam.rs().movePrevious();
    EXPECT_TRUE(w.Label9->toolTip().isEmpty()) << "no tooltip left from the other article";
}

// The stock by goods code of a large warehouse prints for a while: its progress window shows the
// print job's name and the pages printed so far, as every long print does, the event loop runs
// meanwhile, and the window closed then, as the window manager closes it, closes once the print
// has ended.
TEST_F(CiksszamListaTest, TheStockByGoodsCodeShowsItsProgressAndAWindowClosedMeanwhileClosesWhenThePrintEnds)
{
    // This inserts 20000 articles with goods codes K100001 to K120000. That is enough pages for
    // the timer to tick during the print, and the last line must read K120000.
    betarol()->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                      "INSERT INTO [Cikkszám] ([cikkszám], [megnevezés], [MENNYISEG], [NETTO], [BESZNETTO], [ARUKOD]) "
                                      "SELECT 'C' || i, 'Árucikk ' || i, 1, 10, 6, 'K' || (100000 + i) FROM n"));
    Module1::CegNev = QStringLiteral("Próba Kft.");
    CiksszamListaFormX& w = ablak();
    // Finds the progress window among the top-level widgets, or null when none is open.
    const auto progressWindow = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<queries::frmProgress*>(top))
                return p;
        // The typed null keeps one return type for both of the lambda's returns.
        return static_cast<queries::frmProgress*>(nullptr);
    };
    // The showing is seen as it happens: whether a timer's tick comes between it and the print is
    // chance (the command lets the event loop run once there, and a tick may wait behind the
    // window's own events).
    struct FirstSight : QObject {
        ui::ScriptedDialogs* d = nullptr;
        bool shownBeforeThePrint = false;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show && qobject_cast<queries::frmProgress*>(o))
                shownBeforeThePrint |= d->printJobs().empty();
            return false;
        }
    } firstSight;
    firstSight.d = &d;
    // The filter is installed on the application, so it sees the Show event of any window.
    qApp->installEventFilter(&firstSight);
    bool closeAsked = false, takenDuringThePrint = false;
    QString caption;
    int progressAtTheClose = -1, pages = 0;
    QTimer during;
    // This fires once, on the first tick after a print job exists and the bar has moved past 0,
    // that is, while pages are being printed.
    QObject::connect(&during, &QTimer::timeout, [&] {
        queries::frmProgress* progress = progressWindow();
        if (d.printJobs().empty())
            return;
        if (closeAsked || !progress || !progress->ProgressBar1 || progress->ProgressBar1->value() == 0)
            return;
        // The printer is open and pages are printed: the print is going on.
        closeAsked = true;
        caption = progress->Label1->text();
        // A hidden progress window records −1, which fails the greater-than-0 check below.
        progressAtTheClose = progress->isVisible() ? progress->ProgressBar1->value() : -1;
        pages = progress->ProgressBar1->maximum();
        // The close is posted like a window-manager request. It is processed here, and the window
        // must still be loaded and visible afterwards.
        QCoreApplication::postEvent(w.windowHandle(), new QCloseEvent);
        QCoreApplication::processEvents();
        takenDuringThePrint = w.isLoaded() && w.isVisible();
    });
    during.start(1);

    w.ArukodKeszlet_Click();
    // The timer is stopped before the checks, so no later tick can post a second close.
    during.stop();
    // The filter is removed because firstSight is a local and must not stay installed after this
    // test.
    qApp->removeEventFilter(&firstSight);

    EXPECT_TRUE(firstSight.shownBeforeThePrint) << "the progress window came up with the command, before the print";
    ASSERT_TRUE(closeAsked) << "the event loop ran while pages were printed";
    EXPECT_EQ(caption.toStdString(), "KÉSZLET - Próba Kft.") << "captioned with the print job's name";
    EXPECT_GT(progressAtTheClose, 0);
    EXPECT_LT(progressAtTheClose, pages) << "the bar stood at the pages printed so far";
    EXPECT_TRUE(takenDuringThePrint) << "the window stayed during the print";
    ASSERT_EQ(d.printJobs().size(), 1u);
    EXPECT_TRUE(pdfText(d.printJobs()[0].pdfPath).contains(QStringLiteral("K120000"))) << "printed to its last line";
    EXPECT_FALSE(progressWindow() && progressWindow()->isVisible()) << "the progress window went with the print";
    EXPECT_FALSE(w.isLoaded()) << "the close was carried out after the print";
}
