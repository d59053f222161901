// The column-header sort of the supplier list, the country list and the goods-owner list: the
// order each click gives, the re-read of every tenth click counted per grid, and what happens
// to a change typed into the current row.
#include "ArutulajOsszesitoForm.h"
#include "EngineTestAccess.h"
#include "BeraktarozokFormX.h"
#include "SupplierFixture.h"

using engine::Value;

namespace {

// Inserts three suppliers out of name order and with ids out of step with the names, so neither
// insertion nor id order can pass for a sort.
class FejlecRendezesTest : public SupplierFixture {
protected:
    void SetUp() override
    {
        SupplierFixture::SetUp();
        supplier(QStringLiteral("Béta"), 2);
        supplier(QStringLiteral("Alfa"), 1);
        supplier(QStringLiteral("Céh"), 3);
    }
    // The first data column's value of the current record; after a sort the current record is the
    // first row.
    static QString elso(ui::DataGrid& g) { return g.dataControl().rs().value(g.columnField(0)).asText(); }
};

// A grid to test: its trace name, a factory that loads its window and returns it, and the first
// row expected in ascending and descending order.
struct Racs {
    const char* nev;
    std::function<ui::DataGrid&()> racs;
    QString novekvo, csokkeno;   // the first row of each order by column 0
};

} // namespace

TEST_F(FejlecRendezesTest, ElevenClicksOnOneColumnOfEachGrid)
{
    const Racs racsok[] = {
        {"suppliers", []() -> ui::DataGrid& { auto& w = BeraktarozokFormX::instance(); w.load(); return w.DBGrid1; }, "Alfa", "Céh"},
        {"countries", []() -> ui::DataGrid& { auto& w = BeraktarozokFormX::instance(); w.load(); return w.DBGrid2; }, "AD", "ZA"},
        {"owners", []() -> ui::DataGrid& { auto& w = ArutulajOsszesitoForm::instance(); w.load(); return w.DBGrid1; }, "Alfa", "Céh"},
    };
    for (const Racs& r : racsok) {
        SCOPED_TRACE(r.nev);
        ui::DataGrid& g = r.racs();
        ui::DataControl& dc = g.dataControl();
        const QString mezo = g.columnField(0);
        // Eleven clicks cover the plain alternation, the tenth click's re-read and the click after
        // it.
        for (int kattintas = 1; kattintas <= 11; ++kattintas) {
            SCOPED_TRACE(kattintas);
            g.clickHeader(0);
            // The tenth click reads the table afresh and so orders ascending after an ascending ninth.
            const bool csokkeno = kattintas == 11 || (kattintas < 10 && kattintas % 2 == 0);
            EXPECT_EQ(dc.sortText(), csokkeno ? mezo + " DESC" : mezo);
            EXPECT_EQ(elso(g), csokkeno ? r.csokkeno : r.novekvo);
            // Every sort leaves the first row current.
            EXPECT_EQ(dc.rs().absolutePosition(), 0);
        }
        // The tenth click sets the counter back to 0, so the eleventh leaves it at 1.
        EXPECT_EQ(g.headClickCount(), 1);
        // Forms are closed so the next grid's window loads with its counter at 0.
        ui::Forms::clear();
    }
    EXPECT_EQ(dialogs.messageCount(), 0);
}

TEST_F(FejlecRendezesTest, EachGridCountsItsOwnClicks)
{
    BeraktarozokFormX& w = BeraktarozokFormX::instance();
    w.load();
    for (int i = 0; i < 9; ++i)
        w.DBGrid1.clickHeader(1);
    // A click on the second grid does not change the first grid's count nor the supplier list's
    // sort.
    w.DBGrid2.clickHeader(1);
    EXPECT_EQ(w.DBGrid1.headClickCount(), 9);
    EXPECT_EQ(w.DBGrid2.headClickCount(), 1);
    // The ninth click on column 1 is odd, so the order is ascending by postcode.
    EXPECT_EQ(w.Beraktarozok.sortText(), "BerIrszam");
    // The count belongs to the grid, not to a column: a tenth click on another column still resets
    // it and re-reads, sorting ascending by name.
    w.DBGrid1.clickHeader(0);
    EXPECT_EQ(w.DBGrid1.headClickCount(), 0);
    EXPECT_EQ(w.Beraktarozok.sortText(), "BerNev");
}

TEST_F(FejlecRendezesTest, ATenthClickThatCannotReadTheSourceKeepsTheRows)
{
    BeraktarozokFormX& w = BeraktarozokFormX::instance();
    w.load();
    for (int i = 0; i < 9; ++i)
        w.DBGrid1.clickHeader(0);
    ASSERT_EQ(w.Beraktarozok.sortText(), "BerNev");
    // Points the control at a missing table so the tenth click's re-read fails; the old rows,
    // order and current record must survive without a message.
    w.Beraktarozok.setRecordSource(QStringLiteral("nincs_ilyen_tabla"));
    w.DBGrid1.clickHeader(0);
    EXPECT_TRUE(w.Beraktarozok.isOpen());
    EXPECT_EQ(w.Beraktarozok.recordCount(), 3);
    EXPECT_EQ(w.Beraktarozok.sortText(), "BerNev");
    EXPECT_EQ(w.Text2.text(), "Alfa");
    EXPECT_EQ(dialogs.messageCount(), 0);
}

TEST_F(FejlecRendezesTest, ASortSavesWhatWasTypedOrSaysTheRowIsLocked)
{
    BeraktarozokFormX& w = BeraktarozokFormX::instance();
    w.load();
    // 0 tests the save on an ordinary click, 9 tests it on the click that re-reads the table.
    for (int tized : {0, 9}) {
        SCOPED_TRACE(tized ? "tenth click" : "first click");
        // Clicks column 2 until the grid's counter reaches the wanted value; for 0 it is already
        // there after loading.
        while (w.DBGrid1.headClickCount() != tized)
            w.DBGrid1.clickHeader(2);
        const QString elotte = w.Beraktarozok.sortText();
        w.Beraktarozok.rs().moveFirst();
        const QString nev = w.Text2.text();
        const QString uj = QStringLiteral("Győr %1").arg(tized);
        // Types a new value into Text4 of the first row, the column the stored query reads back as
        // BerSzekhely.
        w.Text4.setText(uj);
        // The next edit of beraktar fails as locked, so saving the typed value before sorting
        // fails.
        engine::test_hooks::failNext(engine::test_hooks::Operation::Edit, engine::ErrorKind::Locked, "beraktar");
        dialogs.clearRecord();
        w.DBGrid1.clickHeader(1);
        EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Az adat jelenleg zárolt! Próbálja újra!"));
        EXPECT_EQ(w.Beraktarozok.sortText(), elotte) << "not sorted";
        // Read over a separate connection, so only a saved value can match.
        EXPECT_NE(stored("betarol.mdb", "select BerSzekhely from beraktar where BerNev = ?", {Value(nev)}).asText(), uj);

        // Without an injected failure the same click saves the typed value and sorts by column 1.
        w.DBGrid1.clickHeader(1);
        EXPECT_EQ(w.Beraktarozok.sortText(), "BerIrszam");
        EXPECT_EQ(stored("betarol.mdb", "select BerSzekhely from beraktar where BerNev = ?", {Value(nev)}).asText(), uj);
    }
}
