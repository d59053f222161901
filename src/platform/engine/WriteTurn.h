#pragma once
// Writers of a database file take their turn in the order they came.
//
// SQLite's own wait for the write lock sleeps and tries again: a workstation that commits and
// begins again at once takes the lock before a sleeping one wakes, so one can wait for ever
// while the others' transactions each last a few milliseconds. The system's queue of a byte-range
// lock keeps no order either: when the lock is let go every waiter is woken and they race, and
// the one that has just let go often takes it again first. So the writers keep the order
// themselves, in byte-range locks of each file they write, which the system drops when a program
// ends however it ends:
//
// - On arrival a writer passes the door of every file it writes (a brief lock, taken in the order
//   of the paths and held together, so that arrivals are one at a time and stand in the same
//   order in every file) and takes a ticket in each: the place after the last one held, in a ring
//   of places next to SQLite's own locks, which every system that carries SQLite's locks carries.
//   It keeps the stretch of the ring from the first ticket held to its own from being taken again
//   while it waits: whatever it later finds held there came before it. Those that answer stand
//   within half the ring; where one more would stand past it, the writer waits for a place,
//   holding nothing (and so does one arriving while others wait so and the queue is nearly
//   full). A door that one holder has held a whole silence long is passed by (its holder stopped
//   there).
// - It waits until nobody that answers stands in front of it in any of its files, holding no
//   turn meanwhile, and then takes the turns of all of them at once: none of them where one is
//   taken (it then waits for that one, holding nothing). No writer holds a turn while it waits
//   for another, so none waits in a circle.
// - It reads only the one directly in front of it (and, where that one is silent or leaves, the
//   next one in front), and sleeps on the ticket of the next one in front of that one that may
//   still take its turn first, which is let go only when that one's turn comes (or its program
//   dies): the system then wakes it, and no thread is started and nothing is slept on the way
//   from one turn to the next. Next in line, it watches the turn in front awake for a moment
//   (where a processor is free and turns are short); one that lets go of its turn lets the next
//   go first where the system woke it on the same processor.
// - While it waits it shows that it answers: a timer wakes it every few tens of milliseconds
//   (next in line) or every few hundred (further back), and each time it moves its beat from one
//   byte of its ticket to the other. A waiter whose beat stands still for a second, watched by the
//   one next in line behind it (a stopped program, a suspended laptop), does not keep those behind
//   it waiting: they are served past it, and once it goes on it is next again. Those that found
//   it silent say so on a byte named by its stamp (one of a few, held beside its ticket), and so
//   does whoever passes it because it is said so: what is said lasts while any of them keeps the
//   file open, and one arriving later serves past it at once. One that goes on and finds itself
//   said silent takes another stamp (or none, where every one is said), and what is said is
//   compared with the stamp it shows now; a new holder of a place never takes a stamp that is
//   said silent.
// - One that lets go says first that it leaves, then lets go of its turns, then of its beat and
//   its ticket: a ticket that says it leaves, or shows neither a beat nor a turn, is passed at once,
//   marks no end of the queue and is slept on by nobody, so one stopped there keeps nobody
//   waiting. A ticket another only reads (one woken by its letting go, stopped before it let go
//   in turn) is no ticket: it only keeps that place from being taken.
// - The one whose turn it is marks that beside its ticket. A waiter is refused after the write
//   wait only where that one has held the turn that long while nothing in front moved; the
//   message says whether it is saving (it holds the file's write lock) or does not answer. It is
//   refused, too, where its turn has not come within the longest wait.
//
// The locks are open-file-description locks on a descriptor of the connection's own, so they
// work alike between processes, user accounts and this process's own connections. A file this
// account may only read gets no ticket: nothing is written into it. A program of an earlier
// version, or another tool, does not queue: SQLite's own wait stands between it and the queue.

#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <vector>

namespace engine {

class DatabaseFileDescriptor;

// How long a writer waits while one transaction in front holds its turn, and the longest it
// waits in a queue that moves.
constexpr int kWriteWaitMs = 3000;
constexpr int kLongestWriteWaitMs = 30000;
// How long a waiter's beat may stand still before those behind it are served past it.
constexpr int kNoAnswerMs = 1000;

class WriteTurn {
public:
    // The connection's own descriptors of the files its transactions write, kept between its
    // transactions.
    WriteTurn();
    ~WriteTurn();
    WriteTurn(const WriteTurn&) = delete;
    WriteTurn& operator=(const WriteTurn&) = delete;

    // Waits for the turn on each of the files (canonical paths): takes its place in the queue of
    // each at once, waits until nobody that answers stands in front of it in any of them, then
    // takes their turns together. Throws DbError(Locked) when refused; then it holds nothing.
    // A wait below zero is the program's own.
    void take(const QStringList& files, int waitMs = -1, int longestMs = -1);
    // Lets go of every turn held.
    void release();
    // For a reader that writers' back-to-back commits keep from reading: waits until the writer
    // whose turn it is has ended its transaction, and holds nothing afterwards, so that it reads
    // before the next writer commits. Free where no writer had its turn; Refused where that one
    // held it for the wait while nothing was committed, or the longest wait is over. A connection
    // that holds a read or write lock of its own on any file must not wait so: the writer it waits
    // for may be waiting for that lock to go.
    enum class Between { Free, Waited, Refused };
    Between waitBetween(const QStringList& files, int waitMs = -1, int longestMs = -1);
    bool held() const { return !held_.empty(); }

    // For benchmarks: the waits and holds of this process since it started.
    struct Times {
        long long turns = 0;
        long long waitedUs = 0;
        long long longestWaitUs = 0;
        long long heldUs = 0;
    };
    static Times times();
    // For benchmarks: once asked for, each turn of this process is kept as the moments it took
    // its place in the queue, was granted and let go, on the system's monotonic clock, which
    // every process reads alike.
    struct Span {
        long long arrivedNs = 0;
        long long grantedNs = 0;
        long long releasedNs = 0;
    };
    static void keepSpans();
    static std::vector<Span> spans();
    // How many writers, of this process or others, stand in the file's queue now without their
    // turn, as the system's lock table shows them; for tests, which wait for those steps.
    static int waiting(const QString& path);
    static bool waitedFor(const QString& path) { return waiting(path) > 0; }

private:
    struct File;
    struct Wait;
    File& fileFor(const QString& path);
    std::vector<File*> filesOf(const QStringList& paths, bool write);
    std::vector<std::unique_ptr<File>> files_;
    std::vector<File*> held_;
    std::chrono::steady_clock::time_point heldSince_, arrived_;
};

} // namespace engine
