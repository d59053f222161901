// The tariff number table: the ten-digit rule, Mégse's tidying and full check, the activity log
// of grid keys, deleting, searching, sorting, and the article window's road to a new number.
#include "Module1.h"
#include "EngineTestAccess.h"
#include "ScriptedDialogs.h"
#include "VamtarifaszamFormX.h"
#include "support/Warehouse.h"

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using namespace engine;
using ui::Answer;

namespace {

// Table name, passed to the failure hooks as the target of refused operations.
const QString Tabla = QStringLiteral("Vámtarifaszám");
// The log table in regiszt.mdb; it is also the target of the refused log row.
const QString Naplo = QStringLiteral("Regisztrálás");
// The activity text of the log rows that grid keys write; naploSorok counts rows with this text.
const QString Tevekenyseg = QStringLiteral("Vámtarifaszám fajtakód törzs javítás");
// The message that a number of any length other than ten gets.
const QString HosszUzenet = QStringLiteral("A vámtarifaszám kizárólag 10 jegyű lehet!");

// Every test opens betarol.mdb afresh, and each message, beep, question or modal show goes through
// ScriptedDialogs, so that it can be counted and answered.
class VamtarifaszamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Rights level "0", which the log row written by a grid key is expected to carry.
        Module1::JogosultsagSzint = "0";
        db = Database::open("betarol.mdb");
        // Any dialog the test did not script fails the test and reports its prompt.
        dialogs.onUnexpected = [](const QString& p) { ADD_FAILURE() << p.toStdString(); };
    }
    void TearDown() override
    {
        // The windows are singletons reached through instance(). Clearing them and the armed
        // failures keeps one test's state out of the next.
        ui::Forms::clear();
        test_hooks::clearFailures();
    }

    // Rows in table order; a missing number is stored as Null.
    void sorok(const std::vector<std::pair<std::optional<QString>, QString>>& rows)
    {
        // A nullopt number is stored as Null, while an empty QString is stored as empty text. The
        // Mégse tests treat these two differently.
        for (const auto& [szam, nev] : rows)
            db->execute(QStringLiteral("insert into [Vámtarifaszám] ([Vámtarifaszám], [Tarifális megnevezés]) values (?, ?)"),
                        {szam ? Value(*szam) : Value::null(), Value(nev)});
    }
    // The numbers of the table in the order the rows were added; "<null>" for a Null.
    QStringList szamok()
    {
        // There is no ORDER BY, so the list follows the order in which the rows were added.
        auto rs = db->openRecordset(QStringLiteral("select [Vámtarifaszám] from [Vámtarifaszám]"), {}, OpenMode::Snapshot);
        QStringList out;
        for (; !rs->eof(); rs->moveNext())
            out << (rs->value(0).isNull() ? QStringLiteral("<null>") : rs->value(0).asText());
        return out;
    }
    int naploSorok()
    {
        // Only log rows with this test's activity text are counted.
        return int(Database::open("regiszt.mdb")
                       ->scalar(QStringLiteral("select count(*) from [Regisztrálás] where RegTevekenyseg = ?"), {Tevekenyseg})
                       .asInt());
    }
    // Column 0 of the current row is the tariff number.
    QString aktualisSzam(VamtarifaszamFormX& w) { return w.Vamtarifaszam.rs().value(0).asText(); }
    // Typing into a box as the person does, through its key filter.
    static void gepel(QWidget* w, const QString& text)
    {
        // Each character is one key click whose text is the character and whose key code is
        // unknown, so the filter judges it by its text.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    Warehouse wh;
    std::shared_ptr<Database> db;
    ui::ScriptedDialogs dialogs;
};

} // namespace

TEST_F(VamtarifaszamTest, TheFirstOpeningStandsOnTheLastRowLaterOnesOnTheFirst)
{
    sorok({{"0101010101", "Lovak"}, {"0202020202", "Marhahús"}, {"0303030303", "Halak"}});
    VamtarifaszamFormX& w = VamtarifaszamFormX::instance();
    w.showModal();
    // The first opening stands on the last of the three rows.
    EXPECT_EQ(aktualisSzam(w), "0303030303");
    EXPECT_EQ(w.Label1->text(), "-");
    // There are 40 columns. Column 3 is bound to a field named "100", column 24 to the description
    // and column 39 to KulonosMertekegyseg.
    EXPECT_EQ(w.DBGrid1.columnCount(), 40);
    EXPECT_EQ(w.DBGrid1.columnField(3), "100");
    EXPECT_EQ(w.DBGrid1.columnField(24), QStringLiteral("Tarifális megnevezés"));
    EXPECT_EQ(w.DBGrid1.columnField(39), "KulonosMertekegyseg");
}

TEST_F(VamtarifaszamTest, OkRefusesANumberThatIsNotTenDigitsAndStoresTen)
{
    sorok({{"0101010101", "Lovak"}, {"0202020202", "Marhahús"}});
    VamtarifaszamFormX& w = VamtarifaszamFormX::instance();
    w.showModal();
    // The test edits the first row rather than the last one it opened on.
    w.Vamtarifaszam.rs().moveFirst();

    w.Text1.clear();
    // The x is refused with a beep, which leaves nine digits.
    gepel(&w.Text1, "12345678x9");
    EXPECT_EQ(w.Text1.text(), "123456789") << "the number box takes digits only";
    EXPECT_EQ(dialogs.beeps(), 1);
    // Nine digits are refused with the length message, with an Exclamation icon.
    w.OKE_Click();
    ASSERT_EQ(dialogs.messageCount(), 1);
    EXPECT_EQ(dialogs.lastMessage().text, HosszUzenet);
    EXPECT_EQ(dialogs.lastMessage().title, "FIGYELEM HIBA!");
    EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Exclamation);
    EXPECT_EQ(szamok(), QStringList({"0101010101", "0202020202"})) << "nothing is stored";
    EXPECT_EQ(w.Text1.text(), "123456789") << "the typed text stays";
    // The pointer is back to the arrow after the refusal.
    EXPECT_EQ(dialogs.pointer(), ui::Pointer::Arrow);

    // The typed "0" brings the number to ten digits, and this OK stores it into the first row with
    // no further message.
    gepel(&w.Text1, "0");
    w.OKE_Click();
    EXPECT_EQ(dialogs.messageCount(), 1);
    EXPECT_EQ(szamok(), QStringList({"1234567890", "0202020202"}));
    EXPECT_EQ(aktualisSzam(w), "1234567890") << "the stored row stays current";
    EXPECT_EQ(w.VTSZ, "1234567890");
}

TEST_F(VamtarifaszamTest, MegseTidiesTheFirstRowUnlessItIsLocked)
{
    struct Case {
        const char* name;
        std::optional<QString> elso;
        bool zarolt;
        QStringList marad;
    };
    // Mégse deletes a first row whose number is not ten digits long, including empty text, but
    // keeps a Null number. When the row cannot be edited (locked), the check is skipped and a
    // short number survives.
    const Case cases[] = {
        {"five digits deleted", QString("12345"), false, {"0202020202"}},
        {"empty text deleted", QString(""), false, {"0202020202"}},
        {"no number kept", std::nullopt, false, {"<null>", "0202020202"}},
        {"ten digits kept", QString("0101010101"), false, {"0101010101", "0202020202"}},
        {"locked row skips the check", QString("12345"), true, {"12345", "0202020202"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->execute(QStringLiteral("delete from [Vámtarifaszám]"));
        sorok({{c.elso, "első"}, {QString("0202020202"), "második"}});
        VamtarifaszamFormX& w = VamtarifaszamFormX::instance();
        w.showModal();
        // A Locked Edit on the table stops Mégse from touching the first row.
        if (c.zarolt)
            test_hooks::failNext(test_hooks::Operation::Edit, ErrorKind::Locked, Tabla);
        // No to the full check, so only the first-row tidying runs.
        dialogs.answer(Answer::No, "Kéri az adatok teljeskörű ellenőrzését?");
        w.megse_Click();
        EXPECT_FALSE(w.isLoaded());
        EXPECT_EQ(dialogs.lastMessage().title, "Ellenőrzés...");
        EXPECT_EQ(szamok(), c.marad);
        // The window and the armed failure are reset, so each case opens a new window on freshly
        // inserted rows.
        ui::Forms::clear();
        test_hooks::clearFailures();
    }
}

TEST_F(VamtarifaszamTest, TheFullCheckDeletesEmptyNumbersAndKeepsMissingOnes)
{
    // Three rows have an empty-text number (b, d, e) and one has a Null number (c).
    sorok({{QString("0101010101"), "a"}, {QString(""), "b"}, {std::nullopt, "c"}, {QString(""), "d"},
           {QString(""), "e"}, {QString("0606060606"), "f"}});
    VamtarifaszamFormX& w = VamtarifaszamFormX::instance();
    w.showModal();
    w.Text3.setText("db");   // typed, not stored yet: Mégse keeps it
    dialogs.answer(Answer::Yes, "Kéri az adatok teljeskörű ellenőrzését?");
    w.megse_Click();
    EXPECT_FALSE(w.isLoaded());
    // The full check deletes all three empty-text rows and keeps the Null one.
    EXPECT_EQ(szamok(), QStringList({"0101010101", "<null>", "0606060606"}));
    // The window opened on row f, the last one, so the typed "db" went into that row.
    EXPECT_EQ(db->scalar(QStringLiteral("select KulonosMertekegyseg from [Vámtarifaszám] where [Tarifális megnevezés] = 'f'"))
                  .asText(),
              "db")
        << "the window opened on the last row, and what was typed into it is stored";

    // The next opening starts from the design: grid and description box shown, labels as drawn.
    w.showModal();
    // The grid and the description box are shown again, and the labels hold their drawn text.
    EXPECT_FALSE(w.DBGrid1.isHidden());
    EXPECT_FALSE(w.Text2.isHidden());
    EXPECT_EQ(w.Label7->text(), QStringLiteral("Tarifális megnevezés:"));
    EXPECT_EQ(w.Label1->text(), "-");
    EXPECT_EQ(aktualisSzam(w), "0101010101") << "later openings show the first row";
}

TEST_F(VamtarifaszamTest, EveryKeyTypedInTheGridIsLoggedAndOnlyNumbersPass)
{
    sorok({{"0101010101", "Lovak"}});
    VamtarifaszamFormX& w = VamtarifaszamFormX::instance();
    w.showModal();
    QTableView* v = w.DBGrid1.view();
    // The cell is placed in column 3, the one bound to field "100".
    v->setCurrentIndex(v->model()->index(0, 3));   // kind code 100
    v->setFocus();

    // The first key that passes the filter opens an editor in the cell, and the rest is typed into
    // that editor.
    gepel(v, "1");
    QWidget* cella = v->indexWidget(v->currentIndex());
    ASSERT_NE(cella, nullptr) << "a passing key opens the cell";
    // The x is refused with a beep, and the rest makes "12,5" together with the 1.
    gepel(cella, "x2,5");
    // Five keys give five log rows: 1, x, 2, the comma and 5.
    EXPECT_EQ(naploSorok(), 5) << "one row per key, the refused one too";
    EXPECT_EQ(dialogs.beeps(), 1);

    // Leaving by the menu stores the cell that is still being typed into.
    w.Text1.setText("0101010101");
    // The Text1 number is ten digits, so leaving by vt07 is allowed, and it stores the cell's 12,5
    // as 12.5.
    w.vt07_Click();
    EXPECT_FALSE(w.isLoaded());
    EXPECT_DOUBLE_EQ(db->scalar(QStringLiteral("select [100] from [Vámtarifaszám]")).asDouble(), 12.5);

    // The log table is opened whole, and moveLast reaches the row written by the last key.
    auto log = Database::open("regiszt.mdb")->openRecordset(Naplo);
    log->moveLast();
    // Column 6 holds the rights level "0" set in SetUp, and column 7, the window name, stays Null.
    EXPECT_EQ(log->value(6).asInt(), 0) << "with the rights level";
    EXPECT_FALSE(log->value(6).isNull());
    EXPECT_TRUE(log->value(7).isNull()) << "without a window name";
    EXPECT_EQ(dialogs.messageCount(), 0);
}

TEST_F(VamtarifaszamTest, ARefusedLogRowBeepsAndTheKeyStillGoesThroughTheFilter)
{
    sorok({{"0101010101", "Lovak"}});
    VamtarifaszamFormX& w = VamtarifaszamFormX::instance();
    w.showModal();
    // The next Update on the log table is refused, so the row for this key is lost.
    test_hooks::failNext(test_hooks::Operation::Update, ErrorKind::Locked, Naplo);
    int key = 'a';
    // The key goes by reference, and the number filter sets the refused letter to 0.
    w.DBGrid1_KeyPress(key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(dialogs.beeps(), 2) << "one for the lost log row, one for the refused key";
    EXPECT_EQ(naploSorok(), 0);
}

TEST_F(VamtarifaszamTest, EllenorzesKilepesRefusesAShortNumber)
{
    sorok({{"0101010101", "Lovak"}});
    VamtarifaszamFormX& w = VamtarifaszamFormX::instance();
    w.showModal();
    // Five digits, which leaving by vt07 must refuse.
    w.Text1.setText("01010");
    w.vt07_Click();
    // The window stays loaded and the stored row is unchanged.
    EXPECT_TRUE(w.isLoaded());
    EXPECT_EQ(dialogs.lastMessage().text, HosszUzenet);
    EXPECT_EQ(szamok(), QStringList({"0101010101"}));

    // An empty table closes at once.
    ui::Forms::clear();
    dialogs.clearRecord();
    // The table is emptied before a new window is made on it.
    db->execute(QStringLiteral("delete from [Vámtarifaszám]"));
    VamtarifaszamFormX& ures = VamtarifaszamFormX::instance();
    ures.showModal();
    // On an empty table, OK, deleting (vt05), searching by number (vt09) and leaving (vt07) ask
    // and say nothing. Any unscripted dialog would also fail the test through onUnexpected.
    ures.OKE_Click();
    ures.vt05_Click();
    ures.vt09_Click();
    ures.vt07_Click();
    EXPECT_FALSE(ures.isLoaded());
    EXPECT_EQ(dialogs.messageCount(), 0) << "nothing was asked or said";
}

TEST_F(VamtarifaszamTest, DeletingAsksAndALockedRowStays)
{
    sorok({{"0101010101", "a"}, {"0202020202", "b"}, {"0303030303", "c"}});
    VamtarifaszamFormX& w = VamtarifaszamFormX::instance();
    w.showModal();   // on the last row

    // A Locked Edit refuses the delete after the Yes answer, and all three rows stay.
    test_hooks::failNext(test_hooks::Operation::Edit, ErrorKind::Locked, Tabla);
    dialogs.answer(Answer::Yes, "Biztosan törli a kijelölt sort?");
    w.vt05_Click();
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Az adat jelenleg zárolt, nem törölhető! Próbálja újra!"));
    EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM! Adatzárolás (rekord lock)"));
    EXPECT_EQ(szamok().size(), 3);

    // Answering No keeps every row.
    dialogs.answer(Answer::No);
    w.vt05_Click();
    EXPECT_EQ(szamok().size(), 3);

    // Yes deletes the current last row, and the first row becomes current.
    dialogs.answer(Answer::Yes);
    w.vt05_Click();
    EXPECT_EQ(szamok(), QStringList({"0101010101", "0202020202"}));
    EXPECT_EQ(aktualisSzam(w), "0101010101") << "the first row becomes current";
    // Module1::VtszKonyvjelzo holds the bookmark of the row that became current after the delete.
    EXPECT_EQ(Module1::VtszKonyvjelzo, w.Vamtarifaszam.rs().bookmark());

    // Down to the last row: the grid is left empty and the menu item does nothing more.
    dialogs.answer(Answer::Yes);
    // Two more deletes empty the table.
    w.vt05_Click();
    dialogs.answer(Answer::Yes);
    w.vt05_Click();
    EXPECT_TRUE(szamok().isEmpty());
    EXPECT_EQ(w.DBGrid1.view()->model()->rowCount(), 0);
    const int kerdesek = dialogs.messageCount();
    // With no row left, vt05 asks nothing, so the message count does not move.
    w.vt05_Click();
    EXPECT_EQ(dialogs.messageCount(), kerdesek);
}

TEST_F(VamtarifaszamTest, SearchesArePrefixMatchesOnTheTextAsTyped)
{
    // The descriptions hold quotes and brackets, which the search must treat as plain characters.
    sorok({{"0101010101", "Lovak \"élő\""}, {"0201100000", "Őrölt marhahús"}, {"0201200000", "Őrölt borjúhús"},
           {"0301000000", "Halak [élő]"}});
    VamtarifaszamFormX& w = VamtarifaszamFormX::instance();
    w.showModal();
    w.Vamtarifaszam.rs().moveFirst();

    struct Case {
        bool byNumber;
        QString typed;
        QString expected;   // current number afterwards
        bool notFound;
    };
    // "0201" hits the first of its two prefix matches. "őrölt b" matches regardless of case.
    // "*borj" matches inside the text. "99" and "01%" find nothing, because % is taken literally.
    const Case cases[] = {
        {true, "0201", "0201100000", false},
        {false, QStringLiteral("őrölt b"), "0201200000", false},
        {false, QStringLiteral("Lovak \"é"), "0101010101", false},   // a quote is a character
        {false, QStringLiteral("Halak [é"), "0301000000", false},    // so is a bracket
        {false, QStringLiteral("*borj"), "0201200000", false},       // the asterisk keeps its meaning
        {true, "99", "0101010101", true},
        {true, "01%", "0101010101", true},                          // no other wildcard
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        dialogs.clearRecord();
        dialogs.answerInput(c.typed, c.byNumber ? "Kérem a vámtarifaszámot:" : "Kérem a tarifális megnevezést:");
        // Every search starts from the last row, so a hit has to be found from the top. After a
        // miss the first row, 0101010101, is current, and it is answered with one beep.
        w.Vamtarifaszam.rs().moveLast();
        // vt09 asks for a number and vt10 for a description.
        c.byNumber ? w.vt09_Click() : w.vt10_Click();
        EXPECT_EQ(aktualisSzam(w), c.expected);
        EXPECT_EQ(dialogs.messageCount(), c.notFound ? 1 : 0);
        if (c.notFound) {
            EXPECT_EQ(dialogs.lastMessage().text,
                      QStringLiteral("Nincs ilyen vámtarifaszám! Keressen újra, vagy tallózzon a listában!"));
            EXPECT_EQ(dialogs.beeps(), 1);
        }
    }

    // An empty answer (or Cancel) leaves the row where it was.
    w.Vamtarifaszam.rs().moveLast();
    dialogs.answerInput("");
    w.vt10_Click();
    EXPECT_EQ(aktualisSzam(w), "0301000000");
}

TEST_F(VamtarifaszamTest, HeaderClicksSortColumnsNamedByNumbers)
{
    sorok({{"0101010101", "a"}, {"0202020202", "b"}, {"0303030303", "c"}});
    // In column [100], rows a, b and c hold 3, 1 and 2.
    db->execute(QStringLiteral("update [Vámtarifaszám] set [100] = 3 where [Tarifális megnevezés] = 'a'"));
    db->execute(QStringLiteral("update [Vámtarifaszám] set [100] = 1 where [Tarifális megnevezés] = 'b'"));
    db->execute(QStringLiteral("update [Vámtarifaszám] set [100] = 2 where [Tarifális megnevezés] = 'c'"));
    VamtarifaszamFormX& w = VamtarifaszamFormX::instance();
    w.showModal();
    const auto elso = [&] {
        w.Vamtarifaszam.rs().moveFirst();
        return aktualisSzam(w);
    };
    // The first click sorts ascending, which puts b (1) first. The second click sorts descending,
    // which puts a (3) first.
    w.DBGrid1.clickHeader(3);
    EXPECT_EQ(elso(), "0202020202");
    w.DBGrid1.clickHeader(3);
    EXPECT_EQ(elso(), "0101010101");
    // Column 24 sorts by description, ascending, which puts a first.
    w.DBGrid1.clickHeader(24);
    EXPECT_EQ(elso(), "0101010101");
    EXPECT_EQ(dialogs.messageCount(), 0);
}

TEST_F(VamtarifaszamTest, EveryTenthHeaderClickSortsAscendingCountedAcrossOpenings)
{
    sorok({{"0101010101", "a"}, {"0202020202", "b"}, {"0303030303", "c"}});
    VamtarifaszamFormX& w = VamtarifaszamFormX::instance();
    const auto elso = [&] {
        w.Vamtarifaszam.rs().moveFirst();
        return aktualisSzam(w);
    };
    w.showModal();
    // The clicks alternate ascending and descending, so the eighth click sorts descending and
    // 0303030303 comes first.
    for (int i = 1; i <= 8; ++i)
        w.DBGrid1.clickHeader(0);
    EXPECT_EQ(elso(), "0303030303") << "the eighth click sorts descending";
    // Mégse closes the same singleton window, so its click count survives into the next opening.
    dialogs.answer(Answer::No);
    w.megse_Click();

    w.showModal();
    // The ninth click sorts ascending, the tenth ascending again, and the eleventh descending.
    w.DBGrid1.clickHeader(0);
    EXPECT_EQ(elso(), "0101010101");
    w.DBGrid1.clickHeader(0);   // the tenth since the window was made: ascending again
    EXPECT_EQ(elso(), "0101010101");
    w.DBGrid1.clickHeader(0);
    EXPECT_EQ(elso(), "0303030303");
    EXPECT_EQ(dialogs.messageCount(), 1) << "only Mégse's question";
}

TEST_F(VamtarifaszamTest, NewNumberInTheWindowAddsABlankRowAndReportsARefusalInTheEnginesWords)
{
    VamtarifaszamFormX& w = VamtarifaszamFormX::instance();
    w.showModal();
    // On an empty table, vt02 stores a row with a Null number at once and makes it current.
    w.vt02_Click();
    EXPECT_EQ(szamok(), QStringList({"<null>"})) << "the first row of an empty table, stored at once";
    EXPECT_TRUE(w.Vamtarifaszam.rs().hasCurrent());
    EXPECT_EQ(dialogs.messageCount(), 0);

    w.Text1.setText("0101010101");
    w.OKE_Click();
    // After a number has been stored, a second vt02 adds a further blank row, which becomes
    // current.
    w.vt02_Click();
    EXPECT_EQ(szamok(), QStringList({"0101010101", "<null>"}));
    EXPECT_TRUE(w.Vamtarifaszam.rs().value(0).isNull()) << "the new row is current";
    w.Text1.setText("0202020202");
    w.OKE_Click();

    // A refusal is no message of the article window's road; nothing is added or left pending.
    for (test_hooks::Operation op : {test_hooks::Operation::AddNew, test_hooks::Operation::Update}) {
        dialogs.clearRecord();
        test_hooks::failNext(op, ErrorKind::Locked, Tabla);
        w.vt02_Click();
        ASSERT_EQ(dialogs.messageCount(), 1);
        EXPECT_FALSE(dialogs.lastMessage().text.isEmpty());
        EXPECT_NE(dialogs.lastMessage().text, QStringLiteral("A VTSZ tábla jelenleg zárolt! Lépjen vissza és próbálja újra!"));
        EXPECT_NE(dialogs.lastMessage().text,
                  QStringLiteral("A rekord még nem menthető! Valószínűleg nem volt frissítve az adatbázis!"));
        EXPECT_EQ(dialogs.pointer(), ui::Pointer::Arrow);
        EXPECT_TRUE(w.isLoaded());
    }
    // Leaving shows that the refusals left no blank row behind.
    w.vt07_Click();
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(szamok(), QStringList({"0101010101", "0202020202"}));
}

TEST_F(VamtarifaszamTest, NewNumberFromTheArticleWindowOnAnEmptyTable)
{
    // The road adds and stores one blank row, the window opens on it, the person types the
    // number and leaves; the picker, read again, lists the number.
    dialogs.onModal("VamtarifaszamFormX", [&](ui::FormBase&) {
        VamtarifaszamFormX& w = VamtarifaszamFormX::instance();
        EXPECT_EQ(szamok(), QStringList({"<null>"}));
        EXPECT_TRUE(w.Vamtarifaszam.rs().hasCurrent());
        w.Text1.setText("8428100000");
        w.Text2.setText(QStringLiteral("Személy- vagy teherfelvonók"));
        w.OKE_Click();
        w.vt07_Click();
    });
    // UjVamC returns true once the window has closed, after a single modal show.
    EXPECT_TRUE(VamtarifaszamFormX::UjVamC(nullptr));
    EXPECT_EQ(dialogs.modalShows(), QStringList({"VamtarifaszamFormX"}));
    // VTSZ holds the number stored in the window.
    EXPECT_EQ(VamtarifaszamFormX::instance().VTSZ, "8428100000");

    // A bare form owns a data control that reads the table ordered by number. The data control is
    // read again, and the new number is found by findFirst, with its description in column 24.
    ui::FormBase cikk("CikkProbaFormX");
    ui::DataControl picker(&cikk, "betarol.mdb", QStringLiteral("select * from Vámtarifaszám order by vámtarifaszám"));
    ASSERT_TRUE(picker.refresh());
    ASSERT_TRUE(picker.rs().findFirst({{"vámtarifaszám", Compare::Equal, VamtarifaszamFormX::instance().VTSZ}}));
    EXPECT_EQ(picker.rs().value(24).asText(), QStringLiteral("Személy- vagy teherfelvonók"));
    EXPECT_EQ(dialogs.messageCount(), 0);

    // With rows the road opens on the first row, whatever the window stood on before.
    sorok({{"0101010101", "Lovak"}});
    dialogs.onModal("VamtarifaszamFormX", [&](ui::FormBase&) {
        EXPECT_EQ(aktualisSzam(VamtarifaszamFormX::instance()), "8428100000");
        VamtarifaszamFormX::instance().vt07_Click();
    });
    EXPECT_TRUE(VamtarifaszamFormX::UjVamC(nullptr));
    // With rows present, no blank row is added, and the count stays at two.
    EXPECT_EQ(szamok().size(), 2);
}

TEST_F(VamtarifaszamTest, NewNumberStopsWhenTheBlankRowIsRefused)
{
    struct Case {
        test_hooks::Operation op;
        QString text;
        QString title;
    };
    // A refused AddNew and a refused Update of the blank row each have their own text and title.
    const Case cases[] = {
        {test_hooks::Operation::AddNew, QStringLiteral("A VTSZ tábla jelenleg zárolt! Lépjen vissza és próbálja újra!"),
         QStringLiteral("Az ADDNEW hibáról kérem értesítse a fejlesztőket!")},
        {test_hooks::Operation::Update,
         QStringLiteral("A rekord még nem menthető! Valószínűleg nem volt frissítve az adatbázis!"),
         QStringLiteral("FIGYELEM! Vamtarifaszam UPDATE HIBA!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        dialogs.clearRecord();
        // One failure is armed, so only the blank row's operation is refused.
        test_hooks::failNext(c.op, ErrorKind::Locked, Tabla);
        // UjVamC returns false with one Critical message and one beep.
        EXPECT_FALSE(VamtarifaszamFormX::UjVamC(nullptr));
        ASSERT_EQ(dialogs.messageCount(), 1);
        EXPECT_EQ(dialogs.lastMessage().text, c.text);
        EXPECT_EQ(dialogs.lastMessage().title, c.title);
        EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Critical);
        EXPECT_EQ(dialogs.beeps(), 1);
        // The window is never shown and no row is left behind.
        EXPECT_TRUE(dialogs.modalShows().isEmpty());
        EXPECT_TRUE(szamok().isEmpty());
    }
}
