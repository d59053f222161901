// The addressee window: the blank first row at activation, a new addressee's free identifier and
// log row, the renumbering, OK with its log row, delete, the searches, the country pick, the full
// check on leaving, the key filters and the header sort of its grids.
#include "CimzettForm.h"
#include "CimzettOsszesitoForm.h"
#include "CustomerFixture.h"

#include <QTest>

using engine::Value;
using engine::test_hooks::Operation;
using ui::Answer;

namespace {

// Texts the scripted dialogs match questions and messages against, and the two log texts that
// logRows counts; the window's wording and these must agree.
const QString Zarolt = QStringLiteral("Az adat jelenleg zárolt! Próbálja újra!");
const QString Ellenorzes = QStringLiteral("Kéri az adatok teljes ellenőrzését?");
const QString Atszamozas = QStringLiteral("Újra generáljuk az ID-ket?");
const QString Torles = QStringLiteral("Biztosan TÖRLI a kijelölt adatot?");
const QString OkNaplo = QStringLiteral("Címzet adatmentés (saját törzs)");
const QString UjNaplo = QStringLiteral("Új beszállító felvitele");

class CimzettFormTest : public CustomerFixture {
protected:
    // Loaded, without the activation.
    CimzettForm& betoltve()
    {
        CimzettForm& w = CimzettForm::instance();
        w.load();
        return w;
    }
    // Shown as a caller shows it: the activation has run, the window stays open.
    CimzettForm& megnyitva()
    {
        CimzettForm& w = CimzettForm::instance();
        w.showModal();
        return w;
    }
    static QString aktualisNev(CimzettForm& w) { return w.Cimzett.rs().value("CimNev").asText(); }
    // Another workstation holds the addressee with this identifier while the recordset lives.
    static std::unique_ptr<engine::Recordset> masikGepTartja(int id)
    {
        // A second, isolated connection put into edit on the row stands in for another
        // workstation; every test that uses it calls cancelUpdate before the row is touched again.
        auto rs = engine::Database::openIsolated("kitarol.mdb")
                      ->openRecordset(QStringLiteral("select * from Címzett where recordID = ?"), {Value(id)});
        rs->edit();
        return rs;
    }
    static void zarolas(Operation op = Operation::Edit)
    {
        // Unlike masikGepTartja, no second connection is involved: the engine hook makes the next
        // operation of this kind on Címzett fail as Locked. A failure left unused is removed with
        // clearFailures, as the delete test does after each case.
        engine::test_hooks::failNext(op, engine::ErrorKind::Locked, QStringLiteral("Címzett"));
    }
};

} // namespace

TEST_F(CimzettFormTest, ActivationOnAnEmptyTableAddsTheBlankFirstRowAndTheFullCheckRemovesIt)
{
    CimzettForm& w = megnyitva();
    // customerRows gives name=identifier per row in table order; "<Null>=1" is one row with a Null
    // name and identifier 1.
    EXPECT_EQ(customerRows(), QStringList({"<Null>=1"})) << "identifier 1, the name unset";
    EXPECT_EQ(w.Text1.text(), "1");
    EXPECT_FALSE(w.DBGrid2.isVisibleTo(&w));

    // Yes to the full check on leaving removes the blank row, which leaves the table empty again.
    dialogs.answer(Answer::Yes, Ellenorzes);
    w.megse_Click();
    EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("Ellenőrzés"));
    EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Question);
    EXPECT_FALSE(w.isLoaded());
    EXPECT_TRUE(customerRows().isEmpty());

    megnyitva();
    EXPECT_EQ(customerRows(), QStringList({"<Null>=1"})) << "every opening on an empty table adds it again";
}

TEST_F(CimzettFormTest, ANewAddresseeGetsAnIdentifierAboveEveryStoredOneAndALogRow)
{
    struct Case {
        const char* nev;
        std::vector<int> ids;   // in table order, named A, B, C, ...
        int fejKattintas;       // header clicks on the name column before the command
        int uj;
    };
    // The new identifier is one above the largest stored one whatever the list order or current
    // row: {1, 9, 3} gives 10 unsorted, sorted by name and sorted by name descending, while {1, 2,
    // 7} gives 8 and the case with identifiers {0, 0} gives 1.
    const Case cases[] = {
        {"empty", {}, 0, 1},
        {"1, 2, 7", {1, 2, 7}, 0, 8},
        {"1, 9, 3", {1, 9, 3}, 0, 10},
        {"1, 9, 3 by name descending", {1, 9, 3}, 2, 10},
        {"1, 9, 3 by name", {1, 9, 3}, 1, 10},
        {"identifiers missing", {0, 0}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nev);
        // Both tables are emptied per case, so the row count and the single-value reads of
        // Regisztrálás below see only this case's rows.
        db("kitarol.mdb")->execute(QStringLiteral("delete from Címzett"));
        db("regiszt.mdb")->execute(QStringLiteral("delete from Regisztrálás"));
        char nev = 'A';
        for (int id : c.ids)
            customer(QString(QLatin1Char(nev++)), id);
        CimzettForm& w = betoltve();
        for (int k = 0; k < c.fejKattintas; ++k)
            w.DBGrid1.clickHeader(0);
        // On the empty table there is no row to move to, so the command runs with no current row.
        if (w.Cimzett.recordCount() > 0)
            w.Cimzett.rs().moveLast();

        w.UjAdat_Click();
        const engine::Params uj{Value(c.uj)};
        EXPECT_EQ(stored("kitarol.mdb", QStringLiteral("select count(*) from Címzett where recordID = ?"), uj).asInt(), 1);
        EXPECT_EQ(stored("kitarol.mdb", QStringLiteral("select count(*) from Címzett"), {}).asInt(), int(c.ids.size()) + 1);
        const Value nevErtek = stored("kitarol.mdb", QStringLiteral("select CimNev from Címzett where recordID = ?"), uj);
        EXPECT_TRUE(nevErtek.isText() && nevErtek.asText().isEmpty()) << "the name is the empty text, not Null";
        EXPECT_EQ(stored("kitarol.mdb",
                         QStringLiteral("select count(*) from Címzett where recordID = ? and CimIrszam is null and "
                                        "CimTelefon is null and CimOrszag is null and VevoKodja is null and JOVEDEKENG is null "
                                        "and ETK_SZAM is null"),
                         uj)
                      .asInt(),
                  1)
            << "every other field unset";
        EXPECT_EQ(w.Cimzett.rs().value("recordID").asInt(), c.uj) << "the new row is current";
        EXPECT_EQ(w.Text1.text(), QString::number(c.uj));
        EXPECT_TRUE(w.DBGrid1.isVisibleTo(&w));
        EXPECT_EQ(logRows(UjNaplo), 1);
        // Regisztrálás was emptied above, so these single-value reads see the one log row the
        // command wrote.
        EXPECT_EQ(stored("regiszt.mdb", QStringLiteral("select RegJogSzint from Regisztrálás")).asInt(), 0);
        EXPECT_EQ(stored("regiszt.mdb", QStringLiteral("select RegFelhKod from Regisztrálás")).asText(), "");
        EXPECT_TRUE(stored("regiszt.mdb", QStringLiteral("select RegModul from Regisztrálás")).isNull());
        EXPECT_EQ(dialogs.messageCount(), 0);
        EXPECT_EQ(dialogs.pointer(), ui::Pointer::Arrow);
        // Forms are cleared per case, so each case starts from betoltve's load on its own rows.
        ui::Forms::clear();
    }
}

TEST_F(CimzettFormTest, RenumberingFollowsTheListOrderAndIsAllOrNothing)
{
    // Stored in the order 7, 3, 9, so table order and name order differ.
    customer(QStringLiteral("Céh"), 7);
    customer(QStringLiteral("Alfa"), 3);
    customer(QStringLiteral("Béta"), 9);
    CimzettForm& w = betoltve();
    const QStringList kezdet = {"Céh=7", "Alfa=3", "Béta=9"};

    dialogs.answer(Answer::No, Atszamozas);
    w.CimSzerviz_Click();
    EXPECT_EQ(customerRows(), kezdet);

    // Level 3 is outside 0-2; no answer is queued, and an unscripted question would fail the test,
    // so the refusal comes before any question.
    Module1::JogosultsagSzint = QStringLiteral("3");
    w.CimSzerviz_Click();
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("A törléshez 0-2 jogosultság szükséges!"));
    EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM! Jogosultsági szintje: 3"));
    EXPECT_EQ(customerRows(), kezdet);
    Module1::JogosultsagSzint = QStringLiteral("0");

    {
        // The held row is the last one in list order, so had the renumbering changed rows one by
        // one up to the lock, 7 and 3 would already be 1 and 2; the unchanged rows show none of
        // them was kept.
        auto tartja = masikGepTartja(9);   // the last row
        dialogs.answer(Answer::Yes, Atszamozas);
        w.CimSzerviz_Click();
        EXPECT_EQ(dialogs.lastMessage().text, Zarolt);
        EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM! Adatzárolás!"));
        EXPECT_EQ(customerRows(), kezdet) << "no row is renumbered";
        tartja->cancelUpdate();
    }

    dialogs.answer(Answer::Yes, Atszamozas);
    w.CimSzerviz_Click();
    // In list order, which is table order here, 7, 3 and 9 become 1, 2 and 3.
    EXPECT_EQ(customerRows(), QStringList({"Céh=1", "Alfa=2", "Béta=3"}));
    EXPECT_EQ(w.Cimzett.rs().value("recordID").asInt(), 1) << "the list shows the new identifiers";

    // After one header click the list runs Alfa, Béta, Céh, so Alfa gets 1, Béta 2 and Céh 3,
    // while customerRows still lists them in table order.
    w.DBGrid1.clickHeader(0);   // by name
    dialogs.answer(Answer::Yes, Atszamozas);
    w.CimSzerviz_Click();
    EXPECT_EQ(customerRows(), QStringList({"Céh=3", "Alfa=1", "Béta=2"}));
    EXPECT_EQ(dialogs.pointer(), ui::Pointer::Arrow);
}

TEST_F(CimzettFormTest, OkSavesFirstAndLogsOnlyASavedChange)
{
    customer(QStringLiteral("Alfa Kft."), 1, {{"CimCim", QStringLiteral("Fő utca 1.")}});
    CimzettForm& w = megnyitva();
    w.Text5.setText(QStringLiteral("Kossuth Lajos utca 7."));
    const auto cim = [] { return stored("kitarol.mdb", QStringLiteral("select CimCim from Címzett")).asText(); };

    {
        // A real second connection holding the row gives a different text and title from the
        // Locked hook used in the other tests.
        auto tartja = masikGepTartja(1);
        w.Command4_Click();
        EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Az jelenleg zárolt! Próbálja újra!"));
        EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM!"));
        EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Exclamation);
        tartja->cancelUpdate();
    }
    engine::test_hooks::failNext(Operation::Update, engine::ErrorKind::CannotSave, QStringLiteral("Címzett"));
    w.Command4_Click();
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("A rekord még nem menthető! Próbálja újra!"));
    EXPECT_EQ(cim(), QStringLiteral("Fő utca 1."));
    EXPECT_EQ(logRows(OkNaplo), 0) << "a refused save leaves no log row";
    EXPECT_EQ(w.Text5.text(), QStringLiteral("Kossuth Lajos utca 7.")) << "what was typed stays for another try";

    // The third press, with nothing held and no failure armed, saves and writes the one log row.
    w.Command4_Click();
    EXPECT_EQ(cim(), QStringLiteral("Kossuth Lajos utca 7."));
    EXPECT_EQ(logRows(OkNaplo), 1);
    EXPECT_EQ(stored("regiszt.mdb", QStringLiteral("select RegJogSzint from Regisztrálás")).asInt(), 0);
    EXPECT_TRUE(w.isLoaded());
    // Two messages so far, the lock message and the cannot-save one; the successful press showed
    // none.
    EXPECT_EQ(dialogs.messageCount(), 2);

    // OK on an empty table says so and closes the window.
    db("kitarol.mdb")->execute(QStringLiteral("delete from Címzett"));
    // The rows were deleted behind the window's back, and refresh makes its recordset see the
    // empty table.
    w.Cimzett.refresh();
    w.Command4_Click();
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("A kilépés után vihető fel adat ismét!"));
    EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM! Még üres a törzs!"));
    EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Information);
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(logRows(OkNaplo), 1);
}

TEST_F(CimzettFormTest, TheFullCheckRemovesNullAndEmptyNamesButNotBlanks)
{
    // Six rows with identifiers 1 to 6: a Null name, two empty names, a name of two blanks, a real
    // name and another Null. Yes keeps only 4 and 5.
    const QStringList kezdet = {"<Null>=1", "=2", "=3", "  =4", "X=5", "<Null>=6"};
    struct Case {
        bool megse;        // "Mégse", else "Mentés-Kilépés"
        Answer valasz;
        int tartott;       // the identifier another workstation holds (0: none)
        QStringList marad;
    };
    // A held row stays in place in silence: the fifth case holds row 2, an empty name, and the
    // sixth holds row 6, a Null, and each survives. The two leaving buttons differ only in the
    // question's icon.
    const Case cases[] = {
        {true, Answer::Yes, 0, {"  =4", "X=5"}},
        {false, Answer::Yes, 0, {"  =4", "X=5"}},
        {true, Answer::No, 0, kezdet},
        {false, Answer::No, 0, kezdet},
        {true, Answer::Yes, 2, {"=2", "  =4", "X=5"}},
        {false, Answer::Yes, 6, {"  =4", "X=5", "<Null>=6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.megse ? "Mégse" : "Mentés-Kilépés") << (c.valasz == Answer::Yes ? " Yes" : " No")
                                        << " held " << c.tartott);
        db("kitarol.mdb")->execute(QStringLiteral("delete from Címzett"));
        int id = 1;
        for (const QString& n : kezdet) {
            const QString nev = n.section(QLatin1Char('='), 0, 0);
            // "<Null>" becomes a Null name and any other text is stored as it stands, with
            // identifiers counted up in list order.
            customer(nev == "<Null>" ? Value::null() : Value(nev), id++);
        }
        CimzettForm& w = megnyitva();
        std::unique_ptr<engine::Recordset> tartja;
        if (c.tartott)
            tartja = masikGepTartja(c.tartott);
        // Cleared after opening, so the single message counted is the one the leaving shows.
        dialogs.clearRecord();
        dialogs.answer(c.valasz, Ellenorzes);
        c.megse ? w.megse_Click() : w.mentkilep_Click();
        EXPECT_EQ(customerRows(), c.marad);
        EXPECT_EQ(dialogs.messageCount(), 1) << "the question alone: a held row stays in silence";
        EXPECT_EQ(dialogs.lastMessage().icon, c.megse ? ui::Icon::Question : ui::Icon::None);
        EXPECT_FALSE(w.isLoaded());
        if (tartja)
            tartja->cancelUpdate();
        ui::Forms::clear();
    }
}

TEST_F(CimzettFormTest, MegseDropsATypedChangeOrStaysOpenOnALockedRowAndMentesKilepesKeepsIt)
{
    customer(QStringLiteral("Alfa Kft."), 1, {{"CimSzekhely", QStringLiteral("Győr")}});
    const auto szekhely = [] { return stored("kitarol.mdb", QStringLiteral("select CimSzekhely from Címzett")).asText(); };
    CimzettForm& w = megnyitva();
    w.Text4.setText(QStringLiteral("Szeged"));
    {
        // With the row held by another connection, Mégse shows the network-lock message and the
        // window stays open; only then does No to the full check close it with the typed change
        // dropped.
        auto tartja = masikGepTartja(1);
        w.megse_Click();
        EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Az adat jelenleg zárolt! Az adatok nem változnak!"));
        EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM! Hálózati adatzárolás!"));
        EXPECT_TRUE(w.isLoaded());
        tartja->cancelUpdate();
    }
    dialogs.answer(Answer::No, Ellenorzes);
    w.megse_Click();
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(szekhely(), QStringLiteral("Győr"));

    megnyitva();
    w.Text4.setText(QStringLiteral("Szeged"));
    // A Locked edit makes Mentés-Kilépés keep the window open; the second press, with no failure
    // armed, saves Szeged before closing.
    zarolas();
    w.mentkilep_Click();
    EXPECT_EQ(dialogs.lastMessage().text, Zarolt);
    EXPECT_TRUE(w.isLoaded()) << "a refused save keeps the window open on the change";
    dialogs.answer(Answer::No, Ellenorzes);
    w.mentkilep_Click();
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(szekhely(), QStringLiteral("Szeged"));
}

TEST_F(CimzettFormTest, DeleteAsksChecksTheRightsLevelAndALock)
{
    struct Case {
        QString szint;
        bool zarolt;
        Answer valasz;   // to the delete question (OK: not asked)
        QStringList marad;
        QString uzenet, cim;
    };
    const QString TorlesCim = QStringLiteral("FIGYELEM! Címzett vagy vevő visszavonhatatlan törlése!");
    // Level 3 is refused before any question, which OK marks by queuing no answer. A Locked edit
    // after Yes leaves every row, and No leaves them too. Level 2 with Yes deletes the current
    // row.
    const Case cases[] = {
        {"3", false, Answer::OK, {"Alfa=1", "Béta=2", "Céh=3"}, "A törléshez 0-2 jogosultság szükséges!",
         "FIGYELEM! Jogosultsági szintje: 3"},
        {"0", true, Answer::Yes, {"Alfa=1", "Béta=2", "Céh=3"}, Zarolt, "FIGYELEM! Adatzárolás!"},
        {"0", false, Answer::No, {"Alfa=1", "Béta=2", "Céh=3"}, Torles, TorlesCim},
        {"2", false, Answer::Yes, {"Alfa=1", "Céh=3"}, Torles, TorlesCim},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szint.toStdString() + (c.zarolt ? " locked" : ""));
        db("kitarol.mdb")->execute(QStringLiteral("delete from Címzett"));
        customer(QStringLiteral("Alfa"), 1);
        customer(QStringLiteral("Béta"), 2);
        customer(QStringLiteral("Céh"), 3);
        Module1::JogosultsagSzint = c.szint;
        CimzettForm& w = betoltve();
        // Position 1 is the second row, Béta, as the last case's remaining Alfa and Céh show.
        w.Cimzett.rs().setAbsolutePosition(1);
        dialogs.clearRecord();
        if (c.valasz != Answer::OK)
            dialogs.answer(c.valasz, Torles);
        if (c.zarolt)
            zarolas();
        w.CimzettTorol_Click();
        EXPECT_EQ(customerRows(), c.marad);
        EXPECT_EQ(dialogs.lastMessage().text, c.uzenet);
        EXPECT_EQ(dialogs.lastMessage().title, c.cim);
        // Only a successful delete leaves two rows, and then Céh, the row after the deleted one,
        // is current.
        if (c.marad.size() == 2) {
            EXPECT_EQ(aktualisNev(w), QStringLiteral("Céh")) << "the next row becomes current";
        }
        // A Locked failure the case did not use is removed here, so it cannot hit the next case.
        engine::test_hooks::clearFailures();
        ui::Forms::clear();
    }
}

TEST_F(CimzettFormTest, TheNameSearchIsALiteralPrefixWhateverTheLetterCase)
{
    customer(QStringLiteral("Alfa Kft."), 1);
    customer(QStringLiteral("Árvíztűrő Kft."), 2);
    customer(QStringLiteral("O'Brien Kft."), 3);
    customer(QStringLiteral("Zéta Bt."), 4);
    CimzettForm& w = betoltve();
    const QString Nincs = QStringLiteral("Nincs ilyen cimaktározó! Keressen újra, vagy válasszon a listából!");
    struct Case {
        QString valasz;
        QString talalt;
        bool uzenet;
    };
    // The match ignores letter case for accented letters too, so ÁRVÍZ finds Árvíztűrő. A quote, %
    // and [ are plain characters that match no name, and the match anchors at the start, so Kft,
    // which occurs only inside the names, is not found. After each miss the current row is Alfa
    // Kft., the first row, though each case starts from the last.
    const Case cases[] = {
        {"árv", "Árvíztűrő Kft.", false}, {"ÁRVÍZ", "Árvíztűrő Kft.", false}, {"o'b", "O'Brien Kft.", false},
        {"zÉTA", "Zéta Bt.", false},      {"\"", "Alfa Kft.", true},          {"%", "Alfa Kft.", true},
        {"[", "Alfa Kft.", true},         {"Kft", "Alfa Kft.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valasz.toStdString());
        w.Cimzett.rs().moveLast();
        dialogs.clearRecord();
        dialogs.answerInput(c.valasz, QStringLiteral("Kérem a cimaktározó nevét:"));
        w.keres_Click();
        EXPECT_EQ(aktualisNev(w), c.talalt);
        EXPECT_EQ(w.Text2.text(), c.talalt);
        EXPECT_EQ(dialogs.messageTexts(), c.uzenet ? QStringList{Nincs} : QStringList{});
        if (c.uzenet) {
            EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::None);
        }
        EXPECT_EQ(dialogs.pointer(), ui::Pointer::Arrow);
    }
    w.Cimzett.rs().moveLast();
    dialogs.answerInput(QString());
    w.keres_Click();
    EXPECT_EQ(aktualisNev(w), QStringLiteral("Zéta Bt.")) << "an empty answer moves nothing";
}

TEST_F(CimzettFormTest, TheCountryPickCopiesTheCodeOrSaysTheRowIsLocked)
{
    customer(QStringLiteral("Alfa Kft."), 1);
    CimzettForm& w = megnyitva();
    const auto orszag = [] { return stored("kitarol.mdb", QStringLiteral("select CimOrszag from Címzett")); };

    dialogs.answerInput(QString(), QStringLiteral("Kérem az ország nevét:"));
    w.Command1_Click();
    EXPECT_FALSE(w.DBGrid2.isVisibleTo(&w)) << "an empty answer shows no country list";

    dialogs.answerInput(QStringLiteral("magyar"));
    w.Command1_Click();
    EXPECT_TRUE(w.DBGrid2.isVisibleTo(&w));
    // The pick list's current row holds the country code in its first column; "magyar" brings HU.
    EXPECT_EQ(w.Data1.rs().value(0).asText(), "HU");
    // A Locked edit of the addressee row keeps the list open for another try and leaves CimOrszag
    // Null.
    zarolas();
    w.DBGrid2_DblClick();
    EXPECT_EQ(dialogs.lastMessage().text, Zarolt);
    EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM!"));
    EXPECT_TRUE(w.DBGrid2.isVisibleTo(&w)) << "the list stays for another try";
    EXPECT_TRUE(orszag().isNull());

    dialogs.answerInput(QStringLiteral("Xanadu"));
    w.Command1_Click();
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Nincs ilyen ország! Keressen újra, vagy válasszon a listából!"));
    EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM!"));
    EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Information);
    // An unknown country leaves the pick list on its first row, position 0.
    EXPECT_EQ(w.Data1.rs().absolutePosition(), 0);

    dialogs.answerInput(QStringLiteral("Német"));
    w.Command1_Click();
    w.DBGrid2_DblClick();
    EXPECT_EQ(orszag().asText(), "DE");
    EXPECT_EQ(w.Label14.text(), "DE");
    EXPECT_FALSE(w.DBGrid2.isVisibleTo(&w));
}

TEST_F(CimzettFormTest, NumberBoxesTakeDigitsAndThePostalCodeAnyCharacter)
{
    customer(QStringLiteral("Alfa Kft."), 1);
    CimzettForm& w = betoltve();
    for (ui::TextBox* box : {&w.Text6, &w.Text7, &w.Text8, &w.Text9, &w.Text10}) {
        box->clear();
        dialogs.clearRecord();
        // Of the eleven characters of "+36-1 2,3/a", only the five digits 3, 6, 1, 2 and 3 get in,
        // and each of the six others beeps.
        QTest::keyClicks(box, "+36-1 2,3/a");
        EXPECT_EQ(box->text(), "36123");
        EXPECT_EQ(dialogs.beeps(), 6);
    }
    dialogs.clearRecord();
    w.Text3.clear();
    // "H-1 234x" is cut at the six-character limit to "H-1 23", with no beep for the letters or
    // the dash.
    QTest::keyClicks(&w.Text3, "H-1 234x");
    EXPECT_EQ(w.Text3.text(), "H-1 23") << "six characters of any kind";
    EXPECT_EQ(dialogs.beeps(), 0);
    EXPECT_EQ(w.Text13.maxLength(), 6);
    EXPECT_EQ(w.Text2.maxLength(), 50);
    EXPECT_EQ(w.Text15.maxLength(), 20);
}

TEST_F(CimzettFormTest, ElevenHeaderClicksOnEachCustomerGrid)
{
    customer(QStringLiteral("Béta"), 2);
    customer(QStringLiteral("Alfa"), 1);
    customer(QStringLiteral("Céh"), 3);
    struct Racs {
        const char* nev;
        std::function<ui::DataGrid&()> racs;
        QString novekvo, csokkeno;
    };
    // Stored as Béta, Alfa, Céh, so table order matches neither sort. The country grid expects AD
    // first and ZA last from the country table the window loads.
    const Racs racsok[] = {
        {"addressees", []() -> ui::DataGrid& { auto& w = CimzettForm::instance(); w.load(); return w.DBGrid1; }, "Alfa", "Céh"},
        {"countries", []() -> ui::DataGrid& { auto& w = CimzettForm::instance(); w.load(); return w.DBGrid2; }, "AD", "ZA"},
        {"summary", []() -> ui::DataGrid& { auto& w = CimzettOsszesitoForm::instance(); w.load(); return w.DBGrid1; }, "Alfa", "Céh"},
    };
    for (const Racs& r : racsok) {
        SCOPED_TRACE(r.nev);
        ui::DataGrid& g = r.racs();
        const QString mezo = g.columnField(0);
        for (int kattintas = 1; kattintas <= 11; ++kattintas) {
            SCOPED_TRACE(kattintas);
            g.clickHeader(0);
            // Clicks 1 to 9 alternate, starting ascending. Click 10 stays ascending instead of
            // turning descending, and click 11 is descending: click 8 gives "<field> DESC" and
            // click 10 gives "<field>".
            const bool csokkeno = kattintas == 11 || (kattintas < 10 && kattintas % 2 == 0);
            EXPECT_EQ(g.dataControl().sortText(), csokkeno ? mezo + " DESC" : mezo);
            // After each click the current row is the first under the new sort.
            EXPECT_EQ(g.dataControl().rs().value(mezo).asText(), csokkeno ? r.csokkeno : r.novekvo);
        }
    }
}
