// Statements in the original dialect give the rows the original engine gave.
#include "Database.h"
#include "Recordset.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Creates proba.mdb with a Cikkszám table whose column names include accented letters, a blank and
// a name made only of digits.
class JetSql : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = Database::create(folder.file("proba.mdb"));
        db->createTable("Cikkszám", {{"cikkszám", FieldType::Text, 30},
                                     {"megnevezés", FieldType::Text, 100},
                                     {"MENNYISEG", FieldType::Double},
                                     {"BeépülöAnyag", FieldType::YesNo},
                                     {"Tarifális megnevezés", FieldType::Text, 255},
                                     {"100", FieldType::Double},
                                     {"BEDATUM", FieldType::DateTime}});
        auto rs = db->openRecordset("Cikkszám");
        struct Row { const char* no; const char* name; double qty; bool built; const char* tariff; const char* date; };
        // A2 has a Null tariff text and A3 a date with a time of day, which the statement cases
        // rely on.
        const Row rows[] = {{"A1", "Csavar M8", 10, true, "csavar", "2013-03-20"},
                            {"A2", "Anya M8", 5, false, nullptr, "2013-03-21"},
                            {"A3", "Őrölt kávé", 2, true, "kávé", "2013-03-22 10:30:00"}};
        for (const Row& r : rows) {
            rs->addNew();
            rs->setValue("cikkszám", QString::fromUtf8(r.no));
            rs->setValue("megnevezés", QString::fromUtf8(r.name));
            rs->setValue("MENNYISEG", r.qty);
            rs->setValue("BeépülöAnyag", r.built);
            rs->setValue("Tarifális megnevezés", r.tariff ? Value(QString::fromUtf8(r.tariff)) : Value::null());
            // Column "100" holds twice the quantity, so A1 reads 20.
            rs->setValue("100", r.qty * 2);
            // The blank is turned into "T" so Qt::ISODate parses "2013-03-22 10:30:00" with its
            // time.
            rs->setValue("BEDATUM", Value(QDateTime::fromString(QString::fromUtf8(r.date).replace(' ', 'T'), Qt::ISODate)));
            rs->update();
        }
    }
    // Reads one field of every row as text, in the order the statement returns them.
    QStringList column(const QString& sql, int field = 0, const Params& p = {})
    {
        auto rs = db->openRecordset(sql, p);
        QStringList out;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) out << rs->value(field).asText();
        return out;
    }
    TempFolder folder;
    std::shared_ptr<Database> db;
};

} // namespace

TEST_F(JetSql, StatementsGiveTheRowsOfTheOriginalEngine)
{
    struct Case { const char* sql; QStringList rows; };
    // For the dates: A2 stands at midnight of 21 March, so it meets >= #03/21/2013#, while A3 at
    // 10:30 on 22 March fails < #03/22/2013#.
    const Case cases[] = {
        // & joins a Null as an empty text
        {"select cikkszám & ' ' & [Tarifális megnevezés] & '.' as t from Cikkszám order by cikkszám", {"A1 csavar.", "A2 .", "A3 kávé."}},
        // #MM/DD/YYYY# dates, month first; a time part counts on the same day
        {"select cikkszám from Cikkszám where BEDATUM >= #03/21/2013# order by cikkszám", {"A2", "A3"}},
        {"select cikkszám from Cikkszám where BEDATUM < #03/22/2013# order by cikkszám", {"A1", "A2"}},
        // True/False against a yes/no column
        {"select * from Cikkszám where  BeépülöAnyag = True order by cikkszám", {"A1", "A3"}},
        {"select * from Cikkszám where BeépülöAnyag = false", {"A2"}},
        // IIF and ISNULL over an empty sum
        {"SELECT IIF(isnull(SUM(MENNYISEG)),0,SUM(MENNYISEG)) FROM Cikkszám WHERE cikkszám = 'nincs'", {"0"}},
        // Top N
        {"SELECT Top 1 cikkszám FROM Cikkszám ORDER BY MENNYISEG", {"A3"}},
        {"SELECT cikkszám, (SELECT Top 1 megnevezés FROM Cikkszám ORDER BY megnevezés) AS elso FROM Cikkszám WHERE cikkszám='A1'", {"A1"}},
        // double-quoted texts, bracketed names, a column named by digits
        {"select cikkszám from Cikkszám where megnevezés = \"Anya M8\"", {"A2"}},
        {"select [100] from Cikkszám where [cikkszám] = 'A1'", {"20"}},
        // names in another letter case, Hungarian letters included
        {"select CIKKSZÁM from CIKKSZÁM where MEGNEVEZÉS = 'őrölt KÁVÉ'", {"A3"}},
        // like with the original wildcards, letter case ignored
        {"select cikkszám from Cikkszám where megnevezés like 'ő*'", {"A3"}},
        {"select cikkszám from Cikkszám where megnevezés like '*m8' order by cikkszám", {"A1", "A2"}},
        // FIRST and LAST of a group
        {"select first(cikkszám), last(cikkszám) from Cikkszám", {"A1"}},
        // Hungarian order
        {"select megnevezés from Cikkszám order by megnevezés", {"Anya M8", "Csavar M8", "Őrölt kávé"}},
    };
    // Each case checks the first column of every returned row.
    for (const Case& c : cases) EXPECT_EQ(column(QString::fromUtf8(c.sql)), c.rows) << c.sql;
    // The second column of the same statement: with no order given, LAST returns A3 while FIRST
    // returns A1.
    EXPECT_EQ(column("select first(cikkszám), last(cikkszám) from Cikkszám", 1), QStringList{"A3"});
}

TEST_F(JetSql, ValuesAreBoundNeverSpliced)
{
    // A value full of quotes and brackets is only a value.
    const QString nasty = QStringLiteral("x' OR '1'='1 [\"] %");
    // Before the update no name equals the text, so the quotes must not turn the condition into
    // one every row meets.
    EXPECT_TRUE(column("select cikkszám from Cikkszám where megnevezés = ?", 0, {Value(nasty)}).isEmpty());
    // One row changes, A2, and the table still has three rows afterwards.
    EXPECT_EQ(db->execute("UPDATE Cikkszám SET megnevezés = ? WHERE cikkszám = ?", {Value(nasty), Value("A2")}), 1);
    EXPECT_EQ(column("select cikkszám from Cikkszám where megnevezés = ?", 0, {Value(nasty)}), QStringList{"A2"});
    EXPECT_EQ(db->recordCount("Cikkszám"), 3);
}

TEST_F(JetSql, DeleteStarAndDateFunction)
{
    // DELETE * removes only the row the condition names.
    EXPECT_EQ(db->execute("DELETE * FROM Cikkszám WHERE cikkszám = 'A1'"), 1);
    EXPECT_EQ(db->recordCount("Cikkszám"), 2);
    // Date() is today's date, so the row set to it matches the same call and reads back as today.
    db->execute("UPDATE Cikkszám SET BEDATUM = Date() WHERE cikkszám = 'A2'");
    EXPECT_EQ(column("select cikkszám from Cikkszám where BEDATUM = Date()"), QStringList{"A2"});
    auto rs = db->openRecordset("select BEDATUM from Cikkszám where cikkszám = 'A2'");
    EXPECT_EQ(rs->value(0).asDateTime().date(), QDate::currentDate());
}

TEST_F(JetSql, TableOfAnotherFileByPath)
{
    // A second file, masik.kmx, whose BEVET holds one name also found in Cikkszám.
    auto other = Database::create(folder.file("masik.kmx"));
    other->createTable("BEVET", {{"MEGNEVEZES", FieldType::Text, 100}});
    other->execute("INSERT INTO BEVET (MEGNEVEZES) VALUES ('Anya M8')");
    // A `]` of the folder's name is doubled inside the brackets.
    const QString sql = QStringLiteral("select count(*) from [%1].[BEVET] b, Cikkszám c where b.MEGNEVEZES = c.megnevezés")
                            .arg(QString(other->path()).replace(u']', QStringLiteral("]]")));
    // The join finds A2's name "Anya M8" once.
    EXPECT_EQ(db->scalar(sql).asInt(), 1);
}
