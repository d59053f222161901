// The supplier window: the blank first row, saving and its refusals, delete by rights, the name
// and country searches, the new supplier's identifier and log row, and the full check on leaving.
#include "ArutulajOsszesitoForm.h"
#include "BeraktarozokFormX.h"
#include "EngineTestAccess.h"
#include "SupplierFixture.h"

#include <QTest>

#include <algorithm>
#include <functional>

using engine::Value;
using engine::test_hooks::Operation;
using ui::Answer;

namespace {

// Fixture for the supplier window tests; its helpers reload the window, read the current
// supplier's name and queue one lock failure on the supplier table.
class BeraktarozokTest : public SupplierFixture {
protected:
    // Fetches the single window instance and calls load() each time, so calling this again after a
    // close opens a fresh window on the current table contents.
    BeraktarozokFormX& ablak()
    {
        BeraktarozokFormX& w = BeraktarozokFormX::instance();
        w.load();
        return w;
    }
    // Reads BerNev from the window's own current record, not from the database, so it shows where
    // the cursor stands even before anything is saved.
    static QString aktualisNev(BeraktarozokFormX& w) { return w.Beraktarozok.rs().value("BerNev").asText(); }
    // Queues a Locked failure for the next operation of the given kind on "beraktar". Edit is the
    // default because most commands fail when they start changing the row.
    static void zarolas(Operation op = Operation::Edit)
    {
        engine::test_hooks::failNext(op, engine::ErrorKind::Locked, QStringLiteral("beraktar"));
    }
};

// The lock text shared by the save, OK, delete and country cases; the tests check it together with
// a title that tells which command was refused.
const QString Zarolt = QStringLiteral("Az adat jelenleg zárolt! Próbálja újra!");
const QString ZaroltCim = QStringLiteral("FIGYELEM! Adatzárolás!");
// The question asked when the window is left; each test that closes the window must queue an
// answer to it.
const QString Ellenorzes = QStringLiteral("Kéri az adatok teljes ellenőrzését?");

} // namespace

// The first load on an empty table adds one row with recordID 1 and shows it in Text1. After that
// row is deleted, reloading in the same run adds none.
TEST_F(BeraktarozokTest, AnEmptyTableGetsOneBlankRowAtTheFirstOpeningOnly)
{
    BeraktarozokFormX& w = ablak();
    EXPECT_EQ(names(), QStringList({""}));
    EXPECT_EQ(stored("betarol.mdb", "select recordID from beraktar").asInt(), 1);
    EXPECT_EQ(w.Text1.text(), "1");

    db("betarol.mdb")->execute("delete from beraktar");
    w.unload();
    w.load();
    EXPECT_EQ(w.Beraktarozok.recordCount(), 0) << "a later opening in the run adds no row";
}

TEST_F(BeraktarozokTest, TheFullCheckRemovesTheNamelessRowsItCountsAndKeepsALockedOne)
{
    // Null, "", "", Null, "  ", "X", "": adjacent nameless rows, in the stored order.
    const QStringList kezdet = {"<Null>", "", "", "<Null>", "  ", "X", ""};
    // megse picks the exit command, valasz answers the check question, marad is the expected
    // stored names in order, and hangjelek is the expected number of beeps.
    struct Case {
        bool megse;          // "Mégse", else "Mentés-Kilépés"
        Answer valasz;
        bool zarolt;         // the first nameless row examined is held by another workstation
        QStringList marad;
        int hangjelek;
    };
    // Traced from kezdet (ids 1 to 7): with Yes, Mégse drops the Null and "" rows but keeps "  ".
    // Mentés-Kilépés drops only the "" rows. With No, nothing changes. A lock keeps the first
    // nameless row examined: id 1 for Mégse, with an extra beep, and id 2 for Mentés-Kilépés.
    const Case cases[] = {
        {true, Answer::Yes, false, {"  ", "X"}, 1},
        {false, Answer::Yes, false, {"<Null>", "<Null>", "  ", "X"}, 1},
        {true, Answer::No, false, kezdet, 1},
        {false, Answer::No, false, kezdet, 1},
        {true, Answer::Yes, true, {"<Null>", "  ", "X"}, 2},
        {false, Answer::Yes, true, {"<Null>", "", "<Null>", "  ", "X"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.megse ? "Mégse" : "Mentés-Kilépés") << " answered "
                                        << (c.valasz == Answer::Yes ? "Yes" : "No") << (c.zarolt ? ", locked" : ""));
        db("betarol.mdb")->execute("delete from beraktar");
        int id = 1;
        for (const QString& n : kezdet)
            supplier(n == "<Null>" ? Value::null() : Value(n), id++);
        BeraktarozokFormX& w = ablak();
        // Clears the record after load, so the counts below cover only what the exit command does.
        // In every case, including the locked ones, exactly one message is recorded.
        dialogs.clearRecord();
        dialogs.answer(c.valasz, Ellenorzes);
        if (c.zarolt)
            zarolas();
        c.megse ? w.megse_Click() : w.mentkilep_Click();
        EXPECT_EQ(names(), c.marad);
        EXPECT_EQ(dialogs.messageCount(), 1);
        EXPECT_EQ(dialogs.beeps(), c.hangjelek);
        EXPECT_FALSE(w.isLoaded());
        // Clears any failure that was not used and drops the form instances, so the next case
        // starts on an unarmed engine and a newly loaded window.
        engine::test_hooks::clearFailures();
        ui::Forms::clear();
    }
}

// A locked Edit while saving shows the lock text under the save-error title, keeps the window open
// and leaves "Győr" stored. The armed failure is used up, so the second click saves "Szeged" and
// closes.
TEST_F(BeraktarozokTest, MentesKilepesStoresATypedChangeAndARefusalKeepsTheWindowOpen)
{
    supplier(QStringLiteral("Alfa Kft."), 1, {{"BerSzekhely", QStringLiteral("Győr")}});
    BeraktarozokFormX& w = ablak();

    w.Text4.setText(QStringLiteral("Szeged"));
    zarolas();
    w.mentkilep_Click();
    EXPECT_EQ(dialogs.lastMessage().text, Zarolt);
    EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM! Adatmentési hiba!"));
    EXPECT_TRUE(w.isLoaded());
    EXPECT_EQ(stored("betarol.mdb", "select BerSzekhely from beraktar").asText(), QStringLiteral("Győr"));

    // Answering No to the full check makes the second click only save and close, so the stored
    // value depends on the save alone.
    dialogs.answer(Answer::No, Ellenorzes);
    w.mentkilep_Click();
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(stored("betarol.mdb", "select BerSzekhely from beraktar").asText(), QStringLiteral("Szeged"));
}

TEST_F(BeraktarozokTest, ASaveRefusedOnClosingIsToldOnceAndKeepsTheWindowOpenOnTheTypedName)
{
    // The supplier window's "Mégse" and the goods-owner summary's exit both close their data
    // controls with the typed name still unsaved; the database refuses every save until the row
    // is free again.
    struct Case {
        // Label used for SCOPED_TRACE.
        const char* ablak;
        // Opens the window under test and returns it, so isLoaded() can be checked after each exit
        // attempt.
        std::function<ui::FormBase&()> nyitas;
        // Looks the form instance up on each call, because ui::Forms::clear() at the end of a case
        // discards the previous instance.
        std::function<ui::BoundText&()> nev;
        // Runs the exit command that closes the data control while the typed name is still
        // unsaved.
        std::function<void()> kilepes;
    };
    const Case cases[] = {
        {"Mégse",
         [this]() -> ui::FormBase& { return ablak(); },
         []() -> ui::BoundText& { return BeraktarozokFormX::instance().Text2; },
         [this] {
             // Answering No skips the full check, so only the refused save affects this case.
             dialogs.answer(Answer::No, Ellenorzes);
             BeraktarozokFormX::instance().megse_Click();
         }},
        {"goods-owner summary",
         []() -> ui::FormBase& {
             ArutulajOsszesitoForm& w = ArutulajOsszesitoForm::instance();
             w.showModal();
             return w;
         },
         []() -> ui::BoundText& { return ArutulajOsszesitoForm::instance().Text2; },
         [] { ArutulajOsszesitoForm::instance().mentkilep_Click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ablak);
        db("betarol.mdb")->execute("delete from beraktar");
        supplier(QStringLiteral("Alfa Kft."), 1);
        ui::FormBase& w = c.nyitas();
        c.nev().setText(QStringLiteral("Béta Kft."));
        dialogs.clearRecord();
        // Arms CannotSave failures for updates on "beraktar" before leaving. The count argument is
        // passed straight to the hook.
        engine::test_hooks::failNext(Operation::Update, engine::ErrorKind::CannotSave, QStringLiteral("beraktar"), 5);
        c.kilepes();
        // The check question is left out of the count, because only the Mégse case asks it. What
        // remains must be exactly one refusal message.
        const auto uzenetek = dialogs.messages();
        EXPECT_EQ(std::count_if(uzenetek.begin(), uzenetek.end(), [](const auto& m) { return m.text != Ellenorzes; }), 1)
            << "the refusal is told once";
        EXPECT_TRUE(w.isLoaded());
        EXPECT_EQ(c.nev().text(), QStringLiteral("Béta Kft."));

        // After the failures are cleared, the same exit command saves "Béta Kft." and closes, so
        // the typed text was never lost.
        engine::test_hooks::clearFailures();
        c.kilepes();
        EXPECT_FALSE(w.isLoaded());
        EXPECT_EQ(names(), QStringList({QStringLiteral("Béta Kft.")}));
        ui::Forms::clear();
    }
}

// OK (Command4) is refused twice in a row, first by a locked Edit and then by a locked Update. In
// both cases the stored address and the typed box stay as they were, and each refusal adds one
// message. The third click saves without adding one.
TEST_F(BeraktarozokTest, OkSavesTheBoxesAndALockLeavesTheRowAsStored)
{
    supplier(QStringLiteral("Alfa Kft."), 1, {{"BerCim", QStringLiteral("Fő utca 1.")}});
    BeraktarozokFormX& w = ablak();
    w.Text5.setText(QStringLiteral("Kossuth Lajos utca 7."));

    zarolas();
    w.Command4_Click();
    EXPECT_EQ(dialogs.lastMessage().text, Zarolt);
    EXPECT_EQ(dialogs.lastMessage().title, ZaroltCim);
    EXPECT_EQ(stored("betarol.mdb", "select BerCim from beraktar").asText(), QStringLiteral("Fő utca 1."));
    EXPECT_EQ(w.Text5.text(), QStringLiteral("Kossuth Lajos utca 7.")) << "what was typed stays for another try";

    zarolas(Operation::Update);
    w.Command4_Click();
    EXPECT_EQ(dialogs.messageCount(), 2) << "a refused save is said too";
    EXPECT_EQ(stored("betarol.mdb", "select BerCim from beraktar").asText(), QStringLiteral("Fő utca 1."));

    w.Command4_Click();
    EXPECT_EQ(stored("betarol.mdb", "select BerCim from beraktar").asText(), QStringLiteral("Kossuth Lajos utca 7."));
    EXPECT_EQ(dialogs.messageCount(), 2);
}

// Ids 1, 2 and 3 are stored. Clicking column 9 twice sorts by recordID descending, and the cursor
// is moved to id 1. The new supplier still gets id 4, one more than the largest, with a null name.
// It becomes current and is logged once in regiszt.mdb with no message.
TEST_F(BeraktarozokTest, ANewSupplierAfterADescendingSortGetsAFreeIdentifierAndALogRow)
{
    supplier(QStringLiteral("Béta"), 1);
    supplier(QStringLiteral("Alfa"), 2);
    supplier(QStringLiteral("Céh"), 3);
    BeraktarozokFormX& w = ablak();
    w.DBGrid1.clickHeader(9);
    w.DBGrid1.clickHeader(9);
    ASSERT_EQ(w.Beraktarozok.sortText(), "recordID DESC");
    ASSERT_EQ(w.Beraktarozok.rs().value("recordID").asInt(), 3);
    w.Beraktarozok.rs().moveLast();   // the row with identifier 1 is the last one shown

    w.UjAdat_Click();
    EXPECT_EQ(stored("betarol.mdb", "select count(*) from beraktar where recordID = 4").asInt(), 1);
    EXPECT_EQ(stored("betarol.mdb", "select count(*) from beraktar").asInt(), 4);
    EXPECT_TRUE(stored("betarol.mdb", "select BerNev from beraktar where recordID = 4").isNull()) << "the name stays unset";
    EXPECT_EQ(w.Beraktarozok.rs().value("recordID").asInt(), 4) << "the new row is current";
    EXPECT_EQ(w.Text1.text(), "4");
    EXPECT_EQ(stored("regiszt.mdb", QStringLiteral("select count(*) from Regisztrálás where RegTevekenyseg = ?"),
                     {Value(QStringLiteral("Új beszállító felvitele"))})
                  .asInt(),
              1);
    EXPECT_EQ(dialogs.messageCount(), 0);
}

// Rights level "3" is refused before any question. Level "0" with a locked row shows the lock
// text, level "0" answering No keeps every row, and level "2" answering Yes deletes Béta.
TEST_F(BeraktarozokTest, DeleteNeedsARightsLevelBelowThreeAndAFreeRow)
{
    struct Case {
        QString szint;
        bool zarolt;
        Answer valasz;      // to "Biztosan törli?" (OK: not asked)
        QStringList marad;
        QString uzenet, cim;
    };
    const Case cases[] = {
        {"3", false, Answer::OK, {"Alfa", "Béta", "Céh"}, "A törléshez 0-2 jogosultság szükséges!", "FIGYELEM! Jogosultsági szintje: 3"},
        {"0", true, Answer::Yes, {"Alfa", "Béta", "Céh"}, Zarolt, ZaroltCim},
        {"0", false, Answer::No, {"Alfa", "Béta", "Céh"}, "Biztosan törli?",
         "FIGYELEM! Egyes betárolások a törlés után helytelenül maradhatnak a rendszerben!"},
        {"2", false, Answer::Yes, {"Alfa", "Céh"}, "Biztosan törli?",
         "FIGYELEM! Egyes betárolások a törlés után helytelenül maradhatnak a rendszerben!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szint.toStdString() + (c.zarolt ? " locked" : ""));
        db("betarol.mdb")->execute("delete from beraktar");
        supplier(QStringLiteral("Alfa"), 1);
        supplier(QStringLiteral("Béta"), 2);
        supplier(QStringLiteral("Céh"), 3);
        Module1::JogosultsagSzint = c.szint;
        BeraktarozokFormX& w = ablak();
        // Position 1 is the second row, Béta, which is the row the Yes case deletes.
        w.Beraktarozok.rs().setAbsolutePosition(1);
        dialogs.clearRecord();
        // OK marks the case where the question is never asked, so no answer is queued for it.
        if (c.valasz != Answer::OK)
            dialogs.answer(c.valasz, "Biztosan törli?");
        if (c.zarolt)
            zarolas();
        w.BeszallTorol_Click();
        EXPECT_EQ(names(), c.marad);
        EXPECT_EQ(dialogs.lastMessage().text, c.uzenet);
        EXPECT_EQ(dialogs.lastMessage().title, c.cim);
        // Only the deleting case leaves two names. After the delete, the cursor must stand on the
        // following row.
        if (c.marad.size() == 2) {
            EXPECT_EQ(aktualisNev(w), QStringLiteral("Céh")) << "the next row becomes current";
        }
        engine::test_hooks::clearFailures();
        ui::Forms::clear();
    }
}

// Accented capitals and a literal apostrophe match as case-insensitive prefixes. When nothing
// matches ("Kft", quote, %, [), the message is shown and the cursor ends on the first row, Alfa
// Kft. "*" also lands on Alfa Kft., but without a message.
TEST_F(BeraktarozokTest, TheNameSearchIsALiteralPrefixWhateverTheLetterCase)
{
    supplier(QStringLiteral("Alfa Kft."), 1);
    supplier(QStringLiteral("Árvíztűrő Kft."), 2);
    supplier(QStringLiteral("O'Brien Kft."), 3);
    supplier(QStringLiteral("Zéta Bt."), 4);
    BeraktarozokFormX& w = ablak();
    const QString Nincs = QStringLiteral("Nincs ilyen beraktározó! Keressen újra, vagy válasszon a listából!");
    struct Case {
        QString valasz;
        QString talalt;
        bool uzenet;
    };
    const Case cases[] = {
        {"árv", "Árvíztűrő Kft.", false}, {"ÁRVÍZ", "Árvíztűrő Kft.", false}, {"o'b", "O'Brien Kft.", false},
        {"zÉTA", "Zéta Bt.", false},      {"*", "Alfa Kft.", false},          {"\"", "Alfa Kft.", true},
        {"'", "Alfa Kft.", true},         {"%", "Alfa Kft.", true},           {"[", "Alfa Kft.", true},
        {"Kft", "Alfa Kft.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valasz.toStdString());
        // Each search starts from the last row, Zéta Bt., so a landing on Alfa Kft. comes from the
        // search and is not left over from the case before.
        w.Beraktarozok.rs().moveLast();
        dialogs.clearRecord();
        dialogs.answerInput(c.valasz, QStringLiteral("Kérem a beraktározó nevét:"));
        w.keres_Click();
        EXPECT_EQ(aktualisNev(w), c.talalt);
        EXPECT_EQ(w.Text2.text(), c.talalt);
        EXPECT_EQ(dialogs.messageTexts(), c.uzenet ? QStringList{Nincs} : QStringList{});
    }
    // An empty answer (or Cancel) moves nothing.
    w.Beraktarozok.rs().moveLast();
    // An empty answer leaves the cursor on Zéta Bt. and moves nothing.
    dialogs.answerInput(QString());
    w.keres_Click();
    EXPECT_EQ(aktualisNev(w), QStringLiteral("Zéta Bt."));
}

// The country grid stays hidden until a search finds a country ("magyar" gives HU). A locked
// double-click shows the lock text, hides the grid and leaves BerOrszag null and Label14 empty. An
// unknown name shows a message, moves Data1 to position 0 and keeps the grid visible, and "Német"
// then stores and shows DE.
TEST_F(BeraktarozokTest, TheCountryPickCopiesTheCodeOrSaysTheRowIsLocked)
{
    supplier(QStringLiteral("Alfa Kft."), 1);
    BeraktarozokFormX& w = ablak();
    EXPECT_FALSE(w.DBGrid2.isVisibleTo(&w));

    dialogs.answerInput(QStringLiteral("magyar"), QStringLiteral("Kérem az ország nevét:"));
    w.Command1_Click();
    EXPECT_TRUE(w.DBGrid2.isVisibleTo(&w));
    EXPECT_EQ(w.Data1.rs().value(0).asText(), "HU");
    zarolas();
    w.DBGrid2_DblClick();
    EXPECT_EQ(dialogs.lastMessage().text, Zarolt);
    EXPECT_FALSE(w.DBGrid2.isVisibleTo(&w));
    EXPECT_TRUE(stored("betarol.mdb", "select BerOrszag from beraktar").isNull());
    EXPECT_EQ(w.Label14.text(), "");

    dialogs.answerInput(QStringLiteral("Xanadu"));
    w.Command1_Click();
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Nincs ilyen ország! Keressen újra, vagy válasszon a listából!"));
    EXPECT_EQ(w.Data1.rs().absolutePosition(), 0);
    EXPECT_TRUE(w.DBGrid2.isVisibleTo(&w));
    dialogs.answerInput(QStringLiteral("Német"));
    w.Command1_Click();
    w.DBGrid2_DblClick();
    EXPECT_EQ(stored("betarol.mdb", "select BerOrszag from beraktar").asText(), "DE");
    EXPECT_EQ(w.Label14.text(), "DE");
    EXPECT_FALSE(w.DBGrid2.isVisibleTo(&w));
}

// "12-34 5" keeps its five digits and beeps twice, once for '-' and once for the space. Text12
// accepts only its first digit, so the "8" is dropped.
TEST_F(BeraktarozokTest, DigitBoxesDropOtherKeysWithABeep)
{
    supplier(QStringLiteral("Alfa Kft."), 1);
    BeraktarozokFormX& w = ablak();
    w.Text9.clear();
    QTest::keyClicks(&w.Text9, "12-34 5");
    EXPECT_EQ(w.Text9.text(), "12345");
    EXPECT_EQ(dialogs.beeps(), 2);
    QTest::keyClicks(&w.Text12, "7");
    QTest::keyClicks(&w.Text12, "8");
    EXPECT_EQ(w.Text12.text(), "7") << "one digit, 5 to 9 too";
}
