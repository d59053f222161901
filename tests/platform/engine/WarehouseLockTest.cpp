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

class WarehouseLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto db = Database::create(folder.file("vixrakt.kmx"));
        db->createTable("T", {{"x", FieldType::Text, 20}});
        db->execute("INSERT INTO T (x) VALUES ('a')");
        path = db->path();
    }
    // Every file of the folder with its bytes.
    std::map<QString, QByteArray> content() const
    {
        std::map<QString, QByteArray> out;
        const QDir dir(folder.path());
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
        if (::geteuid() != 0) return false;
        for (const QString& f : QDir(shared).entryList(QDir::Files))
            ::chmod(QFile::encodeName(QDir(shared).filePath(f)).constData(), 0666);
        ::chmod(QFile::encodeName(shared).constData(), 0777);
        qputenv("PEER_UID", "65534");
        return true;
    }
    TempFolder folder;
    QString path;
};

} // namespace

TEST_F(WarehouseLockTest, NoFileOfAFolderOpensWhileAMaintenanceRunHoldsItAndAKilledRunLeavesItOpen)
{
    WarehousePeer run({"maintain", folder.path()});
    ASSERT_EQ(run.line(), "HELD");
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
             other->execute("CREATE TABLE engine_links (name TEXT PRIMARY KEY, source_table TEXT, connect TEXT)");
             other->execute("INSERT INTO engine_links VALUES ('T', 'T', ?)", {Value(";DATABASE=" + path)});
             other->scalar("SELECT count(*) FROM T");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        try {
            c.open();
            ADD_FAILURE() << "the file was reached during the run";
        } catch (const MaintenanceRunning& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8("karbantartása (Dorvalin) fut"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8("befejezése után"))) << e.message().toStdString();
            EXPECT_TRUE(e.lasting());
        }
    }
    WarehousePeer workstation({"open", path});
    EXPECT_TRUE(workstation.line().startsWith(QString::fromUtf8("FAILED Az adatbázisok karbantartása")));
    EXPECT_EQ(workstation.exitStatus(), 1);
    EXPECT_EQ(content(), before) << "nothing of the folder was written";

    run.kill();
    auto db = Database::open(path);
    db->execute("INSERT INTO T (x) VALUES ('b')");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM T").asInt(), 2);
    WarehousePeer after({"open", path});
    EXPECT_EQ(after.line(), "OPEN");
}

TEST_F(WarehouseLockTest, AMaintenanceRunStartsOnlyWhileNoOtherProgramHasAFileOfTheFolderOpen)
{
    const bool otherAccount = asAnotherAccount(folder.path());
    WarehousePeer workstation({"open", path});
    const QString opened = workstation.line();
    qunsetenv("PEER_UID");
    ASSERT_EQ(opened, "OPEN") << (otherAccount ? "as another user account" : "as this account");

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
    auto own = Database::open(path);
    {
        WarehouseMaintenance run(folder.path());
        EXPECT_TRUE(WarehouseMaintenance::running(folder.path()));
        EXPECT_EQ(own->scalar("SELECT count(*) FROM T").asInt(), 1);
        WarehousePeer second({"maintain", folder.path()});
        const QString secondRun = second.line();
        EXPECT_TRUE(secondRun.startsWith(QString::fromUtf8("FAILED Ebben a raktárban már fut egy adatbázis-karbantartás")))
            << secondRun.toStdString();
        WarehousePeer late({"open", path});
        EXPECT_TRUE(late.line().startsWith("FAILED"));
    }
    // After the run this program still has its file open: another run waits for it to close.
    EXPECT_FALSE(WarehouseMaintenance::running(folder.path()));
    WarehousePeer next({"maintain", folder.path()});
    EXPECT_TRUE(next.line().startsWith("FAILED"));
    own.reset();
    WarehousePeer last({"maintain", folder.path()});
    EXPECT_EQ(last.line(), "HELD");
}
