// A change over several files runs on a connection kept from the change before: one that fails half
// way still writes nothing into any file and leaves the next one a clean start, what other
// connections change between two changes (a schema, the file itself) is seen, and a database that
// closes takes the kept connection's hold on the files with it.
#include "Database.h"
#include "EngineTestAccess.h"
#include "Recordset.h"
#include "WriteTurn.h"
#include "platform/engine/WarehousePeer.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <atomic>
#include <thread>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <functional>
#include <stdexcept>

using namespace engine;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// vixrakt.kmx with four unticked lines in the working folder, betarol.mdb with two articles in a
// folder of its own.
class KeptConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto lines = Database::create(folder.file("vixrakt.kmx"));
        lines->createTable("BEVET", {{"MEGNEVEZES", FieldType::Text, 50}, {"Készletezve", FieldType::YesNo}});
        for (int i = 0; i < 4; ++i) lines->execute("INSERT INTO BEVET (MEGNEVEZES, Készletezve) VALUES ('Csavar', False)");
        auto articles = Database::create(QDir(elsewhere.path()).filePath("betarol.mdb"));
        articles->createTable("Cikkszám", {{"cikkszám", FieldType::Text, 30}, {"MENNYISEG", FieldType::Double}});
        articles->execute("INSERT INTO Cikkszám (cikkszám, MENNYISEG) VALUES ('C1', 0)");
        articles->execute("INSERT INTO Cikkszám (cikkszám, MENNYISEG) VALUES ('C2', 0)");
        linesPath = lines->path();
        articlesPath = articles->path();
    }
    // Line `line` ticked and the stock of article 1 raised, together, as a stocking does; `then`
    // runs after both writes, before the commit.
    static void stock(const std::shared_ptr<Database>& lines, const std::shared_ptr<Database>& articles, qint64 line,
                      double quantity, const std::function<void(MultiFileTransaction&)>& then = {})
    {
        MultiFileTransaction t({lines, articles});
        t.lockRow(*lines, "BEVET", line);
        t.lockRow(*articles, "Cikkszám", 1);
        EXPECT_EQ(t.execute(*lines, "UPDATE BEVET SET Készletezve = True WHERE rowid = ?", {Value(std::int64_t(line))}), 1);
        EXPECT_EQ(t.execute(*articles, "UPDATE Cikkszám SET MENNYISEG = MENNYISEG + ? WHERE rowid = 1", {Value(quantity)}), 1);
        if (then) then(t);
        t.commit();
    }
    // What another workstation reads.
    double stockNow() const { return Database::openIsolated(articlesPath)->scalar("SELECT MENNYISEG FROM Cikkszám WHERE rowid = 1").asDouble(); }
    qint64 ticked() const { return Database::openIsolated(linesPath)->scalar("SELECT count(*) FROM BEVET WHERE Készletezve = True").asInt(); }
    QByteArray files() const { return bytesOf(linesPath) + bytesOf(articlesPath); }

    TempFolder folder;
    QTemporaryDir elsewhere;
    QString linesPath, articlesPath;
};

} // namespace

TEST_F(KeptConnection, AChangeThatFailsHalfWayWritesNoFileAndTheNextStartsClean)
{
    auto lines = Database::open(linesPath);
    auto articles = Database::open(articlesPath);
    stock(lines, articles, 1, 3);   // the connection is kept from here on
    // Another workstation edits article 2 while the third case's change reaches for it.
    auto editor = Database::openIsolated(articlesPath);
    struct Case {
        const char* what;
        std::function<void(MultiFileTransaction&)> fail;
    };
    const Case cases[] = {
        {"a statement SQLite refuses", [&](MultiFileTransaction& t) { t.execute(*lines, "UPDATE BEVET SET nincsilyen = 1"); }},
        {"the caller stops", [](MultiFileTransaction&) { throw std::runtime_error("a check of the caller's own"); }},
        {"a row another workstation edits", [&](MultiFileTransaction& t) { t.lockRow(*articles, "Cikkszám", 2); }},
    };
    double expected = 3;
    qint64 line = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto editing = editor->openRecordset("SELECT * FROM Cikkszám WHERE rowid = 2");
        editing->edit();
        const QByteArray before = files();
        EXPECT_ANY_THROW(stock(lines, articles, line, 5, c.fail));
        editing->cancelUpdate();
        EXPECT_TRUE(files() == before) << "a file was written";
        EXPECT_FALSE(QFile::exists(linesPath + "-journal") || QFile::exists(articlesPath + "-journal"));

        // Nothing of the change is held any more: another workstation edits the rows it took and
        // writes both files at once.
        auto other = Database::openIsolated(articlesPath)->openRecordset("SELECT * FROM Cikkszám WHERE rowid = 1");
        ASSERT_NO_THROW(other->edit());
        other->setValue("MENNYISEG", other->value("MENNYISEG").asDouble() + 10);
        ASSERT_NO_THROW(other->update());
        auto lineHeld = Database::openIsolated(linesPath)->openRecordset("SELECT * FROM BEVET WHERE rowid = ?", {Value(std::int64_t(line))});
        ASSERT_NO_THROW(lineHeld->edit());
        lineHeld->cancelUpdate();
        EXPECT_EQ(Database::openIsolated(linesPath)->execute("UPDATE BEVET SET MEGNEVEZES = 'Anya' WHERE rowid = 4"), 1);

        // The next change begins anew and commits both files, on what the other workstation wrote.
        ASSERT_NO_THROW(stock(lines, articles, line, 5));
        expected += 10 + 5;
        EXPECT_DOUBLE_EQ(stockNow(), expected);
        EXPECT_EQ(ticked(), line);
        ++line;
    }
}

TEST_F(KeptConnection, ASchemaChangedOrAFileReplacedBetweenTwoChangesIsSeen)
{
    auto lines = Database::open(linesPath);
    auto articles = Database::open(articlesPath);
    stock(lines, articles, 1, 3);

    // Another workstation spells the flag's column anew (SQLite tells É from é): the next change
    // writes the column by its new name.
    {
        auto other = Database::openIsolated(linesPath);
        ASSERT_EQ(sqlite3_exec(test_access::handle(*other), "ALTER TABLE BEVET RENAME COLUMN \"Készletezve\" TO \"KÉSZLETEZVE\"",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    ASSERT_NO_THROW(stock(lines, articles, 2, 4));
    EXPECT_EQ(Database::openIsolated(linesPath)->scalar("SELECT count(*) FROM BEVET WHERE [KÉSZLETEZVE] = True").asInt(), 2);
    EXPECT_DOUBLE_EQ(stockNow(), 7.0);

    // The change itself adds a column and writes it, named in another letter case; the statement
    // that adds it spelled in capitals or in small letters.
    for (const char* add : {"ALTER TABLE Cikkszám ADD COLUMN [MEGJEGYZÉS] VARCHAR(20)", "alter table Cikkszám add column [ÁLLAPOT] varchar(20)"}) {
        SCOPED_TRACE(add);
        const QString column = QString::fromUtf8(add).section(QLatin1Char('['), 1).section(QLatin1Char(']'), 0, 0);
        ASSERT_NO_THROW(stock(lines, articles, 2, 0, [&](MultiFileTransaction& t) {
            t.execute(*articles, QString::fromUtf8(add));
            EXPECT_EQ(t.execute(*articles, QStringLiteral("UPDATE Cikkszám SET %1 = 'új' WHERE rowid = 1").arg(column.toLower())), 1);
        }));
        EXPECT_EQ(Database::openIsolated(articlesPath)->scalar(QStringLiteral("SELECT %1 FROM Cikkszám WHERE rowid = 1").arg(column)).asText(),
                  "új");
    }

    // betarol.mdb renamed over by another file: the next change is refused as every use of the
    // replaced file is, and writes neither the new file nor vixrakt.kmx.
    const QString fresh = QDir(elsewhere.path()).filePath("uj.mdb");
    ASSERT_TRUE(QFile::copy(articlesPath, fresh));
    {
        auto other = Database::openIsolated(fresh);
        other->execute("UPDATE Cikkszám SET MENNYISEG = 100 WHERE rowid = 1");
    }
    ASSERT_EQ(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(articlesPath).constData()), 0);
    const QByteArray before = files();
    try {
        stock(lines, articles, 3, 5);
        ADD_FAILURE() << "written through the replaced file";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QString::fromUtf8("A(z) betarol.mdb adatbázis-fájlt egy másik program lecserélte")))
            << e.message().toStdString();
    }
    EXPECT_TRUE(files() == before) << "a file was written";

    // Opened anew, the databases change the file that stands at the path now.
    lines.reset();
    articles.reset();
    lines = Database::open(linesPath);
    articles = Database::open(articlesPath);
    ASSERT_NO_THROW(stock(lines, articles, 3, 5));
    EXPECT_DOUBLE_EQ(stockNow(), 105.0);
    EXPECT_EQ(ticked(), 3);
}

TEST_F(KeptConnection, ADatabaseThatClosesTakesTheKeptConnectionsHoldOnTheFilesWithIt)
{
    const QString refused = QString::fromUtf8("FAILED Egy program (munkaállomás) nyitva tartja a raktár egy adatbázis-fájlját");
    struct Case {
        const char* what;
        bool closeMain;
    };
    for (const Case c : {Case{"the attached file's database closes", false}, Case{"the main file's database closes", true}}) {
        SCOPED_TRACE(c.what);
        auto lines = Database::open(linesPath);
        auto articles = Database::open(articlesPath);
        stock(lines, articles, 1, 1);
        // The folder of the database that closes, while the other stays open in its own folder.
        const QString closedFolder = c.closeMain ? folder.path() : elsewhere.path();
        {
            WarehousePeer run({"maintain", closedFolder});
            EXPECT_TRUE(run.line().startsWith(refused)) << "the run sees the open database";
        }
        (c.closeMain ? lines : articles).reset();
        WarehousePeer run({"maintain", closedFolder});
        EXPECT_EQ(run.line(), "HELD");
    }
}

TEST_F(KeptConnection, TwoChangesOfOneWorkstationOnTheSameRowNeverFindItHeld)
{
    // Two windows of one workstation stock the same article at once, each change over both files
    // in a thread of its own, one in two rolled back: each lets go of the article's row before its
    // turn, so the other never finds it held, and each runs on a connection of its own (the kept
    // one is lent to one change at a time).
    auto lines = Database::open(linesPath);
    auto articles = Database::open(articlesPath);
    constexpr int kChanges = 100;
    std::atomic<int> committed{0};
    QStringList refusals;
    QMutex refusalsMutex;
    const auto change = [&](int thread) {
        for (int i = 0; i < kChanges; ++i) {
            try {
                MultiFileTransaction t({lines, articles});
                t.lockRow(*articles, "Cikkszám", 1);
                t.execute(*articles, "UPDATE Cikkszám SET MENNYISEG = MENNYISEG + 1 WHERE rowid = 1");
                t.execute(*lines, "UPDATE BEVET SET MEGNEVEZES = ? WHERE rowid = ?", {Value(QStringLiteral("Csavar %1").arg(i)), Value(std::int64_t(thread + 1))});
                if (i % 2 == 0) continue;   // rolled back
                t.commit();
                ++committed;
            } catch (const DbError& e) {
                QMutexLocker lock(&refusalsMutex);
                refusals << e.message();
            }
        }
    };
    {
        std::jthread one(change, 0), two(change, 1);
    }
    EXPECT_EQ(refusals.size(), 0) << refusals.value(0).toStdString();
    EXPECT_EQ(committed.load(), kChanges);
    EXPECT_DOUBLE_EQ(stockNow(), committed.load());
}

TEST_F(KeptConnection, AChangeRefusedAtItsSecondFileKeepsNothingOfTheFirst)
{
    // A program outside the queue holds the turn of the file whose turn a change takes second (in
    // the order of the paths) longer than the wait, committing nothing: the change of both is
    // refused, and another workstation writes the other file at once, without waiting for the
    // refused connection's next change.
    auto lines = Database::open(linesPath);
    auto articles = Database::open(articlesPath);
    struct ShortWait {
        ShortWait() { test_hooks::setQueueWaits(500, 0, 0); }
        ~ShortWait() { test_hooks::setQueueWaits(0, 0, 0); }
    } shortWait;
    const QString first = std::min(QFileInfo(linesPath).canonicalFilePath(), QFileInfo(articlesPath).canonicalFilePath());
    const QString second = std::max(QFileInfo(linesPath).canonicalFilePath(), QFileInfo(articlesPath).canonicalFilePath());
    const int outside = ::open(QFile::encodeName(second).constData(), O_RDWR);
    struct flock turn {};
    turn.l_type = F_WRLCK;
    turn.l_whence = SEEK_SET;
    turn.l_start = 0x40000000 + 8192;   // the turn, where every file stored so far has it
    turn.l_len = 1;
    ASSERT_EQ(::fcntl(outside, F_OFD_SETLK, &turn), 0);
    EXPECT_THROW(stock(lines, articles, 1, 1), DbError);
    std::atomic<bool> written{false};
    std::jthread other([&] {
        WriteTurn own;
        try {
            own.take({first}, 500, 500);
            written = true;
        } catch (const DbError&) {
        }
    });
    other.join();
    EXPECT_TRUE(written.load());
    ::close(outside);
    ASSERT_NO_THROW(stock(lines, articles, 1, 1));
    EXPECT_DOUBLE_EQ(stockNow(), 1.0);
}

TEST_F(KeptConnection, AFileLockedElsewhereIsRefusedAsLockedNeverAsATableThatIsMissing)
{
    // Another program holds vixrakt.kmx locked for itself, as a save in progress does, longer
    // than a read waits: a table opened, a count and a stocking are refused as that lock, though
    // the names of the file have to be read (again) for them, and what was read of the names
    // before stays. Once the lock goes, the same databases read and stock again.
    auto lines = Database::open(linesPath);
    auto articles = Database::open(articlesPath);
    stock(lines, articles, 1, 3);
    EXPECT_EQ(lines->scalar("SELECT count(*) FROM BEVET").asInt(), 4);
    auto reader = Database::open(linesPath);   // has read none of the names yet
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(linesPath).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const struct {
        const char* what;
        std::function<void()> refused;
    } cases[] = {
        {"a table opened whose names are known", [&] { lines->openRecordset("BEVET"); }},
        {"a table opened whose names are not", [&] { reader->openRecordset("BEVET"); }},
        {"a count whose names are not", [&] { reader->recordCount("BEVET"); }},
        {"a stocking", [&] { stock(lines, articles, 2, 5); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.refused();
            ADD_FAILURE() << "not refused";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Locked);
            EXPECT_EQ(e.message(), "Az adatbázist egy másik felhasználó zárolta.");
        }
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(lines->recordCount("BEVET"), 4);
    EXPECT_EQ(reader->scalar("SELECT count(*) FROM BEVET WHERE Készletezve = True").asInt(), 1);
    ASSERT_NO_THROW(stock(lines, articles, 2, 5));
    EXPECT_DOUBLE_EQ(stockNow(), 8.0);
    EXPECT_EQ(ticked(), 2);
}
