// The rate window: the table choice by rights, the entry of a new week or day with the week
// rule, saving with the maintainer's stamp, "Mégse" removing exactly this window's block,
// deleting the last week, the log row of every grid key, the searches and the service run.
#include "RateBook.h"
#include "RateFixture.h"
#include "ValutaArfolyamFormX.h"

#include <QTest>

using namespace rates;
using engine::Value;
using ui::Answer;

namespace {

// Adds helpers to RateFixture that open the rate window, build a new week block through the same
// clicks a user makes, and read the activity log back from regiszt.mdb.
class ValutaArfolyamTest : public RateFixture {
protected:
    // Gets the window from instance() and shows it modally. The tests call this again after a
    // window has closed, to get an open window once more.
    ValutaArfolyamFormX& ablak()
    {
        ValutaArfolyamFormX& w = ValutaArfolyamFormX::instance();
        w.showModal();
        return w;
    }
    // The customs-authority table chosen, a date picked and the block created.
    ValutaArfolyamFormX& ujHet(const QDate& nap)
    {
        // The order matters. Command9 picks the customs-authority table, which needs the rights
        // level 0 that SetUp sets. Command5 opens the calendar. The picked date must pass the week
        // rule. Only then does Command1 create the block.
        ValutaArfolyamFormX& w = ablak();
        w.Command9_Click();
        w.Command5_Click();
        w.MonthView1.clickDate(nap);
        w.Command1_Click();
        return w;
    }
    // Every RegTevekenyseg entry of the Regisztrálás table, in the order the snapshot returns
    // them; the query has no ORDER BY.
    QStringList naplo()
    {
        auto rs = engine::Database::open(QStringLiteral("regiszt.mdb"))
                      ->openRecordset(QStringLiteral("SELECT RegTevekenyseg FROM [Regisztrálás]"), {},
                                      engine::OpenMode::Snapshot);
        QStringList out;
        for (; !rs->eof(); rs->moveNext())
            out << rs->value(0).asText();
        return out;
    }
};

} // namespace

// Checks the starting state: ArfolyamFajta 2 means no table is chosen yet, so both choice buttons
// show while the entry button and the grid stay hidden.
TEST_F(ValutaArfolyamTest, OpensOnTheChoiceAndTheCustomsTableNeedsRights)
{
    ValutaArfolyamFormX& w = ablak();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Devizaárfolyam - Palmorin"));
    EXPECT_EQ(w.ArfolyamFajta, 2);
    EXPECT_FALSE(w.ArfTorol->isEnabled());
    EXPECT_TRUE(w.Command9->isVisibleTo(&w));
    EXPECT_TRUE(w.Command10->isVisibleTo(&w));
    EXPECT_FALSE(w.Command5->isVisibleTo(&w));
    EXPECT_FALSE(w.DBGrid1.isVisibleTo(&w));

    // At level 6 the customs table is refused with one message and ArfolyamFajta stays 2. The
    // delete item still ends up enabled.
    Module1::JogosultsagSzint = QStringLiteral("6");
    w.Command9_Click();
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("Erre a funkcióra Önnek nincs jogosultsága!"));
    EXPECT_EQ(d.lastMessage().title, QStringLiteral("FIGYELEM! Az Ön jogosultsági szintje: 6"));
    EXPECT_EQ(w.ArfolyamFajta, 2);
    EXPECT_TRUE(w.ArfTorol->isEnabled()) << "the delete item is enabled all the same";

    w.Command10_Click();
    EXPECT_EQ(w.ArfolyamFajta, 1) << "the commercial table is open to every level";
    EXPECT_EQ(w.Label8->text(), QStringLiteral("KERESKEDELMI ÁRFOLYAM"));
    EXPECT_TRUE(w.Text3.isVisibleTo(&w));
    EXPECT_TRUE(w.Command9->isVisibleTo(&w));

    // Back at level 0 the customs table opens. A message count of 1 means the level-6 refusal was
    // the only message in the whole test.
    Module1::JogosultsagSzint = QStringLiteral("0");
    w.Command9_Click();
    EXPECT_EQ(w.ArfolyamFajta, 0);
    EXPECT_EQ(w.Label8->text(), QStringLiteral("VPOP ÁRFOLYAM"));
    EXPECT_EQ(d.messageCount(), 1);
}

// With the last block in week 10, only a date in week 11 is accepted. Both 4 March (week 10 again)
// and 18 March (week 12, which skips a week) are refused.
TEST_F(ValutaArfolyamTest, ANewWeekMustFollowTheLastAndIsCreatedAsOneBlock)
{
    sor(VamTabla, "EUR", 300, QDate(2026, 3, 4), 10, 2026, 120);
    ValutaArfolyamFormX& w = ablak();
    w.Command9_Click();
    w.Command5_Click();
    EXPECT_EQ(w.Label7->text(), "10");
    EXPECT_EQ(Funcs::UtolsoHet, 10);
    EXPECT_EQ(w.MonthView1.week(), 10) << "the calendar opens on the last block's week";
    EXPECT_EQ(w.MonthView1.year(), 2026);
    EXPECT_TRUE(w.MonthView1.isVisibleTo(&w));
    // Pressing Command5 alone already writes one log row, before any date is picked.
    EXPECT_EQ(naplo(), QStringList({QStringLiteral("Valutaárfolyam felvitel")}));

    for (QDate refused : {QDate(2026, 3, 4), QDate(2026, 3, 18)}) {
        w.MonthView1.clickDate(refused);
        EXPECT_EQ(d.lastMessage().text, QStringLiteral("Nem lehet megadni ilyen dátumot! Válasszon újra!"));
        EXPECT_EQ(d.lastMessage().title, QStringLiteral("FIGYELEM! Hiba!"));
        EXPECT_EQ(d.lastMessage().icon, ui::Icon::Exclamation);
        EXPECT_TRUE(w.MonthView1.isVisibleTo(&w)) << "the calendar stays for another pick";
        EXPECT_FALSE(w.Command1->isVisibleTo(&w));
    }
    w.MonthView1.clickDate(QDate(2026, 3, 11));
    // The two messages are the two refusals; the accepted date adds none.
    EXPECT_EQ(d.messageCount(), 2);
    EXPECT_EQ(w.Label2->text(), QStringLiteral("2026. 03. 11."));
    EXPECT_EQ(w.Label4->text(), "11");
    EXPECT_TRUE(w.Command1->isVisibleTo(&w));
    EXPECT_FALSE(w.MonthView1.isVisibleTo(&w));

    // The block starts one after the highest RecordID, 120 + 1 = 121, and runs for 24 rows to 121
    // + 23 = 144. Every row carries week 11 of 2026.
    w.Command1_Click();
    EXPECT_EQ(w.KarbantartasMod, 1);
    EXPECT_EQ(w.ElsoUjRecordID, 121);
    EXPECT_EQ(w.RecordIDSzamlalo, 144);
    EXPECT_EQ(sorDarab(VamTabla, "[RecordID] BETWEEN 121 AND 144 AND [Alkalmazás hete] = 11 AND [AlkalmazasEve] = 2026"), 24);
    EXPECT_TRUE(w.DBGrid1.isVisibleTo(&w));
    EXPECT_TRUE(w.DBGrid1.isEnabled()) << "the rates are typed into the grid";
    EXPECT_TRUE(w.DBGrid1.allowUpdate());
    EXPECT_TRUE(w.Text1.isVisibleTo(&w));
    EXPECT_EQ(w.Deviza.rs().value("RecordID").asInt(), 121) << "typing starts at the block's first row";
}

TEST_F(ValutaArfolyamTest, SaveAndCloseStoresTheTypedRateAndStampsTheLastRow)
{
    sor(VamTabla, "EUR", 300, QDate(2026, 3, 4), 10, 2026, 120);
    ValutaArfolyamFormX& w = ujHet(QDate(2026, 3, 11));
    w.Text2.setText("EUR");
    w.Text1.setText(QStringLiteral("Kiss Ágnes"));
    // Column 2 of the current row is the rate cell. The edit goes through the model, just as
    // typing into the grid would.
    w.DBGrid1.view()->setCurrentIndex(w.DBGrid1.model()->index(w.Deviza.rs().absolutePosition(), 2));
    ASSERT_TRUE(w.DBGrid1.model()->setData(w.DBGrid1.model()->index(w.Deviza.rs().absolutePosition(), 2),
                                           QStringLiteral("310,5"), Qt::EditRole));
    w.ArfMentKi_Click();
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(sorDarab(VamTabla, "[RecordID] = 121 AND [DevizaNem] = 'EUR' AND [Árfolyam] = 310.5"), 1);
    // The maintainer's name and today's date go only onto the block's last row, 144, and not onto
    // the row that was edited.
    EXPECT_EQ(sorDarab(VamTabla, "[RecordID] = 144 AND [Karbantarto Neve] = ? AND [Karbantartás Dátuma] = ?",
                       {Value(QStringLiteral("Kiss Ágnes")), Value(QDate::currentDate())}), 1);
    EXPECT_EQ(sorDarab(VamTabla, "[Karbantarto Neve] Is Not Null"), 1) << "only the last row carries the stamp";

    // Right after opening nothing is saved; the window closes.
    ValutaArfolyamFormX& w2 = ablak();
    w2.Text1.setText("Nagy");
    w2.ArfMentKi_Click();
    EXPECT_FALSE(w2.isLoaded());
    EXPECT_EQ(sorDarab(VamTabla, "[Karbantarto Neve] = 'Nagy'"), 0);
}

// Saving walks from the current row to the end of the table. Each row another workstation holds
// gives one lock message and is skipped, and the walk goes on past it.
TEST_F(ValutaArfolyamTest, SavingGoesFromTheCurrentRowToTheEndTellingEachLockedRow)
{
    const QString zarolt = QStringLiteral("Az aktuális adat jelenleg zárolt! Később javíthatja!");
    struct Case {
        const char* name;
        std::vector<int> zaroltak;   // rows another workstation holds
        int uzenetek;
    };
    const Case cases[] = {
        {"none locked", {}, 0},
        {"the next row locked, the one after it free", {2}, 1},
        {"the two rows after the current one locked", {2, 3}, 2},
        {"a row before the current one is not saved again", {0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is emptied so that every case starts with the same five rows, RecordIDs 1 to 5
        // at positions 0 to 4.
        betarol()->execute(QStringLiteral("DELETE FROM [DevizaKeresk]"));
        for (int i = 0; i < 5; ++i)
            sor(KereskTabla, "EUR", 300 + i, QDate(2026, 3, 4), 10, 2026, i + 1);
        ValutaArfolyamFormX& w = ablak();
        w.Command10_Click();
        w.Command6_Click();
        w.Text1.setText(QStringLiteral("Kiss Ágnes"));
        // Position 1 is RecordID 2, so the rows the save walks through are positions 1 to 4.
        w.DevizaKeresk.rs().setAbsolutePosition(1);
        const QModelIndex cella = w.DBGrid2.model()->index(1, 2);
        w.DBGrid2.view()->setCurrentIndex(cella);
        ASSERT_TRUE(w.DBGrid2.model()->setData(cella, QStringLiteral("350,5"), Qt::EditRole));
        // Each locking workstation keeps its own isolated database for as long as its recordset
        // holds the edit.
        std::vector<std::shared_ptr<engine::Database>> masikGepek(c.zaroltak.size());
        std::vector<std::unique_ptr<engine::Recordset>> zarak;
        for (size_t i = 0; i < c.zaroltak.size(); ++i)
            zarak.push_back(masikGepZarolja(KereskTabla, c.zaroltak[i], masikGepek[i]));
        // Another workstation's rate on the last row: saving the row again keeps it.
        betarol()->execute(QStringLiteral("UPDATE [DevizaKeresk] SET [Árfolyam] = 399 WHERE [RecordID] = 5"));
        // Only the messages that appear after this point come from the save.
        const int elotte = d.messageCount();
        w.ArfMentKi_Click();
        int lockUzenet = 0;
        const auto uzenetek = d.messages();
        for (size_t i = size_t(elotte); i < uzenetek.size(); ++i)
            if (uzenetek[i].text == zarolt && uzenetek[i].title == QStringLiteral("FIGYELEM! Adatzárolás (rekord lock) DevizaKeresk"))
                ++lockUzenet;
        EXPECT_EQ(lockUzenet, c.uzenetek);
        EXPECT_EQ(d.messageCount() - elotte, c.uzenetek) << "no other message";
        EXPECT_FALSE(w.isLoaded());
        EXPECT_EQ(sorDarab(KereskTabla, "[RecordID] = 2 AND [Árfolyam] = 350.5"), 1) << "the current row's edit is saved";
        // Row 5 was changed behind the window's back to 399, and the save writes it back without
        // losing that value.
        EXPECT_EQ(sorDarab(KereskTabla, "[RecordID] = 5 AND [Árfolyam] = 399"), 1);
        EXPECT_EQ(sorDarab(KereskTabla, "[RecordID] = 5 AND [Karbantarto Neve] = 'Kiss Ágnes'"), 1) << "the stamp on the last row";
        // Dropping the recordsets releases the locks, and clearing the forms gives the next case a
        // fresh window.
        zarak.clear();
        ui::Forms::clear();
    }
}

// The single row is both the current row and the last one. Once it is locked the stamp cannot be
// written, yet the window closes all the same.
TEST_F(ValutaArfolyamTest, ALockedLastRowIsReportedAndTheWindowStillCloses)
{
    sor(KereskTabla, "EUR", 300, QDate(2026, 3, 4), 10, 2026, 1);
    ValutaArfolyamFormX& w = ablak();
    w.Command10_Click();
    std::shared_ptr<engine::Database> masik;
    auto zar = masikGepZarolja(KereskTabla, 0, masik);
    w.ArfMentKi_Click();
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("Az aktuális adat jelenleg zárolt! Később javíthatja!"));
    EXPECT_EQ(d.lastMessage().title, QStringLiteral("FIGYELEM! Adatzárolás (rekord lock) DevizaKeresk"));
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(sorDarab(KereskTabla, "[Karbantarto Neve] Is Not Null"), 0);
}

// Expected row counts: 1 is row 120 alone; 2 adds the other workstation's USD row, which reuses id
// 121; 25 is row 120 plus all 24 block rows, which are kept once Funkciók has been pressed.
TEST_F(ValutaArfolyamTest, MegseRemovesExactlyThisWindowsBlock)
{
    struct Case {
        const char* name;
        bool funkciok;        // "Funkciók" pressed after the block
        bool masikGep;        // another workstation appends after the block, repeating an id
        int maradt;
    };
    const Case cases[] = {
        {"the block goes", false, false, 1},
        {"another workstation's row stays", false, true, 2},
        {"after Funkciók nothing goes", true, false, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        betarol()->execute("DELETE FROM [Deviza]");
        sor(VamTabla, "EUR", 300, QDate(2026, 3, 4), 10, 2026, 120);
        // The other workstation's row is written after the block already exists, so its id 121
        // collides with the block's first row.
        ValutaArfolyamFormX& w = ujHet(QDate(2026, 3, 11));
        if (c.masikGep)
            sor(VamTabla, "USD", 280, QDate(2026, 3, 11), 11, 2026, 121);
        if (c.funkciok)
            w.Command7_Click();
        w.Command4_Click();
        EXPECT_FALSE(w.isLoaded());
        EXPECT_EQ(sorDarab(VamTabla), c.maradt);
        EXPECT_EQ(sorDarab(VamTabla, "[RecordID] = 120"), 1);
        if (c.masikGep) {
            EXPECT_EQ(sorDarab(VamTabla, "[DevizaNem] = 'USD'"), 1);
        }
    }
    // None of the three cases shows any message.
    EXPECT_EQ(d.messageCount(), 0);
}

// The last week is week 11 of 2026. The 2025 row has the same week number but must survive the
// delete.
TEST_F(ValutaArfolyamTest, DeletingTheLastWeekAsksAndKeepsOtherYears)
{
    sor(VamTabla, "EUR", 300, QDate(2026, 3, 11), 11, 2026);
    sor(VamTabla, "EUR", 290, QDate(2025, 3, 12), 11, 2025);
    sor(VamTabla, "USD", 280, QDate(2026, 3, 11), 11, 2026);
    ValutaArfolyamFormX& w = ablak();
    w.Command9_Click();
    // Answering No leaves all three rows in place; the expected question text is checked along
    // with the answer.
    d.answer(Answer::No, QStringLiteral("Törli az utolsó hét összes adatát?"));
    w.ArfTorol_Click();
    EXPECT_EQ(d.lastMessage().title, QStringLiteral("FIGYELEM! VPOP árfolyam utolsó bevitt hét törlése!"));
    EXPECT_EQ(sorDarab(VamTabla), 3);

    std::shared_ptr<engine::Database> masik;
    // Position 0 in table order is the 2026 EUR row, which is one of the rows to be deleted.
    auto zar = masikGepZarolja(VamTabla, 0, masik);
    d.answer(Answer::Yes);
    w.ArfTorol_Click();
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("Az egyik adatsor zárolt, nem törölhető! Próbálja újra!"));
    EXPECT_EQ(d.lastMessage().title, QStringLiteral("FIGYELEM! Törlés megszakadt! - Deviza"));
    EXPECT_EQ(sorDarab(VamTabla), 3) << "all or nothing";
    // Cancelling the other workstation's edit releases its lock before the retry.
    zar->cancelUpdate();
    zar.reset();

    d.answer(Answer::Yes);
    w.ArfTorol_Click();
    EXPECT_EQ(oszlop(VamTabla, "AlkalmazasEve"), QStringList({"2025"}));
    EXPECT_TRUE(w.isLoaded()) << "the window stays open";

    // For the commercial table the question is about the last day instead of the last week, and
    // the title changes too.
    w.Command10_Click();
    d.answer(Answer::Yes, QStringLiteral("Törli az utolsó nap összes adatát?"));
    w.ArfTorol_Click();
    EXPECT_EQ(d.lastMessage().title, QStringLiteral("FIGYELEM! Törlés!"));
}

// Command6 opens the correction view on the customs table, where Mégse is hidden.
TEST_F(ValutaArfolyamTest, EveryGridKeyIsLoggedAndOnlyDigitsAndTheCommaPass)
{
    sor(VamTabla, "EUR", 300, QDate(2026, 3, 4), 10, 2026);
    ValutaArfolyamFormX& w = ablak();
    w.Command9_Click();
    w.Command6_Click();
    ASSERT_TRUE(w.DBGrid1.isVisibleTo(&w));
    EXPECT_FALSE(w.Command4->isVisibleTo(&w)) << "the correction view hides Mégse";
    struct Case {
        int key;
        int expected;
    };
    // Digits, the comma and backspace (8) pass through unchanged. Any other key is set to 0, which
    // swallows it.
    const Case cases[] = {{'5', '5'}, {',', ','}, {8, 8}, {'x', 0}, {'.', 0}};
    for (const Case& c : cases) {
        int key = c.key;
        w.DBGrid1_KeyPress(key);
        EXPECT_EQ(key, c.expected) << c.key;
    }
    // There are two beeps, one for each refused key: 'x' and '.'.
    EXPECT_EQ(d.beeps(), 2);
    // Five keys give five log rows, so every key press is logged, whether it was refused or not.
    EXPECT_EQ(naplo().size(), 5);
    EXPECT_EQ(naplo().front(), QStringLiteral("Valutaárfolyam javítás"));
}

// The customs search matches on week and year. The commercial search matches on day and lands on
// the last row of that day.
TEST_F(ValutaArfolyamTest, SearchesFindAWeekOfItsYearOrTheLastBlockOfADay)
{
    sor(VamTabla, "EUR", 290, QDate(2025, 3, 12), 11, 2025);
    sor(VamTabla, "EUR", 300, QDate(2026, 3, 11), 11, 2026);
    sor(VamTabla, "USD", 280, QDate(2026, 3, 18), 12, 2026);
    sor(KereskTabla, "EUR", 1, QDate(2026, 3, 10), 11, 2026);
    sor(KereskTabla, "EUR", 2, QDate(2026, 3, 10), 11, 2026);
    sor(KereskTabla, "EUR", 3, QDate(2026, 3, 11), 11, 2026);
    ValutaArfolyamFormX& w = ablak();
    w.Command9_Click();
    w.Command3_Click();
    EXPECT_TRUE(w.MonthView2.isVisibleTo(&w));
    // The grid stays read-only while the search calendar is open, and becomes writable again after
    // a hit.
    EXPECT_FALSE(w.DBGrid1.allowUpdate());
    // 13 March 2026 falls in week 11, so the 2026 row with rate 300 is found and not the 2025
    // week-11 row with 290.
    w.MonthView2.clickDate(QDate(2026, 3, 13));
    EXPECT_EQ(w.Deviza.rs().value("Árfolyam").asDouble(), 300);
    EXPECT_TRUE(w.DBGrid1.allowUpdate());
    w.MonthView2.clickDate(QDate(2026, 1, 7));
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("Nincs ilyen hét! Keressen újra!"));
    // On a miss the recordset is left on its last row, position 2 of three.
    EXPECT_EQ(w.Deviza.rs().absolutePosition(), 2) << "left at the last row";

    w.Command10_Click();
    w.Command3_Click();
    // 10 March has two commercial rows, and the later one, with rate 2, is the one chosen.
    w.MonthView2.clickDate(QDate(2026, 3, 10));
    EXPECT_EQ(w.DevizaKeresk.rs().value("Árfolyam").asDouble(), 2);
    w.MonthView2.clickDate(QDate(2026, 3, 9));
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("Nincs ilyen nap! Keressen újra!"));
    EXPECT_EQ(d.messageCount(), 2);
}

// The stored week and year are wrong on purpose. 1 January 2027 gets week 53, and a row dated 31
// December 2026 gets the year 2026.
TEST_F(ValutaArfolyamTest, TheServiceRunRederivesBothTablesAndHidesTheGrids)
{
    sor(VamTabla, "EUR", 300, QDate(2027, 1, 1), 1, 2027);
    sor(KereskTabla, "EUR", 300, QDate(2026, 12, 31), 1, 2027);
    ValutaArfolyamFormX& w = ablak();
    w.ArfSzerv_Click();
    EXPECT_EQ(oszlop(VamTabla, "Alkalmazás hete"), QStringList({"53"}));
    EXPECT_EQ(oszlop(KereskTabla, "AlkalmazasEve"), QStringList({"2026"}));
    EXPECT_EQ(oszlop(KereskTabla, "Azonositó"), QStringList({"0"}));
    EXPECT_FALSE(w.DBGrid1.isVisibleTo(&w));
    EXPECT_FALSE(w.DBGrid2.isVisibleTo(&w));
    EXPECT_EQ(w.Label8->text(), QString());
}

TEST_F(ValutaArfolyamTest, OkOnARowLockedElsewhereSaysSo)
{
    sor(KereskTabla, "EUR", 300, QDate(2026, 3, 4), 10, 2026, 1);
    ValutaArfolyamFormX& w = ablak();
    // Command2 with no table chosen yet works on the commercial table. Nothing holds that table's
    // rows at this point, so it shows no message.
    w.Command2_Click();   // before a choice: the commercial table, which is free
    EXPECT_EQ(d.messageCount(), 0);
    std::shared_ptr<engine::Database> masik;
    auto zar = masikGepZarolja(KereskTabla, 0, masik);
    // Once another workstation holds the row, the same button reports the lock and the window
    // stays open.
    w.Command2_Click();
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("Az aktuális adat jelenleg zárolt! Később javíthatja!"));
    EXPECT_EQ(d.lastMessage().title, QStringLiteral("FIGYELEM! Adatzárolás (rekord lock) DevizaKeresk"));
    EXPECT_TRUE(w.isLoaded());
}
