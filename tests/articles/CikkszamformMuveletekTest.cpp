// Commands on the current article: the fault flag, deletion, the description rename across
// the receipt and issue lines, and the hand-off to the issue window.
#include "Ablakok.h"
#include "EngineTestAccess.h"
#include "ArticleFixture.h"
#include "Format.h"

#include <QLabel>

using engine::Value;
using ui::Answer;
using ui::Icon;

namespace {

// Fixture for the article commands, with helpers that write and read receipt (BEVET) and issue
// (KIVET) lines in the vixrakt database.
class CikkszamformMuveletekTest : public ArticleFixture {
protected:
    // Inserts one movement line with quantity 1. The description and goods code may be null
    // values, which the rename cases use to build lines that must not match.
    void sorBe(const QString& tabla, const Value& megnevezes, const Value& arukod)
    {
        sor(*vixrakt(), tabla, {{"MEGNEVEZES", megnevezes}, {"ARUKOD", arukod}, {"MENNYISEG", 1.0}});
    }
    QStringList megnevezesek(const QString& tabla)
    {
        // No order by: the rows come back in the table's own order, and the rename test compares
        // them by position against the order in which sorBe inserted them.
        auto rs = vixrakt()->openRecordset(QStringLiteral("select MEGNEVEZES from [%1]").arg(tabla), {},
                                           engine::OpenMode::Snapshot);
        QStringList out;
        for (; !rs->eof(); rs->moveNext())
            out << rs->value(0).asText();
        return out;
    }
};

// Expected texts of the log rows that naplo() returns, one per stored change.
const QString Hibara = QStringLiteral("Cikkszám hibára jelölés (saját törzs)");
const QString Feloldas = QStringLiteral("Cikkszám hibás jelölés feloldás (saját törzs)");
const QString Torles = QStringLiteral("Cikkszám törlése (saját törzs)");
// Question texts that d.answer is given, so each scripted answer is tied to its question.
const QString TorlesKerdes = QStringLiteral("Nem ajánlott funkció! Mégis törölhető a kijelölt adat?");
const QString AtirasKerdes = QStringLiteral("Biztosan átíratja a megnevezést?");

} // namespace

TEST_F(CikkszamformMuveletekTest, TheFaultFlagTogglesAndLogsEachChange)
{
    // elotte is the stored fault flag before the click, utana the flag expected after, naplo the
    // single log line expected. A null flag counts as not set for the result: it ends as 0 with
    // the release text.
    struct Case {
        Value elotte;
        int utana;
        QString naplo;
    };
    const Case cases[] = {{Value(0), 1, Hibara}, {Value(1), 0, Feloldas}, {Value::null(), 0, Feloldas}};
    for (const Case& c : cases) {
        cikk("A1", QStringLiteral("Csavar"), {{"hiba", c.elotte}});
        cikkszamform& w = ablak();
        w.CikkHibaC_Click();
        EXPECT_EQ(cikkMezo("A1", "hiba").asInt(), c.utana) << c.naplo.toStdString();
        EXPECT_EQ(naplo(), QStringList{c.naplo});
        EXPECT_EQ(d.messageCount(), 0);
        // Resets windows, articles and log rows so each case starts with one fresh A1 and an empty
        // log. Without this cikk("A1") would meet the previous row and naplo() would collect lines
        // from earlier cases.
        ui::Forms::clear();
        betarol()->execute(QStringLiteral("delete from [Cikkszám]"));
        engine::Database::open(QStringLiteral("regiszt.mdb"))->execute(QStringLiteral("delete from [Regisztrálás]"));
    }
}

TEST_F(CikkszamformMuveletekTest, TheFaultFlagOnALockedOrUnsavableRowChangesAndLogsNothing)
{
    cikk("A1", QStringLiteral("Csavar"), {{"hiba", 0}});
    cikkszamform& w = ablak();

    // A separate connection whose edit lock on the only article row conflicts with the window's
    // own edit.
    auto masik = engine::Database::openIsolated(QStringLiteral("betarol.mdb"));
    auto zarolt = masik->openRecordset(QStringLiteral("Cikkszám"));
    zarolt->edit();
    w.CikkHibaC_Click();
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("Az adat jelenleg zárolt! Próbálja újra!"));
    EXPECT_EQ(d.lastMessage().title, QStringLiteral("FIGYELEM! Adatzárolás EDIT funkciónál!"));
    // The lock is released so that the second click meets only the injected save failure.
    zarolt->cancelUpdate();

    // Makes the next Update on the article table fail as unsavable, which is a different message
    // and icon from the lock.
    engine::test_hooks::failNext(engine::test_hooks::Operation::Update, engine::ErrorKind::CannotSave,
                                 QStringLiteral("Cikkszám"));
    w.CikkHibaC_Click();
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("A rekord még nem menthető! Próbálja újra!"));
    EXPECT_EQ(d.lastMessage().title, QStringLiteral("UPDATE hiba! Valószínűleg futtatni kell a Dorvalin programot!"));
    EXPECT_EQ(d.lastMessage().icon, Icon::Critical);

    // Neither failure stored the flag, and each of the two warnings came with one beep.
    EXPECT_EQ(cikkMezo("A1", "hiba").asInt(), 0);
    EXPECT_TRUE(naplo().isEmpty()) << "no log row claims a change that was not stored";
    EXPECT_EQ(d.beeps(), 2);
}

TEST_F(CikkszamformMuveletekTest, ALogThatTakesNoRowNeitherStopsNorReportsTheFlagOrTheDeletion)
{
    cikk("A1", QStringLiteral("Csavar"), {{"hiba", 0}});
    cikk("B2", QStringLiteral("Anya"));
    cikkszamform& w = ablak();

    // The log table's update is refused, but the flag is still stored as 1.
    engine::test_hooks::failNext(engine::test_hooks::Operation::Update, engine::ErrorKind::Locked,
                                 QStringLiteral("Regisztrálás"));
    w.CikkHibaC_Click();
    EXPECT_EQ(cikkMezo("A1", "hiba").asInt(), 1);

    // This time adding the log row is refused during the deletion.
    engine::test_hooks::failNext(engine::test_hooks::Operation::AddNew, engine::ErrorKind::Locked,
                                 QStringLiteral("Regisztrálás"));
    d.answer(Answer::Yes, TorlesKerdes);
    w.CikkTorlC_Click();
    EXPECT_TRUE(cikkMezo("A1", QStringLiteral("megnevezés")).isNull()) << "the article is deleted all the same";
    EXPECT_EQ(aktualis(w), "B2");

    EXPECT_TRUE(naplo().isEmpty());
    // Neither log failure produced a message of its own.
    EXPECT_EQ(d.messageCount(), 1) << "only the delete question was shown";
}

TEST_F(CikkszamformMuveletekTest, DeletionAsksLogsAndStandsOnTheNeighbour)
{
    cikk("A1", QStringLiteral("Alma"));
    cikk("B2", QStringLiteral("Körte"));
    cikk("C3", QStringLiteral("Szilva"));
    cikkszamform& w = ablak();

    // A No answer deletes nothing and logs nothing. The title checked is that of the delete
    // question.
    d.answer(Answer::No, TorlesKerdes);
    w.CikkTorlC_Click();
    EXPECT_EQ(cikkDarab(), 3);
    EXPECT_TRUE(naplo().isEmpty());
    EXPECT_EQ(d.lastMessage().title, QStringLiteral("FIGYELEM Cikkszám végleges törlése a készlettel!"));

    d.answer(Answer::Yes, TorlesKerdes);
    w.CikkTorlC_Click();
    // A1 was first, so after its deletion the following article, B2, is current.
    EXPECT_EQ(aktualis(w), "B2");
    EXPECT_TRUE(cikkMezo("A1", QStringLiteral("megnevezés")).isNull());

    // C3 is the last article. Deleting it moves back to B2, and each of the two completed
    // deletions logged one Torles line.
    ugras(w, "C3");
    d.answer(Answer::Yes, TorlesKerdes);
    w.CikkTorlC_Click();
    EXPECT_EQ(aktualis(w), "B2") << "deleting the last one leaves the one before it current";
    EXPECT_EQ(naplo(), (QStringList{Torles, Torles}));
    EXPECT_TRUE(w.isLoaded());
}

TEST_F(CikkszamformMuveletekTest, DeletingTheOnlyArticleClosesTheWindowAndKeepsItsMovements)
{
    // The only article, with a receipt and an issue line that carry its description and goods
    // code.
    cikk("A1", QStringLiteral("Csavar M8"), {{"ARUKOD", "1234"}});
    sorBe("BEVET", QStringLiteral("Csavar M8"), "1234");
    sorBe("KIVET", QStringLiteral("Csavar M8"), "1234");
    cikkszamform& w = ablak();
    d.answer(Answer::Yes, TorlesKerdes);
    w.CikkTorlC_Click();
    // With no article left the window reports the empty master table and unloads. The movement
    // lines stay, as the title warns.
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("Minden adat törölve! A saját törzs üres!"));
    EXPECT_EQ(d.lastMessage().title,
              QStringLiteral("FIGYELEM! A bevéteket és kivéteket is kell törölni a szervizben!"));
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(cikkDarab(), 0);
    EXPECT_EQ(megnevezesek("BEVET"), QStringList{QStringLiteral("Csavar M8")});
    EXPECT_EQ(megnevezesek("KIVET"), QStringList{QStringLiteral("Csavar M8")});
}

TEST_F(CikkszamformMuveletekTest, ARefusedDeletionOrTooLowRightsLeaveTheArticle)
{
    cikk("A1", QStringLiteral("Alma"));
    cikk("B2", QStringLiteral("Körte"));
    cikkszamform& w = ablak();

    // The next Delete on the article table is refused as locked. The window warns, keeps both
    // rows, stays on A1 and logs nothing.
    engine::test_hooks::failNext(engine::test_hooks::Operation::Delete, engine::ErrorKind::Locked,
                                 QStringLiteral("Cikkszám"));
    d.answer(Answer::Yes, TorlesKerdes);
    w.CikkTorlC_Click();
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("Az adat jelenleg zárolt! Próbálja újra!"));
    EXPECT_EQ(d.lastMessage().icon, Icon::Exclamation);
    EXPECT_EQ(cikkDarab(), 2);
    EXPECT_EQ(aktualis(w), "A1");
    EXPECT_TRUE(naplo().isEmpty());
    EXPECT_TRUE(w.isLoaded());

    // Rights level "3" refuses the deletion, and the level appears in the message title.
    Module1::JogosultsagSzint = QStringLiteral("3");
    w.CikkTorlC_Click();
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("A 'Törlés' funkcióra Önnek nincs jogosultsága!"));
    EXPECT_EQ(d.lastMessage().title, QStringLiteral("Jogosultság szintje: 3"));
    EXPECT_EQ(cikkDarab(), 2);
}

TEST_F(CikkszamformMuveletekTest, TheRenameRewritesExactlyTheLinesOfTheOldDescriptionAndGoodsCode)
{
    struct Case {
        Value megnevezes, arukod;
        bool atirva;
    };
    // Only lines whose description and goods code both equal the article's exactly are rewritten.
    // A different code, a different letter case, a trailing space or a null in either field leaves
    // the line alone. Two of the seven lines match in each table, which gives "2 bevételi és 2
    // kivételi".
    const Case cases[] = {
        {QStringLiteral("Csavar M8"), "1234", true},
        {QStringLiteral("Csavar M8"), "1235", false},
        {QStringLiteral("csavar M8"), "1234", false},
        {QStringLiteral("Csavar M8 "), "1234", false},
        {QStringLiteral("Csavar M8"), Value::null(), false},
        {Value::null(), "1234", false},
        {QStringLiteral("Csavar M8"), "1234", true},
    };
    // Both tables get the same seven lines in the same order, so line i corresponds to cases[i].
    for (const char* tabla : {"BEVET", "KIVET"})
        for (const Case& c : cases)
            sorBe(tabla, c.megnevezes, c.arukod);
    cikk("A1", QStringLiteral("Csavar M8"), {{"ARUKOD", "1234"}});
    cikkszamform& w = ablak();
    // The description as loaded is what the rename looks for, not what is typed in Text2.
    ASSERT_EQ(w.regiMegnevezes(), QStringLiteral("Csavar M8"));
    w.Text2.setText(QStringLiteral("Csavar M8x20"));

    d.answer(Answer::Yes, AtirasKerdes);
    w.Command6_Click();
    EXPECT_EQ(w.Label20->text(), "-");
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("A megnevezés átírva: 2 bevételi és 2 kivételi sorban."));
    EXPECT_EQ(d.beeps(), 2) << "the question and the result, each with its beep";
    for (const char* tabla : {"BEVET", "KIVET"}) {
        const QStringList most = megnevezesek(tabla);
        ASSERT_EQ(most.size(), int(std::size(cases)));
        for (int i = 0; i < most.size(); ++i)
            EXPECT_EQ(most[i], cases[i].atirva ? QStringLiteral("Csavar M8x20") : cases[i].megnevezes.asText())
                << tabla << " line " << i;
    }
    // The rename touches only the movement lines. The article's own row keeps its old description
    // until OK saves it.
    EXPECT_EQ(cikkMezo("A1", QStringLiteral("megnevezés")).asText(), QStringLiteral("Csavar M8"))
        << "the article itself is saved by OK";
}

TEST_F(CikkszamformMuveletekTest, TheRenameChangesNothingWhenALineIsLockedOrTheAnswerIsNo)
{
    cikk("A1", QStringLiteral("Csavar M8"), {{"ARUKOD", "1234"}});
    sorBe("BEVET", QStringLiteral("Csavar M8"), "1234");
    sorBe("KIVET", QStringLiteral("Csavar M8"), "1234");
    sorBe("KIVET", QStringLiteral("Csavar M8"), "1234");
    cikkszamform& w = ablak();
    w.Text2.setText(QStringLiteral("Csavar M8x20"));

    // After a No the question is the only message, and Label20 is unchanged.
    d.answer(Answer::No, AtirasKerdes);
    w.Command6_Click();
    EXPECT_EQ(d.messageCount(), 1);
    EXPECT_EQ(w.Label20->text(), "-");

    // Another workstation holds the last issue line.
    auto masik = engine::Database::openIsolated(QStringLiteral("vixrakt.kmx"));
    // Locks the last issue line from a separate connection, as another workstation would.
    auto zarolt = masik->openRecordset(QStringLiteral("KIVET"));
    zarolt->moveLast();
    zarolt->edit();
    d.answer(Answer::Yes, AtirasKerdes);
    w.Command6_Click();
    // All or nothing: the receipt line and the first issue line are free, yet both keep the old
    // description.
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("Egy érintett sor jelenleg zárolt vagy nem menthető, ezért egyetlen "
                                                   "sor sem változott! Próbálja újra!"));
    EXPECT_EQ(d.lastMessage().icon, Icon::Exclamation);
    EXPECT_EQ(megnevezesek("BEVET"), QStringList{QStringLiteral("Csavar M8")});
    EXPECT_EQ(megnevezesek("KIVET"), (QStringList{QStringLiteral("Csavar M8"), QStringLiteral("Csavar M8")}));

    // Once the line is free the same rename goes through whole.
    zarolt->cancelUpdate();
    d.answer(Answer::Yes, AtirasKerdes);
    w.Command6_Click();
    // With the lock gone the same rename finds 1 receipt line and 2 issue lines and rewrites all
    // three.
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("A megnevezés átírva: 1 bevételi és 2 kivételi sorban."));
    EXPECT_EQ(megnevezesek("KIVET"), (QStringList{QStringLiteral("Csavar M8x20"), QStringLiteral("Csavar M8x20")}));
}

TEST_F(CikkszamformMuveletekTest, OkBeforeTheRenameMakesItLookForTheNewDescription)
{
    cikk("A1", QStringLiteral("Csavar M8"), {{"ARUKOD", "1234"}});
    sorBe("BEVET", QStringLiteral("Csavar M8"), "1234");
    cikkszamform& w = ablak();
    w.Text2.setText(QStringLiteral("Csavar M8x20"));
    // OK saves "Csavar M8x20", so the rename then looks for the new description. The line still
    // reading "Csavar M8" is not matched, which gives 0 and 0.
    w.OKE_Click();
    d.answer(Answer::Yes, AtirasKerdes);
    w.Command6_Click();
    EXPECT_EQ(megnevezesek("BEVET"), QStringList{QStringLiteral("Csavar M8")});
    EXPECT_EQ(d.lastMessage().text, QStringLiteral("A megnevezés átírva: 0 bevételi és 0 kivételi sorban."));
}

TEST_F(CikkszamformMuveletekTest, AfterTheHandOffTheArticleShowsTheStockTheFileHolds)
{
    // Stock 12 in the file. The other fields are the values expected in the hand-off globals.
    cikk("A1", QStringLiteral("Fülke"),
         {{"MENNYISEG", 12.0},
          {"NETTO", 1000.0},
          {"AFA", 27.0},
          {"ARUKOD", "F01"},
          {QStringLiteral("vámtarifaszám"), "8428102000"}});
    cikk("B2", QStringLiteral("Ajtó"));
    cikkszamform& w = ablak();

    struct Case {
        const char* name;
        double kiadott;      // what the issue window's stocking took off the file
        double masikGepen;   // received on another workstation meanwhile
        double keszlet;      // in the file afterwards, and in the box
    };
    // Worked stock: 12 − 5 + 10 = 17, then 17 − 0 + 0 = 17, then 17 − 2 = 15. elotte carries each
    // result into the next case as the stock the hand-off must show.
    const Case cases[] = {
        {"five issued, ten received elsewhere", 5, 10, 17},
        {"nothing issued", 0, 0, 17},
        {"two issued", 2, 0, 15},
    };
    // The issue window's stand-in, shown through the opener registry.
    ui::FormBase kivet(QStringLiteral("KivetFormX"));
    ui::Ablakok::Replace csere(QStringLiteral("KivetFormX"), [&] { return &kivet; });
    double elotte = 12;
    for (const Case& c : cases) {
        ugras(w, "A1");
        bool latta = false;
        // Runs while the issue window is shown modally. The article window must be its owner and
        // disabled, and the hand-off globals must describe A1 with the file's current stock.
        d.onModal(QStringLiteral("KivetFormX"), [&](ui::FormBase& ablak) {
            // The issue window's side: it reads the hand-off and stocks its line in the file.
            const ui::FormBase* owner = ablak.owner();
            latta = true;
            EXPECT_EQ(owner, &w);
            EXPECT_FALSE(w.isEnabled());
            EXPECT_EQ(Module1::UjAdatMod, 1);
            EXPECT_EQ(Module1::KivetCikkszam, "A1");
            EXPECT_EQ(Module1::KivetMegnevezes, QStringLiteral("Fülke"));
            EXPECT_EQ(Module1::KivetMennyEgys, "db");
            EXPECT_EQ(Module1::KivetArukod, "F01");
            EXPECT_EQ(Module1::KivetVtsz, "8428102000");
            EXPECT_DOUBLE_EQ(Module1::KivetKeszlet, elotte);
            EXPECT_DOUBLE_EQ(Module1::KivetNetto, 1000);
            EXPECT_DOUBLE_EQ(Module1::KivetAfa, 27);
            EXPECT_EQ(Module1::AnyagnormasAlap, 1);
            EXPECT_EQ(Module1::KiadottMennyiseg, 0);
            Module1::KiadottMennyiseg = c.kiadott;
            // Changes the file directly and by other figures than the hand-off alone. In the first
            // case the box must show 17, not 12 − 5 = 7, which proves the window re-reads the
            // file.
            betarol()->execute(QStringLiteral("UPDATE [Cikkszám] SET MENNYISEG = MENNYISEG - ? + ? WHERE [cikkszám] = 'A1'"),
                               {Value(c.kiadott), Value(c.masikGepen)});
            ablak.unload();
        });
        // After the modal returns, the window is enabled again, UjAdatMod is back to 0, and Text14
        // shows the stock the file holds.
        w.CikkKiadas_Click();
        EXPECT_TRUE(latta) << c.name;
        EXPECT_TRUE(w.isEnabled()) << c.name;
        EXPECT_EQ(w.Text14.text(), ui::numberText(c.keszlet)) << c.name;
        EXPECT_EQ(Module1::UjAdatMod, 0) << c.name;
        // Leaving the row writes no stock of the window's own.
        w.OKE_Click();
        EXPECT_DOUBLE_EQ(cikkMezo("A1", "MENNYISEG").asDouble(), c.keszlet) << c.name;
        elotte = c.keszlet;
    }

    // A description typed before the command is kept and saved; the stock is the file's.
    ugras(w, "A1");
    // The typed description must survive the hand-off. The stock is 15 − 3 = 12, taken from the
    // file and not from the box.
    w.Text2.setText(QStringLiteral("Fülke nagy"));
    d.onModal(QStringLiteral("KivetFormX"), [&](ui::FormBase& ablak) {
        betarol()->execute(QStringLiteral("UPDATE [Cikkszám] SET MENNYISEG = MENNYISEG - 3 WHERE [cikkszám] = 'A1'"));
        ablak.unload();
    });
    w.CikkKiadas_Click();
    EXPECT_EQ(w.Text2.text(), QStringLiteral("Fülke nagy"));
    EXPECT_EQ(w.Text14.text(), "12");
    EXPECT_EQ(cikkMezo("A1", QStringLiteral("megnevezés")).asText(), QStringLiteral("Fülke nagy"));
    EXPECT_DOUBLE_EQ(cikkMezo("A1", "MENNYISEG").asDouble(), 12.0);
}
