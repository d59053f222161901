// The receipt window's opening reads a screenful, not the tables: the articles and documents are
// shown from their first rows, and the lines are counted once, for the grid that stands on the
// last line and shows where it is in them.
#include "ReceiptFixture.h"
#include "UjVixFormX.h"

#include <QAbstractItemModel>
#include <QTableView>

namespace {

class UjVixFormXCountTest : public ReceiptFixture {};

} // namespace

TEST_F(UjVixFormXCountTest, OpeningCountsTheLinesOnceForTheGridAndNothingElse)
{
    // More rows of each than an opening reads at once.
    auto vixrakt = db("vixrakt.kmx");
    auto betarol = db("betarol.mdb");
    vixrakt->transaction([&] {
        for (int i = 0; i < 300; ++i)
            vixrakt->execute(QStringLiteral("INSERT INTO BEVET (MEGNEVEZES, MENNYISEG, BEDATUM) VALUES (?, 1, ?)"),
                             {Value(QStringLiteral("Tétel %1").arg(i)), Value(QDate(2024, 1, 1).addDays(i % 30))});
        for (int i = 1; i <= 40; ++i)
            vixrakt->execute(QString::fromUtf8("INSERT INTO BeveteliBizonylat (Sorszám, EladóNeve) VALUES (?, 'Szállító')"),
                             {Value(std::int64_t(i))});
    });
    betarol->transaction([&] {
        for (int i = 0; i < 40; ++i)
            betarol->execute(QStringLiteral("INSERT INTO [Cikkszám] ([cikkszám], [megnevezés]) VALUES (?, ?)"),
                             {Value(QStringLiteral("C%1").arg(i)), Value(QStringLiteral("Cikk %1").arg(i))});
    });

    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode == 1 ? "a new line (Bevétel)" : "browsing (Bevétek)");
        const int lines = rows("vixrakt.kmx", "BEVET") + mode;
        engine::test_access::StatementLog linesLog(*vixrakt), articles(*betarol);
        Module1::UjAdatMod = mode;
        UjVixFormX& w = UjVixFormX::instance();
        w.showModal();
        ASSERT_TRUE(w.isLoaded());

        EXPECT_LE(linesLog.containing("count(").size(), 1) << linesLog.containing("count(").join('\n').toStdString();
        EXPECT_TRUE(articles.containing("count(").isEmpty()) << articles.containing("count(").join('\n').toStdString();
        // The grid has the count it was taken for: it stands on the last line.
        EXPECT_EQ(w.BevetData.rs().absolutePosition(), lines - 1);
        EXPECT_EQ(w.DBGrid1.view()->model()->rowCount(), lines);
        ui::Forms::clear();
    }
}
