// Issue and manufacturing quantities that change no stock a person can see, or that no number
// holds exactly: the issue and manufacturing windows and the issue book refuse them alike,
// whoever calls the book, and no stock or line is written; ordinary quantities still go through.
#include "GyartasFormX.h"
#include "IssueBook.h"
#include "IssueFixture.h"
#include "KivetFormX.h"
#include "support/OddNumbers.h"

using engine::Value;
using support::OddNumber;

namespace {

// support::quantityRefusal builds the expected refusal from one of these texts and a field label,
// and gives an empty string when the quantity should pass.
const QString kNoIssueQuantity = QStringLiteral("Adja meg a kivét mennyiségét!");
const QString kNoRunQuantity = QStringLiteral("Nem adott meg mennyiséget a gyártáshoz!");

class OddIssueQuantities : public IssueFixture {
protected:
    // Counts receipt and issue lines together; an accepted manufacturing run raises the total by
    // two.
    static int lines() { return rows("vixrakt.kmx", "BEVET") + rows("vixrakt.kmx", "KIVET"); }
    // Reads the stocked flag of the one issue line that addOpenIssue created.
    static bool lineStocked() { return stored("vixrakt.kmx", QStringLiteral("select [Készletezve] from KIVET")).asBool(); }
    // One unstocked issue line of C1, whose stock is 12 again.
    static void freshLine()
    {
        // Resets between cases so each odd number starts from the same unstocked line and a stock
        // of 12; otherwise an accepted case would leave the line stocked for the next one.
        db("vixrakt.kmx")->execute(QStringLiteral("UPDATE KIVET SET [Készletezve] = False, MENNYISEG = 0"));
        db("betarol.mdb")->execute(QStringLiteral("UPDATE Cikkszám SET MENNYISEG = 12 WHERE cikkszám = 'C1'"));
    }
    // A lift of one component A, one of it to a lift.
    static void lift()
    {
        // Attaches the tables first, then adds a lift article and its single component A.
        Module1::TablakCsatolasa();
        addArticle("LIFT", QStringLiteral("Lift"), 1.0);
        addComponent("A", "LIFT", 1.0, 10.0);
    }
};

} // namespace

TEST_F(OddIssueQuantities, TheIssueWindowStocksOutOnlyAQuantityShownAboveZeroAndHeldExactly)
{
    addCustomer(QStringLiteral("Vevő Kft."));
    addArticle("C1", QStringLiteral("Csavar"), 12.0);
    addOpenIssue("C1", 0);
    // Each entry carries the text as typed, its value, and whether the quantity vanishes when
    // applied to a whole stock; every entry is tried on a freshly shown window.
    for (const OddNumber& n : support::oddNumbers()) {
        SCOPED_TRACE(n.typed);
        freshLine();
        Module1::UjAdatMod = 0;
        KivetFormX& w = KivetFormX::instance();
        w.showModal();
        // Command1 is enabled by hand so the click reaches the quantity check whatever state the
        // window left the button in.
        w.Command1->setEnabled(true);
        w.Text2.setText(QString::fromLatin1(n.typed));
        dialogs.clearRecord();
        w.Command1_Click();

        const QString refusal = support::quantityRefusal(n, kNoIssueQuantity, QStringLiteral("Kivétel"));
        // A quantity is accepted only when no refusal is expected and it still changes a stock of
        // 12; the stock then drops by exactly the value, so 2.5 would leave 9.5, and no message
        // appears.
        if (refusal.isEmpty() && !n.lostOnAWholeStock) {
            EXPECT_EQ(dialogs.messageCount(), 0);
            EXPECT_EQ(stockOf("C1"), 12 - n.value);
            EXPECT_TRUE(lineStocked());
        } else {
            ASSERT_EQ(dialogs.messageCount(), 1);
            // A quantity that vanishes on the whole stock passes the input check but is stopped
            // where the stock would change, so the message starts with the stock-change text for
            // C1.
            if (n.lostOnAWholeStock)
                EXPECT_TRUE(dialogs.lastMessage().text.startsWith(support::stockChangeMessageStart("C1")))
                    << dialogs.lastMessage().text.toStdString();
            else
                EXPECT_EQ(dialogs.lastMessage().text, refusal);
            EXPECT_EQ(stockOf("C1"), 12.0);
            EXPECT_FALSE(lineStocked());
        }
        ui::Forms::clear();
    }
}

TEST_F(OddIssueQuantities, TheIssueBookRefusesWhatTheWindowRefusesWhoeverCallsIt)
{
    addArticle("C1", QStringLiteral("Csavar"), 12.0);
    addOpenIssue("C1", 0);
    for (const OddNumber& n : support::oddNumbers()) {
        SCOPED_TRACE(n.typed);
        freshLine();
        issues::Stocking s;
        // The request names the line by rowid and carries the raw value, bypassing the window's
        // text parsing, so the book's own checks are the ones tested.
        s.lineRowid = issueRowid(0);
        s.quantity = n.value;
        s.szamlazva = QStringLiteral("N");
        const QString refusal = support::quantityRefusal(n, kNoIssueQuantity, QStringLiteral("Kivétel"));
        // Either the call succeeds and must have been expected to, or it throws a DbError whose
        // message matches the window's refusal.
        try {
            EXPECT_EQ(issues::stockIssueLine(db("vixrakt.kmx"), db("betarol.mdb"), s).result, issues::StockResult::Stocked);
            EXPECT_TRUE(refusal.isEmpty() && !n.lostOnAWholeStock) << "stocked out";
            EXPECT_EQ(stockOf("C1"), 12 - n.value);
        } catch (const engine::DbError& e) {
            if (n.lostOnAWholeStock)
                EXPECT_TRUE(e.message().startsWith(support::stockChangeMessageStart("C1"))) << e.message().toStdString();
            else
                EXPECT_EQ(e.message(), refusal);
            EXPECT_TRUE(e.lasting()) << "trying again cannot help";
            // A refusal must leave the stock at 12 and the line unstocked, so nothing was written
            // before the check failed.
            EXPECT_EQ(stockOf("C1"), 12.0);
            EXPECT_FALSE(lineStocked());
        }
    }
}

TEST_F(OddIssueQuantities, TheManufacturingWindowMakesOnlyAQuantityShownAboveZeroAndHeldExactly)
{
    lift();
    GyartasFormX& w = GyartasFormX::instance();
    w.showModal();
    // Finds the lift in the finished-goods recordset and clicks the grid so the window knows what
    // to make; that one selection serves every case.
    ASSERT_TRUE(w.KesztermekData.rs().findFirst({{QStringLiteral("cikkszám"), engine::Compare::Equal, Value("LIFT")}}));
    w.DBGrid1_Click();
    for (const OddNumber& n : support::oddNumbers()) {
        SCOPED_TRACE(n.typed);
        // Stock and line counts are read per case, because accepted cases change them and later
        // cases compare against the new values.
        const double lifts = stockOf("LIFT"), components = stockOf("A");
        const int linesBefore = lines();
        w.Text1.setText(QString::fromLatin1(n.typed));
        dialogs.clearRecord();
        const QString refusal = support::quantityRefusal(n, kNoRunQuantity, QStringLiteral("Gyártandó mennyiség"));
        // The confirmation is scripted only when the input check should pass, since a refused
        // quantity is stopped before the question.
        if (refusal.isEmpty())
            dialogs.answer(ui::Answer::Yes,
                           QStringLiteral("Gyártás! Leemelhető az alapanyag készlete és a késztermék bevételezhető?"));
        w.Command1_Click();

        if (refusal.isEmpty() && !n.lostOnAWholeStock) {
            EXPECT_EQ(dialogs.lastMessage().text,
                      QStringLiteral("Gyártás alapanyagok készletezésével és a késztermék bevételével kész!"));
            // An accepted run raises the lift by the quantity and lowers component A by the same
            // amount.
            EXPECT_EQ(stockOf("LIFT"), lifts + n.value);
            EXPECT_EQ(stockOf("A"), components - n.value);
            EXPECT_EQ(lines(), linesBefore + 2);
        } else {
            // The quantity's own refusal, or after the question the stock's.
            ASSERT_EQ(dialogs.messageCount(), n.lostOnAWholeStock ? 2 : 1);
            if (n.lostOnAWholeStock)
                EXPECT_TRUE(dialogs.lastMessage().text.startsWith(support::stockChangeMessageStart("A")))
                    << dialogs.lastMessage().text.toStdString();
            else
                EXPECT_EQ(dialogs.lastMessage().text, refusal);
            EXPECT_EQ(stockOf("LIFT"), lifts);
            EXPECT_EQ(stockOf("A"), components);
            EXPECT_EQ(lines(), linesBefore);
        }
    }
}

TEST_F(OddIssueQuantities, AManufacturingRunOfTheBookRefusesWhatTheWindowRefuses)
{
    lift();
    for (const OddNumber& n : support::oddNumbers()) {
        SCOPED_TRACE(n.typed);
        const double lifts = stockOf("LIFT");
        const int linesBefore = lines();
        const QString refusal = support::quantityRefusal(n, kNoRunQuantity, QStringLiteral("Gyártandó mennyiség"));
        try {
            // Calls the book directly with the raw value and no question, so its refusals and
            // results must match the window's.
            EXPECT_EQ(issues::manufacture(db("vixrakt.kmx"), db("betarol.mdb"), "LIFT", n.value).result,
                      issues::StockResult::Stocked);
            EXPECT_TRUE(refusal.isEmpty() && !n.lostOnAWholeStock) << "made";
            EXPECT_EQ(stockOf("LIFT"), lifts + n.value);
        } catch (const engine::DbError& e) {
            if (n.lostOnAWholeStock)
                EXPECT_TRUE(e.message().startsWith(support::stockChangeMessageStart("A"))) << e.message().toStdString();
            else
                EXPECT_EQ(e.message(), refusal);
            EXPECT_TRUE(e.lasting()) << "trying again cannot help";
            EXPECT_EQ(stockOf("LIFT"), lifts);
            EXPECT_EQ(lines(), linesBefore);
        }
    }
}
