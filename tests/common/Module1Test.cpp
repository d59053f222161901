/*
 * Checks the shared module's helpers: the Null readers that turn Null, text or numbers into
 * numbers, dates or text; the month-first date literal for SQL; the rights-level check; and the
 * routine that links vixrakt.kmx's tables to the master files betarol.mdb and kitarol.mdb. The
 * rights test changes the module's shared level and restores it afterwards. The linking tests
 * build all three files in a temporary folder first and call the linking routine more than once,
 * to show it can be repeated without changing anything.
 */
#include "Module1.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace engine;

TEST(Module1, NumberReaderUsesTheRegionalFormat)
{
    // Null gives the Int kind holding 0, while empty, unreadable or point-decimal text gives the
    // Empty kind; both read as 0, so only kind() tells them apart. True reads as -1.
    struct Case { Value in; ValueKind kind; double number; };
    const Case cases[] = {
        {Value::null(), ValueKind::Int, 0},
        {Value("12,5"), ValueKind::Double, 12.5},
        {Value(" 7 "), ValueKind::Double, 7},
        {Value("-3,25"), ValueKind::Double, -3.25},
        {Value(std::int64_t(4)), ValueKind::Double, 4},
        {Value(true), ValueKind::Double, -1},
        {Value(""), ValueKind::Empty, 0},
        {Value("abc"), ValueKind::Empty, 0},
        {Value("12.5"), ValueKind::Empty, 0},   // the point is no decimal separator here
    };
    for (const Case& c : cases) {
        const Value v = Module1::NullSzam(c.in);
        EXPECT_EQ(v.kind(), c.kind) << c.in.debugString().toStdString();
        EXPECT_DOUBLE_EQ(v.asDouble(), c.number) << c.in.debugString().toStdString();
    }
    EXPECT_EQ(Funcs::NullSzovegText(Module1::NullSzam(Value("abc"))), "");   // the empty value shows as ""
}

TEST(Module1, DateAndTextReaders)
{
    // A Null date reads as today, not as an empty value.
    EXPECT_EQ(Funcs::NullDatum(Value::null()).asDateTime().date(), QDate::currentDate());
    EXPECT_TRUE(Funcs::NullDatum(Value("nem dátum")).isEmpty());
    EXPECT_EQ(Funcs::NullDatum(Value("2013.03.21.")).asDateTime().date(), QDate(2013, 3, 21));
    EXPECT_EQ(Funcs::NullDatum(Value("2013. 03. 21.")).asDateTime().date(), QDate(2013, 3, 21));

    struct Case { Value in; QString text; };
    // 1250.0 becomes "1250" with no decimal part; the date case follows whatever short format the
    // running locale gives.
    const Case cases[] = {
        {Value::null(), ""},
        {Value(12.5), "12,5"},
        {Value(1250.0), "1250"},
        {Value(std::int64_t(42)), "42"},
        {Value("szöveg"), "szöveg"},
        {Value(QDate(2024, 3, 15)), QLocale().toString(QDate(2024, 3, 15), QLocale::ShortFormat)},
    };
    for (const Case& c : cases) EXPECT_EQ(Funcs::NullSzovegText(c.in), c.text) << c.in.debugString().toStdString();
    // Even for Null the text reader returns a value of Text kind.
    EXPECT_EQ(Funcs::NullSzoveg(Value::null()).kind(), ValueKind::Text);
}

TEST(Module1, DateLiteralIsMonthFirstWhateverTheRegionalSettings)
{
    // Month and day are zero-padded and any time part is dropped; with no argument the literal is
    // today's date.
    EXPECT_EQ(Module1::SQLDatum(QDate(2013, 3, 21)), "#03/21/2013#");
    EXPECT_EQ(Module1::SQLDatum(QDate(2013, 1, 5)), "#01/05/2013#");
    EXPECT_EQ(Module1::SQLDatum(QDateTime(QDate(2013, 1, 5), QTime(17, 45))), "#01/05/2013#");
    EXPECT_EQ(Module1::SQLDatum(), QDate::currentDate().toString("'#'MM'/'dd'/'yyyy'#'"));
}

TEST(Module1, RightsCheckReadsTheLevelAsANumber)
{
    // JogosultsagSzint is shared state of the module, so it is saved here and put back at the end
    // for the tests that follow. JogosultsagAlatt(3) is true for "0" and false for "3".
    const QString saved = Module1::JogosultsagSzint;
    Module1::JogosultsagSzint = "0";
    EXPECT_TRUE(Module1::JogosultsagAlatt(3));
    Module1::JogosultsagSzint = "3";
    EXPECT_FALSE(Module1::JogosultsagAlatt(3));
    Module1::JogosultsagSzint = "";
    EXPECT_TRUE(Module1::JogosultsagAlatt(3));   // the empty value counts as 0
    Module1::JogosultsagSzint = saved;
}

namespace {
// Creates a master file whose tables each hold a single 50-character text column, Nev.
void makeMaster(const QString& path, const QStringList& tables)
{
    auto db = Database::create(path);
    for (const QString& t : tables) db->createTable(t, {{"Nev", FieldType::Text, 50}});
}
} // namespace

TEST(Module1, LinksPointAtTheMasterFilesOfTheWorkingFolder)
{
    TempFolder folder;
    makeMaster(folder.file("betarol.mdb"), {"beraktar", "Bettorzs", "Cikkszám"});
    makeMaster(folder.file("kitarol.mdb"), {"Címzett"});
    // The main file starts empty; every table it ends up with comes from the linking routine.
    Database::create(folder.file("vixrakt.kmx"));

    Module1::TablakCsatolasa();
    // Reads the whole main file on each call, so the comparison after the second run is byte for
    // byte.
    const auto bytes = [&] {
        QFile f(folder.file("vixrakt.kmx"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    const QByteArray linked = bytes();
    Module1::TablakCsatolasa();   // at every start again: nothing doubles, nothing is written
    EXPECT_TRUE(bytes() == linked);
    auto main = Database::open("vixrakt.kmx");
    int links = 0;
    for (const TableInfo& t : main->tableDefs()) {
        ASSERT_TRUE(t.isLink()) << t.name.toStdString();
        ++links;
        EXPECT_EQ(t.name, t.sourceTableName);
        const QString file = t.name == QString::fromUtf8("Címzett") ? "kitarol.mdb" : "betarol.mdb";
        // For a folder /tmp/w this expects ";DATABASE=/tmp/w/betarol.mdb": the canonical folder in
        // native separators, then a forward slash, then the file name.
        EXPECT_EQ(t.connect, ";DATABASE=" + QDir::toNativeSeparators(QDir(folder.path()).canonicalPath()) + "/" + file);
    }
    // Three tables come from betarol.mdb and one from kitarol.mdb. Since every table above had to
    // be a link, the main file holds nothing of its own.
    EXPECT_EQ(links, 4);
    // What the article window writes into betarol.mdb is what manufacturing reads through the link.
    Database::open("betarol.mdb")->execute("INSERT INTO Cikkszám (Nev) VALUES ('Lift')");
    EXPECT_EQ(main->scalar("select Nev from Cikkszám").asText(), "Lift");

    // The folder is expected to end in a slash; nothing is inserted between it and the file name.
    EXPECT_EQ(Module1::KapcsolatSzoveg("/", "betarol.mdb"), ";DATABASE=/betarol.mdb");
    EXPECT_EQ(Module1::KapcsolatSzoveg("/raktar/", "betarol.mdb"), ";DATABASE=/raktar/betarol.mdb");
}

TEST(Module1, AMissingSourceKeepsTheOtherLinksAndNeverDropsAWorkingOne)
{
    TempFolder folder;
    makeMaster(folder.file("betarol.mdb"), {"beraktar", "Bettorzs", "Cikkszám"});
    makeMaster(folder.file("kitarol.mdb"), {"Címzett"});
    Database::create(folder.file("vixrakt.kmx"));
    Module1::TablakCsatolasa();
    auto main = Database::open("vixrakt.kmx");
    ASSERT_TRUE(main->hasTable("Címzett"));

    // Only kitarol.mdb disappears. The routine must carry on quietly and keep both the betarol.mdb
    // links and the now-unreachable Címzett definition.
    QFile::remove(folder.file("kitarol.mdb"));
    Module1::TablakCsatolasa();   // no message, no exception
    EXPECT_TRUE(main->hasTable("Cikkszám"));
    EXPECT_TRUE(main->hasTable("Beraktar"));
    EXPECT_TRUE(main->tableDef("Címzett").has_value());   // the old definition stays

    QFile::remove(folder.file("vixrakt.kmx"));
    // Drops the handle opened above before the routine is run against the removed main file.
    main.reset();
    EXPECT_THROW(Module1::TablakCsatolasa(), DbError);   // the main database is the caller's failure
}
