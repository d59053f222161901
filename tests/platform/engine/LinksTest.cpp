// Attached tables: a definition in one file that reads a table of another file; rows copied from another file.
#include "Database.h"
#include "EngineTestAccess.h"
#include "Recordset.h"
#include "support/TempFolder.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

using namespace engine;

namespace {
// Fixture with two files in one temporary folder: betarol.mdb holds the article C1 with a stock of
// 4, and vixrakt.kmx holds BEVET, whose column Cikkszám has the same name as the table the tests
// link.
class Links : public ::testing::Test {
protected:
    void SetUp() override
    {
        master = Database::create(folder.file("betarol.mdb"));
        master->createTable("Cikkszám", {{"cikkszám", FieldType::Text, 30}, {"MENNYISEG", FieldType::Double}});
        master->execute("INSERT INTO Cikkszám (cikkszám, MENNYISEG) VALUES ('C1', 4)");
        main = Database::create(folder.file("vixrakt.kmx"));
        main->createTable("BEVET", {{"Cikkszám", FieldType::Text, 30}, {"MENNYISEG", FieldType::Double}});
    }
    // The connect string is ";DATABASE=" followed by the source's full path; the tests compare the
    // stored definition with it character for character.
    QString connect() const { return ";DATABASE=" + master->path(); }
    TempFolder folder;
    std::shared_ptr<Database> master, main;
};
} // namespace

TEST_F(Links, ALinkReadsAndWritesTheSourceTable)
{
    main->createLink("Cikkszám", "Cikkszám", connect());
    // Looked up in small letters although the link was made as "Cikkszám", so a table definition
    // is found in any letter case.
    auto def = main->tableDef("cikkszám");
    ASSERT_TRUE(def);
    EXPECT_TRUE(def->isLink());
    EXPECT_EQ(def->connect, connect());
    EXPECT_EQ(def->fields.size(), 2u);
    // C1's stock of 4 passes the filter, so the recordset stands on that row when it is edited; 9
    // is then read back from the master file itself.
    auto rs = main->openRecordset("select * from Cikkszám where MENNYISEG > 0");
    ASSERT_TRUE(rs->updatable());
    rs->edit();
    rs->setValue("MENNYISEG", 9);
    rs->update();
    EXPECT_DOUBLE_EQ(master->scalar("select MENNYISEG from Cikkszám").asDouble(), 9.0);
    // A table named like a link's column stays a column in a statement.
    main->execute("INSERT INTO BEVET (Cikkszám, MENNYISEG) VALUES ('C1', 2)");
    // b.Cikkszám has to resolve to BEVET's column and not to the linked table of the same name;
    // exactly one pair of rows matches 'C1'.
    EXPECT_EQ(main->scalar("select count(*) from BEVET b, Cikkszám c where b.Cikkszám = c.cikkszám").asInt(), 1);
    // The maintenance tool lists it with its source.
    int links = 0;
    // isLink() adds 1 per linked definition; only the link made above counts, and the plain table
    // BEVET does not.
    for (const TableInfo& t : main->tableDefs()) links += t.isLink();
    EXPECT_EQ(links, 1);
}

TEST_F(Links, AMissingSourceIsRefusedAndLeavesTheDefinitionsAsTheyWere)
{
    main->createLink("Cikkszám", "Cikkszám", connect());
    // Four refusals in turn: kitarol.mdb was never made, master has no Bettorzs table, CIKKSZÁM
    // differs from the existing link only in letter case, and BEVET is a table of the file itself.
    EXPECT_THROW(main->createLink("Címzett", "Címzett", ";DATABASE=" + folder.file("kitarol.mdb")), DbError);
    EXPECT_THROW(main->createLink("Bettorzs", "Bettorzs", connect()), DbError);
    EXPECT_THROW(main->createLink("CIKKSZÁM", "Cikkszám", connect()), DbError);   // exists already
    EXPECT_THROW(main->createLink("BEVET", "Cikkszám", connect()), DbError);      // a table of the file
    EXPECT_FALSE(main->hasTable("Címzett"));
    EXPECT_TRUE(main->hasTable("Cikkszám"));
    // Deleting the link removes only the definition in main; the source table in master stays.
    main->deleteTableDef("cikkszám");
    EXPECT_FALSE(main->hasTable("Cikkszám"));
    EXPECT_TRUE(master->hasTable("Cikkszám"));
}

TEST_F(Links, NoCharacterOfTheSourceFoldersNameChangesWhichFileIsRead)
{
    // Each folder name holds characters of the connect syntax (';', '=', '[', ']', quotes,
    // spaces). Each source stores its own folder name, so the value read back shows which file was
    // read.
    const QStringList folders = {QString::fromUtf8("raktár;2024 [O'Brien]"), "x;DATABASE=y", " szóköz = ;", "a'b[c]"};
    for (const QString& name : folders) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(QDir(folder.path()).mkpath(name));
        const QString path = QDir(folder.path()).filePath(name + "/betarol.mdb");
        auto source = Database::create(path);
        source->createTable("Bettorzs", {{"UzNev", FieldType::Text, 60}});
        source->execute("INSERT INTO Bettorzs (UzNev) VALUES (?)", {Value(name)});
        // replace=true re-points the same link name on every pass instead of refusing it as
        // already existing.
        main->createLink("Bettorzs", "Bettorzs", ";DATABASE=" + path, /*replace=*/true);
        EXPECT_EQ(main->tableDef("Bettorzs")->connect, ";DATABASE=" + path);
        EXPECT_EQ(main->scalar("SELECT UzNev FROM Bettorzs").asText(), name);
    }
}

TEST_F(Links, AStatementThroughALinkReadsTheFileAnotherWorkstationMovedTheLinkTo)
{
    ASSERT_TRUE(QDir(folder.path()).mkpath("masik"));
    auto moved = Database::create(QDir(folder.path()).filePath("masik/betarol.mdb"));
    moved->createTable("Cikkszám", {{"cikkszám", FieldType::Text, 30}, {"MENNYISEG", FieldType::Double}});
    moved->execute("INSERT INTO Cikkszám (cikkszám, MENNYISEG) VALUES ('C2', 7)");
    main->createLink("Cikkszám", "Cikkszám", connect());
    const QString sql = "SELECT cikkszám FROM Cikkszám WHERE MENNYISEG > ?";
    // Before the move, both the scalar and the recordset read C1 from master, whose stock of 4 is
    // above 0.
    EXPECT_EQ(main->scalar(sql, {Value(0)}).asText(), "C1");
    EXPECT_EQ(main->openRecordset(sql, {Value(0)})->value("cikkszám").asText(), "C1");

    // Another workstation's connection points the link at the other file; this one reads the
    // same statements again.
    Database::openIsolated(main->path())->createLink("Cikkszám", "Cikkszám", ";DATABASE=" + moved->path(), /*replace=*/true);
    // The same statement text on this connection has to follow the definition that another
    // connection replaced, and read C2 from masik/betarol.mdb.
    EXPECT_EQ(main->scalar(sql, {Value(0)}).asText(), "C2");
    EXPECT_EQ(main->openRecordset(sql, {Value(0)})->value("cikkszám").asText(), "C2");
}

TEST_F(Links, ALongCopyFromAnotherFileGivesItsCallerAMomentNowAndThenUntilItEnds)
{
    // Twenty thousand rows, copied in one statement.
    ASSERT_EQ(sqlite3_exec(test_access::handle(*master),
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                           "INSERT INTO [Cikkszám] ([cikkszám], MENNYISEG) SELECT 'D' || i, i FROM n",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Másolat has the same two columns as the source, so the mapping below is name to name.
    main->createTable("Másolat", {{"cikkszám", FieldType::Text, 30}, {"MENNYISEG", FieldType::Double}});
    int moments = 0;
    const std::function<void()> moment = [&] { ++moments; };
    // The result is 20001: master's own C1 plus the 20000 rows 'D1'…'D20000' inserted above;
    // moment has to be called at least twice while the copy runs.
    const qint64 copied =
        main->copyRows(master->path(), "Cikkszám", "Másolat", {{"cikkszám", "cikkszám"}, {"MENNYISEG", "MENNYISEG"}}, moment);
    EXPECT_EQ(copied, 20001);
    EXPECT_EQ(main->scalar("select count(*) from Másolat").asInt(), 20001);
    EXPECT_GE(moments, 2);
    // Once the copy has ended, the statements that follow give no moment to a caller long gone.
    const int after = moments;
    main->execute("DELETE FROM Másolat WHERE MENNYISEG >= 0");
    EXPECT_EQ(main->scalar("select count(*) from Másolat").asInt(), 0);
    EXPECT_EQ(moments, after);
}
