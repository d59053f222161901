// The article window's computed boxes, the gross price and the stock value, beyond what a number
// holds exactly while every typed box is within its own limit: OK names the box and says why,
// never asks to try again, and saves nothing; ordinary figures are still computed and saved.
#include "ArticleFixture.h"
#include "support/OddNumbers.h"

using engine::Value;

TEST_F(ArticleFixture, AComputedBoxBeyondTheRangeIsNamedAndNothingIsSaved)
{
    struct Case {
        const char *netto, *keszlet;
        QString doboz;   // the box named; empty: saved
    };
    const Case cases[] = {
        {"1000", "1000000000000", QStringLiteral("Készlet értéke")},
        {"1000", "-1000000000000", QStringLiteral("Készlet értéke")},
        {"-1000000000000", "3", QStringLiteral("Bruttó egységár")},
        {"1000", "3", {}},
    };
    cikk("A1", QStringLiteral("Csavar M8"), {{"NETTO", 100.0}, {"AFA", 27.0}, {"MENNYISEG", 5.0}});
    cikkszamform& w = ablak();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keszlet);
        ugras(w, "A1");
        w.Text8.setText(QString::fromLatin1(c.netto));
        w.Text14.setText(QString::fromLatin1(c.keszlet));
        d.clearRecord();
        w.OKE_Click();

        if (c.doboz.isEmpty()) {
            EXPECT_EQ(d.messageCount(), 0) << (d.messageCount() ? d.lastMessage().text.toStdString() : "");
            EXPECT_DOUBLE_EQ(cikkMezo("A1", "BRUTTO").asDouble(), 1270.0);
            EXPECT_DOUBLE_EQ(cikkMezo("A1", QStringLiteral("KészletÉrtéke")).asDouble(), 3810.0);
            EXPECT_DOUBLE_EQ(cikkMezo("A1", "MENNYISEG").asDouble(), 3.0);
            continue;
        }
        ASSERT_EQ(d.messageCount(), 1);
        const QString text = d.lastMessage().text;
        EXPECT_TRUE(text.contains(c.doboz)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("túl nagy"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Próbálja újra"))) << text.toStdString();
        EXPECT_FALSE(d.lastMessage().title.contains(QStringLiteral("UPDATE hiba"))) << d.lastMessage().title.toStdString();
        EXPECT_DOUBLE_EQ(cikkMezo("A1", "NETTO").asDouble(), 100.0);
        EXPECT_DOUBLE_EQ(cikkMezo("A1", "MENNYISEG").asDouble(), 5.0);
        // The boxes as the file holds them, so that the next case starts from the stored row.
        w.Text8.setText(QStringLiteral("100"));
        w.Text14.setText(QStringLiteral("5"));
    }
}

TEST_F(ArticleFixture, ATypedFigureBeyondTheRangeIsRefusedNamingItsBoxWhereverTheRowIsLeft)
{
    struct Case {
        const char* typed;
        ui::BoundText cikkszamform::*box;
        QString caption;
    };
    const Case cases[] = {
        {"1E15", &cikkszamform::Text14, QStringLiteral("Mennyiség-készlet")},
        {"9,007E15", &cikkszamform::Text14, QStringLiteral("Mennyiség-készlet")},
        {"1E300", &cikkszamform::Text14, QStringLiteral("Mennyiség-készlet")},
        {"1000000000000,5", &cikkszamform::Text14, QStringLiteral("Mennyiség-készlet")},
        {"1E15", &cikkszamform::Text8, QStringLiteral("Nettó egységár")},
        {"1234567890123456", &cikkszamform::Text21, QStringLiteral("Különös mennyiség-m.egys")},
    };
    cikk("A1", QStringLiteral("Csavar M8"), {{"NETTO", 0.0}, {"AFA", 27.0}, {"MENNYISEG", 5.0}});
    cikk("A2", QStringLiteral("Csavar M10"));
    cikkszamform& w = ablak();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // By OK, and by a search that leaves the row.
        for (const bool kereses : {false, true}) {
            ugras(w, "A1");
            (w.*c.box).setText(QString::fromLatin1(c.typed));
            d.clearRecord();
            if (kereses) {
                d.answerInput(QStringLiteral("Csavar M10"), QStringLiteral("Kérem a megnevezést:"));
                w.Command2_Click();
            } else {
                w.OKE_Click();
            }
            EXPECT_EQ(d.lastMessage().text, support::rangeMessage(c.caption));
            EXPECT_DOUBLE_EQ(cikkMezo("A1", "MENNYISEG").asDouble(), 5.0);
            EXPECT_DOUBLE_EQ(cikkMezo("A1", "NETTO").asDouble(), 0.0);
            EXPECT_TRUE(cikkMezo("A1", "KulonosMennyiseg").isNull());
            w.Cikkszam.updateControls();   // the boxes as the file holds them again
        }
    }
}
