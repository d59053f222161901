// Rates beyond what a number holds exactly, typed into the rate window's grid or the converter's
// manual boxes: refused naming the box; nothing is stored or converted with them.
#include "Format.h"
#include "RateBook.h"
#include "RateFixture.h"
#include "ValutaArfolyamFormX.h"
#include "ValutavaltoFormX.h"

using engine::Value;

TEST_F(RateFixture, ARateTypedBeyondWhatANumberHoldsExactlyIsNotStored)
{
    sor(rates::VamTabla, "EUR", 300, QDate(2026, 3, 4), 10, 2026, 120);
    ValutaArfolyamFormX& w = ValutaArfolyamFormX::instance();
    w.showModal();
    w.Command9_Click();
    w.Command5_Click();
    w.MonthView1.clickDate(QDate(2026, 3, 11));
    w.Command1_Click();
    const int sor = w.Deviza.rs().absolutePosition();
    const QModelIndex cella = w.DBGrid1.model()->index(sor, 2);
    d.clearRecord();
    EXPECT_FALSE(w.DBGrid1.model()->setData(cella, QStringLiteral("1234567890,123456"), Qt::EditRole));
    ASSERT_EQ(d.messageCount(), 1);
    EXPECT_TRUE(d.lastMessage().text.startsWith(QStringLiteral("A(z) ")));
    EXPECT_TRUE(d.lastMessage().text.contains(QStringLiteral("túl sok jegyű, nem tárolható pontosan"))) << d.lastMessage().text.toStdString();
    EXPECT_EQ(sorDarab(rates::VamTabla, "[RecordID] = 121 AND [Árfolyam] Is Not Null"), 0);

    // Fifteen digits are a rate, however large.
    EXPECT_TRUE(w.DBGrid1.model()->setData(cella, QStringLiteral("123456789012345"), Qt::EditRole));
    EXPECT_EQ(sorDarab(rates::VamTabla, "[RecordID] = 121 AND [Árfolyam] = 123456789012345"), 1);
}

TEST_F(RateFixture, AManualRateBeyondWhatANumberHoldsExactlyIsNotConverted)
{
    struct Case {
        const char *mit, *mire;
        QString message;
    };
    const Case cases[] = {
        {"1234567890,123456", "1", ui::notHeldExactlyMessage(QStringLiteral("Árfolyam érték - mit"), ui::Figure::Rate)},
        {"10", "123456789012345678901234567890", ui::notHeldExactlyMessage(QStringLiteral("Árfolyam érték - mire"), ui::Figure::Rate)},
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
