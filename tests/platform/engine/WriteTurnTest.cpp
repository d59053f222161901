// Writers of a file take their turn in the order they came; a queue that moves keeps its
// waiters, whether the transactions in front commit or not; a waiter that stops is served past;
// each refusal says what happened; a writer killed while waiting or holding keeps nobody waiting.
// None of the writers here takes a second try at a refused write.
#include "Database.h"
#include "EngineTestAccess.h"
#include "Recordset.h"
#include "WarehousePeer.h"
#include "WriteTurn.h"
#include "support/TempFolder.h"

#include <QElapsedTimer>
#include <algorithm>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <unistd.h>

using namespace engine;

namespace {

// Another workstation writing the file (writer_peer.cpp).
class Writer : public WarehousePeer {
public:
    explicit Writer(const QStringList& args) : WarehousePeer(args, QStringLiteral(WRITER_PEER)) {}
};

// A waiter in a thread of this process, another workstation as far as the file's locks go, with
// a wait far longer than any step of a test unless the test names one: only the queue lets it in.
class Waiter {
public:
    explicit Waiter(const QString& path, std::function<void(Database&)> work = {}, int waitMs = 90000, int longestMs = 90000)
        : thread_([this, path, work, waitMs, longestMs] {
              WriteTurn turn;
              try {
                  auto db = Database::openIsolated(path);
                  const long long before = threadCpuUs();
                  QElapsedTimer clock;
                  clock.start();
                  turn.take({path}, waitMs, longestMs);
                  waitedCpuUs_ = threadCpuUs() - before;
                  waitedUs_ = clock.nsecsElapsed() / 1000;
                  if (work) work(*db);
              } catch (const DbError& e) {
                  refusal_ = e.message();
              }
              turn.release();
              done_ = true;
          })
    {
    }
    ~Waiter() { thread_.join(); }
    bool done(int withinMs = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done_ && clock.elapsed() < withinMs) QThread::msleep(1);
        return done_;
    }
    // The refusal's message once done (of its turn, or of its opening); empty where it had its
    // turn.
    QString refusal()
    {
        EXPECT_TRUE(done());
        return refusal_;
    }
    // Once done with its turn: how long it waited for it, and the processor time it took meanwhile.
    long long waitedUs() const { return waitedUs_; }
    long long waitedCpuUs() const { return waitedCpuUs_; }

private:
    static long long threadCpuUs()
    {
        struct timespec t {};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1'000'000LL + t.tv_nsec / 1000;
    }

    std::atomic<bool> done_{false};
    std::atomic<long long> waitedUs_{0}, waitedCpuUs_{0};
    QString refusal_;
    std::thread thread_;
};

// Waits until at least n writers stand in the file's queue without their turn.
bool queued(const QString& path, int n)
{
    QElapsedTimer clock;
    clock.start();
    while (WriteTurn::waiting(path) < n) {
        if (clock.elapsed() > 30000) return false;
        QThread::msleep(1);
    }
    return true;
}

class WriteTurnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = Database::create(folder.file(QStringLiteral("t.kmx")));
        db->createTable(QStringLiteral("T"), {{QStringLiteral("n"), FieldType::Long}});
        db->execute(QStringLiteral("INSERT INTO T (n) VALUES (0)"));
        path = QFileInfo(db->path()).canonicalFilePath();
    }
    int stored() { return db->scalar(QStringLiteral("SELECT n FROM T")).asInt(); }
    std::vector<std::unique_ptr<Writer>> writers(int n, const QStringList& args)
    {
        std::vector<std::unique_ptr<Writer>> out;
        for (int i = 0; i < n; ++i) out.push_back(std::make_unique<Writer>(args));
        return out;
    }
    // A second file beside the first, for changes over several files.
    QString second()
    {
        auto other = Database::create(folder.file(QStringLiteral("u.mdb")));
        other->createTable(QStringLiteral("T"), {{QStringLiteral("n"), FieldType::Long}});
        other->execute(QStringLiteral("INSERT INTO T (n) VALUES (0)"));
        return QFileInfo(other->path()).canonicalFilePath();
    }
    // Waits until a writer stands at the head of the file's queue, as the queue itself says.
    bool someoneWaits() { return queued(path, 1); }

    TempFolder folder;
    std::shared_ptr<Database> db;
    QString path;
};

} // namespace

TEST_F(WriteTurnTest, AWriterThatHasJustLetGoComesAfterTheOneAlreadyWaiting)
{
    // The peer writes back to back once it is let go; this process waits at the head of the
    // queue meanwhile. It must come in right after the peer's first commit, not after its last.
    Writer peer({QStringLiteral("increments"), path, QStringLiteral("40"), QStringLiteral("hold")});
    ASSERT_EQ(peer.line(), QStringLiteral("HOLDING"));
    std::atomic<int> seen{-1};
    {
        Waiter waiter(path, [&](Database& own) { seen = own.scalar(QStringLiteral("SELECT n FROM T")).asInt(); });
        ASSERT_TRUE(someoneWaits());
        peer.release();
        ASSERT_TRUE(waiter.done());
    }
    EXPECT_EQ(seen.load(), 1);
    EXPECT_EQ(peer.line(), QStringLiteral("DONE"));
    EXPECT_EQ(stored(), 40);
}

TEST_F(WriteTurnTest, ManyWritersAtOnceAreEachServedAndNoChangeIsLost)
{
    // Eight workstations writing back to back, none taking a second try: no refusal.
    std::vector<std::unique_ptr<Writer>> writers;
    for (int i = 0; i < 8; ++i) writers.push_back(std::make_unique<Writer>(QStringList{QStringLiteral("increments"), path, QStringLiteral("100")}));
    for (auto& w : writers) EXPECT_EQ(w->line(), QStringLiteral("DONE"));
    EXPECT_EQ(stored(), 8 * 100);
}

TEST_F(WriteTurnTest, AWriterHoldingTheLockLongerThanTheWaitGetsAnHonestRefusal)
{
    Writer peer({QStringLiteral("increments"), path, QStringLiteral("1"), QStringLiteral("hold")});
    ASSERT_EQ(peer.line(), QStringLiteral("HOLDING"));
    auto other = Database::openIsolated(path);
    QElapsedTimer clock;
    clock.start();
    try {
        other->execute(QStringLiteral("UPDATE T SET n = n + 100"));
        ADD_FAILURE() << "written beside a transaction that holds the lock";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Locked);
        EXPECT_EQ(e.message(), QStringLiteral("A(z) t.kmx adatbázist egy másik felhasználó zárolta: egy mentése már 3 másodperce "
                                              "tart. Próbálja újra később!"));
    }
    EXPECT_GE(clock.elapsed(), kWriteWaitMs);
    // Refused, it holds no place in the queue: the holder's commit and a later write go through.
    EXPECT_FALSE(WriteTurn::waitedFor(path));
    peer.release();
    EXPECT_EQ(peer.line(), QStringLiteral("DONE"));
    other->execute(QStringLiteral("UPDATE T SET n = n + 100"));
    EXPECT_EQ(stored(), 101);
}

TEST_F(WriteTurnTest, AWriterKilledWhileHoldingOrQueuedLetsTheNextGo)
{
    // Killed while it holds the turn: the one waiting comes in.
    {
        Writer holder({QStringLiteral("increments"), path, QStringLiteral("1"), QStringLiteral("hold")});
        ASSERT_EQ(holder.line(), QStringLiteral("HOLDING"));
        Waiter waiter(path);
        ASSERT_TRUE(someoneWaits());
        holder.kill();
        EXPECT_TRUE(waiter.done());
    }
    EXPECT_EQ(stored(), 0);
    // Killed while it waits at the head of the queue: the one behind it comes in after the holder.
    Writer holder({QStringLiteral("increments"), path, QStringLiteral("1"), QStringLiteral("hold")});
    ASSERT_EQ(holder.line(), QStringLiteral("HOLDING"));
    Writer queued({QStringLiteral("increments"), path, QStringLiteral("1")});
    ASSERT_TRUE(someoneWaits());
    Waiter waiter(path);
    queued.kill();
    holder.release();
    EXPECT_EQ(holder.line(), QStringLiteral("DONE"));
    EXPECT_TRUE(waiter.done());
    EXPECT_EQ(stored(), 1);
}

namespace {

// One turn of a writer, as it reported it: when it took its place in the queue, was granted its
// turn and let go of it (nanoseconds on the monotonic clock every process reads alike).
struct Turn {
    long long arrived = 0, granted = 0, released = 0;
};

// The turns granted before that of a writer that had come earlier: first come, first served gives
// none.
int servedBeforeAnEarlierOne(std::vector<Turn> turns)
{
    std::sort(turns.begin(), turns.end(), [](const Turn& a, const Turn& b) { return a.arrived < b.arrived; });
    int n = 0;
    long long latestGranted = 0;
    for (const Turn& t : turns) {
        if (t.granted < latestGranted) ++n;
        latestGranted = std::max(latestGranted, t.granted);
    }
    return n;
}

} // namespace

TEST_F(WriteTurnTest, WritersStartedTogetherAreServedInTheOrderTheyCame)
{
    db->createTable(QStringLiteral("L"), {{QStringLiteral("tag"), FieldType::Text, 10}, {QStringLiteral("i"), FieldType::Long}});
    constexpr int kWriters = 8, kLines = 40;
    std::vector<std::unique_ptr<Writer>> all;
    for (int w = 0; w < kWriters; ++w)
        all.push_back(std::make_unique<Writer>(QStringList{QStringLiteral("appends"), path, QString::number(kLines), QStringLiteral("w%1").arg(w)}));
    for (auto& w : all) ASSERT_EQ(w->line(), QStringLiteral("READY"));
    // A common start: each writer appends its lines back to back, none tries a refused one again.
    for (auto& w : all) w->release();
    std::vector<Turn> turns;
    for (auto& w : all) {
        QString line;
        while ((line = w->line()).startsWith(QLatin1String("TURN "))) {
            const QStringList f = line.split(QLatin1Char(' '));
            turns.push_back(Turn{f[1].toLongLong(), f[2].toLongLong(), f[3].toLongLong()});
        }
        EXPECT_EQ(line, QStringLiteral("DONE"));
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM L")).asInt(), kWriters * kLines);
    // Every line is one turn (the file was read outside the queue).
    ASSERT_EQ(turns.size(), size_t(kWriters * kLines));
    // A waiter that the machine does not run for a second is served past: that is all the slack.
    const int early = servedBeforeAnEarlierOne(turns);
    EXPECT_LE(early, int(turns.size()) / 100) << early << " of " << turns.size() << " turns came before one that had come earlier";
}

TEST_F(WriteTurnTest, WaitersBehindALongTransactionKeepTheirOrder)
{
    // Five workstations come one after another while a transaction longer than a waiter's
    // silence lasts: they answer while they wait, so none is served past another.
    db->createTable(QStringLiteral("L"), {{QStringLiteral("tag"), FieldType::Text, 10}, {QStringLiteral("i"), FieldType::Long}});
    Writer holder({QStringLiteral("increments"), path, QStringLiteral("1"), QStringLiteral("hold")});
    ASSERT_EQ(holder.line(), QStringLiteral("HOLDING"));
    std::vector<std::unique_ptr<Writer>> waiters;
    for (int w = 0; w < 5; ++w) {
        waiters.push_back(std::make_unique<Writer>(QStringList{QStringLiteral("appends"), path, QStringLiteral("1"), QStringLiteral("w%1").arg(w)}));
        ASSERT_EQ(waiters.back()->line(), QStringLiteral("READY"));
        waiters.back()->release();
        ASSERT_TRUE(queued(path, w + 1));
    }
    QThread::msleep(kNoAnswerMs + 500);
    holder.release();
    EXPECT_EQ(holder.line(), QStringLiteral("DONE"));
    for (auto& w : waiters) {
        QString line;
        while ((line = w->line()).startsWith(QLatin1String("TURN "))) {}
        EXPECT_EQ(line, QStringLiteral("DONE"));
    }
    QStringList order;
    for (auto rs = db->openRecordset(QStringLiteral("SELECT tag FROM L ORDER BY rowid"), {}, OpenMode::Snapshot); !rs->eof(); rs->moveNext())
        order << rs->value(0).asText();
    EXPECT_EQ(order.join(QLatin1Char(' ')), QStringLiteral("w0 w1 w2 w3 w4"));
}

TEST_F(WriteTurnTest, TransactionsThatChangeNothingKeepTheQueueMoving)
{
    // Six workstations in front each hold the turn for 300 ms and commit nothing or roll back:
    // the queue moves, so a waiter with a wait of one second waits on.
    auto idlers = writers(6, {QStringLiteral("idles"), path, QStringLiteral("2"), QStringLiteral("300")});
    ASSERT_TRUE(queued(path, 4));
    Waiter waiter(path, {}, 1000, 90000);
    EXPECT_EQ(waiter.refusal(), QString());
    for (auto& w : idlers) EXPECT_EQ(w->line(), QStringLiteral("DONE"));
    EXPECT_EQ(stored(), 0);
}

TEST_F(WriteTurnTest, AWaiterThatStopsIsServedPastAndGoesOnWhenItContinues)
{
    Writer holder({QStringLiteral("increments"), path, QStringLiteral("1"), QStringLiteral("hold")});
    ASSERT_EQ(holder.line(), QStringLiteral("HOLDING"));
    Writer stopped({QStringLiteral("increments"), path, QStringLiteral("1")});
    ASSERT_TRUE(queued(path, 1));
    // Stopped while it waits, as a suspended laptop: it holds no lock of SQLite's, and when the
    // holder lets go it is the first in the queue.
    ASSERT_EQ(::kill(pid_t(stopped.pid()), SIGSTOP), 0);
    auto others = writers(3, {QStringLiteral("increments"), path, QStringLiteral("20"), QStringLiteral("watch")});
    ASSERT_TRUE(queued(path, 4));
    holder.release();
    EXPECT_EQ(holder.line(), QStringLiteral("DONE"));
    // Each watches it a whole silence long once at most, not once a turn: later it serves past it
    // at once, as it found it before or as those still waiting hold it for silent.
    for (auto& w : others) {
        const QString watched = w->line();
        EXPECT_TRUE(watched == QStringLiteral("WATCHED 0") || watched == QStringLiteral("WATCHED 1")) << watched.toStdString();
        EXPECT_EQ(w->line(), QStringLiteral("DONE"));
    }
    EXPECT_EQ(stored(), 1 + 3 * 20);
    ASSERT_EQ(::kill(pid_t(stopped.pid()), SIGCONT), 0);
    EXPECT_EQ(stopped.line(), QStringLiteral("DONE"));
    EXPECT_EQ(stored(), 1 + 3 * 20 + 1);
}

TEST_F(WriteTurnTest, EachRefusalSaysWhatHappened)
{
    // A workstation that has its turn but neither saves nor answers.
    {
        Writer turn({QStringLiteral("turn"), path});
        ASSERT_EQ(turn.line(), QStringLiteral("HOLDING"));
        auto other = Database::openIsolated(path);
        try {
            other->execute(QStringLiteral("UPDATE T SET n = n + 100"));
            ADD_FAILURE() << "written past a workstation that has its turn";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Locked);
            EXPECT_EQ(e.message(), QStringLiteral("A(z) t.kmx adatbázisba egy másik munkaállomás menthetne, de már 3 "
                                                  "másodperce nem válaszol. Próbálja újra később!"));
        }
        // Refused, the connection is in no transaction: a later change that fails leaves nothing.
        turn.release();
        EXPECT_EQ(turn.line(), QStringLiteral("DONE"));
        struct Failed {};
        EXPECT_THROW(other->transaction([&] {
            other->execute(QStringLiteral("UPDATE T SET n = n + 5"));
            throw Failed{};
        }),
                     Failed);
        EXPECT_EQ(stored(), 0);
    }
    // A queue that moves but does not come to this writer within its longest wait.
    {
        auto idlers = writers(5, {QStringLiteral("idles"), path, QStringLiteral("2"), QStringLiteral("300")});
        ASSERT_TRUE(queued(path, 3));
        Waiter waiter(path, {}, 90000, 1000);
        EXPECT_EQ(waiter.refusal(), QStringLiteral("A(z) t.kmx adatbázisba most sokan mentenek: ez a mentés 1 másodperc alatt "
                                                   "sem került sorra. Próbálja újra később!"));
        for (auto& w : idlers) EXPECT_EQ(w->line(), QStringLiteral("DONE"));
    }
    // A read of this workstation's own, still open, which its save would have to wait for.
    {
        auto reader = Database::openIsolated(path);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(test_access::handle(*reader), "SELECT n FROM T", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        auto writer = Database::openIsolated(path);
        try {
            writer->execute(QStringLiteral("UPDATE T SET n = n + 1"));
            ADD_FAILURE() << "committed beside an open read";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("A(z) t.kmx adatbázis nem menthető: ennek a munkaállomásnak egy olvasása még "
                                                  "nem ért véget. Próbálja újra később!"));
        }
        sqlite3_finalize(st);
        // The refused commit let go of its turn: another writer has it at once.
        Waiter next(path, {}, 500, 500);
        EXPECT_EQ(next.refusal(), QString());
        writer->execute(QStringLiteral("UPDATE T SET n = n + 1"));
        EXPECT_EQ(stored(), 1);
    }
}

TEST_F(WriteTurnTest, EveryEndOfATransactionLetsGoOfTheTurn)
{
    // Another tool that does not queue holds the write lock: a BEGIN IMMEDIATE that waits for it
    // in vain is refused.
    const auto toolHoldsTheWriteLock = [&](const std::function<void()>& during) {
        sqlite3* tool = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &tool), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(tool, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        during();
        sqlite3_exec(tool, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(tool);
    };
    struct Failed {};
    const struct {
        const char* end;
        std::function<void(Database&)> transaction;
        int change;
    } cases[] = {
        {"commit", [](Database& d) { d.execute(QStringLiteral("UPDATE T SET n = n + 1")); }, 1},
        {"roll-back",
         [](Database& d) {
             EXPECT_THROW(d.transaction([&] {
                 d.execute(QStringLiteral("UPDATE T SET n = n + 1"));
                 throw Failed{};
             }),
                          Failed);
         },
         0},
        {"refused BEGIN IMMEDIATE",
         [&](Database& d) {
             toolHoldsTheWriteLock([&] { EXPECT_THROW(d.execute(QStringLiteral("UPDATE T SET n = n + 1")), DbError); });
         },
         0},
    };
    int expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        auto own = Database::openIsolated(path);
        c.transaction(*own);
        expected += c.change;
        Waiter next(path, {}, 500, 500);
        EXPECT_EQ(next.refusal(), QString());
        EXPECT_EQ(stored(), expected);
    }
}

TEST_F(WriteTurnTest, AChangeOverSeveralFilesWaitsForTheTurnOfEach)
{
    const QString other = second();
    // A workstation has its turn on the second file only: a change of both waits for it.
    Writer turn({QStringLiteral("turn"), other});
    ASSERT_EQ(turn.line(), QStringLiteral("HOLDING"));
    std::atomic<bool> written{false};
    std::thread both([&] {
        auto own = Database::openIsolated(path);
        own->executeIn(other, QStringLiteral("UPDATE T SET n = n + 1"));
        written = true;
    });
    EXPECT_TRUE(queued(other, 1));
    QThread::msleep(200);
    EXPECT_FALSE(written.load());
    turn.release();
    both.join();
    EXPECT_TRUE(written.load());

    // Two writers of both files that name them in opposite orders never wait for each other's
    // second file: each waits for them in the order of their paths.
    std::atomic<int> refused{0};
    const auto writeBoth = [&](QStringList files) {
        WriteTurn t;
        for (int i = 0; i < 200; ++i) {
            try {
                t.take(files, 2000, 2000);
                t.release();
            } catch (const DbError&) {
                ++refused;
            }
        }
    };
    std::thread one(writeBoth, QStringList{path, other}), two(writeBoth, QStringList{other, path});
    one.join();
    two.join();
    EXPECT_EQ(refused.load(), 0);

    // A change of both refused on the second file holds nothing on the first.
    Writer holder({QStringLiteral("turn"), other});
    ASSERT_EQ(holder.line(), QStringLiteral("HOLDING"));
    WriteTurn t;
    EXPECT_THROW(t.take({path, other}, 500, 500), DbError);
    Waiter next(path, {}, 500, 500);
    EXPECT_EQ(next.refusal(), QString());
    holder.release();
}

TEST_F(WriteTurnTest, TwoWritersOfTheSameFilesThatArriveTogetherNeverWaitForEachOther)
{
    // Each writer passes a door of every file it writes to take its tickets (a byte past the
    // turn's, held a moment only). Here the doors are held while two writers name the same two
    // files in opposite orders: they must pass them in the same order, or each would hold the
    // door the other waits for.
    const QString other = second();
    const auto door = [](const QString& file) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0x40000000 + 8192 + 2;
        fl.l_len = 1;
        EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
        return fd;
    };
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const int first = door(path), secondDoor = door(other);
        std::atomic<int> refused{0};
        const auto write = [&](QStringList files) {
            WriteTurn t;
            try {
                t.take(files, 1000, 1000);
            } catch (const DbError&) {
                ++refused;
            }
        };
        std::thread one(write, QStringList{path, other}), two(write, QStringList{other, path});
        QThread::msleep(100);
        ::close(round % 2 ? first : secondDoor);
        ::close(round % 2 ? secondDoor : first);
        one.join();
        two.join();
        ASSERT_EQ(refused.load(), 0);
    }
}

TEST_F(WriteTurnTest, AWriterWaitingForItsSecondFileKeepsThoseBehindItOnTheFirstWaiting)
{
    const QString other = second();
    // A save holds the second file's lock longer than the write wait.
    Writer holder({QStringLiteral("increments"), other, QStringLiteral("1"), QStringLiteral("hold")});
    ASSERT_EQ(holder.line(), QStringLiteral("HOLDING"));
    // A writer of both files has the first file's turn and waits for the second's.
    QString bothRefused;
    std::thread both([&] {
        WriteTurn t;
        try {
            t.take({path, other});
        } catch (const DbError& e) {
            bothRefused = e.message();
        }
    });
    ASSERT_TRUE(queued(other, 1));
    // Behind it on the first file, with a wait of a second: the one in front of it waits itself
    // and answers, so it waits on until that one is refused on the second file and lets go.
    Waiter behind(path, {}, 1000, 90000);
    EXPECT_EQ(behind.refusal(), QString());
    both.join();
    EXPECT_EQ(bothRefused, QStringLiteral("A(z) u.mdb adatbázist egy másik felhasználó zárolta: egy mentése már 3 másodperce tart. "
                                          "Próbálja újra később!"));
    holder.release();
    EXPECT_EQ(holder.line(), QStringLiteral("DONE"));
}

TEST_F(WriteTurnTest, AReaderBesideBackToBackWritersReadsBetweenTheirTurns)
{
    // Three workstations hold the file's exclusive lock turn after turn, 1.5 s each, for 9 s: the
    // file is free only for the moment between two turns. A reader holding no lock waits for the
    // turn in progress and reads before the next one takes the lock.
    auto busy = writers(3, {QStringLiteral("exclusive"), path, QStringLiteral("2"), QStringLiteral("1500")});
    for (auto& w : busy) ASSERT_EQ(w->line(), QStringLiteral("READY"));
    for (auto& w : busy) w->release();
    ASSERT_TRUE(queued(path, 2));
    auto reader = Database::openIsolated(path);
    for (int read = 0; read < 3; ++read) {
        try {
            reader->scalar(QStringLiteral("SELECT n FROM T"));
        } catch (const DbError& e) {
            ADD_FAILURE() << "read " << read << " refused: " << e.message().toStdString();
        }
    }
    for (auto& w : busy) EXPECT_EQ(w->line(), QStringLiteral("DONE"));
    EXPECT_EQ(stored(), 6);
}

TEST_F(WriteTurnTest, AWriterWaitsWhileAProgramOfTheVersionBeforeHoldsTheTurnAndCommits)
{
    // A program of the version before has no ticket: it holds the turn byte itself (1 GiB + 8 KiB)
    // while it commits. A waiter that finds the file committed to waits on, and the one behind it
    // waits too, without keeping a processor busy for it.
    // This process's turns short, as on a RAM disk: the one next in line watches the turn in front
    // awake for a moment, where a processor is free.
    WriteTurn shortTurns;
    for (int i = 0; i < 50; ++i) {
        shortTurns.take({path});
        shortTurns.release();
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0x40000000 + 8192;
    fl.l_len = 1;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
    Waiter waiter(path, {}, 500, 90000);
    ASSERT_TRUE(someoneWaits());
    Waiter behind(path, {}, 500, 90000);
    ASSERT_TRUE(queued(path, 2));
    sqlite3* old = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &old), SQLITE_OK);
    sqlite3_busy_timeout(old, 3000);   // as that version waits for a reader to finish
    // Longer than the wait of the waiter's opening (3 s) and of its turn (0.5 s).
    for (int i = 0; i < 80; ++i) {
        ASSERT_EQ(sqlite3_exec(old, "UPDATE T SET n = n + 1", nullptr, nullptr, nullptr), SQLITE_OK);
        QThread::msleep(50);
        ASSERT_FALSE(waiter.done(0)) << "refused or let in while the turn was held";
        ASSERT_FALSE(behind.done(0));
    }
    sqlite3_close(old);
    fl.l_type = F_UNLCK;
    ::fcntl(fd, F_OFD_SETLK, &fl);
    ::close(fd);
    EXPECT_EQ(waiter.refusal(), QString());
    EXPECT_EQ(behind.refusal(), QString());
    EXPECT_EQ(stored(), 80);
    EXPECT_LT(behind.waitedCpuUs(), behind.waitedUs() / 4) << "of a wait of " << behind.waitedUs() << " µs";
}
