// The issue window's opening for browsing counts no table: whether there are lines, customers
// and articles at all is learnt from their first rows, not from counting a table of a million.
#include "EngineTestAccess.h"
#include "IssueFixture.h"
#include "KivetFormX.h"

namespace {

class KivetFormXCountTest : public IssueFixture {};

} // namespace

TEST_F(KivetFormXCountTest, OpeningForBrowsingCountsNoTable)
{
    // More rows of each than an opening reads at once.
    auto vixrakt = db("vixrakt.kmx");
    auto betarol = db("betarol.mdb");
    auto kitarol = db("kitarol.mdb");
    vixrakt->transaction([&] {
        for (int i = 0; i < 300; ++i)
            vixrakt->execute(QStringLiteral("INSERT INTO KIVET (MEGNEVEZES, MENNYISEG, KIDATUM, VEVONEV) VALUES (?, 1, ?, 'Vevő')"),
                             {Value(QStringLiteral("Tétel %1").arg(i)), Value(QDate(2024, 1, 1).addDays(i % 30))});
    });
    betarol->transaction([&] {
        for (int i = 0; i < 40; ++i)
            betarol->execute(QStringLiteral("INSERT INTO [Cikkszám] ([cikkszám], [megnevezés]) VALUES (?, ?)"),
                             {Value(QStringLiteral("C%1").arg(i)), Value(QStringLiteral("Cikk %1").arg(i))});
    });
    kitarol->transaction([&] {
        for (int i = 0; i < 40; ++i)
            kitarol->execute(QStringLiteral("INSERT INTO [Címzett] (CimNev) VALUES (?)"), {Value(QStringLiteral("Vevő %1").arg(i))});
    });

    engine::test_access::StatementLog lines(*vixrakt), articles(*betarol), customers(*kitarol);
    Module1::UjAdatMod = 0;
    KivetFormX& w = KivetFormX::instance();
    w.showModal();
    ASSERT_TRUE(w.isLoaded()) << "a warehouse with lines opens the browser";
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Kivétek megtekintése funkció!"));
    EXPECT_TRUE(w.KivetData.rs().hasCurrent());
    for (const auto* log : {&lines, &articles, &customers})
        EXPECT_TRUE(log->containing("count(").isEmpty()) << log->containing("count(").join('\n').toStdString();

    // What reads the count still gets it.
    EXPECT_EQ(w.KivetData.recordCount(), 300);
    EXPECT_EQ(w.VevoData.recordCount(), 40);
    w.KivetData.rs().moveLast();
    EXPECT_EQ(w.KivetData.rs().absolutePosition(), 299);
}
