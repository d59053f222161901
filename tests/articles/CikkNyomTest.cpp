// The article data sheet: one page per article from the current one, the article window
// disabled meanwhile, the printed captions and values, and the unfilled view of the stock window.
#include "CikkNyomFormX.h"
#include "DataControl.h"
#include "Format.h"
#include "Module1.h"
#include "ScriptedDialogs.h"
#include "support/PdfText.h"
#include "support/Warehouse.h"

#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Stands in for the article window: its article data control.
class CikkNyomProbaFormX : public ui::FormBase {
public:
    CikkNyomProbaFormX() : FormBase(QStringLiteral("CikkNyomProbaFormX")) { setClientSizeTwips(6000, 3000); }
    // The data control over the Cikkszám table of betarol.mdb; it is the control each test hands
    // to CikkNyomFormX::Nyomtatas, and its recordset is what the tests position before a run.
    ui::DataControl Cikkszam{this, QStringLiteral("betarol.mdb"), QStringLiteral("Cikkszám")};
};


// Today at midnight, formatted by ui::dateText; this is the value the Dátum label is expected to
// carry, so it is computed when the check runs and not fixed in advance.
QString ma() { return ui::dateText(QDateTime(QDate::currentDate(), QTime(0, 0))); }

class CikkNyomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = Database::open("betarol.mdb");
        // Any dialog the test has not scripted is turned into a test failure instead of waiting
        // for an answer.
        dialogs.onUnexpected = [](const QString& p) { ADD_FAILURE() << p.toStdString(); };
    }
    // Unloads every form, so the next test starts with no article window and no data sheet page
    // left over.
    void TearDown() override { ui::Forms::clear(); }

    // Inserts articles C1 to Cn in order, e.g. n = 5 gives C1 to C5; the expected page lists
    // assume this insertion order is the recordset order.
    void cikkek(int n)
    {
        for (int i = 1; i <= n; ++i)
            db->execute(QStringLiteral("insert into Cikkszám (cikkszám, megnevezés) values (?, ?)"),
                        {QStringLiteral("C%1").arg(i), QStringLiteral("Őrölt kávé %1").arg(i)});
    }
    CikkNyomProbaFormX& ablak()
    {
        // Loading happens before the caller positions the recordset, so the position it sets is
        // the one the printout starts from.
        CikkNyomProbaFormX& w = ui::Forms::get<CikkNyomProbaFormX>();
        w.load();
        return w;
    }
    // Records the article number line of every page shown; act decides how page n (from 1) is
    // left. One callback stays queued for the whole test and answers every show.
    void lapok(std::function<void(CikkNyomFormX&, int)> act)
    {
        // A later call replaces the action without queuing a second handler, which is how one test
        // can handle two printouts in different ways.
        act_ = std::move(act);
        // queued_ keeps a single handler chain for the whole test; without it a second lapok call
        // would record every page twice.
        if (!queued_) {
            queued_ = true;
            sorba();
        }
    }
    void sorba()
    {
        // Label 3 holds the article number line, e.g. "Cikkszám: C1", so shown collects one number
        // line per page in the order the pages appear.
        dialogs.onModal("CikkNyomFormX", [this](ui::FormBase& f) {
            auto& lap = static_cast<CikkNyomFormX&>(f);
            shown << lap.labelText(3);
            // Records true only when the article window exists and is disabled while this page is
            // modal, giving one entry per page.
            ablakTiltva.push_back(ui::Forms::exists<CikkNyomProbaFormX>()
                                  && !ui::Forms::get<CikkNyomProbaFormX>().isEnabled());
            // The handler queues itself again before act_ runs, because the click inside act_ may
            // open the next page straight away, and that page must find a handler already queued.
            sorba();
            // The page number is the count recorded so far, so the first page is 1.
            act_(lap, int(shown.size()));
        });
    }

    Warehouse wh;
    std::shared_ptr<Database> db;
    ui::ScriptedDialogs dialogs;
    QStringList shown;
    std::vector<bool> ablakTiltva;
    std::function<void(CikkNyomFormX&, int)> act_;
    bool queued_ = false;
};

} // namespace

TEST_F(CikkNyomTest, OnePagePerArticleFromTheCurrentOne)
{
    struct Case {
        int kezdo;          // position of the current article; -1 past the last
        QStringList lapok;
    };
    // Positions are counted from zero: position 2 is C3, so its run shows C3 to C5; past the last
    // (-1) the run prints only the last article, C5.
    const Case cases[] = {
        {0, {"Cikkszám: C1", "Cikkszám: C2", "Cikkszám: C3", "Cikkszám: C4", "Cikkszám: C5"}},
        {2, {"Cikkszám: C3", "Cikkszám: C4", "Cikkszám: C5"}},
        {4, {"Cikkszám: C5"}},
        {-1, {"Cikkszám: C5"}},
    };
    cikkek(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kezdo);
        shown.clear();
        ablakTiltva.clear();
        CikkNyomProbaFormX& w = ablak();
        if (c.kezdo < 0) {
            // Moving next from the last record leaves the recordset past its end, where a printout
            // that walked the whole table also leaves it.
            w.Cikkszam.rs().moveLast();
            w.Cikkszam.rs().moveNext();
        } else {
            w.Cikkszam.rs().setAbsolutePosition(c.kezdo);
        }
        lapok([](CikkNyomFormX& lap, int) { lap.continueButton()->click(); });
        CikkNyomFormX::Nyomtatas(w.Cikkszam, &w);
        EXPECT_EQ(shown, c.lapok);
        // Expects one true entry per page shown, i.e. the article window was disabled on every
        // page.
        EXPECT_EQ(ablakTiltva, std::vector<bool>(size_t(c.lapok.size()), true)) << "no input while a page is shown";
        EXPECT_TRUE(w.isEnabled());
        // Every case ends on position 4, which is C5, wherever the run started.
        EXPECT_EQ(w.Cikkszam.rs().absolutePosition(), 4) << "the run ends on the last article";
        EXPECT_EQ(dialogs.pointer(), ui::Pointer::Arrow);
        // Unloads the forms so that the next case gets a freshly loaded window and recordset.
        ui::Forms::clear();
    }
}

TEST_F(CikkNyomTest, MegseKeepsThatArticleCurrentAndTheArticleWindowUsable)
{
    cikkek(4);
    CikkNyomProbaFormX& w = ablak();
    // Tovább on the first page and Mégse on the second, so the run stops after C2.
    lapok([](CikkNyomFormX& lap, int n) { (n == 2 ? lap.cancelButton() : lap.continueButton())->click(); });
    CikkNyomFormX::Nyomtatas(w.Cikkszam, &w);
    EXPECT_EQ(shown, QStringList({"Cikkszám: C1", "Cikkszám: C2"}));
    EXPECT_EQ(Module1::NyomtatasMegszakitva, 1);
    // Position 1 is C2, the article whose page was cancelled.
    EXPECT_EQ(w.Cikkszam.rs().absolutePosition(), 1);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_FALSE(CikkNyomFormX::instance().isLoaded());
}

TEST_F(CikkNyomTest, AnEmptyTableGivesNoPageAndNoMessage)
{
    CikkNyomProbaFormX& w = ablak();
    CikkNyomFormX::Nyomtatas(w.Cikkszam, &w);
    EXPECT_TRUE(dialogs.modalShows().isEmpty());
    EXPECT_EQ(dialogs.messageCount(), 0);
    EXPECT_TRUE(w.isEnabled());
}

TEST_F(CikkNyomTest, ThePageCarriesCaptionsAndPlainValuesAndPrintsAsText)
{
    db->execute(QStringLiteral(
                    "insert into Cikkszám (cikkszám, megnevezés, vámtarifaszám, [mennyiségi egység], hiba, NETTO, AFA, "
                    "GARANCIALE, GONGYOLEG, JOVEDEKADO, KészáruCikkszám, MENNYISEG) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {"FV-100", QStringLiteral("Ajtóhajtás, árvíztűrő"), "8431310000", "db", 1, 1234.5, 27,
                 Value(QDate(2024, 3, 15)), "I", 0, "LIFT-01", 12500.0});
    CikkNyomProbaFormX& w = ablak();
    std::map<int, QString> lap;
    lapok([&](CikkNyomFormX& l, int) {
        for (int n = 3; n <= 35; ++n)
            lap[n] = l.labelText(n);
        // Prints while the page is still shown, before Tovább closes it.
        EXPECT_TRUE(l.printPage());
        l.continueButton()->click();
    });
    CikkNyomFormX::Nyomtatas(w.Cikkszam, &w);

    // The expected texts show a decimal comma (1234,5), a null field printed as its caption with
    // an empty value, and a date as "2024. 03. 15.".
    const std::map<int, QString> elvart = {
        {3, "Cikkszám: FV-100"},
        {4, QStringLiteral("Megnevezés: Ajtóhajtás, árvíztűrő")},
        {5, QStringLiteral("Vámtarifaszám: 8431310000")},
        {6, QStringLiteral("Mennyiségi egység: db")},
        {12, QStringLiteral("Nettó ár: 1234,5")},
        {13, QStringLiteral("ÁFA %: 27")},
        {15, QStringLiteral("Mennyiség: 12500")},
        {18, QStringLiteral("Garancia vége: 2024. 03. 15.")},
        {22, QStringLiteral("Jövedéki adó: 0")},
        {24, QStringLiteral("Göngyöleg: I")},
        {29, QStringLiteral("Megjegyzés: ")},          // Null: the caption and its blank
        {14, QStringLiteral("Bruttó ár: ")},
        {33, QStringLiteral("Hibára jelölt: 1")},
        {34, QStringLiteral("Késztermék (anyagnormás): LIFT-01")},
        {35, QStringLiteral("Dátum: ") + ma()},
    };
    // Only the labels listed are checked; any other label is left unchecked.
    for (const auto& [n, text] : elvart)
        EXPECT_EQ(lap[n], text) << "Label" << n;

    ASSERT_EQ(dialogs.printJobs().size(), 1u);
    EXPECT_EQ(dialogs.printJobs()[0].orientation, QPageLayout::Landscape);
    const QString pdf = pdfText(dialogs.printJobs()[0].pdfPath);
    for (const QString& s : {QStringLiteral("Cikkszám: FV-100"), QStringLiteral("Megnevezés: Ajtóhajtás, árvíztűrő"),
                             QStringLiteral("Nettó ár: 1234,5"), QStringLiteral("Hibára jelölt: 1"),
                             QStringLiteral("Dátum: ") + ma()})
        EXPECT_TRUE(pdf.contains(s)) << s.toStdString() << "\n" << pdf.toStdString();
    // The title's letters may be separated by any whitespace, since the design caption spaces them
    // out ("A  D  A  T  L  A  P").
    EXPECT_TRUE(pdf.contains(QRegularExpression("A\\s*D\\s*A\\s*T\\s*L\\s*A\\s*P"))) << pdf.toStdString();
    // The Tovább button must not show up in the printed page.
    EXPECT_FALSE(pdf.contains(QStringLiteral("Tovább")));
}

TEST_F(CikkNyomTest, TheUnfilledWindowShowsItsDesignCaptions)
{
    cikkek(1);
    CikkNyomProbaFormX& w = ablak();
    lapok([](CikkNyomFormX& lap, int) { lap.continueButton()->click(); });
    CikkNyomFormX::Nyomtatas(w.Cikkszam, &w);

    // Set to 1 beforehand, so the check inside the page shows that loading the page cleared it.
    Module1::NyomtatasMegszakitva = 1;
    lapok([](CikkNyomFormX& lap, int) {
        EXPECT_EQ(Module1::NyomtatasMegszakitva, 0) << "its load clears the flag";
        const std::map<int, QString> tervezett = {
            {1, "A  D  A  T  L  A  P"},
            {3, QStringLiteral("Cikkszám:")},
            {24, QStringLiteral("Gönygyöleg:")},
            {22, QStringLiteral("Jövedékadó:")},
            {34, QStringLiteral("Késztermék (anyagnormás):")},
            {35, QStringLiteral("Dátum")},
        };
        for (const auto& [n, text] : tervezett)
            EXPECT_EQ(lap.labelText(n), text) << "Label" << n;
        EXPECT_EQ(lap.printButton()->text(), "Nyomtat");
        lap.cancelButton()->click();
    });
    CikkNyomFormX::UresMegjelenites(&w);
    // Two modal shows: the single page from the first run and the unfilled window.
    EXPECT_EQ(dialogs.modalShows().size(), 2);
    // Mégse on the unfilled window sets the flag back to 1.
    EXPECT_EQ(Module1::NyomtatasMegszakitva, 1);
}

TEST_F(CikkNyomTest, APrinterFaultShowsTheMessageAndThePageStays)
{
    cikkek(2);
    CikkNyomProbaFormX& w = ablak();
    // Makes the first print attempt fail.
    dialogs.failPrinting(1);
    lapok([&](CikkNyomFormX& lap, int n) {
        if (n == 1) {
            lap.printButton()->click();
            // After the failure, page 1 and its Mégse button are still up, so the user can try
            // again or cancel.
            EXPECT_TRUE(lap.isVisible());
            EXPECT_TRUE(lap.cancelButton()->isVisible());
        }
        lap.continueButton()->click();
    });
    CikkNyomFormX::Nyomtatas(w.Cikkszam, &w);
    // Two pages: the failed print did not move on, and only Tovább did.
    EXPECT_EQ(shown.size(), 2) << "printing does not move on; Tovább does";
    ASSERT_EQ(dialogs.messageCount(), 1);
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("A nyomtató nincs készenlétben!"));
    EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM! Állítsa be az eszközt!"));
    EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Critical);
    EXPECT_EQ(dialogs.beeps(), 1);
}
