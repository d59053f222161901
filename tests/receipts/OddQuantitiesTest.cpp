// Receipt quantities that change no stock a person can see, or that no number holds exactly: the
// receipt window and the receipt book refuse them alike, whoever calls the book, and nothing is
// written; ordinary quantities are still stocked.
#include "ReceiptBook.h"
#include "ReceiptFixture.h"
#include "UjVixFormX.h"
#include "support/OddNumbers.h"

using engine::Value;
using support::OddNumber;

namespace {

const QString kZero = QStringLiteral("Nulla a mennyiség, nem lehet készletezni!");

// Starts with C1 at 144, so a small enough quantity can disappear when it is added to a whole
// stock.
class OddReceiptQuantities : public ReceiptFixture {
protected:
    void SetUp() override
    {
        ReceiptFixture::SetUp();
        addArticle("C1", QStringLiteral("Csavar M8"), 144.0);
    }
    // Counts BEVET lines whose Készletezve is true. Both tests expect 2 after the whole odd-number
    // list, so exactly two of its quantities must be stocked.
    static int stockedLines()
    {
        return int(stored("vixrakt.kmx", QStringLiteral("select count(*) from BEVET where [Készletezve] = True")).asInt());
    }
};

} // namespace

TEST_F(OddReceiptQuantities, TheWindowStocksOnlyAQuantityShownAboveZeroAndHeldExactly)
{
    // The window is reopened for each number, and the stock read before it is the baseline, so
    // earlier stockings do not upset the comparison.
    for (const OddNumber& n : support::oddNumbers()) {
        SCOPED_TRACE(n.typed);
        const double before = stockOf("C1");
        Module1::UjAdatMod = 1;
        UjVixFormX& w = UjVixFormX::instance();
        w.showModal();
        ASSERT_TRUE(w.AruData.rs().findFirst({{QStringLiteral("cikkszám"), engine::Compare::Equal, Value("C1")}}));
        w.DBGrid2_DblClick();
        w.Text5.setText(QString::fromLatin1(n.typed));
        dialogs.clearRecord();
        dialogs.answer(ui::Answer::Yes, QStringLiteral("Készletezi az adatot?"));
        w.Command1_Click();

        // An empty refusal means the quantity is acceptable on its own. lostOnAWholeStock marks
        // one that would still vanish when added to the stock, and the book refuses it with a
        // stock-change message.
        const QString refusal = support::quantityRefusal(n, kZero, QStringLiteral("Mennyiség"));
        if (refusal.isEmpty() && !n.lostOnAWholeStock) {
            EXPECT_EQ(stockOf("C1"), before + n.value);
            EXPECT_TRUE(w.Check1.isChecked());
        } else {
            // Two messages: the confirmation and one refusal, with nothing written in between.
            ASSERT_EQ(dialogs.messageCount(), 2);
            if (n.lostOnAWholeStock)
                EXPECT_TRUE(dialogs.lastMessage().text.startsWith(support::stockChangeMessageStart("C1")))
                    << dialogs.lastMessage().text.toStdString();
            else
                EXPECT_EQ(dialogs.lastMessage().text, refusal);
            EXPECT_EQ(stockOf("C1"), before);
            EXPECT_FALSE(w.Check1.isChecked());
        }
        ui::Forms::clear();
    }
    EXPECT_EQ(stockedLines(), 2);
}

TEST_F(OddReceiptQuantities, TheBookRefusesWhatTheWindowRefusesWhoeverCallsIt)
{
    const qint64 article = stored("betarol.mdb", QStringLiteral("select rowid from Cikkszám where cikkszám = 'C1'")).asInt();
    for (const OddNumber& n : support::oddNumbers()) {
        SCOPED_TRACE(n.typed);
        // A new line is added for each number, so lines pile up; only the stocked ones count at
        // the end.
        addLine({{QStringLiteral("Cikkszám"), "C1"}, {"MENNYISEG", n.value}});
        const qint64 line = stored("vixrakt.kmx", QStringLiteral("select max(rowid) from BEVET")).asInt();
        const double before = stockOf("C1");
        const QString refusal = support::quantityRefusal(n, kZero, QStringLiteral("Mennyiség"));
        try {
            EXPECT_EQ(receipts::stockReceiptLine(db("vixrakt.kmx"), db("betarol.mdb"), line, article, "C1", n.value),
                      receipts::StockResult::Stocked);
            // Reaching this point means the book stocked the line, which is only right for a
            // quantity with no expected refusal.
            EXPECT_TRUE(refusal.isEmpty() && !n.lostOnAWholeStock) << "stocked";
            EXPECT_EQ(stockOf("C1"), before + n.value);
        } catch (const engine::DbError& e) {
            if (n.lostOnAWholeStock)
                EXPECT_TRUE(e.message().startsWith(support::stockChangeMessageStart("C1"))) << e.message().toStdString();
            else
                EXPECT_EQ(e.message(), refusal);
            EXPECT_TRUE(e.lasting()) << "trying again cannot help";
            EXPECT_EQ(stockOf("C1"), before);
        }
    }
    // Same count as the window test: the book and the window accept the same two quantities.
    EXPECT_EQ(stockedLines(), 2);
}

TEST_F(OddReceiptQuantities, ExitDeletesAnUnstockedLineWhoseQuantityIsShownAsZeroAsItDoesOneOfZero)
{
    Module1::UjAdatMod = 1;
    UjVixFormX& w = UjVixFormX::instance();
    w.showModal();
    // 1e-16 is shown as zero, so at exit it is treated like a quantity of 0: refused with the zero
    // message, then the line is deleted.
    w.Text5.setText(QStringLiteral("0,0000000000000001"));
    dialogs.clearRecord();
    dialogs.answer(ui::Answer::Yes, QStringLiteral("Készletezi az adatot?"));
    w.Kilepes_Click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList({QStringLiteral("Készletezi az adatot?"), kZero,
                                                   QStringLiteral("Az adat törölve, mert nem volt mennyiség megadva!")}));
    // The unstocked line is gone and the stock of 144 is untouched.
    EXPECT_EQ(rows("vixrakt.kmx", "BEVET"), 0);
    EXPECT_EQ(stockOf("C1"), 144.0);
}
