// Sorted sets at the sizes where their reading changes: the rows read whole at opening, and the
// places of the first screens read when asked for. At each size the set is walked to its end,
// row by row and by position, and must give every row once, in order, and stop there.
#include "Database.h"
#include "Recordset.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class SortedSetBoundaryTest : public ::testing::Test {
protected:
    // n articles whose descriptions sort against their row order.
    std::shared_ptr<Database> tabla(int n)
    {
        auto db = Database::create(folder.file(QStringLiteral("s%1.mdb").arg(++files_)));
        db->createTable("Cikkszám", {{"cikkszám", FieldType::Text, 30}, {"megnevezés", FieldType::Text, 100}});
        db->transaction([&] {
            for (int i = 0; i < n; ++i)
                db->execute("INSERT INTO Cikkszám (cikkszám, megnevezés) VALUES (?, ?)",
                            {Value(QStringLiteral("L%1").arg(i)), Value(nev(n - 1 - i))});
        });
        return db;
    }
    static QString nev(int i) { return QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')); }

    TempFolder folder;
    int files_ = 0;
};

} // namespace

TEST_F(SortedSetBoundaryTest, EverySizeAroundTheBoundariesIsWalkedToItsEnd)
{
    struct Case {
        int rows;
        int ask;   // rowsAtLeast before the walk; 0: none
    };
    const Case cases[] = {
        {23, 0}, {24, 0}, {25, 0}, {26, 0},                // the rows read whole at opening
        {24, 24}, {24, 25},
        {255, 255}, {256, 256}, {256, 257}, {257, 257},    // the places of the first screens
        {257, 258}, {258, 257}, {300, 257}, {300, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.ask << " asked");
        auto db = tabla(c.rows);
        for (const bool byPosition : {false, true}) {
            auto rs = db->openRecordset("select * from Cikkszám order by megnevezés");
            const int name = rs->fieldIndex("megnevezés");
            if (c.ask) {
                EXPECT_EQ(rs->rowsAtLeast(c.ask), std::min(c.rows, c.ask));
                EXPECT_EQ(rs->rowsAtLeast(c.ask + 1), std::min(c.rows, c.ask + 1));
            }
            int i = 0;
            if (byPosition) {
                for (; i < c.rows; ++i)
                    ASSERT_EQ(rs->valueAt(i, name).asText(), nev(i)) << i;
                EXPECT_EQ(rs->recordCount(), c.rows);
            } else {
                for (; !rs->eof(); rs->moveNext(), ++i) {
                    ASSERT_LT(i, c.rows) << "a row too many";
                    ASSERT_EQ(rs->value(name).asText(), nev(i)) << i;
                    ASSERT_EQ(rs->absolutePosition(), i);
                }
                EXPECT_EQ(i, c.rows);
                EXPECT_EQ(rs->recordCount(), c.rows);
            }
            rs->moveLast();
            EXPECT_EQ(rs->absolutePosition(), c.rows - 1);
            EXPECT_EQ(rs->value(name).asText(), nev(c.rows - 1));
            rs->moveNext();
            EXPECT_TRUE(rs->eof());
            EXPECT_EQ(rs->rowsAtLeast(c.rows + 1), c.rows);
        }
    }
}
