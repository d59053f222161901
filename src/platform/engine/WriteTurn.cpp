#include "WriteTurn.h"

#include "ByteLock.h"
#include "Errors.h"
#include "WarehouseLock.h"

#include <QFileInfo>
#include <QMutex>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace engine {

namespace {

// Past the bytes SQLite locks (the 512 from 1 GiB on) and those of the warehouse lock (from
// 1 GiB + 4096), before the rows' (from 1 GiB + 65536): the turn itself, and the door that lets
// arrivals take their tickets one at a time. The byte between them was the head of the queue of
// the version before, which waited for the same turn.
constexpr off_t kTurnByte = 0x40000000 + 8192;
constexpr off_t kDoorByte = kTurnByte + 2;
// The tickets, and four bytes of each for its state (two for the beat, one for the turn), far
// past the rows' (which end before 2^60 + 2 GiB).
constexpr off_t kTicketBase = off_t(1) << 61;
constexpr long long kTickets = 1LL << 40;
constexpr off_t kStateBase = off_t(1) << 62;
// SQLite's reserved byte, which a write transaction holds from its start to its end.
constexpr off_t kReservedByte = 0x40000001;
// How often a waiter wakes to beat and to look at those in front of it.
constexpr long kTickNs = 50'000'000;
// Waking a sleeping process takes about as long as a short transaction, and now and then
// several times as long, and everyone behind waits for that too. So the next in line stays awake
// through the turn in front of it, for at most a few of this process's own turns and two
// milliseconds, and not at all where turns last longer than a millisecond (a commit that waits
// for a disk or a server).
constexpr long long kAwakeAtMostNs = 2'000'000;
constexpr long long kAwakeTurnsAtMostNs = 1'000'000;

using Clock = std::chrono::steady_clock;

std::atomic<long long> turns{0}, waitedUs{0}, longestWaitUs{0}, heldUs{0}, watchedSilent{0};
std::atomic<bool> keepingSpans{false};
// How long this process's turns last, smoothed; 0 before its first.
std::atomic<long long> turnNs{0};
QMutex spansMutex;
std::vector<WriteTurn::Span> keptSpans;

long long microseconds(Clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
}

long long nanosecondsOf(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// Whether a processor of this machine is free: fewer tasks are running than there are
// processors. Where none is, one that stays awake or lets another go first only takes a processor
// from those at work. Looked at again after a few milliseconds at the earliest.
bool processorFree()
{
    static std::atomic<long long> lookedAtNs{-1};
    static std::atomic<bool> wasFree{false};
    const long long now = nanosecondsOf(Clock::now());
    const long long before = lookedAtNs.load(std::memory_order_relaxed);
    if (before >= 0 && now - before < 5'000'000) return wasFree.load(std::memory_order_relaxed);
    lookedAtNs.store(now, std::memory_order_relaxed);
    // "1.20 0.80 0.60 3/412 12345": the running tasks, this one among them, before the slash.
    bool isFree = false;
    const int fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char text[128] = {};
        const ssize_t n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        int fields = 0;
        long running = -1;
        for (ssize_t i = 0; i < n && running < 0; ++i)
            if (text[i] == ' ' && ++fields == 3) running = std::strtol(text + i + 1, nullptr, 10);
        isFree = running > 0 && running < ::sysconf(_SC_NPROCESSORS_ONLN);
    }
    wasFree.store(isFree, std::memory_order_relaxed);
    return isFree;
}

bool lockNow(int fd, off_t at, short type, off_t len = 1)
{
    struct flock fl = byteAt(at, type);
    fl.l_len = len;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

void unlockBytes(int fd, off_t at, off_t len = 1)
{
    lockNow(fd, at, F_UNLCK, len);
}

// Whether a lock of another description than this one stands on [at, at + len); where it does,
// the start of one of them.
bool heldElsewhere(int fd, off_t at, off_t len = 1, off_t* start = nullptr)
{
    struct flock fl = byteAt(at, F_WRLCK);
    fl.l_len = len;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK) return false;
    if (start) *start = fl.l_start;
    return true;
}

off_t ticketByte(long long t)
{
    return kTicketBase + off_t(t);
}
off_t beatByte(long long t, int side)
{
    return kStateBase + off_t(4 * t + side);
}
off_t markByte(long long t)
{
    return kStateBase + off_t(4 * t + 2);
}
// Held, shared, by those behind a waiter that have found it silent: one that arrives later need
// not watch it for a second again before it is served past it.
off_t silentByte(long long t)
{
    return kStateBase + off_t(4 * t + 3);
}

// The tickets others hold in [lo, hi), lowest first.
void ticketsIn(int fd, long long lo, long long hi, std::vector<long long>& out)
{
    if (lo >= hi) return;
    off_t at = 0;
    if (!heldElsewhere(fd, ticketByte(lo), off_t(hi - lo), &at)) return;
    const long long t = std::clamp<long long>(at - kTicketBase, lo, hi - 1);
    ticketsIn(fd, lo, t, out);
    out.push_back(t);
    ticketsIn(fd, t + 1, hi, out);
}

// The highest ticket others hold, -1 where none.
long long highestTicket(int fd)
{
    long long top = -1;
    off_t at = 0;
    while (top + 1 < kTickets && heldElsewhere(fd, ticketByte(top + 1), off_t(kTickets - (top + 1)), &at))
        top = std::max(top + 1, (long long)(at - kTicketBase));
    return top;
}

// The file change counter of a database file's header, which every commit that changes the file
// raises: what tells a writer waiting for a turn held outside the queue that it moves.
unsigned changeCounter(int fd)
{
    unsigned char b[4] = {};
    if (::pread(fd, b, sizeof b, 24) != ssize_t(sizeof b)) return 0;
    return unsigned(b[0]) << 24 | unsigned(b[1]) << 16 | unsigned(b[2]) << 8 | unsigned(b[3]);
}

// The signal that wakes this thread out of a blocking lock: its handler does nothing, and it is
// installed without SA_RESTART, so that the lock returns EINTR.
int wakeSignal()
{
    static const int sig = [] {
        const int s = SIGRTMIN + 4;
        struct sigaction sa {};
        sa.sa_handler = [](int) {};
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        ::sigaction(s, &sa, nullptr);
        return s;
    }();
    return sig;
}

// A timer of this thread's own that sends it the wake signal every tick while started.
class Ticker {
public:
    Ticker()
    {
        struct sigevent ev {};
        ev.sigev_notify = SIGEV_THREAD_ID;
        ev.sigev_signo = wakeSignal();
        ev._sigev_un._tid = ::gettid();   // glibc 2.36 names no field for it
        ok_ = ::timer_create(CLOCK_MONOTONIC, &ev, &timer_) == 0;
    }
    ~Ticker()
    {
        if (ok_) ::timer_delete(timer_);
    }
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;
    bool ok() const { return ok_; }
    void set(long ns)
    {
        struct itimerspec every {};
        every.it_value.tv_nsec = every.it_interval.tv_nsec = ns;
        ::timer_settime(timer_, 0, &every, nullptr);
    }

private:
    timer_t timer_ {};
    bool ok_ = false;
};

Ticker& ticker()
{
    thread_local Ticker t;
    return t;
}

// While it lives, the signal can interrupt this thread's blocking lock, every tick; afterwards no
// signal of it is left to interrupt anything else the thread does.
class Interruptible {
public:
    Interruptible()
    {
        sigemptyset(&only_);
        sigaddset(&only_, wakeSignal());
        pthread_sigmask(SIG_UNBLOCK, &only_, &before_);
        if (ticker().ok()) ticker().set(kTickNs);
    }
    ~Interruptible()
    {
        if (ticker().ok()) ticker().set(0);
        pthread_sigmask(SIG_BLOCK, &only_, nullptr);
        const struct timespec now {};
        while (::sigtimedwait(&only_, nullptr, &now) > 0) {}
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    Interruptible(const Interruptible&) = delete;
    Interruptible& operator=(const Interruptible&) = delete;

private:
    sigset_t only_, before_;
};

enum class Refusal { None, Stalled, NoAnswer, TooLong };
enum class Got { Granted, Tick, NoQueue };

} // namespace

struct WriteTurn::File {
    QString path;
    std::unique_ptr<DatabaseFileDescriptor> fd;
    // This writer's place in the file's queue while it has one.
    long long ticket = -1;
    int beat = 0;
    bool turn = false;
    // The waiters in front that this one holds for silent, and those it found silent before
    // (with the beat they stood still on), which it serves past at once while that beat stands.
    std::vector<long long> silent;
    std::map<long long, int> foundSilent;
    bool open() const { return fd && fd->fd() >= 0; }
    bool writable() const { return open() && fd->writable(); }
    int handle() const { return fd->fd(); }
    // Lets go of the ticket, its state and the turn: the state and the turn first, so that the
    // one behind, woken by the ticket, finds the turn free.
    void letGo()
    {
        for (const long long u : silent) unlockBytes(handle(), silentByte(u));
        silent.clear();
        if (ticket >= 0) unlockBytes(handle(), beatByte(ticket, 0), 3);
        if (turn) unlockBytes(handle(), kTurnByte);
        if (ticket >= 0) unlockBytes(handle(), ticketByte(ticket));
        ticket = -1;
        turn = false;
    }
};

WriteTurn::WriteTurn() = default;

WriteTurn::~WriteTurn()
{
    release();
}

WriteTurn::File& WriteTurn::fileFor(const QString& path)
{
    for (const auto& f : files_)
        if (f->path == path) return *f;
    auto f = std::make_unique<File>();
    f->path = path;
    f->fd = std::make_unique<DatabaseFileDescriptor>(path);
    files_.push_back(std::move(f));
    return *files_.back();
}

std::vector<WriteTurn::File*> WriteTurn::filesOf(const QStringList& paths, bool write)
{
    QStringList ordered = paths;
    ordered.sort();
    ordered.removeDuplicates();
    std::vector<File*> out;
    for (const QString& p : ordered) {
        File& f = fileFor(p);
        if (write ? f.writable() : f.open()) out.push_back(&f);
    }
    return out;
}

// One wait in the files' queues, from the arrival to the turn (or, for a reader, to the end of
// the turn of the last one in front).
struct WriteTurn::Wait {
    int waitMs, longestMs;
    Clock::time_point start = Clock::now();
    std::optional<Clock::time_point> arrived;   // when it took its first ticket
    std::vector<File*> places;   // the files where this writer holds a ticket
    bool waited = false;
    std::optional<Interruptible> interruptible;

    // What this waiter saw of one ticket in front of it.
    struct Seen {
        int beat = -1;
        bool mark = false;
        bool foundSilent = false;      // others held it for silent when this waiter first saw it
        bool watched = false;          // this waiter found it silent by watching it
        Clock::time_point since;       // when it last showed that it answers
        Clock::time_point beatSince;   // when its beat last moved
    };

    Wait(int w, int l) : waitMs(w), longestMs(l) {}

    bool over(Clock::time_point since, int ms, Clock::time_point now) const
    {
        return now - since >= std::chrono::milliseconds(ms);
    }

    // Waits for one byte of one file: Granted, or Tick when the timer interrupted the wait
    // (the waiter then beats and looks around), or NoQueue where no blocking lock can be had.
    Got block(int fd, off_t at, short type)
    {
        struct flock fl = byteAt(at, type);
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return Got::Granted;
        if (errno != EAGAIN && errno != EACCES) return Got::NoQueue;
        waited = true;
        if (!interruptible) interruptible.emplace();
        if (!ticker().ok()) {
            // No timer for this thread: look again every millisecond.
            for (int i = 0; i < int(kTickNs / 1'000'000); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return Got::Granted;
            }
            return Got::Tick;
        }
        if (::fcntl(fd, F_OFD_SETLKW, &fl) == 0) return Got::Granted;
        return errno == EINTR ? Got::Tick : Got::NoQueue;
    }

    // Every ticket this waiter holds shows that it answers.
    void beat()
    {
        for (File* f : places) {
            const int fd = f->handle();
            lockNow(fd, beatByte(f->ticket, 1 - f->beat), F_WRLCK);
            unlockBytes(fd, beatByte(f->ticket, f->beat));
            f->beat = 1 - f->beat;
        }
    }

    void leaveAll()
    {
        for (File* f : places) f->letGo();
        places.clear();
    }

    // Takes a ticket behind every one held now in each of the files, all at once behind the doors
    // of them all (taken in the order of the paths): a change over several files waits one pass of
    // the queue, not one in each file after the other, and two writers of the same files stand in
    // the same order in each of them, so neither waits for the other.
    Refusal join(const std::vector<File*>& files)
    {
        const Clock::time_point atDoor = Clock::now();
        std::vector<File*> behindDoor;
        const auto openDoors = [&] {
            for (File* f : behindDoor) unlockBytes(f->handle(), kDoorByte);
        };
        for (File* f : files) {
            for (;;) {
                const Got g = block(f->handle(), kDoorByte, F_WRLCK);
                if (g == Got::Granted) {
                    behindDoor.push_back(f);
                    break;
                }
                if (g == Got::NoQueue) break;
                beat();
                const Clock::time_point now = Clock::now();
                // The door is held for a moment only: one that holds it this long does not answer.
                const Refusal r = over(start, longestMs, now) ? Refusal::TooLong : over(atDoor, waitMs, now) ? Refusal::NoAnswer : Refusal::None;
                if (r != Refusal::None) {
                    openDoors();
                    return r;
                }
            }
        }
        for (File* f : files) {
            const int fd = f->handle();
            const long long t = highestTicket(fd) + 1;
            if (t < kTickets && lockNow(fd, beatByte(t, 0), F_WRLCK) && lockNow(fd, ticketByte(t), F_WRLCK)) {
                f->ticket = t;
                f->beat = 0;
                places.push_back(f);
            } else {
                unlockBytes(fd, beatByte(t, 0), 3);   // no queue to stand in here: SQLite's own wait decides
            }
        }
        // Read behind the doors: arrivals are in the order of their tickets.
        arrived = Clock::now();
        openDoors();
        return Refusal::None;
    }

    // Holds u for silent, or no longer.
    static void holdSilent(File& f, long long u, bool on)
    {
        const auto it = std::find(f.silent.begin(), f.silent.end(), u);
        if (on == (it != f.silent.end())) return;
        if (on) {
            if (lockNow(f.handle(), silentByte(u), F_RDLCK)) f.silent.push_back(u);
        } else {
            unlockBytes(f.handle(), silentByte(u));
            f.silent.erase(it);
        }
    }

    // Waits until nobody that answers stands in front of this writer in the file's queue.
    Refusal head(File& f)
    {
        if (f.ticket < 0) return Refusal::None;
        const int fd = f.handle();
        std::map<long long, Seen> seen;
        std::vector<std::pair<long long, bool>> lastFront;
        Clock::time_point moved = Clock::now();
        bool look = true;
        for (;;) {
            std::vector<long long> front;
            ticketsIn(fd, 0, f.ticket, front);
            std::erase_if(f.foundSilent, [&](const auto& known) { return !std::binary_search(front.begin(), front.end(), known.first); });
            const Clock::time_point now = Clock::now();
            // Those gone from the front are forgotten; the others are looked at on each tick.
            for (auto it = seen.begin(); it != seen.end();) {
                if (std::binary_search(front.begin(), front.end(), it->first)) {
                    ++it;
                    continue;
                }
                holdSilent(f, it->first, false);
                it = seen.erase(it);
            }
            std::vector<std::pair<long long, bool>> sig;
            std::vector<long long> silentNow;
            for (const long long u : front) {
                auto [it, fresh] = seen.try_emplace(u);
                Seen& s = it->second;
                if (look || fresh) {
                    const bool b0 = heldElsewhere(fd, beatByte(u, 0)), b1 = heldElsewhere(fd, beatByte(u, 1));
                    const bool mark = heldElsewhere(fd, markByte(u));
                    const int beat = b0 == b1 ? -1 : (b1 ? 1 : 0);
                    if (fresh) {
                        s.since = s.beatSince = now;
                        const auto known = f.foundSilent.find(u);
                        s.foundSilent = !mark && beat >= 0 &&
                                        ((known != f.foundSilent.end() && known->second == beat) || heldElsewhere(fd, silentByte(u)));
                    } else if (beat != s.beat || beat < 0 || mark != s.mark) {
                        // It answers: whoever held it for silent was wrong or is out of date.
                        if (beat != s.beat || beat < 0) s.beatSince = now;
                        s.since = now;
                        s.foundSilent = false;
                        s.watched = false;
                        f.foundSilent.erase(u);
                    }
                    s.beat = beat;
                    s.mark = mark;
                }
                const bool silent = !s.mark && (s.foundSilent || over(s.since, kNoAnswerMs, now));
                if (silent && !s.foundSilent && !s.watched) {
                    s.watched = true;
                    ++watchedSilent;
                }
                if (silent) f.foundSilent[u] = s.beat;
                holdSilent(f, u, silent);
                if (silent) silentNow.push_back(u);
                sig.emplace_back(u, s.mark);
            }
            if (sig != lastFront) {
                lastFront = sig;
                moved = now;
            }
            // The one to wait for: the nearest in front that answers (holds its turn, or beats), and
            // the one in front of that.
            long long wanted = -1, before = -1;
            for (auto it = front.rbegin(); it != front.rend() && before < 0; ++it)
                if (std::find(silentNow.begin(), silentNow.end(), *it) == silentNow.end()) (wanted < 0 ? wanted : before) = *it;
            if (wanted < 0) return Refusal::None;
            if (look) {
                if (over(start, longestMs, now)) return Refusal::TooLong;
                if (over(moved, waitMs, now)) {
                    // Nothing moved in front for the wait: refused only where one holds its turn
                    // that long and does not wait in another file's queue meanwhile.
                    for (const long long u : front) {
                        const Seen& s = seen[u];
                        if (s.mark && over(s.beatSince, kNoAnswerMs, now))
                            return heldElsewhere(fd, kReservedByte) ? Refusal::Stalled : Refusal::NoAnswer;
                    }
                }
            }
            // Where another stands in front of the one to wait for, this one sleeps until that one's
            // turn ends. Next in line, it watches the turn in front awake, then sleeps on it.
            if (before < 0 && turnEndedAwake(fd, wanted)) {
                look = false;
                continue;
            }
            const off_t at = ticketByte(before >= 0 ? before : wanted);
            switch (block(fd, at, F_RDLCK)) {
            case Got::Granted:
                unlockBytes(fd, at);
                look = false;
                break;
            case Got::Tick:
                beat();
                look = true;
                break;
            case Got::NoQueue: return Refusal::None;
            }
        }
    }

    // Whether the turn of u ends while this waiter watches it awake.
    static bool turnEndedAwake(int fd, long long u)
    {
        const long long typical = turnNs.load(std::memory_order_relaxed);
        if (typical > kAwakeTurnsAtMostNs || !processorFree()) return false;
        const long long awake = typical == 0 ? kAwakeTurnsAtMostNs : std::min(3 * typical, kAwakeAtMostNs);
        const Clock::time_point until = Clock::now() + std::chrono::nanoseconds(awake);
        while (Clock::now() < until) {
            if (!heldElsewhere(fd, ticketByte(u))) return true;
            // Between looks the file's locks are left to the one whose turn it is, and this
            // processor to whoever else needs it.
            const Clock::time_point pause = Clock::now() + std::chrono::microseconds(5);
            while (Clock::now() < pause) ::sched_yield();
        }
        return false;
    }

    // Waits for a byte whose holder stands outside this writer's part of the queue (the turn, or
    // the ticket of the writer whose turn it is): the file being committed to is the progress.
    // Where it returns None, granted tells whether the byte is held now.
    Refusal whileCommitted(int fd, off_t at, short type, bool& granted)
    {
        granted = false;
        unsigned counter = changeCounter(fd);
        Clock::time_point moved = Clock::now();
        for (;;) {
            const Got g = block(fd, at, type);
            if (g == Got::Granted) {
                granted = true;
                return Refusal::None;
            }
            if (g == Got::NoQueue) return Refusal::None;
            beat();
            const Clock::time_point now = Clock::now();
            if (const unsigned c = changeCounter(fd); c != counter) {
                counter = c;
                moved = now;
            }
            if (over(start, longestMs, now)) return Refusal::TooLong;
            if (over(moved, waitMs, now)) return heldElsewhere(fd, kReservedByte) ? Refusal::Stalled : Refusal::NoAnswer;
        }
    }

    // For a reader: waits until the writer whose turn it is lets go, on the lock of its ticket,
    // which the writer behind it waits on too, so that neither keeps the other waiting. Where the
    // turn is held outside the queue (a program of the version before), on the turn itself.
    Refusal turnEnds(File& f)
    {
        const int fd = f.handle();
        if (!heldElsewhere(fd, kTurnByte)) return Refusal::None;
        std::vector<long long> tickets;
        ticketsIn(fd, 0, kTickets, tickets);
        const auto holder = std::find_if(tickets.begin(), tickets.end(), [&](long long u) { return heldElsewhere(fd, markByte(u)); });
        const off_t at = holder == tickets.end() ? kTurnByte : ticketByte(*holder);
        bool granted = false;
        const Refusal r = whileCommitted(fd, at, F_RDLCK, granted);
        if (granted) unlockBytes(fd, at);
        return r;
    }

    // The turn byte itself. Nobody in the queue stands in front any more: a writer served past
    // this one while it did not answer, or a program of the version before, may hold it.
    Refusal turn(File& f)
    {
        const int fd = f.handle();
        bool granted = false;
        const Refusal r = whileCommitted(fd, kTurnByte, F_WRLCK, granted);
        if (!granted) return r;
        f.turn = true;
        if (f.ticket >= 0) lockNow(fd, markByte(f.ticket), F_WRLCK);
        return Refusal::None;
    }
};

namespace {

DbError refusal(Refusal r, const QString& path, int waitMs, int longestMs)
{
    const QString name = QFileInfo(path).fileName();
    const QString wait = QString::number(waitMs / 1000.0, 'g', 3);
    switch (r) {
    case Refusal::Stalled:
        return DbError(ErrorKind::Locked, QStringLiteral("A(z) %1 adatbázist egy másik felhasználó zárolta: egy mentése már "
                                                         "%2 másodperce tart. Próbálja újra később!")
                                              .arg(name, wait));
    case Refusal::NoAnswer:
        return DbError(ErrorKind::Locked, QStringLiteral("A(z) %1 adatbázisba egy másik munkaállomás menthetne, de már %2 "
                                                         "másodperce nem válaszol. Próbálja újra később!")
                                              .arg(name, wait));
    default:
        return DbError(ErrorKind::Locked, QStringLiteral("A(z) %1 adatbázisba most sokan mentenek: ez a mentés %2 másodperc alatt "
                                                         "sem került sorra. Próbálja újra később!")
                                              .arg(name, QString::number(longestMs / 1000.0, 'g', 3)));
    }
}

} // namespace

void WriteTurn::take(const QStringList& paths, int waitMs, int longestMs)
{
    release();
    const std::vector<File*> wanted = filesOf(paths, true);
    Wait wait(waitMs, longestMs);
    Refusal joined = wait.join(wanted);
    for (File* f : wanted) {
        Refusal r = joined;
        if (r == Refusal::None) r = wait.head(*f);
        if (r == Refusal::None) r = wait.turn(*f);
        if (r == Refusal::None) {
            held_.push_back(f);
            continue;
        }
        wait.leaveAll();
        f->letGo();
        for (File* h : held_) h->letGo();
        held_.clear();
        throw refusal(r, f->path, waitMs, longestMs);
    }

    heldSince_ = Clock::now();
    arrived_ = wait.arrived.value_or(wait.start);
    const long long waited = microseconds(heldSince_ - wait.start);
    ++turns;
    waitedUs += waited;
    long long longest = longestWaitUs.load();
    while (waited > longest && !longestWaitUs.compare_exchange_weak(longest, waited)) {}
}

WriteTurn::Between WriteTurn::waitBetween(const QStringList& paths, int waitMs, int longestMs)
{
    if (held()) return Between::Free;
    // A reader waits for the writer whose turn it is, not behind the whole queue: it is woken with
    // the next writer, and reads while that one is still at its work.
    const std::vector<File*> wanted = filesOf(paths, false);
    Wait wait(waitMs, longestMs);
    for (File* f : wanted)
        if (wait.turnEnds(*f) != Refusal::None) return Between::Refused;
    return wait.waited ? Between::Waited : Between::Free;
}

void WriteTurn::release()
{
    if (held_.empty()) return;
    const Clock::time_point now = Clock::now();
    for (File* f : held_) f->letGo();
    held_.clear();
    // The system often wakes the next writer on this processor: it goes first.
    if (processorFree()) ::sched_yield();
    heldUs += microseconds(now - heldSince_);
    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - heldSince_).count();
    const long long smoothed = turnNs.load(std::memory_order_relaxed);
    turnNs.store(smoothed == 0 ? ns : smoothed + (ns - smoothed) / 8, std::memory_order_relaxed);
    if (keepingSpans) {
        QMutexLocker lock(&spansMutex);
        keptSpans.push_back(Span{nanosecondsOf(arrived_), nanosecondsOf(heldSince_), nanosecondsOf(now)});
    }
}

int WriteTurn::waiting(const QString& path)
{
    DatabaseFileDescriptor d(path);
    if (d.fd() < 0) return 0;
    std::vector<long long> tickets;
    ticketsIn(d.fd(), 0, kTickets, tickets);
    return int(std::count_if(tickets.begin(), tickets.end(), [&](long long t) { return !heldElsewhere(d.fd(), markByte(t)); }));
}

WriteTurn::Times WriteTurn::times()
{
    return Times{turns.load(), waitedUs.load(), longestWaitUs.load(), heldUs.load(), watchedSilent.load()};
}

void WriteTurn::keepSpans()
{
    keepingSpans = true;
}

std::vector<WriteTurn::Span> WriteTurn::spans()
{
    QMutexLocker lock(&spansMutex);
    return keptSpans;
}

} // namespace engine
