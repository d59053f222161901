// The receipt window: opening for a new receipt or for browsing, the article and supplier picks,
// stocking into the line's article, deleting, the exit routine, the entry boxes and the
// type-ahead searches; every result checked in the files as another workstation reads them.
#include "BevetbizonylatFormX.h"
#include "EngineTestAccess.h"
#include "Format.h"
#include "ReceiptFixture.h"
#include "UjVixFormX.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>

using engine::Compare;
using engine::Value;
using ui::Answer;

namespace {

// The stocking question; stock() answers it Yes before every OK click, so a test that sees it in
// messageTexts knows the window asked it.
const QString kStock = QStringLiteral("Készletezi az adatot?");
// The refusal that follows the stocking question when the quantity is not above zero, both from
// the OK button and from the exit routine.
const QString kZero = QStringLiteral("Nulla a mennyiség, nem lehet készletezni!");
// Shown only when the exit routine deletes an unstocked line; the tests use its presence or
// absence to tell whether a line was removed.
const QString kDeleted = QStringLiteral("Az adat törölve, mert nem volt mennyiség megadva!");
// The warning raised when the quantity of a browsed line changes. It comes once per entry into the
// box, not once per key.
const QString kWarning = QStringLiteral("Az adat átírásával kézzel korrigálja a készletet vagy futtassa a szervizt!");
// The text every injected lock refusal produces, whether it comes from an execute, a delete, an
// add or an update.
const QString kLocked = QStringLiteral("Az adat jelenleg zárolt! Próbálja újra!");

// Each test starts from the fixture's files, with four articles and two suppliers. Every check
// reads the files back through their own queries, not through the window's recordsets.
class UjVixFormXTest : public ReceiptFixture {
protected:
    void SetUp() override
    {
        ReceiptFixture::SetUp();
        // C1 is the article that carries every field the article pick copies, so the pick test can
        // check all the boxes against known values. Its stock of 10 is the base for the stocking
        // arithmetic.
        addArticle("C1", QStringLiteral("Csavar M8"), 10.0,
                   {{"NETTO", 120.0}, {"AFA", 27.0}, {"BESZNETTO", 80.5}, {"ARUKOD", "AK-1"}, {QStringLiteral("mennyiségi egység"), "db"},
                    {QStringLiteral("Tárhely1"), "A-01"}, {QStringLiteral("vámtarifaszám"), "7318159000"},
                    {QStringLiteral("LiftAzonositó"), "L-1"}, {QStringLiteral("KészáruCikkszám"), "LIFT1"},
                    {QStringLiteral("SzukségesMenny"), 1.5}, {QStringLiteral("BeépülöAnyag"), true}});
        // ab-7 and AB-2 differ only in letter case before the dash, so the type-ahead test can
        // show that the search ignores case. ab-7's description sorts before AB-2's, so it wins
        // the first match.
        addArticle("ab-7", QStringLiteral("Őrölt kávé"), 3.0, {{"ARUKOD", "K-2"}});
        addArticle("AB-2", QStringLiteral("Zsák"), 0.0);
        // X*1 holds a literal asterisk, so a * typed into a search is shown to match itself and
        // not to act as a wildcard. Alátét sorts first by description, so its row opens the
        // article grid.
        addArticle("X*1", QStringLiteral("Alátét"), 1.0);
        addSupplier(QStringLiteral("Őszi Kft."), "1234567", QStringLiteral("Győr"));
        addSupplier(QStringLiteral("Bodnár Bt."), "2000", QStringLiteral("Szentendre"));
    }

    // The window is a single instance, so each call reopens the same object. Module1::UjAdatMod
    // must be set before showModal because the opening reads it: 1 appends a new line and 0
    // browses.
    UjVixFormX& open(int mode)
    {
        Module1::UjAdatMod = std::int16_t(mode);
        UjVixFormX& w = UjVixFormX::instance();
        w.showModal();
        return w;
    }
    static void pickArticle(UjVixFormX& w, const QString& number)
    {
        // ASSERT_TRUE here only returns from this helper. The double click is then skipped, so a
        // failed find never picks whichever row happened to be current.
        ASSERT_TRUE(w.AruData.rs().findFirst({{QStringLiteral("cikkszám"), Compare::Equal, Value(number)}}));
        w.DBGrid2_DblClick();
    }
    // Typing a quantity as a person does: into the box, then on to the button.
    static void typeQuantity(UjVixFormX& w, const QString& text)
    {
        // The focus handlers are called directly rather than through focus events, so their order
        // around setText stays fixed whichever widget really holds the focus.
        w.Text5_GotFocus();
        w.Text5.setText(text);
        w.Text5_LostFocus();
    }
    void stock(UjVixFormX& w)
    {
        // The answer has to be queued before the click, because the question comes up modally
        // inside Command1_Click.
        dialogs.answer(Answer::Yes, kStock);
        w.Command1_Click();
    }
    static QStringList lines(const QString& column)
    {
        // Reads the column as stored text, so booleans come back as "Igaz" or "Hamis" and decimals
        // with a comma, the way another workstation would see them.
        return ReceiptFixture::column("vixrakt.kmx", QStringLiteral("select [%1] from BEVET").arg(column));
    }
    static void sendFocus(QWidget& w, QEvent::Type type)
    {
        // sendEvent delivers the event synchronously, so the box's focus handling has finished by
        // the time this returns.
        QFocusEvent e(type, Qt::OtherFocusReason);
        QApplication::sendEvent(&w, &e);
    }
};

} // namespace

// The existing stocked line plus the one appended on opening makes 2 rows. absolutePosition is
// zero-based, so 1 means the appended line is current.
TEST_F(UjVixFormXTest, OpeningForANewReceiptAppendsOneLineDatedToday)
{
    addLine({{"MEGNEVEZES", "régi"}, {"MENNYISEG", 0.0}, {QStringLiteral("Készletezve"), true}});
    UjVixFormX& w = open(1);
    EXPECT_EQ(rows("vixrakt.kmx", "BEVET"), 2);
    // The date is compared as the locale's short-format text because that is how BEDATUM comes
    // back from the file.
    EXPECT_EQ(lines("BEDATUM").last(), QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    EXPECT_EQ(lines("MENNYISEG").last(), "") << "the opening's line leaves the quantity empty";
    EXPECT_EQ(w.BevetData.rs().absolutePosition(), 1) << "the new line is current";
    EXPECT_EQ(w.Text4.text(), "");
    EXPECT_EQ(w.AruData.rs().absolutePosition(), 0);
    // Text22 shows the stock of the article grid's current row. Alátét was set up with 1.0, which
    // displays as "1".
    EXPECT_EQ(w.Text22.text(), "1") << "the article grid opens on its first article by description, Alátét";
    EXPECT_EQ(dialogs.messageCount(), 0);
}

TEST_F(UjVixFormXTest, BrowsingShowsTheLastLineAndWarnsOnceAboutItsQuantity)
{
    addLine({{"MEGNEVEZES", "első"}, {"MENNYISEG", 2.0}});
    addLine({{"MEGNEVEZES", "második"}, {"MENNYISEG", 5.0}});
    // Opening with mode 0 appends nothing: two lines stay two, and the later line, "második", is
    // the one shown.
    UjVixFormX& w = open(0);
    EXPECT_EQ(w.Text4.text(), QStringLiteral("második"));
    EXPECT_EQ(rows("vixrakt.kmx", "BEVET"), 2);
    // The window fills the quantity box before anybody touched it: the warning comes once.
    EXPECT_EQ(dialogs.messageTexts(), QStringList({kWarning}));
}

// On an empty table the browse mode shows one exclamation message, unloads the window and leaves
// the table empty.
TEST_F(UjVixFormXTest, BrowsingAnEmptyTableSaysSoAndCloses)
{
    UjVixFormX& w = open(0);
    ASSERT_EQ(dialogs.messageCount(), 1);
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Nincs bevét! Először vegyen fel új adatot!"));
    EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM! Nincs adat!"));
    EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Exclamation);
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(rows("vixrakt.kmx", "BEVET"), 0);
}

TEST_F(UjVixFormXTest, EachReturnFromTheDocumentListAppendsALineUntilAStocking)
{
    // Unloading the list as soon as it is shown makes BevBizk_Click return at once, so the window
    // is activated again inside the same call.
    const auto closeList = [](ui::FormBase& f) { f.unload(); };
    UjVixFormX& w = open(1);
    dialogs.onModal("BevetbizonylatFormX", closeList);
    w.BevBizk_Click();
    // Activation appends a line while UjAdatMod is still 1, so the opening's line plus this one
    // makes 2.
    EXPECT_EQ(rows("vixrakt.kmx", "BEVET"), 2) << "closing the list activates the window again";
    EXPECT_EQ(dialogs.modalShows(), QStringList({"UjVixFormX", "BevetbizonylatFormX"}));

    pickArticle(w, "C1");
    typeQuantity(w, "1");
    stock(w);
    // A successful stocking switches the mode to browsing. That is why the second return from the
    // list, below, appends nothing and the count stays 2.
    EXPECT_EQ(Module1::UjAdatMod, 0);
    dialogs.onModal("BevetbizonylatFormX", closeList);
    w.BevBizk_Click();
    EXPECT_EQ(rows("vixrakt.kmx", "BEVET"), 2) << "after a stocking the window browses";
}

// Every quantity that is not above zero, the ones the box's keys let through and one pasted in.
const char* const kNoQuantities[] = {"", "-", "0", "-3", "1-2", "2,5,5", ",", "-0,5", "1.5", "abc"};

TEST_F(UjVixFormXTest, StockingRefusesAQuantityThatIsNotAboveZeroWithTheWindowsOwnWordsAlone)
{
    UjVixFormX& w = open(1);
    pickArticle(w, "C1");
    for (const char* quantity : kNoQuantities) {
        SCOPED_TRACE(quantity);
        // The record is cleared on each pass, so messageTexts holds only this quantity's two
        // messages.
        dialogs.clearRecord();
        typeQuantity(w, QString::fromUtf8(quantity));
        // Moving the focus away first makes the focus check below meaningful: the refusal must put
        // it back into Text5.
        w.Text4.setFocus();
        stock(w);
        EXPECT_EQ(dialogs.messageTexts(), QStringList({kStock, kZero}));
        EXPECT_EQ(dialogs.lastMessage().title, "FIGYELEM!");
        EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Exclamation);
        EXPECT_EQ(w.focusWidget(), &w.Text5) << "the focus goes into the quantity box";
        EXPECT_EQ(w.Text5.text(), QString::fromUtf8(quantity)) << "the text stays";
        EXPECT_FALSE(w.Check1.isChecked());
        // The stock box still shows C1's 10 from the pick, because nothing was added.
        EXPECT_EQ(w.Text22.text(), "10");
        EXPECT_EQ(stockOf("C1"), 10.0);
        // The single line stays unstocked after every refused attempt, and the mode stays 1 after
        // the loop.
        EXPECT_EQ(lines(QStringLiteral("Készletezve")), QStringList({"Hamis"}));
    }
    EXPECT_EQ(Module1::UjAdatMod, 1);
}

TEST_F(UjVixFormXTest, ExitOnALineWithoutAQuantityRefusesTheStockingThenDeletesItUnlessItHoldsANumber)
{
    const struct {
        const char* quantity;
        bool kept;   // a figure below zero is a number that is not 0: the line stays, unstocked, as typed
    } cases[] = {{"", false},   {"-", false},     {"0", false}, {"-3", true},  {"1-2", false},
                 {"2,5,5", false}, {",", false}, {"-0,5", true}, {"1.5", false}, {"abc", false}};
    // Each case opens a fresh new line. A kept line is deleted by hand afterwards, so the next
    // opening again starts from one appended line.
    for (const auto& [quantity, kept] : cases) {
        SCOPED_TRACE(quantity);
        dialogs.clearRecord();
        UjVixFormX& w = open(1);
        pickArticle(w, "C1");
        typeQuantity(w, QString::fromUtf8(quantity));
        dialogs.answer(Answer::Yes, kStock);
        // On exit the stocking question is asked again and refused as from the OK button. The line
        // is then kept or deleted depending on whether its quantity is a nonzero number.
        w.Kilepes_Click();
        EXPECT_FALSE(w.isLoaded());
        EXPECT_EQ(stockOf("C1"), 10.0);
        if (kept) {
            EXPECT_EQ(dialogs.messageTexts(), QStringList({kStock, kZero}));
            // A kept line stores the text exactly as typed, for example "-0,5", without converting
            // it.
            EXPECT_EQ(lines("MENNYISEG"), QStringList({QString::fromUtf8(quantity)}));
            EXPECT_EQ(lines(QStringLiteral("Készletezve")), QStringList({"Hamis"}));
            db("vixrakt.kmx")->execute(QStringLiteral("DELETE FROM BEVET"));
        } else {
            EXPECT_EQ(dialogs.messageTexts(), QStringList({kStock, kZero, kDeleted}));
            EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM! Végleges törlés, mert nem készletezett!"));
            EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Exclamation);
            EXPECT_EQ(rows("vixrakt.kmx", "BEVET"), 0);
        }
    }
}

TEST_F(UjVixFormXTest, StockingAddsTheQuantityToTheLinesArticleAtOnce)
{
    addLine({{"MEGNEVEZES", "régi"}, {"MENNYISEG", 1.0}, {QStringLiteral("Készletezve"), true}});
    UjVixFormX& w = open(1);
    pickArticle(w, "C1");
    typeQuantity(w, "2,5");
    stock(w);
    // The stock is 10 plus the typed 2,5, which gives 12.5, written to the file during the click.
    EXPECT_EQ(stockOf("C1"), 12.5) << "stored in betarol.mdb at once, not when the window closes";
    EXPECT_EQ(w.Text22.text(), "12,5");
    EXPECT_TRUE(w.Check1.isChecked());
    EXPECT_EQ(Module1::UjAdatMod, 0);
    // Two rows, the stocked "régi" and the new one, so position 1 is the line just stocked.
    EXPECT_EQ(w.BevetData.rs().absolutePosition(), 1) << "the last line is current";
    EXPECT_EQ(lines(QStringLiteral("Készletezve")), QStringList({"Igaz", "Igaz"}));
    EXPECT_EQ(lines("MENNYISEG").last(), "2,5");
    EXPECT_EQ(lines(QStringLiteral("Cikkszám")).last(), "C1");

    // "OK - Készletezés" on a stocked line asks nothing and changes no stock.
    dialogs.clearRecord();
    // Moving to the already stocked first line shows that OK on such a line asks nothing and adds
    // nothing. Afterwards the last line is current again.
    w.BevetData.rs().moveFirst();
    w.Command1_Click();
    EXPECT_EQ(dialogs.messageCount(), 0);
    EXPECT_EQ(stockOf("C1"), 12.5);
    EXPECT_EQ(w.BevetData.rs().absolutePosition(), 1);
}

TEST_F(UjVixFormXTest, StockingAfterASearchMovedTheArticleGridStillChangesTheLinesArticle)
{
    UjVixFormX& w = open(1);
    pickArticle(w, "C1");
    typeQuantity(w, "4");
    w.Text3.setText(QStringLiteral("zs"));
    // Typing "zs" into the description search moves the article grid to Zsák (AB-2). The stocking
    // must still use C1, the article number stored on the line.
    ASSERT_EQ(w.AruData.rs().value(QStringLiteral("cikkszám")).asText(), "AB-2");
    stock(w);
    EXPECT_EQ(stockOf("C1"), 14.0);
    EXPECT_EQ(stockOf("AB-2"), 0.0);
    // After the stocking the grid follows the stocked article, so Text22 shows C1's new stock: 10
    // plus 4 gives 14.
    EXPECT_EQ(w.AruData.rs().value(QStringLiteral("cikkszám")).asText(), "C1") << "the grid moves to the stocked article";
    EXPECT_EQ(w.Text22.text(), "14");
}

TEST_F(UjVixFormXTest, AStockCorrectedByHandIsKeptAndTheStockingAddsToIt)
{
    UjVixFormX& w = open(1);
    pickArticle(w, "C1");
    // The stock typed by hand into Text22, 20, is what the stocking adds to: 20 plus 1 gives 21 in
    // the file.
    w.Text22.setText("20");
    typeQuantity(w, "1");
    stock(w);
    EXPECT_EQ(stockOf("C1"), 21.0);
}

TEST_F(UjVixFormXTest, ALineWhoseArticleNumberMatchesNoArticleIsNotStocked)
{
    UjVixFormX& w = open(1);
    pickArticle(w, "C1");
    // Text26 holds the line's article number, the one the pick filled with C1. Overwriting it with
    // a number that has no article makes the stocking refuse, and the mode stays 1.
    w.Text26.setText("NINCS");
    typeQuantity(w, "1");
    stock(w);
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("A tétel cikkszáma nem szerepel a cikktörzsben, nem lehet készletezni!"));
    EXPECT_FALSE(w.Check1.isChecked());
    EXPECT_EQ(lines(QStringLiteral("Készletezve")), QStringList({"Hamis"}));
    EXPECT_EQ(stockOf("C1"), 10.0);
    EXPECT_EQ(Module1::UjAdatMod, 1);
}

TEST_F(UjVixFormXTest, ARefusalByTheDatabaseLeavesTheWindowOpenAndTheLineUnchanged)
{
    using engine::test_hooks::Operation;
    UjVixFormX& w = open(1);
    pickArticle(w, "C1");
    typeQuantity(w, "2");

    // Stocking: the article row locked on another workstation.
    engine::test_hooks::failNext(Operation::Execute, engine::ErrorKind::Locked, QStringLiteral("Cikkszám"));
    // failNext makes only the next operation of the given kind on the named table fail, with a
    // lock. The retries later in this test therefore go through.
    dialogs.clearRecord();
    stock(w);
    EXPECT_EQ(dialogs.messageTexts(), QStringList({kStock, kLocked}));
    EXPECT_FALSE(w.Check1.isChecked());
    EXPECT_EQ(lines(QStringLiteral("Készletezve")), QStringList({"Hamis"}));
    EXPECT_EQ(stockOf("C1"), 10.0);

    // The exit routine stops at the same refusal and the window stays.
    engine::test_hooks::failNext(Operation::Execute, engine::ErrorKind::Locked, QStringLiteral("Cikkszám"));
    dialogs.clearRecord();
    dialogs.answer(Answer::Yes, kStock);
    // Closing the window runs the same exit routine as Kilepes_Click. The injected lock stops it
    // before the line is deleted, so the window stays loaded.
    w.close();
    EXPECT_TRUE(w.isLoaded());
    EXPECT_EQ(dialogs.lastMessage().text, kLocked);
    EXPECT_EQ(rows("vixrakt.kmx", "BEVET"), 1);

    // Deleting: the line locked.
    engine::test_hooks::failNext(Operation::Delete, engine::ErrorKind::Locked, "BEVET");
    // A Yes with no question text is queued for the deletion question. The Delete on BEVET is
    // refused, so the single row remains.
    dialogs.clearRecord();
    dialogs.answer(Answer::Yes);
    w.BeTorol_Click();
    EXPECT_EQ(dialogs.lastMessage().text, kLocked);
    EXPECT_EQ(rows("vixrakt.kmx", "BEVET"), 1);

    // A new line refused after the stocking.
    stock(w);
    // With nothing injected this stocking succeeds: 10 plus 2 gives 12. The line is now stocked,
    // so "Új adat" below does not ask to stock first.
    ASSERT_TRUE(w.Check1.isChecked());
    engine::test_hooks::failNext(Operation::AddNew, engine::ErrorKind::Locked, "BEVET");
    dialogs.clearRecord();
    w.BevetUj_Click();
    EXPECT_EQ(dialogs.lastMessage().text, kLocked);
    EXPECT_EQ(rows("vixrakt.kmx", "BEVET"), 1);
    EXPECT_TRUE(w.isLoaded());
    // The refused AddNew leaves one row and the stock at 12, so a refused new line undoes nothing
    // of the stocking before it.
    EXPECT_EQ(stockOf("C1"), 12.0);

    // Saving the line refused: the file keeps the line as it was until a save goes through.
    w.Text4.setText(QStringLiteral("Csavar M10"));
    // OK on a stocked line only saves it. The first save is refused, the file keeps the picked
    // description, and the second click writes the edited one.
    engine::test_hooks::failNext(Operation::Update, engine::ErrorKind::Locked, "BEVET");
    dialogs.clearRecord();
    w.Command1_Click();
    EXPECT_EQ(dialogs.lastMessage().text, kLocked);
    EXPECT_EQ(lines("MEGNEVEZES"), QStringList({QStringLiteral("Csavar M8")}));
    w.Command1_Click();
    EXPECT_EQ(lines("MEGNEVEZES"), QStringList({QStringLiteral("Csavar M10")}));
    EXPECT_EQ(stockOf("C1"), 12.0);
}

TEST_F(UjVixFormXTest, NewLineStocksFirstThenAppendsALineOfZeros)
{
    UjVixFormX& w = open(1);
    // answer() returns the dialog recorder, so answers chain. The unstocked line is offered for
    // stocking, then for deletion, and both Noes leave one row and add none.
    dialogs.answer(Answer::No, kStock).answer(Answer::No, QStringLiteral("Törli az adatot?"));
    w.BevetUj_Click();
    EXPECT_EQ(rows("vixrakt.kmx", "BEVET"), 1) << "an unstocked line is offered for stocking, no line is added";

    pickArticle(w, "C1");
    typeQuantity(w, "3");
    stock(w);
    dialogs.clearRecord();
    w.BevetUj_Click();
    EXPECT_EQ(dialogs.messageCount(), 0);
    EXPECT_EQ(rows("vixrakt.kmx", "BEVET"), 2);
    EXPECT_EQ(Module1::UjAdatMod, 1);
    EXPECT_EQ(w.BevetData.rs().absolutePosition(), 1);
    // A line appended after a stocking has its numeric fields set to 0 and BEDATUM set to today.
    // The opening's line, by contrast, leaves the quantity empty.
    EXPECT_EQ(lines("MENNYISEG").last(), "0");
    EXPECT_EQ(lines("NETTO").last(), "0");
    EXPECT_EQ(lines("BESZERZAR").last(), "0");
    EXPECT_EQ(lines("BEDATUM").last(), QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
}

TEST_F(UjVixFormXTest, RefusingTheStockingOffersTheDeletionAndANewLine)
{
    UjVixFormX& w = open(1);
    // Refusing the stocking on the lone line leads to the deletion question and then to the
    // new-data question. No to the last one leaves an empty table and the window still open.
    dialogs.answer(Answer::No, kStock)
        .answer(Answer::Yes, QStringLiteral("Törli az adatot?"))
        .answer(Answer::No, QStringLiteral("Minden adat törölve (Deleted All)! Kér új adatot (New)?"));
    const int beeps = dialogs.beeps();
    w.Command1_Click();
    EXPECT_EQ(rows("vixrakt.kmx", "BEVET"), 0);
    EXPECT_TRUE(w.isLoaded());
    // Each of the three questions beeps once, and the repositioning on the now empty table beeps
    // once more, making 4.
    EXPECT_EQ(dialogs.beeps() - beeps, 4) << "three questions, then the repositioning on an empty table";
    dialogs.clearRecord();
    w.BevetUj_Click();
    EXPECT_EQ(dialogs.messageCount(), 0) << "\"Új adat\" on an empty table does nothing";
    EXPECT_EQ(rows("vixrakt.kmx", "BEVET"), 0);

    // Yes to the new line appends one without any field.
    addLine({{"MEGNEVEZES", "x"}});
    // The line is added behind the window's back, so the recordset has to be requeried before the
    // window can see it.
    w.BevetData.rs().requery();
    dialogs.answer(Answer::No, kStock)
        .answer(Answer::Yes, QStringLiteral("Törli az adatot?"))
        .answer(Answer::Yes, QStringLiteral("Minden adat törölve (Deleted All)! Kér új adatot (New)?"));
    w.Command1_Click();
    // A Yes to the new-data question appends a line with no field set, not even BEDATUM. That is
    // unlike the line appended on opening or by "Új adat".
    EXPECT_EQ(lines("MEGNEVEZES"), QStringList({""}));
    EXPECT_EQ(lines("BEDATUM"), QStringList({""}));
}

TEST_F(UjVixFormXTest, ExitDeletesAnUnstockedLineWithoutQuantityButNeverAStockedOne)
{
    // An untouched new line.
    {
        // An untouched new line has an empty quantity, so exit asks, refuses, deletes it and
        // closes the window.
        UjVixFormX& w = open(1);
        dialogs.answer(Answer::Yes, kStock);
        w.Kilepes_Click();
        EXPECT_EQ(dialogs.messageTexts(), QStringList({kStock, kZero, kDeleted}));
        EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM! Végleges törlés, mert nem készletezett!"));
        EXPECT_EQ(rows("vixrakt.kmx", "BEVET"), 0);
        EXPECT_FALSE(w.isLoaded());
    }
    // A stocked line edited to 0 stays; so does its stock.
    {
        dialogs.clearRecord();
        UjVixFormX& w = open(1);
        pickArticle(w, "C1");
        typeQuantity(w, "2");
        stock(w);
        w.Text5.setText("0");
        // The quantity of a stocked line is edited to 0 after its stocking. Exit keeps the line
        // and the stock it added, 10 plus 2 gives 12.
        w.Kilepes_Click();
        EXPECT_FALSE(w.isLoaded());
        EXPECT_FALSE(dialogs.messageTexts().contains(kDeleted));
        EXPECT_EQ(lines("MENNYISEG"), QStringList({"0"}));
        EXPECT_EQ(stockOf("C1"), 12.0);
    }
    // A stocked current line and an empty unstocked last line: the last one goes.
    {
        dialogs.clearRecord();
        // The stocked line from the block above is still in the file, so this opening appends a
        // second, empty line after it.
        UjVixFormX& w = open(1);   // appends the empty line
        w.BevetData.rs().moveFirst();
        w.Kilepes_Click();
        EXPECT_EQ(dialogs.messageTexts().last(), kDeleted);
        // Exit checks the last line even though the stocked first line is current, so only the
        // appended empty line is deleted.
        EXPECT_EQ(rows("vixrakt.kmx", "BEVET"), 1);
        EXPECT_EQ(lines(QStringLiteral("Készletezve")), QStringList({"Igaz"}));
    }
}

TEST_F(UjVixFormXTest, DeletingALineNeverChangesTheStock)
{
    addLine({{"MEGNEVEZES", "egy"}, {"MENNYISEG", 1.0}, {QStringLiteral("Cikkszám"), "C1"}, {QStringLiteral("Készletezve"), true}});
    addLine({{"MEGNEVEZES", "kettő"}, {"MENNYISEG", 2.0}, {QStringLiteral("Cikkszám"), "C1"}, {QStringLiteral("Készletezve"), true}});
    UjVixFormX& w = open(0);
    dialogs.clearRecord();
    // Both lines were stocked in the file but addLine never touched the stock, so C1 stays 10
    // throughout. A deletion must not subtract the lines' quantities.
    dialogs.answer(Answer::No, QStringLiteral("Törli VÉGLEGESEN a kijelölt bevétel tételsort?"));
    w.BeTorol_Click();
    EXPECT_EQ(rows("vixrakt.kmx", "BEVET"), 2);

    dialogs.answer(Answer::Yes, QStringLiteral("Törli VÉGLEGESEN a kijelölt bevétel tételsort?"));
    w.BeTorol_Click();
    EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM! A készletet kézzel korrigálja a készlet mezőben!"));
    EXPECT_EQ(lines("MEGNEVEZES"), QStringList({"egy"}));
    // Browsing showed the last line, "kettő". Once it is deleted the cursor is past the end and
    // falls back to "egy".
    EXPECT_EQ(w.Text4.text(), "egy") << "past the last line the last one becomes current";
    EXPECT_EQ(stockOf("C1"), 10.0);

    dialogs.answer(Answer::Yes);
    w.BeTorol_Click();
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Minden adat törölve (Deleted All)!"));
    // Deleting the last remaining line reports that all data is deleted and closes the window.
    EXPECT_FALSE(w.isLoaded()) << "deleting the only line closes the window";
    EXPECT_EQ(stockOf("C1"), 10.0);
}

TEST_F(UjVixFormXTest, TheArticlePickCopiesTheArticleAndAsksTwiceOnAStockedLine)
{
    UjVixFormX& w = open(1);
    pickArticle(w, "C1");
    EXPECT_EQ(dialogs.messageCount(), 0);
    // Numbers are shown with the locale's decimal comma, so BESZNETTO 80.5 appears as "80,5" and
    // NETTO 120.0 as "120".
    const std::pair<ui::TextBox*, const char*> copied[] = {
        {&w.Text26, "C1"},  {&w.Text4, "Csavar M8"}, {&w.Text6, "db"},     {&w.Text7, "120"},        {&w.Text8, "27"},
        {&w.Text9, "80,5"}, {&w.Text11, "AK-1"},     {&w.Text12, "A-01"}, {&w.Text15, "7318159000"}, {&w.Text23, "L-1"},
    };
    for (const auto& [box, text] : copied)
        EXPECT_EQ(box->text(), QString::fromUtf8(text));
    EXPECT_EQ(w.Label21.text(), "LIFT1");
    EXPECT_EQ(w.Label20.text(), "1,5");
    EXPECT_TRUE(w.Check2.isChecked());
    // The pick fills only the boxes. The line in the file stays empty until updateRecord writes
    // the current record.
    EXPECT_EQ(lines("MEGNEVEZES"), QStringList({""})) << "the copy reaches the line when it is saved";
    w.BevetData.updateRecord();
    EXPECT_EQ(lines(QStringLiteral("SzukségesMenny")), QStringList({"1,5"}));
    EXPECT_EQ(lines(QStringLiteral("BeépülöAnyag")), QStringList({"Igaz"}));

    typeQuantity(w, "1");
    stock(w);
    // A stocked line: two questions, any No keeps the line.
    for (Answer second : {Answer::No, Answer::Yes}) {
        // Each pass first moves the grid to AB-2. The No pass leaves C1 on the line, and the Yes
        // pass replaces it with AB-2.
        ASSERT_TRUE(w.AruData.rs().findFirst({{QStringLiteral("cikkszám"), Compare::Equal, Value("AB-2")}}));
        dialogs.clearRecord();
        dialogs.answer(Answer::Yes, QStringLiteral("A bevételt módosítja?")).answer(second, QStringLiteral("Biztosan módosítja?"));
        w.DBGrid2_DblClick();
        EXPECT_EQ(dialogs.messageCount(), 2);
        EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM! A készletezés felborulhat!"));
        EXPECT_EQ(w.Text26.text(), second == Answer::Yes ? "AB-2" : "C1");
    }
    // Only the stocking of 1 changed C1, from 10 to 11. Re-picking AB-2 onto the stocked line
    // moves no stock either way.
    EXPECT_EQ(stockOf("C1"), 11.0) << "a re-pick changes no stock";
    EXPECT_EQ(stockOf("AB-2"), 0.0);
}

TEST_F(UjVixFormXTest, TheSupplierPickCopiesTheSupplierCutToTheBoxes)
{
    addLine({{"MEGNEVEZES", "egy"}, {"MENNYISEG", 0.0}, {QStringLiteral("Készletezve"), true}});
    UjVixFormX& w = open(0);
    ASSERT_TRUE(w.EladoData.rs().findFirst({{"BerNev", Compare::Equal, Value(QStringLiteral("Őszi Kft."))}}));
    w.DBGrid3_DblClick();
    EXPECT_EQ(dialogs.messageCount(), 0) << "no question, also on a stocked line";
    EXPECT_EQ(w.Text16.text(), QStringLiteral("Őszi Kft."));
    // The supplier was added with "1234567". The box and the saved ELADOIRSZ keep its first 4
    // characters, "1234".
    EXPECT_EQ(w.Text17.text(), "1234") << "the postal code keeps 4 characters";
    EXPECT_EQ(w.Text18.text(), QStringLiteral("Győr"));
    EXPECT_EQ(w.Text19.text(), QStringLiteral("Fő utca 1."));
    EXPECT_EQ(w.Text20.text(), "12345678-2-41");
    w.BevetData.updateRecord();
    EXPECT_EQ(lines("ELADOIRSZ"), QStringList({"1234"}));
}

TEST_F(UjVixFormXTest, EntryBoxesFilterKeysKeepTheirLimitsAndColourOnFocus)
{
    UjVixFormX& w = open(1);
    struct Case {
        ui::TextBox* box;
        const char* typed;
        const char* shown;
        int beeps;
    };
    // Each case lists the keys typed, the text that must result and the beeps. Text8 beeps at both
    // the comma and the minus, so "2,7-" shows "27" with 2 beeps. A key cut by the length limit
    // gives no beep: Text10 stops at "2," and Text17 drops the 5 after "1234".
    const Case cases[] = {
        {&w.Text5, "1-2,5x", "1-2,5", 1},  {&w.Text7, "12,5-a", "12,5-", 1}, {&w.Text8, "2,7-", "27", 2},
        {&w.Text10, "2,7", "2,", 0},       {&w.Text15, "73a18", "7318", 1},  {&w.Text17, "1a2345", "1234", 1},
        {&w.Text22, "1,5-x", "1,5-", 1},   {&w.Text4, "Őr*?", "Őr*?", 0},
    };
    for (const Case& c : cases) {
        c.box->clear();
        const int before = dialogs.beeps();
        for (const QChar ch : QString::fromUtf8(c.typed))
            QTest::sendKeyEvent(QTest::Click, c.box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        EXPECT_EQ(c.box->text(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(dialogs.beeps() - before, c.beeps) << c.typed;
    }
    // Checks the maxLength of each box. Text8 and Text10 at 2 and Text17 at 4 explain the silent
    // cuts in the key cases above.
    const std::pair<ui::TextBox*, int> limits[] = {{&w.Text26, 30}, {&w.Text4, 100}, {&w.Text8, 2},   {&w.Text10, 2},
                                                   {&w.Text12, 20}, {&w.Text15, 10}, {&w.Text23, 50}, {&w.Text17, 4}};
    for (const auto& [box, limit] : limits)
        EXPECT_EQ(box->maxLength(), limit) << box->objectName().toStdString();
    EXPECT_FALSE(w.Text13.isEnabled());
    EXPECT_FALSE(w.Text14.isEnabled());

    // Cyan on focus, all text selected; empty price boxes become 0 on leaving, the quantity does not.
    w.Text7.setText("");
    // The quantity box stays empty on leaving, while the empty price box Text7 and the stock box
    // Text22 are set to "0".
    sendFocus(w.Text7, QEvent::FocusIn);
    EXPECT_EQ(w.Text7.palette().color(QPalette::Base), ui::vbColor(0xFFFF80));
    sendFocus(w.Text7, QEvent::FocusOut);
    EXPECT_NE(w.Text7.palette().color(QPalette::Base), ui::vbColor(0xFFFF80));
    EXPECT_EQ(w.Text7.text(), "0");
    w.Text9.setText("12");
    sendFocus(w.Text9, QEvent::FocusIn);
    // Entering Text9 selects its whole text, so the next key replaces it.
    EXPECT_EQ(w.Text9.selectedText(), "12");
    w.Text5.setText("");
    sendFocus(w.Text5, QEvent::FocusIn);
    sendFocus(w.Text5, QEvent::FocusOut);
    EXPECT_EQ(w.Text5.text(), "");
    w.Text22.setText("");
    sendFocus(w.Text22, QEvent::FocusIn);
    // Text22 is the one box here that does not take the focus colour, though it still fills an
    // empty value with 0.
    EXPECT_NE(w.Text22.palette().color(QPalette::Base), ui::vbColor(0xFFFF80)) << "the stock box keeps its colour";
    sendFocus(w.Text22, QEvent::FocusOut);
    EXPECT_EQ(w.Text22.text(), "0");
}

TEST_F(UjVixFormXTest, TheQuantityWarningComesOnceWhileEditingABrowsedLine)
{
    addLine({{"MEGNEVEZES", "egy"}, {"MENNYISEG", 0.0}, {QStringLiteral("Készletezve"), true}});
    UjVixFormX& w = open(0);
    // The browsed line's quantity is 0, and filling the box with it raises no warning, unlike the
    // 5 in the browsing test.
    ASSERT_EQ(dialogs.messageCount(), 0) << "a quantity of 0 warns nothing";

    sendFocus(w.Text5, QEvent::FocusIn);
    // The 0 typed over the selected 0 leaves the value unchanged, so no warning. The 5 after it
    // changes the value and warns.
    QTest::sendKeyEvent(QTest::Click, &w.Text5, Qt::Key_unknown, "0", Qt::NoModifier);
    EXPECT_EQ(dialogs.messageCount(), 0);
    QTest::sendKeyEvent(QTest::Click, &w.Text5, Qt::Key_unknown, "5", Qt::NoModifier);
    EXPECT_EQ(dialogs.messageTexts(), QStringList({kWarning}));
    QTest::sendKeyEvent(QTest::Click, &w.Text5, Qt::Key_unknown, "5", Qt::NoModifier);
    // A second change in the same visit is silent. Leaving and entering the box again allows one
    // more warning.
    EXPECT_EQ(dialogs.messageCount(), 1) << "not again until the box is left and entered again";
    sendFocus(w.Text5, QEvent::FocusOut);
    sendFocus(w.Text5, QEvent::FocusIn);
    QTest::sendKeyEvent(QTest::Click, &w.Text5, Qt::Key_unknown, "1", Qt::NoModifier);
    EXPECT_EQ(dialogs.messageCount(), 2);
    EXPECT_EQ(stockOf("C1"), 10.0) << "editing the quantity changes no stock";

    // A new entry never warns.
    Module1::UjAdatMod = 1;
    // In new-entry mode even a direct change to the box warns nothing.
    dialogs.clearRecord();
    w.Text5_GotFocus();
    w.Text5.setText("7");
    EXPECT_EQ(dialogs.messageCount(), 0);
}

TEST_F(UjVixFormXTest, TypeAheadSearchesMatchALiteralPrefixIgnoringLetterCase)
{
    addLine({{"MEGNEVEZES", QStringLiteral("Őrölt kávé")}, {"ARUKOD", "K-2"}, {"MENNYISEG", 0.0}});
    addLine({{"MEGNEVEZES", QStringLiteral("Csavar M8")}, {"ARUKOD", "AK-1"}, {"MENNYISEG", 0.0}});
    UjVixFormX& w = open(0);
    const auto article = [&] { return w.AruData.rs().value(QStringLiteral("cikkszám")).asText(); };

    // ab: the first article in description order whose number begins with ab or AB.
    QTest::sendKeyEvent(QTest::Click, &w.Text24, Qt::Key_unknown, "a", Qt::NoModifier);
    // Both ab-7 and AB-2 begin with ab once letter case is ignored. Őrölt kávé sorts before Zsák
    // by description, so ab-7 is found first.
    QTest::sendKeyEvent(QTest::Click, &w.Text24, Qt::Key_unknown, "b", Qt::NoModifier);
    EXPECT_EQ(article(), "ab-7") << "Őrölt kávé comes before Zsák";
    QTest::sendKeyEvent(QTest::Click, &w.Text24, Qt::Key_unknown, "-", Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, &w.Text24, Qt::Key_unknown, "2", Qt::NoModifier);
    EXPECT_EQ(article(), "AB-2");
    // Emptying the box by backspace does not move the grid.
    w.Text24.setText("a");
    w.AruData.rs().moveFirst();
    w.Text24.setCursorPosition(1);
    QTest::keyClick(&w.Text24, Qt::Key_Backspace);
    EXPECT_EQ(w.Text24.text(), "");
    EXPECT_EQ(article(), "X*1");

    // A * is a character like any other.
    w.Text24.setText("X*");
    EXPECT_EQ(article(), "X*1");
    // C* matches no article number, because * is taken literally. The grid stays where the
    // previous search left it.
    w.Text24.setText("C*");
    EXPECT_EQ(article(), "X*1") << "no match: the grid stays";

    // Switching boxes in a group empties the sibling and keeps the first character typed.
    QTest::sendKeyEvent(QTest::Click, &w.Text3, Qt::Key_unknown, QStringLiteral("ő"), Qt::NoModifier);
    // Typing into Text3 empties Text24 but keeps the ő just typed. The case-blind match finds
    // Őrölt kávé, ab-7.
    EXPECT_EQ(w.Text3.text(), QStringLiteral("ő"));
    EXPECT_EQ(w.Text24.text(), "");
    EXPECT_EQ(article(), "ab-7") << "Őrölt, letter case ignored";
    // Among the articles set up, only C1's ARUKOD, AK-1, begins with a. The key also empties
    // Text3, the sibling in the same group.
    QTest::sendKeyEvent(QTest::Click, &w.Text25, Qt::Key_unknown, "a", Qt::NoModifier);
    EXPECT_EQ(w.Text25.text(), "a");
    EXPECT_EQ(w.Text3.text(), "");
    EXPECT_EQ(article(), "C1");

    // The supplier search empties nothing.
    w.Text21.setText(QStringLiteral("bod"));
    // The supplier search finds Bodnár Bt. from "bod" and leaves the article group's Text25 as it
    // was.
    EXPECT_EQ(w.EladoData.rs().value("BerNev").asText(), QStringLiteral("Bodnár Bt."));
    EXPECT_EQ(w.Text25.text(), "a");

    // The receipt lines by description and by goods code.
    w.Text1.setText(QStringLiteral("ŐRÖ"));
    // The receipt-line search is case-blind as well, so ŐRÖ finds Őrölt kávé and shows it in
    // Text4.
    EXPECT_EQ(w.Text4.text(), QStringLiteral("Őrölt kávé"));
    QTest::sendKeyEvent(QTest::Click, &w.Text2, Qt::Key_unknown, "a", Qt::NoModifier);
    // The goods-code search on the lines finds Csavar M8 through its AK-1, since Őrölt kávé's code
    // K-2 does not begin with a. It also empties Text1, its sibling.
    EXPECT_EQ(w.Text1.text(), "");
    EXPECT_EQ(w.Text4.text(), QStringLiteral("Csavar M8"));
}
