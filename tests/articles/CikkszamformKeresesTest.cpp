// The article window's searches: type-ahead, the four prompt searches, the header sort, and
// the tariff picker with the new-tariff-number road.
#include "ArticleFixture.h"
#include "VamtarifaszamFormX.h"

#include <QLabel>
#include <QTableView>

using engine::Value;
using ui::Icon;

namespace {

// Article fixture with helpers for the search tests: the article rows, tariff rows, and a column
// read back in recordset order.
class CikkszamformKeresesTest : public ArticleFixture {
protected:
    // Articles in table order: number, description, tariff number, note.
    void cikkek()
    {
        // The numbers differ only in case (A100, ab200, AB300) to check case-insensitive matching;
        // C400's description is full of statement characters; D500 has no tariff number.
        const struct {
            const char *szam, *nev, *vtsz, *megj, *arukod;
            double netto;
        } sorok[] = {
            {"A100", "Alma", "8428102000", "raktár 12", "1111", 30},
            {"ab200", "Éjjeli lámpa", "8428900000", "", "2222", 10},
            {"AB300", "éger deszka", "4407990000", "polc 12-es", "3333", 20},
            {"C400", "50% [A] \"különleges\" 'idézet' #1", "8428102000", "", "4444", 40},
            {"D500", "Zár", "", "12", "5555", 50},
        };
        for (const auto& s : sorok)
            cikk(QString::fromUtf8(s.szam), QString::fromUtf8(s.nev),
                 {{QStringLiteral("vámtarifaszám"), QString::fromUtf8(s.vtsz)},
                  {"MEGJEGYZES", QString::fromUtf8(s.megj)},
                  {"ARUKOD", QString::fromUtf8(s.arukod)},
                  {"NETTO", s.netto}});
    }
    // Adds rows to the Vámtarifaszám table; the description is a Value, so a row can be given a
    // null one.
    void tarifak(const std::vector<std::pair<QString, Value>>& sorok)
    {
        for (const auto& [szam, nev] : sorok)
            sor(*betarol(), QStringLiteral("Vámtarifaszám"),
                {{QStringLiteral("Vámtarifaszám"), szam}, {QStringLiteral("Tarifális megnevezés"), nev}});
    }
    // Reads one field from every record in recordset order, which shows the order the grid's
    // header sort left.
    static QStringList oszlop(cikkszamform& w, const QString& mezo)
    {
        const engine::Recordset& rs = w.Cikkszam.rs();
        QStringList out;
        for (int i = 0; i < rs.recordCount(); ++i)
            out << rs.valueAt(i, rs.fieldIndex(mezo)).asText();
        return out;
    }
};

// The title shared by the failed-search messages.
const QString Eredmenytelen = QStringLiteral("FIGYELEM! Eredménytelen keresés!");

} // namespace

TEST_F(CikkszamformKeresesTest, TypeAheadFindsTheFirstArticleByPrefixWhateverTheCase)
{
    cikkek();
    cikkszamform& w = ablak();
    struct Case {
        ui::TextBox* box;
        QString typed;
        const char* expected;   // the current article afterwards
    };
    // "é" matches "Éjjeli" and "ÉG" matches "éger", so accented letters also match regardless of
    // case. In the goods-code box "?2" finds ab200, whose code 2222 is the first with 2 as its
    // second character.
    const Case cases[] = {
        {&w.Text32, "A", "A100"},
        {&w.Text32, "AB", "ab200"},
        {&w.Text32, "AB3", "AB300"},
        {&w.Text33, QStringLiteral("é"), "ab200"},
        {&w.Text33, QStringLiteral("ÉG"), "AB300"},
        {&w.Text33, QStringLiteral("50% [A] \"k"), "C400"},
        {&w.Text34, "55", "D500"},
        {&w.Text34, "?2", "ab200"},
    };
    for (const Case& c : cases) {
        c.box->setText(c.typed);
        EXPECT_EQ(aktualis(w), c.expected) << c.typed.toStdString();
    }

    // Emptying a box searches nothing and leaves the row; the goods-code box empties the others.
    w.Text32.setText("C");
    w.Text33.setText(QStringLiteral("Zá"));
    w.Text32.setText(QString());
    EXPECT_EQ(aktualis(w), "D500");
    EXPECT_EQ(w.Text33.text(), QStringLiteral("Zá"));
    // Typing a goods code clears the other two boxes; "1" finds A100 through code 1111.
    w.Text34.setText("1");
    EXPECT_TRUE(w.Text32.text().isEmpty());
    EXPECT_TRUE(w.Text33.text().isEmpty());
    EXPECT_EQ(aktualis(w), "A100");

    // Statement characters are plain characters: nothing breaks, nothing matches wrongly.
    for (const QString& furcsa : {QStringLiteral("\""), QStringLiteral("'"), QStringLiteral("["), QStringLiteral("%"),
                                  QStringLiteral("#"), QStringLiteral("x' or '1'='1")}) {
        w.Text33.setText(furcsa);
        EXPECT_EQ(aktualis(w), "A100") << furcsa.toStdString();
    }
    EXPECT_EQ(d.messageCount(), 0);
}

TEST_F(CikkszamformKeresesTest, PromptSearchesStepThroughTheMatchesAndStartAgainAfterTheLast)
{
    cikkek();
    cikkszamform& w = ablak();
    // The first answer also checks the prompt text. From A100, "é" finds ab200, then AB300; the
    // third search finds nothing further.
    d.answerInput(QStringLiteral("é"), QStringLiteral("Kérem a megnevezést:"));
    w.Command2_Click();
    EXPECT_EQ(aktualis(w), "ab200");
    EXPECT_EQ(d.shown().back().title, QStringLiteral("Keresés az anyagokban"));
    d.answerInput(QStringLiteral("é"));
    w.Command2_Click();
    EXPECT_EQ(aktualis(w), "AB300");
    d.answerInput(QStringLiteral("é"));
    w.Command2_Click();
    EXPECT_EQ(d.lastMessage().text,
              QStringLiteral("Nincs ilyen megnevezés! Keressen újra, vagy tallózzon a listában!"));
    EXPECT_EQ(d.lastMessage().title, Eredmenytelen);
    EXPECT_EQ(d.lastMessage().icon, Icon::Information);
    // After the no-match message the window goes back to the first article, A100, and beeps once.
    EXPECT_EQ(aktualis(w), "A100");
    EXPECT_EQ(d.beeps(), 1);

    // The article it stands on is never tested: standing on the first, "al" finds nothing.
    d.answerInput(QStringLiteral("al"));
    w.Command2_Click();
    // A second no-match message, because A100's own "Alma" is skipped.
    EXPECT_EQ(d.messageCount(), 2);
    EXPECT_EQ(aktualis(w), "A100");

    // An empty answer (or Cancel) ends the search quietly.
    ugras(w, "AB300");
    // An empty answer changes neither the current article nor the message count.
    d.answerInput(QString());
    w.Command1_Click();
    EXPECT_EQ(aktualis(w), "AB300");
    EXPECT_EQ(d.messageCount(), 2);
}

TEST_F(CikkszamformKeresesTest, EachPromptSearchHasItsFieldPromptAndMessage)
{
    cikkek();
    struct Case {
        void (cikkszamform::*kereses)();
        QString valasz;
        const char* talalt;        // empty: no match
        const char* prompt;
        const char* nincs;
        int sipolas;
    };
    // Each search starts from A100, which is never tested itself: "8428" therefore finds ab200 and
    // not A100. "*12" finds AB300's "polc 12-es" ahead of D500. Only the tariff search gives no
    // beep when nothing matches.
    const Case cases[] = {
        {&cikkszamform::Command1_Click, "ab", "ab200", "Kérem a cikkszámot:", nullptr, 0},
        {&cikkszamform::Command1_Click, "x", nullptr, "Kérem a cikkszámot:",
         "Nincs ilyen cikkszám! Keressen újra, vagy tallózzon a listában!", 1},
        {&cikkszamform::Command3_Click, "8428", "ab200", "Kérem a vámtarifaszámot:", nullptr, 0},
        {&cikkszamform::Command3_Click, "9", nullptr, "Kérem a vámtarifaszámot:",
         "Nincs ilyen vámtarifaszám! Keressen újra, vagy tallózzon a listában!", 0},
        {&cikkszamform::Command4_Click, "*12", "AB300", "Kérem a megjegyzést:", nullptr, 0},
        {&cikkszamform::Command4_Click, "%", nullptr, "Kérem a megjegyzést:",
         "Nincs ilyen megjegyzés! Keressen újra, vagy tallózzon a listában!", 1},
        {&cikkszamform::Command2_Click, "50% [A] \"", "C400", "Kérem a megnevezést:", nullptr, 0},
        {&cikkszamform::Command2_Click, "'", nullptr, "Kérem a megnevezést:",
         "Nincs ilyen megnevezés! Keressen újra, vagy tallózzon a listában!", 1},
        {&cikkszamform::Command2_Click, "[", nullptr, "Kérem a megnevezést:",
         "Nincs ilyen megnevezés! Keressen újra, vagy tallózzon a listában!", 1},
    };
    cikkszamform& w = ablak();
    for (const Case& c : cases) {
        // Every case starts on A100 with a cleared dialog record, so the counts of messages and
        // beeps belong to that case alone.
        ugras(w, "A100");
        d.clearRecord();
        d.answerInput(c.valasz, QString::fromUtf8(c.prompt));
        (w.*c.kereses)();
        if (c.talalt) {
            EXPECT_EQ(aktualis(w), c.talalt) << c.valasz.toStdString();
            EXPECT_EQ(d.messageCount(), 0) << c.valasz.toStdString();
        } else {
            EXPECT_EQ(d.lastMessage().text, QString::fromUtf8(c.nincs)) << c.valasz.toStdString();
            EXPECT_EQ(aktualis(w), "A100");
        }
        EXPECT_EQ(d.beeps(), c.sipolas) << c.valasz.toStdString();
    }
}

TEST_F(CikkszamformKeresesTest, AnEmptyTableShowsNoPrompt)
{
    cikk("A1", QStringLiteral("Alma"));
    cikkszamform& w = ablak();
    // Empties the table beneath the open window; the requery lets the recordset see that it is
    // empty.
    betarol()->execute(QStringLiteral("delete from [Cikkszám]"));
    w.Cikkszam.rs().requery();
    // None of the four searches may show its prompt when there is no article.
    for (auto kereses : {&cikkszamform::Command1_Click, &cikkszamform::Command2_Click, &cikkszamform::Command3_Click,
                         &cikkszamform::Command4_Click})
        (w.*kereses)();
    EXPECT_TRUE(d.shown().empty());
}

TEST_F(CikkszamformKeresesTest, HeaderClicksSortAscendingThenDescendingAndEveryTenthReopens)
{
    cikkek();
    cikkszamform& w = ablak();
    // Grid column 1 is megnevezés and column 10 is NETTO; the asserts pin this down before the
    // clicks are counted.
    const int megnevezes = 1, netto = 10;
    ASSERT_EQ(w.DBGrid1.columnField(megnevezes), QStringLiteral("megnevezés"));
    ASSERT_EQ(w.DBGrid1.columnField(netto), "NETTO");
    w.DBGrid1.clickHeader(megnevezes);
    const QStringList elso = oszlop(w, QStringLiteral("cikkszám"));
    w.DBGrid1.clickHeader(megnevezes);
    QStringList masodik = oszlop(w, QStringLiteral("cikkszám"));
    std::reverse(masodik.begin(), masodik.end());
    EXPECT_EQ(masodik, elso) << "the second click reverses";
    EXPECT_EQ(oszlop(w, QStringLiteral("megnevezés")).first(), QStringLiteral("Zár"));
    // The third click sorts ascending again, which gives the first order back.
    w.DBGrid1.clickHeader(megnevezes);
    EXPECT_EQ(oszlop(w, QStringLiteral("cikkszám")), elso);
    // The click count runs across columns: three clicks on megnevezés plus this one make four, and
    // this one sorts NETTO ascending.
    w.DBGrid1.clickHeader(netto);
    EXPECT_EQ(oszlop(w, "NETTO"), (QStringList{"10", "20", "30", "40", "50"}));

    // Clicks 5 to 9 on NETTO alternate; the tenth reopens the table and sorts ascending.
    for (int i = 5; i <= 9; ++i)
        w.DBGrid1.clickHeader(netto);
    EXPECT_EQ(oszlop(w, "NETTO").first(), "50");
    // The tenth click overall reopens the table, sorts ascending and sets the head-click count
    // back to 0.
    w.DBGrid1.clickHeader(netto);
    EXPECT_EQ(oszlop(w, "NETTO").first(), "10");
    EXPECT_EQ(w.DBGrid1.headClickCount(), 0);
}

// --- the tariff picker ---------------------------------------------------------------------

TEST_F(CikkszamformKeresesTest, TheTariffSearchWithoutTariffsWarnsAndKeepsThePickerHidden)
{
    cikkek();
    cikkszamform& w = ablak();
    // Without tariff rows the search warns that the tariff master must be filled, and the picker
    // stays hidden.
    w.Command5_Click();
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("A saját tarifatörzs feltöltése kötelező!"));
    EXPECT_EQ(d.lastMessage().title, QStringLiteral("FIGYELEM! TÖRZSADAT HIBA!"));
    EXPECT_TRUE(w.DBGrid2.isHidden());
    // A double click on the hidden picker gives a second message and leaves A100's tariff number
    // in Text6.
    w.DBGrid2_DblClick();
    EXPECT_EQ(d.messageCount(), 2);
    EXPECT_EQ(w.Text6.text(), "8428102000") << "nothing was picked";
}

TEST_F(CikkszamformKeresesTest, TheTariffPickCopiesNumberAndDescriptionIntoTheArticle)
{
    cikk("A1", QStringLiteral("Fülke"));
    // One tariff has a one-letter description and one has none; both are used to check the notice
    // below.
    tarifak({{"8428900000", QStringLiteral("Más emelő")},
             {"8428102000", QStringLiteral("Személyfelvonó")},
             {"8428109000", QStringLiteral("X")},
             {"7318150000", Value::null()}});
    cikkszamform& w = ablak();

    d.answerInput("8428", QStringLiteral("Kérem a vámtarifaszámot:"));
    w.Command5_Click();
    EXPECT_FALSE(w.DBGrid2.isHidden());
    // 8428102000 comes first even though 8428900000 was inserted before it, because the picker
    // stands on the lowest number with that prefix.
    EXPECT_EQ(w.Vamtarifaszam.rs().value(0).asText(), "8428102000") << "the lowest number that begins so";
    // The pick is copied into Text6, Label6, VTSZ and Label9, and OK stores the number and the
    // description in the article.
    w.DBGrid2_DblClick();
    EXPECT_EQ(w.Text6.text(), "8428102000");
    EXPECT_EQ(w.Label6.text(), "8428102000");
    EXPECT_EQ(w.VTSZ, "8428102000");
    EXPECT_EQ(w.Label9.text(), QStringLiteral("Személyfelvonó"));
    w.OKE_Click();
    EXPECT_EQ(cikkMezo("A1", QStringLiteral("vámtarifaszám")).asText(), "8428102000");
    EXPECT_EQ(cikkMezo("A1", QStringLiteral("tarifális megnevezés")).asText(), QStringLiteral("Személyfelvonó"));

    // A description shorter than two characters, or none, is replaced by a notice.
    for (const char* szam : {"8428109000", "7318150000"}) {
        // Moves the picker straight to each short-description row before picking it.
        ASSERT_TRUE(w.Vamtarifaszam.rs().findFirst({{QStringLiteral("vámtarifaszám"), engine::Compare::Equal, szam}}));
        w.DBGrid2_DblClick();
        EXPECT_EQ(w.Label9.text(), QStringLiteral("Nincs tarifális megnevezése!")) << szam;
    }
    w.OKE_Click();
    EXPECT_EQ(cikkMezo("A1", QStringLiteral("tarifális megnevezés")).asText(),
              QStringLiteral("Nincs tarifális megnevezése!"));

    // A number that no row begins with: the message, and the picker goes to its first row.
    d.answerInput("99");
    w.Command5_Click();
    EXPECT_EQ(d.lastMessage().text,
              QStringLiteral("Nincs ilyen vámtarifaszám! Keressen újra, tallózzon a listában vagy vigyen fel újat!"));
    // After the failed search the picker is on its first row, 7318150000, the lowest number.
    EXPECT_EQ(w.Vamtarifaszam.rs().value(0).asText(), "7318150000");
}

TEST_F(CikkszamformKeresesTest, PickingOnAnEmptyArticleTableAddsOneBlankArticleFirst)
{
    cikk("A1", QStringLiteral("Fülke"));
    tarifak({{"8428102000", QStringLiteral("Személyfelvonó")}});
    cikkszamform& w = ablak();
    betarol()->execute(QStringLiteral("delete from [Cikkszám]"));
    w.Cikkszam.rs().requery();
    // With no article the pick first adds one blank article and then fills its tariff fields,
    // without any message.
    w.DBGrid2_DblClick();
    EXPECT_EQ(cikkDarab(), 1);
    EXPECT_TRUE(w.Cikkszam.rs().hasCurrent());
    EXPECT_EQ(w.Text6.text(), "8428102000");
    EXPECT_EQ(w.Label9.text(), QStringLiteral("Személyfelvonó"));
    EXPECT_EQ(d.messageCount(), 0);
}

TEST_F(CikkszamformKeresesTest, ANewTariffNumberIsListedByThePickerWhenTheTariffWindowCloses)
{
    cikk("A1", QStringLiteral("Fülke"));
    tarifak({{"8428102000", QStringLiteral("Személyfelvonó")}});
    cikkszamform& w = ablak();
    w.Text2.setText(QStringLiteral("Fülke új"));
    // The scripted tariff window adds a new tariff row and closes.
    d.onModal(QStringLiteral("VamtarifaszamFormX"), [&](ui::FormBase& f) {
        sor(*betarol(), QStringLiteral("Vámtarifaszám"),
            {{QStringLiteral("Vámtarifaszám"), "0101010101"}, {QStringLiteral("Tarifális megnevezés"), "Lovak"}});
        f.unload();
    });
    w.UjVamC_Click();
    // The article window and the tariff window were both shown modally, in that order.
    EXPECT_EQ(d.modalShows(), (QStringList{"cikkszamform", "VamtarifaszamFormX"}));
    // When the tariff window closes the picker is read again: two rows, with the new 0101010101
    // first as the lowest number.
    EXPECT_EQ(w.Vamtarifaszam.recordCount(), 2);
    EXPECT_EQ(w.Vamtarifaszam.rs().value(0).asText(), "0101010101");
    EXPECT_EQ(w.regiMegnevezes(), QStringLiteral("Fülke új")) << "the window was activated again";
}

TEST_F(CikkszamformKeresesTest, ClickingARowSavesTheRowLeftAndChecksTheClickedOne)
{
    cikk("A1", QStringLiteral("Fülke"), {{"NETTO", 100.0}, {"AFA", 27.0}});
    cikk({{QStringLiteral("cikkszám"), "B2"}, {QStringLiteral("mennyiségi egység"), "db"}, {"NETTO", 10.0}});
    cikkszamform& w = ablak();
    // Sets the quantity of A1, the row about to be left.
    w.Text14.setText("4");
    QTableView* view = w.DBGrid1.view();
    const QRect sor2 = view->visualRect(view->model()->index(1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, sor2.center());
    EXPECT_EQ(aktualis(w), "B2");
    EXPECT_DOUBLE_EQ(cikkMezo("A1", "MENNYISEG").asDouble(), 4.0) << "the row left was saved";
    // B2 has no description, so checking it gives the incomplete-data message, while B2's NETTO of
    // 10 is still shown in Text11.
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("Hiányos adat kitöltés!")) << "B2 has no description";
    EXPECT_EQ(w.Text11.text(), "10");
}
