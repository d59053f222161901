// The currency converter: weekly, daily and manual conversions through the forint, the day or
// week it used, the missing-rate questions, zero rates, and the pair table's rows and key filter.
#include "RateBook.h"
#include "RateFixture.h"
#include "ValutavaltoFormX.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace rates;
using engine::Value;
using ui::Answer;

namespace {

// Exercises the currency converter window through a fixture that seeds pair rows into the
// Valutavalto table of parameter.kmx, and rate rows through RateFixture's sor into the weekly
// VamTabla and the daily KereskTabla. Each test seeds its pairs with par before opening the window
// with ablak, because the window's pair recordset only sees later rows after a requery. parra then
// moves that recordset to a pair's zero-based row, so the conversion buttons act on that pair.
// Command2_Click writes the weekly result into Label3 and Command3_Click writes the daily result
// into Label6, while the d recorder checks messages, beeps and the answers given to questions.
class ValutavaltoTest : public RateFixture {
protected:
    // Inserts through a fresh handle to the parameter database. A row added after the window is
    // open stays unseen until the window's recordset is requeried.
    void par(const QString& mit, const QString& mire)
    {
        engine::Database::open(QStringLiteral("parameter.kmx"))
            ->execute(QStringLiteral("INSERT INTO [Valutavalto] ([Mit], [Mire]) VALUES (?, ?)"), {Value(mit), Value(mire)});
    }
    ValutavaltoFormX& ablak()
    {
        // The window is a single instance, so every call returns the same form and shows it
        // modally again.
        ValutavaltoFormX& w = ValutavaltoFormX::instance();
        w.showModal();
        return w;
    }
    // Rows count from 0 in the order par inserted them, so row i is the pair from the i-th par
    // call.
    static void parra(ValutavaltoFormX& w, int sor) { w.ValutavaltData.rs().setAbsolutePosition(sor); }
};

} // namespace

TEST_F(ValutavaltoTest, WeeklyAndDailyConversionsGoThroughTheForint)
{
    struct Case {
        const char* mit;
        const char* mire;
        QString heti;
        QString napi;
    };
    // Each result is the rate of Mit over the rate of Mire, each taken per unit, with HUF counting
    // as 1. Weekly EUR to USD is 310,5 / 276 = 1,125 and ITL to HUF is 160 / 1000 = 0,16. Weekly
    // EUR to ITL is 310,5 / 0,16 = 1940,625, and daily HUF to EUR is 1 / 312.
    const Case cases[] = {
        {"EUR", "HUF", QStringLiteral("310,5"), QStringLiteral("312")},
        {"HUF", "EUR", QStringLiteral("0,00322061191626409"), QStringLiteral("0,00320512820512821")},
        {"ITL", "HUF", QStringLiteral("0,16"), QStringLiteral("0,17")},
        {"EUR", "USD", QStringLiteral("1,125"), QStringLiteral("1,2")},
        {"EUR", "ITL", QStringLiteral("1940,625"), QStringLiteral("1835,29411764706")},
    };
    for (const Case& c : cases)
        par(c.mit, c.mire);
    const QDate nap(2026, 3, 11);
    sor(VamTabla, "EUR", 310.5, nap, 11, 2026);
    // ITL is quoted per 1000 units. The last argument is the unit, as the zero-unit test below
    // also shows, so the rate per unit is 0,16.
    sor(VamTabla, "ITL", 160, nap, 11, 2026, 0, 1000);
    sor(VamTabla, "USD", 276, nap, 11, 2026);
    sor(KereskTabla, "EUR", 312, nap, 11, 2026);
    sor(KereskTabla, "ITL", 170, nap, 11, 2026, 0, 1000);
    sor(KereskTabla, "USD", 260, nap, 11, 2026);
    ValutavaltoFormX& w = ablak();
    w.DTPicker1.setDate(nap);
    // Looping by index keeps each case on the pair row that par gave it.
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].mit + std::string(" -> ") + cases[i].mire);
        parra(w, i);
        w.Command2_Click();
        EXPECT_EQ(w.Label3->text(), cases[i].heti);
        // The label names the week the rates were stored under, week 11 of 2026 for 11 March.
        EXPECT_EQ(w.Label11->text(), QStringLiteral("Felhasznált hét: 2026. 11. hét"));
        w.Command3_Click();
        EXPECT_EQ(w.Label6->text(), cases[i].napi);
        EXPECT_EQ(w.Label12->text(), QStringLiteral("Felhasznált nap: 2026. 03. 11."));
    }
    // Every pair found both of its rates, so no question or error was shown.
    EXPECT_EQ(d.messageCount(), 0);
}

TEST_F(ValutavaltoTest, OfTwoBlocksOfADayTheDailyConversionTakesTheOneEnteredFirst)
{
    par("EUR", "HUF");
    const QDate nap(2026, 3, 11);
    // Two blocks on the same day: 412 is stored before 415, and the daily conversion uses 412.
    sor(KereskTabla, "EUR", 412, nap, 11, 2026);
    sor(KereskTabla, "EUR", 415, nap, 11, 2026);
    // The next day has a single block of 420, so a lookup from two days later falls back to it.
    sor(KereskTabla, "EUR", 420, nap.addDays(1), 11, 2026);
    ValutavaltoFormX& w = ablak();
    struct Case {
        QDate nap;
        QString eredmeny;
    };
    // The day itself, and a later day without rates falling back to it.
    for (const Case& c : {Case{nap, QStringLiteral("412")}, Case{nap.addDays(1), QStringLiteral("420")},
                          Case{nap.addDays(3), QStringLiteral("420")}}) {
        w.DTPicker1.setDate(c.nap);
        w.Command3_Click();
        EXPECT_EQ(w.Label6->text(), c.eredmeny) << c.nap.toString(Qt::ISODate).toStdString();
    }
    // Adding 409 to 12 March after 420 gives that day two blocks. The fallback still takes the one
    // entered first.
    sor(KereskTabla, "EUR", 409, nap.addDays(1), 11, 2026);
    w.DTPicker1.setDate(nap.addDays(3));
    w.Command3_Click();
    EXPECT_EQ(w.Label6->text(), QStringLiteral("420")) << "the earlier day's first block, not its last";
    // The label names the day the rate came from, not the picked date of 14 March.
    EXPECT_EQ(w.Label12->text(), QStringLiteral("Felhasznált nap: 2026. 03. 12."));
    EXPECT_EQ(d.messageCount(), 0);
}

TEST_F(ValutavaltoTest, ADayWithoutRatesUsesTheLatestEarlierDayAndSaysWhich)
{
    par("EUR", "USD");
    sor(KereskTabla, "EUR", 300, QDate(2026, 3, 9), 11, 2026);
    sor(KereskTabla, "USD", 250, QDate(2026, 3, 9), 11, 2026);
    sor(KereskTabla, "EUR", 330, QDate(2026, 3, 10), 11, 2026);
    sor(KereskTabla, "USD", 200, QDate(2026, 3, 12), 11, 2026);   // a later day: never used
    ValutavaltoFormX& w = ablak();
    w.DTPicker1.setDate(QDate(2026, 3, 11));
    // On 11 March each code falls back on its own: EUR to its 10 March rate of 330, USD to its 9
    // March rate of 250, so 330 / 250 = 1,32. The 12 March USD rate lies after the picked day.
    w.Command3_Click();
    EXPECT_EQ(w.Label6->text(), QStringLiteral("1,32"));
    // When the codes come from different days, the label lists each code with its own day.
    EXPECT_EQ(w.Label12->text(), QStringLiteral("Felhasznált nap: EUR 2026. 03. 10., USD 2026. 03. 09."));

    // Before the first day there is nothing: the question, and No explains.
    w.DTPicker1.setDate(QDate(2026, 3, 8));
    // Answering No to the question about the missing day leads to the error message, and the
    // result label goes back to its default text.
    d.answer(Answer::No, QStringLiteral("Nincs felvéve erre a napra kereskedelmi árfolyam! Felvesz adatokat?"));
    w.Command3_Click();
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("Nem számítható adat érvényes napi árfolyam nélkül!"));
    EXPECT_EQ(d.lastMessage().title, QStringLiteral("FIGYELEM HIBA! Vegyen fel árfolyamot!"));
    EXPECT_EQ(w.Label6->text(), QStringLiteral("Eredmény"));
}

TEST_F(ValutavaltoTest, AMissingWeekAsksAndYesOpensTheRateWindow)
{
    par("EUR", "HUF");
    sor(VamTabla, "EUR", 310.5, QDate(2026, 3, 11), 11, 2026);
    ValutavaltoFormX& w = ablak();
    // 18 March falls in week 12, which has no rates, so the weekly conversion asks whether to add
    // data.
    w.DTPicker1.setDate(QDate(2026, 3, 18));
    // Cleared first, so the check below shows that the click itself set it.
    Module1::HivoForm.clear();
    d.answer(Answer::Yes, QStringLiteral("Nincs felvéve erre a hétre árfolyam! Felvesz adatokat?"));
    w.Command2_Click();
    // After Yes, the HIBA! message is still shown, the rate window opens modally, and the result
    // keeps its default text.
    EXPECT_EQ(d.lastMessage().title, QStringLiteral("HIBA!"));
    EXPECT_EQ(d.modalShows().back(), QStringLiteral("ValutaArfolyamFormX"));
    EXPECT_EQ(Module1::HivoForm, QStringLiteral("ValutavaltoFormX"));
    EXPECT_EQ(w.Label3->text(), QStringLiteral("Eredmény"));

    // 1 January 2027 lies in week 53 of 2026 and finds that week's rates.
    sor(VamTabla, "EUR", 400, QDate(2026, 12, 28), 53, 2026);
    // The week is looked up with its week-numbering year, 2026, not the calendar year 2027.
    w.DTPicker1.setDate(QDate(2027, 1, 1));
    w.Command2_Click();
    EXPECT_EQ(w.Label3->text(), QStringLiteral("400"));
    EXPECT_EQ(w.Label11->text(), QStringLiteral("Felhasznált hét: 2026. 53. hét"));
}

TEST_F(ValutavaltoTest, AMissingCodeGivesAMessageInsteadOfAResult)
{
    // Only EUR has rates, so GBP fails as Mit on row 0 and as Mire on row 1.
    par("GBP", "HUF");
    par("HUF", "GBP");
    sor(VamTabla, "EUR", 310.5, QDate(2026, 3, 11), 11, 2026);
    sor(KereskTabla, "EUR", 300, QDate(2026, 3, 11), 11, 2026);
    struct Case {
        int sor;
        bool heti;
        QString text, title;
    };
    // The weekly and daily messages differ in text, and their titles differ in punctuation.
    const Case cases[] = {
        {0, true, QStringLiteral("HIBA! Az árfolyam adattörzsben a megadott devizanem nem szerepel (mit)!"),
         QStringLiteral("FIGYELEM HIBA! Ellenőrizze az árfolyamot!")},
        {1, true, QStringLiteral("HIBA! Az árfolyam adattörzsben a megadott devizanem nem szerepel (mire)!"),
         QStringLiteral("FIGYELEM HIBA! Ellenőrizze az árfolyamot!")},
        {0, false, QStringLiteral("HIBA! A napi árfolyam adattörzsben a megadott devizanem nem szerepel (mit)!"),
         QStringLiteral("FIGYELEM! HIBA! Ellenőrizze az árfolyamot!")},
        {1, false, QStringLiteral("HIBA! A napi árfolyam adattörzsben a megadott devizanem nem szerepel (mire)!"),
         QStringLiteral("FIGYELEM! HIBA! Ellenőrizze az árfolyamot!")},
    };
    ValutavaltoFormX& w = ablak();
    w.DTPicker1.setDate(QDate(2026, 3, 11));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        parra(w, c.sor);
        c.heti ? w.Command2_Click() : w.Command3_Click();
        EXPECT_EQ(d.lastMessage().text, c.text);
        EXPECT_EQ(d.lastMessage().title, c.title);
        // After each error the result label is reset to its default text.
        EXPECT_EQ((c.heti ? w.Label3 : w.Label6)->text(), QStringLiteral("Eredmény"));
    }
}

TEST_F(ValutavaltoTest, AStoredRateOfZeroConvertsToZeroAndAZeroDivisorLeavesTheResultEmptyWithoutAWord)
{
    par("EUR", "HUF");
    par("HUF", "EUR");
    // EUR's weekly rate is 0.
    sor(VamTabla, "EUR", 0, QDate(2026, 3, 11), 11, 2026);
    sor(KereskTabla, "EUR", 300, QDate(2026, 3, 11), 11, 2026, 0, 0);   // a unit of 0
    struct Case {
        int sor;
        bool heti;
        QString eredmeny;
    };
    const Case cases[] = {
        {0, true, QStringLiteral("0")},          // a rate of Mit of 0
        {1, true, QStringLiteral("Eredmény")},   // a rate of Mire of 0: the formula divides by it
        {0, false, QStringLiteral("Eredmény")},  // a unit of 0
    };
    ValutavaltoFormX& w = ablak();
    w.DTPicker1.setDate(QDate(2026, 3, 11));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sor) + (c.heti ? " weekly" : " daily"));
        parra(w, c.sor);
        // Cleared for each case, so the message and beep counts cover only this click.
        d.clearRecord();
        c.heti ? w.Command2_Click() : w.Command3_Click();
        // Case 0 shows 0 / 1 = 0. Case 1 would divide by EUR's 0 and leaves the default text
        // instead.
        EXPECT_EQ((c.heti ? w.Label3 : w.Label6)->text(), c.eredmeny);
        EXPECT_EQ(d.messageCount(), 0);
        EXPECT_EQ(d.beeps(), 0);
    }
}

TEST_F(ValutavaltoTest, AFoundRateOrUnitThatIsEmptyOrNoNumberLeavesTheResultWithoutAWord)
{
    par("EUR", "HUF");
    par("HUF", "EUR");
    const QDate nap(2026, 3, 11);
    sor(VamTabla, "EUR", 310.5, nap, 11, 2026);
    sor(KereskTabla, "EUR", 312, nap, 11, 2026);
    ValutavaltoFormX& w = ablak();
    w.DTPicker1.setDate(nap);
    // Each bad value (null, empty text, non-numeric text) is tried in the rate field and in the
    // unit field, in both tables and for both pair directions.
    const struct {
        const char* mezo;
        Value ertek;
    } cases[] = {{"Árfolyam", Value::null()},     {"Árfolyam", Value(QString())},     {"Árfolyam", Value("abc")},
                 {"DevizaEgység", Value::null()}, {"DevizaEgység", Value(QString())}, {"DevizaEgység", Value("abc")}};
    for (const auto& [mezo, ertek] : cases) {
        for (const QString& tabla : {VamTabla, KereskTabla}) {
            // The UPDATE has no WHERE clause, so every row of the table gets the bad value. The
            // field name goes into the statement text and the value is bound.
            betarol()->execute(QStringLiteral("UPDATE [%1] SET [%2] = ?").arg(tabla, QString::fromUtf8(mezo)), {ertek});
            for (int parSora : {0, 1}) {   // EUR to HUF, HUF to EUR
                // The weekly table is driven by Command2 and shown in Label3, the daily table by
                // Command3 and Label6.
                const bool heti = tabla == VamTabla;
                SCOPED_TRACE(tabla.toStdString() + " " + mezo + " '" + ertek.asText().toStdString() + "' pair " +
                             std::to_string(parSora));
                ui::Label* eredmeny = heti ? w.Label3 : w.Label6;
                parra(w, parSora);
                // Setting x first proves the click resets the label rather than leaving an old
                // value.
                eredmeny->setText(QStringLiteral("x"));
                d.clearRecord();
                heti ? w.Command2_Click() : w.Command3_Click();
                EXPECT_EQ(eredmeny->text(), QStringLiteral("Eredmény"));
                EXPECT_EQ(d.messageCount(), 0);
                EXPECT_EQ(d.beeps(), 0);
            }
        }
        // These restore the seeded 310,5 and 312 with unit 1 after each bad value, so only one
        // field is broken at a time. The final check relies on them.
        betarol()->execute(QStringLiteral("UPDATE [Deviza] SET [Árfolyam] = 310.5, [DevizaEgység] = 1"));
        betarol()->execute(QStringLiteral("UPDATE [DevizaKeresk] SET [Árfolyam] = 312, [DevizaEgység] = 1"));
    }
    // The window stays usable.
    parra(w, 0);
    w.Command2_Click();
    w.Command3_Click();
    // The same values as the first test's EUR to HUF row.
    EXPECT_EQ(w.Label3->text(), QStringLiteral("310,5"));
    EXPECT_EQ(w.Label6->text(), QStringLiteral("312"));
    EXPECT_EQ(d.messageCount(), 0);
}

TEST_F(ValutavaltoTest, AnEmptyPairTableOrRateTableStopsWithoutAWord)
{
    sor(VamTabla, "EUR", 310.5, QDate(2026, 3, 11), 11, 2026);
    ValutavaltoFormX& w = ablak();
    // Marker texts show whether the clicks touch the labels at all.
    w.Label3->setText("x");
    w.Label6->setText("y");
    w.Command2_Click();
    w.Command3_Click();
    EXPECT_EQ(w.Label3->text(), "x") << "not even the result label is reset";
    EXPECT_EQ(w.Label6->text(), "y");
    // Deleting with no pair row asks nothing and shows nothing.
    w.ValTorol_Click();
    EXPECT_EQ(d.messageCount(), 0);

    par("EUR", "HUF");
    // The pair was added after the window opened, so the recordset is requeried and moved to its
    // first row before the window can use it.
    w.ValutavaltData.rs().requery();
    w.ValutavaltData.rs().moveFirst();
    w.Command3_Click();   // the commercial table is empty
    // With a pair but no daily rates, the result label is reset, still without a message.
    EXPECT_EQ(w.Label6->text(), QStringLiteral("Eredmény"));
    EXPECT_EQ(d.messageCount(), 0);
}

TEST_F(ValutavaltoTest, TheManualConversionOnlyBeepsAtABoxThatIsEmptyNoNumberOrZero)
{
    struct Case {
        const char *t1, *t2, *t3, *t4;
        QString eredmeny;
        int beeps;
        QString uzenet;   // empty: none
    };
    // The result is (Text1 / Text3) / (Text2 / Text4), with the units Text3 and Text4 rounded to
    // whole numbers half to even. For example, 160 / 1000 = 0,16, and 10 / 2 = 5 because 2,5
    // rounds to 2.
    const Case cases[] = {
        {"0", "0", "1", "1", QStringLiteral("Eredmény"), 1, {}},   // as loaded
        {"-0", "1", "1", "1", QStringLiteral("Eredmény"), 1, {}},
        {"10", "1", "1", "0", QStringLiteral("Eredmény"), 1, {}},
        {"10", "0", "1", "1", QStringLiteral("Eredmény"), 1, {}},
        {"NaN", "1", "1", "1", QStringLiteral("Eredmény"), 1, {}},
        {"inf", "1", "1", "1", QStringLiteral("Eredmény"), 1, {}},
        {"abc", "1", "1", "1", QStringLiteral("Eredmény"), 1, {}},
        {"310.5", "1", "1", "1", QStringLiteral("Eredmény"), 1, {}},   // a point is no decimal separator here
        {"", "1", "1", "1", QStringLiteral("Eredmény"), 1, {}},
        {"10", "1", "", "1", QStringLiteral("Eredmény"), 1, {}},
        {"10", "1", "1", "x", QStringLiteral("Eredmény"), 1, {}},
        // Before any figure's range: a box without a number only beeps.
        {"1234567890,123456", "1", "", "1", QStringLiteral("Eredmény"), 1, {}},
        {"10", "1", "40000", "1", QStringLiteral("Eredmény"), 1,
         QStringLiteral("A(z) Egység - mit mezőbe írt egység túl nagy: legfeljebb 32767 lehet!")},
        {"310,5", "1", "1", "1", QStringLiteral("310,5"), 0, {}},
        {"10", "10", "32767", "32767", QStringLiteral("1"), 0, {}},    // the largest unit on either side
        {"160", "1", "1000", "1", QStringLiteral("0,16"), 0, {}},
        {"10", "1", "2,5", "1", QStringLiteral("5"), 0, {}},           // 2,5 counts as 2
        {"10", "1", "3,5", "1", QStringLiteral("2,5"), 0, {}},         // 3,5 counts as 4
        {"10", "1", "0,4", "1", QStringLiteral("Eredmény"), 0, {}},    // a unit of 0 as a whole number: no result
    };
    ValutavaltoFormX& w = ablak();   // works with an empty pair table
    // The boxes open as 0, 0, 1, 1. The first case clicks with exactly these values and beeps.
    EXPECT_EQ(w.Text1.text(), "0");
    EXPECT_EQ(w.Text2.text(), "0");
    EXPECT_EQ(w.Text3.text(), "1");
    EXPECT_EQ(w.Text4.text(), "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t1 + std::string("/") + c.t2 + "/" + c.t3 + "/" + c.t4);
        d.clearRecord();
        // Label8 is set to x so each case shows that the click either wrote the result or reset
        // it.
        w.Label8->setText(QStringLiteral("x"));
        w.Text1.setText(c.t1);
        w.Text2.setText(c.t2);
        w.Text3.setText(c.t3);
        w.Text4.setText(c.t4);
        w.Command4_Click();
        EXPECT_EQ(w.Label8->text(), c.eredmeny);
        EXPECT_EQ(d.beeps(), c.beeps);
        // Only the too-large unit shows a message; the other failures only beep.
        EXPECT_EQ(d.messageTexts(), c.uzenet.isEmpty() ? QStringList() : QStringList({c.uzenet}));
    }
}

TEST_F(ValutavaltoTest, PairRowsAreAddedSavedDeletedAndKeptToThreeCharacters)
{
    par("EUR", "HUF");
    ValutavaltoFormX& w = ablak();
    // The caption is built from the current pair's Mit and Mire.
    w.DBGrid1_Click();
    EXPECT_EQ(w.Label2->text(), QStringLiteral("Átváltás EUR -ról HUF - ra"));

    // The new empty row is stored at once and becomes the current row, so the caption then shows
    // blanks.
    w.ValUjSor_Click();
    auto parameter = engine::Database::open(QStringLiteral("parameter.kmx"));
    EXPECT_EQ(parameter->scalar("SELECT Count(*) FROM [Valutavalto]").asInt(), 2) << "stored at once, empty";
    EXPECT_EQ(w.ValutavaltData.rs().absolutePosition(), 1);
    w.DBGrid1_Click();
    EXPECT_EQ(w.Label2->text(), QStringLiteral("Átváltás  -ról  - ra"));

    // Typing into the new row's Mit cell: the fourth character is refused.
    QTableView* v = w.DBGrid1.view();
    v->setFocus();
    // Cell (1, 0) is the new row's Mit column.
    v->setCurrentIndex(w.DBGrid1.model()->index(1, 0));
    v->edit(v->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(v->indexWidget(v->currentIndex()));
    ASSERT_NE(editor, nullptr);
    // Keys are sent one at a time so the editor's key filter sees each one. The fourth is refused
    // with a single beep.
    for (QChar c : QStringLiteral("USDX"))
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
    EXPECT_EQ(editor->text(), "USD");
    EXPECT_EQ(d.beeps(), 1);
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(editor->text(), "US") << "backspace passes";
    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QStringLiteral("D"), Qt::NoModifier);
    // Command1 saves the edited row, so the newest rowid then holds USD.
    w.Command1_Click();
    EXPECT_EQ(parameter->scalar("SELECT [Mit] FROM [Valutavalto] WHERE rowid = (SELECT Max(rowid) FROM [Valutavalto])").asText(),
              "USD");

    // Deleting asks; a row locked elsewhere stays.
    auto masik = engine::Database::openIsolated(QStringLiteral("parameter.kmx"));
    auto zar = masik->openRecordset(QStringLiteral("Valutavalto"));
    zar->moveLast();
    zar->edit();
    // The question is answered Yes, yet the locked row gives the lock message instead of being
    // deleted.
    d.answer(Answer::Yes, QStringLiteral("Biztosan törli a sort?"));
    w.ValTorol_Click();
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("Az adat jelenleg zárolt, nem törölhető!"));
    // Cancelling the edit releases the lock.
    zar->cancelUpdate();
    // No keeps both rows; Yes then deletes the current one.
    d.answer(Answer::No);
    w.ValTorol_Click();
    EXPECT_EQ(parameter->scalar("SELECT Count(*) FROM [Valutavalto]").asInt(), 2);
    d.answer(Answer::Yes);
    w.ValTorol_Click();
    EXPECT_EQ(parameter->scalar("SELECT Count(*) FROM [Valutavalto]").asInt(), 1);

    w.ValKilep_Click();
    EXPECT_FALSE(w.isLoaded());
}
