// What a change over two files leaves when its workstation is killed while it commits, and what
// the next start makes of it.
#include "Database.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace engine;

namespace {

class SuperJournal : public ::testing::Test {
protected:
    void makeFiles()
    {
        auto vixrakt = Database::create(folder.file("vixrakt.kmx"));
        vixrakt->createTable("BEVET", {{"n", FieldType::Long}});
        vixrakt->execute("INSERT INTO BEVET (n) VALUES (1)");
        auto betarol = Database::create(folder.file("betarol.mdb"));
        betarol->createTable("Cikkszám", {{"n", FieldType::Long}});
        betarol->execute("INSERT INTO Cikkszám (n) VALUES (1)");
    }
    // Runs the peer; its standard output and whether it was killed.
    static std::pair<QString, bool> peer(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral(COMMIT_PEER), args);
        EXPECT_TRUE(p.waitForFinished(30000));
        return {QString::fromUtf8(p.readAllStandardOutput()).trimmed(), p.exitStatus() == QProcess::CrashExit};
    }
    QStringList superJournals() const
    {
        return QDir(folder.path()).entryList({QStringLiteral("*-mj*")}, QDir::Files | QDir::Hidden);
    }
    TempFolder folder;
};

} // namespace

TEST_F(SuperJournal, AKilledTwoFileCommitLeavesNothingTheNextStartDoesNotSettle)
{
    struct Case {
        const char* stage;
        bool removedByTheCleanUp;   // false: a journal names it, and SQLite's rollback removes it
    };
    for (const Case c : {Case{"super", true}, Case{"pages", false}}) {
        SCOPED_TRACE(c.stage);
        makeFiles();
        const auto [out, killed] = peer({"kill", folder.path(), c.stage});
        ASSERT_TRUE(killed) << out.toStdString();
        const QStringList left = superJournals();
        ASSERT_EQ(left.size(), 1);
        EXPECT_TRUE(QRegularExpression("^vixrakt\\.kmx-mj[0-9A-F]{6}9[0-9A-F]{2}$").match(left.first()).hasMatch())
            << left.first().toStdString();

        // The start: the clean-up, both files opened (the change rolled back in both), the
        // clean-up again.
        EXPECT_EQ(Database::removeStaleSuperJournals(folder.path()), c.removedByTheCleanUp ? left : QStringList());
        auto vixrakt = Database::open("vixrakt.kmx");
        auto betarol = Database::open("betarol.mdb");
        EXPECT_EQ(Database::removeStaleSuperJournals(folder.path()), QStringList());
        EXPECT_EQ(vixrakt->scalar("SELECT n FROM BEVET").asInt(), 1);
        EXPECT_EQ(betarol->scalar("SELECT n FROM Cikkszám").asInt(), 1);
        EXPECT_TRUE(superJournals().isEmpty());
        vixrakt.reset();
        betarol.reset();
        for (const QString& f : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(folder.file(f));
    }
}

TEST_F(SuperJournal, APrivateSuperJournalOfAnotherAccountDoesNotRefuseTheNextStart)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs two user accounts";
    makeFiles();
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
    for (const char* f : {"vixrakt.kmx", "betarol.mdb"}) ASSERT_EQ(::chmod(QFile::encodeName(folder.file(f)).constData(), 0666), 0);

    // A workstation whose account keeps what it makes to itself, killed while its commit had
    // begun to write into the files.
    qputenv("COMMIT_PEER_UMASK", "077");
    qputenv("COMMIT_PEER_UID", "65534");
    const auto [out, killed] = peer({"kill", folder.path(), "pages"});
    qunsetenv("COMMIT_PEER_UMASK");
    if (out == "NOACCESS") {
        qunsetenv("COMMIT_PEER_UID");
        GTEST_SKIP() << "the temporary folder is out of reach of another account";
    }
    ASSERT_TRUE(killed) << out.toStdString();
    const QStringList left = superJournals();
    ASSERT_EQ(left.size(), 1);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.file(left.first())).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Another account starts: the change is rolled back in both files at the first start.
    qputenv("COMMIT_PEER_UID", "65533");
    const auto [figures, crashed] = peer({"start", folder.path()});
    qunsetenv("COMMIT_PEER_UID");
    EXPECT_FALSE(crashed);
    EXPECT_EQ(figures, "1 1");
    EXPECT_TRUE(superJournals().isEmpty());
}
