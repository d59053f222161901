// The migration run: backups, templates, the table-by-table copy and its name lists, the two
// failure modes and the report of rows that stayed behind.
#include "MigrationFixture.h"
#include "EngineTestAccess.h"

#include "Schema.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

using ui::Answer;

namespace {

// The exact closing text. Tests compare a message with it whole, or as the start of a message when
// a report of rows left behind follows after a blank line.
const QString EndMessage = QStringLiteral("Karbantartás vége!");

// The connection is a temporary, so it goes away at the end of the statement and the change is
// already in the file when the form opens it.
void setValue(const QString& path, const QString& sql, const engine::Params& params)
{
    engine::Database::openIsolated(path)->execute(sql, params);
}

} // namespace

// Seeds a table in several files and hashes the whole warehouse folder. It then checks that the
// backup equals those hashes and that the rows come back in the new files.
TEST_F(MigrationTest, MovesEveryFileIntoTheBackupAndCarriesTheRowsOver)
{
    addRows(work("betarol.mdb"), "Cikkszám", {"cikkszám", "megnevezés"},
            {{"C1", "Őrölt kávé"}, {"C2", "Árvíztűrő tükörfúrógép"}});
    addRows(work("betarol.mdb"), "Orszagjel", {"Országjel", "Ország"}, {{"XX", "Sehonnai"}});
    setValue(work("betarol.mdb"), "UPDATE [Bettorzs] SET [UzNev] = ?", {engine::Value("Lift Kft.")});
    addRows(work("vixrakt.kmx"), "BEVET", {"MEGNEVEZES", "ELADONEV"}, {{"Őrölt kávé", "Szállító Kft."}});
    addRows(work("kitarol.mdb"), "Címzett", {"CimNev", "CimSzekhely"}, {{"Építő Zrt.", "Győr"}});
    setValue(work("regiszt.mdb"), "UPDATE [SzervizParameter] SET [RaklapSuly] = ?", {engine::Value(30.0)});
    // Taken before the click, so the comparison with the backup folder covers every file as it
    // stood.
    const auto before = hashes(warehouse.path());

    form->Command1_Click();

    EXPECT_EQ(hashes(warehouse.file(Backup)), before) << "the backup holds every file byte for byte";
    for (const QString& f : warehouseFiles()) EXPECT_TRUE(QFileInfo(work(f)).isFile()) << f.toStdString();
    // Comparing with the backup rather than with a fixed list shows that the rows came over as
    // they were, whatever was already in them.
    EXPECT_EQ(rowsOf(work("betarol.mdb"), "Cikkszám"), rowsOf(backup("betarol.mdb"), "Cikkszám"));
    EXPECT_EQ(rowsOf(work("betarol.mdb"), "Cikkszám", "megnevezés"), QStringList({"Őrölt kávé", "Árvíztűrő tükörfúrógép"}));
    EXPECT_EQ(rowsOf(work("vixrakt.kmx"), "BEVET"), rowsOf(backup("vixrakt.kmx"), "BEVET"));
    EXPECT_EQ(rowsOf(work("kitarol.mdb"), "Címzett", "CimNev, CimSzekhely"), QStringList{"Építő Zrt.|Győr"});
    // The operator record is always refilled; the countries and the service parameters come
    // with the template and keep exactly its rows.
    EXPECT_EQ(rowsOf(work("betarol.mdb"), "Bettorzs", "UzNev"), QStringList{"Lift Kft."});
    // The XX row added to the old Orszagjel must not appear: the result equals the template's rows
    // only.
    EXPECT_EQ(rowsOf(work("betarol.mdb"), "Orszagjel"), rowsOf(templ("betarol.mdb"), "Orszagjel"));
    EXPECT_EQ(rowsOf(work("regiszt.mdb"), "SzervizParameter"), rowsOf(templ("regiszt.mdb"), "SzervizParameter"));

    // One message only, so the run asked no question on the way.
    ASSERT_EQ(dialogs.messageCount(), 1);
    EXPECT_EQ(dialogs.lastMessage().text, EndMessage);
    EXPECT_EQ(dialogs.lastMessage().title, "Dorvalin");
    EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Information);
    EXPECT_EQ(form->utolsoFutas(), Form1::Kimenet::Rendben);

    // Back to idle, with the last run's captions and bars left in view.
    EXPECT_FALSE(form->foglalt());
    EXPECT_TRUE(form->findChild<QToolButton*>("Command1")->isEnabled());
    EXPECT_TRUE(form->findChild<QToolButton*>("Command2")->isEnabled());
    // The first pointer the run set was the hourglass, and the pointer is back to the default
    // afterwards.
    EXPECT_EQ(dialogs.pointerHistory().front(), ui::Pointer::Hourglass);
    EXPECT_EQ(dialogs.pointer(), ui::Pointer::Default);
    // pb1 moves one step per file and ends full.
    EXPECT_EQ(bar("pb1")->maximum(), 7);
    EXPECT_EQ(bar("pb1")->value(), 7);
    EXPECT_EQ(bar("pb2")->value(), bar("pb2")->maximum());
    // l1 keeps the name of the last file handled, and l2 keeps its last table.
    EXPECT_EQ(caption("l1"), "Adatbázis :regiszt.mdb");
    EXPECT_TRUE(caption("l2").startsWith("Tábla :"));
    // Label1, the step text, is empty again when the run ends.
    EXPECT_EQ(caption("Label1"), "");
}

TEST_F(MigrationTest, ColumnsAreMatchedByNameWhateverTheirOrderAndLetterCase)
{
    // The new structure: the columns in reverse order, ELADONEV dropped, Cikkszám spelled in
    // capitals, a new column at the end.
    std::vector<engine::FieldDef> fields = data::table(data::VixraktKmx, "BEVET")->fields;
    std::reverse(fields.begin(), fields.end());
    fields.erase(std::find_if(fields.begin(), fields.end(), [](const auto& f) { return f.name == "ELADONEV"; }));
    // Only the letter case differs, including a non-ASCII letter, so the copy must match names
    // without regard to case.
    std::find_if(fields.begin(), fields.end(), [](const auto& f) { return f.name == "Cikkszám"; })->name = "CIKKSZÁM";
    // A column with no counterpart in the old file. The test expects it to come out as "-" in
    // rowsOf.
    fields.push_back(engine::FieldDef{"UjMezo", engine::FieldType::Text, 20, {}, false});
    {
        // The braces close this connection before the run opens the template.
        auto t = engine::Database::openIsolated(templ("vixrakt.kmx"));
        t->deleteTableDef("BEVET");
        t->createTable("BEVET", fields);
    }
    // The old rows fill ELADONEV, which the new structure no longer has.
    addRows(work("vixrakt.kmx"), "BEVET", {"MEGNEVEZES", "ELADONEV", "Cikkszám"},
            {{"Őrölt kávé", "Szállító Kft.", "C1"}, {"Gyűrű", "Más Bt.", "C2"}});

    form->Command1_Click();

    // The working file takes the template's column order and names, not the old file's.
    EXPECT_EQ(columnsOf(work("vixrakt.kmx"), "BEVET"), columnsOf(templ("vixrakt.kmx"), "BEVET"));
    EXPECT_EQ(rowsOf(work("vixrakt.kmx"), "BEVET", "MEGNEVEZES, \"CIKKSZÁM\", UjMezo"),
              QStringList({"Őrölt kávé|C1|-", "Gyűrű|C2|-"}));
    // The dropped column's values survive only in the backup.
    EXPECT_EQ(rowsOf(backup("vixrakt.kmx"), "BEVET", "ELADONEV"), QStringList({"Szállító Kft.", "Más Bt."}));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{EndMessage});
}

TEST_F(MigrationTest, TheNameListsDecideWhichTablesTakeTheOldRows)
{
    // One case per table: whether the template and the old file have it, the template's rows, and
    // which rows should end up in the new file.
    struct Case {
        const char* table;
        bool inTemplate, inOld;
        std::vector<QStringList> templateRows;
        const char* expected;   // "old", "template" or "empty"
    };
    const std::vector<Case> cases = {
        {"PARAMÉTER", true, true, {{"T", "sablon"}}, "old"},       // emptied first, any letter case
        {"Users", true, true, {{"T", "sablon"}}, "old"},
        {"FELHASZNÁLÓREG", true, true, {{"T", "sablon"}}, "old"},
        {"Bevet", true, true, {{"T", "sablon"}}, "old"},
        {"KIVET", true, true, {{"T", "sablon"}}, "old"},
        {"Egyeb", true, true, {{"T", "sablon"}}, "template"},      // filled by the template
        {"Ures", true, true, {}, "old"},                            // empty in the template
        {"BetarolasKitarolas", true, true, {}, "empty"},            // never filled
        {"MSysObjects", true, true, {}, "empty"},                   // one of the nine system tables
        {"MSysEgyeb", true, true, {}, "old"},                       // any other name is a table like others
        {"CsakUj", true, false, {{"T", "sablon"}}, "template"},    // the old file lacks it
    };
    // Both sides get the same two columns, so no case can fail on structure.
    const QStringList columns = {"Kod", "Nev"};
    const std::vector<QStringList> oldRows = {{"R1", "régi egy"}, {"R2", "régi kettő"}};
    for (const Case& c : cases) {
        if (c.inTemplate) makeTable(templ("lszamla.mdb"), c.table, columns, c.templateRows);
        if (c.inOld) makeTable(work("lszamla.mdb"), c.table, columns, oldRows);
    }
    // A table that only the old file has.
    makeTable(work("lszamla.mdb"), "CsakRegi", columns, oldRows);

    form->Command1_Click();

    // "old" means the old rows replaced the template's, "template" means the template's rows
    // stayed and the old ones did not come over, and "empty" means neither set is there.
    for (const Case& c : cases) {
        const QStringList rows = rowsOf(work("lszamla.mdb"), c.table);
        const QString expected = c.expected;
        if (expected == "old")
            EXPECT_EQ(rows, QStringList({"R1|régi egy", "R2|régi kettő"})) << c.table;
        else if (expected == "template")
            EXPECT_EQ(rows, QStringList{"T|sablon"}) << c.table;
        else
            EXPECT_TRUE(rows.isEmpty()) << c.table;
    }
    // The new file has only the template's tables. A table that only the old file had is gone from
    // it, but it is still in the backup with its two rows.
    EXPECT_FALSE(engine::Database::openIsolated(work("lszamla.mdb"))->hasTable("CsakRegi"));
    EXPECT_EQ(rowsOf(backup("lszamla.mdb"), "CsakRegi").size(), 2);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{EndMessage});
    EXPECT_EQ(form->utolsoFutas(), Form1::Kimenet::Rendben);
}

TEST_F(MigrationTest, CaptionsAndBarsFollowTheStepsOfEachFile)
{
    // Three tables in the new structure; the old file lacks the middle one.
    for (const char* t : {"Masolt", "Hianyzo", "Utolso"}) makeTable(templ("lszamla.mdb"), t, {"Kod"});
    // Hianyzo is made only in the template, so the old file lacks the middle table.
    for (const char* t : {"Masolt", "Utolso"}) makeTable(work("lszamla.mdb"), t, {"Kod"}, {{"K1"}});

    // The window as it stands each time its event loop comes round during the run, each state
    // once.
    QStringList trace;
    // A zero-interval timer fires each time the event loop runs. During Command1_Click that
    // happens only when the run lets events through, so trace samples the window at those moments.
    QTimer pause;
    pause.setInterval(0);
    QObject::connect(&pause, &QTimer::timeout, [&] {
        // Each state reads as l1 | l2 | Label1 | pb1 value/max | pb2 value/max.
        const QString now = QStringLiteral("%1 | %2 | %3 | %4/%5 | %6/%7")
                                .arg(caption("l1"), caption("l2"), caption("Label1"))
                                .arg(bar("pb1")->value()).arg(bar("pb1")->maximum())
                                .arg(bar("pb2")->value()).arg(bar("pb2")->maximum());
        // A state equal to the previous sample is dropped, so a run of identical samples leaves
        // one entry.
        if (trace.isEmpty() || trace.last() != now)
            trace << now;
    });
    pause.start();

    form->Command1_Click();
    pause.stop();

    // Whether the window showed these states in turn, from the first one on. A state marked "~"
    // is one that a step with no pause of its own leaves, which the next step may change before
    // the window's loop comes round. l2 keeps the previous file's last table until the next
    // file's tables begin.
    const auto showsInTurn = [&](const QStringList& states) -> testing::AssertionResult {
        // Matching starts at the first occurrence of the first state. For example, with trace A, C
        // and states A, ~B, C: A matches, ~B does not equal C and is passed over without
        // advancing, and C then matches.
        qsizetype at = trace.indexOf(states.first());
        if (at < 0)
            return testing::AssertionFailure() << "never shown: " << states.first().toStdString();
        for (const QString& state : states) {
            const bool mayPass = state.startsWith(QLatin1Char('~'));
            const QString s = mayPass ? state.mid(1) : state;
            // at can run past the end of trace while states remain. A required state then fails
            // and is reported against "nothing".
            if (at < trace.size() && trace[at] == s)
                ++at;
            else if (!mayPass)
                return testing::AssertionFailure() << "expected \"" << s.toStdString() << "\", shown \""
                                                   << (at < trace.size() ? trace[at].toStdString() : std::string("nothing")) << "\"";
        }
        return testing::AssertionSuccess();
    };
    // betarol.mdb comes first: pb1 is at 0 of 7, pb2 still at 0/100, and l2 and Label1 are still
    // empty.
    const QString betarol = QStringLiteral("Adatbázis :betarol.mdb |  |  | 0/7 | 0/100");
    ASSERT_TRUE(trace.contains(betarol)) << trace.join(QLatin1Char('\n')).toStdString();
    // The first state that names any file must be betarol's, so no file was shown before it.
    EXPECT_EQ(trace.filter(QStringLiteral("Adatbázis")).first(), betarol);
    // Per the expected states, the file before lszamla.mdb is liftek.kmx. Its template's last
    // table and its table count give the l2 caption and the full pb2 when lszamla.mdb begins.
    const std::vector<engine::TableInfo> liftek = engine::Database::openIsolated(templ("liftek.kmx"))->tableDefs();
    const QString after = QStringLiteral("Adatbázis :lszamla.mdb | Tábla :%1 |  | 4/7 | %2/%2").arg(liftek.back().name).arg(liftek.size());
    EXPECT_TRUE(showsInTurn({
        after,
        QStringLiteral("~Adatbázis :lszamla.mdb | Tábla :%1 |  | 4/7 | 0/3").arg(liftek.back().name),
        "Adatbázis :lszamla.mdb | Tábla :Masolt |  | 4/7 | 0/3",
        "Adatbázis :lszamla.mdb | Tábla :Masolt | Adatok másolása... | 4/7 | 0/3",
        "Adatbázis :lszamla.mdb | Tábla :Masolt |  | 4/7 | 0/3",
        "~Adatbázis :lszamla.mdb | Tábla :Masolt |  | 4/7 | 1/3",
        "Adatbázis :lszamla.mdb | Tábla :Hianyzo |  | 4/7 | 1/3",
        "Adatbázis :lszamla.mdb | Tábla :Hianyzo | Adatok másolása... | 4/7 | 1/3",
        // The old file has no such table: the step text stays until the next table's copy.
        "~Adatbázis :lszamla.mdb | Tábla :Hianyzo | Adatok másolása... | 4/7 | 2/3",
        "Adatbázis :lszamla.mdb | Tábla :Utolso | Adatok másolása... | 4/7 | 2/3",
        "Adatbázis :lszamla.mdb | Tábla :Utolso |  | 4/7 | 2/3",
        "~Adatbázis :lszamla.mdb | Tábla :Utolso |  | 4/7 | 3/3",
        "Adatbázis :lszamla.mdb | Tábla :Utolso | Adatbázis másolása... | 5/7 | 3/3",
        "Adatbázis :lszamla.mdb | Tábla :Utolso |  | 5/7 | 3/3",
        "Adatbázis :parameter.kmx | Tábla :Utolso |  | 5/7 | 3/3",
    }));
    // The run ends on regiszt.mdb's last table, with both bars full.
    const std::vector<engine::TableInfo> regiszt = engine::Database::openIsolated(templ("regiszt.mdb"))->tableDefs();
    EXPECT_EQ(trace.last(), QStringLiteral("Adatbázis :regiszt.mdb | Tábla :%1 |  | 7/7 | %2/%2").arg(regiszt.back().name).arg(regiszt.size()));
    // Utolso still gets its row although the old file lacked the table before it.
    EXPECT_EQ(rowsOf(work("lszamla.mdb"), "Utolso"), QStringList{"K1"});
}

TEST_F(MigrationTest, ALinkedTableIsPassedOver)
{
    // The template's main database reaches a table of another file; the old main database
    // has a table of the same name with rows, which must not be pushed through the link.
    QTemporaryDir elsewhere;
    // The linked file lies outside the warehouse folder, so the migration does not handle it as
    // one of its own files.
    const QString source = elsewhere.filePath("csatolt.mdb");
    // Creates an empty database file and closes it at once.
    engine::Database::create(source).reset();
    makeTable(source, "Partner", {"Kod", "Nev"});
    // The link is made in the template, so the new vixrakt.kmx carries it.
    engine::Database::openIsolated(templ("vixrakt.kmx"))->createLink("Partner", "Partner", ";DATABASE=" + source);
    makeTable(work("vixrakt.kmx"), "Partner", {"Kod", "Nev"}, {{"P1", "Első"}, {"P2", "Második"}});

    form->Command1_Click();

    // The linked file stays empty, so the old Partner rows were not inserted through the link.
    EXPECT_TRUE(rowsOf(source, "Partner").isEmpty());
    auto migrated = engine::Database::openIsolated(work("vixrakt.kmx"));
    ASSERT_TRUE(migrated->tableDef("Partner").has_value());
    EXPECT_TRUE(migrated->tableDef("Partner")->isLink());
    migrated.reset();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{EndMessage});
}

TEST_F(MigrationTest, RowsThatStayBehindAreReportedBesideTheEndMessage)
{
    {
        // A new table that refuses duplicate codes.
        auto t = engine::Database::openIsolated(templ("lszamla.mdb"));
        // Raw SQL through the test handle puts a UNIQUE constraint on Kod.
        ASSERT_EQ(sqlite3_exec(engine::test_access::handle(*t), "CREATE TABLE Egyedi (Kod VARCHAR(10) UNIQUE, Nev VARCHAR(50))",
                               nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // The second "A" is refused by the constraint, so 2 of the 3 rows come over.
    makeTable(work("lszamla.mdb"), "Egyedi", {"Kod", "Nev"}, {{"A", "első"}, {"A", "második"}, {"B", "harmadik"}});
    // An always-refilled table whose old form shares no column with the new one: its copy
    // fails, and the template's row is kept rather than emptied away.
    makeTable(templ("lszamla.mdb"), "Users", {"Kod", "Nev"}, {{"T", "sablon"}});
    // The old Users has only the column Mas, so it shares no column with the new Kod, Nev.
    makeTable(work("lszamla.mdb"), "Users", {"Mas"}, {{"x"}, {"y"}});

    form->Command1_Click();

    EXPECT_EQ(rowsOf(work("lszamla.mdb"), "Egyedi"), QStringList({"A|első", "B|harmadik"}));
    EXPECT_EQ(rowsOf(work("lszamla.mdb"), "Users"), QStringList{"T|sablon"});
    ASSERT_EQ(dialogs.messageCount(), 1);
    const QString text = dialogs.lastMessage().text;
    EXPECT_TRUE(text.startsWith(EndMessage + "\n\n")) << text.toStdString();
    // Each report line names the file and the table, then gives the row count and how many rows
    // came over: here 3 and 2.
    EXPECT_TRUE(text.contains("lszamla.mdb, Egyedi tábla: 3 sorból 2 került át")) << text.toStdString();
    EXPECT_TRUE(text.contains("lszamla.mdb, Users tábla: 2 sorból 0 került át (a két táblának nincs közös mezője)"))
        << text.toStdString();
    // Rows left behind make the run Hianyos even though it asked no question.
    EXPECT_EQ(form->utolsoFutas(), Form1::Kimenet::Hianyos);
}

TEST_F(MigrationTest, AMissingWorkingFileGetsTheTemplateAndNoRows)
{
    ASSERT_TRUE(QFile::remove(work("liftek.kmx")));

    form->Command1_Click();

    // With no old file, the template is copied as it is, byte for byte.
    EXPECT_EQ(fileHash(work("liftek.kmx")), fileHash(templ("liftek.kmx")));
    // A file that did not exist has no backup.
    EXPECT_FALSE(QFileInfo::exists(backup("liftek.kmx")));
    // pb1 still reaches 7, so the missing file counts as a step.
    EXPECT_EQ(bar("pb1")->value(), 7);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{EndMessage});
    EXPECT_EQ(form->utolsoFutas(), Form1::Kimenet::Rendben);
}

TEST_F(MigrationTest, AMissingTemplateLeavesTheWorkingFileAlone)
{
    ASSERT_TRUE(QFile::remove(templ("kitarol.mdb")));
    addRows(work("kitarol.mdb"), "Címzett", {"CimNev"}, {{"Építő Zrt."}});
    const QByteArray before = fileHash(work("kitarol.mdb"));
    // Queued answer to the question the missing template raises. Yes lets the run go on with the
    // next file.
    dialogs.answer(Answer::Yes);

    form->Command1_Click();

    const auto shown = dialogs.messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Hiba!");
    EXPECT_EQ(shown[0].icon, ui::Icon::Critical);
    EXPECT_EQ(shown[0].buttons, ui::Buttons::YesNo);
    // The text carries the error's source, its description and then the question, each on its own
    // line.
    EXPECT_TRUE(shown[0].text.startsWith("Fájlrendszer\nNem található a sablon: ")) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains("kitarol.mdb"));
    EXPECT_TRUE(shown[0].text.endsWith("\nFolytatja a futtatást?"));
    EXPECT_EQ(shown[1].text, EndMessage);

    // The working file is neither changed nor moved into the backup.
    EXPECT_EQ(fileHash(work("kitarol.mdb")), before);
    EXPECT_FALSE(QFileInfo::exists(backup("kitarol.mdb")));
    EXPECT_TRUE(QFileInfo::exists(backup("liftek.kmx"))) << "the run went on with the next file";
    EXPECT_EQ(bar("pb1")->value(), 7);
    EXPECT_EQ(form->utolsoFutas(), Form1::Kimenet::Hianyos);
}

TEST_F(MigrationTest, AFileInUseIsNotMovedAndYesGoesOn)
{
    addRows(work("vixrakt.kmx"), "BEVET", {"MEGNEVEZES"}, {{"Őrölt kávé"}});
    // Kept until the end of the test, so the file is open throughout the run.
    auto held = engine::Database::open(work("vixrakt.kmx"));   // as the warehouse program holds it
    const QByteArray before = fileHash(work("vixrakt.kmx"));
    dialogs.answer(Answer::Yes);

    form->Command1_Click();

    ASSERT_EQ(dialogs.messageCount(), 2);
    EXPECT_TRUE(dialogs.messages()[0].text.contains("vixrakt.kmx")) << dialogs.messages()[0].text.toStdString();
    EXPECT_EQ(dialogs.lastMessage().text, EndMessage);
    EXPECT_EQ(fileHash(work("vixrakt.kmx")), before);
    // The held connection still reads its row, so the file was not replaced under it.
    EXPECT_EQ(held->scalar("SELECT count(*) FROM BEVET").asInt(), 1);
    EXPECT_FALSE(QFileInfo::exists(backup("vixrakt.kmx")));
    // After Yes, the file that comes after vixrakt.kmx was backed up.
    EXPECT_TRUE(QFileInfo::exists(backup("kitarol.mdb")));
    EXPECT_EQ(form->utolsoFutas(), Form1::Kimenet::Hianyos);
}

TEST_F(MigrationTest, NoEndsTheRunAndKeepsWhatWasDone)
{
    addRows(work("betarol.mdb"), "Cikkszám", {"cikkszám"}, {{"C1"}});
    auto held = engine::Database::open(work("vixrakt.kmx"));
    const auto before = hashes(warehouse.path());
    // No to the question about the file in use.
    dialogs.answer(Answer::No);

    form->Command1_Click();

    // The question is the only message: a run ended by No shows no end message.
    EXPECT_EQ(dialogs.messageCount(), 1) << "no end message after No";
    EXPECT_EQ(form->utolsoFutas(), Form1::Kimenet::Megszakitva);
    // The first file was done and stays done; the file in use and the later ones are untouched.
    EXPECT_EQ(fileHash(backup("betarol.mdb")), before.at("betarol.mdb"));
    EXPECT_EQ(rowsOf(work("betarol.mdb"), "Cikkszám", "\"cikkszám\""), QStringList{"C1"});
    // mid(1) skips betarol.mdb, the first file, which was finished before vixrakt.kmx raised the
    // question.
    for (const QString& f : warehouseFiles().mid(1)) {
        EXPECT_EQ(fileHash(work(f)), before.at(f)) << f.toStdString();
        EXPECT_FALSE(QFileInfo::exists(backup(f))) << f.toStdString();
    }
    EXPECT_FALSE(form->foglalt());
    EXPECT_TRUE(form->findChild<QToolButton*>("Command1")->isEnabled());
    EXPECT_TRUE(form->findChild<QToolButton*>("Command2")->isEnabled());
    EXPECT_EQ(dialogs.pointer(), ui::Pointer::Default);
}

TEST_F(MigrationTest, AFileThatCannotBeOpenedGetsTheTemplateAndKeepsItsBackup)
{
    {
        QFile f(work("regiszt.mdb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Plain text, which the engine cannot open. The question then comes from the source
        // "Adatbázis-motor".
        f.write("ez nem adatbázis, csak szöveg\n");
    }
    const QByteArray before = fileHash(work("regiszt.mdb"));
    dialogs.answer(Answer::Yes);

    form->Command1_Click();

    ASSERT_EQ(dialogs.messageCount(), 2);
    EXPECT_TRUE(dialogs.messages()[0].text.startsWith("Adatbázis-motor\n")) << dialogs.messages()[0].text.toStdString();
    // The backup holds the unreadable file byte for byte, and the working file becomes the
    // template.
    EXPECT_EQ(fileHash(backup("regiszt.mdb")), before);
    EXPECT_EQ(fileHash(work("regiszt.mdb")), fileHash(templ("regiszt.mdb")));
    EXPECT_EQ(form->utolsoFutas(), Form1::Kimenet::Hianyos);
}

TEST_F(MigrationTest, AnEarlierBackupFolderIsNeverWrittenInto)
{
    // Backup is the folder name this run would choose, so it already exists.
    ASSERT_TRUE(QDir(warehouse.path()).mkdir(Backup));
    QFile marker(backup("korabbi.txt"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    const auto before = hashes(warehouse.path());
    // Yes to the folder question lets the run go on, but betarol.mdb then raises a question of its
    // own. No to that ends the run with nothing changed.
    dialogs.answer(Answer::Yes).answer(Answer::No);

    form->Command1_Click();

    const QStringList texts = dialogs.messageTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].contains("mentési mappa már létezik")) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].contains("betarol.mdb")) << texts[1].toStdString();
    // The run added no file to the earlier folder; only the marker is in it.
    EXPECT_EQ(QDir(warehouse.file(Backup)).entryList(QDir::Files), QStringList{"korabbi.txt"});
    EXPECT_EQ(hashes(warehouse.path()), before);
    EXPECT_EQ(form->utolsoFutas(), Form1::Kimenet::Megszakitva);
}

TEST_F(MigrationTest, ASecondRunInTheSameSessionWorks)
{
    addRows(work("vixrakt.kmx"), "BEVET", {"MEGNEVEZES"}, {{"Őrölt kávé"}, {"Gyűrű"}});
    form->Command1_Click();
    const auto afterFirst = hashes(warehouse.path());
    // The second run takes its backup folder's name from this clock value, as the checked folder
    // name shows. That gives it a folder apart from the first run's.
    form->setOra([] { return QDateTime(QDate(2013, 3, 5), QTime(14, 7, 10)); });

    form->Command1_Click();

    // The second backup holds the files exactly as the first run left them.
    EXPECT_EQ(hashes(warehouse.file("SAVE-20130305-140710")), afterFirst);
    EXPECT_EQ(rowsOf(work("vixrakt.kmx"), "BEVET", "MEGNEVEZES"), QStringList({"Őrölt kávé", "Gyűrű"}));
    EXPECT_EQ(dialogs.messageTexts(), QStringList({EndMessage, EndMessage}));
    EXPECT_EQ(form->utolsoFutas(), Form1::Kimenet::Rendben);
}

TEST_F(MigrationTest, TheEndMessageNamesAnIncompleteBackupOfAnEarlierRun)
{
    // What a run killed while it saved vixrakt.kmx leaves: the marker and a half-copied file.
    const QString korabbi = "SAVE-20130305-140700";
    ASSERT_TRUE(QDir(warehouse.path()).mkdir(korabbi));
    // The temporary name a backup copy has while it is being written.
    const QString felkesz = warehouse.file(korabbi + "/" + maintenance::AdatbazisFrissito::mentesIdeiglenesNev("vixrakt.kmx"));
    ASSERT_TRUE(QFile::copy(work("betarol.mdb"), warehouse.file(korabbi + "/betarol.mdb")));
    ASSERT_TRUE(QFile::copy(work("vixrakt.kmx"), felkesz));
    // Cut short to stand for a copy that never finished.
    ASSERT_TRUE(QFile::resize(felkesz, 4096));
    // The marker that says a backup folder is incomplete.
    QFile jelzo(warehouse.file(korabbi + "/" + maintenance::AdatbazisFrissito::hianyosJelzo()));
    ASSERT_TRUE(jelzo.open(QIODevice::WriteOnly));
    jelzo.close();

    form->Command1_Click();

    ASSERT_EQ(dialogs.messageCount(), 1);
    EXPECT_TRUE(dialogs.lastMessage().text.startsWith(EndMessage));
    // The end message names the earlier folder as one that must not be restored from.
    EXPECT_TRUE(dialogs.lastMessage().text.contains("mentési mappája hiányos, abból nem szabad visszaállítani: " + korabbi))
        << dialogs.lastMessage().text.toStdString();
    // The half-copied temporary file is removed. The marker and the finished copy stay, so the
    // folder still reads as incomplete.
    EXPECT_FALSE(QFileInfo::exists(felkesz));
    EXPECT_TRUE(QFileInfo::exists(jelzo.fileName()));
    EXPECT_TRUE(QFileInfo::exists(warehouse.file(korabbi + "/betarol.mdb")));
    // The marker is absent from this run's own folder, which was completed.
    EXPECT_FALSE(QFileInfo::exists(backup(maintenance::AdatbazisFrissito::hianyosJelzo()))) << "this run's backup is whole";
    EXPECT_EQ(form->utolsoFutas(), Form1::Kimenet::Rendben);
}
