// The lock between a maintenance run and the other programs of a warehouse folder: while a run
// holds the folder nothing opens a file of it, a run does not start while another program has a
// file open, and a program that ends however it ends leaves the folder open.
#include "Database.h"
#include "WarehouseLock.h"
#include "platform/engine/WarehousePeer.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace engine;

namespace {

// Every test starts from a folder holding vixrakt.kmx with table T and the single row 'a', so a
// count of 1 means no write reached the file and 2 means one did.
class WarehouseLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto db = Database::create(folder.file("vixrakt.kmx"));
        db->createTable("T", {{"x", FieldType::Text, 20}});
        db->execute("INSERT INTO T (x) VALUES ('a')");
        // The tests open, attach and link the file by the path the database reports, not by the
        // name given to the folder.
        path = db->path();
    }
    // Every file of the folder with its bytes.
    std::map<QString, QByteArray> content() const
    {
        std::map<QString, QByteArray> out;
        const QDir dir(folder.path());
        // Hidden files are taken too, so a lock file or journal that appears in the folder shows
        // up when two snapshots are compared; equal maps are how the tests show that nothing of
        // the folder was written.
        for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden)) {
            QFile file(dir.filePath(f));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << f.toStdString();
            out[f] = file.readAll();
        }
        return out;
    }
    // The workstation's side runs as another user account where the test may switch to one.
    static bool asAnotherAccount(const QString& shared)
    {
        // Only root can switch accounts; for anyone else nothing is changed, and the peer runs as
        // this account.
        if (::geteuid() != 0) return false;
        // Files and folder are opened to everybody so that account 65534 can open and write them.
        for (const QString& f : QDir(shared).entryList(QDir::Files))
            ::chmod(QFile::encodeName(QDir(shared).filePath(f)).constData(), 0666);
        ::chmod(QFile::encodeName(shared).constData(), 0777);
        // PEER_UID stays set after this returns; each caller unsets it once its peer has started,
        // or every later peer would also run under that account.
        qputenv("PEER_UID", "65534");
        return true;
    }
    TempFolder folder;
    QString path;
};

} // namespace

TEST_F(WarehouseLockTest, NoFileOfAFolderOpensWhileAMaintenanceRunHoldsItAndAKilledRunLeavesItOpen)
{
    // HELD: the run holds the folder, and every case below must be refused while it does.
    WarehousePeer run({"maintain", folder.path()});
    ASSERT_EQ(run.line(), "HELD");
    // The other database lies outside the folder, so it can be made and used during the run; only
    // its reach into the folder must be refused.
    QTemporaryDir elsewhere;
    auto other = Database::create(QDir(elsewhere.path()).filePath("masik.mdb"));
    const auto before = content();

    struct Case {
        const char* way;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"opened", [&] { Database::open(path); }},
        {"opened on a connection of its own", [&] { Database::openIsolated(path); }},
        {"made new in the folder", [&] { Database::create(folder.file("uj.mdb")); }},
        {"attached to a file of another folder", [&] { other->attach(path); }},
        {"read through a link from another folder",
         [&] {
             // A row naming T with the connect string ";DATABASE=<path>" makes T in the other file
             // a link to the folder's file; the count forces a read through that link.
             other->execute("CREATE TABLE engine_links (name TEXT PRIMARY KEY, source_table TEXT, connect TEXT)");
             other->execute("INSERT INTO engine_links VALUES ('T', 'T', ?)", {Value(";DATABASE=" + path)});
             other->scalar("SELECT count(*) FROM T");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        // Each way must throw MaintenanceRunning; returning normally at all counts as reaching the
        // file.
        try {
            c.open();
            ADD_FAILURE() << "the file was reached during the run";
        } catch (const MaintenanceRunning& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8("karbantartása (Dorvalin) fut"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8("befejezése után"))) << e.message().toStdString();
            // The refusal must also report lasting() as true, for every way the file is reached.
            EXPECT_TRUE(e.lasting());
        }
    }
    // The same refusal as another program sees it: its first line starts with FAILED and its exit
    // status is 1.
    WarehousePeer workstation({"open", path});
    EXPECT_TRUE(workstation.line().startsWith(QString::fromUtf8("FAILED Az adatbázisok karbantartása")));
    EXPECT_EQ(workstation.exitStatus(), 1);
    EXPECT_EQ(content(), before) << "nothing of the folder was written";

    // The run is killed rather than ended, yet this program and a new peer both open and write the
    // file afterwards.
    run.kill();
    auto db = Database::open(path);
    db->execute("INSERT INTO T (x) VALUES ('b')");
    // The row 'a' from SetUp and the row 'b' just added.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM T").asInt(), 2);
    WarehousePeer after({"open", path});
    EXPECT_EQ(after.line(), "OPEN");
}

TEST_F(WarehouseLockTest, AMaintenanceRunStartsOnlyWhileNoOtherProgramHasAFileOfTheFolderOpen)
{
    // otherAccount only changes the failure text; PEER_UID is unset right after the workstation
    // starts so that the runs below go under this account.
    const bool otherAccount = asAnotherAccount(folder.path());
    WarehousePeer workstation({"open", path});
    const QString opened = workstation.line();
    qunsetenv("PEER_UID");
    ASSERT_EQ(opened, "OPEN") << (otherAccount ? "as another user account" : "as this account");

    // Constructing a WarehouseMaintenance starts a run; here it must throw DbError of kind Locked
    // whose message names a workstation, and running() must stay false after the refused start.
    try {
        WarehouseMaintenance refused(folder.path());
        ADD_FAILURE() << "a run started while a workstation had a file open";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Locked);
        EXPECT_TRUE(e.message().contains(QString::fromUtf8("munkaállomás"))) << e.message().toStdString();
    }
    EXPECT_FALSE(WarehouseMaintenance::running(folder.path()));

    // A workstation that is killed lets the run start; this program's own files do not keep it out.
    workstation.kill();
    // This program's file is opened before the run and kept open through it: it does not keep its
    // own run out, and it still reads the one row during the run.
    auto own = Database::open(path);
    {
        WarehouseMaintenance run(folder.path());
        EXPECT_TRUE(WarehouseMaintenance::running(folder.path()));
        EXPECT_EQ(own->scalar("SELECT count(*) FROM T").asInt(), 1);
        // While the run object lives, a second run from another program and a late opening are
        // both refused.
        WarehousePeer second({"maintain", folder.path()});
        const QString secondRun = second.line();
        EXPECT_TRUE(secondRun.startsWith(QString::fromUtf8("FAILED Ebben a raktárban már fut egy adatbázis-karbantartás")))
            << secondRun.toStdString();
        WarehousePeer late({"open", path});
        EXPECT_TRUE(late.line().startsWith("FAILED"));
    }
    // After the run this program still has its file open: another run waits for it to close.
    EXPECT_FALSE(WarehouseMaintenance::running(folder.path()));
    // The file still held by own refuses this run; only after own.reset() does the last run get
    // HELD.
    WarehousePeer next({"maintain", folder.path()});
    EXPECT_TRUE(next.line().startsWith("FAILED"));
    own.reset();
    WarehousePeer last({"maintain", folder.path()});
    EXPECT_EQ(last.line(), "HELD");
}

TEST_F(WarehouseLockTest, WhateverHappensToTheLockFileARunAndAWorkstationStayApart)
{
    // Every fate from lockFileFates() is tried in three situations: a workstation holding the
    // file, an attached file, and a run holding the folder.
    const QString lock = folder.file(WarehouseMaintenance::lockFileName());
    const QString refusedRun = QString::fromUtf8("FAILED Egy program (munkaállomás) nyitva tartja a raktár egy adatbázis-fájlját");
    for (const LockFileFate& fate : lockFileFates()) {
        SCOPED_TRACE(fate.what);
        {
            // A workstation with the file open, and the lock file gone from under it: a run is
            // refused, and the workstation's next read and write go on as before.
            WarehousePeer workstation({"replaced", path});
            // READY: the workstation has the file open and waits for release() before it reads and
            // writes.
            ASSERT_EQ(workstation.line(), "READY");
            fate.happen(lock);
            // The third argument names the file the run looks for; its second line names it as
            // open.
            WarehousePeer run({"maintain", folder.path(), "vixrakt.kmx"});
            const QString said = run.line();
            EXPECT_TRUE(said.startsWith(refusedRun)) << said.toStdString();
            EXPECT_EQ(run.line(), "Nyitva van: vixrakt.kmx");
            // After the lock file's fate the workstation must still read and then write.
            workstation.release();
            EXPECT_EQ(workstation.line(), "READ");
            EXPECT_EQ(workstation.line(), "WROTE");
        }
        {
            // This program reaches the file as an attached file of another folder's file.
            QTemporaryDir elsewhere;
            auto other = Database::create(QDir(elsewhere.path()).filePath("masik.mdb"));
            // Attaching alone, with no other opening of the file, must keep the run out.
            other->attach(path);
            fate.happen(lock);
            WarehousePeer run({"maintain", folder.path(), "vixrakt.kmx"});
            const QString said = run.line();
            EXPECT_TRUE(said.startsWith(refusedRun)) << said.toStdString();
        }
        {
            // A run holds the folder, and the lock file goes: no workstation opens the file.
            WarehousePeer run({"maintain", folder.path(), "vixrakt.kmx"});
            ASSERT_EQ(run.line(), "HELD");
            fate.happen(lock);
            // The snapshot is taken after the fate, and the lock file is left out of both maps, so
            // only the database files must stay byte for byte the same.
            const auto before = content();
            try {
                Database::open(path);
                ADD_FAILURE() << "the file was opened during the run";
            } catch (const MaintenanceRunning& e) {
                EXPECT_TRUE(e.message().contains(QString::fromUtf8("befejezése után"))) << e.message().toStdString();
            }
            WarehousePeer workstation({"open", path});
            const QString said = workstation.line();
            EXPECT_TRUE(said.startsWith(QString::fromUtf8("FAILED Az adatbázisok karbantartása (Dorvalin) fut"))) << said.toStdString();
            auto after = content();
            after.erase(WarehouseMaintenance::lockFileName());
            auto expected = before;
            expected.erase(WarehouseMaintenance::lockFileName());
            EXPECT_EQ(after, expected) << "nothing of the folder was written";
        }
    }
}

TEST_F(WarehouseLockTest, WhatThisProgramStillHasOpenKeepsARunOutWhileItsConnectionsComeAndGoAndTheLockFileGoes)
{
    const QString lock = folder.file(WarehouseMaintenance::lockFileName());
    const QString refusedRun = QString::fromUtf8("FAILED Egy program (munkaállomás) nyitva tartja a raktár egy adatbázis-fájlját");
    // A second file of the folder, so the second case can close vixrakt.kmx while something in the
    // folder stays open.
    Database::create(folder.file("kitarol.mdb"));
    QTemporaryDir elsewhere;
    auto other = Database::create(QDir(elsewhere.path()).filePath("masik.mdb"));
    // The same link to T as in the first test, here read through an isolated connection.
    other->execute("CREATE TABLE engine_links (name TEXT PRIMARY KEY, source_table TEXT, connect TEXT)");
    other->execute("INSERT INTO engine_links VALUES ('T', 'T', ?)", {Value(";DATABASE=" + path)});
    struct Case {
        const char* what;
        // Leaves this program with a file of the folder open, the lock file gone on the way.
        std::function<std::shared_ptr<Database>(const LockFileFate&)> leave;
        const char* named;   // the file the run names as open, where it names one
    };
    const Case cases[] = {
        {"vixrakt.kmx reached through an attached table, opened directly and closed",
         [&](const LockFileFate& fate) {
             // The linked read opens vixrakt.kmx behind the isolated connection; the direct
             // opening that follows is closed at once, and the run must still see the file held
             // through the link.
             auto through = Database::openIsolated(other->path());
             EXPECT_EQ(through->scalar("SELECT count(*) FROM T").asInt(), 1);
             Database::open(path).reset();
             fate.happen(lock);
             return through;
         },
         "Nyitva van: vixrakt.kmx"},
        {"vixrakt.kmx opened, the lock file gone, kitarol.mdb opened and vixrakt.kmx closed",
         [&](const LockFileFate& fate) {
             // The file left open was opened after the lock file's fate; named is null because
             // which file the run names is not checked here.
             auto first = Database::open(path);
             fate.happen(lock);
             auto second = Database::open(folder.file("kitarol.mdb"));
             first.reset();
             return second;
         },
         nullptr},
    };
    for (const Case& c : cases) {
        for (const LockFileFate& fate : lockFileFates()) {
            SCOPED_TRACE(testing::Message() << c.what << ", the lock file " << fate.what);
            // stillOpen lives until the end of the loop body, so the run starts while it is held.
            auto stillOpen = c.leave(fate);
            WarehousePeer run({"maintain", folder.path(), "vixrakt.kmx"});
            const QString said = run.line();
            EXPECT_TRUE(said.startsWith(refusedRun)) << said.toStdString();
            // The second line is read only when the first matched, so a refusal that never came
            // does not also read a line that is not there.
            if (c.named && said.startsWith(refusedRun)) {
                EXPECT_EQ(run.line(), c.named);
            }
        }
    }
}

TEST_F(WarehouseLockTest, ALockFileInAnOddStateIsNamedWithWhatToDo)
{
    const QString lock = folder.file(WarehouseMaintenance::lockFileName());
    const QByteArray lockName = QFile::encodeName(lock);
    struct Case {
        const char* state;
        std::function<void()> make;
        const char* says;
        const char* account;   // the workstation's and the run's account, where not this one
    };
    // Each state keeps any program from taking the lock file normally; says is the text its
    // message must carry.
    const Case cases[] = {
        {"a folder", [&] { ASSERT_EQ(::mkdir(lockName.constData(), 0777), 0); }, "helyén egy mappa áll", nullptr},
        {"a link to nothing", [&] { ASSERT_EQ(::symlink("nincs-ilyen.ldb", lockName.constData()), 0); },
         "nem létező helyre mutat", nullptr},
        {"read-only for everybody",
         [&] {
             // An empty lock file, then made read-only; the peers then run as 65534, who cannot
             // write it.
             QFile(lock).open(QIODevice::WriteOnly);
             ASSERT_EQ(::chmod(lockName.constData(), 0444), 0);
         },
         "nem nyithatja meg", "65534"},
        {"private to another account",
         [&] {
             QFile(lock).open(QIODevice::WriteOnly);
             // Owned by 65534 and private to it, while the peers run as 65533.
             ASSERT_EQ(::chown(lockName.constData(), 65534, 65534), 0);
             ASSERT_EQ(::chmod(lockName.constData(), 0600), 0);
         },
         "nem nyithatja meg", "65533"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Each case begins with no lock file; the folder case's directory is removed at the end of
        // its pass.
        QFile::remove(lock);
        // Cases needing another account are skipped without root, and their state is never made.
        if (c.account && !asAnotherAccount(folder.path())) {
            std::printf("skipped (needs a second user account): %s\n", c.state);
            continue;
        }
        c.make();
        const auto before = content();
        // The message must hold the lock file's native path and the case's text, and neither the
        // phrase the maintenance refusals above carry nor the other one checked here.
        auto expectNamed = [&](const QString& said) {
            EXPECT_TRUE(said.contains(QDir::toNativeSeparators(lock))) << said.toStdString();
            EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
            // Waiting for the other programs to end changes nothing here.
            EXPECT_FALSE(said.contains(QString::fromUtf8("befejezése után"))) << said.toStdString();
            EXPECT_FALSE(said.contains(QString::fromUtf8("Indítsa újra"))) << said.toStdString();
        };
        // With an account the workstation peer is checked; without one this program opens directly
        // and must get a DbError of kind Io, not MaintenanceRunning.
        if (c.account) {
            qputenv("PEER_UID", c.account);
            WarehousePeer workstation({"open", path});
            const QString said = workstation.line();
            EXPECT_TRUE(said.startsWith("FAILED")) << said.toStdString();
            expectNamed(said);
        } else {
            try {
                Database::open(path);
                ADD_FAILURE() << "the file was opened without the lock";
            } catch (const MaintenanceRunning& e) {
                ADD_FAILURE() << e.message().toStdString();
            } catch (const DbError& e) {
                EXPECT_EQ(e.kind(), ErrorKind::Io);
                EXPECT_TRUE(e.lasting());
                expectNamed(e.message());
            }
        }
        WarehousePeer run({"maintain", folder.path(), "vixrakt.kmx"});
        const QString said = run.line();
        // PEER_UID is unset only after the run has started, so the run goes under the same account
        // as the workstation.
        qunsetenv("PEER_UID");
        EXPECT_TRUE(said.startsWith("FAILED")) << said.toStdString();
        expectNamed(said);
        EXPECT_EQ(content(), before) << "nothing of the folder was written";

        // Mended as the message says, every program works again.
        ::rmdir(lockName.constData());
        QFile::remove(lock);
        WarehousePeer again({"maintain", folder.path(), "vixrakt.kmx"});
        // Mended, a run gets HELD again, which shows the refusals came from the lock file's state
        // alone.
        EXPECT_EQ(again.line(), "HELD");
    }
}
