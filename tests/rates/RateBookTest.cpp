// The rate tables' shared writes and lookups: blocks of 24, the week rule with ISO weeks,
// removing exactly a window's rows, deleting the last block all or nothing, the service run,
// the stamp, and the converter's lookups that never look forward.
#include "RateBook.h"
#include "EngineTestAccess.h"
#include "RateFixture.h"

#include <sqlite3.h>

using namespace rates;
using engine::Value;

namespace {
// No members of its own: every helper comes from RateFixture.
class RateBookTest : public RateFixture {};
} // namespace

TEST_F(RateBookTest, ABlockContinuesTheRecordIdsWithOneDateWeekAndYear)
{
    auto db = betarol();
    // An earlier row with RecordID 120 in week 10 of 2026.
    sor(VamTabla, "EUR", 310.5, QDate(2026, 3, 2), 10, 2026, 120);
    Blokk b;
    // 11 March 2026 lies in ISO week 11, right after week 10, so the block is accepted; its 24
    // rows take RecordIDs 121 to 144.
    ASSERT_EQ(ujBlokk(*db, VamTabla, QDate(2026, 3, 11), b), BlokkEredmeny::Letrehozva);
    EXPECT_EQ(b.elsoRecordId, 121);
    ASSERT_EQ(b.rowids.size(), 24u);
    // mid(1) skips the earlier row.
    QStringList ids = oszlop(VamTabla, "RecordID").mid(1);
    QStringList expected;
    for (int i = 121; i <= 144; ++i)
        expected << QString::number(i);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(sorDarab(VamTabla, "[Alkalmazás ideje] = ? AND [Alkalmazás hete] = 11 AND [AlkalmazasEve] = 2026",
                       {Value(QDate(2026, 3, 11))}), 24);
    EXPECT_EQ(sorDarab(VamTabla, "[DevizaNem] Is Null AND [DevizaEgység] Is Null"), 24)
        << "a customs-authority block leaves codes and units to the person";

    // Commercial: codes from the list, the lira per 1000; an empty table starts at 1.
    ASSERT_EQ(ujBlokk(*db, KereskTabla, QDate(2027, 1, 1), b), BlokkEredmeny::Letrehozva);
    EXPECT_EQ(b.elsoRecordId, 1);
    EXPECT_EQ(oszlop(KereskTabla, "DevizaNem"), KereskedelmiDevizanemek());
    EXPECT_EQ(sorDarab(KereskTabla, "[DevizaEgység] = 1000"), 1);
    EXPECT_EQ(sorDarab(KereskTabla, "[DevizaNem] = 'ITL' AND [DevizaEgység] = 1000"), 1);
    EXPECT_EQ(sorDarab(KereskTabla, "[Alkalmazás hete] = 53 AND [AlkalmazasEve] = 2026"), 24)
        << "1 January 2027 lies in week 53 of 2026";

    // A Null RecordID on the last row starts again at 1.
    sor(KereskTabla, "EUR", 1, QDate(2027, 1, 2), 53, 2026, 0);
    // RecordIDs restart at 1 after a last row like the one above.
    ASSERT_EQ(ujBlokk(*db, KereskTabla, QDate(2027, 1, 2), b), BlokkEredmeny::Letrehozva);
    EXPECT_EQ(b.elsoRecordId, 1);
}

TEST_F(RateBookTest, TheWeekRuleFollowsIsoWeeksAndIgnoresTheYear)
{
    struct Case {
        const char* name;
        bool ures;
        int utolsoHet, utolsoEv;
        QDate nap;
        bool elfogadva;
    };
    // A week is accepted only if it follows the last row's week, or if it is week 1 after the last
    // week of the last row's year. The year of the picked date is not compared. 2026 has 53 weeks
    // and 2027 has 52, so 1 after 52 is refused in 2026 and taken in 2027.
    const Case cases[] = {
        {"next week", false, 10, 2026, QDate(2026, 3, 11), true},              // week 11
        {"same week", false, 10, 2026, QDate(2026, 3, 4), false},              // week 10
        {"a week skipped", false, 10, 2026, QDate(2026, 3, 18), false},        // week 12
        {"week 11 of another year", false, 10, 2026, QDate(2027, 3, 17), true},
        {"53 after 52 in a long year", false, 52, 2026, QDate(2026, 12, 28), true},
        {"1 after 52 in a long year", false, 52, 2026, QDate(2027, 1, 6), false},
        {"1 after 52 in a common year", false, 52, 2027, QDate(2028, 1, 5), true},
        {"1 after 53", false, 53, 2026, QDate(2027, 1, 6), true},
        {"2 after 53", false, 53, 2026, QDate(2027, 1, 13), false},
        {"an empty table takes any week", true, 0, 0, QDate(2026, 7, 1), true},
        {"1 January in week 53 after 52", false, 52, 2026, QDate(2027, 1, 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on a fresh database with the table emptied, then adds at most one row.
        auto db = betarol();
        db->execute("DELETE FROM [Deviza]");
        if (!c.ures)
            sor(VamTabla, "EUR", 300, QDate(c.utolsoEv, 6, 1), c.utolsoHet, c.utolsoEv, 5);
        const UtolsoSor u = utolsoSor(*db, VamTabla);
        EXPECT_EQ(hetElfogadhato(u, ui::isoWeek(c.nap).week), c.elfogadva);
        Blokk b;
        EXPECT_EQ(ujBlokk(*db, VamTabla, c.nap, b),
                  c.elfogadva ? BlokkEredmeny::Letrehozva : BlokkEredmeny::HetElutasitva);
        EXPECT_EQ(sorDarab(VamTabla), (c.ures ? 0 : 1) + (c.elfogadva ? 24 : 0)) << "a refused week writes nothing";
    }
    // Checks the last case's database: 1 January 2027 was written as week 53 of 2026.
    EXPECT_EQ(sorDarab(VamTabla, "[Alkalmazás hete] = 53 AND [AlkalmazasEve] = 2026 AND [Alkalmazás ideje] = ?",
                       {Value(QDate(2027, 1, 1))}), 24);
}

TEST_F(RateBookTest, AFailedRowLeavesNoPartOfTheBlock)
{
    auto db = betarol();
    // The file refuses the thirteenth row: the twelve before it go as well.
    ASSERT_EQ(sqlite3_exec(engine::test_access::handle(*db),
                           "CREATE TEMP TRIGGER tele BEFORE INSERT ON main.\"Deviza\" "
                           "WHEN (SELECT count(*) FROM main.\"Deviza\") >= 12 BEGIN SELECT RAISE(ABORT, 'tele'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    Blokk b;
    // None of the first twelve rows stay, and the block's rowids stay empty, so a failed block
    // leaves nothing to remove.
    EXPECT_THROW(ujBlokk(*db, VamTabla, QDate(2026, 3, 11), b), engine::DbError);
    EXPECT_TRUE(b.rowids.empty());
    EXPECT_EQ(sorDarab(VamTabla), 0);
}

TEST_F(RateBookTest, RemovingABlockTakesExactlyItsRowsEvenWithRepeatedIds)
{
    auto db = betarol();
    sor(VamTabla, "EUR", 300, QDate(2026, 3, 2), 10, 2026, 0);   // Null RecordID: the block starts at 1
    sor(VamTabla, "USD", 280, QDate(2026, 3, 2), 10, 2026, 0);
    // With every RecordID Null the block numbers its rows from 1, so the CHF row below repeats an
    // id of the block.
    db->execute("UPDATE [Deviza] SET [RecordID] = Null");
    Blokk b;
    ASSERT_EQ(ujBlokk(*db, VamTabla, QDate(2026, 3, 11), b), BlokkEredmeny::Letrehozva);
    // Another workstation appends after the block, with an id the block also carries.
    sor(VamTabla, "CHF", 330, QDate(2026, 3, 11), 11, 2026, 1);
    // The block is removed by its own rows: 24 go and CHF with RecordID 1 stays. An empty block
    // removes nothing.
    EXPECT_EQ(blokkTorlese(*db, b), 24);
    EXPECT_EQ(oszlop(VamTabla, "DevizaNem"), QStringList({"EUR", "USD", "CHF"}));
    EXPECT_EQ(blokkTorlese(*db, Blokk{}), 0);

    // The block's places reused by another workstation's rows after it was deleted: they stay.
    ASSERT_EQ(ujBlokk(*db, VamTabla, QDate(2026, 3, 18), b), BlokkEredmeny::Letrehozva);
    db->execute("DELETE FROM [Deviza] WHERE [Alkalmazás ideje] = ?", {Value(QDate(2026, 3, 18))});
    Blokk masikBlokk;
    // After the 18 March block is deleted by date, a 19 March block gets the same rowids and
    // RecordIDs. They differ from b's old rows in their date, and removing b deletes none of them.
    ASSERT_EQ(ujBlokk(*db, VamTabla, QDate(2026, 3, 19), masikBlokk), BlokkEredmeny::Letrehozva);
    ASSERT_EQ(masikBlokk.rowids, b.rowids) << "the file gives the freed places again";
    ASSERT_EQ(masikBlokk.elsoRecordId, b.elsoRecordId) << "and the same RecordIDs";
    EXPECT_EQ(blokkTorlese(*db, b), 0);
    // The 3 earlier rows plus the 19 March block's 24.
    EXPECT_EQ(sorDarab(VamTabla), 27);
}

TEST_F(RateBookTest, ARowLockedElsewhereStaysWhenABlockIsRemoved)
{
    auto db = betarol();
    Blokk b;
    ASSERT_EQ(ujBlokk(*db, KereskTabla, QDate(2026, 3, 11), b), BlokkEredmeny::Letrehozva);
    std::shared_ptr<engine::Database> masik;
    // Another connection holds row 3 of the commercial block locked for as long as zar lives.
    auto zar = masikGepZarolja(KereskTabla, 3, masik);
    EXPECT_EQ(blokkTorlese(*db, b), 23);
    EXPECT_EQ(oszlop(KereskTabla, "DevizaNem"), QStringList({KereskedelmiDevizanemek().at(3)}));
}

TEST_F(RateBookTest, DeletingTheLastBlockTakesItsWeekOrDayWhereverItStands)
{
    auto db = betarol();
    // The last row is USD in week 11 of 2026.
    sor(VamTabla, "EUR", 300, QDate(2026, 3, 11), 11, 2026);
    sor(VamTabla, "EUR", 290, QDate(2025, 3, 12), 11, 2025);   // the same week of another year
    sor(VamTabla, "EUR", 295, QDate(2026, 3, 4), 10, 2026);
    sor(VamTabla, "USD", 280, QDate(2026, 3, 11), 11, 2026);
    // Both week 11 rows of 2026 go, although a week 10 row lies between them; week 11 of 2025
    // stays.
    EXPECT_EQ(utolsoBlokkTorlese(*db, VamTabla), TorlesEredmeny::Torolve);
    EXPECT_EQ(oszlop(VamTabla, "Árfolyam"), QStringList({"290", "295"}));

    // In the commercial table the last row is dated 11 March. Both 11 March rows go, and 10 March
    // stays although it lies in the same week.
    sor(KereskTabla, "EUR", 1, QDate(2026, 3, 11), 11, 2026);
    sor(KereskTabla, "EUR", 2, QDate(2026, 3, 10), 11, 2026);
    sor(KereskTabla, "EUR", 3, QDate(2026, 3, 11), 11, 2026);
    EXPECT_EQ(utolsoBlokkTorlese(*db, KereskTabla), TorlesEredmeny::Torolve);
    EXPECT_EQ(oszlop(KereskTabla, "Árfolyam"), QStringList({"2"}));

    db->execute("DELETE FROM [DevizaKeresk]");
    EXPECT_EQ(utolsoBlokkTorlese(*db, KereskTabla), TorlesEredmeny::Ures);
}

TEST_F(RateBookTest, DeletingTheLastBlockIsAllOrNothing)
{
    auto db = betarol();
    for (int i = 0; i < 3; ++i)
        sor(VamTabla, "EUR", 300 + i, QDate(2026, 3, 11), 11, 2026);
    std::shared_ptr<engine::Database> masik;
    // One of the three rows of week 11 is locked elsewhere.
    auto zar = masikGepZarolja(VamTabla, 1, masik);
    EXPECT_EQ(utolsoBlokkTorlese(*db, VamTabla), TorlesEredmeny::Zarolt);
    EXPECT_EQ(sorDarab(VamTabla), 3) << "not even the unlocked rows go";
    // Dropping the pending edit and the recordset releases the lock, and the delete then takes all
    // three rows.
    zar->cancelUpdate();
    zar.reset();
    EXPECT_EQ(utolsoBlokkTorlese(*db, VamTabla), TorlesEredmeny::Torolve);
    EXPECT_EQ(sorDarab(VamTabla), 0);
}

TEST_F(RateBookTest, TheServiceRunDerivesWeeksFromDatesAndNumbersTheRows)
{
    auto db = betarol();
    // Stored as week 1 of 2027, but 1 January 2027 is ISO week 53 of 2026, which the run writes.
    sor(VamTabla, "EUR", 300, QDate(2027, 1, 1), 1, 2027);
    // The week and year are recomputed from the date, giving 11 and 2026.
    sor(VamTabla, "USD", 280, QDate(2026, 3, 11), 40, 2020);
    sor(VamTabla, "CHF", 330, QDate(2026, 3, 11), 7, 2019);
    // CHF loses its date, so it keeps week 7 and year 2019.
    db->execute("UPDATE [Deviza] SET [Alkalmazás ideje] = Null WHERE [DevizaNem] = 'CHF'");
    // Returns 0 when no row was skipped. Azonositó is numbered 0, 1, 2 in row order.
    EXPECT_EQ(szerviz(*db, VamTabla), 0);
    EXPECT_EQ(oszlop(VamTabla, "Alkalmazás hete"), QStringList({"53", "11", "7"})) << "a row without a date keeps its week";
    EXPECT_EQ(oszlop(VamTabla, "AlkalmazasEve"), QStringList({"2026", "2026", "2019"}));
    EXPECT_EQ(oszlop(VamTabla, "Azonositó"), QStringList({"0", "1", "2"}));

    // A row locked elsewhere is skipped; the others are done.
    db->execute("UPDATE [Deviza] SET [Alkalmazás hete] = 1");
    std::shared_ptr<engine::Database> masik;
    // With row 0 locked the result is 1 and row 0 keeps week 1. USD goes back to 11, and CHF,
    // having no date, keeps the 1 just written.
    auto zar = masikGepZarolja(VamTabla, 0, masik);
    EXPECT_EQ(szerviz(*db, VamTabla), 1);
    EXPECT_EQ(oszlop(VamTabla, "Alkalmazás hete"), QStringList({"1", "11", "1"}));
}

TEST_F(RateBookTest, TheStampGoesOnTheLastRowUnlessItIsLocked)
{
    auto db = betarol();
    // On an empty table the stamp reports Ures and writes nothing.
    EXPECT_EQ(karbantartoBelyegzese(*db, VamTabla, "Kiss Anna", QDateTime::currentDateTime()), BelyegEredmeny::Ures);
    sor(VamTabla, "EUR", 300, QDate(2026, 3, 11), 11, 2026);
    sor(VamTabla, "USD", 280, QDate(2026, 3, 11), 11, 2026);
    const QDateTime most(QDate(2026, 3, 12), QTime(9, 30, 15));
    // Only the last row, USD, gets the name; the first row's stays empty. Date and time go into
    // separate columns, the time as hh:mm:ss.
    EXPECT_EQ(karbantartoBelyegzese(*db, VamTabla, QString::fromUtf8("Kiss Anna"), most), BelyegEredmeny::Mentve);
    EXPECT_EQ(oszlop(VamTabla, "Karbantarto Neve"), QStringList({"", "Kiss Anna"}));
    EXPECT_EQ(db->scalar("SELECT [Karbantartás Dátuma] FROM [Deviza] WHERE [DevizaNem] = 'USD'").asDateTime().date(),
              most.date());
    EXPECT_EQ(db->scalar("SELECT [Karbantartás Ideje] FROM [Deviza] WHERE [DevizaNem] = 'USD'").asText(), "09:30:15");

    std::shared_ptr<engine::Database> masik;
    // The last row is locked elsewhere, so the stamp reports Zarolt and the names stay as they
    // were.
    auto zar = masikGepZarolja(VamTabla, 1, masik);
    EXPECT_EQ(karbantartoBelyegzese(*db, VamTabla, "Nagy Béla", most), BelyegEredmeny::Zarolt);
    EXPECT_EQ(oszlop(VamTabla, "Karbantarto Neve"), QStringList({"", "Kiss Anna"}));
}

TEST_F(RateBookTest, LookupsTakeThePickedPeriodOrAnEarlierOneNeverALaterOne)
{
    auto db = betarol();
    sor(VamTabla, "EUR", 300, QDate(2026, 3, 4), 10, 2026);
    sor(VamTabla, "USD", 280, QDate(2026, 3, 4), 10, 2026);
    sor(VamTabla, "EUR", 310.5, QDate(2026, 3, 11), 11, 2026);
    sor(VamTabla, "USD", 290, QDate(2026, 3, 18), 12, 2026);
    // Weeks are matched with their year: week 11 of 2025 has no rows.
    EXPECT_TRUE(vanHet(*db, {2026, 11}));
    EXPECT_FALSE(vanHet(*db, {2025, 11}));
    auto eur = hetiArfolyam(*db, {2026, 11}, "eur");
    ASSERT_TRUE(eur) << "codes are found without regard to letter case";
    EXPECT_EQ(eur->arfolyam.asDouble(), 310.5);
    EXPECT_EQ(eur->het, (ui::YearWeek{2026, 11}));
    // USD has no week 11 row. Week 10 is taken, never week 12.
    auto usd = hetiArfolyam(*db, {2026, 11}, "USD");
    ASSERT_TRUE(usd);
    EXPECT_EQ(usd->arfolyam.asDouble(), 280) << "the earlier week, not the later one";
    EXPECT_EQ(usd->het, (ui::YearWeek{2026, 10}));
    EXPECT_FALSE(hetiArfolyam(*db, {2026, 11}, "GBP"));
    // No row lies at or before week 52 of 2025.
    EXPECT_FALSE(hetiArfolyam(*db, {2025, 52}, "EUR"));

    sor(KereskTabla, "EUR", 300, QDate(2026, 3, 9), 11, 2026);
    sor(KereskTabla, "EUR", 305, QDate(2026, 3, 10), 11, 2026);
    sor(KereskTabla, "EUR", 306, QDate(2026, 3, 10), 11, 2026);   // a second block of the day
    sor(KereskTabla, "EUR", 320, QDate(2026, 3, 12), 11, 2026);
    // True once any row lies on or before the given day.
    EXPECT_FALSE(vanNapIg(*db, QDate(2026, 3, 8)));
    EXPECT_TRUE(vanNapIg(*db, QDate(2026, 3, 9)));
    // For 11 March the latest earlier day is 10 March. Of its two rows, 305, the one entered
    // first, is taken; the 320 of 12 March is not.
    auto napi = napiArfolyam(*db, QDate(2026, 3, 11), "EUR");
    ASSERT_TRUE(napi);
    EXPECT_EQ(napi->arfolyam.asDouble(), 305) << "of two blocks of a day the one entered first";
    EXPECT_EQ(napi->nap, QDate(2026, 3, 10));
    EXPECT_EQ(napiArfolyam(*db, QDate(2026, 3, 9), "EUR")->arfolyam.asDouble(), 300);
    EXPECT_FALSE(napiArfolyam(*db, QDate(2026, 3, 8), "EUR"));
}

TEST_F(RateBookTest, ConversionGoesThroughTheForintAndNeverDividesByZero)
{
    struct Case {
        double mitA, mitE, mireA, mireE;
        std::optional<double> eredmeny;
    };
    // The result is (mitA / mitE) / (mireA / mireE), for example 310.5 / (160 / 1000) = 1940.625.
    // A zero in either unit or in the target rate gives no value instead of a division by zero,
    // while a zero source rate gives 0.
    const Case cases[] = {
        {310.5, 1, 1, 1, 310.5},
        {1, 1, 310.5, 1, 1 / 310.5},
        {160, 1000, 1, 1, 0.16},
        {310.5, 1, 160, 1000, 1940.625},   // into a currency quoted per 1000
        {400, 1, 320, 1, 1.25},
        {0, 1, 1, 1, 0.0},   // a rate of Mit of 0, which a rate table may hold
        {1, 1, 0, 1, std::nullopt},
        {1, 0, 1, 1, std::nullopt},
        {1, 1, 1, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto e = atvaltas(c.mitA, c.mitE, c.mireA, c.mireE);
        ASSERT_EQ(e.has_value(), c.eredmeny.has_value());
        if (e) {
            EXPECT_DOUBLE_EQ(*e, *c.eredmeny);
        }
    }
}

TEST_F(RateBookTest, EveryYearHasTheWeeksOfItsCalendar)
{
    // A year has 53 ISO weeks when it starts on a Thursday, or on a Wednesday in a leap year.
    for (int ev = 2015; ev <= 2032; ++ev) {
        SCOPED_TRACE(ev);
        // Qt numbers the days of the week from Monday as 1, so this compares directly with
        // Qt::Thursday and Qt::Wednesday.
        const int nap = QDate(ev, 1, 1).dayOfWeek();
        const int hetek = nap == Qt::Thursday || (QDate::isLeapYear(ev) && nap == Qt::Wednesday) ? 53 : 52;
        ASSERT_EQ(ui::weeksInYear(ev), hetek);
        // Every week of the year can be picked, and its Monday lies in that week.
        for (int het = 1; het <= hetek; ++het) {
            // Every week from 1 to the year's count must give a valid Monday that maps back to the
            // same year and week.
            const QDate hetfo = ui::mondayOfWeek(ev, het);
            ASSERT_TRUE(hetfo.isValid()) << het;
            EXPECT_EQ(ui::isoWeek(hetfo), (ui::YearWeek{ev, het}));
        }
        // One week past the year's count gives an invalid date.
        EXPECT_FALSE(ui::mondayOfWeek(ev, hetek + 1).isValid());
    }
    // 2024 is a leap year starting on a Monday, 2025 starts on a Wednesday but is not a leap year,
    // and 2026 starts on a Thursday.
    EXPECT_EQ(ui::weeksInYear(2024), 52);
    EXPECT_EQ(ui::weeksInYear(2025), 52);
    EXPECT_EQ(ui::weeksInYear(2026), 53);
}
