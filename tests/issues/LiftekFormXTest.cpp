// The lift register and its component entry, opened from code: the identifier, the owner pick,
// the components of the current lift, and an exit that never deletes a real article.
#include "Ablakok.h"
#include "IssueFixture.h"
#include "LiftekFormX.h"
#include "UjBeepuloFormX.h"

using engine::Value;
using ui::Answer;

namespace {

// Fixture for the lift register window; every test reaches the window through
// LiftekFormX::instance(), so open() and a later instance() call give the same object.
class LiftekFormXTest : public IssueFixture {
protected:
    // Shows the register modally and hands it back, so the test keeps driving its buttons after
    // showModal returns; questions asked while loading are answered by whatever the dialog script
    // holds beforehand.
    LiftekFormX& open()
    {
        LiftekFormX& w = LiftekFormX::instance();
        w.showModal();
        return w;
    }
    // Adds one row to the component table in liftek.kmx, tying an article number to a lift
    // identifier; the register's second grid lists only rows whose identifier matches the current
    // lift.
    static void addComponentRow(const QString& lift, const QString& article)
    {
        insert("liftek.kmx", QStringLiteral("BeepuloAnyagok"), {{"LiftAzonosito", lift}, {QStringLiteral("Cikkszám"), article}});
    }
};

} // namespace

TEST_F(LiftekFormXTest, GeneratedIdentifiersFollowTheDateAndTimeAndNeverRepeat)
{
    // The register needs an article row in betarol.mdb to hold the identifier, and a new
    // identifier is checked against that table.
    addArticle("L1", QStringLiteral("Lift"), 0.0);
    auto betarol = db("betarol.mdb");
    // The expected identifiers are the year, month and day without zero padding, followed by the
    // seconds since midnight with any fraction kept: 00:01:40 gives 100, 00:00:01.500 gives 1.5
    // and 13:00:00 gives 46800.
    struct Case {
        QDateTime at;
        QString id;
    } cases[] = {{QDateTime(QDate(2024, 5, 5), QTime(0, 1, 40)), "202455100"},
                 {QDateTime(QDate(2024, 1, 12), QTime(0, 0, 1, 500)), "20241121.5"},
                 {QDateTime(QDate(2024, 11, 2), QTime(13, 0, 0)), "202411246800"}};
    for (const Case& c : cases)
        EXPECT_EQ(LiftekFormX::ujAzonosito(c.at, *betarol), c.id);

    // An identifier already stored gets a suffix.
    db("betarol.mdb")->execute(QStringLiteral("UPDATE Cikkszám SET LiftAzonositó = '202455100'"));
    // Once 202455100 is stored in the article table, the same moment yields that identifier with
    // -2 appended, not a duplicate.
    EXPECT_EQ(LiftekFormX::ujAzonosito(cases[0].at, *betarol), "202455100-2");
    // Clears the stored identifier again so the window opens on an article without one.
    db("betarol.mdb")->execute(QStringLiteral("UPDATE Cikkszám SET LiftAzonositó = Null"));

    LiftekFormX& w = open();
    // With an empty box, generating asks nothing, fills Text1 and also sets
    // Module1::AktLiftAzonosito to the same value.
    w.AzonosGen_Click();
    EXPECT_FALSE(w.Text1.text().isEmpty());
    EXPECT_EQ(Module1::AktLiftAzonosito, w.Text1.text());
    const QString elso = w.Text1.text();
    // With an identifier already present, a second click asks whether to change it; the scripted
    // No must leave the first one in place.
    dialogs.answer(Answer::No, QStringLiteral("Megváltoztatja a jelenlegi egyedi azonosítót?"));
    w.AzonosGen_Click();
    EXPECT_EQ(w.Text1.text(), elso);
    w.Kilepes_Click();
    // Leaving the window writes the box's value back to the article row.
    EXPECT_EQ(stored("betarol.mdb", QStringLiteral("select LiftAzonositó from Cikkszám")).asText(), elso);
}

TEST_F(LiftekFormXTest, TheOwnerPickCopiesTheNameOnlyAndTheComponentsFollowTheLift)
{
    // Two customers fill the owner combo box; the first also has a postcode and a place, which the
    // pick must not copy into the lift's fields.
    addCustomer(QStringLiteral("Árvíz Kft."), "9021", QStringLiteral("Győr"));
    addCustomer(QStringLiteral("Öntöde Zrt."));
    // The apostrophe in the identifier exercises quoting in the component lookup, and the row for
    // Másik must stay out of the grid.
    addArticle("L1", QStringLiteral("Lift"), 0.0, {{QStringLiteral("LiftAzonositó"), QStringLiteral("O'Neil-1")},
                                                  {"LiftSzekhely", QStringLiteral("Pécs")}});
    addComponentRow(QStringLiteral("O'Neil-1"), "A");
    addComponentRow(QStringLiteral("O'Neil-1"), "B");
    addComponentRow(QStringLiteral("Másik"), "C");
    LiftekFormX& w = open();
    EXPECT_EQ(Module1::AktLiftAzonosito, QStringLiteral("O'Neil-1"));
    EXPECT_EQ(w.DBGrid2.model()->rowCount(), 2) << "an identifier with an apostrophe works";
    EXPECT_EQ(w.Combo1.count(), 2);

    // The test sets the index and then calls the click handler itself, as a user pick would.
    w.Combo1.setCurrentIndex(1);
    w.Combo1_Click();
    EXPECT_EQ(w.Text8.text(), QStringLiteral("Öntöde Zrt."));
    EXPECT_EQ(w.Text6.text(), QStringLiteral("Pécs")) << "the place is not touched";

    // A new component row belongs to the lift at once.
    dialogs.onModal("UjBeepuloFormX", [](ui::FormBase& f) {
        auto& u = static_cast<UjBeepuloFormX&>(f);
        EXPECT_EQ(u.Label1.text(), QStringLiteral("Lift egyedi azonosítója: O'Neil-1"));
        EXPECT_FALSE(u.DBGrid1.model()->flags(u.DBGrid1.model()->index(0, 0)) & Qt::ItemIsEditable);
        u.UjAnyag_Click();
        u.Kilepes_Click();
    });
    // The component window checks that it shows the current lift and keeps the first grid column
    // read-only, then adds one row with UjAnyag before closing.
    w.Command1_Click();
    // The new row is counted both in the register's grid and in the database under the lift's
    // identifier, so it is linked without a further save.
    EXPECT_EQ(w.DBGrid2.model()->rowCount(), 3);
    EXPECT_EQ(stored("liftek.kmx", QStringLiteral("select count(*) from BeepuloAnyagok where LiftAzonosito = ?"),
                     {Value(QStringLiteral("O'Neil-1"))}).asInt(), 3);
    w.Kilepes_Click();
    // Exit writes the picked owner's name into LiftTulajdonos.
    EXPECT_EQ(stored("betarol.mdb", QStringLiteral("select LiftTulajdonos from Cikkszám")).asText(), QStringLiteral("Öntöde Zrt."));
}

TEST_F(LiftekFormXTest, ExitNeverDeletesARealArticle)
{
    addCustomer(QStringLiteral("Vevő Kft."));
    addArticle("C1", QStringLiteral("Csavar"), 5.0);
    // The only article here is a real one with no identifier, so exiting must neither ask nor
    // delete.
    LiftekFormX& w = open();
    // The article has no identifier yet, so the identifier box opens empty.
    EXPECT_TRUE(w.Text1.text().isEmpty());
    w.Kilepes_Click();
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(rows("betarol.mdb", QStringLiteral("Cikkszám")), 1) << "asked nothing, deleted nothing";

    // The blank row that the window appends to an empty table may go.
    db("betarol.mdb")->execute(QStringLiteral("DELETE FROM Cikkszám"));
    // On an empty table the window appends a blank row dated today, and that row is the only one
    // exit may offer to delete; open() returns the same object as w, so the checks on w see the
    // reopened window.
    open();
    EXPECT_EQ(rows("betarol.mdb", QStringLiteral("Cikkszám")), 1);
    EXPECT_EQ(w.DTPicker1.date(), QDate::currentDate());
    // The answer is scripted before the click, and scriptUsedUp afterwards proves the question was
    // really asked.
    dialogs.answer(Answer::Yes, QStringLiteral("Egyedi azonosító nélkül nem vehető nyilvántartásba! Törölhető a lap?"));
    w.Kilepes_Click();
    EXPECT_EQ(rows("betarol.mdb", QStringLiteral("Cikkszám")), 0);
    EXPECT_TRUE(dialogs.scriptUsedUp());
}

TEST_F(LiftekFormXTest, TheArticleMasterOpensThroughTheRegistryOverTheLiftWindow)
{
    addCustomer(QStringLiteral("Vevő Kft."));
    addArticle("C1", QStringLiteral("Csavar"), 5.0);
    LiftekFormX& w = open();
    // A bare FormBase stands in for the article master; Replace registers a factory for it under
    // cikkszamform for as long as csere lives, so a lookup by that name gets it.
    ui::FormBase cikkek(QStringLiteral("cikkszamform"));
    ui::Ablakok::Replace csere(QStringLiteral("cikkszamform"), [&] { return &cikkek; });
    const ui::FormBase* tulajdonos = nullptr;
    // The modal hook records the owner and unloads the window so that CikkszamTorzs_Click returns.
    dialogs.onModal(QStringLiteral("cikkszamform"), [&](ui::FormBase& ablak) {
        tulajdonos = ablak.owner();
        ablak.unload();
    });
    w.CikkszamTorzs_Click();
    // The article master must open with the lift window as its owner.
    EXPECT_EQ(tulajdonos, &w);
    w.Kilepes_Click();
}

TEST_F(LiftekFormXTest, WithoutTheCustomerFileTheWindowSaysSoOnceAndCloses)
{
    addArticle("C1", QStringLiteral("Csavar"), 5.0);
    // Removing the customer database makes the window's load fail.
    ASSERT_TRUE(QFile::remove(QStringLiteral("kitarol.mdb")));
    LiftekFormX& w = open();
    // Exactly one box may appear, the window's own critical warning.
    ASSERT_EQ(dialogs.messageCount(), 1) << "the engine's own words are not shown besides";
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Ebben a könyvtárban nincsenek adatbázisok!"));
    EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM! SÚLYOS HIBA!"));
    EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Critical);
    // After the warning the window unloads itself instead of staying open half loaded.
    EXPECT_FALSE(w.isLoaded());
}
