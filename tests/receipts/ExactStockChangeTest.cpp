// A receipt changes the stored stock by exactly its quantity as the windows show both, or it is
// refused naming the figures, and nothing is written: a stock kept beyond the range from an old
// file swallows a receipt, a quantity finer than the stock shows moves it by another figure.
// Figures that only a binary fraction stores are taken as they are shown.
#include "ReceiptBook.h"
#include "ReceiptFixture.h"
#include "UjVixFormX.h"
#include "support/DamagedPage.h"
#include "support/OddNumbers.h"

using engine::Value;
using ui::Answer;

namespace {

// Each test starts with article C1 at a stock of 0. The helpers set that stock directly and take
// snapshots of both files, so a refused stocking can be checked to have written nothing.
class ExactReceipts : public ReceiptFixture {
protected:
    void SetUp() override
    {
        ReceiptFixture::SetUp();
        addArticle("C1", QStringLiteral("Csavar M8"), 0.0);
    }
    // Writes the figure straight into betarol.mdb without the receipt book, so a case can start
    // from a stock that no receipt could have produced, such as 1e30.
    static void setStock(double stock)
    {
        db("betarol.mdb")->execute(QStringLiteral("UPDATE Cikkszám SET MENNYISEG = ? WHERE cikkszám = 'C1'"), {Value(stock)});
    }
    // Joins the raw bytes of betarol.mdb and vixrakt.kmx into one snapshot. Comparing two
    // snapshots byte for byte catches any write into either file, even one that leaves the row
    // values as they were.
    static QByteArray files()
    {
        return support::bytesOf(QStringLiteral("betarol.mdb")) + support::bytesOf(QStringLiteral("vixrakt.kmx"));
    }
};

// The full decimal value of the double nearest 1e30, which is how a stock of 1e30 appears in the
// messages below. Doubles near 1e30 lie far more than 5 apart, so 1e30 + 5 is that same double
// again.
const QString kTooLarge = QStringLiteral("1000000000000000019884624838656");

} // namespace

TEST_F(ExactReceipts, TheBookRefusesAStockingThatWouldNotMoveTheStockByExactlyItsQuantity)
{
    const qint64 article = stored("betarol.mdb", QStringLiteral("select rowid from Cikkszám where cikkszám = 'C1'")).asInt();
    struct Case {
        double stock, quantity;
        QString refusal;   // empty: stocked
    };
    // Traced: 1e30 + 5 stays 1e30, so the shown sum ending in 661 is never reached and the
    // stocking is refused. Above 2^53 doubles are 2 apart, so 1e16 + 1 rounds back to 1e16. Near
    // 1e15 they are 0.125 apart, so + 1 is exact. 1 + 5e-16 shows the quantity as
    // +0,000000000000001 while the stored sum still shows 1.
    const Case cases[] = {
        {1e30, 5, support::stockChangeMessage("C1", kTooLarge, "+5", "1000000000000000019884624838661", kTooLarge)},
        {1, 5e-16, support::stockChangeMessage("C1", "1", "+0,000000000000001", "1,000000000000001", "1")},
        {1, 1e-15, support::stockChangeMessage("C1", "1", "+0,000000000000001", "1,000000000000001", "1")},
        {1e16, 1, support::stockChangeMessage("C1", "10000000000000000", "+1", "10000000000000001", "10000000000000000")},
        {0, 5e-16, {}},                    // shown as 0, then as 0,000000000000001: moved by what is shown
        {0.1, 0.2, {}},                    // 0,30000000000000004 stored, 0,3 shown
        {123456789012.345, 0.001, {}},     // 123456789012,346 shown, whatever the last bits
        {1e15, 1, {}},
    };
    for (const Case& c : cases) {
        // std::to_string prints six decimals, so the tiny quantities all read 0.000000 in the
        // trace; the stock part tells those cases apart.
        SCOPED_TRACE(std::to_string(c.stock) + " + " + std::to_string(c.quantity));
        setStock(c.stock);
        addLine({{QStringLiteral("Cikkszám"), "C1"}, {"MENNYISEG", c.quantity}});
        const qint64 line = stored("vixrakt.kmx", QStringLiteral("select max(rowid) from BEVET")).asInt();
        const QByteArray before = files();
        try {
            // The book either returns Stocked or throws DbError. Both branches check the case, so
            // a wrong acceptance and a wrong refusal both fail.
            EXPECT_EQ(receipts::stockReceiptLine(db("vixrakt.kmx"), db("betarol.mdb"), line, article, "C1", c.quantity),
                      receipts::StockResult::Stocked);
            EXPECT_TRUE(c.refusal.isEmpty()) << "stocked";
            // Exact comparison with the same double sum the book is expected to store, so no
            // rounding is allowed.
            EXPECT_EQ(stockOf("C1"), c.stock + c.quantity);
        } catch (const engine::DbError& e) {
            EXPECT_EQ(e.message(), c.refusal);
            EXPECT_TRUE(e.lasting()) << "trying again cannot help";
            // A refusal must come before any write, also into betarol.mdb; the line's own row in
            // vixrakt.kmx counts as well.
            EXPECT_TRUE(files() == before) << "a refused stocking wrote into the files";
            EXPECT_EQ(stockOf("C1"), c.stock);
        }
    }
}

TEST_F(ExactReceipts, TheWindowSaysWhyTheStockWouldNotTakeTheReceipt)
{
    setStock(1e30);
    // The same mode the other stocking tests use, with the article grid reachable.
    Module1::UjAdatMod = 1;
    UjVixFormX& w = UjVixFormX::instance();
    w.showModal();
    ASSERT_TRUE(w.AruData.rs().findFirst({{QStringLiteral("cikkszám"), engine::Compare::Equal, Value("C1")}}));
    // Double-clicking the found article takes it into the line, and Text5 then holds the typed
    // quantity.
    w.DBGrid2_DblClick();
    w.Text5.setText(QStringLiteral("5"));
    dialogs.clearRecord();
    // The answer to the confirmation is given in advance, so Command1_Click runs straight through
    // to the book.
    dialogs.answer(Answer::Yes, QStringLiteral("Készletezi az adatot?"));
    w.Command1_Click();

    // Exactly two messages: the confirmation, then the book's refusal word for word, with no
    // success message after it.
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList({QStringLiteral("Készletezi az adatot?"),
                           support::stockChangeMessage("C1", kTooLarge, "+5", "1000000000000000019884624838661", kTooLarge)}));
    EXPECT_FALSE(w.Check1.isChecked());
    // The newest BEVET line stays unticked in the file as well as on the screen.
    EXPECT_FALSE(stored("vixrakt.kmx", QStringLiteral("select [Készletezve] from BEVET order by rowid desc")).asBool());
    EXPECT_EQ(stockOf("C1"), 1e30);
}

TEST_F(ExactReceipts, ATextThatIsNoNumberOrAFigureBelowZeroGetsTheWindowsOwnWords)
{
    const QString box = QStringLiteral("Mennyiség");
    const QString zero = QStringLiteral("Nulla a mennyiség, nem lehet készletezni!");
    const struct {
        const char* typed;
        QString refusal;
    } typed[] = {
        {"NaN", zero},
        {"inf", zero},
        {"1.5", zero},   // a point is no decimal separator here
        {"-5", zero},
        {"-0", zero},
        {"-1E+30", zero},   // below zero, however far
    };
    // Every typed text, even inf and NaN, draws the window's zero message; the stock stays 0
    // because nothing is stocked in between.
    for (const auto& [text, refusal] : typed) {
        SCOPED_TRACE(text);
        Module1::UjAdatMod = 1;
        UjVixFormX& w = UjVixFormX::instance();
        w.showModal();
        ASSERT_TRUE(w.AruData.rs().findFirst({{QStringLiteral("cikkszám"), engine::Compare::Equal, Value("C1")}}));
        w.DBGrid2_DblClick();
        w.Text5.setText(QString::fromLatin1(text));
        dialogs.clearRecord();
        dialogs.answer(Answer::Yes, QStringLiteral("Készletezi az adatot?"));
        w.Command1_Click();
        EXPECT_EQ(dialogs.lastMessage().text, refusal);
        EXPECT_FALSE(w.Check1.isChecked());
        EXPECT_EQ(stockOf("C1"), 0.0);
        // Clearing the forms makes the next pass open a fresh window instance.
        ui::Forms::clear();
    }

    // The same figures handed to the book by a caller.
    const qint64 article = stored("betarol.mdb", QStringLiteral("select rowid from Cikkszám where cikkszám = 'C1'")).asInt();
    // One line serves every handed figure, because each of them is refused and the line is never
    // ticked.
    addLine({{QStringLiteral("Cikkszám"), "C1"}});
    const qint64 line = stored("vixrakt.kmx", QStringLiteral("select max(rowid) from BEVET")).asInt();
    const struct {
        double quantity;
        QString refusal;
    } handed[] = {
        {std::numeric_limits<double>::quiet_NaN(), zero},
        {std::numeric_limits<double>::infinity(), support::rangeMessage(box)},
        {-std::numeric_limits<double>::infinity(), zero},
        {-5, zero},
    };
    for (const auto& [quantity, refusal] : handed) {
        SCOPED_TRACE(quantity);
        try {
            receipts::stockReceiptLine(db("vixrakt.kmx"), db("betarol.mdb"), line, article, "C1", quantity);
            ADD_FAILURE() << "stocked";
        } catch (const engine::DbError& e) {
            EXPECT_EQ(e.message(), refusal);
        }
        EXPECT_EQ(stockOf("C1"), 0.0);
    }
}
