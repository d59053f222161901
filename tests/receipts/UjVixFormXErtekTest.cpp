// A receipt box holding a text that is no number: the refusal names the box as the person knows
// it, not the column, and says that it is no number.
#include "ReceiptFixture.h"
#include "UjVixFormX.h"
#include "support/OddNumbers.h"

using ui::Answer;

TEST_F(ReceiptFixture, AQuantityThatIsNoNumberIsRefusedUnderTheBoxsName)
{
    addArticle("C1", QStringLiteral("Őrölt kávé"), 10.0);
    addLine({{"MEGNEVEZES", QStringLiteral("Őrölt kávé")}, {QStringLiteral("Cikkszám"), "C1"}, {"MENNYISEG", 3.0},
             {"ELADONEV", QStringLiteral("Árvíz Kft.")}, {"BEDATUM", Value(QDate(2024, 3, 5))}});
    dialogs.onUnexpected = nullptr;   // the quantity warning may come first; this test reads the refusal
    Module1::UjAdatMod = 0;
    UjVixFormX& w = UjVixFormX::instance();
    w.showModal();
    for (const char* szoveg : {"1,2,3", ",", "-"}) {
        SCOPED_TRACE(szoveg);
        dialogs.clearRecord();
        w.Text5.setText(QString::fromLatin1(szoveg));
        dialogs.answer(Answer::Yes, QStringLiteral("Kéri a bizonylat kiállítását?"));
        w.NyomtatasS_Click();
        QString refusal;
        for (const QString& t : dialogs.messageTexts())
            if (t.contains(QStringLiteral("nem szám")))
                refusal = t;
        EXPECT_EQ(refusal, support::notANumberMessage(QStringLiteral("Mennyiség"), QString::fromLatin1(szoveg)))
            << dialogs.messageTexts().join(" | ").toStdString();
        EXPECT_EQ(rows("vixrakt.kmx", "BeveteliBizonylat"), 0) << "no document for a line that cannot be saved";
        EXPECT_EQ(stored("vixrakt.kmx", "select MENNYISEG from BEVET").asDouble(), 3.0);
    }
}
