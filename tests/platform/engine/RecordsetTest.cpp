/*
 * Tests the engine's Recordset against a database file that a second connection from
 * Database::openIsolated changes at the same time. The tests cover navigation, editing, value
 * kinds, bookmarks, finds, sorting, requery, and how large sets are read and counted. Each test
 * starts from the fixture's new database: a Cikkszám table holding four rows. Some tests use
 * test_access to reach the raw sqlite3 handle, either to build reference results or to create an
 * index, and use StatementLog to check which SQL the engine ran. The large-set tests expect that
 * positions within a set's first rows are served as the set was opened, and that reading further
 * reads the whole order. That full read drops rows deleted elsewhere, while rows added elsewhere
 * appear only after a requery.
 */
#include "Database.h"
#include "EngineTestAccess.h"
#include "Recordset.h"
#include "support/TempFolder.h"

#include <QSet>
#include <tuple>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Gives every test a new database in its own temporary folder, holding four known rows.
class RecordsetTest : public ::testing::Test {
protected:
    // Each test sees C1..C4 in that table order, with quantities 10, 3, 7 and 1. Columns hiba,
    // GARANCIALE and BeépülöAnyag are left unset.
    void SetUp() override
    {
        db = Database::create(folder.file("betarol.mdb"));
        // The 30-character width of cikkszám is what the too-wide value in
        // ValuesKeepTheirKindAndTakeTheFieldsType exceeds, using 31 characters.
        db->createTable("Cikkszám", {{"cikkszám", FieldType::Text, 30},
                                     {"megnevezés", FieldType::Text, 100},
                                     {"MENNYISEG", FieldType::Double},
                                     {"hiba", FieldType::Long},
                                     {"GARANCIALE", FieldType::DateTime},
                                     {"BeépülöAnyag", FieldType::YesNo}});
        // The insert order is the table order that the unsorted "Cikkszám" sets follow. Sorted by
        // megnevezés, the rows become anya M8, Csavar M8, Éjjeli lámpa, Őrölt kávé.
        add("C1", "Csavar M8", 10);
        add("C2", "Éjjeli lámpa", 3);
        add("C3", "anya M8", 7);
        add("C4", "Őrölt kávé", 1);
    }
    // Goes through a fresh recordset and addNew/update rather than SQL, so the fixture rows are
    // written the way the tests' own additions are.
    void add(const QString& no, const QString& name, double qty)
    {
        auto rs = db->openRecordset("Cikkszám");
        rs->addNew();
        rs->setValue("cikkszám", no);
        rs->setValue("megnevezés", name);
        rs->setValue("MENNYISEG", qty);
        rs->update();
    }
    // Reads megnevezés at every position by index, giving the set's order as a list for
    // comparison.
    static QStringList names(Recordset& rs)
    {
        QStringList out;
        for (int i = 0; i < rs.recordCount(); ++i) out << rs.valueAt(i, rs.fieldIndex("megnevezés")).asText();
        return out;
    }
    // Declared before db, so db is destroyed first and the database is released before the folder
    // is.
    TempFolder folder;
    std::shared_ptr<Database> db;
};

} // namespace

// Checks the cursor states at both ends of a set: values cannot be read there, and moving back
// returns to a real row.
TEST_F(RecordsetTest, NavigationStandsBeforeTheFirstAndPastTheLastRow)
{
    auto rs = db->openRecordset("select * from Cikkszám order by megnevezés");
    ASSERT_TRUE(rs->updatable());
    EXPECT_EQ(rs->recordCount(), 4);
    // A newly opened set stands on its first row, here the first row in the sort order.
    EXPECT_EQ(rs->value("megnevezés").asText(), "anya M8");
    rs->moveLast();
    EXPECT_EQ(rs->value("megnevezés").asText(), QString::fromUtf8("Őrölt kávé"));
    // Moving past the last row reaches eof. There is then no current row, so value() throws.
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    EXPECT_FALSE(rs->hasCurrent());
    EXPECT_THROW(rs->value(0), DbError);
    // A second moveNext from eof throws instead of staying at eof.
    EXPECT_THROW(rs->moveNext(), DbError);
    rs->movePrevious();
    // From eof, movePrevious returns to the last row, position 3 of the four positions 0..3.
    EXPECT_EQ(rs->absolutePosition(), 3);
    rs->moveFirst();
    rs->movePrevious();
    EXPECT_TRUE(rs->bof());

    // No row matches this filter, so the set is at bof and eof at once, with a count of 0.
    auto empty = db->openRecordset("select * from Cikkszám where cikkszám = 'nincs'");
    EXPECT_TRUE(empty->bof());
    EXPECT_TRUE(empty->eof());
    EXPECT_EQ(empty->recordCount(), 0);
}

// Two connections change different fields of row C1. The update may write only the field this
// recordset changed.
TEST_F(RecordsetTest, UpdateWritesOnlyTheChangedFields)
{
    // Unsorted, the set opens on C1, and C1 is the row edited here.
    auto mine = db->openRecordset("Cikkszám");
    auto other = Database::openIsolated(db->path());
    mine->edit();
    mine->setValue("megnevezés", "Csavar M10");
    EXPECT_TRUE(mine->isChanged(mine->fieldIndex("megnevezés")));
    // Only fields passed to setValue count as changed, so MENNYISEG must not be written back.
    EXPECT_FALSE(mine->isChanged(mine->fieldIndex("MENNYISEG")));
    // Meanwhile a receipt on another workstation adds to the stock of the same article.
    other->execute("UPDATE Cikkszám SET MENNYISEG = MENNYISEG + 5 WHERE cikkszám = 'C1'");
    // C1 had 10 and the other connection raised it to 15. Writing back the whole row would restore
    // 10, so 15 shows that only megnevezés was written.
    mine->update();
    auto check = db->openRecordset("select * from Cikkszám where cikkszám = 'C1'");
    EXPECT_EQ(check->value("megnevezés").asText(), "Csavar M10");
    EXPECT_DOUBLE_EQ(check->value("MENNYISEG").asDouble(), 15.0);
}

// Values given as text, as an empty Value, as a date or as a bool are converted to the column's
// type when stored. Invalid input fails without losing the edit.
TEST_F(RecordsetTest, ValuesKeepTheirKindAndTakeTheFieldsType)
{
    auto rs = db->openRecordset("Cikkszám");
    rs->edit();
    // "12,5" uses a comma as the decimal sign and is expected to come back as the Double 12.5.
    rs->setValue("MENNYISEG", "12,5");          // a text box's Hungarian number
    rs->setValue("hiba", Value());               // the empty value is stored as Null
    rs->setValue("GARANCIALE", QDate(2024, 3, 15));
    rs->setValue("BeépülöAnyag", true);
    rs->update();
    // Requery rereads the row from the file, so the checks below test the stored values, not the
    // edited buffer.
    rs->requery();
    EXPECT_EQ(rs->value("MENNYISEG").kind(), ValueKind::Double);
    EXPECT_DOUBLE_EQ(rs->value("MENNYISEG").asDouble(), 12.5);
    EXPECT_TRUE(rs->value("hiba").isNull());
    EXPECT_EQ(rs->value("GARANCIALE").asDateTime().date(), QDate(2024, 3, 15));
    EXPECT_EQ(rs->value("BeépülöAnyag").kind(), ValueKind::Bool);
    EXPECT_TRUE(rs->value("BeépülöAnyag").asBool());
    EXPECT_TRUE(rs->value("megnevezés").isText());

    rs->edit();
    // Text that is not a number is refused by setValue itself, before update.
    EXPECT_THROW(rs->setValue("MENNYISEG", "tizenkettő"), DbError);
    rs->setValue("cikkszám", QString(31, 'x'));   // wider than the column
    try {
        // The width check is made at update: cikkszám is 30 characters wide and the value has 31,
        // so update throws FieldTooSmall.
        rs->update();
        FAIL() << "a text wider than its column was saved";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::FieldTooSmall);
    }
    EXPECT_EQ(rs->editMode(), EditMode::Edit);     // the typed values stay for the user to correct
    // cancelUpdate drops the edited values, so the row shows its stored cikkszám C1 again.
    rs->cancelUpdate();
    EXPECT_EQ(rs->value("cikkszám").asText(), "C1");
}

// A row added to a sorted set goes at its end instead of its sorted place, until a requery sorts
// it in.
TEST_F(RecordsetTest, AddedRowsAppearAtTheEndAndDeletedRowsStayCurrentUntilTheNextMove)
{
    auto rs = db->openRecordset("select * from Cikkszám order by megnevezés");
    rs->addNew();
    rs->setValue("megnevezés", "Alátét");
    rs->update();
    // Four rows plus Alátét. Alátét would sort first, but it is appended at position 4.
    EXPECT_EQ(rs->recordCount(), 5);
    EXPECT_EQ(names(*rs).last(), QString::fromUtf8("Alátét"));
    // lastModified is the bookmark of the row just added, and it leads to position 4.
    rs->setBookmark(rs->lastModified());
    EXPECT_EQ(rs->absolutePosition(), 4);

    // Sorted positions: 0 anya M8, 1 Csavar M8, 2 Éjjeli lámpa, 3 Őrölt kávé, 4 Alátét.
    rs->setAbsolutePosition(1);   // Csavar M8
    rs->deleteCurrent();
    // The deleted row stays current in position but has no values, so reading it throws.
    EXPECT_FALSE(rs->hasCurrent());
    EXPECT_THROW(rs->value(0), DbError);
    // Moving on from the deleted row reaches the next row in the set, Éjjeli lámpa.
    rs->moveNext();
    EXPECT_EQ(rs->value("megnevezés").asText(), QString::fromUtf8("Éjjeli lámpa"));
    // The table itself now has 4 rows: 5 minus the deleted Csavar M8.
    EXPECT_EQ(db->recordCount("Cikkszám"), 4);
    // Requery drops the deleted row and sorts Alátét into its place, first.
    rs->requery();
    EXPECT_EQ(names(*rs), (QStringList{"Alátét", "anya M8", "Éjjeli lámpa", "Őrölt kávé"}));
}

// A bookmark taken in one recordset finds the same row in another recordset over the same table,
// whatever that set's order. A grouped set has no such rows.
TEST_F(RecordsetTest, BookmarksHoldAcrossRecordsetsOfOneTable)
{
    auto a = db->openRecordset("Cikkszám");
    // Position 2 in table order is C3, which the bookmark must find again in the descending set.
    a->setAbsolutePosition(2);
    const Bookmark b = a->bookmark();
    auto other = db->openRecordset("select * from Cikkszám order by megnevezés desc");
    other->setBookmark(b);
    EXPECT_EQ(other->value("cikkszám").asText(), "C3");
    // The grouped rows are not table rows, so setBookmark on this set throws.
    auto snapshot = db->openRecordset("select cikkszám, count(*) as n from Cikkszám group by cikkszám");
    EXPECT_THROW(snapshot->setBookmark(b), DbError);
}

// A find moves to a matching row only when one exists. On a miss it sets noMatch and keeps the
// position.
TEST_F(RecordsetTest, FindingMovesOnlyOnAMatch)
{
    auto rs = db->openRecordset("Cikkszám");
    // The leading * with no trailing one makes "*m8" match names ending in M8, regardless of case:
    // C1 Csavar M8 and C3 anya M8.
    const Criteria m8{{"megnevezés", Compare::Like, Value("*m8")}};
    EXPECT_TRUE(rs->findFirst(m8));
    EXPECT_EQ(rs->value("cikkszám").asText(), "C1");
    EXPECT_TRUE(rs->findNext(m8));
    EXPECT_EQ(rs->value("cikkszám").asText(), "C3");
    // No match follows C3, so the find fails, noMatch is set, and C3 stays current.
    EXPECT_FALSE(rs->findNext(m8));
    EXPECT_TRUE(rs->noMatch());
    EXPECT_EQ(rs->value("cikkszám").asText(), "C3");   // the position is kept
    EXPECT_TRUE(rs->findPrevious(m8));
    EXPECT_EQ(rs->value("cikkszám").asText(), "C1");
    // Quantities are 10, 3, 7 and 1. Searching backward from the end for one above 2 finds C3 (7)
    // first.
    EXPECT_TRUE(rs->findLast({{"MENNYISEG", Compare::Greater, Value(2)}}));
    EXPECT_EQ(rs->value("cikkszám").asText(), "C3");
    // Hungarian letters in either case; a typed search text is matched literally.
    EXPECT_TRUE(rs->findFirst({{"megnevezés", Compare::Like, Value(QString::fromUtf8("é*"))}}));
    EXPECT_EQ(rs->value("cikkszám").asText(), "C2");
    // An Equal comparison ignores case too: the upper-case text finds C4, Őrölt kávé.
    EXPECT_TRUE(rs->findFirst({{"megnevezés", Compare::Equal, Value(QString::fromUtf8("ŐRÖLT KÁVÉ"))}}));
    EXPECT_EQ(rs->value("cikkszám").asText(), "C4");
    // Each typed text is searched as written, as the prefix of a Like. No name starts with any of
    // them, so any hit would mean a character acted as a pattern or as SQL.
    for (const char* typed : {"'", "\"", "%", "[", "x' or '1'='1", "[a-z]*"})
        EXPECT_FALSE(rs->findFirst({{"megnevezés", Compare::Like, Value(QString::fromUtf8(typed) + "*")}})) << typed;
    // The same on a read-only snapshot.
    auto snap = db->openRecordset("select megnevezés, MENNYISEG * 2 as dupla from Cikkszám");
    // The computed column dupla makes this set read-only, and finds still work on it.
    ASSERT_FALSE(snap->updatable());
    EXPECT_TRUE(snap->findFirst({{"megnevezés", Compare::Like, Value(QString::fromUtf8("ő*"))}}));
    // Őrölt kávé has quantity 1, so dupla is 2.0.
    EXPECT_DOUBLE_EQ(snap->value("dupla").asDouble(), 2.0);
    // edit is refused on a set that cannot be updated.
    EXPECT_THROW(snap->edit(), DbError);
}

// sortBy, setSort and requery reread the rows in the order last asked for. A requery with new SQL
// and parameters replaces the set.
TEST_F(RecordsetTest, SortAndRequeryReopenTheRows)
{
    auto rs = db->openRecordset("Cikkszám");
    rs->sortBy("megnevezés");
    EXPECT_EQ(names(*rs), (QStringList{"anya M8", "Csavar M8", "Éjjeli lámpa", "Őrölt kávé"}));
    rs->sortBy("megnevezés", true);
    EXPECT_EQ(names(*rs).first(), QString::fromUtf8("Őrölt kávé"));
    // By quantity ascending, C4 (quantity 1) comes first.
    rs->sortBy("MENNYISEG");
    EXPECT_EQ(rs->value("cikkszám").asText(), "C4");
    rs->requery();   // the same rows again, in the order last asked for
    EXPECT_EQ(rs->value("cikkszám").asText(), "C4");
    // Quantities above 5 are C1 (10) and C3 (7). Ordered by cikkszám, that gives 2 rows with C1
    // first.
    rs->requery("select * from Cikkszám where MENNYISEG > ? order by cikkszám", {Value(5)});
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(rs->value("cikkszám").asText(), "C1");
    // Rows another workstation adds appear at the requery.
    Database::openIsolated(db->path())->execute("INSERT INTO Cikkszám (cikkszám, MENNYISEG) VALUES ('C9', 99)");
    // The row added elsewhere is not in the set until it is reread, so the count stays 2.
    EXPECT_EQ(rs->recordCount(), 2);
    rs->requery();
    // C9 has quantity 99, so it matches the filter and the count becomes 3.
    EXPECT_EQ(rs->recordCount(), 3);

    // A read-only set can be reordered too. C9 (quantity 99) is outside this filter.
    auto snap = db->openRecordset("select megnevezés, MENNYISEG from Cikkszám where MENNYISEG < 50");
    snap->sortBy("megnevezés");
    EXPECT_EQ(snap->value(0).asText(), "anya M8");
    // setSort takes an order text. Quantity descending puts Csavar M8 (10) first.
    snap->setSort("MENNYISEG DESC");
    EXPECT_EQ(snap->value(0).asText(), "Csavar M8");
    snap->sortBy("megnevezés", true);
    // The requery keeps the descending megnevezés order last set, so Őrölt kávé leads.
    snap->requery();
    EXPECT_EQ(snap->value(0).asText(), QString::fromUtf8("Őrölt kávé"));
}

// Finds in both directions, matchingRows and matchFrom must agree with a plain scan of the set, in
// every order the set can have.
TEST_F(RecordsetTest, FindsContinueFromTheCurrentRowInEveryOrder)
{
    // Enough rows that the ends of the set are read apart from its middle; repeated and Null
    // descriptions, so that ties are ordered by row and Nulls stand first or last.
    {
        // One recordset is reused for all 700 additions, and the transaction groups them.
        auto add = db->openRecordset("Cikkszám");
        db->transaction([&] {
            for (int i = 0; i < 700; ++i) {
                add->addNew();
                // Numbers are padded to three digits: 7 becomes T007.
                add->setValue("cikkszám", QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0')));
                // For example, i=7 gives "Zsák cikk 7" and i=3 gives "csavar cikk 3", while i=0,
                // 11, 22 … are left Null.
                if (i % 11 != 0) add->setValue("megnevezés", QStringLiteral("%1 cikk %2").arg(i % 3 ? "Zsák" : "csavar").arg(i % 37));
                add->setValue("MENNYISEG", double(i % 5));
                add->update();
            }
        });
    }
    const Criteria sevens{{"megnevezés", Compare::Like, Value("*7*")}};
    const Criteria nulls{{"megnevezés", Compare::IsNull, Value()}};
    for (const char* source : {"Cikkszám", "select * from Cikkszám order by megnevezés",
                               "select * from Cikkszám order by megnevezés desc", "select * from Cikkszám order by MENNYISEG, megnevezés"}) {
        for (const Criteria* c : {&sevens, &nulls}) {
            // A new set for each pair, so each find run starts from the set's opening position.
            auto rs = db->openRecordset(source);
            const int name = rs->fieldIndex("megnevezés");
            std::vector<int> expected;
            for (int i = 0; i < rs->recordCount(); ++i) {
                const Value v = rs->valueAt(i, name);
                // The expected positions come from the set's own order, so each source gets its
                // own list.
                if (c == &nulls ? v.isNull() : (!v.isNull() && v.asText().contains('7'))) expected.push_back(i);
            }
            // Both criteria match some rows in every order, so an empty result could not pass by
            // chance.
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(rs->matchingRows(*c), expected) << source;
            std::vector<int> forward, backward;
            for (bool found = rs->findFirst(*c); found; found = rs->findNext(*c)) forward.push_back(rs->absolutePosition());
            // Matches found backward are inserted at the front, so the list ends up in ascending
            // position order, like expected.
            for (bool found = rs->findLast(*c); found; found = rs->findPrevious(*c)) backward.insert(backward.begin(), rs->absolutePosition());
            EXPECT_EQ(forward, expected) << source;
            EXPECT_EQ(backward, expected) << source;
            // From a row in the middle, without moving.
            const int middle = rs->recordCount() / 2;
            // lower_bound gives the first expected position ≥ 352. matchFrom searching forward
            // counts the start row itself, and gives -1 when no match lies ahead.
            const auto after = std::lower_bound(expected.begin(), expected.end(), middle);
            EXPECT_EQ(rs->matchFrom(*c, middle, true), after == expected.end() ? -1 : *after) << source;
            // upper_bound minus one gives the last expected position ≤ 352, the backward answer
            // including the start row.
            const auto upTo = std::upper_bound(expected.begin(), expected.end(), middle);
            EXPECT_EQ(rs->matchFrom(*c, middle, false), upTo == expected.begin() ? -1 : *(upTo - 1)) << source;
        }
    }
}

// A plain table set of 1,004 rows keeps the rows it was opened with. The full read drops a row
// deleted elsewhere and keeps the rows added here.
TEST_F(RecordsetTest, ALargeTableOpensWithoutReadingEveryKeyAndKeepsItsRows)
{
    // 1,000 rows L0000..L0999 follow C1..C4 in table order, with quantities 0..999.
    db->transaction([&] {
        for (int i = 0; i < 1000; ++i)
            db->execute("INSERT INTO Cikkszám (cikkszám, MENNYISEG) VALUES (?, ?)",
                        {Value(QStringLiteral("L%1").arg(i, 4, 10, QLatin1Char('0'))), Value(double(i))});
    });
    auto rs = db->openRecordset("Cikkszám");
    EXPECT_EQ(rs->recordCount(), 1004);
    rs->moveLast();
    EXPECT_EQ(rs->value("cikkszám").asText(), "L0999");
    // The bookmark of L0999, at position 1003 while no row is missing.
    const Bookmark last = rs->bookmark();

    // Another workstation adds a row and deletes one: the set stays as it was opened until a
    // requery, apart from the deleted row, which is gone once the set is read in full.
    auto other = Database::openIsolated(db->path());
    other->execute("INSERT INTO Cikkszám (cikkszám) VALUES ('UJ')");
    other->execute("DELETE FROM Cikkszám WHERE cikkszám = 'L0500'");
    // Neither the insert nor the delete from the other connection changes the count yet.
    EXPECT_EQ(rs->recordCount(), 1004);
    rs->setAbsolutePosition(1);
    EXPECT_EQ(rs->value("cikkszám").asText(), "C2");
    // A row added here comes at the end of the set.
    rs->addNew();
    rs->setValue("cikkszám", QStringLiteral("SAJAT"));
    rs->update();
    // The row added here is counted at once: 1,004 + 1.
    EXPECT_EQ(rs->recordCount(), 1005);
    rs->setBookmark(last);
    EXPECT_EQ(rs->value("cikkszám").asText(), "L0999");
    // L0000 stands at position 4, so position 600 held L0596. Once L0500 is dropped, every later
    // row moves up one and L0597 is at 600.
    rs->setAbsolutePosition(600);
    EXPECT_EQ(rs->value("cikkszám").asText(), "L0597");   // a row in the middle reads the whole set
    // 1,005 minus the dropped L0500.
    EXPECT_EQ(rs->recordCount(), 1004);
    QStringList numbers;
    for (int i = 0; i < rs->recordCount(); ++i) numbers << rs->valueAt(i, 0).asText();
    EXPECT_FALSE(numbers.contains("L0500"));
    EXPECT_FALSE(numbers.contains("UJ"));
    EXPECT_EQ(numbers.last(), "SAJAT");
    EXPECT_EQ(numbers.mid(4, 3), (QStringList{"L0000", "L0001", "L0002"}));
    rs->setBookmark(last);
    // L0999 moved from 1003 to 1002 because L0500 was dropped, and SAJAT follows it at 1003.
    EXPECT_EQ(rs->absolutePosition(), 1002);
    rs->requery();
    // 4 + 999 remaining L rows + UJ + SAJAT = 1,005.
    EXPECT_EQ(rs->recordCount(), 1005);
}

// A sorted large set keeps its first rows as opened. Reading past them drops rows deleted
// elsewhere. Rows added elsewhere come with a requery.
TEST_F(RecordsetTest, ASortedLargeTableOpensWithItsFirstRowsAndKeepsItsOrder)
{
    // Descriptions in the opposite order of the rows, so that the sort is not the row order.
    db->transaction([&] {
        // Row i gets N(999 − i), so L0 carries N0999 and the descriptions run against the row
        // order.
        for (int i = 0; i < 1000; ++i)
            db->execute("INSERT INTO Cikkszám (cikkszám, megnevezés) VALUES (?, ?)",
                        {Value(QStringLiteral("L%1").arg(i)), Value(QStringLiteral("N%1").arg(999 - i, 4, 10, QLatin1Char('0')))});
    });
    auto rs = db->openRecordset("select * from Cikkszám order by megnevezés");
    const int name = rs->fieldIndex("megnevezés");
    EXPECT_EQ(rs->recordCount(), 1004);
    EXPECT_EQ(rs->valueAt(0, name).asText(), "anya M8");
    rs->setAbsolutePosition(2);
    // Position 2 in sort order is Éjjeli lámpa.
    const Bookmark eji = rs->bookmark();

    // Another workstation adds a row that sorts first and deletes one: the first rows stay as
    // they were opened; the deleted row is gone once the whole order is read; the added row
    // comes with a requery.
    auto other = Database::openIsolated(db->path());
    other->execute("INSERT INTO Cikkszám (cikkszám, megnevezés) VALUES ('UJ', 'AAA')");
    other->execute("DELETE FROM Cikkszám WHERE megnevezés = 'N0500'");
    EXPECT_EQ(rs->valueAt(0, name).asText(), "anya M8");
    // Sort order is anya M8, Csavar M8, Éjjeli lámpa, then N0000 at position 3.
    EXPECT_EQ(rs->valueAt(3, name).asText(), "N0000");
    EXPECT_EQ(rs->recordCount(), 1004);
    rs->addNew();
    rs->setValue("megnevezés", QStringLiteral("SAJAT"));
    rs->update();
    EXPECT_EQ(rs->recordCount(), 1005);
    rs->setAbsolutePosition(600);   // beyond the first rows: the whole order is read
    // N0000 is at 3, so 600 held N0597. With N0500 dropped, N0598 moves up to 600.
    EXPECT_EQ(rs->value("megnevezés").asText(), "N0598");
    EXPECT_EQ(rs->recordCount(), 1004);
    QStringList all;
    for (int i = 0; i < rs->recordCount(); ++i) all << rs->valueAt(i, name).asText();
    EXPECT_EQ(all.mid(0, 4), (QStringList{"anya M8", "Csavar M8", "Éjjeli lámpa", "N0000"}));
    // N0000..N0499 fill 3..502 and N0501..N0999 fill 503..1001. Then come Őrölt kávé and the
    // appended SAJAT.
    EXPECT_EQ(all.mid(1001), (QStringList{"N0999", "Őrölt kávé", "SAJAT"}));
    EXPECT_FALSE(all.contains("N0500"));
    EXPECT_FALSE(all.contains("AAA"));
    rs->setBookmark(eji);
    EXPECT_EQ(rs->absolutePosition(), 2);
    rs->requery();
    EXPECT_EQ(rs->recordCount(), 1005);
    // After the requery, AAA is read and sorts first. SAJAT is now in its sorted place.
    EXPECT_EQ(rs->valueAt(0, name).asText(), "AAA");

    // A sorted set of few rows is whole from its opening.
    auto few = db->openRecordset("select * from Cikkszám where megnevezés like 'N000*' order by megnevezés desc");
    // Only N0000..N0009 start with N000, and they come in descending order.
    EXPECT_EQ(names(*few), (QStringList{"N0009", "N0008", "N0007", "N0006", "N0005", "N0004", "N0003", "N0002", "N0001", "N0000"}));
}

// Rows read as a group stay where the keys put them. A parameter in the filter holds when the set
// is read in full and when it is read in pieces.
TEST_F(RecordsetTest, RowsReadTogetherKeepTheirPlacesAndTheFilterIsBoundEverywhere)
{
    // 100 rows L000..L099: row i has description N(99 − i) and quantity i.
    db->transaction([&] {
        for (int i = 0; i < 100; ++i)
            db->execute("INSERT INTO Cikkszám (cikkszám, megnevezés, MENNYISEG) VALUES (?, ?, ?)",
                        {Value(QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0'))),
                         Value(QStringLiteral("N%1").arg(99 - i, 3, 10, QLatin1Char('0'))), Value(double(i))});
    });
    // A filter with a value, in row order and sorted: each row in its place, the count, the last.
    // (The descriptions run against the row order.)
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted);
        auto rs = db->openRecordset(QStringLiteral("select * from Cikkszám where MENNYISEG >= ? and cikkszám like 'L*'") +
                                        (sorted ? QStringLiteral(" order by megnevezés") : QString()),
                                    {Value(10.0)});
        // Quantity ≥ 10 leaves rows 10..99, that is 90 rows. The fixture rows fail the like 'L*'
        // test.
        ASSERT_EQ(rs->recordCount(), 90);
        // Column 2 is MENNYISEG. Unsorted, row r has 10 + r. Sorted by description, row i stands
        // at 99 − i, so row r has 99 − r.
        for (int r = 0; r < 90; ++r) EXPECT_EQ(rs->valueAt(r, 2).asDouble(), sorted ? double(99 - r) : double(10 + r)) << r;
        rs->moveLast();
        // The last row is L099 in row order. Sorted, the smallest quantity, L010, has the highest
        // description and comes last.
        EXPECT_EQ(rs->value("cikkszám").asText(), sorted ? "L010" : "L099");
    }

    // Another workstation deletes a row and changes another after the places of the rows were
    // read and before either row is looked at: read together, the deleted row keeps its place,
    // marked deleted, and the changed one shows the change.
    auto rs = db->openRecordset("select * from Cikkszám order by cikkszám");
    const int name = rs->fieldIndex("megnevezés");
    // Position 40 is L036 (C1..C4 come first), and L036 has description N063.
    EXPECT_EQ(rs->valueAt(40, name).asText(), "N063");
    auto other = Database::openIsolated(db->path());
    other->execute("DELETE FROM Cikkszám WHERE cikkszám = 'L070'");
    other->execute("UPDATE Cikkszám SET megnevezés = 'MÁS' WHERE cikkszám = 'L071'");
    // Position 71 is L067, whose description is N032.
    EXPECT_EQ(rs->valueAt(71, name).asText(), "N032");
    // Position 74 is L070, deleted elsewhere. It keeps its place and reads as Null.
    EXPECT_TRUE(rs->isDeletedAt(74));
    EXPECT_EQ(rs->valueAt(74, name), Value::null());
    // Position 75 is L071, which shows the other connection's new value.
    EXPECT_EQ(rs->valueAt(75, name).asText(), "MÁS");
    EXPECT_EQ(rs->valueAt(76, name).asText(), "N027");
    // Position 103 is the last row, L099, with description N000.
    EXPECT_EQ(rs->valueAt(103, name).asText(), "N000");
}

namespace {

// 1,000 rows whose descriptions sort against their row order, after the fixture's four.
void addDescending(Database& db)
{
    // The same 1,000 rows as in ASortedLargeTableOpensWithItsFirstRowsAndKeepsItsOrder: L(i) with
    // N(999 − i).
    db.transaction([&] {
        for (int i = 0; i < 1000; ++i)
            db.execute("INSERT INTO Cikkszám (cikkszám, megnevezés) VALUES (?, ?)",
                       {Value(QStringLiteral("L%1").arg(i)), Value(QStringLiteral("N%1").arg(999 - i, 4, 10, QLatin1Char('0')))});
    });
}

} // namespace

// A sorted set of 1,004 rows runs no count statement while it is served from its first rows. The
// StatementLog counts the statements that contain "count(".
TEST_F(RecordsetTest, ASortedLargeSetCountsItsRowsOnlyWhenAPositionBeyondItsFirstRowsNeedsIt)
{
    addDescending(*db);
    test_access::StatementLog log(*db);
    auto rs = db->openRecordset("select * from Cikkszám order by megnevezés");
    const int name = rs->fieldIndex("megnevezés");
    EXPECT_FALSE(rs->recordCountKnown());

    // Within the first rows nothing is counted: values, bof/eof, positions, moving on.
    EXPECT_FALSE(rs->bof());
    EXPECT_FALSE(rs->eof());
    EXPECT_EQ(rs->value(name).asText(), "anya M8");
    // N0000 is at position 3, so position 255 is N0252.
    EXPECT_EQ(rs->valueAt(255, name).asText(), "N0252");
    rs->setAbsolutePosition(250);
    for (int i = 0; i < 5; ++i) rs->moveNext();
    EXPECT_EQ(rs->absolutePosition(), 255);
    EXPECT_TRUE(rs->hasCurrent());
    // No count has run through position 255, and asking for 257 rows already gives 257.
    EXPECT_EQ(rs->rowsAtLeast(257), 257);
    EXPECT_TRUE(log.containing("count(").isEmpty()) << log.statements().join('\n').toStdString();

    // A grid asking for more rows than are known counts no further than it asks.
    EXPECT_EQ(rs->rowsAtLeast(600), 600);
    EXPECT_EQ(log.containing("count(").size(), 1);
    EXPECT_FALSE(rs->recordCountKnown());

    // One row further the whole order is read, and with it the count.
    rs->moveNext();
    EXPECT_TRUE(rs->hasCurrent());
    EXPECT_EQ(rs->value(name).asText(), "N0253");
    EXPECT_TRUE(rs->recordCountKnown());
    EXPECT_EQ(log.containing("count(").size(), 1) << "no count of its own";
    EXPECT_EQ(rs->recordCount(), 1004);
    rs->moveLast();
    EXPECT_EQ(rs->absolutePosition(), 1003);
    EXPECT_EQ(rs->value(name).asText(), QString::fromUtf8("Őrölt kávé"));
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    // Asking for more rows than exist returns the full count, 1004.
    EXPECT_EQ(rs->rowsAtLeast(5000), 1004);
}

// A count made late counts only the rows the set was opened on that still exist. Rows added
// elsewhere come with a requery.
TEST_F(RecordsetTest, ASortedLargeSetCountedLateCountsTheRowsItWasOpenedOnThatAreStillThere)
{
    addDescending(*db);
    auto rs = db->openRecordset("select * from Cikkszám order by megnevezés");
    const int name = rs->fieldIndex("megnevezés");
    auto other = Database::openIsolated(db->path());
    other->execute("INSERT INTO Cikkszám (cikkszám, megnevezés) VALUES ('UJ', 'AAA')");
    other->execute("DELETE FROM Cikkszám WHERE megnevezés = 'N0500'");

    EXPECT_EQ(rs->value(name).asText(), "anya M8") << "the added row comes with a requery";
    // 1,004 opened rows minus the N0500 deleted elsewhere gives 1,003. AAA is not counted.
    EXPECT_EQ(rs->recordCount(), 1003);
    rs->moveLast();
    EXPECT_EQ(rs->value(name).asText(), QString::fromUtf8("Őrölt kávé"));
    EXPECT_EQ(rs->absolutePosition(), 1002);
    QStringList all;
    for (int i = 0; i < rs->recordCount(); ++i) all << rs->valueAt(i, name).asText();
    EXPECT_FALSE(all.contains("N0500"));
    EXPECT_FALSE(all.contains("AAA"));
    // N0499 stays at 502 and N0501 moves up into 503, where N0500 was.
    EXPECT_EQ(all.mid(502, 2), (QStringList{"N0499", "N0501"}));
    rs->requery();
    // 1,003 + AAA, and AAA sorts first.
    EXPECT_EQ(rs->recordCount(), 1004);
    EXPECT_EQ(rs->valueAt(0, name).asText(), "AAA");
}

// A filtered sorted set counts under its own filter and only the rows present when it was opened.
TEST_F(RecordsetTest, AFilteredSortedSetCountsUnderItsFilter)
{
    addDescending(*db);
    auto rs = db->openRecordset("select * from Cikkszám where megnevezés like 'N*' order by megnevezés desc");
    const int name = rs->fieldIndex("megnevezés");
    // A matching row added elsewhere after the opening is not one of the set's rows.
    auto other = Database::openIsolated(db->path());
    // N5000 matches like 'N*' and would sort first in descending order, but it arrives after this
    // set was opened.
    other->execute("INSERT INTO Cikkszám (cikkszám, megnevezés) VALUES ('UJ', 'N5000')");
    EXPECT_FALSE(rs->recordCountKnown());
    EXPECT_EQ(rs->rowsAtLeast(300), 300);
    // Only 1,000 opened rows match, so asking for 2,000 returns 1000 and fixes the count.
    EXPECT_EQ(rs->rowsAtLeast(2000), 1000) << "fewer than asked: the count itself";
    EXPECT_TRUE(rs->recordCountKnown());
    EXPECT_EQ(rs->recordCount(), 1000);
    EXPECT_EQ(rs->value(name).asText(), "N0999");
    rs->moveLast();
    EXPECT_EQ(rs->value(name).asText(), "N0000");

    auto counted = db->openRecordset("select * from Cikkszám where megnevezés like 'N*' order by megnevezés desc");
    // A set opened after the insert counts N5000 as well and puts it first.
    EXPECT_EQ(counted->recordCount(), 1001);
    EXPECT_EQ(counted->valueAt(0, name).asText(), "N5000");
}

// rowsAtLeast returns the smaller of the ask and the row count, whether the set was whole, counted
// or grouped when opened.
TEST_F(RecordsetTest, RowsAtLeastIsTheSmallerOfTheCountAndTheAsk)
{
    // Only C1..C4 are below 'L', since every added cikkszám starts with L. That gives the 4 rows
    // in the first two cases.
    addDescending(*db);
    struct Case {
        const char* source;
        int ask, expected;
    } cases[] = {
        {"select * from Cikkszám where cikkszám < 'L' order by megnevezés", 2, 2},   // whole at opening
        {"select * from Cikkszám where cikkszám < 'L' order by megnevezés", 10, 4},
        {"Cikkszám", 600, 600},                                                    // counted at opening
        {"Cikkszám", 5000, 1004},
        {"select * from Cikkszám order by megnevezés", 0, 0},
        {"select count(*) as n from Cikkszám", 5, 1},                              // a snapshot
    };
    // Each case opens its own set, so nothing read by an earlier case is carried over.
    for (const Case& c : cases) {
        auto rs = db->openRecordset(c.source);
        EXPECT_EQ(rs->rowsAtLeast(c.ask), c.expected) << c.source << " " << c.ask;
    }
}

// A Like prefix find that narrows the search by a range on the megnevezés index must still select
// exactly the rows the Like selects on its own.
TEST_F(RecordsetTest, APrefixFindThroughTheDescriptionsRangeFindsTheRowsOfTheLikeAlone)
{
    // Descriptions that differ in letter case, accents and digraphs (also doubled: "ccs", "ddzs",
    // "ggy", "lly", "nny", "ssz", "tty", "zzs"), and Null ones, under an index of the column; the
    // Kelvin sign, which `like` takes for a "k" and the comparison does not.
    const QStringList pieces = {"cs", "ccs", "c", "dzs", "ddzs", "dz", "d", "gy", "ggy", "g", "ly", "lly", "l",
                                "ny", "nny", "n", "sz", "ssz", "s", "ty", "tty", "t", "zs", "zzs", "z", "a",
                                QString::fromUtf8("á"), "o", QString::fromUtf8("ö"), QString::fromUtf8("ő"), "y", " 1",
                                "k", QString(QChar(0x212A))};
    // Only non-Null names are collected, because they are the source of the prefix patterns.
    QStringList names;
    db->transaction([&] {
        int n = 0;
        for (const QString& a : pieces)
            for (const QString& b : pieces) {
                QString name = a + b;
                // Every third name is all upper case and the next has a capital first letter, so
                // each pair appears in several cases.
                if (n % 3 == 1) name = name.toUpper();
                else if (n % 3 == 2) name[0] = name[0].toUpper();
                // Every 41st row, starting at n = 0, gets Null instead of a name.
                const bool null = n % 41 == 0;
                db->execute(QString::fromUtf8("INSERT INTO Cikkszám (cikkszám, megnevezés) VALUES (?, ?)"),
                            {Value(QStringLiteral("P%1").arg(n++)), null ? Value() : Value(name)});
                if (!null) names << name;
            }
        // Descriptions whose prefixes end in a digit ("Csavar M9*"), among texts that go on with
        // further digits, letters, blanks and accented letters after it.
        for (int d = 0; d <= 9; ++d)
            for (const char* rest : {"", "0", "9", " x", "z", "\xC3\xB6"}) {
                // Odd digits are stored in upper case. With rest "0", d=3 gives "CSAVAR M30".
                const QString name = QString::fromUtf8("Csavar M%1%2").arg(d).arg(QString::fromUtf8(rest));
                db->execute(QString::fromUtf8("INSERT INTO Cikkszám (cikkszám, megnevezés) VALUES (?, ?)"),
                            {Value(QStringLiteral("P%1").arg(n++)), Value(d % 2 ? name.toUpper() : name)});
            }
    });
    // The index is created through the raw handle so that a range over megnevezés can use it.
    sqlite3* raw = test_access::handle(*db);
    ASSERT_EQ(sqlite3_exec(raw, "CREATE INDEX megnevezes ON \"Cikkszám\" (\"megnevezés\")", nullptr, nullptr, nullptr), SQLITE_OK);

    QStringList patterns = {"*", "cs", "CCS", QString::fromUtf8("Ő*"), QString::fromUtf8("ö*"), "?s*", "cs?*", "d*z*"};
    // Every 19th name gives all of its prefixes, as typed and in lower case, each followed by *.
    for (int i = 0; i < names.size(); i += 19)
        for (int len = 1; len <= names[i].size(); ++len) {
            patterns << names[i].left(len) + '*';
            patterns << names[i].left(len).toLower() + '*';
        }
    for (int d = 0; d <= 9; ++d) patterns << QStringLiteral("Csavar M%1*").arg(d) << QStringLiteral("csavar m%1*").arg(d);
    // Prefixes shared by several names appear only once.
    patterns.removeDuplicates();

    // The rows the `like` alone selects: the form the find had before it used the range.
    sqlite3_stmt* likeAlone = nullptr;
    // Prepared on the same handle as the engine, so this LIKE behaves as the engine's connection
    // does.
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT \"cikkszám\" FROM \"Cikkszám\" WHERE \"megnevezés\" LIKE ?", -1, &likeAlone, nullptr), SQLITE_OK);
    test_access::StatementLog log(*db);
    for (const char* source : {"Cikkszám", "select * from Cikkszám order by megnevezés", "select * from Cikkszám order by megnevezés desc"}) {
        auto rs = db->openRecordset(source);
        const int number = rs->fieldIndex("cikkszám");
        for (const QString& pattern : patterns) {
            const QByteArray p = pattern.toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so the binding does not depend on p
            // after this iteration.
            sqlite3_bind_text(likeAlone, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
            QSet<QString> selected;
            while (sqlite3_step(likeAlone) == SQLITE_ROW)
                selected.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(likeAlone, 0))));
            // Reset lets the same statement run again with the next pattern.
            sqlite3_reset(likeAlone);
            std::vector<int> expected;
            // The selected cikkszám values are turned into positions in this set, so expected
            // follows the set's order.
            for (int i = 0; i < rs->recordCount(); ++i)
                if (selected.contains(rs->valueAt(i, number).asText())) expected.push_back(i);

            const Criteria c{{"megnevezés", Compare::Like, Value(pattern)}};
            EXPECT_EQ(rs->matchingRows(c), expected) << source << " " << pattern.toStdString();
            std::vector<int> found;
            // findFirst/findNext must reach the same rows, in position order, as matchingRows.
            for (bool hit = rs->findFirst(c); hit; hit = rs->findNext(c)) found.push_back(rs->absolutePosition());
            EXPECT_EQ(found, expected) << source << " " << pattern.toStdString();
        }
    }
    sqlite3_finalize(likeAlone);
    // The finds went through the range, not around it.
    EXPECT_FALSE(log.containing("COLLATE HU >=").isEmpty());
}

// Grouping by megnevezés through a table scan must give the same groups, in the same order and
// with exactly the same sums, as SQLite walking the index.
TEST_F(RecordsetTest, AWholeGroupingReadByTableScanGivesTheGroupsOfTheIndexOrder)
{
    // Descriptions one group holds in several spellings (letter case), accents and digraphs
    // that only the Hungarian comparison orders, Nulls, and quantities whose sums depend on the
    // order they are added in.
    const QStringList words = {"Csavar", "CSAVAR", "csavar", "Cukor", "ccs", "cz", QString::fromUtf8("Őrölt"),
                               QString::fromUtf8("örölt"), "Orolt", "Dzsungel", "ddzs", "dz", "Gyuru", "ggy",
                               "Lyuk", "lly", "Nyak", "nny", "Szeg", "ssz", "Tyuk", "tty", QString::fromUtf8("Zsák"),
                               "zzs", QString::fromUtf8("ábécé"), "abece"};
    db->transaction([&] {
        // 7 and 26 share no factor, so (i × 7) % 26 cycles through all 26 words. Every 29th row is
        // Null.
        for (int i = 0; i < 3000; ++i)
            db->execute(QString::fromUtf8("INSERT INTO Cikkszám (cikkszám, megnevezés, MENNYISEG) VALUES (?, ?, ?)"),
                        {Value(QStringLiteral("G%1").arg(i)), i % 29 == 0 ? Value() : Value(words[(i * 7) % words.size()]),
                         Value(0.1 * (i % 13) + 1e-3 * i)});
    });
    sqlite3* raw = test_access::handle(*db);
    // Created after the rows are inserted and before the reference query, so that query can group
    // through the index.
    ASSERT_EQ(sqlite3_exec(raw, "CREATE INDEX megnevezes ON \"Cikkszám\" (\"megnevezés\")", nullptr, nullptr, nullptr), SQLITE_OK);

    const QString statement = QString::fromUtf8("select megnevezés, sum(MENNYISEG) as m, count(*) as n from Cikkszám group by megnevezés");
    // The rows as the statement gives them through the index, each value in full.
    using Group = std::tuple<QString, double, int>;
    std::vector<Group> throughIndex;
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT \"megnevezés\", sum(MENNYISEG), count(*) FROM \"Cikkszám\" GROUP BY \"megnevezés\"",
                                 -1, &st, nullptr), SQLITE_OK);
    // Sums are compared as exact doubles, so the scan must add each group's rows in the same order
    // as the index walk.
    while (sqlite3_step(st) == SQLITE_ROW)
        throughIndex.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                                  sqlite3_column_double(st, 1), sqlite3_column_int(st, 2));
    sqlite3_finalize(st);

    test_access::StatementLog log(*db);
    auto rs = db->openRecordset(statement);
    std::vector<Group> byScan;
    for (int i = 0; i < rs->recordCount(); ++i)
        byScan.emplace_back(rs->valueAt(i, 0).asText(), rs->valueAt(i, 1).asDouble(), int(rs->valueAt(i, 2).asDouble()));
    EXPECT_EQ(byScan, throughIndex);
    // Exactly one logged statement bypasses the index with NOT INDEXED, so the set was read by
    // scan.
    EXPECT_EQ(log.containing("NOT INDEXED").size(), 1);
}
