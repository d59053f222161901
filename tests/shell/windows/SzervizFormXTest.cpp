// The database service window: delete-all of either movement table (stock and documents
// untouched), a locked row stopping the run, Del in a grid, per-grid sorting.
#include "ShellTest.h"

#include "EngineTestAccess.h"
#include "SzervizFormX.h"

#include <QAction>
#include <QTableView>
#include <QTest>

using engine::Value;

namespace {

// Fixture for the service window: one Cikkszám row with MENNYISEG 12, three stocked BEVET lines,
// two KIVET lines with SZAMLAZVA 'N' and one BeveteliBizonylat row, so a test can show that
// emptying a movement table leaves the stock figure and the document row as they were.
class SzervizFormXTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The only Cikkszám row, so keszlet() reads this figure back; each test that deletes
        // movements still expects 12 afterwards.
        futtat("betarol.mdb", QString::fromUtf8("insert into Cikkszám (cikkszám, megnevezés, MENNYISEG) values ('HM55', 'Hajtómotor', 12)"));
        // Three BEVET names whose order matters to the sort test: Ajtó comes first ascending,
        // Motor first descending.
        for (const char* nev : {"Ajtó", "Kötél", "Motor"})
            futtat("vixrakt.kmx", "insert into BEVET (MEGNEVEZES, MENNYISEG, Készletezve) values (?, 1, True)",
                   {Value(QString::fromUtf8(nev))});
        // Two KIVET rows, so deleting one from the grid leaves 1 and delete-all leaves 0.
        for (const char* nev : {"Sín", "Fülke"})
            futtat("vixrakt.kmx", "insert into KIVET (MEGNEVEZES, MENNYISEG, SZAMLAZVA) values (?, 1, 'N')",
                   {Value(QString::fromUtf8(nev))});
        // A document row that must still be there, count 1, after BEVET is emptied.
        futtat("vixrakt.kmx", "insert into BeveteliBizonylat (Sorszám) values (1)");
    }
    // Opens the shared instance modally and checks it is shown; the tests close it with Kilepes or
    // close() so the form ends unloaded.
    SzervizFormX& nyit()
    {
        SzervizFormX& f = SzervizFormX::instance();
        f.showModal();
        EXPECT_TRUE(f.isVisible());
        return f;
    }
    // Reads MENNYISEG from Cikkszám with no where clause, which gives the fixture's single row.
    static double keszlet() { return ertek("betarol.mdb", QString::fromUtf8("select MENNYISEG from Cikkszám")).asDouble(); }
};

} // namespace

TEST_F(SzervizFormXTest, DeleteAllEmptiesTheTableAndLeavesStockAndDocuments)
{
    SzervizFormX& f = nyit();
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Adatbázisok szervize - Palmorin"));
    EXPECT_TRUE(f.BevetTorl->isEnabled());
    EXPECT_EQ(f.DBGrid1.view()->model()->rowCount(), 3);

    // The Yes answer is registered for that confirmation text before the item fires; the checks
    // after the trigger then read the box's title, its exclamation icon and the one beep.
    d->answer(ui::Answer::Yes, QString::fromUtf8("Biztosan töröl minden bevételi adatot?"));
    f.BevetTorl->trigger();
    EXPECT_EQ(d->lastMessage().title, QString::fromUtf8("FIGYELEM! Tábla végleges törlése! Minden adat elvész!"));
    EXPECT_EQ(d->lastMessage().icon, ui::Icon::Exclamation);
    EXPECT_EQ(d->beeps(), 1);
    EXPECT_EQ(darab("vixrakt.kmx", "BEVET"), 0);
    EXPECT_EQ(f.DBGrid1.view()->model()->rowCount(), 0);
    // Once BEVET is empty its own delete item turns disabled, while the KIVET item stays enabled
    // because KIVET still holds its 2 rows.
    EXPECT_FALSE(f.BevetTorl->isEnabled());
    EXPECT_TRUE(f.KivetTorl->isEnabled());
    EXPECT_EQ(darab("vixrakt.kmx", "KIVET"), 2);
    EXPECT_EQ(keszlet(), 12);
    EXPECT_EQ(darab("vixrakt.kmx", "BeveteliBizonylat"), 1);
    // Delete-all writes no Regisztrálás log row.
    EXPECT_EQ(darab("regiszt.mdb", QString::fromUtf8("Regisztrálás")), 0);
    EXPECT_EQ(d->pointer(), ui::Pointer::Arrow);

    d->answer(ui::Answer::Yes, QString::fromUtf8("Biztosan töröl minden kivételi adatot?"));
    f.KivetTorl->trigger();
    EXPECT_EQ(darab("vixrakt.kmx", "KIVET"), 0);
    EXPECT_FALSE(f.KivetTorl->isEnabled());
    EXPECT_EQ(keszlet(), 12);
    f.Kilepes->trigger();
    EXPECT_FALSE(f.isLoaded());
}

TEST_F(SzervizFormXTest, NoKeepsEveryRowAndAnEmptyTableDisablesItsItem)
{
    futtat("vixrakt.kmx", "delete from KIVET");
    SzervizFormX& f = nyit();
    EXPECT_FALSE(f.KivetTorl->isEnabled());
    // A No answer given with no question text, so whatever confirmation comes is refused and all 3
    // BEVET rows stay.
    d->answer(ui::Answer::No);
    f.BevetTorl->trigger();
    EXPECT_EQ(darab("vixrakt.kmx", "BEVET"), 3);
    EXPECT_TRUE(f.BevetTorl->isEnabled());
    f.Kilepes->trigger();
}

// A second isolated connection holds the second BEVET row in edit. Delete-all removes row 1, stops
// at the held row and reports 1 deleted and 2 remaining: two messages in all, the question and
// this report, with 2 rows left and the item still enabled.
TEST_F(SzervizFormXTest, DeleteAllStopsAtARowAnotherWorkstationHoldsAndSaysHowFarItGot)
{
    auto masik = engine::Database::openIsolated("vixrakt.kmx");
    auto sorok = masik->openRecordset("BEVET");
    sorok->moveNext();
    sorok->edit();   // the second line

    SzervizFormX& f = nyit();
    d->answer(ui::Answer::Yes);
    f.BevetTorl->trigger();
    ASSERT_EQ(d->messageCount(), 2);
    EXPECT_TRUE(d->lastMessage().text.contains(QString::fromUtf8("Törölt sorok: 1")));
    EXPECT_TRUE(d->lastMessage().text.contains(QString::fromUtf8("Megmaradt sorok: 2")));
    EXPECT_EQ(d->lastMessage().icon, ui::Icon::Exclamation);
    EXPECT_EQ(darab("vixrakt.kmx", "BEVET"), 2);
    EXPECT_TRUE(f.BevetTorl->isEnabled());
    EXPECT_EQ(d->pointer(), ui::Pointer::Arrow);
    // Releases the held row before the window is closed.
    sorok->cancelUpdate();
    f.Kilepes->trigger();
}

// Del in the focused KIVET grid removes one of its 2 rows without asking first, and the stock
// stays 12.
TEST_F(SzervizFormXTest, DelDeletesOneRowWithoutTouchingStock)
{
    SzervizFormX& f = nyit();
    f.DBGrid2.view()->setFocus();
    QTest::keyClick(f.DBGrid2.view(), Qt::Key_Delete);
    EXPECT_EQ(darab("vixrakt.kmx", "KIVET"), 1);
    EXPECT_EQ(keszlet(), 12);
    EXPECT_EQ(d->messageCount(), 0) << "no question before a single row goes";
    f.Kilepes->trigger();
}

// Header clicks on DBGrid1 set only BevetData's sort: the first click sorts ascending and moves to
// Ajtó, the second sorts descending and moves to Motor; KivetData stays unsorted and DBGrid2
// counts no clicks.
TEST_F(SzervizFormXTest, EachGridSortsByItsOwnHeaderClicks)
{
    SzervizFormX& f = nyit();
    f.DBGrid1.clickHeader(0);
    EXPECT_EQ(f.BevetData.sortText(), "MEGNEVEZES");
    EXPECT_EQ(f.BevetData.rs().value("MEGNEVEZES").asText(), QString::fromUtf8("Ajtó"));
    f.DBGrid1.clickHeader(0);
    EXPECT_EQ(f.BevetData.sortText(), "MEGNEVEZES DESC");
    EXPECT_EQ(f.BevetData.rs().value("MEGNEVEZES").asText(), "Motor");
    EXPECT_EQ(f.KivetData.sortText(), "");
    EXPECT_EQ(f.DBGrid2.headClickCount(), 0);
    f.Kilepes->trigger();
}

// With KIVET and Cikkszám emptied, the stocking item leaves BEVET at 3 rows and Cikkszám empty,
// and shows no message.
TEST_F(SzervizFormXTest, StockingEveryLineChangesNothing)
{
    futtat("vixrakt.kmx", "delete from KIVET");
    futtat("betarol.mdb", QString::fromUtf8("delete from Cikkszám"));
    SzervizFormX& f = nyit();
    f.Keszletezes->trigger();
    EXPECT_EQ(darab("vixrakt.kmx", "BEVET"), 3);
    EXPECT_EQ(darab("betarol.mdb", QString::fromUtf8("Cikkszám")), 0);
    EXPECT_EQ(d->messageCount(), 0);
    f.close();   // by the frame: the exit routine
    EXPECT_FALSE(f.isLoaded());
}

// Starting from 3 rows, seven self-doublings give 3 × 2^7 = 384 BEVET rows; the window must still
// enable the BEVET item and disable the KIVET one, with no count( statement in the log while it
// opens.
TEST_F(SzervizFormXTest, OpeningLearnsWhetherThereIsAnythingToDeleteWithoutCountingTheTables)
{
    // More lines than an opening reads at once: the three lines doubled to 384.
    for (int i = 0; i < 7; ++i)
        futtat("vixrakt.kmx", "insert into BEVET (MEGNEVEZES, MENNYISEG) select MEGNEVEZES, MENNYISEG from BEVET");
    futtat("vixrakt.kmx", "delete from KIVET");
    auto vixrakt = engine::Database::open(QStringLiteral("vixrakt.kmx"));
    // The log is attached to this connection before the window opens, so the statements issued
    // during the opening are the ones collected.
    engine::test_access::StatementLog log(*vixrakt);
    SzervizFormX& f = nyit();
    EXPECT_TRUE(f.BevetTorl->isEnabled());
    EXPECT_FALSE(f.KivetTorl->isEnabled());
    EXPECT_TRUE(log.containing("count(").isEmpty()) << log.containing("count(").join('\n').toStdString();
}
