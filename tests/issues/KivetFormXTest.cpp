// The issue window in both modes: browsing and correcting the lines, the hand-off's new line, the
// stocking with and without the material norm, the customer pick, delete and exit, the entry
// boxes and the quick searches.
#include "IssueFixture.h"
#include "KivetFormX.h"

#include <QPushButton>
#include <QTest>

using engine::Value;
using ui::Answer;

namespace {

// The message the window shows when it opens for browsing; the tests expect it as the last message
// of a browsing opening.
const QString kViewOnly = QStringLiteral("Kivétek megtekintése funkció!");
// First deletion question; any line gets it, and leaving on an unstocked or zero-quantity line
// asks it too.
const QString kDelete = QStringLiteral("Törölhető ez a kivét?");
// Second question, asked only for a line already stocked; No keeps the line even after Yes to the
// first.
const QString kDeleteStocked = QStringLiteral("Ez a kivét már készletezésre került! Mégis törli?");
// Asked once a positive quantity is accepted with the material norm ticked, before any component
// is touched.
const QString kComponents = QStringLiteral("A beépülő anyagokat is kiveszi a raktárból és készletezi?");

// Each test gets a fresh warehouse; answers and modal handlers are scripted per question text, and
// most tests check scriptUsedUp so that an unasked question fails the test.
class KivetFormXTest : public IssueFixture {
protected:
    // Zero in UjAdatMod opens the window for browsing; instance() hands back the same window each
    // time, which the tests rely on when they reopen it and keep using the earlier reference.
    KivetFormX& browse()
    {
        Module1::UjAdatMod = 0;
        KivetFormX& w = KivetFormX::instance();
        w.showModal();
        return w;
    }
    // The article window's side of the hand-off: the article C1 with stock 12.
    KivetFormX& handOff(std::int16_t anyagnormasAlap = 1)
    {
        Module1::UjAdatMod = 1;
        Module1::KiadottMennyiseg = 0;
        Module1::KivetMegnevezes = QStringLiteral("Csavar");
        Module1::KivetCikkszam = "C1";
        Module1::KivetMennyEgys = "db";
        Module1::KivetArukod = "K-1";
        Module1::KivetVtsz = "7318";
        Module1::KivetAfa = 27;
        Module1::KivetNetto = 250;
        Module1::KivetKeszlet = 12;
        Module1::AnyagnormasAlap = anyagnormasAlap;
        KivetFormX& w = KivetFormX::instance();
        w.showModal();
        return w;
    }
    // Rows count from 0 in the grid's date order.
    static void gotoLine(KivetFormX& w, int row) { w.KivetData.rs().setAbsolutePosition(row); }
    // Sends each character as a key event, so the box's key filter runs; setText, used elsewhere
    // for pasted values, bypasses that filter.
    static void type(ui::TextBox& box, const QString& text)
    {
        box.setFocus();
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
};

} // namespace

TEST_F(KivetFormXTest, AnEmptyTableClosesTheBrowserAndEveryLineCanBeBrowsed)
{
    addCustomer(QStringLiteral("Vevő Kft."));
    KivetFormX& w = browse();
    // With no issue line at all the window reports it and does not stay loaded.
    EXPECT_EQ(dialogs.messageTexts(), QStringList({QStringLiteral("Nincs kivét adat!")}));
    EXPECT_FALSE(w.isLoaded());

    addArticle("C1", QStringLiteral("Csavar"), 12.0);
    // Dated 6 March and unstocked; the stocked line dated 4 March comes before it in the grid.
    addOpenIssue("C1", 2, {{"KIDATUM", Value(QDate(2024, 3, 6))}});
    addOpenIssue("C1", 3, {{"KIDATUM", Value(QDate(2024, 3, 4))}, {QStringLiteral("Készletezve"), true}});
    dialogs.clearRecord();
    browse();
    EXPECT_EQ(dialogs.messageTexts(), QStringList({kViewOnly}));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Raktári kivét - Palmorin - Velquarin"));
    EXPECT_EQ(w.DBGrid1.model()->rowCount(), 2);
    EXPECT_EQ(w.DBGrid1.columnCount(), 32);
    EXPECT_EQ(w.DBGrid1.model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "TIPUS");
    EXPECT_EQ(w.Text2.text(), "3") << "in date order: the stocked line first";
    // The KIADVA label is hidden while browsing; a hand-off shows it.
    EXPECT_FALSE(w.Label18.isVisible());
    EXPECT_EQ(w.Label2.text(), QStringLiteral("Készlet: 0"));
    // A stocked line locks its quantity, OK and cancel; an unstocked one frees them.
    EXPECT_FALSE(w.Text2.isEnabled());
    EXPECT_FALSE(w.Command1->isEnabled());
    EXPECT_FALSE(w.Command2->isEnabled());
    // Row 1 is the unstocked line from 6 March, which frees the quantity box and both buttons.
    gotoLine(w, 1);
    EXPECT_TRUE(w.Text2.isEnabled());
    EXPECT_TRUE(w.Command1->isEnabled());
    EXPECT_TRUE(w.Command2->isEnabled());
}

TEST_F(KivetFormXTest, DeletingAStockedLineAsksTwiceAndChangesNoStock)
{
    addCustomer(QStringLiteral("Vevő Kft."));
    addArticle("C1", QStringLiteral("Csavar"), 12.0);
    // The stocked line keeps the default date of 5 March and so is row 0; the unstocked one is
    // dated the 9th.
    addOpenIssue("C1", 3, {{QStringLiteral("Készletezve"), true}});
    addOpenIssue("C1", 2, {{"KIDATUM", Value(QDate(2024, 3, 9))}});
    KivetFormX& w = browse();
    gotoLine(w, 0);
    dialogs.answer(Answer::Yes, kDelete).answer(Answer::No, kDeleteStocked);
    w.KivetTorol_Click();
    EXPECT_EQ(rows("vixrakt.kmx", "KIVET"), 2) << "the second answer keeps it";
    dialogs.answer(Answer::Yes, kDelete).answer(Answer::Yes, kDeleteStocked);
    // Yes to both questions deletes the stocked line, and the article's stock stays at 12:
    // deletion does not return the quantity.
    w.KivetTorol_Click();
    EXPECT_EQ(rows("vixrakt.kmx", "KIVET"), 1);
    EXPECT_DOUBLE_EQ(stockOf("C1"), 12.0);
    EXPECT_EQ(w.Text2.text(), "2");

    // The last line goes: "Minden adat törölve" and the window closes.
    Module1::KiadottMennyiseg = 4;
    // The remaining line is unstocked, so only the first question comes.
    dialogs.answer(Answer::Yes, kDelete);
    w.KivetTorol_Click();
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Minden adat törölve (Deleted All)!"));
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(Module1::KiadottMennyiseg, 0);
    EXPECT_TRUE(dialogs.scriptUsedUp());
}

TEST_F(KivetFormXTest, LeavingOnAnUnstockedOrEmptyLineOffersItsDeletion)
{
    addCustomer(QStringLiteral("Vevő Kft."));
    struct Case {
        const char* name;
        double quantity;
        bool stocked;
        bool asked;
    };
    // Quantity and stocked flag of the line being left, and whether leaving asks for its deletion:
    // an unstocked line is asked about, a stocked one only when its quantity is 0.
    const Case cases[] = {{"unstocked", 2, false, true}, {"stocked with 0", 0, true, true}, {"stocked with 2", 2, true, false}};
    for (const Case& c : cases) {
        addOpenIssue("C1", c.quantity, {{QStringLiteral("Készletezve"), c.stocked}});
        // A stocked line dated 1 January sorts first, so row 1 is the case's line.
        addOpenIssue("C1", 1, {{QStringLiteral("Készletezve"), true}, {"KIDATUM", Value(QDate(2024, 1, 1))}});
        KivetFormX& w = browse();
        gotoLine(w, 1);
        Module1::KiadottMennyiseg = 7;
        // The deletion question is answered No, so the window still closes and both lines stay.
        if (c.asked)
            dialogs.answer(Answer::No, kDelete);
        w.Kilepes_Click();
        EXPECT_FALSE(w.isLoaded()) << c.name;
        // Leaving through the question resets the handed-back quantity; leaving without it keeps
        // 7.
        EXPECT_EQ(Module1::KiadottMennyiseg, c.asked ? 0 : 7) << c.name;
        EXPECT_EQ(rows("vixrakt.kmx", "KIVET"), 2) << c.name;
        EXPECT_TRUE(dialogs.scriptUsedUp()) << c.name;
        // Emptying the table lets the next case start from two fresh lines.
        db("vixrakt.kmx")->execute("DELETE FROM KIVET");
    }
}

TEST_F(KivetFormXTest, TheLastCustomerIsFoundAgainAndAVanishedOneGivesTheFirst)
{
    addCustomer(QStringLiteral("Árvíz Kft."));
    // A five-character postal code and a 34-character town, both longer than their boxes.
    addCustomer(QStringLiteral("Öntöde Zrt."), "90211", QStringLiteral("Győr-Moson-Sopron megyei Nagyváros"));
    addOpenIssue("C1", 1);
    KivetFormX& w = browse();
    ASSERT_TRUE(w.VevoData.rs().findFirst({{"CimNev", engine::Compare::Equal, Value(QStringLiteral("Öntöde Zrt."))}}));
    // A double click copies the picked customer into the line's boxes and remembers the name for
    // the next opening.
    w.DBGrid2_DblClick();
    EXPECT_EQ(w.Text13.text(), QStringLiteral("Öntöde Zrt."));
    EXPECT_EQ(w.Text14.text(), "9021") << "cut to the box's four characters";
    // The 34-character town comes back cut to 30 characters.
    EXPECT_EQ(w.Text15.text().size(), 30);
    EXPECT_EQ(w.Text21.text(), "N");
    EXPECT_EQ(Module1::UtolsoVevo, QStringLiteral("Öntöde Zrt."));
    dialogs.answer(Answer::No, kDelete);
    w.Kilepes_Click();   // saves the line; the unstocked line is offered for deletion
    // The stored postal code is the cut four-character value, not the customer's five.
    EXPECT_EQ(issueField(0, "VEVOIRSZ").asText(), "9021");

    dialogs.clearRecord();
    browse();
    EXPECT_EQ(w.VevoData.rs().value("CimNev").asText(), QStringLiteral("Öntöde Zrt.")) << "found again at the next opening";
    EXPECT_EQ(dialogs.messageTexts().filter(QStringLiteral("Nincs ilyen")).size(), 0);
    dialogs.answer(Answer::No, kDelete);
    w.Kilepes_Click();

    // Once the remembered customer is gone, the next opening reports it and falls back to the
    // first customer.
    db("kitarol.mdb")->execute(QStringLiteral("DELETE FROM Címzett WHERE CimNev = 'Öntöde Zrt.'"));
    browse();
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Nincs ilyen vevő"));
    EXPECT_EQ(w.VevoData.rs().value("CimNev").asText(), QStringLiteral("Árvíz Kft."));
}

TEST_F(KivetFormXTest, TheHandOffAppendsOneLineAndStockingReturnsTheQuantity)
{
    addCustomer(QStringLiteral("Vevő Kft."));
    addArticle("C1", QStringLiteral("Csavar"), 12.0);
    for (int opening = 1; opening <= 2; ++opening) {
        // handOff(0): a component article, so the material norm stays unticked.
        KivetFormX& w = handOff(0);
        // Each opening appends exactly one line, the first one into an empty table.
        EXPECT_EQ(rows("vixrakt.kmx", "KIVET"), opening) << "one new line, also on an empty table";
        EXPECT_TRUE(w.Label18.isVisible());
        EXPECT_EQ(w.Label2.text(), QStringLiteral("Készlet: 12"));
        EXPECT_FALSE(w.Check1.isChecked()) << "a component article leaves the material norm unticked";
        EXPECT_EQ(w.Text1.text(), QStringLiteral("Csavar"));
        EXPECT_EQ(w.Label20.text(), "C1");
        EXPECT_EQ(w.Text4.text(), "250");
        EXPECT_EQ(w.Text5.text(), "27");
        EXPECT_EQ(w.Text21.text(), "N");
        EXPECT_EQ(w.DTPicker1.date(), QDate::currentDate());
        // Coming back from a page the window showed is an activation too: no second line.
        Module1::NyomtatasMegszakitva = 0;
        dialogs.answer(Answer::Yes, QStringLiteral("Kéri a kiadási bizonylat kiállítását?"));
        dialogs.onModal("KivBizNyomFormX", [](ui::FormBase& f) { f.unload(); });
        w.BizNyom_Click();
        EXPECT_EQ(rows("vixrakt.kmx", "KIVET"), opening);

        if (opening == 1) {
            w.Text2.clear();
            // Typing goes through the key filter, as a user would enter it.
            type(w.Text2, "5");
            w.Command1_Click();
            EXPECT_EQ(Module1::KiadottMennyiseg, 5);
            // Worked figures: stock 12 − 5 = 7, and the gross price shown is 250 × 1.27 = 317.5.
            EXPECT_DOUBLE_EQ(stockOf("C1"), 7.0);
            EXPECT_EQ(w.Label18.text(), QStringLiteral("KIADVA!"));
            EXPECT_EQ(w.Label15.text(), QStringLiteral("Bruttó eladási ár: 317,5"));
            EXPECT_FALSE(w.Command1->isEnabled());
            EXPECT_EQ(issueField(0, "MENNY_EGYS").asText(), "db");
            EXPECT_DOUBLE_EQ(issueField(0, "MENNYISEG").asDouble(), 5.0);
            // The line is stocked, so leaving asks no deletion question and the handed-back
            // quantity stays 5.
            w.Kilepes_Click();
            EXPECT_EQ(Module1::KiadottMennyiseg, 5) << "a stocked line is left without a question";
        } else {
            dialogs.answer(Answer::Yes, kDelete);
            // Cancel on the second opening's new line, answered Yes, deletes it; the first
            // opening's stocked line remains and the stock stays 7.
            w.Command2_Click();
            EXPECT_EQ(Module1::KiadottMennyiseg, 0);
            EXPECT_DOUBLE_EQ(stockOf("C1"), 7.0);
            EXPECT_EQ(rows("vixrakt.kmx", "KIVET"), 1);
            w.Kilepes_Click();
        }
        EXPECT_FALSE(w.isLoaded());
    }
    EXPECT_TRUE(dialogs.scriptUsedUp());
}

TEST_F(KivetFormXTest, TheMaterialNormIssuesTheComponentsOrTellsWhichIsShort)
{
    addCustomer(QStringLiteral("Vevő Kft."));
    // The product LIFT has three components; their need per unit and stock are A 4 of 10, B 1 of
    // 1, C 2 of 100.
    addArticle("LIFT", QStringLiteral("Lift"), 3.0);
    addComponent("A", "LIFT", 4.0, 10.0);
    addComponent("B", "LIFT", 1.0, 1.0);
    addComponent("C", "LIFT", 2.0, 100.0);
    addOpenIssue("LIFT", 0);
    KivetFormX& w = browse();
    gotoLine(w, 0);
    // Clicking the line loads its article's components into the third grid.
    w.DBGrid1_Click();
    EXPECT_EQ(w.DBGrid3.model()->rowCount(), 3) << "the components of the line's article";
    w.Check1.setChecked(true);
    // Browsing starts with OK disabled; the lock frees it on a line of the other state.
    EXPECT_FALSE(w.Command1->isEnabled());
    w.Command1->setEnabled(true);

    // The open line's quantity is 0, so the quantity message comes before any component question.
    w.Command1_Click();
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Adja meg a kivét mennyiségét!"));

    w.Text2.clear();
    type(w.Text2, "2,5");
    dialogs.answer(Answer::Yes, kComponents);
    w.Command1_Click();
    // For 2.5 units the needs are A 10 of 10, B 2.5 of 1, C 5 of 100; B is short, so nothing is
    // issued.
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Nincs elegendő alapanyag a raktári anyagnormás kivételhez!"));
    EXPECT_EQ(w.CikkBeepulData.rs().value(QStringLiteral("cikkszám")).asText(), "B") << "the grid stands on the short one";
    EXPECT_EQ(Module1::KiadottMennyiseg, 0);
    EXPECT_EQ(rows("vixrakt.kmx", "KIVET"), 1);
    EXPECT_DOUBLE_EQ(stockOf("A"), 10.0);
    EXPECT_TRUE(w.Command1->isEnabled());
    EXPECT_FALSE(w.Check2.isChecked());

    // Raising B to 2.5 makes every need fit exactly.
    db("betarol.mdb")->execute(QStringLiteral("UPDATE Cikkszám SET MENNYISEG = 2.5 WHERE cikkszám = 'B'"));
    dialogs.answer(Answer::Yes, kComponents);
    w.Command1_Click();
    EXPECT_EQ(Module1::KiadottMennyiseg, 2.5);
    // Worked stocks: A 10 − 10 = 0, B 2.5 − 2.5 = 0, C 100 − 5 = 95.
    EXPECT_DOUBLE_EQ(stockOf("A"), 0.0);
    EXPECT_DOUBLE_EQ(stockOf("B"), 0.0);
    EXPECT_DOUBLE_EQ(stockOf("C"), 95.0);
    // The product line plus one new line per component gives four lines.
    EXPECT_EQ(rows("vixrakt.kmx", "KIVET"), 4);
    EXPECT_EQ(w.Label20.text(), "C") << "the window shows the last component line";
    EXPECT_EQ(w.CikkBeepulData.rs().absolutePosition(), 0);
    EXPECT_FALSE(w.Command1->isEnabled());
    EXPECT_FALSE(w.Command2->isEnabled());
    EXPECT_TRUE(dialogs.scriptUsedUp());
}

TEST_F(KivetFormXTest, FinalisingWhileBrowsingKeepsTheStoredFigures)
{
    addCustomer(QStringLiteral("Vevő Kft."));
    addArticle("C1", QStringLiteral("Csavar"), 12.0);
    // A stored lower-case i in SZAMLAZVA comes back upper-cased after the stocking.
    addOpenIssue("C1", 2, {{"AFA", 5.0}, {"MENNY_EGYS", "kg"}, {"NETTO", 300.0}, {"ARUKOD", "K-9"}, {"POLCSZAM", "B2"},
                           {"SZAMLAZVA", "i"}});
    KivetFormX& w = browse();
    // The components box is unticked while browsing: a plain stocking.
    w.Command1->setEnabled(true);
    w.Command1_Click();
    EXPECT_TRUE(issueField(0, QStringLiteral("Készletezve")).asBool());
    // The stored quantity 2 is taken from 12.
    EXPECT_DOUBLE_EQ(stockOf("C1"), 10.0);
    const std::pair<const char*, QString> kept[] = {{"AFA", "5"}, {"MENNY_EGYS", "kg"}, {"NETTO", "300"}, {"ARUKOD", "K-9"},
                                                    {"POLCSZAM", "B2"}, {"SZAMLAZVA", "I"}};
    for (const auto& [field, value] : kept)
        EXPECT_EQ(Funcs::NullSzovegText(issueField(0, QString::fromUtf8(field))), value) << field;
    // 300 net with 5% VAT gives a gross price of 315.
    EXPECT_EQ(w.Label15.text(), QStringLiteral("Bruttó eladási ár: 315"));
    EXPECT_FALSE(w.Text2.isEnabled());
}

TEST_F(KivetFormXTest, AQuantityThatIsNotAboveZeroGetsOnlyTheQuantityMessageAndChangesNothing)
{
    addCustomer(QStringLiteral("Vevő Kft."));
    addArticle("LIFT", QStringLiteral("Lift"), 12.0);
    addComponent("A", "LIFT", 1.0, 10.0);
    addOpenIssue("LIFT", 0);
    KivetFormX& w = browse();
    w.Command1->setEnabled(true);
    // Ticking the material norm shows that the quantity check runs before the components question.
    w.Check1.setChecked(true);   // with the material norm too: no question comes before the quantity's
    Module1::KiadottMennyiseg = 7;
    // Every quantity that is not above zero, the ones the box's keys let through and some pasted in.
    for (const char* q : {"", "-", "0", "-3", "1-2", "2,5,5", ",", "-0,5", "1.5", "abc", "-1E+30"}) {
        SCOPED_TRACE(q);
        dialogs.clearRecord();
        w.Text2.setText(QString::fromUtf8(q));
        // Focus is moved away first so the check below can see the message put it back into the
        // quantity box.
        w.Text13.setFocus();
        w.Command1_Click();
        EXPECT_EQ(dialogs.messageTexts(), QStringList({QStringLiteral("Adja meg a kivét mennyiségét!")}));
        EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM! Kezelői hiba!"));
        EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Exclamation);
        EXPECT_EQ(dialogs.beeps(), 1) << "the message comes with a beep";
        EXPECT_EQ(w.focusWidget(), &w.Text2) << "the focus goes into the quantity box";
        EXPECT_EQ(w.Command1->palette().color(QPalette::Button), QColor(255, 255, 255)) << "the button is white again";
        EXPECT_TRUE(w.Command1->isEnabled());
        EXPECT_FALSE(w.Check2.isChecked());
        // The handed-back quantity stays at the 7 set above, and no line or stock changes.
        EXPECT_EQ(Module1::KiadottMennyiseg, 7);
        EXPECT_FALSE(issueField(0, QStringLiteral("Készletezve")).asBool());
        EXPECT_EQ(rows("vixrakt.kmx", "KIVET"), 1);
        EXPECT_DOUBLE_EQ(stockOf("LIFT"), 12.0);
        EXPECT_DOUBLE_EQ(stockOf("A"), 10.0);
    }
    // The quantity comes first: a price beyond the range is not named while there is no quantity.
    w.Text2.setText(QString());
    // A price beyond the range is set while the quantity box is empty; only the quantity message
    // appears.
    w.Text4.setText(QStringLiteral("1E+30"));
    dialogs.clearRecord();
    w.Command1_Click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList({QStringLiteral("Adja meg a kivét mennyiségét!")}));
}

TEST_F(KivetFormXTest, ARefusedStockingChangesNothing)
{
    addCustomer(QStringLiteral("Vevő Kft."));
    addArticle("C1", QStringLiteral("Csavar"), 12.0);
    addOpenIssue("C1", 2);
    KivetFormX& w = browse();
    w.Command1->setEnabled(true);
    // A second, isolated connection holds an edit on the article table, so the stocking finds the
    // data locked.
    auto other = engine::Database::openIsolated("betarol.mdb");
    auto editing = other->openRecordset(QStringLiteral("Cikkszám"));
    editing->edit();
    w.Command1_Click();
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Az adat jelenleg zárolt! Próbálja újra!"));
    EXPECT_FALSE(issueField(0, QStringLiteral("Készletezve")).asBool());
    EXPECT_DOUBLE_EQ(stockOf("C1"), 12.0);
    EXPECT_EQ(Module1::KiadottMennyiseg, 0);
    // OK stays enabled so the stocking can be tried again.
    EXPECT_TRUE(w.Command1->isEnabled());
}

TEST_F(KivetFormXTest, EntryBoxesFilterKeysAndTheQuickSearchesFindByPrefix)
{
    addCustomer(QStringLiteral("Árvíz Kft."));
    addCustomer(QStringLiteral("Öntöde Zrt."));
    addIssue({{"MEGNEVEZES", QStringLiteral("Őrölt kávé")}, {QStringLiteral("Cikkszám"), "K-1"}, {"KIDATUM", Value(QDate(2024, 1, 1))}});
    addIssue({{"MEGNEVEZES", QStringLiteral("Alma*")}, {QStringLiteral("Cikkszám"), "A-1"}, {"KIDATUM", Value(QDate(2024, 1, 2))}});
    addIssue({{"MEGNEVEZES", QStringLiteral("Almafa")}, {QStringLiteral("Cikkszám"), "A-2"}, {"KIDATUM", Value(QDate(2024, 1, 3))}});
    KivetFormX& w = browse();
    // Standing on the last line makes the first search have to move back to the first line.
    w.KivetData.rs().moveLast();

    struct Case {
        ui::TextBox* box;
        QString typed;
        QString shown;
    };
    // Typed text and what each box keeps: Text2 drops letters, Text4 keeps a leading minus, Text5
    // drops it, Text6 keeps nothing after its comma, Text17 keeps only digits, Text14 keeps four
    // characters, and Text21 keeps only the i.
    const Case cases[] = {{&w.Text2, "1a,5", "1,5"}, {&w.Text4, "-12x", "-12"}, {&w.Text5, "2-7", "27"},
                          {&w.Text6, "1,5", "1,"},   {&w.Text17, "12a3", "123"}, {&w.Text14, "AB123", "AB12"},
                          {&w.Text21, "x1i", "i"}};
    for (const Case& c : cases) {
        c.box->clear();
        type(*c.box, c.typed);
        EXPECT_EQ(c.box->text(), c.shown) << c.typed.toStdString();
    }
    emit w.Text21.lostFocus();
    EXPECT_EQ(w.Text21.text(), "I") << "upper-cased on leaving";
    EXPECT_FALSE(w.Text1.isEnabled());
    EXPECT_FALSE(w.Text11.isEnabled());

    // The name search matches a prefix regardless of letter case.
    w.Text18.setText(QStringLiteral("őr"));
    EXPECT_EQ(w.Text1.text(), QStringLiteral("Őrölt kávé"));
    w.Text18.setText(QStringLiteral("Alma*"));
    EXPECT_EQ(w.Label23.text(), "A-1") << "a typed * is no wildcard";
    // The article-number search also ignores case, and typing in it empties the name search.
    w.Text19.setText(QStringLiteral("a-2"));
    EXPECT_EQ(w.Text1.text(), QStringLiteral("Almafa"));
    EXPECT_TRUE(w.Text18.text().isEmpty()) << "one search box empties the other";
    w.Text19.setText(QStringLiteral("zzz"));
    EXPECT_EQ(w.Text1.text(), QStringLiteral("Almafa")) << "no match, no move";
    // Text12 searches the customers by name prefix.
    w.Text12.setText(QStringLiteral("ö"));
    EXPECT_EQ(w.VevoData.rs().value("CimNev").asText(), QStringLiteral("Öntöde Zrt."));
}

TEST_F(KivetFormXTest, WithoutCustomersOrRecipeTheWindowSaysSoAndChangesNothing)
{
    addArticle("C1", QStringLiteral("Csavar"), 12.0);
    addOpenIssue("C1", 2);
    KivetFormX& w = browse();
    // Without customers the warning comes first, then the browsing message, and the window opens.
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList({QStringLiteral("Nincs vevő a törzsben! Az adat kötelező a kivéthez!"), kViewOnly}))
        << "no customer: told, then the window opens in its mode";
    EXPECT_TRUE(w.isLoaded());
    w.DBGrid2_DblClick();
    EXPECT_EQ(w.Text13.text(), QStringLiteral("Vevő Kft.")) << "the pick does nothing without customers";

    w.Command1->setEnabled(true);
    w.Check1.setChecked(true);
    dialogs.answer(Answer::Yes, kComponents);
    // The line's article has no components, so the material norm run stops with the recipe message
    // and stocks nothing.
    w.Command1_Click();
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Nem találtam felvéve beépülő anyagot!"));
    EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM! NINCS RECEPTÚRA MEGADVA A CIKKSZÁMHOZ!"));
    EXPECT_EQ(Module1::KiadottMennyiseg, 2) << "the quantity stays handed back until the window is left";
    EXPECT_FALSE(issueField(0, QStringLiteral("Készletezve")).asBool());
    EXPECT_DOUBLE_EQ(stockOf("C1"), 12.0);

    // With no article at all the run stops and the window closes.
    db("betarol.mdb")->execute(QStringLiteral("DELETE FROM Cikkszám"));
    dialogs.answer(Answer::Yes, kComponents).answer(Answer::No, kDelete);
    w.Command1_Click();
    EXPECT_TRUE(dialogs.messageTexts().contains(QStringLiteral("NINCS CIKKTÖRZS!")));
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(Module1::KiadottMennyiseg, 0);
    EXPECT_TRUE(dialogs.scriptUsedUp());
}

TEST_F(KivetFormXTest, TheHandOffOfAProductTicksTheMaterialNorm)
{
    addCustomer(QStringLiteral("Vevő Kft."));
    // handOff(1): a product, so the material norm is ticked on the new line.
    KivetFormX& w = handOff(1);
    EXPECT_TRUE(w.Check1.isChecked());
    EXPECT_TRUE(w.Command2->isEnabled());
    // Leaving with Yes to the deletion question removes the hand-off's new line, leaving the table
    // empty.
    dialogs.answer(Answer::Yes, kDelete);
    w.Kilepes_Click();
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(rows("vixrakt.kmx", "KIVET"), 0);
}
