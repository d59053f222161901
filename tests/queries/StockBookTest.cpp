// The stock window's figures as the database computes them, against hand-computed values.
#include "Database.h"
#include "StockBook.h"
#include "support/Warehouse.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace queries;
using engine::Value;

namespace {

// Two databases opened afresh by file name for every statement: betarol holds the article table
// Cikkszám, vixrakt holds the BEVET and KIVET movement lines that the stock figures sum.
class StockBookTest : public ::testing::Test {
protected:
    std::shared_ptr<engine::Database> betarol() { return engine::Database::open(QStringLiteral("betarol.mdb")); }
    std::shared_ptr<engine::Database> vixrakt() { return engine::Database::open(QStringLiteral("vixrakt.kmx")); }
    // An empty goods code is stored as Null, so an article can be given no goods code at all.
    void cikk(const QString& szam, const Value& nev, const Value& mennyiseg, const Value& netto, const Value& besz,
              const QString& arukod = {})
    {
        betarol()->execute(QStringLiteral("INSERT INTO [Cikkszám] ([cikkszám], [megnevezés], [MENNYISEG], [NETTO], "
                                          "[BESZNETTO], [ARUKOD]) VALUES (?, ?, ?, ?, ?, ?)"),
                           {Value(szam), nev, mennyiseg, netto, besz, arukod.isEmpty() ? Value::null() : Value(arukod)});
    }
    void sor(const QString& tabla, const QString& nev, const Value& mennyiseg, const Value& netto, const Value& besz,
             const QDateTime& mikor, const QString& arukod = QStringLiteral("A1"))
    {
        // Only BEVET dates its lines in BEDATUM; any other table name is dated in KIDATUM.
        const QString datum = tabla == QLatin1String("BEVET") ? QStringLiteral("BEDATUM") : QStringLiteral("KIDATUM");
        vixrakt()->execute(QStringLiteral("INSERT INTO [%1] (MEGNEVEZES, ARUKOD, MENNYISEG, NETTO, BESZERZAR, [%2]) "
                                          "VALUES (?, ?, ?, ?, ?, ?)").arg(tabla, datum),
                           {Value(nev), Value(arukod), mennyiseg, netto, besz, Value(mikor)});
    }
    Warehouse wh;
    // Two consecutive days, so a range can cover one day, both, or be given reversed.
    const QDate hetfo{2026, 3, 9};
    const QDate kedd{2026, 3, 10};
};

} // namespace

// On Tuesday the three lines at 00:00, 09:00 and 17:45 count and Monday's does not; the sums are
// quantity times price with a Null factor as zero: net 2*100 + 3*Null + Null*100 = 200, purchase
// 2*60 + 3*50 + Null*60 = 270, quantity 2 + 3 + Null = 5.
TEST_F(StockBookTest, DailySumsCountNullsAsZeroAndWholeDays)
{
    sor("BEVET", "Kábel", 2, 100, 60, QDateTime(kedd, QTime(0, 0)));
    sor("BEVET", "Kábel", 3, Value::null(), 50, QDateTime(kedd, QTime(17, 45)));   // a time of day on the day
    sor("BEVET", "Kábel", Value::null(), 100, 60, QDateTime(kedd, QTime(9, 0)));
    sor("BEVET", "Kábel", 5, 100, 60, QDateTime(hetfo, QTime(12, 0)));
    const Mozgas m = mozgas(*vixrakt(), "BEVET", napok("BEDATUM", kedd, kedd));
    EXPECT_EQ(m.sorok, 3);
    EXPECT_DOUBLE_EQ(m.netto, 200);
    EXPECT_DOUBLE_EQ(m.beszerzes, 270);
    EXPECT_DOUBLE_EQ(m.mennyiseg, 5);
    // A day without lines gives zero rows and a zero sum, not Null.
    const Mozgas ures = mozgas(*vixrakt(), "KIVET", napok("KIDATUM", kedd, kedd));
    EXPECT_EQ(ures.sorok, 0);
    EXPECT_EQ(ures.netto, 0);
}

// Profit is issued net value minus received purchase value over the days, each side summed on its
// own.
TEST_F(StockBookTest, ProfitAndTurnoverSumEachSideOnItsOwn)
{
    struct Case {
        const char* name;
        bool bevet, kivet;
        QDate tol, ig;
        double nyereseg;
    };
    sor("BEVET", "Kábel", 4, 0, 10, QDateTime(hetfo, QTime(8, 0)));    // purchase 40 on Monday
    sor("KIVET", "Kábel", 3, 30, 0, QDateTime(kedd, QTime(23, 0)));    // net 90 on Tuesday, late
    // Both days 90 - 40 = 50; Monday alone -40; Tuesday alone 90, the 23:00 issue still on its
    // day; a reversed range finds nothing and gives 0.
    const Case cases[] = {
        {"both days", true, true, hetfo, kedd, 50},
        {"receipts only", true, false, hetfo, hetfo, -40},
        {"issues only", false, true, kedd, kedd, 90},
        {"reversed range", false, false, kedd, hetfo, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(nyereseg(*vixrakt(), c.tol, c.ig), c.nyereseg) << c.name;
    sor("BEVET", "Kábel", 10, 0, 20, QDateTime(kedd, QTime(8, 0)));
    EXPECT_DOUBLE_EQ(nyereseg(*vixrakt(), kedd, kedd), 90 - 200) << "a loss is negative";

    // Issued on Tuesday minus received on Monday, and each day alone.
    EXPECT_DOUBLE_EQ(mennyisegForgalom(*vixrakt(), hetfo, kedd), 3 - 4);
    // Tuesday alone: 3 issued minus the 10 received by the line added above.
    EXPECT_DOUBLE_EQ(mennyisegForgalom(*vixrakt(), kedd, kedd), 3 - 10);
    // Nothing is issued on Monday, so only the 4 received is taken off.
    EXPECT_DOUBLE_EQ(mennyisegForgalom(*vixrakt(), hetfo, hetfo), -4);
}

// Stock figures of the article table itself, each a quantity times a price with Null as zero.
TEST_F(StockBookTest, StockFiguresOfTheArticleTable)
{
    cikk("1", Value("Zár"), 2, 100, 60);
    cikk("2", Value("Zár"), 3, 10, Value::null());
    cikk("3", Value("zár"), 100, 1, 1);        // another letter case: not the same description
    cikk("4", Value("Zár "), 100, 1, 1);       // a trailing blank: not the same either
    cikk("5", Value::null(), 0, 1, 1);
    cikk("6", Value("Ablak"), Value::null(), 5, 5);
    cikk("7", Value("Ajtó"), -1, 5, 5);
    // Articles 5 (zero) and 7 (minus one) are counted; article 6 with a Null stock is not.
    EXPECT_EQ(nullasKeszletSzama(*betarol()), 2) << "a Null stock is not zero stock, a negative one is";
    // Only the exact description matches, articles 1 and 2: quantity 2 + 3 = 5, net 2*100 + 3*10 =
    // 230, purchase 2*60 + 3*Null = 120.
    const Keszlet z = megnevezesKeszlete(*betarol(), "Zár");
    EXPECT_DOUBLE_EQ(z.mennyiseg, 5);
    EXPECT_DOUBLE_EQ(z.netto, 230);
    EXPECT_DOUBLE_EQ(z.beszerzes, 120);
    // All seven: quantity 2 + 3 + 100 + 100 + 0 + Null - 1 = 204; net 230 + 100 + 100 + 0 + Null*5
    // - 1*5.
    const Keszlet t = teljesKeszlet(*betarol());
    EXPECT_DOUBLE_EQ(t.mennyiseg, 204);
    EXPECT_DOUBLE_EQ(t.netto, 230 + 100 + 100 - 5);
}

// Articles 1 and 2 share code and description and fold into one line of 5 at net 230; the expected
// order puts the code-less Ablak first and, under B2, Kilincs before Zár.
TEST_F(StockBookTest, TheGoodsCodeStockHasOneLinePerCodeAndDescription)
{
    cikk("1", Value("Zár"), 2, 100, 0, "B2");
    cikk("2", Value("Zár"), 3, 10, 0, "B2");
    cikk("3", Value("Kilincs"), 1, 7, 0, "B2");
    cikk("4", Value("Ablak"), 4, 5, 0);
    const auto rows = arukodSzerintiKeszlet(*betarol());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].value("Árukód").isNullOrEmpty()) << "articles without a goods code come first";
    EXPECT_EQ(rows[1].value("Megnevezés").asText(), "Kilincs");
    EXPECT_EQ(rows[2].value("Mennyiség").asDouble(), 5);
    EXPECT_EQ(rows[2].value("NettóÁr").asDouble(), 230);
}

TEST_F(StockBookTest, AnEmptyGoodsCodeFindsTheLinesWithAnEmptyOne)
{
    // The update makes this first line's code Null before the second line is added, so the two
    // lines differ only in how their code is empty.
    sor("BEVET", "Kábel", 2, 1, 1, QDateTime(kedd, QTime()), QString());
    vixrakt()->execute("UPDATE BEVET SET ARUKOD = Null");
    sor("BEVET", "Kábel", 3, 1, 1, QDateTime(kedd, QTime()), QString());
    // Only the second line's 3 is found: the Null code does not match the empty one.
    EXPECT_DOUBLE_EQ(mozgas(*vixrakt(), "BEVET", mezoEgyenlo("ARUKOD", QString())).mennyiseg, 3);
    // This comparison ignores letter case, finding both lines for 2 + 3 = 5, unlike the
    // description stock above, where zár is not Zár.
    EXPECT_DOUBLE_EQ(mozgas(*vixrakt(), "BEVET", mezoEgyenlo("MEGNEVEZES", QStringLiteral("kábel"))).mennyiseg, 5);
}
