#pragma once
// Writers of a database file take their turn in the order they came.
//
// SQLite's own wait for the write lock sleeps and tries again: a workstation that commits and
// begins again at once takes the lock before a sleeping one wakes, so one can wait for ever
// while the others' transactions each last a few milliseconds. So before its BEGIN IMMEDIATE a
// connection waits in the operating system's queue of a byte-range lock on each file it writes,
// and holds that lock until its transaction ends: the system wakes a waiter the moment the lock
// is let go, and one that has just let go comes after the one already waiting.
//
// Two bytes of each file, past those SQLite locks and those of the warehouse lock: the turn
// itself, and the place at the head of the queue. A writer first takes the head, then the turn,
// then lets go of the head; one that let go of its turn and comes again stands in the queue
// behind the head, which is already waiting for the turn.
//
// The locks are open-file-description locks on a descriptor of the connection's own, so they
// work alike between processes, user accounts and this process's own connections, and the
// system drops them when a program ends however it ends: a writer killed while waiting or
// holding lets the next one go at once. A program of an earlier version, or another tool, does
// not queue: SQLite's own wait stands between it and the queue.
//
// The wait is bounded by what the queue in front needs: while the files waited for are being
// committed to, the queue moves and the writer waits on; where nothing was committed for the
// write wait (a transaction that holds the lock longer than that), or the writer has not had its
// turn within the longest wait, it is refused with a message that says so.

#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <vector>

namespace engine {

class DatabaseFileDescriptor;

// How long a writer waits while nothing is committed to the files it waits for, and the longest
// it waits in a queue that moves.
constexpr int kWriteWaitMs = 3000;
constexpr int kLongestWriteWaitMs = 30000;

class WriteTurn {
public:
    // The connection's own descriptors of the files its transactions write, kept between its
    // transactions. A file that this account may only read is not queued for: nothing is
    // written into it.
    WriteTurn();
    ~WriteTurn();
    WriteTurn(const WriteTurn&) = delete;
    WriteTurn& operator=(const WriteTurn&) = delete;

    // Waits for the turn on each of the files (canonical paths), one after another in the order
    // of their paths, so that two writers of the same files never wait for each other's second
    // file. Throws DbError(Locked) when refused; then it holds nothing.
    void take(const QStringList& files, int waitMs = kWriteWaitMs, int longestMs = kLongestWriteWaitMs);
    // Lets go of every turn held.
    void release();
    // For a reader that writers' back-to-back commits keep from reading: waits in its place in
    // the files' queues until the writer whose turn it is has ended its transaction, and holds
    // nothing afterwards, so that it reads before the writer behind it commits. Free where no
    // writer had a turn; Refused as take() would be (nothing committed for the wait, or the
    // longest wait over). A connection that holds a read or write lock of its own on any file must
    // not wait so: the writer it waits for may be waiting for that lock to go.
    enum class Between { Free, Waited, Refused };
    Between waitBetween(const QStringList& files, int waitMs = kWriteWaitMs, int longestMs = kLongestWriteWaitMs);
    bool held() const { return !held_.empty(); }

    // For benchmarks and tests: the waits and holds of this process since it started.
    struct Times {
        long long turns = 0;
        long long waitedUs = 0;
        long long longestWaitUs = 0;
        long long heldUs = 0;
    };
    static Times times();
    // Whether a writer, of this process or another, stands at the head of the file's queue now:
    // it waits for the turn that another holds. For tests, which wait for that step.
    static bool waitedFor(const QString& path);

private:
    struct File;
    struct Wait;
    File& fileFor(const QString& path);
    std::vector<File*> filesOf(const QStringList& paths, bool write);
    std::vector<std::unique_ptr<File>> files_;
    std::vector<File*> held_;
    std::chrono::steady_clock::time_point heldSince_;
};

} // namespace engine
