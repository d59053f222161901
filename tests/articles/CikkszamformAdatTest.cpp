// What the article window's boxes take and store: no box takes more characters than its column
// holds, an empty date stays empty, and the commands on the current article know when the
// window stands on none.
#include "ArticleFixture.h"
#include "Schema.h"

#include <QDate>

using engine::Value;

namespace {

class CikkszamformAdatTest : public ArticleFixture {
protected:
    // The article window's text boxes over text columns, with the column's width as the table
    // definitions give it.
    std::vector<std::pair<ui::BoundText*, int>> szovegDobozok(cikkszamform& w)
    {
        const data::TableDef* tabla = data::table(QString::fromLatin1(data::BetarolMdb), QStringLiteral("Cikkszám"));
        std::vector<std::pair<ui::BoundText*, int>> out;
        for (ui::BoundText* box : w.findChildren<ui::BoundText*>()) {
            if (&box->dataControl() != &w.Cikkszam)
                continue;
            const engine::FieldDef* f = tabla->field(box->dataField());
            EXPECT_TRUE(f) << box->dataField().toStdString();
            if (f && f->type == engine::FieldType::Text)
                out.emplace_back(box, f->maxLength());
        }
        return out;
    }
};

TEST_F(CikkszamformAdatTest, EveryBoxTakesAsManyCharactersAsItsColumnAndTheLongestValueSaves)
{
    cikk("A1", QStringLiteral("Csavar M8"));
    cikkszamform& w = ablak();
    const auto dobozok = szovegDobozok(w);
    ASSERT_GE(dobozok.size(), 20u);
    for (const auto& [box, szeles] : dobozok)
        EXPECT_EQ(box->maxLength(), szeles) << box->dataField().toStdString();

    // The one-letter I/N boxes take one letter.
    for (ui::BoundText* box : {&w.Text23, &w.Text28}) {
        gepel(box, QStringLiteral("Igen"));
        EXPECT_EQ(box->text(), QStringLiteral("I"));
    }

    // Every box filled to its limit, with a Hungarian letter that is one character.
    for (const auto& [box, szeles] : dobozok)
        box->setText(QString(szeles, QChar(u'Ő')));
    w.OKE_Click();
    EXPECT_EQ(d.messageCount(), 0) << (d.messageCount() ? d.lastMessage().text.toStdString() : "");
    const QString szam(30, QChar(u'Ő'));
    for (const auto& [box, szeles] : dobozok)
        EXPECT_EQ(cikkMezo(szam, box->dataField()).asText(), QString(szeles, QChar(u'Ő'))) << box->dataField().toStdString();
}

TEST_F(CikkszamformAdatTest, AnEmptyDateShowsEmptyAndIsStoredAsNull)
{
    cikk("A1", QStringLiteral("Csavar M8"), {{QStringLiteral("GaranciaKezd"), Value(QDate(2024, 3, 15))}});
    cikk("B2", QStringLiteral("Anyacsavar"));
    cikkszamform& w = ablak();

    ugras(w, QStringLiteral("B2"));
    for (ui::BoundDate* datum : {&w.DTPicker1, &w.DTPicker2}) {
        EXPECT_TRUE(datum->isEmpty());
        EXPECT_TRUE(datum->text().trimmed().isEmpty()) << datum->text().toStdString();
    }
    w.Text8.setText(QStringLiteral("100"));
    w.OKE_Click();
    EXPECT_DOUBLE_EQ(cikkMezo("B2", "NETTO").asDouble(), 100.0) << "the row was saved";
    EXPECT_TRUE(cikkMezo("B2", "GaranciaKezd").isNull());
    EXPECT_TRUE(cikkMezo("B2", "GARANCIALE").isNull());

    ugras(w, QStringLiteral("A1"));
    EXPECT_FALSE(w.DTPicker1.isEmpty());
    EXPECT_EQ(w.DTPicker1.date(), QDate(2024, 3, 15));
    EXPECT_TRUE(w.DTPicker2.isEmpty()) << "a date shown before leaves no trace in an empty one";

    // A picked date is stored.
    ugras(w, QStringLiteral("B2"));
    w.DTPicker2.setDate(QDate(2026, 1, 31));
    w.OKE_Click();
    EXPECT_EQ(cikkMezo("B2", "GARANCIALE").asDateTime().date(), QDate(2026, 1, 31));
    EXPECT_TRUE(cikkMezo("B2", "GaranciaKezd").isNull());
}

TEST_F(CikkszamformAdatTest, PastTheLastArticleTheFaultFlagAndDeleteSayNoArticleIsSelected)
{
    cikk("A1", QStringLiteral("Csavar M8"), {{QStringLiteral("hiba"), Value(0)}});
    cikkszamform& w = ablak();
    // Where a printout that walked the whole table leaves the window.
    w.Cikkszam.rs().moveLast();
    w.Cikkszam.rs().moveNext();
    ASSERT_TRUE(w.Cikkszam.rs().eof());

    const std::function<void()> parancsok[] = {[&] { w.CikkHibaC_Click(); }, [&] { w.CikkTorlC_Click(); }};
    for (const auto& parancs : parancsok) {
        d.clearRecord();
        parancs();
        ASSERT_EQ(d.messageCount(), 1);
        EXPECT_EQ(d.lastMessage().text, QStringLiteral("Nincs kijelölt cikk! Válasszon egyet a listából!"));
        EXPECT_EQ(d.lastMessage().title, QStringLiteral("FIGYELEM!"));
    }
    EXPECT_EQ(cikkMezo("A1", "hiba").asInt(), 0);
    EXPECT_EQ(cikkDarab(), 1);
    EXPECT_TRUE(naplo().isEmpty());
    EXPECT_TRUE(w.isLoaded());
}

} // namespace
