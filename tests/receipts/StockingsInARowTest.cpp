// Stockings one after another on one workstation, with the files held open as the receipt window
// holds them, so that each runs on the connection kept from the one before: each adds exactly its
// quantity to what the file holds at that moment, whatever other workstations and this
// workstation's own windows wrote between them; one that ends without a change, or is refused half
// way, writes nothing and leaves the next one free to go.
#include "ReceiptBook.h"
#include "ReceiptFixture.h"
#include "support/DamagedPage.h"

using engine::Value;
using receipts::StockResult;

namespace {

class StockingsInARow : public ReceiptFixture {};

} // namespace

TEST_F(StockingsInARow, EachAddsToWhatTheFileHoldsThenAndOneRefusedHalfWayWritesNothing)
{
    addArticle("C1", QStringLiteral("Csavar M8"), 10.0);
    for (int i = 0; i < 3; ++i) addLine({{QStringLiteral("Cikkszám"), "C1"}, {"MENNYISEG", 1.0}});
    auto vixrakt = db("vixrakt.kmx");
    auto betarol = db("betarol.mdb");
    const qint64 article = stored("betarol.mdb", QStringLiteral("select rowid from Cikkszám where cikkszám = 'C1'")).asInt();
    const auto line = [](int i) {
        return stored("vixrakt.kmx", QStringLiteral("select rowid from BEVET order by rowid limit 1 offset ?"), {Value(i)}).asInt();
    };
    const auto stock = [&](int i, double quantity) {
        return receipts::stockReceiptLine(vixrakt, betarol, line(i), article, "C1", quantity);
    };
    const auto files = [] { return support::bytesOf(QStringLiteral("betarol.mdb")) + support::bytesOf(QStringLiteral("vixrakt.kmx")); };

    EXPECT_EQ(stock(0, 2), StockResult::Stocked);
    // Between two stockings another workstation raises the stock, and this workstation's own
    // receipt window appends a line.
    engine::Database::openIsolated("betarol.mdb")->execute(QStringLiteral("UPDATE Cikkszám SET MENNYISEG = MENNYISEG + 100"));
    vixrakt->execute(QStringLiteral("INSERT INTO BEVET (Cikkszám, MENNYISEG) VALUES ('C1', 7)"));
    EXPECT_EQ(stock(1, 3), StockResult::Stocked);
    EXPECT_DOUBLE_EQ(stockOf("C1"), 115.0);

    // A line stocked already: the stocking ends without a change.
    QByteArray before = files();
    EXPECT_EQ(stock(0, 2), StockResult::AlreadyStocked);
    EXPECT_TRUE(files() == before) << "a stocking that changed nothing wrote into the files";

    // Refused half way: the stock is found too large to move by exactly the quantity after the line
    // was ticked and the stock raised.
    betarol->execute(QStringLiteral("UPDATE Cikkszám SET MENNYISEG = 1e30"));
    before = files();
    EXPECT_THROW(stock(2, 5), engine::DbError);
    EXPECT_TRUE(files() == before) << "a refused stocking wrote into the files";

    betarol->execute(QStringLiteral("UPDATE Cikkszám SET MENNYISEG = 115"));
    EXPECT_EQ(stock(2, 5), StockResult::Stocked);
    EXPECT_EQ(stock(3, 7), StockResult::Stocked);
    EXPECT_DOUBLE_EQ(stockOf("C1"), 127.0);
    EXPECT_EQ(column("vixrakt.kmx", QStringLiteral("select Készletezve from BEVET order by rowid")),
              QStringList({"Igaz", "Igaz", "Igaz", "Igaz"}));
}
