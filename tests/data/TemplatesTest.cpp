// The template files as the maintenance tool and the programs find them on disk, and the
// sample warehouse that the run command prepares.

#include "Database.h"
#include "Errors.h"
#include "Recordset.h"
#include "Schema.h"
#include "Templates.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using engine::Database;
using engine::OpenMode;
using engine::Value;

// Builds the full path of a file inside a temporary folder. The data file-name constants are plain
// ASCII names such as "kitarol.mdb", so Latin-1 conversion keeps them intact.
QString pathIn(const QTemporaryDir& dir, const char* file)
{
    return dir.filePath(QString::fromLatin1(file));
}

// Writes a date as a SQL date literal, month first with two-digit month and day and a four-digit
// year, between # signs. The quoted parts of the format are copied literally.
QString jetDate(const QDate& d)
{
    return d.toString(QStringLiteral("'#'MM'/'dd'/'yyyy'#'"));
}

// Templates are built once per test suite into one shared folder. Each test object gets its own
// empty warehouse_ folder, so a test that writes must work on a copy (makeWarehouse) or in a
// folder of its own, and leave the shared templates unchanged.
class Templates : public ::testing::Test {
protected:
    // gtest calls this once for every suite using the fixture, SampleWarehouse included, because
    // it inherits the static function. Each suite therefore builds a fresh template set.
    static void SetUpTestSuite()
    {
        templates_ = new QTemporaryDir;
        data::buildTemplates(templates_->path());
    }
    // Deleting the QTemporaryDir removes the folder and the built files. Resetting the pointer
    // lets the next suite's set-up start from nothing.
    static void TearDownTestSuite()
    {
        delete templates_;
        templates_ = nullptr;
    }

    // A warehouse folder of its own, copied from the templates.
    void makeWarehouse()
    {
        // A fatal assertion inside this helper only returns from the helper; the calling test
        // keeps running after the failure is recorded.
        ASSERT_TRUE(warehouse_.isValid());
        // QFile::copy refuses to overwrite, so this works once per test; a second call in the same
        // test would fail on the files already copied.
        for (const auto& f : data::files())
            ASSERT_TRUE(QFile::copy(QDir(templates_->path()).filePath(f.name), warehouse_.filePath(f.name)));
    }

    // Opens a template in place rather than a copy. Only read-only checks use it, since any write
    // would show in later tests of the suite.
    static std::shared_ptr<Database> openTemplate(const QString& file)
    {
        return Database::open(QDir(templates_->path()).filePath(file));
    }

    // Shared by every test of the suite, created in SetUpTestSuite and removed in
    // TearDownTestSuite.
    static QTemporaryDir* templates_;
    // Created anew for each test and removed with it, so warehouses never leak between tests.
    QTemporaryDir warehouse_;
};

QTemporaryDir* Templates::templates_ = nullptr;

// The positions through which windows and statements reach columns.
TEST_F(Templates, ColumnsStandInTheirBindingOrder)
{
    // Expected columns of Vámtarifaszám in order: three names at 0–2, "100" to "119" at 3–22, four
    // names at 23–26, "190" to "199" at 27–36, then "170", "171" and KulonosMertekegyseg at 37–39.
    QStringList tariff{"Vámtarifaszám", "Érvényesség dátumtól", "Érvényesség dátumig"};
    for (int c = 100; c <= 119; ++c)
        tariff << QString::number(c);
    tariff << "VamtariafaszámÉrvID" << "Tarifális megnevezés" << "ndx" << "me";
    for (int c = 190; c <= 199; ++c)
        tariff << QString::number(c);
    tariff << "170" << "171" << "KulonosMertekegyseg";

    struct Case {
        const char* file;
        const char* table;
        // Lets a case check a stretch that starts in the middle of a table; the positions before
        // it go unchecked.
        int first;            // position of the first name below
        QStringList names;
    };
    // Bettorzs appears three times because only positions 0–1, 13 and 16 are pinned; the columns
    // between them may be in any order.
    const Case cases[] = {
        {data::RegisztMdb, "Regisztrálás", 0,
         {"RegFelhKod", "RegFelhNev", "RegDatum", "RegIdo", "RegTevekenyseg", "RegKonyvtar", "RegJogSzint",
          "RegModul", "RegJelzo", "RegCimke"}},
        {data::BetarolMdb, "Bettorzs", 0, {"RaktarFajta", "UzNev"}},
        {data::BetarolMdb, "Bettorzs", 13, {"UFegysz"}},
        {data::BetarolMdb, "Bettorzs", 16, {"Garanciakeret"}},
        {data::BetarolMdb, "Cikkszám", 0,
         {"cikkszám", "megnevezés", "vámtarifaszám", "mennyiségi egység", "hiba", "tarifális megnevezés", "flag",
          "NettoSuly", "ErzekenyAru", "ARUCSOPORT", "NETTO", "AFA", "MENNYISEG", "BRUTTO", "GYARISZAM",
          "GARANCIALE", "JOVEDEKADO", "FOGYASZTOA", "GONGYOLEG", "SZJ", "PENZNEM", "TAM", "BESZNETTO",
          "ARRESSZAZA", "MEGJEGYZES", "ARUKOD", "BruttoSuly", "KulonosMennyiseg", "KulonosMertekegys",
          "GaranciaKezd", "Származó", "KulonosMertekegyseg", "Tárhely1", "Tárhely2", "Tárhely3",
          "GarancialevélSzáma", "FotoPath", "VevoNeve", "VevoRecordID", "SzervizIntervallum", "LiftAzonositó",
          "KészáruCikkszám", "SzukségesMenny", "BeépülöAnyag", "EgységnyiSúly", "TermékdíjTétel",
          "TermékdíjKód", "KedvezménySzázalék", "KVTDMentesség", "MentességMértékeSzázalék", "Azonosító",
          "TermékCsoportAdónemkód", "TermékdijasSuly", "AdómértékMennyEgys", "AdómértékFt", "Vonalkód",
          "FolyamatosTelj"}},
        {data::BetarolMdb, "Vámtarifaszám", 0, tariff},
        {data::BetarolMdb, "beraktar", 0,
         {"BerNev", "BerIrszam", "BerSzekhely", "BerCim", "BerTelefon", "BerFax", "BerMobil", "BerAdoszam",
          "BerSzamlaszam", "recordID", "Kapcsolattartó", "BerOrszag", "UgyfelStatus"}},
        {data::BetarolMdb, "Orszagjel", 0, {"Országjel", "Ország"}},
        {data::BetarolMdb, "Deviza", 0,
         {"DevizaEgység", "DevizaNem", "Árfolyam", "Alkalmazás ideje", "Alkalmazás hete", "Azonositó", "RecordID",
          "Karbantarto Neve", "Karbantartás Dátuma", "Karbantartás Ideje", "AlkalmazasEve"}},
        {data::BetarolMdb, "DevizaKeresk", 0,
         {"DevizaEgység", "DevizaNem", "Árfolyam", "Alkalmazás ideje", "Alkalmazás hete", "Azonositó", "RecordID",
          "Karbantarto Neve", "Karbantartás Dátuma", "Karbantartás Ideje", "AlkalmazasEve"}},
        {data::KitarolMdb, "Címzett", 0,
         {"CimNev", "CimIrszam", "CimSzekhely", "CimCim", "CimTelefon", "CimFax", "CimMobil", "CimAdoszam",
          "CimSzamlaszam", "recordID", "Kapcsolattartó", "CimOrszag", "SzamlazasSzekhelye", "SzamlazasIrszama",
          "SzamlazasCime", "VevoKodja", "JOVEDEKENG", "ETK_SZAM"}},
        {data::VixraktKmx, "BEVET", 0,
         {"MEGNEVEZES", "ARUKOD", "GKTIPUS", "MENNYISEG", "MENNY_EGYS", "NETTO", "AFA", "BRUTTO", "POLCSZAM", "ITJ",
          "ELADONEV", "ELADOIRSZ", "ELADOSZEKH", "ELADOCIM", "ELADOADOSZ", "BESZERZAR", "OSSZBESZER", "AFABESZ",
          "BEDATUM", "KészáruCikkszám", "Cikkszám", "SzukségesMenny", "BeépülöAnyag", "Készletezve",
          "BevétBizonylatszám"}},
        {data::VixraktKmx, "KIVET", 0,
         {"MEGNEVEZES", "ARUKOD", "GKTIPUS", "MENNYISEG", "MENNY_EGYS", "NETTO", "AFA", "BRUTTO", "POLCSZAM", "ITJ",
          "VEVONEV", "VEVOIRSZ", "VEVOSZEKH", "VEVOCIM", "VEVOADOSZ", "BESZERZAR", "AFABESZ", "KIDATUM", "ARRES",
          "ENGEDMENY", "SZAMLAZVA", "CIKKSZAM", "GaranciaKezdete", "GaranciaVége", "SzervizIntervallumNap",
          "LiftAzonosito", "SzámlaSzám", "KészáruCikkszám", "Cikkszám", "SzukségesMenny", "BeépülöAnyag",
          "Készletezve"}},
        {data::VixraktKmx, "BeveteliBizonylat", 0,
         {"Azonosító", "Sorszám", "Dátum", "BevétDátum", "EladóNeve", "EladóIrszám", "EladóSzékhely", "EladóCím",
          "EladóAdószám", "Megnevezés", "Árukód", "Cikkszám", "Mennyiség", "MennyEgység", "BeszerzésiNettóÁr",
          "ÖsszesenNettóÁr", "Devizanem", "ÁFA", "BruttóÁr", "BruttóÖsszesen", "Bevételezte"}},
        {data::VixraktKmx, "KiveteliBizonylat", 0,
         {"Azonosító", "Sorszám", "Dátum", "KivétDátum", "VevöNeve", "VevöIrszám", "VevöSzékhely", "VevöCím",
          "VevöAdószám", "Megnevezés", "Árukód", "Cikkszám", "Mennyiség", "MennyEgység", "BeszerzésiNettóÁr",
          "ÖsszesenNettóÁr", "Devizanem", "ÁFA", "BruttóÁr", "BruttóÖsszesen", "Kiadta"}},
        {data::ParameterKmx, "EmblemaPath", 0,
         {"EmblemaPath", "Példányszám", "Tizedes", "DevizaNem", "VixRaktPath", "InterfacePath",
          "SorszámKiegészités"}},
        {data::LiftekKmx, "BeepuloAnyagok", 0,
         {"LiftAzonosito", "Cikkszám", "Megnevezés", "MennyiségiEgység", "Mennyiség", "SzámlaSzám",
          "GaranciaKezdete", "GaranciaVége", "GaranciaVanNincs", "SzervizIntervallumNap", "HasználatbavételDátum"}},
    };
    // For each case, the stored definition is read from the built template file, not from the
    // declaration. Each listed name is compared with the field at position first+i. For Bettorzs
    // with first 13, only fields[13] must be "UFegysz".
    for (const auto& c : cases) {
        auto db = openTemplate(QString::fromLatin1(c.file));
        const auto info = db->tableDef(QString::fromUtf8(c.table));
        ASSERT_TRUE(info.has_value()) << c.table;
        for (int i = 0; i < c.names.size(); ++i) {
            const int pos = c.first + i;
            // Stops the test if the file has fewer columns than the case lists, before indexing
            // past the end of fields.
            ASSERT_LT(pos, int(info->fields.size())) << c.table;
            EXPECT_EQ(info->fields[size_t(pos)].name, c.names[i]) << c.table << " position " << pos;
        }
    }
}

// The files hold exactly what the declaration says, so the declaration can answer for them.
TEST_F(Templates, FilesHoldTheDeclaredTablesWithTheirTypesAndWidths)
{
    // Each file must hold exactly its declared tables: the same count, each found by name, with
    // the same exact spelling, as a local table, and with the same fields compared position by
    // position. A column moved, retyped or resized in either place fails here.
    for (const auto& f : data::files()) {
        auto db = openTemplate(f.name);
        const auto defs = db->tableDefs();
        // Equal counts together with every declared table being found mean the file has no extra
        // tables.
        ASSERT_EQ(defs.size(), f.tables.size()) << f.name.toStdString();
        for (const auto& t : f.tables) {
            const auto info = db->tableDef(t.name);
            ASSERT_TRUE(info.has_value()) << t.name.toStdString();
            EXPECT_EQ(info->name, t.name);
            // Template tables are stored locally, unlike the Bettorzs link that a later test
            // attaches to vixrakt.kmx.
            EXPECT_FALSE(info->isLink());
            ASSERT_EQ(info->fields.size(), t.fields.size()) << t.name.toStdString();
            for (size_t i = 0; i < t.fields.size(); ++i) {
                const auto& want = t.fields[i];
                const auto& got = info->fields[i];
                EXPECT_EQ(got.name, want.name) << t.name.toStdString();
                // The enum is compared as int so the message can print both values.
                EXPECT_EQ(int(got.type), int(want.type)) << t.name.toStdString() << "." << want.name.toStdString();
                EXPECT_EQ(got.maxLength(), want.maxLength()) << t.name.toStdString() << "." << want.name.toStdString();
            }
        }
    }
}

TEST_F(Templates, TablesAreEmptyExceptTheRowsThatComeWithTheDatabase)
{
    // Each table's expected row count comes from the seed list, and 0 when no seed entry names
    // that file and table.
    for (const auto& f : data::files()) {
        auto db = openTemplate(f.name);
        for (const auto& t : f.tables) {
            qint64 expected = 0;
            // When more than one seed entry matched the same file and table, the last one's count
            // would win, because each match assigns rather than adds.
            for (const auto& s : data::seedRows())
                if (s.file == f.name && s.table == t.name)
                    expected = qint64(s.rows.size());
            EXPECT_EQ(db->recordCount(t.name), expected) << t.name.toStdString();
        }
    }

    // These two tables each come with exactly one row.
    auto betarol = openTemplate(QString::fromLatin1(data::BetarolMdb));
    EXPECT_EQ(betarol->recordCount(QStringLiteral("Bettorzs")), 1);
    EXPECT_EQ(openTemplate(QString::fromLatin1(data::RegisztMdb))->recordCount(QStringLiteral("SzervizParameter")), 1);

    struct Country {
        const char* code;
        const char* name;
    };
    // Each code must map to exactly this name; the list is a sample, not the whole table.
    const Country countries[] = {{"HU", "Magyarország"}, {"AT", "Ausztria"}, {"DE", "Németország"},
                                 {"SK", "Szlovákia"},    {"RO", "Románia"},  {"HR", "Horvátország"},
                                 {"SI", "Szlovénia"},    {"PL", "Lengyelország"}, {"CZ", "Csehország"},
                                 {"IT", "Olaszország"},  {"FR", "Franciaország"}, {"UA", "Ukrajna"},
                                 {"RS", "Szerbia"},      {"CN", "Kína"},     {"US", "Amerikai Egyesült Államok"}};
    for (const auto& c : countries) {
        // The code is bound through ?, and a snapshot recordset reports its full row count.
        auto rs = betarol->openRecordset(QStringLiteral("select * from Orszagjel where Országjel = ?"),
                                         {Value(c.code)}, OpenMode::Snapshot);
        // Exactly one row per code, so a duplicated code fails here.
        ASSERT_EQ(rs->recordCount(), 1) << c.code;
        EXPECT_EQ(rs->value(QStringLiteral("Ország")).asText(), QString::fromUtf8(c.name));
    }
    EXPECT_GE(betarol->recordCount(QStringLiteral("Orszagjel")), 27);  // at least the EU member states

    // lszamla.mdb is built as a file with no tables at all, matching its empty declaration.
    EXPECT_TRUE(openTemplate(QString::fromLatin1(data::LszamlaMdb))->tableDefs().empty());
}

// The files stay readable with the standard sqlite3 tool, which lacks the engine's collation.
TEST_F(Templates, EveryTableReadsWithPlainSqlite)
{
    // Each file is opened through the sqlite3 C API directly, without the engine's registrations,
    // so any dependence on them shows up as an error here.
    for (const auto& f : data::files()) {
        sqlite3* db = nullptr;
        const QByteArray path = QDir(templates_->path()).filePath(f.name).toUtf8();
        // Read-only, so the check cannot change the shared templates.
        ASSERT_EQ(sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << path.constData();

        std::vector<std::string> tables;
        sqlite3_stmt* st = nullptr;
        // Table names come from sqlite_master rather than from the declaration, so every table
        // sqlite stores is read, declared or not.
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr),
                  SQLITE_OK);
        // sqlite3_column_text returns unsigned char*, hence the cast; the string is copied before
        // the statement is finalized.
        while (sqlite3_step(st) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);

        for (const auto& t : tables) {
            // Double quotes let names with spaces or accents pass as identifiers.
            const std::string sql = "SELECT * FROM \"" + t + "\"";
            ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
            int rc;
            // Every row is stepped through, not only prepared, so an error while reading any row
            // ends the loop with a code other than SQLITE_DONE.
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
            EXPECT_EQ(rc, SQLITE_DONE) << t << ": " << sqlite3_errmsg(db);
            sqlite3_finalize(st);
        }
        // Only files that declare tables must contain one; lszamla.mdb may legitimately be empty.
        if (!f.tables.empty()) {
            EXPECT_FALSE(tables.empty()) << f.name.toStdString();
        }
        // Each handle is closed before the next file is opened.
        sqlite3_close(db);
    }
}

TEST_F(Templates, RebuildingReplacesTheOldFiles)
{
    // A private folder, so rebuilding here leaves the suite's shared templates alone.
    QTemporaryDir dir;
    data::buildTemplates(dir.path());
    {
        // The block releases the database before the rebuild, so the file is not held open while
        // it is replaced.
        auto db = Database::open(pathIn(dir, data::KitarolMdb));
        db->execute(QStringLiteral("INSERT INTO Címzett (CimNev) VALUES (?)"), {Value("Régi vevő")});
    }
    data::buildTemplates(dir.path());
    // Zero rows shows that the file was recreated from scratch, not kept with its old contents.
    EXPECT_EQ(Database::open(pathIn(dir, data::KitarolMdb))->recordCount(QStringLiteral("Címzett")), 0);
    // Nothing but the database files is left behind.
    QStringList expected;
    for (const auto& f : data::files())
        expected << f.name;
    // Only .mdb and .kmx files are counted. Both lists are sorted because entryList and files()
    // use different orders.
    QStringList present = QDir(dir.path()).entryList({"*.mdb", "*.kmx"}, QDir::Files);
    expected.sort();
    present.sort();
    EXPECT_EQ(present, expected);
}

TEST_F(Templates, InventorySnapshotDateComesFromTheTableDefault)
{
    makeWarehouse();
    // Works on this test's copy, since it inserts rows.
    auto db = Database::open(pathIn(warehouse_, data::VixraktKmx));
    // TS is left out, so it takes the column default.
    db->execute(QStringLiteral("INSERT INTO LELTAR (NEV,ME,AFA,EAR,K) VALUES (?,?,?,?,?)"),
                {Value("Őrölt kávé"), Value("kg"), Value(27), Value(1500.0), Value(4.0)});

    // The UPDATE must touch exactly the inserted row, which holds only if the TS default equals
    // the date that DATE() returns. The query below then finds the same row through a # date
    // literal.
    EXPECT_EQ(db->execute(QStringLiteral("UPDATE LELTAR SET VK=K,ELE=0,ELA=0,ELT=0 WHERE TS = DATE()")), 1);
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM LELTAR WHERE TS=") + jetDate(QDate::currentDate()),
                                {}, OpenMode::Snapshot);
    ASSERT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->value(QStringLiteral("TS")).asDateTime().date(), QDate::currentDate());
    // VK=K in the update copied K's value 4.0 into VK.
    EXPECT_EQ(rs->value(QStringLiteral("VK")).asDouble(), 4.0);
}

TEST_F(Templates, YesNoColumnsAreFalseWhenLeftOutAndCountersNumberTheRows)
{
    makeWarehouse();
    auto betarol = Database::open(pathIn(warehouse_, data::BetarolMdb));
    // BeépülöAnyag is left out; the filter on false finds the row, so the default is false rather
    // than NULL.
    betarol->execute(QStringLiteral("INSERT INTO Cikkszám (cikkszám, megnevezés) VALUES (?, ?)"),
                     {Value("A-1"), Value("Alkatrész")});
    auto products = betarol->openRecordset(QStringLiteral("select * from Cikkszám where BeépülöAnyag = false"), {},
                                           OpenMode::Snapshot);
    EXPECT_EQ(products->recordCount(), 1);

    auto vix = Database::open(pathIn(warehouse_, data::VixraktKmx));
    // Azonosító is left out in both inserts and is numbered automatically.
    vix->execute(QStringLiteral("INSERT INTO BeveteliBizonylat (Sorszám) VALUES (?)"), {Value(1)});
    vix->execute(QStringLiteral("INSERT INTO BeveteliBizonylat (Sorszám) VALUES (?)"), {Value(2)});
    auto docs = vix->openRecordset(QStringLiteral("select * from BeveteliBizonylat order by Sorszám"), {},
                                   OpenMode::Snapshot);
    ASSERT_EQ(docs->recordCount(), 2);
    docs->moveFirst();
    // Ordering by Sorszám makes this the first insert; the second row's counter must be larger.
    const auto first = docs->value(QStringLiteral("Azonosító")).asInt();
    docs->moveNext();
    EXPECT_GT(docs->value(QStringLiteral("Azonosító")).asInt(), first);

    // The lookup spells the column as EC while the insert uses ec; both must reach the same
    // column. The generated ID must be positive.
    vix->execute(QStringLiteral("INSERT INTO szlaid (szla,ec) VALUES(?,?)"), {Value("SZ-1"), Value("Vevő Kft.")});
    EXPECT_GT(vix->scalar(QStringLiteral("SELECT ID FROM szlaid WHERE szla=? AND EC=?"),
                          {Value("SZ-1"), Value("Vevő Kft.")}).asInt(), 0);
}

// Every table and column that a statement or a print of the programs names is there.
TEST_F(Templates, TheProgramsStatementsFindTheirColumns)
{
    // Every statement below runs against this test's own copies, so the INSERT case adds rows only
    // there.
    makeWarehouse();
    {
        // The main database reaches the operator record through an attached table, as at start-up.
        auto vix = Database::open(pathIn(warehouse_, data::VixraktKmx));
        // Attaches betarol.mdb's Bettorzs to vixrakt.kmx under the same name, using the
        // ";DATABASE=path" connect form. Closing at the end of the block keeps the link in the
        // file, and the "SELECT * FROM bettorzs" case below reads through it.
        vix->createLink(QStringLiteral("Bettorzs"), QStringLiteral("Bettorzs"),
                        QStringLiteral(";DATABASE=") + pathIn(warehouse_, data::BetarolMdb));
    }

    struct Case {
        const char* file;
        QString sql;
        engine::Params params;
    };
    // Today's date as a # literal, shared by the date-range and LELTAR cases.
    const QString day = jetDate(QDate::currentDate());
    // A shared select list for the two movement prints. It ends in ", " so each print appends its
    // own columns. Its subqueries read the linked bettorzs, and & joins the text parts.
    const QString storageFields =
        "(SELECT Top 1 engvamhivatal FROM bettorzs) AS vhiv, (SELECT Top 1 UzIrszam & ' ' & UzSzekhely & ' ' & UzCim "
        "FROM bettorzs) AS rkcim, (SELECT Top 1 UzNev & ', ' & UzIrszam & ' ' & UzSzekhely & ' ' & UzCim FROM bettorzs) "
        "AS uzcim, (SELECT Top 1 raktengszam FROM bettorzs) AS rkeng, first(szamlaszam) AS szla, ";
    // Each case names the file it runs in; parameters are bound either by ? or by @name.
    const Case cases[] = {
        {data::VixraktKmx, "select * from KIVET where SZAMLAZVA='N' or SZAMLAZVA = ''", {}},
        {data::VixraktKmx, "select * from KiveteliBizonylat order by Sorszám, Azonosító", {}},
        {data::VixraktKmx, "select * from BeveteliBizonylat where EladóNeve = ?", {Value("x")}},
        {data::VixraktKmx, "select * from KiveteliBizonylat where VevöNeve = ?", {Value("x")}},
        {data::VixraktKmx, "select * from KIVET order by kidatum", {}},
        {data::VixraktKmx,
         "select sum(MENNYISEG) as Mennyiség, ELADONEV as Árutulajdonos, MEGNEVEZES as Megnevezés  from BEVET group "
         "by ELADONEV, MEGNEVEZES order by ELADONEV,MEGNEVEZES",
         {}},
        {data::VixraktKmx,
         "SELECT SUM(MENNYISEG)-(SELECT IIF(isnull(SUM(MENNYISEG)),0,SUM(MENNYISEG)) FROM KIVET WHERE "
         "VEVONEV=ELADONEV AND MEGNEVEZES=BEVET.MEGNEVEZES) as Mennyiség, ELADONEV,MEGNEVEZES FROM BEVET GROUP BY "
         "ELADONEV,MEGNEVEZES",
         {}},
        {data::VixraktKmx,
         "SELECT megnevezes, sum(MENNYISEG) AS készletben, sum(beszerzar) AS beszerzés,  last(vevonev) as eladonév "
         "fROM kivet where VEVONEV = ? GROUP BY megnevezes,vevonev ORDER BY megnevezes",
         {Value("x")}},
        {data::VixraktKmx, "select * from BEVET where BEDATUM >= " + day + " and BEDATUM <= " + day, {}},
        {data::VixraktKmx, "select * from KIVET where KIDATUM >= " + day + " and KIDATUM <= " + day, {}},
        {data::VixraktKmx,
         "INSERT INTO LELTAR (NEV,ME,AFA,EAR,K)  SELECT BEVET.MEGNEVEZES, BEVET.MENNY_EGYS, BEVET.AFA, AVG(NETTO) AS "
         "ear,  Sum(BEVET.MENNYISEG)-(SELECT IIF(ISNULL(SUM(MENNYISEG)),0,SUM(MENNYISEG)) FROM KIVET  WHERE "
         "MEGNEVEZES=BEVET.MEGNEVEZES AND MENNY_EGYS=BEVET.MENNY_EGYS and AFA=BEVET.AFA) AS m  From BEVET  GROUP BY "
         "BEVET.MEGNEVEZES, BEVET.MENNY_EGYS, BEVET.AFA",
         {}},
        {data::VixraktKmx, "SELECT * FROM LELTAR WHERE TS=" + day + " AND NEV LIKE '*a*'", {}},
        {data::VixraktKmx,
         "SELECT NEV,ME,K,AFA,EAR,IIF(VK=K,\"\",VK) as VKK,IIF(ELT=0,\"\",ELT) as ELTR,IIF(ELE=0,\"\",ELE) as "
         "ELTE,IIF(ELA=0,\"\",ELA) as ELTA FROM LELTAR WHERE TS= @TS ORDER BY NEV",
         {Value(QDate::currentDate())}},
        {data::VixraktKmx,
         "SELECT BEDATUM as dat,SUM(MENNYISEG) as m,SUM(NETTO*MENNYISEG) as ne FROM BEVET WHERE MEGNEVEZES='x' AND "
         "AFA=27 AND MENNY_EGYS='db' GROUP BY BEDATUM  UNION SELECT KIDATUM,SUM(MENNYISEG)*-1,SUM(NETTO*MENNYISEG)*-1 "
         "FROM KIVET WHERE MEGNEVEZES='x' AND AFA=27 AND MENNY_EGYS='db' GROUP BY KIDATUM",
         {}},
        {data::VixraktKmx,
         "SELECT '1.pld.: üzemeltető' AS T1, " + storageFields +
             "(SELECT TOP 1 ID FROM szlaid WHERE szlaid.szla=szamlaszam and ec=eladonev) as oid, 'X' AS BE, '' AS "
             "KI, first(eladonev & ' ') AS bnev, first(eladoirsz & ' ' & eladoszekh & ' ' & eladocim ) AS bcim, "
             "first(eladoadosz & ' ') AS bado, first(eladovpid & ' ') AS bvpid, ' ' AS vnev, ' ' AS vcim, ' ' AS "
             "vado, ' ' AS vvpid, first(bedatum) AS dat FROM BEVET WHERE szamlaszam=@szla",
         {Value("SZ-1")}},
        {data::VixraktKmx,
         "SELECT '1.pld.: üzemeltető' AS T1, " + storageFields +
             "(SELECT TOP 1 ID FROM szlaid WHERE szlaid.szla=szamlaszam and ec=vevonev) as oid, '' AS BE, 'X' AS KI, "
             "first(vevonev & ' ') AS vnev, first(vevoirsz & ' ' & vevoszekh & ' ' & vevocim ) AS vcim, "
             "first(vevoadosz & ' ') AS vado, first(vevovpid & ' ') AS vvpid, ' ' AS bnev, ' ' AS bcim, ' ' AS "
             "bado, ' ' AS bvpid, first(kidatum) AS dat FROM KIVET WHERE szamlaszam=@szla",
         {Value("SZ-1")}},
        {data::VixraktKmx, "SELECT * FROM bettorzs", {}},
        {data::BetarolMdb, "select * from Cikkszám where KészáruCikkszám = ? and BeépülöAnyag = True", {Value("x")}},
        {data::BetarolMdb, "select * from Cikkszám where  BeépülöAnyag = True and cikkszám = '*'", {}},
        {data::BetarolMdb,
         "select Arukod as Árukód, sum(mennyiseg) as Mennyiség, Megnevezés, sum(netto*mennyiseg) as NettóÁr from "
         "Cikkszám group by Arukod, Megnevezés order by Arukod",
         {}},
        {data::BetarolMdb, "select * from Cikkszám where mennyiseg <= 0", {}},
        {data::BetarolMdb, "select * from Vámtarifaszám order by vámtarifaszám", {}},
        {data::BetarolMdb, "select * from beraktar order by BerNev", {}},
        {data::BetarolMdb, "select * from Deviza where [Alkalmazás hete] = ? and [AlkalmazasEve] = ?",
         {Value(5), Value(2013)}},
        {data::BetarolMdb, "select * from DevizaKeresk where [DevizaNem] = ? and [recordID] = ?",
         {Value("EUR"), Value(1)}},
        {data::KitarolMdb, "select * from Címzett order by CimNev", {}},
        {data::LiftekKmx, "select * from BeepuloAnyagok where LiftAzonosito = ?", {Value("x")}},
        {data::ParameterKmx, "select * from Valutavalto", {}},
        {data::ParameterKmx, "select * from EmblemaPath", {}},
        {data::RegisztMdb, "select * from Regisztrálás", {}},
        {data::RegisztMdb, "select RaklapSuly from SzervizParameter", {}},
    };
    // Each statement runs in a freshly opened file of its own case.
    for (const auto& c : cases) {
        auto db = Database::open(pathIn(warehouse_, c.file));
        // A DbError becomes a non-fatal failure naming the statement and the engine's message, so
        // one bad statement does not hide the rest. Exceptions of any other type still end the
        // test.
        try {
            // The prefix check is case-sensitive, so only the upper-case INSERT runs as a command
            // and everything else opens as a snapshot.
            if (c.sql.startsWith(QLatin1String("INSERT")))
                db->execute(c.sql, c.params);
            else
                db->openRecordset(c.sql, c.params, OpenMode::Snapshot);
        } catch (const engine::DbError& e) {
            ADD_FAILURE() << c.sql.toStdString() << "\n  " << e.message().toStdString();
        }
    }

    // The movement prints read these fields by name from whole lines.
    struct Read {
        // Names are read from select * rows. Lookup ignores letter case, so "Megnevezes" must find
        // MEGNEVEZES.
        const char* table;
        QStringList fields;
    };
    const Read reads[] = {
        {"BEVET", {"MEGNEVEZES", "MENNYISEG", "MENNY_EGYS", "BESZERZAR", "PENZNEM", "BEDATUM", "SZAMLASZAM", "NETTO",
                   "RECORDID", "RAKTARISZAM", "ELADOEUADOSZAM", "EVSZAM", "ELADOORSZAG", "BANKSZAMLASZAM"}},
        {"KIVET", {"Megnevezes", "mennyiseg", "Menny_egys", "beszerzar", "penznem", "BEDATUM", "Szamlaszam",
                   "KivétBizonylatszám", "Selejt"}},
    };
    // Uses the warehouse copy that already holds the link and the inserted rows.
    auto vix = Database::open(pathIn(warehouse_, data::VixraktKmx));
    for (const auto& r : reads) {
        // Opened with the defaults for parameters and mode.
        auto rs = vix->openRecordset(QStringLiteral("select * from ") + QString::fromLatin1(r.table));
        for (const auto& f : r.fields)
            EXPECT_GE(rs->fieldIndex(f), 0) << r.table << "." << f.toStdString();
    }
}

// Same fixture under its own suite name, so the templates are rebuilt for it.
class SampleWarehouse : public Templates {};

TEST_F(SampleWarehouse, HasALiftWithItsComponentsSuppliersAndCustomers)
{
    QTemporaryDir dir;
    // The sample is written into a new folder, using the shared templates as its source.
    data::buildSampleWarehouse(dir.path(), templates_->path());

    auto betarol = Database::open(pathIn(dir, data::BetarolMdb));
    auto products = betarol->openRecordset(QStringLiteral("select * from Cikkszám where BeépülöAnyag = false"), {},
                                           OpenMode::Snapshot);
    ASSERT_GE(products->recordCount(), 1);
    // The product is taken from the recordset's current row, the first one returned.
    const QString product = products->value(QStringLiteral("cikkszám")).asText();

    // Components are the parts whose KészáruCikkszám names the chosen product and whose
    // BeépülöAnyag is true.
    auto components = betarol->openRecordset(
        QStringLiteral("select * from Cikkszám where KészáruCikkszám = ? and BeépülöAnyag = True"), {Value(product)},
        OpenMode::Snapshot);
    ASSERT_GE(components->recordCount(), 3);
    EXPECT_GE(Database::open(pathIn(dir, data::VixraktKmx))->recordCount(QStringLiteral("KIVET")), 2);

    // Enough of every component for one lift, and every stock what the stocked receipts brought in
    // less what the stocked issues took out.
    auto vix = Database::open(pathIn(dir, data::VixraktKmx));
    // For each component, the needed quantity must be positive, stock must cover one lift, and
    // stock must equal the stocked receipts minus the stocked issues. For example, 10 received and
    // 4 issued must leave 6 in MENNYISEG.
    for (components->moveFirst(); !components->eof(); components->moveNext()) {
        const QString number = components->value(QStringLiteral("cikkszám")).asText();
        const double stock = components->value(QStringLiteral("MENNYISEG")).asDouble();
        EXPECT_GT(components->value(QStringLiteral("SzukségesMenny")).asDouble(), 0) << number.toStdString();
        EXPECT_GE(stock, components->value(QStringLiteral("SzukségesMenny")).asDouble()) << number.toStdString();
        // Only lines with Készletezve true count. BEVET names the column Cikkszám while KIVET uses
        // CIKKSZAM.
        const Value received = vix->scalar(
            QStringLiteral("select sum(MENNYISEG) from BEVET where Cikkszám = ? and Készletezve = True"), {Value(number)});
        const Value issued = vix->scalar(
            QStringLiteral("select sum(MENNYISEG) from KIVET where CIKKSZAM = ? and Készletezve = True"), {Value(number)});
        // The quantities are compared as exact doubles, so this holds for whole or exactly
        // representable quantities.
        EXPECT_EQ(received.asDouble() - issued.asDouble(), stock) << number.toStdString();
    }

    EXPECT_GE(betarol->recordCount(QStringLiteral("beraktar")), 2);
    EXPECT_GE(Database::open(pathIn(dir, data::KitarolMdb))->recordCount(QStringLiteral("Címzett")), 2);
    EXPECT_EQ(betarol->recordCount(QStringLiteral("Bettorzs")), 1);
    EXPECT_FALSE(betarol->scalar(QStringLiteral("select UzNev from Bettorzs")).asText().isEmpty());
    // Every receipt line names a supplier of the master, as a pick would have copied it.
    auto lines = vix->openRecordset(QStringLiteral("select * from BEVET"), {}, OpenMode::Snapshot);
    // One receipt line per component.
    EXPECT_EQ(lines->recordCount(), components->recordCount());
    for (lines->moveFirst(); !lines->eof(); lines->moveNext()) {
        const Value seller = lines->value(QStringLiteral("ELADONEV"));
        // The seller name must match exactly one supplier row by exact text, so a name that is
        // missing or duplicated in beraktar fails.
        EXPECT_EQ(betarol->scalar(QStringLiteral("select count(*) from beraktar where BerNev = ?"), {seller}).asInt(), 1)
            << seller.asText().toStdString();
    }

    // The sample stays out of the templates.
    EXPECT_EQ(openTemplate(QString::fromLatin1(data::BetarolMdb))->recordCount(QStringLiteral("Cikkszám")), 0);
    // The sample built from the templates must leave no customers in the template itself.
    EXPECT_EQ(openTemplate(QString::fromLatin1(data::KitarolMdb))->recordCount(QStringLiteral("Címzett")), 0);
}

TEST_F(SampleWarehouse, NeverOverwritesAWarehouse)
{
    QTemporaryDir dir;
    // The first build into the empty folder succeeds; the second call below targets a folder that
    // already holds a warehouse.
    data::buildSampleWarehouse(dir.path(), templates_->path());
    {
        auto db = Database::open(pathIn(dir, data::KitarolMdb));
        db->execute(QStringLiteral("INSERT INTO Címzett (CimNev) VALUES (?)"), {Value("Saját vevő")});
    }
    const qint64 before = Database::open(pathIn(dir, data::KitarolMdb))->recordCount(QStringLiteral("Címzett"));
    // The second build must throw DbError, and the row added in between must still be there.
    EXPECT_THROW(data::buildSampleWarehouse(dir.path(), templates_->path()), engine::DbError);
    EXPECT_EQ(Database::open(pathIn(dir, data::KitarolMdb))->recordCount(QStringLiteral("Címzett")), before);

    QTemporaryDir empty;
    QTemporaryDir target;
    // A template folder without the files makes the build throw, and the not-yet-existing target
    // must be left without warehouse files.
    EXPECT_THROW(data::buildSampleWarehouse(target.filePath(QStringLiteral("uj")), empty.path()), engine::DbError);
    EXPECT_FALSE(data::holdsWarehouseFiles(target.filePath(QStringLiteral("uj"))));
}

} // namespace
