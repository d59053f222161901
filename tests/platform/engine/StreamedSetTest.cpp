// A streamed snapshot reads its statement a page at a time, as rows are asked for: it gives the
// same rows in the same order as the statement read whole, knows its count only once read to the
// end, holds no read of the file open between pages, and goes on after the last row read, so that
// another workstation's writes between the pages neither repeat nor hide the rows that stay.
#include "Collation.h"
#include "Database.h"
#include "EngineTestAccess.h"
#include "Recordset.h"
#include "support/LinesWriter.h"
#include "support/TempFolder.h"

#include <QSet>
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
        int rows;            // 0: more than a page
        bool paged = true;   // false: an order no key continues, read whole
    } cases[] = {
        {"select MEGNEVEZES, sum(MENNYISEG) from BEVET group by MEGNEVEZES order by MEGNEVEZES", 0},
        {"select MEGNEVEZES, MENNYISEG from BEVET", 0},
        {"select top 100 MEGNEVEZES, sum(MENNYISEG) from BEVET group by MEGNEVEZES order by MEGNEVEZES desc", 100},
        {"select MEGNEVEZES, sum(MENNYISEG) from BEVET where MEGNEVEZES = 'nincs ilyen' group by MEGNEVEZES", -1},
        {"select MEGNEVEZES as M, count(*) as N from BEVET group by MEGNEVEZES order by M desc", 0},
        {"select distinct MEGNEVEZES from BEVET order by MEGNEVEZES", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        auto whole = db->openRecordset(QString::fromUtf8(c.sql), {}, OpenMode::Snapshot);
        auto streamed = db->openRecordset(QString::fromUtf8(c.sql), {}, OpenMode::Streamed);
        if (c.rows == 0 && c.paged) {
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

namespace {

// Two values as an order compares them: Null first, texts in the program's comparison.
int orderCompare(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull()) return int(b.isNull()) - int(a.isNull());
    return huCompare(a.asText(), b.asText());
}

QString folded(const Value& v)
{
    return v.isNull() ? QStringLiteral("<Null>") : v.asText().toCaseFolded();
}

} // namespace

// Another workstation adds lines and removes them again between the pages (new groups among the
// ones read and not yet read, lines of groups that stay, a group with no name): every group, or
// every row, that there was throughout comes exactly once, and every row in the statement's order.
// The statements group or sort on names that are one group only in the program's comparison
// ("alma", "ALMA"), on Nulls, descending, and by part of the grouping or with rows of equal keys.
TEST(StreamedSet, RowsThatStayComeOnceAndInOrderWhileAnotherWorkstationWritesBetweenThePages)
{
    TempFolder folder;
    const QString file = folder.file("vixrakt.kmx");
    auto db = Database::create(file);
    db->createTable("BEVET", {{"AZON", FieldType::Long},
                              {"ELADONEV", FieldType::Text, 50},
                              {"MEGNEVEZES", FieldType::Text, 100},
                              {"MENNYISEG", FieldType::Double}});
    db->createIndex("BEVET_ELADONEV_MEGNEVEZES", "BEVET", {"ELADONEV", "MEGNEVEZES"});
    db->createIndex("BEVET_MEGNEVEZES", "BEVET", {"MEGNEVEZES"});
    const QStringList names = {QString(), "alma", "ALMA", QString::fromUtf8("Álmos"), "cukor", "Csiga", "csiga",
                               QString::fromUtf8("gyár"), QString::fromUtf8("Zsák"), QString::fromUtf8("zsák")};
    const QStringList descriptions = {"Csavar", "csavar", "CSAVAR", "Cukor", QString::fromUtf8("Ácsolat"), QString::fromUtf8("acél"),
                                      QString::fromUtf8("Acél"), "Meccs", "Mecs", QString::fromUtf8("Gyűrű"), "Gally", "Galy",
                                      QString::fromUtf8("Őrölt"), QString::fromUtf8("ŐRÖLT"), QString::fromUtf8("Öntvény"),
                                      QString::fromUtf8("Ontvény"), QString::fromUtf8("Zsák"), QString()};
    db->transaction([&] {
        int azon = 0;
        for (const QString& n : names)
            for (const QString& d : descriptions)
                for (int k = 1; k <= 3; ++k)
                    db->execute("insert into BEVET (AZON, ELADONEV, MEGNEVEZES, MENNYISEG) values (?, ?, ?, ?)",
                                {Value(++azon), n.isNull() ? Value::null() : Value(n),
                                 d.isNull() ? Value::null() : Value(d + QStringLiteral(" %1").arg(k)), Value(double(k))});
    });

    struct Case {
        const char* sql;
        bool grouped;                            // rows: name, description and a figure
        std::vector<std::pair<int, bool>> order; // column, descending
    };
    const Case cases[] = {
        {"select ELADONEV, MEGNEVEZES, sum(MENNYISEG) from BEVET group by ELADONEV, MEGNEVEZES order by ELADONEV, MEGNEVEZES", true,
         {{0, false}, {1, false}}},
        {"select ELADONEV, MEGNEVEZES, sum(MENNYISEG) from BEVET group by ELADONEV, MEGNEVEZES order by ELADONEV desc, MEGNEVEZES desc",
         true, {{0, true}, {1, true}}},
        {"select ELADONEV, MEGNEVEZES, count(*) from BEVET group by ELADONEV, MEGNEVEZES order by MEGNEVEZES desc", true, {{1, true}}},
        {"select ELADONEV, MEGNEVEZES, AZON from BEVET order by MEGNEVEZES", false, {{1, false}}},
        {"select ELADONEV, MEGNEVEZES, AZON from BEVET order by ELADONEV desc", false, {{0, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // A group is told by its name and description, a row by its number; the lines the other
        // workstation adds carry no number, and its groups' descriptions end in " átmeneti".
        const auto key = [&](const std::vector<Value>& row) {
            return c.grouped ? folded(row[0]) + QLatin1Char('|') + folded(row[1]) : folded(row[2]);
        };
        const auto stays = [&](const std::vector<Value>& row) {
            return c.grouped ? !row[1].asText().contains(QString::fromUtf8("átmeneti")) : !row[2].isNull();
        };
        QStringList expected;
        auto whole = db->openRecordset(QString::fromUtf8(c.sql), {}, OpenMode::Snapshot);
        for (int i = 0; i < whole->recordCount(); ++i)
            expected << key({whole->valueAt(i, 0), whole->valueAt(i, 1), whole->valueAt(i, 2)});
        expected.sort();
        ASSERT_GT(expected.size(), 200) << "the rows run over several pages";

        std::vector<std::vector<Value>> rows;
        {
            LinesWriter writer(QStringLiteral(LINES_PEER), file);
            auto streamed = db->openRecordset(QString::fromUtf8(c.sql), {}, OpenMode::Streamed);
            test_access::StatementLog pages(*db);
            writer.step();
            for (int i = 0; streamed->rowsAtLeast(i + 1) > i; ++i) {
                if (!pages.statements().isEmpty()) {
                    pages.clear();
                    writer.step();
                }
                rows.push_back({streamed->valueAt(i, 0), streamed->valueAt(i, 1), streamed->valueAt(i, 2)});
            }
            EXPECT_GE(writer.steps(), 4) << "the other workstation wrote between the pages";
        }
        db->execute("delete from BEVET where MENNYISEG < 0");

        QStringList stayed;
        QSet<QString> groups;
        QString twice, outOfOrder;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (stays(rows[i])) stayed << key(rows[i]);
            if (c.grouped && groups.contains(key(rows[i])) && twice.isEmpty()) twice = key(rows[i]);
            groups.insert(key(rows[i]));
            for (const auto& [column, descending] : c.order) {
                if (i == 0 || !outOfOrder.isEmpty()) break;
                const int cmp = orderCompare(rows[i - 1][size_t(column)], rows[i][size_t(column)]);
                if (cmp == 0) continue;
                if ((cmp > 0) != descending) outOfOrder = key(rows[i - 1]) + QStringLiteral(" before ") + key(rows[i]);
                break;
            }
        }
        EXPECT_EQ(twice.toStdString(), "") << "a group read twice";
        EXPECT_EQ(outOfOrder.toStdString(), "");
        stayed.sort();
        EXPECT_EQ(stayed.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString())
            << "every row that stayed, once";
    }
}

// A sort asked for after opening (a click on a grid's header) orders every row of the set, not the
// rows read so far, and stays when the set is read again.
TEST(StreamedSet, ASortOrdersEveryRowOfTheSetNotTheRowsReadSoFar)
{
    TempFolder folder;
    auto db = Database::create(folder.file("vixrakt.kmx"));
    db->createTable("BEVET", {{"MEGNEVEZES", FieldType::Text, 100}, {"MENNYISEG", FieldType::Double}});
    db->transaction([&] {
        for (int i = 0; i < 300; ++i)
            db->execute("insert into BEVET (MEGNEVEZES, MENNYISEG) values (?, ?)",
                        {Value(QStringLiteral("Cikk %1").arg((i * 37) % 300, 3, 10, QLatin1Char('0'))), Value(double(i))});
    });
    const auto descriptions = [](Recordset& rs) {
        QStringList out;
        for (int i = 0; i < rs.recordCount(); ++i) out << rs.valueAt(i, 0).asText();
        return out.join(QLatin1Char(' ')).toStdString();
    };
    for (bool descending : {false, true}) {
        SCOPED_TRACE(descending);
        auto streamed = db->openRecordset("select MEGNEVEZES, MENNYISEG from BEVET", {}, OpenMode::Streamed);
        ASSERT_FALSE(streamed->recordCountKnown());
        streamed->sortBy("MEGNEVEZES", descending);
        auto whole = db->openRecordset(QStringLiteral("select MEGNEVEZES, MENNYISEG from BEVET order by MEGNEVEZES") +
                                           (descending ? QStringLiteral(" desc") : QString()),
                                       {}, OpenMode::Snapshot);
        EXPECT_EQ(descriptions(*streamed), descriptions(*whole));
        streamed->requery();
        EXPECT_EQ(descriptions(*streamed), descriptions(*whole)) << "read again, in the same order";
    }
}
