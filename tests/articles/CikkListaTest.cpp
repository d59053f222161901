// The article list printout: 22 rows a page from the current article, where the article window
// stands afterwards, and the printed page.
#include "CikkListaFormX.h"
#include "DataControl.h"
#include "Format.h"
#include "Module1.h"
#include "ScriptedDialogs.h"
#include "support/PdfText.h"
#include "support/Warehouse.h"

#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Stands in for the article window: its article data control.
class CikkListaProbaFormX : public ui::FormBase {
public:
    CikkListaProbaFormX() : FormBase(QStringLiteral("CikkListaProbaFormX")) { setClientSizeTwips(6000, 3000); }
    ui::DataControl Cikkszam{this, QStringLiteral("betarol.mdb"), QStringLiteral("Cikkszám")};
};

// One shown page: the four cells of its 25 rows and the two footer lines.
struct Lap {
    // Each entry holds the four cells of one of the 25 rows.
    std::vector<QStringList> sorok;
    QString kiadva, lapszam;
    // Counts the rows with at least one non-empty cell, so a row whose name and unit are Null
    // still counts through its article number.
    int kitoltott() const
    {
        int n = 0;
        for (const QStringList& s : sorok)
            n += s.join("").isEmpty() ? 0 : 1;
        return n;
    }
};


// cikkszam(7) gives "C007". The zero padding keeps text order equal to number order up to 999.
QString cikkszam(int i) { return QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')); }

class CikkListaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = Database::open("betarol.mdb");
        dialogs.onUnexpected = [](const QString& p) { ADD_FAILURE() << p.toStdString(); };
    }
    void TearDown() override { ui::Forms::clear(); }

    // Article i gets number cikkszam(i) and a name ending in i, so a listed row shows which
    // article it came from.
    void cikkek(int n)
    {
        for (int i = 1; i <= n; ++i)
            db->execute(QStringLiteral("insert into Cikkszám (cikkszám, megnevezés, vámtarifaszám, [mennyiségi egység]) "
                                       "values (?, ?, ?, ?)"),
                        {cikkszam(i), QStringLiteral("Árvíztűrő tükörfúrógép %1").arg(i), QStringLiteral("8467290000"),
                         QStringLiteral("db")});
    }
    ui::DataControl& adatok()
    {
        CikkListaProbaFormX& w = ui::Forms::get<CikkListaProbaFormX>();
        w.load();
        return w.Cikkszam;
    }
    // Every page shown is recorded; act decides how the person leaves page number n (from 1).
    // One callback stays queued for the whole test and answers every show with the act in force.
    void lapok(std::function<void(CikkListaFormX&, int)> act)
    {
        act_ = std::move(act);
        if (!queued_) {
            queued_ = true;
            sorba();
        }
    }
    void sorba()
    {
        // Row r, column c is read from label 4*r + c - 2. Row 1, column 1 is label 4 and row 25,
        // column 4 is label 102. The two footer lines are labels 104 and 105.
        dialogs.onModal("CikkListaFormX", [this](ui::FormBase& f) {
            auto& lap = static_cast<CikkListaFormX&>(f);
            Lap l;
            for (int r = 1; r <= 25; ++r) {
                QStringList s;
                for (int c = 1; c <= 4; ++c)
                    s << lap.labelText(4 * r + c - 2);
                l.sorok.push_back(s);
            }
            l.kiadva = lap.labelText(104);
            l.lapszam = lap.labelText(105);
            shown.push_back(l);
            // The handler re-registers before act_ runs, so the page shown from inside the click
            // already finds a handler. n counts from 1 because the page was pushed first.
            sorba();
            act_(lap, int(shown.size()));
        });
    }
    static void tovabb(CikkListaFormX& lap, int) { lap.continueButton()->click(); }

    Warehouse wh;
    std::shared_ptr<Database> db;
    ui::ScriptedDialogs dialogs;
    std::vector<Lap> shown;
    std::function<void(CikkListaFormX&, int)> act_;
    bool queued_ = false;
};

} // namespace

TEST_F(CikkListaTest, TwentyTwoRowsAPageFromTheCurrentArticle)
{
    struct Case {
        int cikkek;
        int kezdo;                 // position of the current article; -1 past the last
        std::vector<int> sorok;    // rows on each page
    };
    // With 22 articles the first page is full and a second, empty page still follows. From
    // position 9 of 30, articles 10 to 30 make 21 rows on one page. Starting past the last article
    // gives one empty page.
    const Case cases[] = {
        {21, 0, {21}},
        {22, 0, {22, 0}},
        {23, 0, {22, 1}},
        {50, 0, {22, 22, 6}},
        {30, 9, {21}},
        {5, -1, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cikkek << " from " << c.kezdo);
        db->execute(QStringLiteral("delete from Cikkszám"));
        cikkek(c.cikkek);
        shown.clear();
        dialogs.clearRecord();
        ui::DataControl& a = adatok();
        a.refresh();
        if (c.kezdo < 0) {
            // moveLast followed by moveNext leaves the recordset at EOF.
            a.rs().moveLast();
            a.rs().moveNext();
        } else {
            a.rs().setAbsolutePosition(c.kezdo);
        }
        lapok(tovabb);
        CikkListaFormX::Nyomtatas(a);

        ASSERT_EQ(shown.size(), c.sorok.size());
        // Position p holds article p + 1. Starting past the last article sets the counter to
        // cikkek + 1, so no row is expected to match.
        int kovetkezo = c.kezdo < 0 ? c.cikkek + 1 : c.kezdo + 1;
        for (size_t p = 0; p < shown.size(); ++p) {
            const Lap& l = shown[p];
            EXPECT_EQ(l.kitoltott(), c.sorok[p]) << "page " << p + 1;
            EXPECT_EQ(l.lapszam, QStringLiteral("Lapszám: %1").arg(p + 1));
            // The issue line shows today's date at midnight, formatted like every other date.
            EXPECT_EQ(l.kiadva, QStringLiteral("Kiadva: ") + ui::dateText(QDateTime(QDate::currentDate(), QTime(0, 0))));
            for (int r = 0; r < 25; ++r) {
                if (r < c.sorok[p]) {
                    EXPECT_EQ(l.sorok[size_t(r)],
                              QStringList({cikkszam(kovetkezo), QStringLiteral("Árvíztűrő tükörfúrógép %1").arg(kovetkezo),
                                           "8467290000", "db"}));
                    ++kovetkezo;
                } else {
                    // Cleared, not the design's "-": rows 23 to 25 are never filled.
                    EXPECT_EQ(l.sorok[size_t(r)], QStringList({"", "", "", ""})) << "page " << p + 1 << " row " << r + 1;
                }
            }
        }
        EXPECT_EQ(kovetkezo, c.cikkek + 1) << "every article from the current one is listed once";
        // Even a run that started at EOF ends on the last article.
        EXPECT_EQ(a.rs().absolutePosition(), c.cikkek - 1) << "the run ends on the last article";
        EXPECT_EQ(dialogs.messageCount(), 0);
        // After the last Tovább the page window is unloaded.
        EXPECT_FALSE(CikkListaFormX::instance().isLoaded());
        ui::Forms::clear();
    }
}

TEST_F(CikkListaTest, MegseLeavesTheFirstArticleNotListedCurrent)
{
    struct Case {
        int cikkek;
        int megseLapon;
        int utana;   // position afterwards; -1 past the last
    };
    // Cancelling on page 1 of 50 after rows 0 to 21 leaves position 22 current. On page 3, rows 44
    // to 49 reach the end, so the recordset is at EOF. With 44 articles, page 2 lists 22 to 43 and
    // ends on the last article, which also leaves EOF.
    const Case cases[] = {
        {50, 1, 22},   // the 23rd article counted from the start
        {50, 3, -1},   // the last page
        {44, 2, -1},   // a full page that ended with the last article
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cikkek << " cancelled on page " << c.megseLapon);
        db->execute(QStringLiteral("delete from Cikkszám"));
        cikkek(c.cikkek);
        shown.clear();
        ui::DataControl& a = adatok();
        a.refresh();
        // The lambda reads the current case through c. The handler registered in the first case
        // calls this new act_.
        lapok([&](CikkListaFormX& lap, int n) {
            (n == c.megseLapon ? lap.cancelButton() : lap.continueButton())->click();
        });
        CikkListaFormX::Nyomtatas(a);
        EXPECT_EQ(int(shown.size()), c.megseLapon) << "no page after Mégse";
        EXPECT_EQ(Module1::NyomtatasMegszakitva, 1);
        if (c.utana < 0)
            EXPECT_TRUE(a.rs().eof());
        else
            EXPECT_EQ(a.rs().absolutePosition(), c.utana);
        ui::Forms::clear();
    }
}

TEST_F(CikkListaTest, AnEmptyTableShowsAMessageAndNoPage)
{
    // No refresh runs here, and the table is empty from the fixture's fresh warehouse.
    ui::DataControl& a = adatok();
    CikkListaFormX::Nyomtatas(a);
    EXPECT_TRUE(dialogs.modalShows().isEmpty());
    ASSERT_EQ(dialogs.messageCount(), 1);
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Nincs nyomtatandó adat!"));
    EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM!"));
    EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Information);
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_EQ(dialogs.pointer(), ui::Pointer::Arrow);
}

TEST_F(CikkListaTest, APrintedPageHoldsTheListAsText)
{
    cikkek(3);
    // Article C002 loses its name and unit to Null to check that empty cells print as blanks.
    db->execute(QStringLiteral("update Cikkszám set megnevezés = null, [mennyiségi egység] = null where cikkszám = 'C002'"));
    ui::DataControl& a = adatok();
    a.refresh();
    lapok([&](CikkListaFormX& lap, int) {
        EXPECT_TRUE(lap.printPage());
        lap.continueButton()->click();
    });
    CikkListaFormX::Nyomtatas(a);

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].sorok[1], QStringList({"C002", "", "8467290000", ""})) << "a Null leaves its cell empty";
    ASSERT_EQ(dialogs.printJobs().size(), 1u);
    const auto& job = dialogs.printJobs()[0];
    EXPECT_EQ(job.orientation, QPageLayout::Landscape);
    // The PDF of the job lands in the warehouse folder.
    EXPECT_EQ(QFileInfo(job.pdfPath).absolutePath(), QFileInfo(wh.path()).absoluteFilePath());
    const QString text = pdfText(job.pdfPath);
    for (const QString& s : {QStringLiteral("CIKKSZÁM LISTA"), QStringLiteral("Lapszám: 1"), QStringLiteral("Cikkszám"),
                             QStringLiteral("Megnevezés"), QStringLiteral("Vámtarifaszám"), QStringLiteral("Mennyiségi egység"),
                             QStringLiteral("C001"), QStringLiteral("Árvíztűrő tükörfúrógép 1"), QStringLiteral("C003"),
                             QStringLiteral("8467290000"),
                             QStringLiteral("Kiadva: ") + ui::dateText(QDateTime(QDate::currentDate(), QTime(0, 0)))})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    // The button captions must not appear in the printed text.
    EXPECT_FALSE(text.contains(QStringLiteral("Tovább")));
    EXPECT_FALSE(text.contains(QStringLiteral("Nyomtatás")));
}

TEST_F(CikkListaTest, APrinterFaultKeepsThePageOpenAndTheNextJobIsLandscapeAgain)
{
    cikkek(2);
    ui::DataControl& a = adatok();
    a.refresh();
    // The first print job fails. The page must stay open, and the second click must print again in
    // landscape to a real file.
    dialogs.failPrinting(1);
    lapok([&](CikkListaFormX& lap, int) {
        lap.printButton()->click();
        EXPECT_TRUE(lap.isLoaded());
        EXPECT_TRUE(lap.isVisible());
        EXPECT_TRUE(lap.continueButton()->isVisible());
        EXPECT_TRUE(lap.printButton()->isVisible());
        lap.printButton()->click();
        lap.continueButton()->click();
    });
    CikkListaFormX::Nyomtatas(a);
    ASSERT_EQ(dialogs.messageCount(), 1);
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("A nyomtató nincs készenlétben!"));
    EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM! Állítsa be az eszközt!"));
    EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Critical);
    ASSERT_EQ(dialogs.printJobs().size(), 2u);
    EXPECT_TRUE(dialogs.printJobs()[0].pdfPath.isEmpty());
    EXPECT_EQ(dialogs.printJobs()[1].orientation, QPageLayout::Landscape);
    EXPECT_FALSE(dialogs.printJobs()[1].pdfPath.isEmpty());
}
