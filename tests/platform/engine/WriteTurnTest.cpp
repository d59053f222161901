// Writers of a file take their turn in the order they came; a queue that moves keeps its
// waiters, whether the transactions in front commit or not; a waiter that stops anywhere in the
// queue is served past; each refusal says what happened; a writer killed while waiting or holding
// keeps nobody waiting. None of the writers here takes a second try at a refused write. Order and
// progress are read from what the file stores and from the system's lock table.
#include "Database.h"
#include "EngineTestAccess.h"
#include "Recordset.h"
#include "WarehousePeer.h"
#include "WriteTurn.h"
#include "support/ProcessWaits.h"
#include "support/TempFolder.h"
#include "support/TurnOrder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace engine;
using namespace process_waits;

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
        : Waiter(QStringList{path}, std::move(work), waitMs, longestMs)
    {
    }
    Waiter(const QStringList& files, std::function<void(Database&)> work, int waitMs, int longestMs)
        : thread_([this, files, work, waitMs, longestMs] {
              WriteTurn turn;
              try {
                  auto db = Database::openIsolated(files.front());
                  const long long before = threadCpuUs();
                  QElapsedTimer clock;
                  clock.start();
                  turn.take(files, waitMs, longestMs);
                  waitedCpuUs_ = threadCpuUs() - before;
                  waitedUs_ = clock.nsecsElapsed() / 1000;
                  if (work) work(*db);
              } catch (const DbError& e) {
                  refusal_ = e.message();
              } catch (const std::exception& e) {
                  ADD_FAILURE() << "thrown while it waited or wrote: " << e.what();
              }
              turn.release();
              done_ = true;
          })
    {
    }
    ~Waiter() { thread_.join(); }
    bool done(int withinMs = 60000)
    {
        return waitUntil([this] { return done_.load(); }, withinMs);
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
    return waitUntil([&] { return WriteTurn::waiting(path) >= n; });
}

// A thread of a test's own. What it throws fails the test, not the test program; and where the
// test ends early, at a failed check, `letGo` frees what the thread may be waiting for before it
// is joined, so that the test ends at once.
class TestThread {
public:
    explicit TestThread(std::function<void()> body, std::function<void()> letGo = {})
        : letGo_(std::move(letGo)), thread_([body = std::move(body)] {
              try {
                  body();
              } catch (const DbError& e) {
                  ADD_FAILURE() << "refused in a thread of the test: " << e.message().toStdString();
              } catch (const std::exception& e) {
                  ADD_FAILURE() << "thrown in a thread of the test: " << e.what();
              }
          })
    {
    }
    ~TestThread()
    {
        if (!thread_.joinable()) return;
        if (letGo_) letGo_();
        thread_.join();
    }
    TestThread(const TestThread&) = delete;
    TestThread& operator=(const TestThread&) = delete;
    void join() { thread_.join(); }

private:
    std::function<void()> letGo_;
    std::thread thread_;
};

// This process's turns kept since the first `from` of them: how many, and how many of them were
// granted after one that took its place in the queue later.
struct TurnsKept {
    size_t turns = 0;
    int overtaken = 0;
};
TurnsKept turnsSince(size_t from)
{
    std::vector<WriteTurn::Span> turns = WriteTurn::spans();
    turns.erase(turns.begin(), turns.begin() + std::ptrdiff_t(from));
    std::sort(turns.begin(), turns.end(), [](const auto& a, const auto& b) { return a.grantedNs < b.grantedNs; });
    TurnsKept kept{turns.size(), 0};
    long long latestArrival = 0;
    for (const auto& t : turns) {
        if (t.arrivedNs < latestArrival) ++kept.overtaken;
        latestArrival = std::max(latestArrival, t.arrivedNs);
    }
    return kept;
}

// Whether a program holds a byte of the file from `at` on (for itself or shared with others), as
// the system's lock table shows it.
bool byteHeld(const QString& path, off_t at, off_t len = 1)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = len;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// A byte of the file held as another program holds it (for itself, or shared), while the object
// lives.
class HeldByte {
public:
    // Not passed on to a peer started meanwhile, which would hold the byte on after the object.
    HeldByte(const QString& path, off_t at, short type = F_WRLCK)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC)), at_(at)
    {
        struct flock fl {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = at;
        fl.l_len = 1;
        EXPECT_EQ(::fcntl(fd_, F_OFD_SETLK, &fl), 0);
    }
    ~HeldByte() { letGo(); }
    HeldByte(const HeldByte&) = delete;
    HeldByte& operator=(const HeldByte&) = delete;
    // Whether a program besides this one holds the byte too.
    bool heldBesides() const
    {
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = at_;
        fl.l_len = 1;
        return ::fcntl(fd_, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    }
    void letGo()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    off_t at_;
};

// The waits of this process's writers where a caller names none, while the object lives.
struct QueueWaits {
    QueueWaits(int waitMs, int longestMs, int silenceMs) { test_hooks::setQueueWaits(waitMs, longestMs, silenceMs); }
    ~QueueWaits() { test_hooks::setQueueWaits(0, 0, 0); }
};

// A write of a thread that has taken its turn itself: straight to SQLite, as the engine's own
// write would take another turn.
void writeInTurn(Database& db, const QString& sql)
{
    EXPECT_EQ(sqlite3_exec(test_access::handle(db), sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
}

// The bytes that programs of the version before take, where every file stored so far has them: the
// turn, the head of the queue of the version before the tickets, and the door (which the version
// before takes too).
constexpr off_t kTurnByte = 0x40000000 + 8192;
constexpr off_t kOldHeadByte = 0x40000000 + 8193;
constexpr off_t kDoorByte = 0x40000000 + 8194;
// Beside the door, the 32 bytes on which those that found its holder stopped there say so, one for
// each of the marks a holder shows.
constexpr off_t kDoorPassedBytes = 0x40000000 + 8232;
constexpr off_t kDoorMarks = 32;
// After them, the byte held shared by those that found the queue full while they wait for a place.
constexpr off_t kWaitingForPlaceByte = 0x40000000 + 8264;
// What the queue may hold of a file: from SQLite's locks on (1 GiB) to where the version before's
// bytes begin; nothing far out, which some servers refuse.
constexpr off_t kQueueEnd = 0x40000000 + 16384;

// How long a waiter's beat may stand still before those behind it serve past it: one second.
constexpr int kSilenceMs = 1000;

// The byte ranges the descriptor holds locks on that lie outside what the queue may hold.
QByteArrayList outsideTheQueuesBytes(const Descriptor& d)
{
    QByteArrayList out;
    for (const QByteArray& lock : locksOf(d)) {
        const QByteArrayList words = lock.split(' ');   // ... <start> <end>, the end inclusive or EOF
        const bool within = words.size() >= 2 && words.at(words.size() - 2).toLongLong() >= 0x40000000 && words.back() != "EOF" &&
                            words.back().toLongLong() < kQueueEnd;
        if (!within) out << lock;
    }
    return out;
}

// Long enough that a writer that waits a silence this long before it goes on fails the test's
// bound of half as much, on any machine.
constexpr int kLongSilenceMs = 60000;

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
    // Waits until a writer stands at the head of the file's queue.
    bool someoneWaits() { return queued(path, 1); }
    // The tags of the rows of L, in the order they were written.
    QString order()
    {
        QStringList tags;
        for (auto rs = db->openRecordset(QStringLiteral("SELECT tag FROM L ORDER BY rowid"), {}, OpenMode::Snapshot); !rs->eof();
             rs->moveNext())
            tags << rs->value(0).asText();
        return tags.join(QLatin1Char(' '));
    }
    void makeLines() { db->createTable(QStringLiteral("L"), {{QStringLiteral("tag"), FieldType::Text, 10}, {QStringLiteral("i"), FieldType::Long}}); }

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
    EXPECT_GE(clock.elapsed(), 3000);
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

TEST_F(WriteTurnTest, WritersStartedTogetherAreServedInTheOrderTheyCame)
{
    makeLines();
    constexpr int kWriters = 8, kLines = 40;
    std::vector<std::unique_ptr<Writer>> all;
    for (int w = 0; w < kWriters; ++w)
        all.push_back(std::make_unique<Writer>(QStringList{QStringLiteral("appends"), path, QString::number(kLines), QStringLiteral("w%1").arg(w)}));
    for (auto& w : all) ASSERT_EQ(w->line(), QStringLiteral("READY"));
    // A common start: each writer appends its lines back to back, none tries a refused one again.
    for (auto& w : all) w->release();
    for (auto& w : all) EXPECT_EQ(w->line(), QStringLiteral("DONE"));
    const QStringList tags = order().split(QLatin1Char(' '));
    ASSERT_EQ(tags.size(), kWriters * kLines);
    const int again = againBeforeTheWaiting(tags, kLines);
    EXPECT_LE(again, tags.size() / 20) << again << " of " << tags.size() << " lines came straight after the writer's own";
}

TEST_F(WriteTurnTest, WaitersBehindALongTransactionKeepTheirOrder)
{
    // Five workstations come one after another while a transaction longer than a waiter's
    // silence lasts: they answer while they wait, so none is served past another. (Their write
    // wait is long: the time it takes to start them is no part of it.)
    makeLines();
    Writer holder({QStringLiteral("increments"), path, QStringLiteral("1"), QStringLiteral("hold")});
    ASSERT_EQ(holder.line(), QStringLiteral("HOLDING"));
    std::vector<std::unique_ptr<Writer>> waiters;
    for (int w = 0; w < 5; ++w) {
        waiters.push_back(std::make_unique<Writer>(
            QStringList{QStringLiteral("appends"), path, QStringLiteral("1"), QStringLiteral("w%1").arg(w), QStringLiteral("--wait=90000")}));
        ASSERT_EQ(waiters.back()->line(), QStringLiteral("READY"));
        waiters.back()->release();
        ASSERT_TRUE(queued(path, w + 1));
    }
    // Longer than a silence: only their beat keeps them in their places. Each has answered after
    // a silence and looked again since.
    const auto asleep = asleepOn(path, 5);
    ASSERT_EQ(asleep.size(), 5u);
    ASSERT_TRUE(answered(asleep, kSilenceMs));
    // All they hold of the file lies next to SQLite's locks, before the version before's bytes.
    for (const Descriptor& d : asleep) EXPECT_EQ(outsideTheQueuesBytes(d), QByteArrayList()) << d.pid;
    holder.release();
    EXPECT_EQ(holder.line(), QStringLiteral("DONE"));
    for (auto& w : waiters) EXPECT_EQ(w->line(), QStringLiteral("DONE"));
    EXPECT_EQ(order(), QStringLiteral("w0 w1 w2 w3 w4"));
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
    auto others = writers(3, {QStringLiteral("increments"), path, QStringLiteral("20")});
    ASSERT_TRUE(queued(path, 4));
    holder.release();
    EXPECT_EQ(holder.line(), QStringLiteral("DONE"));
    // Every other one writes all its lines while it stands still.
    for (auto& w : others) EXPECT_EQ(w->line(), QStringLiteral("DONE"));
    EXPECT_EQ(stored(), 1 + 3 * 20);
    ASSERT_EQ(::kill(pid_t(stopped.pid()), SIGCONT), 0);
    EXPECT_EQ(stopped.line(), QStringLiteral("DONE"));
    EXPECT_EQ(stored(), 1 + 3 * 20 + 1);
}

TEST_F(WriteTurnTest, AWorkstationStoppedAnywhereInTheQueueStopsNobody)
{
    // Stopped at each step of its way through the queue, as a machine suspended right there: the
    // others write all their lines meanwhile (served past it, or past the door it holds, after a
    // silence at most), none is refused, and once it goes on it writes its own.
    const struct {
        const char* step;
        const char* where;
    } steps[] = {
        {"doors", "holding the door, before its ticket"},
        {"tickets", "with its ticket, before its first look"},
        {"turns", "its turn let go, before its beat and ticket"},
        {"beat", "its beat let go, before its ticket"},
    };
    int expected = 0;
    for (const auto& c : steps) {
        SCOPED_TRACE(c.where);
        Writer stopped({QStringLiteral("increments"), path, QStringLiteral("1"), QStringLiteral("--stop-at=%1").arg(QLatin1String(c.step))});
        ASSERT_TRUE(stoppedNow(stopped.pid()));
        auto others = writers(2, {QStringLiteral("increments"), path, QStringLiteral("20")});
        for (auto& w : others) EXPECT_EQ(w->line(), QStringLiteral("DONE"));
        expected += 2 * 20;
        ASSERT_TRUE(stoppedNow(stopped.pid())) << "went on by itself";
        ASSERT_EQ(::kill(pid_t(stopped.pid()), SIGCONT), 0);
        EXPECT_EQ(stopped.line(), QStringLiteral("DONE"));
        expected += 1;
        EXPECT_EQ(stored(), expected);
    }
}

TEST_F(WriteTurnTest, AWorkstationStoppedForLongKeepsNobodyOutOfTheQueueOrItsOrder)
{
    // A laptop suspended while it waits keeps its ticket as long as it stands still; one suspended
    // as a reader, right after the ticket it waited on was let go to it, keeps that read. The
    // office writes on meanwhile, someone always waiting, round the ring of places several times:
    // every turn is taken in the queue (none left to SQLite's own wait), none is refused, none
    // comes before one that was already waiting; once the laptop goes on it is served next.
    makeLines();
    const QueueWaits waits(10000, 10000, 0);
    WriteTurn::keepSpans();
    const struct {
        const char* what;
        QStringList args;   // the stopped workstation's
        bool writes;
    } cases[] = {
        {"a waiter", {QStringLiteral("appends"), path, QStringLiteral("1"), QStringLiteral("laptop"), QStringLiteral("--stop-at=tickets")}, true},
        {"a reader", {QStringLiteral("between"), path, QStringLiteral("--stop-at=woken")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const long long fallbacksBefore = test_hooks::queueFallbacks();
        const size_t spansBefore = WriteTurn::spans().size();
        const int linesBefore = db->scalar(QStringLiteral("SELECT count(*) FROM L")).asInt();
        // The reader waits for a turn in progress: the ticket is let go to it when that turn ends.
        WriteTurn turn;
        if (!c.writes) turn.take({path});
        Writer laptop(c.args);
        if (c.writes) {
            ASSERT_EQ(laptop.line(), QStringLiteral("READY"));
            laptop.release();
        } else {
            ASSERT_TRUE(blockedOn(path, 1));
            turn.release();
        }
        ASSERT_TRUE(stoppedNow(laptop.pid()));
        constexpr int kWriters = 3, kTurns = 1600;
        std::atomic<int> written{0};
        std::atomic<bool> stop{false}, refused{false};
        int writtenBeforeLaptop = 0;
        {
            std::vector<std::unique_ptr<TestThread>> office;
            for (int w = 0; w < kWriters; ++w)
                office.push_back(std::make_unique<TestThread>(
                    [&, tag = QStringLiteral("o%1").arg(w)] {
                        auto own = Database::openIsolated(path);
                        try {
                            while (!stop) {
                                own->execute(QStringLiteral("INSERT INTO L (tag, i) VALUES (?, 0)"), {Value(tag)});
                                ++written;
                            }
                        } catch (...) {
                            refused = true;
                            throw;
                        }
                    },
                    [&] { stop = true; }));
            ASSERT_TRUE(waitUntil([&] { return written >= kTurns || refused; }, 60000))
                << written << " turns, " << test_hooks::queueFallbacks() - fallbacksBefore << " left to SQLite's own wait";
            ASSERT_FALSE(refused);
            ASSERT_TRUE(stoppedNow(laptop.pid())) << "went on by itself";
            // It goes on when it runs again, which on a busy machine may be a while after it is
            // continued: the office writes on meanwhile.
            const long long ran = ranNs(laptop.pid());
            ASSERT_EQ(::kill(pid_t(laptop.pid()), SIGCONT), 0);
            waitUntil([&] { return ranNs(laptop.pid()) != ran; }, 10000);
            writtenBeforeLaptop = written;
            EXPECT_EQ(laptop.line(), c.writes ? QStringLiteral("DONE") : QStringLiteral("WAITED"));
        }
        EXPECT_EQ(test_hooks::queueFallbacks() - fallbacksBefore, 0);
        const QStringList tags = order().split(QLatin1Char(' ')).mid(linesBefore);
        EXPECT_EQ(tags.size(), written + (c.writes ? 1 : 0));
        // No turn of the office is granted after one that took its ticket later.
        const TurnsKept turns = turnsSince(spansBefore);
        EXPECT_GE(turns.turns, size_t(kTurns));
        EXPECT_EQ(turns.overtaken, 0) << turns.overtaken << " of " << turns.turns << " turns granted after one that came later";
        // The laptop's line comes after those committed before it ran again (each writer of the
        // office may have committed one it had not yet counted) and those in turn or already
        // waiting then, one for each writer at most; behind nobody, it then takes the next turn
        // that comes free, competing for it with the one next in line, which a busy machine may
        // wake first several times.
        if (c.writes) {
            EXPECT_LE(tags.indexOf(QStringLiteral("laptop")), writtenBeforeLaptop + 20 * kWriters);
        }
        if (HasFailure()) return;
    }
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
    // A queue that moves but does not come to this writer within its longest wait: at least three
    // stand in front of it, each holding its turn for 400 ms.
    {
        auto idlers = writers(5, {QStringLiteral("idles"), path, QStringLiteral("2"), QStringLiteral("400")});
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

TEST_F(WriteTurnTest, ATurnHeldOutsideTheQueueIsRefusedAsSavingOrAsNotAnswering)
{
    // A program of the version before holds the turn itself, with no ticket: saving where it holds
    // the file's write lock, not answering where it holds the turn alone. Where it holds the turn
    // of the file a change over two files takes second, the refusal names that file.
    const QString other = second();
    const struct {
        const char* what;
        bool saving;
        bool secondFile;
        QString refusal;
    } cases[] = {
        {"saving", true, false,
         QStringLiteral("A(z) t.kmx adatbázist egy másik felhasználó zárolta: egy mentése már 0.5 másodperce tart. Próbálja újra később!")},
        {"not answering", false, false,
         QStringLiteral("A(z) t.kmx adatbázisba egy másik munkaállomás menthetne, de már 0.5 másodperce nem válaszol. Próbálja újra később!")},
        {"not answering, the second file of a change", false, true,
         QStringLiteral("A(z) u.mdb adatbázisba egy másik munkaállomás menthetne, de már 0.5 másodperce nem válaszol. Próbálja újra később!")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString held = c.secondFile ? other : path;
        HeldByte turn(held, kTurnByte);
        sqlite3* old = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(held).constData(), &old), SQLITE_OK);
        if (c.saving) {
            ASSERT_EQ(sqlite3_exec(old, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        Waiter waiter(c.secondFile ? QStringList{path, other} : QStringList{path}, {}, 500, 90000);
        EXPECT_EQ(waiter.refusal(), c.refusal);
        sqlite3_close(old);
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
    // A workstation has its turn on the second file only, or a program outside the queue holds
    // it: a change of both waits for it, and holds no turn of the first file meanwhile.
    for (const bool outside : {false, true}) {
        SCOPED_TRACE(outside ? "a program outside the queue" : "a workstation of the queue");
        QueueWaits patient(60000, 60000, 0);
        std::unique_ptr<Writer> turn;
        std::unique_ptr<HeldByte> held;
        if (outside) {
            held = std::make_unique<HeldByte>(other, kTurnByte);
        } else {
            turn = std::make_unique<Writer>(QStringList{QStringLiteral("turn"), other});
            ASSERT_EQ(turn->line(), QStringLiteral("HOLDING"));
        }
        std::atomic<bool> written{false};
        TestThread both(
            [&] {
                auto own = Database::openIsolated(path);
                own->executeIn(other, QStringLiteral("UPDATE T SET n = n + 1"));
                written = true;
            },
            [&] {
                if (turn) turn->release();
                held.reset();
            });
        ASSERT_TRUE(blockedOn(other, 1));
        EXPECT_FALSE(written.load());
        EXPECT_FALSE(byteHeld(path, kTurnByte));
        if (turn) turn->release();
        held.reset();
        both.join();
        EXPECT_TRUE(written.load());
    }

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
    // Each writer passes a door of every file it writes to take its tickets (held a moment only).
    // Here the doors are held while two writers name the same two files in opposite orders: they
    // must pass them in the same order, or each would hold the door the other waits for.
    const QString other = second();
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        auto first = std::make_unique<HeldByte>(path, kDoorByte);
        auto secondDoor = std::make_unique<HeldByte>(other, kDoorByte);
        std::atomic<int> refused{0};
        const auto write = [&](QStringList files) {
            WriteTurn t;
            try {
                t.take(files, 1000, 1000);
            } catch (const DbError&) {
                ++refused;
            }
        };
        std::jthread one(write, QStringList{path, other}), two(write, QStringList{other, path});
        // Both wait at the first door in the order of the paths before it opens.
        ASSERT_TRUE(blockedOn(path, 2));
        (round % 2 ? first : secondDoor).reset();
        (round % 2 ? secondDoor : first).reset();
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
    // A writer of both files waits for the second file's turn, holding none of the first's.
    QString bothRefused;
    std::jthread both([&] {
        WriteTurn t;
        try {
            t.take({path, other});
        } catch (const DbError& e) {
            bothRefused = e.message();
        }
    });
    ASSERT_TRUE(queued(other, 1));
    EXPECT_FALSE(byteHeld(path, kTurnByte));
    // Behind it on the first file, with a wait of a second: the one in front of it came first and
    // answers, so it waits on until that one is refused on the second file and lets go (it finds
    // it gone from the queue when its turn comes).
    std::atomic<bool> wentFirst{false};
    Waiter behind(path, [&](Database&) { wentFirst = WriteTurn::waiting(path) > 0; }, 1000, 90000);
    EXPECT_EQ(behind.refusal(), QString());
    EXPECT_FALSE(wentFirst.load()) << "went before the one in front of it";
    both.join();
    EXPECT_EQ(bothRefused, QStringLiteral("A(z) u.mdb adatbázist egy másik felhasználó zárolta: egy mentése már 3 másodperce tart. "
                                          "Próbálja újra később!"));
    holder.release();
    EXPECT_EQ(holder.line(), QStringLiteral("DONE"));
}

TEST_F(WriteTurnTest, AWaiterWhoseOneInFrontStandsAcrossTheEndOfTheRingWaitsForIt)
{
    // The ring has 512 places, and a connection's first ticket lies after its last one where nobody
    // holds any: one holds the turn on the last place, a writer of two files (waiting for the second
    // file's turn, which another holds) stands on the first, four stand between it and the last to
    // come, on the sixth. The four are refused, the one behind them first, and the turn is let go:
    // the last to come, with nobody left between it and the one in front but across the end of the
    // ring, waits for that one.
    const QString other = second();
    const QueueWaits waits(60000, 60000, 0);
    Writer holder({QStringLiteral("turn"), other});
    ASSERT_EQ(holder.line(), QStringLiteral("HOLDING"));
    WriteTurn last;
    for (int place = 0; place < 511; ++place) {
        last.take({path});
        last.release();
    }
    last.take({path});
    TestThread both([&] {
        WriteTurn t;
        t.take({path, other});
    });
    ASSERT_TRUE(queued(path, 1));
    std::vector<std::unique_ptr<Waiter>> between;
    for (int w = 0; w < 4; ++w) {
        between.push_back(std::make_unique<Waiter>(path, std::function<void(Database&)>{}, 90000, 3500 - 500 * w));
        ASSERT_TRUE(queued(path, w + 2));
    }
    std::atomic<bool> wentFirst{false};
    Waiter behind(path, [&](Database&) { wentFirst = WriteTurn::waiting(path) > 0; }, 90000, 90000);
    ASSERT_TRUE(queued(path, 6));
    for (auto w = between.rbegin(); w != between.rend(); ++w) EXPECT_NE((*w)->refusal(), QString());
    last.release();
    ASSERT_TRUE(queued(other, 1));
    holder.release();
    EXPECT_EQ(holder.line(), QStringLiteral("DONE"));
    both.join();
    EXPECT_EQ(behind.refusal(), QString());
    EXPECT_FALSE(wentFirst.load()) << "went before the one in front of it";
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
    // A program of the version before has no ticket: it holds the turn byte itself while it
    // commits. A waiter that finds the file committed to waits on, and the one behind it waits
    // too, without keeping a processor busy for it.
    // This process's turns short, as on a RAM disk: the one next in line watches the turn in front
    // awake for a moment, where a processor is free.
    WriteTurn shortTurns;
    for (int i = 0; i < 50; ++i) {
        shortTurns.take({path});
        shortTurns.release();
    }
    HeldByte turn(path, kTurnByte);
    // A wait many times the program's pace between its commits: it commits again as soon as both
    // waiters have looked at the file.
    constexpr int kWaitMs = 1500;
    Waiter waiter(path, {}, kWaitMs, 90000);
    ASSERT_TRUE(someoneWaits());
    Waiter behind(path, {}, kWaitMs, 90000);
    ASSERT_TRUE(queued(path, 2));
    const auto waiters = asleepOn(path, 2);
    ASSERT_EQ(waiters.size(), 2u);
    sqlite3* old = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &old), SQLITE_OK);
    sqlite3_busy_timeout(old, 3000);   // as that version waits for a reader to finish
    // Longer than the wait of the waiter's opening (3 s) and of its turn.
    QElapsedTimer clock;
    clock.start();
    int commits = 0;
    for (; clock.elapsed() < 2 * kWaitMs + 500; ++commits) {
        ASSERT_EQ(sqlite3_exec(old, "UPDATE T SET n = n + 1", nullptr, nullptr, nullptr), SQLITE_OK);
        // Both have looked at the file since this commit.
        ASSERT_TRUE(answered(waiters));
        ASSERT_FALSE(waiter.done(0)) << "refused or let in while the turn was held";
        ASSERT_FALSE(behind.done(0));
    }
    sqlite3_close(old);
    turn.letGo();
    EXPECT_EQ(waiter.refusal(), QString());
    EXPECT_EQ(behind.refusal(), QString());
    EXPECT_EQ(stored(), commits);
    EXPECT_LT(behind.waitedCpuUs(), behind.waitedUs() / 4) << "of a wait of " << behind.waitedUs() << " µs";
}

TEST_F(WriteTurnTest, WhatIsRememberedOfASilentWaiterBelongsToThatWaiter)
{
    // This workstation finds a stopped waiter silent and serves past it; that one goes on and
    // leaves. Later another workstation stands at the same place of the queue (the same number,
    // its beat on the same byte), stopped a moment: this workstation, arriving behind it, must
    // take it for the one it is, not for the one it found silent before, and wait for it.
    makeLines();
    WriteTurn own;
    QString refused;
    std::atomic<bool> wrote{false};
    const auto writeOwn = [&](const QString& tag) {
        try {
            own.take({path});
            writeInTurn(*db, QStringLiteral("INSERT INTO L (tag, i) VALUES ('%1', 0)").arg(tag));
            wrote = true;
        } catch (const DbError& e) {
            refused = e.message();
        }
        own.release();
    };
    {
        Writer holder({QStringLiteral("turn"), path});
        ASSERT_EQ(holder.line(), QStringLiteral("HOLDING"));
        Writer first({QStringLiteral("appends"), path, QStringLiteral("1"), QStringLiteral("S"), QStringLiteral("--stop-at=tickets")});
        ASSERT_EQ(first.line(), QStringLiteral("READY"));
        first.release();
        ASSERT_TRUE(stoppedNow(first.pid()));
        TestThread found([&] { writeOwn(QStringLiteral("P1")); },
                         [&] {
                             holder.kill();
                             first.kill();
                         });
        ASSERT_TRUE(queued(path, 2));
        holder.release();
        EXPECT_EQ(holder.line(), QStringLiteral("DONE"));
        found.join();
        ASSERT_EQ(::kill(pid_t(first.pid()), SIGCONT), 0);
        EXPECT_EQ(first.line(), QStringLiteral("DONE"));
    }
    EXPECT_EQ(order(), QStringLiteral("P1 S"));
    // The same places again: a holder, then the other workstation stopped right after it took its
    // ticket, then this one, which now waits a whole minute before it takes anyone for silent.
    QueueWaits patient(0, 0, kLongSilenceMs);
    Writer holder({QStringLiteral("turn"), path});
    ASSERT_EQ(holder.line(), QStringLiteral("HOLDING"));
    Writer second({QStringLiteral("appends"), path, QStringLiteral("1"), QStringLiteral("N"), QStringLiteral("--stop-at=tickets")});
    ASSERT_EQ(second.line(), QStringLiteral("READY"));
    second.release();
    ASSERT_TRUE(stoppedNow(second.pid()));
    wrote = false;
    TestThread again([&] { writeOwn(QStringLiteral("P2")); },
                     [&] {
                         holder.kill();
                         second.kill();
                     });
    ASSERT_TRUE(queued(path, 2));
    const auto waiting = asleepOn(path, 1, {::getpid()});
    ASSERT_EQ(waiting.size(), 1u);
    holder.release();
    EXPECT_EQ(holder.line(), QStringLiteral("DONE"));
    // Taken for the silent one of before, this one would write at its first look now; it waits
    // for the other: it has looked and sleeps again, and has not written.
    Answers looks(waiting);
    ASSERT_TRUE(waitUntil([&] { return wrote || (looks.seen() && !sleepersOn(path, {::getpid()}).empty()); }));
    EXPECT_FALSE(wrote.load()) << "served past as the silent one of before";
    ASSERT_EQ(::kill(pid_t(second.pid()), SIGCONT), 0);
    EXPECT_EQ(second.line(), QStringLiteral("DONE"));
    again.join();
    EXPECT_EQ(refused, QString());
    EXPECT_EQ(order(), QStringLiteral("P1 S N P2"));
}

TEST_F(WriteTurnTest, OneArrivingLaterServesPastAWaiterOthersFoundSilentAtOnce)
{
    // A stopped waiter, anywhere in its wait or between the two moves of a beat: another
    // workstation finds it silent and has its turn. This one, which would wait a whole minute
    // before it takes anyone for silent itself, comes later and serves past it at once, as the
    // other says so.
    int expected = 0;
    for (const char* stop : {"", "beating"}) {
        SCOPED_TRACE(*stop ? "between the two moves of a beat" : "while it waits");
        Writer holder({QStringLiteral("turn"), path});
        ASSERT_EQ(holder.line(), QStringLiteral("HOLDING"));
        QStringList args{QStringLiteral("increments"), path, QStringLiteral("1")};
        if (*stop) args << QStringLiteral("--stop-at=%1").arg(QLatin1String(stop));
        Writer stopped(args);
        ASSERT_TRUE(queued(path, 1));
        if (*stop) {
            ASSERT_TRUE(stoppedNow(stopped.pid()));
        } else {
            ASSERT_EQ(::kill(pid_t(stopped.pid()), SIGSTOP), 0);
        }
        Writer found({QStringLiteral("turn"), path, QStringLiteral("stay")});
        ASSERT_TRUE(queued(path, 2));
        holder.release();
        EXPECT_EQ(holder.line(), QStringLiteral("DONE"));
        ASSERT_EQ(found.line(), QStringLiteral("HOLDING"));
        found.release();
        ASSERT_EQ(found.line(), QStringLiteral("RELEASED"));
        {
            QueueWaits patient(0, 0, kLongSilenceMs);
            Waiter later(path, [](Database& d) { writeInTurn(d, QStringLiteral("UPDATE T SET n = n + 10")); }, 90000, 90000);
            EXPECT_TRUE(later.done(kLongSilenceMs / 2)) << "watched the silent one itself";
        }
        EXPECT_EQ(stored(), expected += 10);
        ASSERT_EQ(::kill(pid_t(stopped.pid()), SIGCONT), 0);
        EXPECT_EQ(stopped.line(), QStringLiteral("DONE"));
        EXPECT_EQ(stored(), expected += 1);
        found.release();
        EXPECT_EQ(found.line(), QStringLiteral("DONE"));
        if (HasFailure())
            return;
    }
}

TEST_F(WriteTurnTest, ANewcomerPassesTheDoorWhileAProgramOfTheVersionBeforeWaitsAtTheHead)
{
    // A program of the version before the tickets waits at the head of its own queue on a byte
    // next to the turn, for as long as the turn is held: a newcomer of this version does not wait
    // for it at the door, and takes its place behind the holder at once.
    Writer holder({QStringLiteral("turn"), path});
    ASSERT_EQ(holder.line(), QStringLiteral("HOLDING"));
    HeldByte head(path, kOldHeadByte);
    QueueWaits patient(0, 0, kLongSilenceMs);
    Waiter newcomer(path);
    EXPECT_TRUE(queued(path, 1));
    holder.release();
    EXPECT_EQ(holder.line(), QStringLiteral("DONE"));
    EXPECT_TRUE(newcomer.done(kLongSilenceMs / 2));
    EXPECT_EQ(newcomer.refusal(), QString());
}

TEST_F(WriteTurnTest, AWriterRefusedAtADoorLetsGoOfTheDoorsItPassed)
{
    // The second file's door stands held longer than a change's longest wait (and shorter than a
    // silence): the change of both files is refused there, and lets go of the first file's door.
    const QString other = second();
    QueueWaits patient(0, 0, kLongSilenceMs);
    HeldByte door(other, kDoorByte);
    WriteTurn both;
    EXPECT_THROW(both.take({path, other}, 90000, 300), DbError);
    Waiter next(path);
    EXPECT_TRUE(next.done(kLongSilenceMs / 2));
    EXPECT_EQ(next.refusal(), QString());
}

TEST_F(WriteTurnTest, ADoorHolderStoppedThereIsPassedAtOnceByThoseArrivingLater)
{
    // A workstation stops while it holds the door. The first to come passes the door after a
    // silence and says so; one arriving later on a connection of its own, which would wait a whole
    // minute at a door itself, passes it at once while that holder still holds it.
    makeLines();
    Writer stopped({QStringLiteral("appends"), path, QStringLiteral("1"), QStringLiteral("S"), QStringLiteral("--stop-at=doors")});
    ASSERT_EQ(stopped.line(), QStringLiteral("READY"));
    stopped.release();
    ASSERT_TRUE(stoppedNow(stopped.pid()));
    Writer passer({QStringLiteral("turn"), path, QStringLiteral("twice"), QStringLiteral("--stop-at=doors:2")});
    ASSERT_EQ(passer.line(), QStringLiteral("HOLDING"));
    passer.release();
    ASSERT_EQ(passer.line(), QStringLiteral("RELEASED"));
    {
        QueueWaits patient(0, 0, kLongSilenceMs);
        Waiter later(path, [](Database& d) { writeInTurn(d, QStringLiteral("INSERT INTO L (tag, i) VALUES ('L', 0)")); });
        EXPECT_TRUE(later.done(kLongSilenceMs / 2)) << "waited at the door itself";
        EXPECT_EQ(later.refusal(), QString());
    }
    ASSERT_EQ(::kill(pid_t(stopped.pid()), SIGCONT), 0);
    EXPECT_EQ(stopped.line(), QStringLiteral("DONE"));
    // What was said names that holder: another one stopped at the door is waited for.
    Writer next({QStringLiteral("appends"), path, QStringLiteral("1"), QStringLiteral("N"), QStringLiteral("--stop-at=doors")});
    ASSERT_EQ(next.line(), QStringLiteral("READY"));
    next.release();
    ASSERT_TRUE(stoppedNow(next.pid()));
    {
        QueueWaits patient(0, 0, kLongSilenceMs);
        Waiter later(path, [](Database& d) { writeInTurn(d, QStringLiteral("INSERT INTO L (tag, i) VALUES ('M', 0)")); });
        ASSERT_TRUE(waitUntil([&] { return later.done(0) || !sleepersOn(path, {::getpid()}).empty(); }));
        ASSERT_EQ(::kill(pid_t(next.pid()), SIGCONT), 0);
        EXPECT_EQ(next.line(), QStringLiteral("DONE"));
        EXPECT_EQ(later.refusal(), QString());
    }
    EXPECT_EQ(order(), QStringLiteral("L S N M"));
    // Nor is it said of the one that said it once that one holds the door itself, stopped there;
    // and through the door itself, that one says nothing more of the holder it passed: otherwise
    // each workstation that once passed a stopped holder would keep one of the door's few marks
    // out of use for as long as it runs.
    passer.release();
    ASSERT_TRUE(stoppedNow(passer.pid()));
    EXPECT_FALSE(byteHeld(path, kDoorPassedBytes, kDoorMarks)) << "still says a holder of before stopped at the door";
    {
        QueueWaits patient(0, 0, kLongSilenceMs);
        Waiter later(path);
        ASSERT_TRUE(waitUntil([&] { return later.done(0) || !sleepersOn(path, {::getpid()}).empty(); }));
        EXPECT_FALSE(later.done(0)) << "passed the door held by the one that said the door passed before";
        ASSERT_EQ(::kill(pid_t(passer.pid()), SIGCONT), 0);
        EXPECT_EQ(passer.line(), QStringLiteral("HOLDING"));
        passer.release();
        EXPECT_EQ(passer.line(), QStringLiteral("DONE"));
        EXPECT_EQ(later.refusal(), QString());
    }
}

TEST_F(WriteTurnTest, AWriterStoppedWhileItLeavesKeepsNobodyWaiting)
{
    // Stopped after it let go of its turn, or of its beat too: its ticket is leaving. A reader that
    // was waiting for that turn to end reads at once, and one behind it that would wait a whole
    // minute before it takes anyone for silent goes on at once.
    for (const char* step : {"turns", "beat"}) {
        SCOPED_TRACE(step);
        Writer stopped({QStringLiteral("turn"), path, QStringLiteral("--stop-at=%1").arg(QLatin1String(step))});
        ASSERT_EQ(stopped.line(), QStringLiteral("HOLDING"));
        std::atomic<int> read{-1};
        TestThread reader([&] {
            WriteTurn own;
            read = int(own.waitBetween({path}, 90000, 90000));
        });
        ASSERT_TRUE(blockedOn(path, 1));
        stopped.release();
        ASSERT_TRUE(stoppedNow(stopped.pid()));
        EXPECT_TRUE(waitUntil([&] { return read >= 0; }, kLongSilenceMs / 2)) << "waited for a ticket that is leaving";
        reader.join();
        EXPECT_EQ(read.load(), int(WriteTurn::Between::Waited));
        {
            QueueWaits patient(0, 0, kLongSilenceMs);
            Waiter behind(path, [](Database& d) { writeInTurn(d, QStringLiteral("UPDATE T SET n = n + 10")); });
            EXPECT_TRUE(behind.done(kLongSilenceMs / 2)) << "waited for a ticket that is leaving";
            EXPECT_EQ(behind.refusal(), QString());
        }
        ASSERT_EQ(::kill(pid_t(stopped.pid()), SIGCONT), 0);
        EXPECT_EQ(stopped.line(), QStringLiteral("DONE"));
    }
    EXPECT_EQ(stored(), 20);
}

TEST_F(WriteTurnTest, AWaiterThatGoesOnIsKeptWaitingByNoneThatArrivedWhileItWasStopped)
{
    // A workstation stops while it waits behind two others, and is found silent and served past by
    // one that stays open afterwards. Those arriving while it stands still come after it: none of
    // them takes a place in the stretch it keeps in front of itself, though that stretch goes round
    // the end of the ring (512 places: the one whose turn it is stands on the last, one waits on the
    // first, the stopped one on the second), so once it goes on it waits for nobody, not even one
    // that still waits itself (for a second file's turn, held by a program outside the queue).
    makeLines();
    const QString other = second();
    WriteTurn holder;
    for (int place = 0; place < 511; ++place) {
        holder.take({path});
        holder.release();
    }
    holder.take({path});
    auto first = std::make_unique<Waiter>(path);
    ASSERT_TRUE(queued(path, 1));
    Writer laptop({QStringLiteral("appends"), path, QStringLiteral("1"), QStringLiteral("S"), QStringLiteral("--stop-at=tickets")});
    ASSERT_EQ(laptop.line(), QStringLiteral("READY"));
    laptop.release();
    ASSERT_TRUE(stoppedNow(laptop.pid()));
    holder.release();
    EXPECT_EQ(first->refusal(), QString());
    first.reset();
    Writer found({QStringLiteral("turn"), path, QStringLiteral("stay")});
    ASSERT_EQ(found.line(), QStringLiteral("HOLDING"));
    found.release();
    ASSERT_EQ(found.line(), QStringLiteral("RELEASED"));
    HeldByte otherTurn(other, kTurnByte);
    Waiter both({path, other}, [](Database& d) { writeInTurn(d, QStringLiteral("INSERT INTO L (tag, i) VALUES ('B', 0)")); }, 90000, 90000);
    ASSERT_TRUE(blockedOn(other, 1));
    ASSERT_EQ(::kill(pid_t(laptop.pid()), SIGCONT), 0);
    EXPECT_EQ(laptop.line(), QStringLiteral("DONE")) << "waited for one that came while it was stopped";
    EXPECT_FALSE(both.done(0));
    otherTurn.letGo();
    EXPECT_EQ(both.refusal(), QString());
    EXPECT_EQ(order(), QStringLiteral("S B"));
    found.release();
    EXPECT_EQ(found.line(), QStringLiteral("DONE"));
}

TEST_F(WriteTurnTest, AWaiterFoundSilentTimeAfterTimeIsWaitedForOnceItAnswers)
{
    // A workstation waits for the turns of two files, the second held by a program outside the
    // queue. Five times it stops, and each time another workstation finds it silent, serves past it
    // on the first file and stays open, still saying so: more times than the waiter has stamps to
    // answer under. Each time it goes on and answers again; then one arriving on the first file,
    // which would wait a whole minute before it takes anyone for silent, waits for it.
    const QString other = second();
    HeldByte otherTurn(other, kTurnByte);
    Writer waiter({QStringLiteral("turns"), path, other});
    const auto asleep = asleepOn(other, 1);
    ASSERT_EQ(asleep.size(), 1u);
    std::vector<std::unique_ptr<Writer>> found;
    for (int stop = 0; stop < 5; ++stop) {
        SCOPED_TRACE(stop);
        ASSERT_EQ(::kill(pid_t(waiter.pid()), SIGSTOP), 0);
        ASSERT_TRUE(stoppedNow(waiter.pid()));
        found.push_back(std::make_unique<Writer>(QStringList{QStringLiteral("turn"), path, QStringLiteral("stay"), QStringLiteral("--silence=300")}));
        ASSERT_EQ(found.back()->line(), QStringLiteral("HOLDING"));
        found.back()->release();
        ASSERT_EQ(found.back()->line(), QStringLiteral("RELEASED"));
        ASSERT_EQ(::kill(pid_t(waiter.pid()), SIGCONT), 0);
        ASSERT_TRUE(answered(asleep));
    }
    {
        QueueWaits patient(0, 0, kLongSilenceMs);
        Waiter later(path);
        ASSERT_TRUE(waitUntil([&] { return later.done(0) || !sleepersOn(path, {::getpid()}).empty(); }));
        // Taken for silent, it would be served past at once; it is waited for: the one arriving
        // has looked again and sleeps on.
        const auto waiting = sleepersOn(path, {::getpid()});
        if (!waiting.empty()) {
            Answers looks(waiting);
            ASSERT_TRUE(waitUntil([&] { return later.done(0) || (looks.seen() && !sleepersOn(path, {::getpid()}).empty()); }));
        }
        EXPECT_FALSE(later.done(0)) << "served past one that answers";
        otherTurn.letGo();
        EXPECT_EQ(waiter.line(), QStringLiteral("HOLDING"));
        waiter.release();
        EXPECT_EQ(waiter.line(), QStringLiteral("DONE"));
        EXPECT_EQ(later.refusal(), QString());
    }
    for (auto& f : found) {
        f->release();
        EXPECT_EQ(f->line(), QStringLiteral("DONE"));
    }
}

TEST_F(WriteTurnTest, AWaiterServedPastThatGoesOnBeforeTheTurnIsWaitedForAgain)
{
    // A workstation waits behind another's turn and stops; one behind it finds it silent, and when
    // the turn comes takes it, serving past it. That one goes on before the other looks at it again,
    // and beats twice (its beat back on the byte it held when it stopped, under another stamp): it
    // answers, and the other lets go of the turn and waits for it.
    makeLines();
    Writer holder({QStringLiteral("turn"), path});
    ASSERT_EQ(holder.line(), QStringLiteral("HOLDING"));
    Writer stopped({QStringLiteral("appends"), path, QStringLiteral("1"), QStringLiteral("S"), QStringLiteral("--wait=60000")});
    ASSERT_EQ(stopped.line(), QStringLiteral("READY"));
    stopped.release();
    ASSERT_TRUE(queued(path, 1));
    ASSERT_EQ(::kill(pid_t(stopped.pid()), SIGSTOP), 0);
    ASSERT_TRUE(stoppedNow(stopped.pid()));
    Writer passer({QStringLiteral("appends"), path, QStringLiteral("1"), QStringLiteral("P"), QStringLiteral("--silence=300"),
                   QStringLiteral("--stop-at=served")});
    ASSERT_EQ(passer.line(), QStringLiteral("READY"));
    passer.release();
    ASSERT_TRUE(queued(path, 2));
    holder.release();
    EXPECT_EQ(holder.line(), QStringLiteral("DONE"));
    ASSERT_TRUE(stoppedNow(passer.pid()));
    // What it holds as it stands stopped: its ticket and beat, what it keeps, its stamp.
    const auto asleep = asleepOn(path, 1, {stopped.pid()});
    ASSERT_EQ(asleep.size(), 1u);
    const QByteArrayList atStop = locksOf(asleep[0]);
    ASSERT_EQ(::kill(pid_t(stopped.pid()), SIGCONT), 0);
    // It has beaten at least twice, and holds what it held then but for one lock: its stamp.
    Answers beats(asleep);
    const auto backOnItsBeat = [&] {
        const QByteArrayList now = locksOf(asleep[0]);
        int differ = 0;
        for (qsizetype i = 0; i < now.size() && now.size() == atStop.size(); ++i) differ += now[i] != atStop[i];
        return now.size() == atStop.size() && differ == 1;
    };
    ASSERT_TRUE(waitUntil([&] { return beats.seen(); }));
    ASSERT_TRUE(waitUntil(backOnItsBeat));
    ASSERT_EQ(::kill(pid_t(passer.pid()), SIGCONT), 0);
    EXPECT_EQ(stopped.line(), QStringLiteral("DONE"));
    EXPECT_EQ(passer.line(), QStringLiteral("DONE"));
    EXPECT_EQ(order(), QStringLiteral("S P"));
}

TEST_F(WriteTurnTest, MoreWritersAtOnceThanTheQueueHoldsAreNoneRefusedAndServedInTheOrderOfTheirPlaces)
{
    // 600 connections want the file at once, while one holds its turn until the queue is full: it
    // holds 255 waiters (under half its ring of 512 places), and those that come after find it full
    // and wait for a place. None is refused, none is left to SQLite's own wait, and no turn is
    // granted after one that took its place in the queue later.
    const QueueWaits waits(60000, 60000, 0);
    WriteTurn::keepSpans();
    const size_t spansBefore = WriteTurn::spans().size();
    const long long fallbacksBefore = test_hooks::queueFallbacks();
    constexpr int kWriters = 600, kTurns = 3;
    std::atomic<int> refused{0};
    {
        // They are started one after another, not let go together: 600 threads running at one
        // moment would keep every other program of the machine off its processors meanwhile.
        WriteTurn holder;
        holder.take({path});
        std::vector<std::jthread> all;
        for (int w = 0; w < kWriters; ++w)
            all.emplace_back([&] {
                WriteTurn own;
                for (int i = 0; i < kTurns; ++i) {
                    try {
                        own.take({path});
                        own.release();
                    } catch (const DbError&) {
                        ++refused;
                    }
                }
            });
        EXPECT_TRUE(queued(path, 255));
        holder.release();
    }
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(test_hooks::queueFallbacks() - fallbacksBefore, 0);
    const TurnsKept turns = turnsSince(spansBefore);
    EXPECT_EQ(turns.turns, size_t(kWriters * kTurns + 1));
    EXPECT_EQ(turns.overtaken, 0) << turns.overtaken << " of " << turns.turns << " turns granted after one that came later";
}

TEST_F(WriteTurnTest, AWriterStoppedWhileItWaitsForAPlaceKeepsNobodyWaitingWherePlacesAreFree)
{
    // A workstation found the queue full and stopped while it waited for a place, saying so. Places
    // have come free since: one arriving takes its place at once, and does not wait for a place
    // behind it (a second each time, for as long as that one stays stopped).
    HeldByte waitsForPlace(path, kWaitingForPlaceByte, F_RDLCK);
    Waiter next(path);
    bool waitedForAPlace = false;
    ASSERT_TRUE(waitUntil([&] {
        waitedForAPlace = waitedForAPlace || waitsForPlace.heldBesides();
        return next.done(0);
    }));
    EXPECT_FALSE(waitedForAPlace) << "waited for a place behind one stopped while it waits for one";
    EXPECT_EQ(next.refusal(), QString());
}
