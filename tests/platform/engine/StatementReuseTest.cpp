// A statement is translated and planned once and reused: what another workstation changes in the
// file's schema is followed at the next statement, and an opening or a single value leaves no
// read of the file open behind it, whether it succeeded or failed.
#include "Database.h"
#include "EngineTestAccess.h"
#include "Recordset.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class StatementReuseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = Database::create(folder.file("kitarol.mdb"));
        db->createTable(QString::fromUtf8("Címzett"), {{QString::fromUtf8("Név"), FieldType::Text, 50}, {QString::fromUtf8("Érték"), FieldType::Double}});
        for (const char* n : {"Őrölt Kft.", "Ács Bt.", "Zsák Zrt."})
            db->execute(QString::fromUtf8("insert into Címzett (Név, Érték) values (?, ?)"), {Value(QString::fromUtf8(n)), Value(2.5)});
        other = Database::openIsolated(folder.file("kitarol.mdb"));
    }
    // A change of the schema made by another workstation, straight on its connection.
    void otherRuns(const char* sql) { ASSERT_EQ(sqlite3_exec(test_access::handle(*other), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

    TempFolder folder;
    std::shared_ptr<Database> db;
    std::shared_ptr<Database> other;   // another workstation
};

// Names written in another letter case than the file's (SQLite matches only ASCII letters
// regardless of case) are given the file's spelling: after another workstation respells a column,
// a statement read before reads with the new spelling, through every way a statement is run.
TEST_F(StatementReuseTest, AStatementReadBeforeFollowsAnotherWorkstationsRespelledColumn)
{
    const QString lines = QString::fromUtf8("select név, érték from CÍMZETT where név >= ? order by név");
    const QString one = QString::fromUtf8("select érték from címzett where NÉV = ?");
    const Params from{Value(QStringLiteral("B"))};
    auto readAll = [&](const char* when) {
        SCOPED_TRACE(when);
        for (OpenMode mode : {OpenMode::Snapshot, OpenMode::Streamed}) {
            auto rs = db->openRecordset(lines, from, mode);
            ASSERT_EQ(rs->recordCount(), 2);
            EXPECT_EQ(rs->valueAt(0, 0).asText(), QString::fromUtf8("Őrölt Kft."));
            EXPECT_EQ(rs->valueAt(1, 0).asText(), QString::fromUtf8("Zsák Zrt."));
        }
        auto keyset = db->openRecordset(QString::fromUtf8("select * from címzett where név = ?"), {Value(QString::fromUtf8("Ács Bt."))});
        ASSERT_EQ(keyset->recordCount(), 1);
        EXPECT_EQ(keyset->value(1).asDouble(), 2.5);
        EXPECT_EQ(db->scalar(one, {Value(QString::fromUtf8("Zsák Zrt."))}).asDouble(), 2.5);
    };
    readAll("read first");
    readAll("read again");
    otherRuns("ALTER TABLE \"Címzett\" RENAME COLUMN \"Név\" TO \"NÉV\"");
    readAll("after the column was respelled elsewhere");
    otherRuns("ALTER TABLE \"Címzett\" RENAME COLUMN \"NÉV\" TO \"név\"");
    readAll("after it was respelled back");
}

// A set opened again on another statement finds its fields by their new names, in any letter case.
TEST_F(StatementReuseTest, ASetOpenedOnAnotherStatementFindsItsNewFieldsByName)
{
    auto rs = db->openRecordset(QString::fromUtf8("select Név from Címzett order by Név"), {}, OpenMode::Snapshot);
    EXPECT_EQ(rs->fieldIndex(QString::fromUtf8("NÉV")), 0);
    for (OpenMode mode : {OpenMode::Snapshot, OpenMode::Dynaset}) {
        rs = db->openRecordset(QString::fromUtf8("select Név from Címzett order by Név"), {}, mode);
        rs->requery(QString::fromUtf8("select Érték, Név from Címzett order by Név"));
        EXPECT_EQ(rs->fieldIndex(QString::fromUtf8("érték")), 0);
        EXPECT_EQ(rs->fieldIndex(QString::fromUtf8("NÉV")), 1);
        rs->requery(QString::fromUtf8("select Érték from Címzett"));
        EXPECT_EQ(rs->fieldIndex(QString::fromUtf8("ÉRTÉK")), 0);
        EXPECT_EQ(rs->fieldIndex(QString::fromUtf8("név")), -1);
    }
}

// Whether a whole grouping is read by scanning the table follows the indexes the file has now.
TEST_F(StatementReuseTest, AGroupingsPlanFollowsAnIndexMadeOrDroppedElsewhere)
{
    const QString grouping = QString::fromUtf8("select név, sum(érték) from Címzett group by név");
    auto scans = [&] {
        test_access::StatementLog log(*db);
        auto rs = db->openRecordset(grouping);
        EXPECT_EQ(rs->recordCount(), 3);
        EXPECT_EQ(rs->valueAt(0, 0).asText(), QString::fromUtf8("Ács Bt."));
        return !log.containing("NOT INDEXED").isEmpty();
    };
    EXPECT_FALSE(scans());
    otherRuns("CREATE INDEX cimzett_nev ON \"Címzett\" (\"Név\")");
    EXPECT_TRUE(scans());
    EXPECT_TRUE(scans());
    otherRuns("DROP INDEX cimzett_nev");
    EXPECT_FALSE(scans());
}

// After each opening and each single value, refused or not, another workstation saves at once:
// no read of the file is left open (an open read would hold its save until it gave up).
TEST_F(StatementReuseTest, NoReadIsLeftOpenAfterAnOpeningOrAValueSucceededOrFailed)
{
    const std::function<void()> reads[] = {
        [&] { db->openRecordset(QString::fromUtf8("Címzett"))->moveLast(); },
        [&] { db->openRecordset(QString::fromUtf8("select * from Címzett where Név = ?"), {Value(QStringLiteral("x"))}); },
        [&] { db->openRecordset(QString::fromUtf8("select Név from Címzett order by Név"), {}, OpenMode::Snapshot); },
        [&] { db->openRecordset(QString::fromUtf8("select Név, count(*) from Címzett group by Név"), {}, OpenMode::Streamed); },
        [&] { db->scalar(QString::fromUtf8("select count(*) from Címzett")); },
        [&] { db->openRecordset(QString::fromUtf8("select nincsilyen from Címzett"), {}, OpenMode::Streamed); },
        [&] { db->openRecordset(QString::fromUtf8("select * from Címzett where nincsilyen = 1")); },
        [&] { db->scalar(QString::fromUtf8("select nincsilyen from Címzett")); },
        [&] { db->openRecordset(QStringLiteral("NincsIlyenTabla")); },
    };
    int i = 0;
    for (const auto& read : reads) {
        SCOPED_TRACE(i++);
        try {
            read();
        } catch (const DbError&) {
        }
        EXPECT_NO_THROW(other->execute(QString::fromUtf8("insert into Címzett (Név, Érték) values (?, 1)"), {Value(QString::fromUtf8("Új"))}));
    }
    EXPECT_EQ(db->scalar(QString::fromUtf8("select count(*) from Címzett where Név = ?"), {Value(QString::fromUtf8("Új"))}).asInt(), i);
}

} // namespace
