// The inventory snapshot's book stock where a receipt group has no unit or no VAT rate: the issues
// without them are taken off that group, and no other group's.
#include "LeltarFixture.h"
#include "LeltarKeszlet.h"

namespace {

class LeltarKeszletNullTest : public LeltarFixture {
protected:
    static void line(const char* table, const QString& nev, const Value& me, const Value& afa, double menny)
    {
        insert(QString::fromLatin1(table), {{"MEGNEVEZES", nev}, {"MENNY_EGYS", me}, {"AFA", afa}, {"NETTO", 10.0},
                                            {"MENNYISEG", menny}, {table[0] == 'B' ? "BEDATUM" : "KIDATUM", Value(QDate::currentDate())}});
    }
    static double bookStock(const QString& nev, const Value& me)
    {
        return stored(QStringLiteral("SELECT K FROM LELTAR WHERE NEV = ? AND ME IS ?"), {Value(nev), me}).asDouble();
    }
};

} // namespace

TEST_F(LeltarKeszletNullTest, IssuesWithoutAUnitOrVatRateReduceTheGroupWithoutThem)
{
    const Value nincs = Value::null();
    struct Case {
        const char* nev;
        Value me, afa;
        double kapott, kiadott, keszlet;
    };
    const Case cases[] = {
        {"Tömítés", nincs, Value(27), 6, 2, 4},
        {"Alátét", nincs, nincs, 6, 2, 4},
        {"Rugó", Value("db"), nincs, 6, 2, 4},
    };
    for (const Case& c : cases) {
        line("BEVET", QString::fromUtf8(c.nev), c.me, c.afa, c.kapott);
        line("KIVET", QString::fromUtf8(c.nev), c.me, c.afa, c.kiadott);
    }
    // A group with a unit beside the one without: each keeps its own issues.
    line("BEVET", QString::fromUtf8("Tömítés"), Value("db"), Value(27), 10);
    line("KIVET", QString::fromUtf8("Tömítés"), Value("db"), Value(27), 1);

    EXPECT_EQ(queries::LeltarFelvetel(*vixrakt()), 4);
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(bookStock(QString::fromUtf8(c.nev), c.me), c.keszlet) << c.nev;
    EXPECT_DOUBLE_EQ(bookStock(QString::fromUtf8("Tömítés"), Value("db")), 9.0);
}
