// An issue or a manufacturing run changes every stock it touches, the product's and each
// component's, by exactly its quantity as the windows show them, or it is refused naming the
// figures and writes nothing: no line, no component lowered, no line marked stocked.
#include "GyartasFormX.h"
#include "IssueBook.h"
#include "IssueFixture.h"
#include "support/DamagedPage.h"
#include "support/OddNumbers.h"

using engine::Value;

namespace {

// Fixture whose helpers snapshot both files as raw bytes and overwrite an article's stock
// directly. Each case can start from chosen figures, and a refusal can be checked as leaving every
// byte as it was.
class ExactRuns : public IssueFixture {
protected:
    static QByteArray files()
    {
        return support::bytesOf(QStringLiteral("betarol.mdb")) + support::bytesOf(QStringLiteral("vixrakt.kmx"));
    }
    static void setStock(const char* article, double stock)
    {
        db("betarol.mdb")->execute(QStringLiteral("UPDATE Cikkszám SET MENNYISEG = ? WHERE cikkszám = ?"),
                                   {Value(stock), Value(article)});
    }
};

// The double nearest 1e30, written out in full. A stock of 1e30 appears this way in a refusal,
// both as the figure before and as the figure the stock would become.
const QString kTooLarge = QStringLiteral("1000000000000000019884624838656");

} // namespace

TEST_F(ExactRuns, ARunIsMadeOnlyWhereEveryStockMovesByExactlyItsQuantity)
{
    addArticle("LIFT", QStringLiteral("Lift"), 0.0);
    addComponent("A", "LIFT", 1.0, 0.0);
    addComponent("B", "LIFT", 0.0, 0.0);   // a need of nothing: its stock stays
    struct Case {
        double lift, a, quantity;
        QString refusal;   // empty: made
    };
    // In the second case 10 − 5e-16 rounds back to 10 in a double, so A would not move and the run
    // is refused. In the third, 1e30 − 5 likewise rounds back to 1e30.
    const Case cases[] = {
        // The components go first: the product's refusal takes back what they were lowered by.
        {1e30, 10, 5, support::stockChangeMessage("LIFT", kTooLarge, "+5", "1000000000000000019884624838661", kTooLarge)},
        {1, 10, 5e-16, support::stockChangeMessage("A", "10", "-0,000000000000001", "9,999999999999999", "10")},
        {1, 1e30, 5, support::stockChangeMessage("A", kTooLarge, "-5", "1000000000000000019884624838651", kTooLarge)},
        {0, 1, 0.3, {}},   // 1 − 0,3 in binary fractions, shown as 0,7
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal.toStdString());
        setStock("LIFT", c.lift);
        setStock("A", c.a);
        // The byte snapshot is taken after the stocks are set, so only the run itself is judged
        // against it.
        const QByteArray before = files();
        const int linesBefore = rows("vixrakt.kmx", "BEVET") + rows("vixrakt.kmx", "KIVET");
        try {
            // A made run must return Stocked, and a refused one throws DbError into the catch, so
            // each case is checked down one branch only.
            EXPECT_EQ(issues::manufacture(db("vixrakt.kmx"), db("betarol.mdb"), "LIFT", c.quantity).result,
                      issues::StockResult::Stocked);
            EXPECT_TRUE(c.refusal.isEmpty()) << "made";
            // Exact equality rather than DOUBLE_EQ: the stored stock must be precisely the plain
            // sum or difference of the figures.
            EXPECT_EQ(stockOf("LIFT"), c.lift + c.quantity);
            EXPECT_EQ(stockOf("A"), c.a - c.quantity);
            // Three new lines: one issue line each for A and B (B's at a need of nothing) and the
            // product's receipt line.
            EXPECT_EQ(rows("vixrakt.kmx", "BEVET") + rows("vixrakt.kmx", "KIVET"), linesBefore + 3);
        } catch (const engine::DbError& e) {
            EXPECT_EQ(e.message(), c.refusal);
            EXPECT_TRUE(e.lasting()) << "trying again cannot help";
            EXPECT_TRUE(files() == before) << "a refused run wrote into the files";
        }
    }
}

// The same refusal through the window. With seven components of need 1 and stock 10, 10 − 5e-16
// stays 10, so the message names A and no line is written.
TEST_F(ExactRuns, TheManufacturingWindowSaysWhyAndWritesNoLine)
{
    Module1::TablakCsatolasa();
    addArticle("LIFT", QStringLiteral("Lift"), 1.0);
    for (const char* c : {"A", "B", "C", "D", "E", "F", "G"})
        addComponent(c, "LIFT", 1.0, 10.0);
    GyartasFormX& w = GyartasFormX::instance();
    w.showModal();
    ASSERT_TRUE(w.KesztermekData.rs().findFirst({{QStringLiteral("cikkszám"), engine::Compare::Equal, Value("LIFT")}}));
    w.DBGrid1_Click();
    w.Text1.setText(QStringLiteral("0,0000000000000005"));
    const QByteArray before = files();
    dialogs.clearRecord();
    // The confirmation is scripted to Yes so the run actually reaches the stock change before it
    // is refused.
    dialogs.answer(ui::Answer::Yes, QStringLiteral("Gyártás! Leemelhető az alapanyag készlete és a késztermék bevételezhető?"));
    w.Command1_Click();

    EXPECT_EQ(dialogs.lastMessage().text,
              support::stockChangeMessage("A", "10", "-0,000000000000001", "9,999999999999999", "10"));
    EXPECT_EQ(rows("vixrakt.kmx", "BEVET") + rows("vixrakt.kmx", "KIVET"), 0);
    EXPECT_TRUE(files() == before);
}

// An issue out of a stock of 1e30: lowering it by 5 cannot change the double, so stocking is
// refused and the line stays unticked.
TEST_F(ExactRuns, AnIssueOutOfAStockBeyondTheRangeIsRefusedAndTheLineStaysOpen)
{
    addArticle("C1", QStringLiteral("Csavar"), 1e30);
    addOpenIssue("C1", 5);
    issues::Stocking s;
    s.lineRowid = issueRowid(0);
    s.quantity = 5;
    s.szamlazva = QStringLiteral("N");
    const QByteArray before = files();
    try {
        issues::stockIssueLine(db("vixrakt.kmx"), db("betarol.mdb"), s);
        ADD_FAILURE() << "stocked out";
    } catch (const engine::DbError& e) {
        EXPECT_EQ(e.message(), support::stockChangeMessage("C1", kTooLarge, "-5", "1000000000000000019884624838651", kTooLarge));
    }
    EXPECT_TRUE(files() == before);
    EXPECT_FALSE(issueField(0, QStringLiteral("Készletezve")).asBool());
}
