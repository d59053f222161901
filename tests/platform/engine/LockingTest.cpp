// Several workstations on one file: a locked row is refused within seconds, never waited on
// for ever, and nothing that was saved is lost.
#include "Database.h"
#include "EngineTestAccess.h"
#include "LockFile.h"
#include "Recordset.h"
#include "platform/engine/WarehousePeer.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace engine;

namespace {

// Fixture: betarol.mdb with the article C1 (stock 0, NETTO 10), and lock set to betarol.ldb beside
// it; several tests look into that file or replace it.
class Locking : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = Database::create(folder.file("betarol.mdb"));
        db->createTable("Cikkszám", {{"cikkszám", FieldType::Text, 30}, {"megnevezés", FieldType::Text, 100},
                                     {"MENNYISEG", FieldType::Double}, {"NETTO", FieldType::Double}});
        db->execute("INSERT INTO Cikkszám (cikkszám, megnevezés, MENNYISEG, NETTO) VALUES ('C1', 'Csavar', 0, 10)");
        path = db->path();
        lock = folder.file("betarol.ldb");
    }
    // Starts the LOCK_PEER helper as a separate process; it waits only for the start and leaves
    // reading the output to the caller.
    std::unique_ptr<QProcess> peer(const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(LOCK_PEER), args);
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }
    // Waits up to 30 s for the peer to end and returns its whole trimmed output, such as LOCKED,
    // SAVED, DONE or an ERROR line.
    static std::string finish(QProcess& p)
    {
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toStdString();
    }
    // A workstation that keeps editing the article's row until it is let go.
    std::unique_ptr<QProcess> keeper(const QString& article)
    {
        // Returns only after the peer has printed EDITING, so the caller can count on the row
        // being held from then on.
        auto p = peer({"keep", path, article});
        EXPECT_TRUE(p->waitForReadyRead(10000));
        EXPECT_EQ(p->readLine().trimmed().toStdString(), "EDITING");
        return p;
    }
    static std::string letGo(QProcess& keeper)
    {
        // A newline on the peer's input is its signal to let the row go; its last output (RELEASED
        // in these tests) is returned.
        keeper.write("\n");
        return finish(keeper);
    }
    // What a workstation started now gets when it edits the article: LOCKED, SAVED or ERROR.
    std::string tryEdit(const QString& article) { return finish(*peer({"tryedit", path, article})); }
    // Whether a connection of this program gets the article's row for editing (and lets it go).
    static bool editsHere(Database& d, const QString& article)
    {
        // A Locked refusal gives false; a refusal of any other kind fails the test but also
        // returns false.
        auto rs = d.openRecordset("Cikkszám");
        EXPECT_TRUE(rs->findFirst({{"cikkszám", Compare::Equal, Value(article)}}));
        try {
            rs->edit();
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Locked) << e.message().toStdString();
            return false;
        }
        // The edit is cancelled at once, so a successful check leaves the row free for the next
        // step.
        rs->cancelUpdate();
        return true;
    }
    // C2 becomes row 2, with its stock and price left empty; the row-number checks below depend on
    // this order.
    void addSecondArticle() { db->execute("INSERT INTO Cikkszám (cikkszám, megnevezés) VALUES ('C2', 'Anya')"); }
    // Whatever stands at the lock file's name goes, so that the next opening makes it again.
    void removeLockFile() const
    {
        // unlink removes a file or a symbolic link; if it fails, the name is taken to be a folder,
        // as in unusableLockFiles, and rmdir removes it.
        const QByteArray p = QFile::encodeName(lock);
        if (::unlink(p.constData()) != 0) ::rmdir(p.constData());
    }
    // Whether a row's lock stands in the lock file, where programs that know only the lock file
    // look for it (beyond the byte that marks the file open).
    bool rowLockedInLockFile() const
    {
        // F_OFD_GETLK asks whether a write lock from byte 1 to the end (l_len 0) would conflict;
        // any type other than F_UNLCK means another open file description holds such a lock. A
        // lock file that cannot be opened counts as not held.
        const int fd = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 1;
        const bool held = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
        if (fd >= 0) ::close(fd);
        return held;
    }
    Value stored(const QString& field)
    {
        // Read through a new isolated connection, so only what has been saved is seen; the field
        // name is put into the SQL text as given.
        return Database::openIsolated(path)->scalar("select " + field + " from Cikkszám where cikkszám = 'C1'");
    }
    TempFolder folder;
    std::shared_ptr<Database> db;
    QString path, lock;
};

// Lock files that no program can lock in.
const std::vector<LockFileFate>& unusableLockFiles()
{
    // The two states: a folder at the lock file's name, and a symbolic link to a file that does
    // not exist. They are built once and shared by both tests that use them.
    static const std::vector<LockFileFate> states = {
        {"a folder", [](const QString& f) { EXPECT_TRUE(QDir().mkdir(f)); }},
        {"a link to nothing",
         [](const QString& f) { EXPECT_EQ(::symlink("nincs-ilyen.ldb", QFile::encodeName(f).constData()), 0); }},
    };
    return states;
}

} // namespace

TEST_F(Locking, AnEditHeldElsewhereRefusesOursWithinSecondsAndNothingIsLost)
{
    // The peer prints EDITING once it holds C1, and SAVED after it has written "Csavar M8" into
    // megnevezés.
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
    // The refusal must come within 3000 ms, so edit does not wait for the holder to let the row
    // go.
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(finish(*peer({"tryedit", db->path(), "C1"})), "LOCKED");
    EXPECT_TRUE(rs->findFirst({{"cikkszám", Compare::Equal, Value("C1")}}));
    // Deleting the held row is refused as well, not only editing it.
    EXPECT_THROW(rs->deleteCurrent(), DbError);

    // finish also waits for the holder to save and exit, so the row is free for the edit that
    // follows.
    EXPECT_EQ(finish(*holder), "SAVED");
    // Now ours goes through, and both saves are there.
    rs->edit();
    rs->setValue("NETTO", 12.5);
    rs->update();
    // Both the holder's name and our price are stored, so our update did not write back the other
    // columns as it had read them.
    EXPECT_EQ(stored("megnevezés").asText(), "Csavar M8");
    EXPECT_DOUBLE_EQ(stored("NETTO").asDouble(), 12.5);
}

TEST_F(Locking, TwoRecordsetsOfOneProgramLockEachOtherToo)
{
    // Two recordsets on the same Database object: a's edit excludes b's until a cancels.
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
    // Two processes each raise C1 150 times; a total of exactly 300 means no increment was lost to
    // the other.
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
    // test_hooks::failNext forces the next operation of that kind on Cikkszám to fail with the
    // given kind; each case checks that this kind reaches the caller unchanged.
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
        // Ends any edit or new row left pending by the refused step, so the next case starts with
        // no change in progress.
        rs->cancelUpdate();
    }
    test_hooks::clearFailures();
    // NETTO is still 10 and there is still one row, so the forced Update, Delete and AddNew
    // refusals changed nothing.
    EXPECT_DOUBLE_EQ(stored("NETTO").asDouble(), 10.0);
    EXPECT_EQ(db->recordCount("Cikkszám"), 1);
}

TEST_F(Locking, AMultiFileChangeThatFailsHalfWayChangesNoFile)
{
    auto movements = Database::create(folder.file("vixrakt.kmx"));
    movements->createTable("BEVET", {{"MEGNEVEZES", FieldType::Text, 100}, {"Készletezve", FieldType::YesNo}});
    movements->execute("INSERT INTO BEVET (MEGNEVEZES, Készletezve) VALUES ('Csavar', False)");
    {
        // The +3 succeeds, then an unknown column (nincsilyen) fails the second file's statement;
        // leaving the scope without commit must undo the first file's write as well, so the stock
        // stays 0.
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
    // An isolated connection edits the recordset's current row; the change's lockRow on row 1
    // (table named in small letters) is refused.
    rs->edit();
    MultiFileTransaction tx({db, movements});
    EXPECT_THROW(tx.lockRow(*db, "cikkszám", 1), DbError);
}

TEST_F(Locking, AnOpenFileIsSeenAsInUse)
{
    // The fixture's own open connection is enough for the file to count as in use; resetting its
    // only reference closes it.
    EXPECT_TRUE(Database::isFileInUse(path));
    db.reset();
    EXPECT_FALSE(Database::isFileInUse(path));
}

TEST_F(Locking, FileNamesAreFoundInAnyLetterCase)
{
    // A bare file name in another letter case resolves to the fixture's file and gives back the
    // same Database object. A missing file, and a text file with an .mdb name, are refused.
    EXPECT_EQ(Database::open("BETAROL.MDB")->path(), db->path());
    EXPECT_EQ(Database::open("Betarol.mdb").get(), db.get());   // one connection per file
    EXPECT_THROW(Database::open("nincs.mdb"), DbError);
    QFile text(folder.file("szoveg.mdb"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("ez nem adatbázis, csak egy szöveg, amely elég hosszú ahhoz, hogy fejlécnek nézzék\n");
    text.close();
    EXPECT_THROW(Database::open("szoveg.mdb"), DbError);
}

TEST_F(Locking, ARowHeldElsewhereStaysHeldWhateverHappensToTheLockFile)
{
    addSecondArticle();
    // lockFileFates() is combined with the unusable states; before each of these is made, the
    // existing lock file is removed, since the state needs the name free.
    std::vector<LockFileFate> fates = lockFileFates();
    for (const LockFileFate& state : unusableLockFiles())
        fates.push_back({state.what, [state](const QString& f) {
                             EXPECT_TRUE(QFile::remove(f));
                             state.happen(f);
                         }});
    for (const LockFileFate& fate : fates) {
        SCOPED_TRACE(fate.what);
        auto holder = keeper("C1");
        EXPECT_TRUE(rowLockedInLockFile()) << "programs that know only the lock file see the row held";
        // The fate strikes the lock file while the keeper holds C1: another process and a new
        // connection of this program must still be refused C1, while C2 stays free.
        fate.happen(lock);
        // Workstations that open the file now.
        EXPECT_EQ(tryEdit("C1"), "LOCKED");
        EXPECT_EQ(tryEdit("C2"), "SAVED");
        EXPECT_FALSE(editsHere(*Database::openIsolated(path), "C1"));
        {
            // A change of many rows checks them without taking them (C1 is row 1, C2 row 2).
            auto now = Database::openIsolated(path);
            MultiFileTransaction change({now});
            // requireRowsFree checks rows without taking them: {2} passes, while {2, 1} is refused
            // because row 1 (C1) is held.
            EXPECT_NO_THROW(change.requireRowsFree(*now, "Cikkszám", {2}));
            try {
                change.requireRowsFree(*now, "Cikkszám", {2, 1});
                ADD_FAILURE() << "a row held elsewhere was taken for free";
            } catch (const DbError& e) {
                EXPECT_EQ(e.kind(), ErrorKind::Locked) << e.message().toStdString();
            }
        }
        EXPECT_EQ(letGo(*holder), "RELEASED");
        EXPECT_EQ(tryEdit("C1"), "SAVED");
        // Removed after every fate, so the next pass starts with no lock file and the next opening
        // makes it again.
        removeLockFile();
    }
}

TEST_F(Locking, WhereTheLockFileCannotBeUsedConnectionsStillExcludeEachOther)
{
    addSecondArticle();
    // The fixture's connection is closed, so no connection of this program already has the lock
    // file open when it is replaced.
    db.reset();
    for (const LockFileFate& state : unusableLockFiles()) {
        SCOPED_TRACE(state.what);
        removeLockFile();
        state.happen(lock);
        auto a = Database::openIsolated(path);
        auto b = Database::openIsolated(path);
        auto editing = a->openRecordset("Cikkszám");
        ASSERT_TRUE(editing->findFirst({{"cikkszám", Compare::Equal, Value("C1")}}));
        editing->edit();
        EXPECT_FALSE(editsHere(*b, "C1"));
        EXPECT_EQ(tryEdit("C1"), "LOCKED");
        EXPECT_TRUE(editsHere(*b, "C2"));
        editing->cancelUpdate();
        EXPECT_TRUE(editsHere(*b, "C1"));
        // The connections must not have replaced the folder or the link with a file of their own.
        EXPECT_TRUE(QFileInfo(lock).isSymLink() || QFileInfo(lock).isDir()) << "left as it was";
    }
}

TEST_F(Locking, AClosedConnectionAndAKilledProgramGiveTheirRowsBack)
{
    addSecondArticle();
    // The fixture's connection keeps the file open in this program throughout, so that what a
    // closed connection locked with stays open, for the next connection.
    struct Case {
        const char* how;
        std::function<std::unique_ptr<Recordset>(Database&)> hold;   // what holds the row, if anything
    };
    // Only its address is used, as the owner of a lock that is never released.
    const int nobody = 0;
    const Case cases[] = {
        {"a window's edit, ended with its window",
         [](Database& d) {
             auto rs = d.openRecordset("Cikkszám");
             rs->edit();
             return rs;
         }},
        {"a lock that nothing let go",
         [&](Database& d) {
             // The row is locked directly with no recordset; closing the connection alone must
             // give it back.
             EXPECT_TRUE(d.locks().lockRow("Cikkszám", 1, &nobody));
             return std::unique_ptr<Recordset>();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto other = Database::openIsolated(path);
        auto holding = c.hold(*other);
        EXPECT_EQ(tryEdit("C1"), "LOCKED");
        holding.reset();
        other.reset();
        EXPECT_EQ(tryEdit("C1"), "SAVED");
    }
    // After the two closed connections, a new one still has to hold rows so that other processes
    // see them held.
    auto next = Database::openIsolated(path);
    auto rs = next->openRecordset("Cikkszám");
    rs->edit();
    EXPECT_EQ(tryEdit("C1"), "LOCKED") << "the next connection locks as the first did";
    rs->cancelUpdate();

    auto holder = keeper("C2");
    // Killed without the newline, the keeper never lets go itself; this program can still edit C2
    // afterwards.
    holder->kill();
    holder->waitForFinished(10000);
    EXPECT_TRUE(editsHere(*db, "C2"));
}

TEST_F(Locking, ARowHeldInTheLockFileAloneIsRefusedAndTheRefusalHoldsNothing)
{
    // A program that knows only the lock file (an earlier version) holds every row there.
    const int earlier = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(earlier, 0);
    struct flock rows {};
    rows.l_type = F_WRLCK;
    rows.l_whence = SEEK_SET;
    rows.l_start = 1;
    ASSERT_EQ(::fcntl(earlier, F_OFD_SETLK, &rows), 0);
    auto refused = Database::openIsolated(path);
    EXPECT_FALSE(editsHere(*refused, "C1"));
    EXPECT_EQ(tryEdit("C1"), "LOCKED");
    ::close(earlier);
    // After the outside lock goes, C1 is free, so the refused edit left no lock of its own behind.
    EXPECT_EQ(tryEdit("C1"), "SAVED") << "the connection refused holds nothing of the row";
}

TEST_F(Locking, AConnectionClosedDuringAnotherOnesWriteLeavesItsWriteLock)
{
    addSecondArticle();
    auto other = Database::openIsolated(path);
    auto rs = other->openRecordset("Cikkszám");
    rs->edit();
    // Inside db's transaction, with a write already made, closing another connection of this
    // program must not release the write lock: the peer must still report BUSY, and FREE only
    // after the transaction has ended.
    db->transaction([&] {
        db->execute("UPDATE Cikkszám SET NETTO = 11 WHERE cikkszám = 'C2'");
        EXPECT_EQ(finish(*peer({"canwrite", path})), "BUSY");
        rs.reset();
        other.reset();
        EXPECT_EQ(finish(*peer({"canwrite", path})), "BUSY") << "another program would write beside this transaction";
    });
    EXPECT_EQ(finish(*peer({"canwrite", path})), "FREE");
}

TEST_F(Locking, AnotherUserAccountSharesTheRowLocksAndOnlyALockFileItCannotReadIsNamed)
{
    // Made under the usual umask, the lock file is still writable by every account.
    struct stat st {};
    // The lock file must be writable by every account (0666), whatever umask it was made under.
    ASSERT_EQ(::stat(QFile::encodeName(lock).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
    addSecondArticle();

    // Only root can hand the peer another account and can make files this process cannot read;
    // otherwise root ignores the permissions the else branch relies on.
    if (::geteuid() == 0) {
        // The second workstation as another account, on a folder and files shared with it.
        for (const QString& p : {folder.path(), path})
            ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), p == folder.path() ? 0777 : 0666), 0);
        // Tells the peers started next to run as that account; it is cleared right after the last
        // of them.
        qputenv("LOCK_PEER_UID", "65534");
        EXPECT_EQ(tryEdit("C1"), "SAVED");
        // The peer's save writes "peer" into megnevezés, so SAVED means a real write under the
        // other account.
        EXPECT_EQ(stored("megnevezés").asText(), "peer");

        // A lock file that account may only read: the rows are kept apart both ways, and its row
        // stands in the lock file too.
        ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0644), 0);
        {
            auto rs = db->openRecordset("Cikkszám");
            rs->edit();
            EXPECT_EQ(tryEdit("C1"), "LOCKED");
        }
        auto holder = keeper("C2");
        EXPECT_FALSE(editsHere(*Database::openIsolated(path), "C2"));
        EXPECT_TRUE(rowLockedInLockFile());
        EXPECT_EQ(letGo(*holder), "RELEASED");

        // One it cannot even read hides the rows that programs knowing only the lock file hold
        // there: its row lock is refused naming the lock file.
        ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0600), 0);
        const std::string out = tryEdit("C1");
        qunsetenv("LOCK_PEER_UID");
        EXPECT_EQ(out.rfind("ERROR", 0), 0u) << out;
        EXPECT_NE(out.find("betarol.ldb"), std::string::npos) << out;
        EXPECT_NE(out.find("nem írható"), std::string::npos) << out;
    } else {
        // Read-only to this account as well: connections of this program still keep each other's
        // rows apart.
        ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0444), 0);
        auto other = Database::openIsolated(path);
        auto rs = db->openRecordset("Cikkszám");
        rs->edit();
        EXPECT_FALSE(editsHere(*other, "C1"));
        EXPECT_TRUE(editsHere(*other, "C2"));
        rs->cancelUpdate();

        // With no access at all, the edit must fail with an error that is not Locked and that
        // names betarol.ldb.
        ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0000), 0);
        auto unreadable = Database::openIsolated(path);
        auto refused = unreadable->openRecordset("Cikkszám");
        try {
            refused->edit();
            FAIL() << "a lock file this account cannot read was taken for a working one";
        } catch (const DbError& e) {
            EXPECT_NE(e.kind(), ErrorKind::Locked);
            EXPECT_TRUE(e.message().contains("betarol.ldb")) << e.message().toStdString();
        }
    }
}
