// What a change over two files leaves when its workstation is killed while it commits, and what
// the next start makes of it.
#include "Database.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>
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

TEST_F(SuperJournal, OneWhoseFileAChangeHoldsIsLeftToThatChange)
{
    // As a commit leaves it the moment it has created its super-journal: nothing listed yet, or
    // the journal of a file that has not written its own yet.
    makeFiles();
    struct Case {
        const char* name;
        QByteArray content;
    };
    const Case cases[] = {
        {"nothing listed yet", {}},
        {"a journal not yet written", QFile::encodeName(folder.file("vixrakt.kmx-journal")) + QByteArray(1, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString super = QStringLiteral("vixrakt.kmx-mj0A1B2C9D");
        QFile f(folder.file(super));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        auto vixrakt = Database::open("vixrakt.kmx");
        vixrakt->transaction([&] {
            vixrakt->execute("UPDATE BEVET SET n = n + 1");
            EXPECT_EQ(Database::removeStaleSuperJournals(folder.path()), QStringList());
        });
        EXPECT_EQ(Database::removeStaleSuperJournals(folder.path()), QStringList{super});
    }
}

TEST_F(SuperJournal, StartsRacingTwoFileCommitsLeaveEveryAnsweredChangeAsItWasAnswered)
{
    makeFiles();
    // Two workstations commit changes over both files while others start, each start cleaning
    // the folder's super-journals. Both have their files open before the race begins: an opening
    // that waits on the other's commits for longer than the busy wait is refused, which is no
    // change answered.
    std::vector<std::unique_ptr<QProcess>> workstations;
    for (int w = 1; w <= 2; ++w) {
        workstations.push_back(std::make_unique<QProcess>());
        workstations.back()->start(QStringLiteral(COMMIT_PEER),
                                   {"commits", folder.path(), QString::number(1000 * w), QStringLiteral("25")});
        ASSERT_TRUE(workstations.back()->waitForStarted());
    }
    for (auto& p : workstations) {
        while (!p->canReadLine()) {
            ASSERT_TRUE(p->waitForReadyRead(30000));
        }
        ASSERT_EQ(p->readLine().trimmed(), "READY");
    }
    for (auto& p : workstations) p->write("\n");
    for (bool running = true; running;) {
        Database::removeStaleSuperJournals(folder.path());
        running = false;
        for (auto& p : workstations) {
            p->waitForFinished(1);
            running = running || p->state() != QProcess::NotRunning;
        }
    }

    // Every change is answered once, by its number: saved ("OK n") or refused ("FAILED n ...").
    std::set<int> done, refused;
    static const QRegularExpression answer(QStringLiteral("^(OK|FAILED) (\\d+)( .*)?$"));
    for (auto& p : workstations) {
        ASSERT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
        for (const QString& line : QString::fromUtf8(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = answer.match(line);
            if (!m.hasMatch()) {
                ADD_FAILURE() << "not the answer to a change: " << line.toStdString();
                continue;
            }
            (m.captured(1) == "OK" ? done : refused).insert(m.captured(2).toInt());
        }
    }
    EXPECT_EQ(done.size() + refused.size(), 50u);
    EXPECT_FALSE(done.empty());
    auto vixrakt = Database::open("vixrakt.kmx");
    auto betarol = Database::open("betarol.mdb");
    for (const auto& [numbers, stored] : {std::pair{done, true}, std::pair{refused, false}})
        for (int n : numbers) {
            EXPECT_EQ(vixrakt->scalar("SELECT count(*) FROM BEVET WHERE n = ?", {Value(n)}).asInt(), stored ? 1 : 0) << n;
            EXPECT_EQ(betarol->scalar("SELECT count(*) FROM Cikkszám WHERE n = ?", {Value(n)}).asInt(), stored ? 1 : 0) << n;
        }
    EXPECT_TRUE(superJournals().isEmpty());
}

TEST_F(SuperJournal, OneWhoseFileThisAccountCannotAskIsLeftToItsCommit)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs two user accounts";
    makeFiles();
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
    // A commit of another account has just made its super-journal, over a file private to that
    // account: whether the commit still runs cannot be asked, so the super-journal stays.
    const QString super = QStringLiteral("vixrakt.kmx-mj0A1B2C9D");
    QFile f(folder.file(super));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(folder.file(super)).constData(), 0666), 0);
    const QByteArray main = QFile::encodeName(folder.file("vixrakt.kmx"));
    ASSERT_EQ(::chown(main.constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(main.constData(), 0600), 0);

    qputenv("COMMIT_PEER_UID", "65533");
    const auto [removed, crashed] = peer({"clean", folder.path()});
    qunsetenv("COMMIT_PEER_UID");
    if (removed == "NOACCESS") GTEST_SKIP() << "the temporary folder is out of reach of another account";
    EXPECT_FALSE(crashed);
    EXPECT_EQ(removed, "") << removed.toStdString();
    EXPECT_EQ(superJournals(), QStringList{super});
    // An account that can ask finds no commit holding the file: the super-journal goes.
    EXPECT_EQ(Database::removeStaleSuperJournals(folder.path()), QStringList{super});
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
