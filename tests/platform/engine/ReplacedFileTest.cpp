// A database file renamed over or removed while a workstation has it open: the workstation
// stops using it with a message, and neither reads nor writes the old file, nor touches the new
// file or its journal.
#include "Database.h"
#include "Recordset.h"
#include "platform/engine/WarehousePeer.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QThread>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <tuple>

using namespace engine;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

void run(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
}

// A file with table T as another program writes it.
void makeFile(const QString& path, const char* rows)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    run(db, "CREATE TABLE T (x TEXT)");
    run(db, rows);
    sqlite3_close(db);
}

// What a workstation killed in the middle of a change on the file at path leaves: the file with
// some of the change written and the journal that rolls it back. Returns the two.
std::pair<QByteArray, QByteArray> leftMidChange(const QString& path)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // A small page cache makes SQLite write changed pages into the file before the commit.
    run(db, "PRAGMA cache_size = 2; BEGIN; UPDATE T SET x = upper(x) || x");
    std::pair<QByteArray, QByteArray> left{bytesOf(path), bytesOf(path + "-journal")};
    run(db, "ROLLBACK");
    sqlite3_close(db);
    return left;
}

} // namespace

TEST(ReplacedFile, AWorkstationHoldingAFileThatIsReplacedOrRemovedStopsWithAMessageAndTouchesNothing)
{
    struct Case {
        const char* name;
        bool renamedOver;
    };
    for (const Case c : {Case{"renamed over by a new file with a journal beside it", true}, Case{"removed", false}}) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString path = folder.file("vixrakt.kmx");
        makeFile(path, "INSERT INTO T VALUES ('old')");
        WarehousePeer workstation({"replaced", path});
        ASSERT_EQ(workstation.line(), "READY");

        QByteArray newFile, newJournal;
        if (c.renamedOver) {
            const QString fresh = folder.file("uj.kmx");
            makeFile(fresh, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                            "INSERT INTO T SELECT 'new row ' || i FROM n");
            std::tie(newFile, newJournal) = leftMidChange(fresh);
            ASSERT_NE(newJournal.left(1), QByteArray(1, 0)) << "a journal SQLite would roll back";
            writeBytes(fresh, newFile);
            writeBytes(path + "-journal", newJournal);
            ASSERT_EQ(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
        } else {
            ASSERT_TRUE(QFile::remove(path));
        }
        // A read that begins within a millisecond of the last look at the path is answered as the
        // file stood then (nothing writes a replaced file); the next ones are refused.
        QThread::msleep(5);
        workstation.release();

        for (const char* attempt : {"read", "write"}) {
            const QString said = workstation.line();
            EXPECT_TRUE(said.startsWith(QString::fromUtf8("FAILED A(z) vixrakt.kmx adatbázis-fájlt egy másik program "
                                                          "lecserélte vagy törölte")))
                << attempt << ": " << said.toStdString();
        }
        EXPECT_EQ(workstation.exitStatus(), 1);
        EXPECT_EQ(bytesOf(path), newFile);
        EXPECT_EQ(bytesOf(path + "-journal"), newJournal);
        EXPECT_EQ(QFile::exists(path + "-journal"), c.renamedOver);
    }
}

TEST(ReplacedFile, EveryOpeningOfATableInAReplacedFileNamesTheFileAsReplaced)
{
    const QString replaced = QString::fromUtf8("A(z) vixrakt.kmx adatbázis-fájlt egy másik program lecserélte vagy törölte");
    struct Opening {
        const char* name;
        std::function<void(Database&)> open;
    };
    const Opening openings[] = {
        {"the table", [](Database& db) { db.openRecordset("T"); }},
        {"a select of it", [](Database& db) { db.openRecordset("SELECT * FROM T WHERE x > ''"); }},
        {"a snapshot", [](Database& db) { db.openRecordset("SELECT x FROM T ORDER BY x", {}, OpenMode::Snapshot); }},
        {"its count", [](Database& db) { db.recordCount("T"); }},
        {"a statement", [](Database& db) { db.scalar("SELECT count(*) FROM T"); }},
    };
    for (const bool renamedOver : {true, false}) {
        SCOPED_TRACE(renamedOver ? "renamed over" : "removed");
        TempFolder folder;
        const QString path = folder.file("vixrakt.kmx");
        makeFile(path, "INSERT INTO T VALUES ('old')");
        auto db = Database::open(path);
        for (const Opening& o : openings) o.open(*db);   // every opening known before the file goes
        if (renamedOver) {
            const QString fresh = folder.file("uj.kmx");
            makeFile(fresh, "INSERT INTO T VALUES ('new')");
            ASSERT_EQ(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
        } else {
            ASSERT_TRUE(QFile::remove(path));
        }
        QThread::msleep(5);
        for (const char* round : {"first", "later"})
            for (const Opening& o : openings) {
                SCOPED_TRACE(std::string(round) + " " + o.name);
                try {
                    o.open(*db);
                    ADD_FAILURE() << "opened";
                } catch (const DbError& e) {
                    EXPECT_TRUE(e.message().startsWith(replaced)) << e.message().toStdString();
                }
            }
    }
}
