// The manufacturing window: the quantity, the component check, the confirmation, and the run that
// issues every component and receives the product in one operation on both files.
#include "GyartasFormX.h"
#include "EngineTestAccess.h"
#include "IssueFixture.h"

using engine::Value;
using ui::Answer;

namespace {

// Confirmation question the window asks before a run; tests script Yes or No against this exact
// text.
const QString kConfirm = QStringLiteral("Gyártás! Leemelhető az alapanyag készlete és a késztermék bevételezhető?");
// Message expected when a component's stock is below what the run needs.
const QString kShort = QStringLiteral("Nincs elegendő alapanyag a raktári anyagnormás kivételhez!");
// Message expected for any quantity that is not above zero.
const QString kNoQuantity = QStringLiteral("Nem adott meg mennyiséget a gyártáshoz!");

// Fixture: LIFT needs 4 A, 1 B and 2,5 C per piece and holds 1 itself. KAPU needs 1 K per piece,
// of which 3 are held.
class GyartasFormXTest : public IssueFixture {
protected:
    void SetUp() override
    {
        IssueFixture::SetUp();
        Module1::TablakCsatolasa();   // the window reads the article table through the main database
        addArticle("LIFT", QStringLiteral("Lift"), 1.0, {{"NETTO", 5000000.0}, {QStringLiteral("mennyiségi egység"), "db"}});
        addComponent("A", "LIFT", 4.0, 8.0);   // exactly enough for 2
        addComponent("B", "LIFT", 1.0, 10.0);
        addComponent("C", "LIFT", 2.5, 100.0);
        addArticle("KAPU", QStringLiteral("Kapu"), 0.0);
        addComponent("K", "KAPU", 1.0, 3.0);
    }
    // Shows the window modally and returns its single instance, so the tests can drive its
    // controls directly.
    GyartasFormX& open()
    {
        GyartasFormX& w = GyartasFormX::instance();
        w.showModal();
        return w;
    }
    // Moves the product grid's recordset without a click, as keyboard movement would, so the
    // component list is not reloaded.
    static void pick(GyartasFormX& w, const QString& product)
    {
        ASSERT_TRUE(w.KesztermekData.rs().findFirst({{QStringLiteral("cikkszám"), engine::Compare::Equal, Value(product)}}));
    }
    // Every article stock plus every issue and receipt line, so one comparison shows whether
    // anything in either file changed.
    static QStringList everything()
    {
        return column("betarol.mdb", QStringLiteral("select cikkszám & '=' & MENNYISEG from Cikkszám"))
               + column("vixrakt.kmx", QStringLiteral("select CIKKSZAM & ':' & MENNYISEG from KIVET"))
               + column("vixrakt.kmx", QStringLiteral("select Cikkszám & ':' & MENNYISEG from BEVET"));
    }
};

} // namespace

TEST_F(GyartasFormXTest, ARunIssuesEveryComponentAndReceivesTheProductTogether)
{
    addArticle("SOLO", QStringLiteral("Norma nélkül"), 0.0);
    GyartasFormX& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Gyártás - késztermék bevételezése anyagnormával anyagkiadással - Palmorin"));
    // Three rows: LIFT, KAPU and SOLO, while the components A, B, C and K are not listed.
    EXPECT_EQ(w.DBGrid1.model()->rowCount(), 3) << "the finished products only";
    EXPECT_EQ(w.DBGrid2.model()->rowCount(), 0) << "no components before a product is picked";
    pick(w, "SOLO");
    // SOLO has no components, so the run is refused with a message and the quantity box is reset
    // to 0.
    w.Command1_Click();
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Nincs készleten beépülő anyag vagy nincs receptura megadva!"));
    EXPECT_EQ(w.Text1.text(), "0");

    pick(w, "LIFT");
    w.DBGrid1_DblClick();
    EXPECT_EQ(w.DBGrid2.model()->rowCount(), 3);
    // Quantity 2 traced: A 8 − 2×4 = 0, B 10 − 2 = 8, C 100 − 2×2,5 = 95, and LIFT 1 + 2 = 3.
    w.Text1.setText("2");
    dialogs.answer(Answer::Yes, kConfirm);
    w.Command1_Click();
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Gyártás alapanyagok készletezésével és a késztermék bevételével kész!"));
    EXPECT_DOUBLE_EQ(stockOf("A"), 0.0) << "a stock equal to the need ends at 0";
    EXPECT_DOUBLE_EQ(stockOf("B"), 8.0);
    EXPECT_DOUBLE_EQ(stockOf("C"), 95.0);
    EXPECT_DOUBLE_EQ(stockOf("LIFT"), 3.0) << "stored at once, not left in the label";
    EXPECT_EQ(w.Label3.text(), "3");
    EXPECT_EQ(w.Text1.text(), "0");
    ASSERT_EQ(rows("vixrakt.kmx", "KIVET"), 3);
    EXPECT_EQ(column("vixrakt.kmx", QStringLiteral("select VEVONEV & '/' & SZAMLAZVA & '/' & CIKKSZAM from KIVET")),
              QStringList({QStringLiteral("GYÁRTÁS/I/A"), QStringLiteral("GYÁRTÁS/I/B"), QStringLiteral("GYÁRTÁS/I/C")}));
    // The first issue line is A's, carrying the run's need of 8 and marked both as stocked and as
    // a component.
    EXPECT_DOUBLE_EQ(issueField(0, "MENNYISEG").asDouble(), 8.0);
    EXPECT_TRUE(issueField(0, QStringLiteral("Készletezve")).asBool());
    EXPECT_TRUE(issueField(0, QStringLiteral("BeépülöAnyag")).asBool());
    EXPECT_EQ(issueField(0, QStringLiteral("GaranciaVége")).asDateTime().date(), QDate::currentDate());
    EXPECT_TRUE(issueField(0, "VEVOIRSZ").isNull());
    ASSERT_EQ(rows("vixrakt.kmx", "BEVET"), 1);
    EXPECT_EQ(column("vixrakt.kmx", QStringLiteral("select ELADONEV & '/' & Cikkszám & '/' & MENNY_EGYS from BEVET")),
              QStringList({QStringLiteral("GYÁRTÁS-KÉSZTERMÉK/LIFT/db")}));
    // The product's receipt line carries the made quantity and is ticked as stocked, but not as a
    // component.
    EXPECT_DOUBLE_EQ(stored("vixrakt.kmx", "select MENNYISEG from BEVET").asDouble(), 2.0);
    EXPECT_FALSE(stored("vixrakt.kmx", QStringLiteral("select BeépülöAnyag from BEVET")).asBool());
    EXPECT_TRUE(stored("vixrakt.kmx", QStringLiteral("select Készletezve from BEVET")).asBool());
    // Every scripted answer was consumed, so the confirmation really came up.
    EXPECT_TRUE(dialogs.scriptUsedUp());
}

TEST_F(GyartasFormXTest, BadQuantitiesShortagesAndNoChangeNothing)
{
    GyartasFormX& w = open();
    pick(w, "LIFT");
    w.DBGrid1_Click();
    const QStringList before = everything();
    // Every quantity that is not above zero, the ones the box's keys let through and some pasted in.
    for (const char* q : {"", "-", "0", "-2", "-3", "1-2", "2,5,5", ",", "-0,5", "1.5", "abc", "-1E+30"}) {
        SCOPED_TRACE(q);
        dialogs.clearRecord();
        w.Text1.setText(QString::fromUtf8(q));
        // Focus is moved away first, so the check below proves that the refusal puts it back into
        // the quantity box.
        w.DBGrid1.setFocus();
        w.Command1_Click();
        EXPECT_EQ(dialogs.messageTexts(), QStringList({kNoQuantity}));
        EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM!"));
        EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Exclamation);
        EXPECT_EQ(w.focusWidget(), &w.Text1) << "the focus goes into the quantity box";
        EXPECT_EQ(w.Text1.text(), QString::fromUtf8(q)) << "the text stays";
        EXPECT_EQ(everything(), before);
    }
    // 2,01 × 4 = 8,04 exceeds A's 8, while B and C still have enough, so A is the short component.
    w.Text1.setText(QStringLiteral("2,01"));
    w.Command1_Click();
    EXPECT_EQ(dialogs.lastMessage().text, kShort) << "the smallest shortfall";
    EXPECT_EQ(w.Label22.text(), "8") << "the component grid stands on the short component";
    EXPECT_EQ(everything(), before);

    w.Text1.setText(QStringLiteral("1,5"));
    // When the confirmation is answered No, nothing is written, yet the box is still reset to 0.
    dialogs.answer(Answer::No, kConfirm);
    w.Command1_Click();
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(w.Text1.text(), "0");

    // A failure when the product's receipt line is written, after every component went: all goes back.
    w.Text1.setText(QStringLiteral("1,5"));
    // Makes the receipt line's insert fail after the component issues were written, showing that
    // the whole run rolls back.
    engine::test_hooks::failNext(engine::test_hooks::Operation::Execute, engine::ErrorKind::CannotSave,
                                 QStringLiteral("INSERT INTO BEVET"));
    dialogs.answer(Answer::Yes, kConfirm);
    w.Command1_Click();
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("A rekord még nem menthető! Próbálja újra!"));
    EXPECT_EQ(everything(), before);

    // The same run with nothing in its way: A 8 − 6 = 2 and LIFT 1 + 1,5 = 2,5.
    w.Text1.setText(QStringLiteral("1,5"));
    dialogs.answer(Answer::Yes, kConfirm);
    w.Command1_Click();
    EXPECT_DOUBLE_EQ(stockOf("A"), 2.0) << "1,5 × 4";
    EXPECT_DOUBLE_EQ(stockOf("LIFT"), 2.5);
    EXPECT_TRUE(dialogs.scriptUsedUp());
}

TEST_F(GyartasFormXTest, AProductReachedByKeyboardUsesItsOwnComponents)
{
    GyartasFormX& w = open();
    pick(w, "LIFT");
    w.DBGrid1_Click();
    pick(w, "KAPU");   // moved without a click: the list still shows the lift's components
    w.Text1.setText("3");
    dialogs.answer(Answer::Yes, kConfirm);
    w.Command1_Click();
    // KAPU's own norm was used: K 3 − 3 = 0, A untouched, and a single component line.
    EXPECT_DOUBLE_EQ(stockOf("K"), 0.0);
    EXPECT_DOUBLE_EQ(stockOf("A"), 8.0);
    EXPECT_DOUBLE_EQ(stockOf("KAPU"), 3.0);
    EXPECT_EQ(rows("vixrakt.kmx", "KIVET"), 1);
}

// Two processes each try to make 2 KAPU from the 3 K in stock. Only one fits, leaving K at 1 and a
// single receipt line.
TEST_F(GyartasFormXTest, TwoWorkstationsMakingFromTheLastComponents)
{
    auto first = issuePeer({"make", warehouse.path(), "KAPU", "2"});
    auto second = issuePeer({"make", warehouse.path(), "KAPU", "2"});
    const QStringList out = finish(*first) + finish(*second);
    EXPECT_EQ(out.filter("OK").size(), 1) << out.join('|').toStdString();
    EXPECT_EQ(out.filter("SHORT K").size(), 1) << out.join('|').toStdString();
    EXPECT_DOUBLE_EQ(stockOf("K"), 1.0);
    EXPECT_DOUBLE_EQ(stockOf("KAPU"), 2.0);
    EXPECT_EQ(rows("vixrakt.kmx", "BEVET"), 1);
}
