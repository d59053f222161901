// A table opened in its row order is not counted until something asks for its number of rows or
// for a position that needs it: opening it, showing its first or its last rows, learning whether
// it has any and adding a row count nothing; the count, a late row's position and the rows'
// places once counted still come out right, and a late row's position is counted from the end
// once the count is known. A table of no more rows than its opening reads is counted by that
// read.
#include "Database.h"
#include "EngineTestAccess.h"
#include "Recordset.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class TableCountOnDemandTest : public ::testing::Test {
protected:
    // n lines "S0".."S<n-1>" in row order, each of day 1 or 2 by turns.
    std::shared_ptr<Database> lines(int n)
    {
        auto db = Database::create(folder.file(QStringLiteral("t%1.kmx").arg(++files_)));
        db->createTable("BEVET", {{"MEGNEVEZES", FieldType::Text, 50}, {"NAP", FieldType::Long}});
        db->transaction([&] {
            for (int i = 0; i < n; ++i)
                db->execute("INSERT INTO BEVET (MEGNEVEZES, NAP) VALUES (?, ?)", {Value(name(i)), Value(1 + i % 2)});
        });
        return db;
    }
    static QString name(int i) { return QStringLiteral("S%1").arg(i); }
    static QStringList counts(const test_access::StatementLog& log) { return log.containing("count("); }
    // From the last of n lines back to the first: every line at its place, none skipped.
    static void walkBack(Recordset& rs, int n)
    {
        int i = n - 1;
        for (; !rs.bof(); rs.movePrevious(), --i) {
            ASSERT_GE(i, 0);
            ASSERT_EQ(rs.absolutePosition(), i);
            ASSERT_EQ(rs.value("MEGNEVEZES").asText(), name(i));
        }
        EXPECT_EQ(i, -1);
    }

    TempFolder folder;
    int files_ = 0;
};

} // namespace

TEST_F(TableCountOnDemandTest, OpeningShowingTheFirstRowsAndAddingCountNothing)
{
    auto db = lines(1000);
    test_access::StatementLog log(*db);
    auto rs = db->openRecordset("BEVET");
    const int field = rs->fieldIndex("MEGNEVEZES");
    EXPECT_FALSE(rs->recordCountKnown());
    EXPECT_FALSE(rs->bof());
    EXPECT_FALSE(rs->eof());
    EXPECT_EQ(rs->rowsAtLeast(1), 1);
    EXPECT_EQ(rs->value(field).asText(), "S0");
    EXPECT_EQ(rs->valueAt(200, field).asText(), "S200");   // a grid's first step of rows
    rs->setAbsolutePosition(100);
    rs->moveNext();
    EXPECT_EQ(rs->absolutePosition(), 101);
    rs->addNew();
    rs->setValue(field, Value(QStringLiteral("Új")));
    rs->update();
    EXPECT_TRUE(counts(log).isEmpty()) << log.statements().join('\n').toStdString();

    // The last row is read from the end; its position and the count are asked for: one count,
    // and the added row follows the others.
    rs->moveLast();
    EXPECT_EQ(rs->value(field).asText(), "Új");
    EXPECT_TRUE(counts(log).isEmpty()) << counts(log).join('\n').toStdString();
    EXPECT_EQ(rs->absolutePosition(), 1000);
    EXPECT_EQ(rs->value(field).asText(), "Új");
    EXPECT_EQ(rs->recordCount(), 1001);
    rs->setBookmark(rs->lastModified());
    EXPECT_EQ(rs->absolutePosition(), 1000);
    EXPECT_EQ(counts(log).size(), 1) << counts(log).join('\n').toStdString();
}

TEST_F(TableCountOnDemandTest, ARowsPositionIsCountedFromTheNearerEndOnceTheCountIsKnown)
{
    auto db = lines(1000);
    struct Case {
        const char* source;
        int row;          // the row looked up by its bookmark
        int position;     // its place in the set
        bool countFirst;  // the set counted before
        const char* counted;   // what the position's count reads
    };
    const Case cases[] = {
        {"BEVET", 900, 900, true, "rowid > ?"},
        {"BEVET", 100, 100, true, "rowid < ?"},
        {"BEVET", 900, 900, false, "rowid < ?"},
        {"select * from BEVET where NAP = 2", 901, 450, true, "rowid > ?"},
        {"select * from BEVET where NAP = 2", 901, 450, false, "rowid < ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << ", row " << c.row << (c.countFirst ? ", counted" : ""));
        auto rs = db->openRecordset(c.source);
        auto finder = db->openRecordset("BEVET");
        finder->setAbsolutePosition(c.row);
        const Bookmark b = finder->bookmark();
        if (c.countFirst) rs->recordCount();
        test_access::StatementLog log(*db);
        rs->setBookmark(b);
        EXPECT_EQ(rs->absolutePosition(), c.position);
        EXPECT_EQ(rs->value("MEGNEVEZES").asText(), name(c.row));
        EXPECT_EQ(log.containing(QString::fromLatin1(c.counted)).size(), 1) << log.statements().join('\n').toStdString();
        rs->moveNext();
        EXPECT_EQ(rs->absolutePosition(), c.position + 1);
    }
}

TEST_F(TableCountOnDemandTest, EverySizeAroundTheBoundariesIsWalkedToItsEndAndBack)
{
    // The rows read at opening (24 and one more), and the first rows read in one step (256).
    for (const int n : {0, 1, 23, 24, 25, 26, 255, 256, 257, 300}) {
        SCOPED_TRACE(testing::Message() << n << " rows");
        auto db = lines(n);
        auto forward = db->openRecordset("BEVET");
        int i = 0;
        for (; !forward->eof(); forward->moveNext(), ++i) {
            ASSERT_LT(i, n);
            EXPECT_EQ(forward->absolutePosition(), i);
            EXPECT_EQ(forward->value("MEGNEVEZES").asText(), name(i));
        }
        EXPECT_EQ(i, n);
        EXPECT_EQ(forward->recordCount(), n);

        auto back = db->openRecordset("BEVET");
        EXPECT_EQ(back->rowsAtLeast(n + 1), n);
        back->moveLast();
        walkBack(*back, n);
    }
}

TEST_F(TableCountOnDemandTest, ATableMovedStraightToItsLastRowIsCountedByTheRowsReadFromItsEnd)
{
    // Up to 280 rows the last step of rows read from the end (256) reaches back into the rows the
    // opening read (24 and one more): those rows tell the count. 281 rows are one beyond.
    for (const int n : {256, 257, 270, 280, 281}) {
        SCOPED_TRACE(testing::Message() << n << " rows");
        auto db = lines(n);
        auto rs = db->openRecordset("BEVET");
        rs->moveLast();
        EXPECT_EQ(rs->absolutePosition(), n - 1);
        EXPECT_EQ(rs->recordCount(), n);
        walkBack(*rs, n);
    }
}

namespace {

// Tells how often a pending count was taken.
struct Renumbering : Recordset::Observer {
    int times = 0;
    void recordsetRenumbered(Recordset&) override { ++times; }
};

} // namespace

TEST_F(TableCountOnDemandTest, TheLastRowsAreReadFromTheEndAndTakeTheirPlacesWhenCounted)
{
    // 1000 lines of which 100 in the middle are deleted: the provisional count (the highest row
    // id) is then 100 more than the real one, and the last rows move by that when counted.
    auto db = lines(1000);
    db->execute("DELETE FROM BEVET WHERE rowid BETWEEN 401 AND 500");
    // The last 31 lines of each set, from its last one back, and the line at the middle of it.
    auto downFrom = [](int line, int step) {
        std::vector<int> last;
        for (int i = 0; i < 31; ++i) last.push_back(line - i * step);
        return last;
    };
    struct Case {
        const char* source;
        int n;                    // the lines of the set
        std::vector<int> last;
        int middle;               // the line at n / 2
    };
    const Case cases[] = {
        {"BEVET", 900, downFrom(999, 1), 550},
        {"select * from BEVET where NAP = 2", 450, downFrom(999, 2), 551},
        // The names descending as text: the two lines "Új" that the cases above added first, then
        // "S999" before "S99", and "S0" last.
        {"select * from BEVET order by MEGNEVEZES DESC, NAP", 902,
         {0, 1, 10, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 11, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 12,
          120, 121, 122, 123, 124, 125},
         594},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        auto rs = db->openRecordset(c.source);
        const int n = c.n;
        Renumbering renumbering;
        rs->addObserver(&renumbering);
        test_access::StatementLog log(*db);

        rs->moveLast();
        EXPECT_EQ(rs->value("MEGNEVEZES").asText(), name(c.last[0]));
        for (int back = 1; back <= 30; ++back) {
            rs->movePrevious();
            EXPECT_EQ(rs->value("MEGNEVEZES").asText(), name(c.last[size_t(back)]));
        }
        // What a grid shows: the rows numbered from the provisional count, read without a count.
        const int shown = rs->provisionalCount();
        EXPECT_TRUE(rs->countPending());
        EXPECT_EQ(rs->valueAt(shown - 1, 0).asText(), name(c.last[0]));
        EXPECT_EQ(rs->shownPosition(), shown - 31);
        rs->addNew();
        rs->setValue("MEGNEVEZES", Value(QStringLiteral("Új")));
        rs->update();
        rs->moveLast();
        EXPECT_EQ(rs->value("MEGNEVEZES").asText(), "Új");
        EXPECT_TRUE(counts(log).isEmpty()) << counts(log).join('\n').toStdString();
        EXPECT_EQ(renumbering.times, 0);

        // The position asked for: one count, and the rows stand in their places.
        EXPECT_EQ(rs->absolutePosition(), n);
        EXPECT_FALSE(rs->countPending());
        EXPECT_EQ(renumbering.times, 1);
        EXPECT_EQ(rs->recordCount(), n + 1);
        rs->movePrevious();
        EXPECT_EQ(rs->absolutePosition(), n - 1);
        EXPECT_EQ(rs->value("MEGNEVEZES").asText(), name(c.last[0]));
        EXPECT_EQ(rs->valueAt(n / 2, 0).asText(), name(c.middle));
        EXPECT_EQ(counts(log).size(), 1) << counts(log).join('\n').toStdString();
        rs->removeObserver(&renumbering);
    }
}

TEST_F(TableCountOnDemandTest, ASetOfNoMoreRowsThanItsOpeningReadsIsCountedByThatRead)
{
    // 24 rows: the opening reads them and one more that is not there.
    auto db = lines(24);
    for (const char* source : {"BEVET", "select * from BEVET order by MEGNEVEZES"}) {
        SCOPED_TRACE(source);
        test_access::StatementLog log(*db);
        auto rs = db->openRecordset(source);
        EXPECT_TRUE(rs->recordCountKnown());
        EXPECT_EQ(rs->recordCount(), 24);
        rs->moveLast();
        EXPECT_EQ(rs->absolutePosition(), 23);
        EXPECT_TRUE(counts(log).isEmpty()) << counts(log).join('\n').toStdString();
    }
}
