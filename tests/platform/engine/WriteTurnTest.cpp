// Writers of one file take their turn in the order they came; a writer that holds the write lock
// for long gets an honest refusal; a writer killed while waiting or holding keeps nobody waiting.
#include "Database.h"
#include "WarehousePeer.h"
#include "WriteTurn.h"
#include "support/TempFolder.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace engine;

namespace {

// Another workstation writing the file (writer_peer.cpp).
class Writer : public WarehousePeer {
public:
    explicit Writer(const QStringList& args) : WarehousePeer(args, QStringLiteral(WRITER_PEER)) {}
};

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
    // Waits until a writer stands at the head of the file's queue, as the queue itself says.
    bool someoneWaits()
    {
        QElapsedTimer clock;
        clock.start();
        while (!WriteTurn::waitedFor(path)) {
            if (clock.elapsed() > 30000) return false;
            QThread::msleep(1);
        }
        return true;
    }

    TempFolder folder;
    std::shared_ptr<Database> db;
    QString path;
};

// A waiter in a thread of this process, another workstation as far as the file's locks go, with
// a wait far longer than any step of a test: only the queue lets it in.
class Waiter {
public:
    explicit Waiter(const QString& path, std::function<void(Database&)> work = {})
        : thread_([this, path, work] {
              auto db = Database::openIsolated(path);
              WriteTurn turn;
              turn.take({path}, 90000, 90000);
              if (work) work(*db);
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

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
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
