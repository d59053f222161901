// Figures beyond what a number holds exactly in the issue and the manufacturing windows: a stored
// quantity or price is not stocked out, a typed run quantity is not made. The window names the box,
// and no stock or line changes.
#include "Format.h"
#include "GyartasFormX.h"
#include "IssueFixture.h"
#include "KivetFormX.h"
#include "support/OddNumbers.h"

using engine::Value;

TEST_F(IssueFixture, AStoredFigureBeyondWhatANumberHoldsExactlyIsNotStockedOut)
{
    addCustomer(QStringLiteral("Vevő Kft."));
    addArticle("C1", QStringLiteral("Csavar"), 12.0);
    // Lines written by another program or kept from an old file.
    struct Case {
        double quantity, price;
        QString box;
    };
    const Case cases[] = {
        {1e30, 300, QStringLiteral("Kivétel")},
        {2000000000000.5, 300, QStringLiteral("Kivétel")},
        {2, 1e30, QStringLiteral("Nettó eladási ára")},
    };
    addOpenIssue("C1", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        db("vixrakt.kmx")->execute(QStringLiteral("UPDATE KIVET SET MENNYISEG = ?, NETTO = ?"), {Value(c.quantity), Value(c.price)});
        Module1::UjAdatMod = 0;
        KivetFormX& w = KivetFormX::instance();
        w.showModal();
        w.Command1->setEnabled(true);
        dialogs.clearRecord();
        w.Command1_Click();

        ASSERT_EQ(dialogs.messageCount(), 1);
        EXPECT_EQ(dialogs.lastMessage().text, support::rangeMessage(c.box));
        EXPECT_EQ(stockOf("C1"), 12.0);
        EXPECT_FALSE(stored("vixrakt.kmx", "select [Készletezve] from KIVET").asBool());
        EXPECT_EQ(Module1::KiadottMennyiseg, 0);
        ui::Forms::clear();
    }
}

TEST_F(IssueFixture, ARunQuantityBeyondWhatANumberHoldsExactlyIsNotMade)
{
    Module1::TablakCsatolasa();
    addArticle("LIFT", QStringLiteral("Lift"), 1.0);
    addComponent("A", "LIFT", 0.0, 8.0);   // a need of nothing: only the range stops the run
    GyartasFormX& w = GyartasFormX::instance();
    w.showModal();
    ASSERT_TRUE(w.KesztermekData.rs().findFirst({{QStringLiteral("cikkszám"), engine::Compare::Equal, Value("LIFT")}}));
    w.DBGrid1_Click();
    for (const char* q : {"123456789012345678901234567890", "1000000000000,5"}) {
        SCOPED_TRACE(q);
        w.Text1.setText(QString::fromLatin1(q));
        dialogs.clearRecord();
        w.Command1_Click();

        ASSERT_EQ(dialogs.messageCount(), 1);
        EXPECT_EQ(dialogs.lastMessage().text, support::rangeMessage(QStringLiteral("Gyártandó mennyiség")));
        EXPECT_EQ(stockOf("LIFT"), 1.0);
        EXPECT_EQ(stockOf("A"), 8.0);
        EXPECT_EQ(rows("vixrakt.kmx", "BEVET") + rows("vixrakt.kmx", "KIVET"), 0);
    }
}
