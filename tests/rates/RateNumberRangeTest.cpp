// Rates that mean nothing (shown as 0, below zero, beyond what a number holds exactly), typed into
// the rate window's grid or the converter's manual boxes, refused naming the box, or stored by
// another program, refused naming the currency; nothing is stored or converted with them. A
// converted result beyond a rate's range is refused with a message, never shown as hundreds of
// digits or as an empty box. Ordinary rates still go through, and so does a rate of 0 that a rate
// table holds: it converts to 0.
#include "Format.h"
#include "RateBook.h"
#include "RateFixture.h"
#include "ValutaArfolyamFormX.h"
#include "ValutavaltoFormX.h"
#include "support/OddNumbers.h"

#include <map>

using engine::Value;
using support::OddNumber;

namespace {

const QString kNoResult = QStringLiteral(
    "Az átváltás eredménye nem árfolyam: nulla, negatív vagy túl nagy, nem jeleníthető meg pontosan! "
    "Ellenőrizze az árfolyamokat és az egységeket!");

// The rate cell of the first row of a new customs-authority block after week 10, open for typing.
QModelIndex newRateCell(ValutaArfolyamFormX& w)
{
    w.showModal();
    w.Command9_Click();
    w.Command5_Click();
    w.MonthView1.clickDate(QDate(2026, 3, 11));
    w.Command1_Click();
    return w.DBGrid1.model()->index(w.Deviza.rs().absolutePosition(), 2);
}

// A stored figure that is no rate, named by its currency.
QString storedNoRate(const char* currency)
{
    return QStringLiteral("A(z) %1 tárolt árfolyama nem árfolyam: negatív, nullához túl közeli vagy túl nagy, nem "
                          "számítható vele átváltás!")
        .arg(QLatin1String(currency));
}

// The result of converting an ordinary figure for one unit into the forint, as the result label
// shows it: the figure itself.
QString shownResult(const OddNumber& n)
{
    static const std::map<std::string, QString> shown = {
        {"2", QStringLiteral("2")},
        {"0,5", QStringLiteral("0,5")},
        {"0,000000000000001", QStringLiteral("0,000000000000001")},
    };
    const auto it = shown.find(n.typed);
    if (it == shown.end())
        ADD_FAILURE() << "no result written out for " << n.typed;
    return it == shown.end() ? QString() : it->second;
}

// The converter over the pairs EUR to HUF and EUR to XYZ.
ValutavaltoFormX& atvalto()
{
    for (const char* mire : {"HUF", "XYZ"})
        engine::Database::open(QStringLiteral("parameter.kmx"))
            ->execute(QStringLiteral("INSERT INTO [Valutavalto] ([Mit], [Mire]) VALUES ('EUR', ?)"), {Value(mire)});
    ValutavaltoFormX& w = ValutavaltoFormX::instance();
    w.showModal();
    return w;
}

} // namespace

TEST_F(RateFixture, ARateTypedBeyondWhatANumberHoldsExactlyIsNotStoredWhileZeroIsAndConvertsToZero)
{
    sor(rates::VamTabla, "EUR", 300, QDate(2026, 3, 4), 10, 2026, 120);
    ValutaArfolyamFormX& w = ValutaArfolyamFormX::instance();
    const QModelIndex cella = newRateCell(w);
    d.clearRecord();
    EXPECT_FALSE(w.DBGrid1.model()->setData(cella, QStringLiteral("1234567890,123456"), Qt::EditRole));
    EXPECT_EQ(d.messageTexts(), QStringList({support::rateRangeMessage(QStringLiteral("Árfolyam"))}));
    EXPECT_EQ(sorDarab(rates::VamTabla, "[RecordID] = 121 AND [Árfolyam] Is Not Null"), 0);

    // Fifteen digits are a rate, however large; so is 0, as written.
    EXPECT_TRUE(w.DBGrid1.model()->setData(cella, QStringLiteral("123456789012345"), Qt::EditRole));
    EXPECT_EQ(sorDarab(rates::VamTabla, "[RecordID] = 121 AND [Árfolyam] = 123456789012345"), 1);
    d.clearRecord();
    EXPECT_TRUE(w.DBGrid1.model()->setData(cella, QStringLiteral("0"), Qt::EditRole));
    EXPECT_EQ(d.messageCount(), 0);
    EXPECT_EQ(sorDarab(rates::VamTabla, "[RecordID] = 121 AND [Árfolyam] = 0"), 1);
    ui::Forms::clear();

    // That row as a currency's rate of week 11, converted into the forint.
    betarol()->execute(QStringLiteral("UPDATE [Deviza] SET [DevizaNem] = 'USD', [DevizaEgység] = 1 WHERE [RecordID] = 121"));
    engine::Database::open(QStringLiteral("parameter.kmx"))
        ->execute(QStringLiteral("INSERT INTO [Valutavalto] ([Mit], [Mire]) VALUES ('USD', 'HUF')"));
    ValutavaltoFormX& v = ValutavaltoFormX::instance();
    v.showModal();
    v.DTPicker1.setDate(QDate(2026, 3, 11));
    d.clearRecord();
    v.Command2_Click();
    EXPECT_EQ(d.messageCount(), 0);
    EXPECT_EQ(v.Label3->text(), QStringLiteral("0"));
}

TEST_F(RateFixture, AManualRateBeyondWhatANumberHoldsExactlyIsNotConverted)
{
    struct Case {
        const char *mit, *mire;
        QString message;
    };
    const Case cases[] = {
        {"1234567890,123456", "1", support::rateRangeMessage(QStringLiteral("Árfolyam érték - mit"))},
        {"10", "123456789012345678901234567890", support::rateRangeMessage(QStringLiteral("Árfolyam érték - mire"))},
    };
    ValutavaltoFormX& w = ValutavaltoFormX::instance();
    w.showModal();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        w.Text1.setText(QString::fromLatin1(c.mit));
        w.Text2.setText(QString::fromLatin1(c.mire));
        d.clearRecord();
        w.Command4_Click();
        ASSERT_EQ(d.messageCount(), 1);
        EXPECT_EQ(d.lastMessage().text, c.message);
        EXPECT_EQ(w.Label8->text(), QStringLiteral("Eredmény"));
    }
}

TEST_F(RateFixture, TheRateGridStoresOnlyARateAboveZeroAndHeldExactly)
{
    sor(rates::VamTabla, "EUR", 300, QDate(2026, 3, 4), 10, 2026, 120);
    ValutaArfolyamFormX& w = ValutaArfolyamFormX::instance();
    const QModelIndex cella = newRateCell(w);
    for (const OddNumber& n : support::oddNumbers()) {
        SCOPED_TRACE(n.typed);
        d.clearRecord();
        const bool taken = w.DBGrid1.model()->setData(cella, QString::fromLatin1(n.typed), Qt::EditRole);
        if (n.kind == OddNumber::Ordinary) {
            EXPECT_TRUE(taken);
            EXPECT_EQ(sorDarab(rates::VamTabla, "[RecordID] = 121 AND [Árfolyam] = ?", {Value(n.value)}), 1);
        } else {
            EXPECT_FALSE(taken);
            ASSERT_EQ(d.messageCount(), 1);
            EXPECT_EQ(d.lastMessage().text, support::rateRangeMessage(QStringLiteral("Árfolyam")));
            EXPECT_EQ(sorDarab(rates::VamTabla, "[RecordID] = 121 AND [Árfolyam] Is Null"), 1);
        }
    }
}

TEST_F(RateFixture, ARateIsZeroOrAboveZeroAsShownAndHeldExactly)
{
    for (const OddNumber& n : support::oddNumbers()) {
        SCOPED_TRACE(n.typed);
        EXPECT_EQ(ui::rateHeld(n.value), n.kind == OddNumber::Ordinary);
    }
    EXPECT_TRUE(ui::rateHeld(0)) << "a rate table may hold 0";
    EXPECT_TRUE(ui::rateHeld(999999999999999));
    EXPECT_FALSE(ui::rateHeld(1e15));
}

TEST_F(RateFixture, TheConverterConvertsNothingWithATypedRateThatIsNoRate)
{
    ValutavaltoFormX& w = atvalto();
    for (const OddNumber& n : support::oddNumbers()) {
        SCOPED_TRACE(n.typed);
        w.Text1.setText(QString::fromLatin1(n.typed));
        w.Text2.setText(QStringLiteral("1"));
        d.clearRecord();
        w.Command4_Click();
        if (n.kind == OddNumber::Ordinary) {
            EXPECT_EQ(d.messageCount(), 0);
            EXPECT_EQ(w.Label8->text(), shownResult(n));
        } else {
            ASSERT_EQ(d.messageCount(), 1);
            EXPECT_EQ(d.lastMessage().text,
                      support::rateRangeMessage(QStringLiteral("Árfolyam érték - mit")));
            EXPECT_EQ(w.Label8->text(), QStringLiteral("Eredmény"));
        }
    }
}

TEST_F(RateFixture, TheConverterConvertsNothingWithAStoredRateThatIsNoRate)
{
    // The odd figure stored on either side of a pair: as EUR's rate converted into the forint, and
    // as XYZ's rate with EUR converted into XYZ at 0,5 forint.
    struct Side {
        const char* code;
        bool mire;
        std::map<std::string, QString> results;   // of the ordinary figures on the Mire side
    };
    const Side sides[] = {
        {"EUR", false, {}},
        {"XYZ", true, {{"2", QStringLiteral("0,25")}, {"0,5", QStringLiteral("1")},
                       {"0,000000000000001", QStringLiteral("500000000000000")}}},
    };
    ValutavaltoFormX& w = atvalto();
    w.DTPicker1.setDate(QDate(2026, 3, 11));
    for (const Side& side : sides) {
        sor(rates::VamTabla, "EUR", side.mire ? 0.5 : 310.5, QDate(2026, 3, 11), 11, 2026);
        if (side.mire)
            sor(rates::VamTabla, "XYZ", 1, QDate(2026, 3, 11), 11, 2026);
        side.mire ? w.ValutavaltData.rs().moveLast() : w.ValutavaltData.rs().moveFirst();   // EUR to XYZ, EUR to HUF
        for (const OddNumber& n : support::oddNumbers()) {
            SCOPED_TRACE(std::string(side.code) + " " + n.typed);
            betarol()->execute(QStringLiteral("UPDATE [Deviza] SET [Árfolyam] = ? WHERE [DevizaNem] = ?"),
                               {Value(n.value), Value(side.code)});
            d.clearRecord();
            w.Command2_Click();
            if (n.kind == OddNumber::Ordinary) {
                EXPECT_EQ(d.messageCount(), 0);
                EXPECT_EQ(w.Label3->text(), side.mire ? side.results.at(n.typed) : shownResult(n));
            } else {
                ASSERT_EQ(d.messageCount(), 1);
                EXPECT_EQ(d.lastMessage().text, storedNoRate(side.code)) << d.lastMessage().text.toStdString();
                EXPECT_EQ(d.lastMessage().title, QStringLiteral("FIGYELEM HIBA! Ellenőrizze az árfolyamot!"));
                EXPECT_EQ(w.Label3->text(), QStringLiteral("Eredmény"));
            }
        }
        betarol()->execute(QStringLiteral("DELETE FROM [Deviza]"));
    }
}

TEST_F(RateFixture, AResultBeyondARatesRangeIsRefusedWithAMessage)
{
    // Two rates, each a rate, whose quotient is none.
    struct Case {
        const char *mit, *mire;
    };
    const Case cases[] = {{"100000000000000", "0,001"}, {"0,000000000000001", "100000000000000"}};
    ValutavaltoFormX& w = atvalto();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mit);
        w.Text1.setText(QString::fromLatin1(c.mit));
        w.Text2.setText(QString::fromLatin1(c.mire));
        d.clearRecord();
        w.Command4_Click();
        ASSERT_EQ(d.messageCount(), 1);
        EXPECT_EQ(d.lastMessage().text, kNoResult);
        EXPECT_EQ(w.Label8->text(), QStringLiteral("Eredmény"));
    }

    // The same from the weekly rates: EUR to XYZ.
    sor(rates::VamTabla, "EUR", 1e14, QDate(2026, 3, 11), 11, 2026);
    sor(rates::VamTabla, "XYZ", 0.001, QDate(2026, 3, 11), 11, 2026);
    w.DTPicker1.setDate(QDate(2026, 3, 11));
    w.ValutavaltData.rs().moveLast();
    d.clearRecord();
    w.Command2_Click();
    ASSERT_EQ(d.messageCount(), 1);
    EXPECT_EQ(d.lastMessage().text, kNoResult);
    EXPECT_EQ(w.Label3->text(), QStringLiteral("Eredmény"));
}
