// A warehouse made before its tables had indexes gets them from the templates when the
// maintenance tool migrates it, with every row carried over.
#include "MigrationFixture.h"

#include "Schema.h"

namespace {

// Names of the indexes of a file (the ones SQLite makes itself left out).
QStringList indexesOf(const QString& path)
{
    QStringList out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'index' AND name NOT LIKE 'sqlite_%' ORDER BY name",
                       -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

void dropIndexes(const QString& path)
{
    auto db = engine::Database::openIsolated(path);
    for (const QString& name : indexesOf(path)) db->execute(QStringLiteral("DROP INDEX [%1]").arg(name));
}

} // namespace

TEST_F(MigrationTest, AnOldWarehouseGetsTheIndexesAndKeepsEveryRow)
{
    for (const QString& f : warehouseFiles()) dropIndexes(work(f));
    ASSERT_TRUE(indexesOf(work("vixrakt.kmx")).isEmpty());
    addRows(work("betarol.mdb"), "Cikkszám", {"cikkszám", "megnevezés"},
            {{"C1", "Őrölt kávé"}, {"C2", "csavar"}, {"C3", "CSAVAR"}});
    addRows(work("vixrakt.kmx"), "BEVET", {"MEGNEVEZES", "ARUKOD"}, {{"Őrölt kávé", "0901"}, {"csavar", "7318"}});
    addRows(work("vixrakt.kmx"), "KIVET", {"MEGNEVEZES", "ARUKOD"}, {{"CSAVAR", "7318"}});
    addRows(work("kitarol.mdb"), "Címzett", {"CimNev"}, {{"Építő Zrt."}});
    const QStringList articles = rowsOf(work("betarol.mdb"), "Cikkszám");
    const QStringList receipts = rowsOf(work("vixrakt.kmx"), "BEVET");
    const QStringList issues = rowsOf(work("vixrakt.kmx"), "KIVET");

    form->Command1_Click();

    for (const data::FileDef& f : data::files()) {
        QStringList declared;
        for (const data::TableDef& t : f.tables)
            for (const data::IndexDef& ix : t.indexes) declared << ix.name;
        declared.sort();
        EXPECT_EQ(indexesOf(work(f.name)), declared) << f.name.toStdString();
    }
    EXPECT_EQ(rowsOf(work("betarol.mdb"), "Cikkszám"), articles);
    EXPECT_EQ(rowsOf(work("vixrakt.kmx"), "BEVET"), receipts);
    EXPECT_EQ(rowsOf(work("vixrakt.kmx"), "KIVET"), issues);
    EXPECT_EQ(rowsOf(work("kitarol.mdb"), "Címzett", "CimNev"), QStringList{"Építő Zrt."});
    // The indexes answer as the table does: letter case ignored, Hungarian letters too.
    auto db = engine::Database::openIsolated(work("betarol.mdb"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM [Cikkszám] WHERE [megnevezés] = 'Csavar'")).asInt(), 2);
}
