// The indexes that come with the templates, and the collation extension that lets the sqlite3
// tool work on the indexed text columns of a warehouse as the program does.

#include "Schema.h"
#include "support/Warehouse.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The collation extension is expected next to the test executable.
QString extensionPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/palmorin_hu.so");
}

// A plain SQLite connection, as an administrator's tool would open the file, with the
// program's collation loaded from the extension.
class PlainConnection {
public:
    // Opens an existing file read-write without the create flag. Failures are reported as test
    // failures, not exceptions, so the object exists even when the open or the extension load
    // failed.
    explicit PlainConnection(const QString& path)
    {
        EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // SQLite refuses sqlite3_load_extension unless loading has first been switched on for this
        // connection.
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1, nullptr);
        char* err = nullptr;
        // With a null entry-point argument, SQLite derives the entry-point name from the library's
        // file name.
        EXPECT_EQ(sqlite3_load_extension(db, extensionPath().toUtf8().constData(), nullptr, &err), SQLITE_OK)
            << (err ? err : "");
        sqlite3_free(err);
    }
    ~PlainConnection() { sqlite3_close(db); }

    // Runs one or more statements; any error is reported together with the SQL text.
    void exec(const QString& sql) const
    {
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err), SQLITE_OK)
            << (err ? err : "") << " in " << sql.toStdString();
        sqlite3_free(err);
    }
    // The first column of every row.
    QStringList column(const QString& sql) const
    {
        QStringList out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db) << " in " << sql.toStdString();
        // st stays null if preparation failed, and the loop then reads nothing.
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }

    // Public so that tests can prepare their own statements on the same connection, as the
    // summaries test does to read the plan's detail column.
    sqlite3* db = nullptr;
};

// Runs the sqlite3 tool on a file with the commands on its standard input.
QString sqliteTool(const QString& file, const QString& commands)
{
    // Starts sqlite3 in batch mode on the file, writes the commands to its standard input and
    // closes it so the tool sees the end. It waits up to 10 seconds, then returns standard output
    // followed by standard error, so error messages can be searched too.
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file});
    p.write(commands.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

} // namespace

// For every template file, the index names found in the schema must equal the declared ones. The
// sqlite_autoindex entries are ignored, since SQLite creates those itself for UNIQUE and PRIMARY
// KEY constraints.
TEST(Indexes, EveryTemplateHoldsTheDeclaredIndexes)
{
    Warehouse w;
    int declared = 0;
    for (const data::FileDef& f : data::files()) {
        PlainConnection c(w.file(f.name));
        for (const data::TableDef& t : f.tables) {
            const QStringList present = c.column(
                QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = '%1' ORDER BY name").arg(t.name));
            QStringList expected;
            for (const data::IndexDef& ix : t.indexes) {
                expected << ix.name;
                // Each declared index column must exist in its table definition; otherwise
                // columnIndex gives -1.
                for (const QString& col : ix.columns)
                    EXPECT_NE(t.columnIndex(col), -1) << ix.name.toStdString() << ": no column " << col.toStdString();
            }
            expected.sort();
            QStringList automatic = present.filter(QStringLiteral("sqlite_autoindex"));
            QStringList own = present;
            for (const QString& a : automatic) own.removeAll(a);
            own.sort();
            EXPECT_EQ(own, expected) << t.name.toStdString();
            declared += int(t.indexes.size());
        }
    }
    // Guards against the test passing with no templates or no indexes at all.
    EXPECT_GT(declared, 0);
    // The tables the windows sort and search by are among them.
    const auto has = [](const char* file, const char* table, const char* column) {
        const data::TableDef* t = data::table(QString::fromUtf8(file), QString::fromUtf8(table));
        if (!t) return false;
        for (const auto& ix : t->indexes)
            if (ix.columns.front() == QString::fromUtf8(column)) return true;
        return false;
    };
    EXPECT_TRUE(has("betarol.mdb", "Cikkszám", "megnevezés"));
    EXPECT_TRUE(has("betarol.mdb", "Cikkszám", "cikkszám"));
    EXPECT_TRUE(has("vixrakt.kmx", "BEVET", "MEGNEVEZES"));
    EXPECT_TRUE(has("vixrakt.kmx", "KIVET", "KivétBizonylatszám"));
    EXPECT_TRUE(has("vixrakt.kmx", "BeveteliBizonylat", "Sorszám"));
    EXPECT_TRUE(has("vixrakt.kmx", "LELTAR", "TS"));
    EXPECT_TRUE(has("kitarol.mdb", "Címzett", "CimNev"));
    EXPECT_TRUE(has("betarol.mdb", "DevizaKeresk", "Alkalmazás hete"));
}

// Compares each query's rows read through the index with the rows read by a full scan. They must
// match in content and order, whatever collation the indexed column uses.
TEST(Indexes, AnIndexNeverChangesWhatAStatementReturns)
{
    Warehouse w;
    PlainConnection c(w.file("betarol.mdb"));
    // Spellings that differ only in letter case, accents, digraphs and Null.
    const char* names[] = {"csavar", "Csavar", "CSAVAR", "cSAVAR", "Cukor", "Ácsolat", "acél", "Zsák", "Zuhany",
                           "Őrölt", "ŐRÖLT", "őrölt", "Öntvény", nullptr, "", "10 mm", "9 mm"};
    // Codes run from C001 to C017, zero-padded to three digits by the arg call; a null pointer
    // becomes SQL NULL, while "" becomes an empty text.
    int n = 0;
    for (const char* name : names) {
        ++n;
        c.exec(QStringLiteral("INSERT INTO \"Cikkszám\" (\"cikkszám\", \"megnevezés\") VALUES ('C%1', %2)")
                   .arg(n, 3, 10, QLatin1Char('0'))
                   .arg(name ? QLatin1Char('\'') + QString::fromUtf8(name) + QLatin1Char('\'') : QStringLiteral("NULL")));
    }
    struct Case { const char* where; };
    const Case cases[] = {{""}, {"WHERE \"megnevezés\" = 'CSAVAR'"}, {"WHERE \"megnevezés\" >= 'cs' AND \"megnevezés\" < 'd'"},
                          {"WHERE \"megnevezés\" = 'őrölt'"}, {"WHERE \"megnevezés\" IS NULL"}};
    for (const Case& k : cases) {
        // rowid breaks ties between names the collation calls equal, so both reads give one fixed
        // order.
        const QString tail = QString::fromUtf8(k.where) + QStringLiteral(" ORDER BY \"megnevezés\", rowid");
        const QStringList viaIndex = c.column(QStringLiteral("SELECT \"cikkszám\" FROM \"Cikkszám\" ") + tail);
        // NOT INDEXED makes SQLite scan the table instead of using any index.
        const QStringList scanned = c.column(QStringLiteral("SELECT \"cikkszám\" FROM \"Cikkszám\" NOT INDEXED ") + tail);
        EXPECT_EQ(viaIndex, scanned) << k.where;
        // Only requires that a query plan is produced for each statement.
        EXPECT_FALSE(c.column(QStringLiteral("EXPLAIN QUERY PLAN SELECT \"cikkszám\" FROM \"Cikkszám\" ") + tail)
                         .isEmpty());
    }
    // "csavar" must match the four spellings that differ only in letter case: csavar, Csavar,
    // CSAVAR and cSAVAR.
    EXPECT_EQ(c.column(QStringLiteral("SELECT count(*) FROM \"Cikkszám\" WHERE \"megnevezés\" = 'csavar'")),
              QStringList{"4"});
}

TEST(Indexes, TheSqliteToolShowsThemAndWritesWithTheExtensionLoaded)
{
    // Skipped where the sqlite3 tool cannot be found on the path.
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "the sqlite3 tool is not installed";
    Warehouse w;
    // Every declared index must appear in the tool's .indexes listing for its file.
    for (const data::FileDef& f : data::files())
        for (const data::TableDef& t : f.tables)
            for (const data::IndexDef& ix : t.indexes)
                EXPECT_TRUE(sqliteTool(w.file(f.name), QStringLiteral(".indexes\n")).contains(ix.name))
                    << ix.name.toStdString();

    // Without the collation the tool cannot keep the indexes of a text column up to date.
    const QString insert = QStringLiteral("INSERT INTO BEVET (MEGNEVEZES, ARUKOD, MENNYISEG) VALUES ('Árvíz szivattyú', 'SZ1', 2);\n");
    // Without the extension, the insert is expected to fail with an error that names the HU
    // collation.
    EXPECT_TRUE(sqliteTool(w.file("vixrakt.kmx"), insert).contains(QStringLiteral("HU")));

    // With the extension loaded, the same insert goes in. A count of 1 shows both that the first
    // attempt left no row and that the uppercase search finds the mixed-case name.
    const QString out = sqliteTool(w.file("vixrakt.kmx"),
                                   QStringLiteral(".load %1\n").arg(extensionPath()) + insert +
                                       QStringLiteral("SELECT count(*) FROM BEVET WHERE MEGNEVEZES = 'ÁRVÍZ SZIVATTYÚ';\n"
                                                      "SELECT 'árvíz' = 'ÁRVÍZ' COLLATE HU;\n"
                                                      "SELECT 'Zuhany' < 'Zsák' COLLATE HU;\n"));
    // Expects three lines of "1": the count, case-insensitive equality under HU, and 'Zuhany'
    // sorting before 'Zsák', where plain byte order would put 'Zs' first because s comes before u.
    EXPECT_EQ(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), QStringList({"1", "1", "1"})) << out.toStdString();
}

// The summaries and the inventory snapshot read their groups in the order of an index that also
// holds the summed quantity, so that their first groups come without reading the rest and without
// a sort; the stock window counts the articles without stock through an index.
TEST(Indexes, TheSummariesReadTheirGroupsFromAnIndexWithoutASort)
{
    // Each statement's plan must read from a covering index, so no table rows are fetched. It must
    // also not build a temporary B-tree, which SQLite reports when it has to sort or group
    // separately.
    Warehouse w;
    const struct {
        const char* file;
        const char* sql;
    } cases[] = {
        {"vixrakt.kmx", "SELECT sum(MENNYISEG), ELADONEV, MEGNEVEZES FROM BEVET GROUP BY ELADONEV, MEGNEVEZES ORDER BY ELADONEV, MEGNEVEZES"},
        {"vixrakt.kmx", "SELECT sum(MENNYISEG), VEVONEV, MEGNEVEZES FROM KIVET GROUP BY VEVONEV, MEGNEVEZES ORDER BY VEVONEV, MEGNEVEZES"},
        {"vixrakt.kmx", "SELECT sum(MENNYISEG) FROM KIVET WHERE VEVONEV = 'x' AND MEGNEVEZES = 'y'"},
        {"vixrakt.kmx", "SELECT MEGNEVEZES, MENNY_EGYS, AFA, avg(NETTO), sum(MENNYISEG) FROM BEVET GROUP BY MEGNEVEZES, MENNY_EGYS, AFA"},
        {"vixrakt.kmx", "SELECT sum(MENNYISEG) FROM KIVET WHERE MEGNEVEZES IS 'x' AND MENNY_EGYS IS 'db' AND AFA IS 27"},
        {"betarol.mdb", "SELECT count(*) FROM \"Cikkszám\" WHERE MENNYISEG <= 0"},
    };
    for (const auto& c : cases) {
        // A new connection for each case, since the cases use different files.
        PlainConnection db(w.file(c.file));
        QStringList plan;
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db.db, (QByteArray("EXPLAIN QUERY PLAN ") + c.sql).constData(), -1, &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db.db);
        while (sqlite3_step(st) == SQLITE_ROW)
            plan << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
        const QString text = plan.join(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(QStringLiteral("COVERING INDEX"))) << c.sql << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("TEMP B-TREE"))) << c.sql << "\n" << text.toStdString();
    }
}
