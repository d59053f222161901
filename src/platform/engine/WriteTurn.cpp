#include "WriteTurn.h"

#include "ByteLock.h"
#include "EngineTestAccess.h"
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
#include <functional>
#include <map>
#include <optional>
#include <pthread.h>
#include <random>
#include <sched.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace engine {

namespace {

// Past the bytes SQLite locks (the 512 from 1 GiB on) and those of the warehouse lock (from
// 1 GiB + 4096), before the rows' (from 1 GiB + 65536): the turn itself, and the door that lets
// arrivals take their tickets one at a time. The byte between them was the head of the queue of
// the version before the tickets, which waited for the same turn: it is never taken here. Beside
// them the byte that those who passed by a door held a whole silence long hold while they stand in
// the queue: a door found so is passed by at once.
constexpr off_t kTurnByte = 0x40000000 + 8192;
constexpr off_t kOldHeadByte = kTurnByte + 1;
constexpr off_t kDoorByte = kTurnByte + 2;
constexpr off_t kDoorStuckByte = kTurnByte + 3;
// Near the door, for a system that refuses the far bytes: a slot for each far ticket (its number's
// remainder), held shared with a beat of its own, four bytes each (the slot, two for the beat);
// and the tickets of writers that could not take a far one, eight bytes each (the ticket, two for
// the beat, one for the turn, one while it leaves). Both end before the rows' bytes.
constexpr off_t kSlotBase = 0x40000000 + 16384;
constexpr long long kSlots = 4096;
constexpr off_t kNearBase = 0x40000000 + 32768;
constexpr off_t kNearSize = 8;
constexpr long long kNearTickets = 4096;
// The tickets, far past the rows' (which end before 2^60 + 2 GiB), and four bytes of each for
// its state: two for the beat, one for the turn, and one held while it leaves (held shared: it
// was the silent mark of the version before, which serves past a ticket so marked). Then a
// record of each ticket: the byte of its holder's stamp, drawn at random for each change, and the
// bytes on which those that found it silent say so, each named by the stamp it was found silent
// under.
constexpr off_t kFarFrom = off_t(1) << 61;
constexpr off_t kTicketBase = kFarFrom;
constexpr long long kTickets = 1LL << 40;
constexpr off_t kStateBase = off_t(1) << 62;
constexpr off_t kRecordBase = off_t(3) << 61;
constexpr off_t kRecordSize = off_t(1) << 20;
constexpr off_t kSaidSilentAt = off_t(1) << 19;
constexpr long long kStamps = 1LL << 18;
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

std::atomic<long long> turns{0}, waitedUs{0}, longestWaitUs{0}, heldUs{0};
std::atomic<bool> keepingSpans{false};
// How long this process's turns last, smoothed; 0 before its first.
std::atomic<long long> turnNs{0};
QMutex spansMutex;
std::vector<WriteTurn::Span> keptSpans;

// What tests set of this process's queue (EngineTestAccess.h).
std::atomic<int> testWaitMs{0}, testLongestMs{0}, testSilenceMs{0};
std::atomic<int> testStopAt{-1};
std::atomic<bool> testFarRefused{false};

int silenceMs()
{
    const int s = testSilenceMs.load(std::memory_order_relaxed);
    return s > 0 ? s : kNoAnswerMs;
}

// A test that stops this process at a step of the queue, as a machine suspended there.
void reached(test_hooks::QueueStep step)
{
    int at = int(step);
    if (testStopAt.load(std::memory_order_relaxed) == at && testStopAt.compare_exchange_strong(at, -1)) ::raise(SIGSTOP);
}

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

// Where a system refuses the far bytes, as some network shares do (a test makes this process's
// system one of those).
bool refused(off_t at)
{
    if (at < kFarFrom || !testFarRefused.load(std::memory_order_relaxed)) return false;
    errno = EINVAL;
    return true;
}

bool lockNow(int fd, off_t at, short type, off_t len = 1)
{
    if (refused(at)) return false;
    struct flock fl = byteAt(at, type);
    fl.l_len = len;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

void unlockBytes(int fd, off_t at, off_t len = 1)
{
    lockNow(fd, at, F_UNLCK, len);
}

// Whether the lock failed because another holds the bytes (not because the system refuses them).
bool heldNow()
{
    return errno == EAGAIN || errno == EACCES;
}

// Whether a lock of another description than this one stands on [at, at + len); where it does,
// the start of one of them.
bool heldElsewhere(int fd, off_t at, off_t len = 1, off_t* start = nullptr)
{
    if (refused(at)) return false;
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
// 0 and 1: the beat; 2: the turn; 3: leaving.
off_t stateByte(long long t, int k)
{
    return kStateBase + off_t(4 * t + k);
}
off_t stampByte(long long t, long long stamp)
{
    return kRecordBase + off_t(t) * kRecordSize + off_t(stamp);
}
off_t saidSilentByte(long long t, long long stamp)
{
    return kRecordBase + off_t(t) * kRecordSize + kSaidSilentAt + off_t(stamp);
}
// 0: the slot; 1 and 2: the beat.
off_t slotByte(long long t, int k)
{
    return kSlotBase + off_t(4 * (t % kSlots) + k);
}
// 0: the ticket; 1 and 2: the beat; 3: the turn; 4: leaving.
off_t nearByte(long long n, int k)
{
    return kNearBase + off_t(n) * kNearSize + off_t(k);
}

// The records that others hold a byte of in [lo, hi), of a table of records `size` bytes long
// from `base`, lowest first.
void heldIn(int fd, off_t base, off_t size, long long lo, long long hi, std::vector<long long>& out)
{
    if (lo >= hi) return;
    off_t at = 0;
    if (!heldElsewhere(fd, base + off_t(lo) * size, off_t(hi - lo) * size, &at)) return;
    const long long r = std::clamp<long long>((at - base) / size, lo, hi - 1);
    heldIn(fd, base, size, lo, r, out);
    out.push_back(r);
    heldIn(fd, base, size, r + 1, hi, out);
}

// The highest such record, -1 where none.
long long highestIn(int fd, off_t base, off_t size, long long count)
{
    long long top = -1;
    off_t at = 0;
    while (top + 1 < count && heldElsewhere(fd, base + off_t(top + 1) * size, off_t(count - (top + 1)) * size, &at))
        top = std::max(top + 1, (long long)((at - base) / size));
    return top;
}

// The stamp of the holder of ticket t, -1 where it shows none (a program of the version before).
long long stampOf(int fd, long long t)
{
    off_t at = 0;
    if (!heldElsewhere(fd, stampByte(t, 0), off_t(kStamps), &at)) return -1;
    return (long long)(at - stampByte(t, 0));
}

long long drawStamp()
{
    thread_local std::mt19937_64 draw{std::random_device{}() ^ (std::uint64_t(::getpid()) << 32) ^
                                      std::uint64_t(Clock::now().time_since_epoch().count())};
    return (long long)(draw() % std::uint64_t(kStamps));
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
    // This writer's place in the file's queue while it has one: a far ticket with the stamp of its
    // change, or a near ticket where the system refuses the far bytes.
    long long ticket = -1;
    long long stamp = -1;
    long long near = -1;
    int beat = 0;
    bool turn = false;
    // Its door found held a whole silence long, and not found free since; and whether this
    // writer holds the byte that says so to others, while it stands in the queue.
    bool doorStuck = false;
    bool saysDoorStuck = false;
    // Those that came earlier and do not show in the far queue: the writers with a near ticket
    // that stood in the queue when this one came, and for a near ticket the slots of the far
    // tickets held then.
    std::vector<long long> nearFront, slotsFront;
    // The waiters this workstation says it found silent, kept after its turn while their beat
    // stands still: each by its ticket and its stamp, on which the saying is held.
    struct Silent {
        long long ticket, stamp;
        int beat;
    };
    std::vector<Silent> silent;

    bool open() const { return fd && fd->fd() >= 0; }
    bool writable() const { return open() && fd->writable(); }
    int handle() const { return fd->fd(); }

    bool saysSilent(long long u, long long m, int beat) const
    {
        return std::any_of(silent.begin(), silent.end(), [&](const Silent& s) { return s.ticket == u && s.stamp == m && s.beat == beat; });
    }
    void saySilent(long long u, long long m, int beat)
    {
        for (Silent& s : silent)
            if (s.ticket == u && s.stamp == m) {
                s.beat = beat;
                return;
            }
        if (lockNow(handle(), saidSilentByte(u, m), F_RDLCK)) silent.push_back(Silent{u, m, beat});
    }
    // No longer says so of the tickets `of` names.
    void unsay(const std::function<bool(long long)>& of)
    {
        std::erase_if(silent, [&](const Silent& s) {
            if (!of(s.ticket)) return false;
            unlockBytes(handle(), saidSilentByte(s.ticket, s.stamp));
            return true;
        });
    }

    // Says that it leaves, before it lets go of anything, so that a ticket that still stands once
    // its turn is let go is seen leaving, whoever holds the turn by then.
    void leaving()
    {
        if (ticket >= 0) lockNow(handle(), stateByte(ticket, 3), F_RDLCK);
        if (near >= 0) lockNow(handle(), nearByte(near, 4), F_WRLCK);
    }
    // Lets go of the turn: first, in every file.
    void letGoTurn()
    {
        if (turn) unlockBytes(handle(), kTurnByte);
        turn = false;
    }
    // Then of the place: its state (the beat, the turn, the leaving), then the ticket, so that the
    // one behind, woken by the ticket, finds nothing of it left.
    void letGoPlace()
    {
        const int h = open() ? handle() : -1;
        if (ticket >= 0) {
            unlockBytes(h, stateByte(ticket, 0), 4);
            reached(test_hooks::QueueStep::BeatLetGo);
            unlockBytes(h, slotByte(ticket, 0), 3);
            unlockBytes(h, stampByte(ticket, stamp));
            unlockBytes(h, ticketByte(ticket));
        }
        if (near >= 0) {
            unlockBytes(h, nearByte(near, 1), 4);
            reached(test_hooks::QueueStep::BeatLetGo);
            unlockBytes(h, nearByte(near, 0));
        }
        if (saysDoorStuck) unlockBytes(h, kDoorStuckByte);
        saysDoorStuck = false;
        ticket = stamp = near = -1;
        nearFront.clear();
        slotsFront.clear();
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
// the turn of the writer whose turn it is).
struct WriteTurn::Wait {
    int waitMs, longestMs;
    int silence = silenceMs();
    Clock::time_point start = Clock::now();
    std::optional<Clock::time_point> arrived;   // when it took its tickets
    std::vector<File*> places;                  // the files where this writer holds a ticket
    long long stamp = -1;                       // this change's stamp, the same in each file
    bool waited = false;
    std::optional<Interruptible> interruptible;
    File* refusedIn = nullptr;

    // What this waiter saw of one that came before it: a far ticket, a near one, or the slot of a
    // far ticket (for a near ticket, which cannot see the far ones).
    enum class Kind { Far, Near, Slot };
    struct Seen {
        long long stamp = -1;   // its holder's stamp, -1 where it shows none
        int beat = -1;
        bool turn = false;      // it marks that its turn has come
        bool leaving = false;   // it lets go of its place
        bool known = false;     // held for silent, by others or by this workstation, when first seen
        bool silent = false;
        Clock::time_point since;       // when it last showed that it answers
        Clock::time_point beatSince;   // when its beat last moved
    };
    using Key = std::tuple<File*, Kind, long long>;
    std::map<Key, Seen> seen;
    std::vector<std::pair<Key, bool>> lastFront;
    Clock::time_point moved = Clock::now();
    bool passed = false;   // the last look served past one that stood in front

    // The one to wait for: the byte to wait on, and the ticket to watch awake before sleeping.
    struct Target {
        File* file = nullptr;
        off_t at = 0;
        short type = F_RDLCK;
        long long watch = -1;
    };

    Wait(int w, int l) : waitMs(w), longestMs(l) {}

    static bool over(Clock::time_point since, int ms, Clock::time_point now)
    {
        return now - since >= std::chrono::milliseconds(ms);
    }

    // Waits for one byte of one file: Granted, or Tick when the timer interrupted the wait
    // (the waiter then beats and looks around), or NoQueue where no blocking lock can be had.
    Got block(int fd, off_t at, short type)
    {
        if (refused(at)) return Got::NoQueue;
        struct flock fl = byteAt(at, type);
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return Got::Granted;
        if (!heldNow()) return Got::NoQueue;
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

    // Every place this waiter holds shows that it answers.
    void beat()
    {
        for (File* f : places) {
            const int fd = f->handle();
            const int next = 1 - f->beat;
            if (f->ticket >= 0) {
                lockNow(fd, stateByte(f->ticket, next), F_WRLCK);
                unlockBytes(fd, stateByte(f->ticket, f->beat));
                lockNow(fd, slotByte(f->ticket, 1 + next), F_RDLCK);
                unlockBytes(fd, slotByte(f->ticket, 1 + f->beat));
            }
            if (f->near >= 0) {
                lockNow(fd, nearByte(f->near, 1 + next), F_WRLCK);
                unlockBytes(fd, nearByte(f->near, 1 + f->beat));
            }
            f->beat = next;
        }
        // Held for silent while it stood still, it answers again under a new stamp: what the others
        // say of the writer that stood still does not hold for the one that goes on.
        const bool saidSilent = std::any_of(places.begin(), places.end(), [](File* f) {
            return f->ticket >= 0 && heldElsewhere(f->handle(), saidSilentByte(f->ticket, f->stamp));
        });
        if (!saidSilent) return;
        long long m = drawStamp();
        while (m == stamp) m = drawStamp();
        for (File* f : places) {
            if (f->ticket < 0) continue;
            lockNow(f->handle(), stampByte(f->ticket, m), F_WRLCK);
            unlockBytes(f->handle(), stampByte(f->ticket, f->stamp));
            f->stamp = m;
        }
        stamp = m;
    }

    enum class Take { Taken, Held, Refused };
    // Takes ticket t in the file, with its beat, its holder's stamp and its slot near the door.
    static Take takeFar(File& f, long long t, long long m)
    {
        const int fd = f.handle();
        if (t >= kTickets) return Take::Refused;
        if (!lockNow(fd, stateByte(t, 0), F_WRLCK)) return heldNow() ? Take::Held : Take::Refused;
        if (!lockNow(fd, ticketByte(t), F_WRLCK)) {
            const Take r = heldNow() ? Take::Held : Take::Refused;
            unlockBytes(fd, stateByte(t, 0));
            return r;
        }
        lockNow(fd, stampByte(t, m), F_WRLCK);
        // A writer without a far ticket probing the slot holds it a moment only.
        for (int i = 0; i < 100 && !lockNow(fd, slotByte(t, 0), F_RDLCK, 2); ++i) ::sched_yield();
        f.ticket = t;
        f.stamp = m;
        f.beat = 0;
        return Take::Taken;
    }
    static void untakeFar(File& f)
    {
        const int fd = f.handle();
        unlockBytes(fd, slotByte(f.ticket, 0), 3);
        unlockBytes(fd, stampByte(f.ticket, f.stamp));
        unlockBytes(fd, stateByte(f.ticket, 0), 4);
        unlockBytes(fd, ticketByte(f.ticket));
        f.ticket = f.stamp = -1;
    }
    // Where the system refuses the far bytes: a near ticket behind every one held there, and the
    // slots of the far tickets held now, whose writers came earlier.
    static bool takeNear(File& f)
    {
        const int fd = f.handle();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const long long n = highestIn(fd, kNearBase, kNearSize, kNearTickets) + 1;
            if (n >= kNearTickets) return false;
            if (!lockNow(fd, nearByte(n, 1), F_WRLCK)) continue;
            if (!lockNow(fd, nearByte(n, 0), F_WRLCK)) {
                unlockBytes(fd, nearByte(n, 1));
                continue;
            }
            f.near = n;
            f.beat = 0;
            heldIn(fd, kNearBase, kNearSize, 0, n, f.nearFront);
            heldIn(fd, kSlotBase, 4, 0, kSlots, f.slotsFront);
            return true;
        }
        return false;
    }

    // Takes a ticket behind every one held now in each of the files, behind the doors of them all
    // (taken in the order of the paths): the same number in each, one past the highest held in
    // any of them, so that two writers of the same files stand in the same order in each of them,
    // and a change over several files waits one pass of the queue.
    Refusal join(const std::vector<File*>& files)
    {
        std::vector<File*> behindDoor;
        const auto openDoors = [&] {
            for (File* f : behindDoor) unlockBytes(f->handle(), kDoorByte);
        };
        for (File* f : files) {
            const int fd = f->handle();
            const Clock::time_point atDoor = Clock::now();
            // The door is held for a moment only: one that holds it a whole silence long has
            // stopped there. The tickets' numbers keep the order without it.
            const auto passBy = [&] {
                f->doorStuck = true;
                f->saysDoorStuck = lockNow(fd, kDoorStuckByte, F_RDLCK);
            };
            for (;;) {
                if (lockNow(fd, kDoorByte, F_WRLCK)) {
                    f->doorStuck = false;
                    behindDoor.push_back(f);
                    break;
                }
                if (!heldNow()) break;
                if (f->doorStuck || heldElsewhere(fd, kDoorStuckByte)) {
                    passBy();
                    break;
                }
                const Got g = block(fd, kDoorByte, F_WRLCK);
                if (g == Got::Granted) {
                    f->doorStuck = false;
                    behindDoor.push_back(f);
                    break;
                }
                if (g == Got::NoQueue) break;
                const Clock::time_point now = Clock::now();
                if (over(start, longestMs, now)) {
                    openDoors();
                    refusedIn = f;
                    return Refusal::TooLong;
                }
                if (over(atDoor, silence, now)) {
                    passBy();
                    break;
                }
            }
        }
        reached(test_hooks::QueueStep::Doors);
        stamp = drawStamp();
        for (;;) {
            long long number = 0;
            for (File* f : files) number = std::max(number, highestIn(f->handle(), kTicketBase, 1, kTickets) + 1);
            std::vector<File*> taken;
            bool held = false;
            for (File* f : files) {
                const Take t = takeFar(*f, number, stamp);
                if (t == Take::Taken) taken.push_back(f);
                if ((held = t == Take::Held)) break;
            }
            if (!held) break;
            // Another took the number meanwhile (one that passed a door held too long): again,
            // behind it.
            for (File* f : taken) untakeFar(*f);
            if (over(start, longestMs, Clock::now())) {
                openDoors();
                refusedIn = files.front();
                return Refusal::TooLong;
            }
        }
        for (File* f : files) {
            if (f->ticket >= 0)
                heldIn(f->handle(), kNearBase, kNearSize, 0, kNearTickets, f->nearFront);
            else if (!takeNear(*f))
                continue;   // no queue to stand in here: SQLite's own wait decides
            places.push_back(f);
        }
        // Read behind the doors: arrivals are in the order of their tickets.
        arrived = Clock::now();
        openDoors();
        reached(test_hooks::QueueStep::Tickets);
        return Refusal::None;
    }

    // Reads one that stands in front: its beat, its turn, and on first sight its stamp and whether
    // it is held for silent.
    Key see(File& f, Kind kind, long long u, bool all, Clock::time_point now)
    {
        const Key key{&f, kind, u};
        auto [it, fresh] = seen.try_emplace(key);
        if (!all && !fresh) return key;
        Seen& s = it->second;
        const int fd = f.handle();
        // What it shows: 0 and 1 its beat, 2 its turn, 3 that it leaves (a slot shows its beat only).
        const auto shows = [&](int k) {
            const off_t at = kind == Kind::Far ? stateByte(u, k) : kind == Kind::Near ? nearByte(u, 1 + k) : k < 2 ? slotByte(u, 1 + k) : -1;
            return at >= 0 && heldElsewhere(fd, at);
        };
        const bool b0 = shows(0), b1 = shows(1), turn = shows(2), leaving = shows(3);
        const int beat = b0 == b1 ? -1 : (b1 ? 1 : 0);
        if (fresh) {
            s.since = s.beatSince = now;
            if (kind == Kind::Far) {
                s.stamp = stampOf(fd, u);
                s.known = !turn && beat >= 0 && s.stamp >= 0 &&
                          (f.saysSilent(u, s.stamp, beat) || heldElsewhere(fd, saidSilentByte(u, s.stamp)));
                if (!s.known) f.unsay([u](long long t) { return t == u; });
            }
        } else if (beat != s.beat || turn != s.turn) {
            // It answers: whoever held it for silent was wrong or is out of date.
            if (beat != s.beat) s.beatSince = now;
            s.since = now;
            s.known = false;
            if (kind == Kind::Far) f.unsay([u](long long t) { return t == u; });
        }
        s.beat = beat;
        s.turn = turn;
        // It says it leaves, or shows neither a beat nor a turn any more: it is letting go.
        s.leaving = kind != Kind::Slot && (leaving || (!b0 && !b1 && !turn));
        return key;
    }

    // Looks at those that came before this writer in every file: whether one that answers stands
    // there, and where to wait for it. A full look reads each one again, another only those not
    // seen before.
    bool look(bool all, Target& target, Refusal& refusal)
    {
        const Clock::time_point now = Clock::now();
        std::vector<Key> present;
        for (File* f : places) {
            const int fd = f->handle();
            if (f->ticket >= 0) {
                std::vector<long long> front;
                heldIn(fd, kTicketBase, 1, 0, f->ticket, front);
                f->unsay([&](long long u) { return !std::binary_search(front.begin(), front.end(), u); });
                for (const long long u : front) present.push_back(see(*f, Kind::Far, u, all, now));
            }
            std::erase_if(f->nearFront, [&](long long n) { return !heldElsewhere(fd, nearByte(n, 0), kNearSize); });
            for (const long long n : f->nearFront) present.push_back(see(*f, Kind::Near, n, all, now));
            std::erase_if(f->slotsFront, [&](long long s) { return !heldElsewhere(fd, slotByte(s, 0)); });
            for (const long long s : f->slotsFront) present.push_back(see(*f, Kind::Slot, s, all, now));
        }
        std::sort(present.begin(), present.end());
        std::erase_if(seen, [&](const auto& e) { return !std::binary_search(present.begin(), present.end(), e.first); });

        // One judgement of each writer over every file of its change: the last sign of life it
        // gave in any of them, and whether it is held for silent in any.
        std::map<long long, std::pair<Clock::time_point, bool>> byStamp;
        for (const auto& [key, s] : seen) {
            if (s.stamp < 0) continue;
            auto& [life, known] = byStamp[s.stamp];
            life = std::max(life, s.since);
            known = known || s.known;
        }
        passed = false;
        std::vector<std::pair<Key, bool>> front;
        std::map<std::pair<File*, Kind>, std::vector<long long>> answering;
        for (auto& [key, s] : seen) {
            const auto& [f, kind, u] = key;
            const auto judged = s.stamp >= 0 ? byStamp[s.stamp] : std::make_pair(s.since, s.known);
            s.silent = !s.turn && !s.leaving && (judged.second || over(judged.first, silence, now));
            if (s.silent && kind == Kind::Far && s.stamp >= 0 && s.beat >= 0) f->saySilent(u, s.stamp, s.beat);
            passed = passed || s.silent || s.leaving;
            if (!s.silent && !s.leaving) answering[{f, kind}].push_back(u);
            front.emplace_back(key, s.turn);
        }
        if (front != lastFront) {
            lastFront = front;
            moved = now;
        }

        // In the order of the paths: the nearest far ticket in front that answers (this one sleeps
        // on the one in front of that where there is one), then those without a far ticket.
        bool found = false;
        for (File* f : places) {
            const auto& far = answering[{f, Kind::Far}];
            const auto& near = answering[{f, Kind::Near}];
            const auto& slotsAnswering = answering[{f, Kind::Slot}];
            if (!far.empty()) {
                const long long before = far.size() > 1 ? far[far.size() - 2] : -1;
                target = Target{f, ticketByte(before >= 0 ? before : far.back()), F_RDLCK, before >= 0 ? -1 : far.back()};
            } else if (!near.empty()) {
                target = Target{f, nearByte(near.back(), 0), F_RDLCK, -1};
            } else if (!slotsAnswering.empty()) {
                // Free once every ticket of the slot has gone: tried for a moment, then let go.
                target = Target{f, slotByte(slotsAnswering.front(), 0), F_WRLCK, -1};
            } else {
                continue;
            }
            found = true;
            break;
        }
        if (!found || !all) return found;
        if (over(start, longestMs, now)) {
            refusal = Refusal::TooLong;
            refusedIn = target.file;
            return true;
        }
        if (!over(moved, waitMs, now)) return true;
        // Nothing moved in front for the wait: refused only where one holds its turn that long.
        for (const auto& [key, s] : seen) {
            if (!s.turn || s.leaving || !over(s.beatSince, silence, now)) continue;
            refusedIn = std::get<0>(key);
            refusal = heldElsewhere(refusedIn->handle(), kReservedByte) ? Refusal::Stalled : Refusal::NoAnswer;
            break;
        }
        return true;
    }

    // Waits until nobody that answers stands in front of this writer in any of its files.
    Refusal front()
    {
        bool all = true;
        for (;;) {
            Target t;
            Refusal r = Refusal::None;
            const bool someone = look(all, t, r);
            if (r != Refusal::None) return r;
            if (!someone) return Refusal::None;
            // Next in line, it watches the turn in front awake, then sleeps on it.
            if (t.watch >= 0 && turnEndedAwake(t.file->handle(), t.watch)) {
                all = false;
                continue;
            }
            switch (block(t.file->handle(), t.at, t.type)) {
            case Got::Granted:
                unlockBytes(t.file->handle(), t.at);
                all = false;
                break;
            case Got::Tick:
                beat();
                all = true;
                break;
            case Got::NoQueue: return Refusal::None;
            }
        }
    }

    // Takes the turns of all the files at once, or none: where one is taken it lets go of those it
    // took and waits for that one. Where it served past one in front that has gone on meanwhile,
    // it lets go again and waits for it (again).
    Refusal turns(const std::vector<File*>& files, bool& again)
    {
        again = false;
        std::vector<File*> without;   // no turn to take there: SQLite's own wait decides
        for (;;) {
            File* taken = nullptr;
            for (File* f : files) {
                if (f->turn || std::find(without.begin(), without.end(), f) != without.end()) continue;
                if (lockNow(f->handle(), kTurnByte, F_WRLCK))
                    f->turn = true;
                else if (heldNow())
                    taken = f;
                else
                    without.push_back(f);
                if (taken) break;
            }
            if (!taken) break;
            for (File* f : files) f->letGoTurn();
            bool granted = false;
            const Refusal r = whileCommitted(*taken, kTurnByte, F_WRLCK, granted);
            if (r != Refusal::None) return r;
            if (granted)
                taken->turn = true;
            else
                without.push_back(taken);
        }
        markTurns(true);
        Target t;
        Refusal ignored = Refusal::None;
        if (passed && look(true, t, ignored)) {
            markTurns(false);
            for (File* f : files) f->letGoTurn();
            again = true;
        }
        return Refusal::None;
    }
    void markTurns(bool on)
    {
        for (File* f : places) {
            const int fd = f->handle();
            if (f->ticket >= 0) on ? void(lockNow(fd, stateByte(f->ticket, 2), F_WRLCK)) : unlockBytes(fd, stateByte(f->ticket, 2));
            if (f->near >= 0) on ? void(lockNow(fd, nearByte(f->near, 3), F_WRLCK)) : unlockBytes(fd, nearByte(f->near, 3));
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
    Refusal whileCommitted(File& f, off_t at, short type, bool& granted)
    {
        const int fd = f.handle();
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
            refusedIn = &f;
            if (over(start, longestMs, now)) return Refusal::TooLong;
            if (over(moved, waitMs, now)) return heldElsewhere(fd, kReservedByte) ? Refusal::Stalled : Refusal::NoAnswer;
            refusedIn = nullptr;
        }
    }

    // For a reader: waits until the writer whose turn it is lets go, on the lock of its ticket,
    // which the writer behind it waits on too, so that neither keeps the other waiting. Where the
    // turn is held outside the queue (a program of the version before), on the turn itself.
    Refusal turnEnds(File& f)
    {
        const int fd = f.handle();
        if (!heldElsewhere(fd, kTurnByte)) return Refusal::None;
        off_t at = kTurnByte;
        std::vector<long long> tickets;
        heldIn(fd, kTicketBase, 1, 0, kTickets, tickets);
        for (const long long u : tickets)
            if (heldElsewhere(fd, stateByte(u, 2))) at = ticketByte(u);
        if (at == kTurnByte) {
            tickets.clear();
            heldIn(fd, kNearBase, kNearSize, 0, kNearTickets, tickets);
            for (const long long n : tickets)
                if (heldElsewhere(fd, nearByte(n, 3))) at = nearByte(n, 0);
        }
        bool granted = false;
        const Refusal r = whileCommitted(f, at, F_RDLCK, granted);
        if (granted) unlockBytes(fd, at);
        return r;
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

int ownWait(int given, const std::atomic<int>& set, int own)
{
    if (given >= 0) return given;
    const int t = set.load(std::memory_order_relaxed);
    return t > 0 ? t : own;
}

} // namespace

void WriteTurn::take(const QStringList& paths, int waitMs, int longestMs)
{
    release();
    waitMs = ownWait(waitMs, testWaitMs, kWriteWaitMs);
    longestMs = ownWait(longestMs, testLongestMs, kLongestWriteWaitMs);
    const std::vector<File*> wanted = filesOf(paths, true);
    Wait wait(waitMs, longestMs);
    Refusal r = wait.join(wanted);
    for (bool again = true; r == Refusal::None && again;) {
        r = wait.front();
        if (r == Refusal::None) r = wait.turns(wanted, again);
    }
    if (r != Refusal::None) {
        for (File* f : wanted) f->leaving();
        for (File* f : wanted) f->letGoTurn();
        for (File* f : wanted) f->letGoPlace();
        throw refusal(r, (wait.refusedIn ? wait.refusedIn : wanted.front())->path, waitMs, longestMs);
    }

    held_ = wanted;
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
    Wait wait(ownWait(waitMs, testWaitMs, kWriteWaitMs), ownWait(longestMs, testLongestMs, kLongestWriteWaitMs));
    for (File* f : wanted)
        if (wait.turnEnds(*f) != Refusal::None) return Between::Refused;
    return wait.waited ? Between::Waited : Between::Free;
}

void WriteTurn::release()
{
    if (held_.empty()) return;
    const Clock::time_point now = Clock::now();
    for (File* f : held_) f->leaving();
    for (File* f : held_) f->letGoTurn();
    reached(test_hooks::QueueStep::TurnsLetGo);
    for (File* f : held_) f->letGoPlace();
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
    std::vector<long long> far, near;
    heldIn(d.fd(), kTicketBase, 1, 0, kTickets, far);
    heldIn(d.fd(), kNearBase, kNearSize, 0, kNearTickets, near);
    return int(std::count_if(far.begin(), far.end(), [&](long long t) { return !heldElsewhere(d.fd(), stateByte(t, 2)); }) +
               std::count_if(near.begin(), near.end(), [&](long long n) { return !heldElsewhere(d.fd(), nearByte(n, 3)); }));
}

WriteTurn::Times WriteTurn::times()
{
    return Times{turns.load(), waitedUs.load(), longestWaitUs.load(), heldUs.load()};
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

namespace test_hooks {

void setQueueWaits(int waitMs, int longestMs, int silenceMs)
{
    testWaitMs = waitMs;
    testLongestMs = longestMs;
    testSilenceMs = silenceMs;
}

void stopAt(QueueStep step)
{
    testStopAt = int(step);
}

void refuseFarBytes(bool on)
{
    testFarRefused = on;
}

QueueBytes queueBytes()
{
    return QueueBytes{kTurnByte, kDoorByte, kOldHeadByte};
}

} // namespace test_hooks

} // namespace engine
