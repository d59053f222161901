// A streamed snapshot reads its statement a page at a time, as rows are asked for: it gives the
// same rows in the same order as the statement read whole, knows its count only once read to the
// end, and holds no read of the file open between pages.
#include "Database.h"
#include "EngineTestAccess.h"
#include "Recordset.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <algorithm>

using namespace engine;

namespace {

QStringList rowsOf(Recordset& rs)
{
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList row;
        for (int f = 0; f < rs.fieldCount(); ++f)
            row << (rs.value(f).isNull() ? QStringLiteral("<Null>") : rs.value(f).asText());
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

TEST(StreamedSet, GivesTheRowsOfTheWholeReadPageByPage)
{
    TempFolder folder;
    auto db = Database::create(folder.file("vixrakt.kmx"));
    db->createTable("BEVET", {{"MEGNEVEZES", FieldType::Text, 100}, {"MENNYISEG", FieldType::Double}});
    db->createIndex("BEVET_MEGNEVEZES", "BEVET", {"MEGNEVEZES"});
    db->transaction([&] {
        for (int i = 0; i < 1500; ++i)
            db->execute("insert into BEVET (MEGNEVEZES, MENNYISEG) values (?, ?)",
                        {i % 97 == 0 ? Value::null() : Value(QStringLiteral("%1 cikk %2").arg(i % 3 ? "Zsák" : "zsák").arg(i % 700)),
                         Value(double(i % 5))});
    });
    const struct {
        const char* sql;
        int rows;   // 0: more than a page
    } cases[] = {
        {"select MEGNEVEZES, sum(MENNYISEG) from BEVET group by MEGNEVEZES order by MEGNEVEZES", 0},
        {"select MEGNEVEZES, MENNYISEG from BEVET", 0},
        {"select top 100 MEGNEVEZES, sum(MENNYISEG) from BEVET group by MEGNEVEZES order by MEGNEVEZES desc", 100},
        {"select MEGNEVEZES, sum(MENNYISEG) from BEVET where MEGNEVEZES = 'nincs ilyen' group by MEGNEVEZES", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        auto whole = db->openRecordset(QString::fromUtf8(c.sql), {}, OpenMode::Snapshot);
        auto streamed = db->openRecordset(QString::fromUtf8(c.sql), {}, OpenMode::Streamed);
        if (c.rows == 0) {
            EXPECT_FALSE(streamed->recordCountKnown()) << "only the first page is read at opening";
            EXPECT_EQ(streamed->rowsAtLeast(20), 20);
            // Between pages no read is open: another workstation can save meanwhile.
            auto other = Database::openIsolated(folder.file("vixrakt.kmx"));
            other->execute("insert into BEVET (MEGNEVEZES, MENNYISEG) values ('Ácsolat', 1)");
            other->execute("delete from BEVET where MEGNEVEZES = 'Ácsolat'");
        }
        EXPECT_EQ(streamed->recordCount(), c.rows > 0 ? c.rows : c.rows < 0 ? 0 : whole->recordCount());
        EXPECT_TRUE(streamed->recordCountKnown());
        EXPECT_EQ(rowsOf(*streamed), rowsOf(*whole));
        EXPECT_EQ(streamed->eof() && streamed->bof(), c.rows < 0);
    }
}

// The opening reads a screenful and one row that tells whether there are more; every count of
// rows around that first page gives the same rows as the statement read whole.
TEST(StreamedSet, OpensWithItsFirstScreenfulAndKeepsEveryRowAroundIt)
{
    TempFolder folder;
    auto db = Database::create(folder.file("vixrakt.kmx"));
    db->createTable("BEVET", {{"MEGNEVEZES", FieldType::Text, 100}});
    db->transaction([&] {
        for (int i = 0; i < 60; ++i)
            db->execute("insert into BEVET (MEGNEVEZES) values (?)", {Value(QStringLiteral("Cikk %1").arg(i, 2, 10, QLatin1Char('0')))});
    });
    // Counts the rows the statements actually produce (no sort: each row is produced as it is read).
    static int produced = 0;
    sqlite3_create_function_v2(
        test_access::handle(*db), "produced", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context* c, int, sqlite3_value** v) {
            ++produced;
            sqlite3_result_value(c, v[0]);
        },
        nullptr, nullptr, nullptr);
    for (int rows : {0, 1, 23, 24, 25, 26, 49, 50, 51, 60}) {
        SCOPED_TRACE(rows);
        const QString sql = QStringLiteral("select produced(MEGNEVEZES) as M from BEVET where MEGNEVEZES < 'Cikk %1'")
                                .arg(rows, 2, 10, QLatin1Char('0'));
        auto whole = db->openRecordset(sql, {}, OpenMode::Snapshot);
        ASSERT_EQ(whole->recordCount(), rows);
        produced = 0;
        auto streamed = db->openRecordset(sql, {}, OpenMode::Streamed);
        EXPECT_EQ(produced, std::min(rows, 25)) << "the opening reads the first screenful only";
        EXPECT_EQ(streamed->recordCountKnown(), rows <= 24);
        EXPECT_EQ(streamed->rowsAtLeast(25), std::min(rows, 25));
        EXPECT_EQ(rowsOf(*streamed), rowsOf(*whole));
        EXPECT_EQ(streamed->recordCount(), rows);
    }
}
