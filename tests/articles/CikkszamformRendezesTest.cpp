// The article grid's header sort and the window's closing: a sort never costs the grid its
// rows or its designed columns, and a save that the database refuses on closing, on a sort or
// on a re-read keeps the window open with what was typed.
#include "ArticleFixture.h"
#include "VamtarifaszamFormX.h"

#include <QHeaderView>
#include <QTableView>

namespace {

// Fixture for the grid's header sort and for closing under a row lock held by another connection.
class CikkszamformRendezesTest : public ArticleFixture {
protected:
    // Inserted out of key order, with differing descriptions and flags, so a sort on either column
    // changes the row order.
    void haromCikk()
    {
        cikk("B2", QStringLiteral("Zsák"), {{QStringLiteral("BeépülöAnyag"), true}});
        cikk("A1", QStringLiteral("Alma"));
        cikk("C3", QStringLiteral("Őrölt bors"), {{QStringLiteral("BeépülöAnyag"), true}});
    }
    // Field names of the grid's columns in display order, used to prove a sort keeps the designed
    // layout.
    static QStringList oszlopok(cikkszamform& w)
    {
        QStringList out;
        for (int c = 0; c < w.DBGrid1.columnCount(); ++c)
            out << w.DBGrid1.columnField(c);
        return out;
    }
    // Another workstation holding a row of a table for editing: a connection of its own, whose
    // row lock conflicts with the window's as another process's does.
    struct Zarolo {
        // findFirst must find the row. The edit then holds its lock until elenged is called.
        Zarolo(const QString& file, const QString& table, const QString& column, const QString& value)
        {
            db = engine::Database::openIsolated(QDir::current().filePath(file));
            rs = db->openRecordset(table);
            EXPECT_TRUE(rs->findFirst({{column, engine::Compare::Equal, value}}));
            rs->edit();
        }
        void elenged() { rs->cancelUpdate(); }
        std::shared_ptr<engine::Database> db;
        std::unique_ptr<engine::Recordset> rs;
    };
    // Column widths read from the view, compared before and after the sorts.
    static std::vector<int> szelessegek(cikkszamform& w)
    {
        std::vector<int> out;
        for (int c = 0; c < w.DBGrid1.columnCount(); ++c)
            out.push_back(w.DBGrid1.view()->columnWidth(c));
        return out;
    }
};

TEST_F(CikkszamformRendezesTest, AHeaderSortThenClosingOnAFreshWindowShowsNothingAndKeepsTheRows)
{
    haromCikk();
    // Both the exit button and a plain close of the frame are tried, each on a fresh window.
    for (const char* bezaras : {"Kilepes", "frame"}) {
        SCOPED_TRACE(bezaras);
        ui::Forms::clear();
        d.clearRecord();
        cikkszamform& w = ablak();
        // Headers 0, 1 and 43, the last of the 44 designed columns. None of these clicks may lose
        // a row.
        for (int oszlop : {0, 1, 43}) {
            w.DBGrid1.clickHeader(oszlop);
            EXPECT_EQ(w.DBGrid1.model()->rowCount(), 3);
        }
        if (QString(bezaras) == "Kilepes")
            w.Kilepes_Click();
        else
            w.close();
        EXPECT_FALSE(w.isLoaded());
        EXPECT_EQ(d.messageCount(), 0) << (d.messageCount() ? d.lastMessage().text.toStdString() : "");
        EXPECT_EQ(cikkDarab(), 3);
    }
}

TEST_F(CikkszamformRendezesTest, TheGridKeepsItsDesignedColumnsAndWidthsAfterAnyNumberOfSorts)
{
    haromCikk();
    cikkszamform& w = ablak();
    const QStringList tervezett = oszlopok(w);
    const std::vector<int> szelesseg = szelessegek(w);
    ASSERT_EQ(tervezett.size(), 44);
    // Twenty-three clicks cycling over headers 0, 1 and 2. After each click the columns, widths
    // and row count must equal the designed ones.
    for (int i = 0; i < 23; ++i) {
        w.DBGrid1.clickHeader(i % 3);
        ASSERT_EQ(oszlopok(w), tervezett) << "click " << i + 1;
        ASSERT_EQ(szelessegek(w), szelesseg) << "click " << i + 1;
        ASSERT_EQ(w.DBGrid1.model()->rowCount(), 3) << "click " << i + 1;
    }
    EXPECT_EQ(d.messageCount(), 0);
}

TEST_F(CikkszamformRendezesTest, ARefusedSaveOnClosingKeepsTheWindowOpenWithWhatWasTyped)
{
    cikk("A1", QStringLiteral("Csavar M8"));
    cikkszamform& w = ablak();
    w.Text2.setText(QStringLiteral("Csavar M10"));
    // The lock on A1 makes the save that closing triggers fail.
    Zarolo masik(QStringLiteral("betarol.mdb"), QStringLiteral("Cikkszám"), QStringLiteral("cikkszám"), QStringLiteral("A1"));

    // Each way out is tried in turn. Both must keep the window visible with the typed text and
    // leave the stored row unchanged.
    const std::function<void()> bezarasok[] = {[&] { w.Kilepes_Click(); }, [&] { w.close(); }};
    for (const auto& bezaras : bezarasok) {
        d.clearRecord();
        bezaras();
        EXPECT_TRUE(w.isLoaded() && w.isVisible());
        ASSERT_GE(d.messageCount(), 1);
        EXPECT_EQ(d.lastMessage().text, QStringLiteral("A rekord még nem menthető! Próbálja újra!"));
        EXPECT_EQ(w.Text2.text(), QStringLiteral("Csavar M10"));
        EXPECT_EQ(cikkMezo("A1", "megnevezés").asText(), QStringLiteral("Csavar M8"));
    }

    // Once the lock is released, closing saves the typed description silently.
    masik.elenged();
    d.clearRecord();
    w.close();
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(d.messageCount(), 0);
    EXPECT_EQ(cikkMezo("A1", "megnevezés").asText(), QStringLiteral("Csavar M10"));
}

TEST_F(CikkszamformRendezesTest, ASortWhoseSaveIsRefusedDoesNotHappenAndKeepsWhatWasTyped)
{
    haromCikk();
    cikkszamform& w = ablak();
    // Seven clicks on header 0, then one on header 1, leave the order by description with Alma
    // (A1) current. The test asserts this before locking A1.
    for (int i = 0; i < 7; ++i)
        w.DBGrid1.clickHeader(0);
    w.DBGrid1.clickHeader(1);
    ASSERT_EQ(w.Cikkszam.sortText(), QStringLiteral("megnevezés"));
    ASSERT_EQ(aktualis(w), QStringLiteral("A1"));
    w.Text2.setText(QStringLiteral("Almafa"));
    Zarolo masik(QStringLiteral("betarol.mdb"), QStringLiteral("Cikkszám"), QStringLiteral("cikkszám"), QStringLiteral("A1"));

    // The ninth click sorts, the tenth re-reads the table first: neither may drop the typing.
    for (int kattintas : {9, 10}) {
        SCOPED_TRACE(kattintas);
        d.clearRecord();
        w.DBGrid1.clickHeader(0);
        ASSERT_EQ(d.messageCount(), 1);
        EXPECT_EQ(d.lastMessage().text, QStringLiteral("A rekord még nem menthető! Próbálja újra!"));
        EXPECT_EQ(w.Text2.text(), QStringLiteral("Almafa"));
        EXPECT_EQ(aktualis(w), QStringLiteral("A1"));
        EXPECT_EQ(w.Cikkszam.sortText(), QStringLiteral("megnevezés")) << "the order stays as it was";
    }

    masik.elenged();
    d.clearRecord();
    // With the lock released the click saves "Almafa" and sorts by the article key.
    w.DBGrid1.clickHeader(0);
    EXPECT_EQ(d.messageCount(), 0);
    EXPECT_EQ(w.Cikkszam.sortText(), QStringLiteral("cikkszám"));
    EXPECT_EQ(cikkMezo("A1", "megnevezés").asText(), QStringLiteral("Almafa"));
}

TEST_F(CikkszamformRendezesTest, TheTariffWindowsTwoWaysOutKeepItOpenUnderALock)
{
    // One tariff row is stored and then locked from another connection while its description is
    // being edited.
    betarol()->execute(QStringLiteral("insert into [Vámtarifaszám] ([Vámtarifaszám], [Tarifális megnevezés]) values (?, ?)"),
                       {QStringLiteral("8428100000"), QStringLiteral("Felvonók")});
    VamtarifaszamFormX& w = VamtarifaszamFormX::instance();
    w.showModal();
    w.Text2.setText(QStringLiteral("Személyfelvonók"));
    Zarolo masik(QStringLiteral("betarol.mdb"), QStringLiteral("Vámtarifaszám"), QStringLiteral("Vámtarifaszám"),
                 QStringLiteral("8428100000"));

    // Both exits of the tariff window must report the lock once and keep the window and the typed
    // text. After release, vt07 saves and closes.
    const std::function<void()> kilepesek[] = {[&] { w.vt07_Click(); }, [&] { w.megse_Click(); }};
    for (const auto& kilepes : kilepesek) {
        d.clearRecord();
        kilepes();
        EXPECT_TRUE(w.isLoaded());
        ASSERT_EQ(d.messageCount(), 1);
        EXPECT_EQ(d.lastMessage().text, QStringLiteral("Az adatot egy másik felhasználó zárolta."));
        EXPECT_EQ(w.Text2.text(), QStringLiteral("Személyfelvonók"));
    }

    masik.elenged();
    d.clearRecord();
    w.vt07_Click();
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(betarol()->scalar(QStringLiteral("select [Tarifális megnevezés] from [Vámtarifaszám]")).asText(),
              QStringLiteral("Személyfelvonók"));
}

} // namespace
