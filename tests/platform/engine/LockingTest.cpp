// Several workstations on one file: a locked row is refused within seconds, never waited on
// for ever, and nothing that was saved is lost.
#include "Database.h"
#include "EngineTestAccess.h"
#include "Recordset.h"
#include "support/TempFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace engine;

namespace {

class Locking : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = Database::create(folder.file("betarol.mdb"));
        db->createTable("Cikkszám", {{"cikkszám", FieldType::Text, 30}, {"megnevezés", FieldType::Text, 100},
                                     {"MENNYISEG", FieldType::Double}, {"NETTO", FieldType::Double}});
        db->execute("INSERT INTO Cikkszám (cikkszám, megnevezés, MENNYISEG, NETTO) VALUES ('C1', 'Csavar', 0, 10)");
    }
    std::unique_ptr<QProcess> peer(const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(LOCK_PEER), args);
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }
    static QString finish(QProcess& p)
    {
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    Value stored(const QString& field)
    {
        return Database::openIsolated(db->path())->scalar("select " + field + " from Cikkszám where cikkszám = 'C1'");
    }
    TempFolder folder;
    std::shared_ptr<Database> db;
};

} // namespace

TEST_F(Locking, AnEditHeldElsewhereRefusesOursWithinSecondsAndNothingIsLost)
{
    auto holder = peer({"hold", db->path(), "C1", "6000", "Csavar M8"});
    ASSERT_TRUE(holder->waitForReadyRead(10000));
    ASSERT_EQ(QString::fromUtf8(holder->readLine()).trimmed(), "EDITING");

    auto rs = db->openRecordset("Cikkszám");
    QElapsedTimer t;
    t.start();
    try {
        rs->edit();
        FAIL() << "the row held by the other process was handed out for editing";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Locked);
    }
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(finish(*peer({"tryedit", db->path(), "C1"})), "LOCKED");
    EXPECT_TRUE(rs->findFirst({{"cikkszám", Compare::Equal, Value("C1")}}));
    EXPECT_THROW(rs->deleteCurrent(), DbError);

    EXPECT_EQ(finish(*holder), "SAVED");
    // Now ours goes through, and both saves are there.
    rs->edit();
    rs->setValue("NETTO", 12.5);
    rs->update();
    EXPECT_EQ(stored("megnevezés").asText(), "Csavar M8");
    EXPECT_DOUBLE_EQ(stored("NETTO").asDouble(), 12.5);
}

TEST_F(Locking, TwoRecordsetsOfOneProgramLockEachOtherToo)
{
    auto a = db->openRecordset("Cikkszám");
    auto b = db->openRecordset("Cikkszám");
    a->edit();
    EXPECT_THROW(b->edit(), DbError);
    a->cancelUpdate();
    b->edit();
    b->setValue("megnevezés", "Anya");
    b->update();
    EXPECT_EQ(stored("megnevezés").asText(), "Anya");
}

TEST_F(Locking, ConcurrentIncrementsFromTwoProcessesAddUpExactly)
{
    auto p1 = peer({"increment", db->path(), "C1", "150"});
    auto p2 = peer({"increment", db->path(), "C1", "150"});
    EXPECT_EQ(finish(*p1), "DONE");
    EXPECT_EQ(finish(*p2), "DONE");
    EXPECT_DOUBLE_EQ(stored("MENNYISEG").asDouble(), 300.0);
}

TEST_F(Locking, ForcedRefusalsReachTheCaller)
{
    auto rs = db->openRecordset("Cikkszám");
    struct Case { test_hooks::Operation op; ErrorKind kind; };
    const Case cases[] = {{test_hooks::Operation::Edit, ErrorKind::Locked},
                          {test_hooks::Operation::Update, ErrorKind::CannotSave},
                          {test_hooks::Operation::Delete, ErrorKind::Locked},
                          {test_hooks::Operation::AddNew, ErrorKind::CannotSave}};
    for (const Case& c : cases) {
        test_hooks::failNext(c.op, c.kind, "Cikkszám");
        try {
            switch (c.op) {
            case test_hooks::Operation::Edit: rs->edit(); break;
            case test_hooks::Operation::Update: rs->edit(); rs->setValue("NETTO", 1); rs->update(); break;
            case test_hooks::Operation::Delete: rs->deleteCurrent(); break;
            default: rs->addNew(); break;
            }
            ADD_FAILURE() << "no refusal";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), c.kind);
        }
        rs->cancelUpdate();
    }
    test_hooks::clearFailures();
    EXPECT_DOUBLE_EQ(stored("NETTO").asDouble(), 10.0);
    EXPECT_EQ(db->recordCount("Cikkszám"), 1);
}

TEST_F(Locking, AMultiFileChangeThatFailsHalfWayChangesNoFile)
{
    auto movements = Database::create(folder.file("vixrakt.kmx"));
    movements->createTable("BEVET", {{"MEGNEVEZES", FieldType::Text, 100}, {"Készletezve", FieldType::YesNo}});
    movements->execute("INSERT INTO BEVET (MEGNEVEZES, Készletezve) VALUES ('Csavar', False)");
    {
        MultiFileTransaction tx({db, movements});
        tx.execute(*db, "UPDATE Cikkszám SET MENNYISEG = MENNYISEG + 3 WHERE cikkszám = 'C1'");
        EXPECT_THROW(tx.execute(*movements, "UPDATE BEVET SET nincsilyen = True"), DbError);
        // not committed: the destructor rolls back
    }
    EXPECT_DOUBLE_EQ(stored("MENNYISEG").asDouble(), 0.0);
    {
        MultiFileTransaction tx({db, movements});
        tx.execute(*db, "UPDATE Cikkszám SET MENNYISEG = MENNYISEG + 3 WHERE cikkszám = 'C1'");
        tx.execute(*movements, "UPDATE BEVET SET Készletezve = True");
        tx.commit();
    }
    EXPECT_DOUBLE_EQ(stored("MENNYISEG").asDouble(), 3.0);
    EXPECT_TRUE(movements->scalar("select Készletezve from BEVET").asBool());

    // A row that a window is editing cannot be taken by the change.
    auto rs = Database::openIsolated(db->path())->openRecordset("Cikkszám");
    rs->edit();
    MultiFileTransaction tx({db, movements});
    EXPECT_THROW(tx.lockRow(*db, "cikkszám", 1), DbError);
}

TEST_F(Locking, AnOpenFileIsSeenAsInUse)
{
    EXPECT_TRUE(Database::isFileInUse(db->path()));
    const QString path = db->path();
    db.reset();
    EXPECT_FALSE(Database::isFileInUse(path));
}

TEST_F(Locking, FileNamesAreFoundInAnyLetterCase)
{
    EXPECT_EQ(Database::open("BETAROL.MDB")->path(), db->path());
    EXPECT_EQ(Database::open("Betarol.mdb").get(), db.get());   // one connection per file
    EXPECT_THROW(Database::open("nincs.mdb"), DbError);
    QFile text(folder.file("szoveg.mdb"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("ez nem adatbázis, csak egy szöveg, amely elég hosszú ahhoz, hogy fejlécnek nézzék\n");
    text.close();
    EXPECT_THROW(Database::open("szoveg.mdb"), DbError);
}

TEST_F(Locking, AnotherUserAccountLocksInALockFileMadeByThisOneAndAnUnwritableOneIsNamed)
{
    // Made under the usual umask, the lock file is still writable by every account.
    const QString lock = folder.file("betarol.ldb");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(lock).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);

    if (::geteuid() == 0) {
        // The second workstation as another account, on a folder and files shared with it.
        for (const QString& p : {folder.path(), db->path()})
            ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), p == folder.path() ? 0777 : 0666), 0);
        qputenv("LOCK_PEER_UID", "65534");
        auto other = peer({"tryedit", db->path(), "C1"});
        EXPECT_EQ(finish(*other), "SAVED");
        EXPECT_EQ(stored("megnevezés").asText(), "peer");

        // A lock file that account cannot write: the message names it, it is no lock of another user.
        ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0644), 0);
        auto refused = peer({"tryedit", db->path(), "C1"});
        const QString out = finish(*refused);
        qunsetenv("LOCK_PEER_UID");
        EXPECT_TRUE(out.startsWith("FAILED")) << out.toStdString();
        EXPECT_TRUE(out.contains("betarol.ldb")) << out.toStdString();
        EXPECT_TRUE(out.contains(QString::fromUtf8("nem írható"))) << out.toStdString();
    } else {
        ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0444), 0);
        try {
            Database::openIsolated(db->path());
            FAIL() << "a lock file this account cannot write was taken for a working one";
        } catch (const DbError& e) {
            EXPECT_NE(e.kind(), ErrorKind::Locked);
            EXPECT_TRUE(e.message().contains("betarol.ldb")) << e.message().toStdString();
        }
    }
}
