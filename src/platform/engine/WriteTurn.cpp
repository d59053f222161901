#include "WriteTurn.h"


#include "ByteLock.h"
#include "Errors.h"
#include "WarehouseLock.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace engine {

namespace {

// Past the bytes SQLite locks (the 512 from 1 GiB on) and those of the warehouse lock (from
// 1 GiB + 4096), before the rows' (from 1 GiB + 65536).
constexpr off_t kTurnByte = 0x40000000 + 8192;
constexpr off_t kHeadByte = kTurnByte + 1;
// How often a waiter's watcher looks at the clock and at whether the queue moved.
constexpr auto kLook = std::chrono::milliseconds(50);
// How often the watcher repeats its interruption until the waiter has seen it.
constexpr auto kRepeat = std::chrono::milliseconds(5);

using Clock = std::chrono::steady_clock;

std::atomic<long long> turns{0}, waitedUs{0}, longestWaitUs{0}, heldUs{0};

long long microseconds(Clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
}

void unlockByte(int fd, off_t at)
{
    struct flock fl = byteAt(at, F_UNLCK);
    ::fcntl(fd, F_OFD_SETLK, &fl);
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

// While it lives the signal can interrupt this thread's blocking lock; afterwards no signal of it
// is left to interrupt anything else the thread does.
class Interruptible {
public:
    Interruptible()
    {
        sigemptyset(&only_);
        sigaddset(&only_, wakeSignal());
        pthread_sigmask(SIG_UNBLOCK, &only_, &before_);
    }
    ~Interruptible()
    {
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

// The file change counter of a database file's header, which every commit that changes the file
// raises: what tells a waiter that the queue in front of it moves.
unsigned changeCounter(int fd)
{
    unsigned char b[4] = {};
    if (::pread(fd, b, sizeof b, 24) != ssize_t(sizeof b)) return 0;
    return unsigned(b[0]) << 24 | unsigned(b[1]) << 16 | unsigned(b[2]) << 8 | unsigned(b[3]);
}

enum class Refusal { None, Stalled, TooLong };

} // namespace

struct WriteTurn::File {
    QString path;
    std::unique_ptr<DatabaseFileDescriptor> fd;
    bool open() const { return fd && fd->fd() >= 0; }
    bool writable() const { return open() && fd->writable(); }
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

// One wait in the files' queues: the head of each file's queue, then its turn (for writing, or
// for reading: until the writer whose turn it is has ended), one file after another.
struct WriteTurn::Wait {
    const std::vector<File*>& files;
    int waitMs, longestMs;
    Clock::time_point start = Clock::now(), moved = start;
    std::vector<unsigned> counters;
    bool waited = false;

    Wait(const std::vector<File*>& f, int w, int l) : files(f), waitMs(w), longestMs(l)
    {
        for (File* file : files) counters.push_back(changeCounter(file->fd->fd()));
    }

    // Whether the queue moved (a file was committed to) since the last look, and whether the
    // wait must end: nothing committed for the wait, or the longest wait over.
    Refusal look()
    {
        const Clock::time_point now = Clock::now();
        for (size_t i = 0; i < files.size(); ++i) {
            const unsigned c = changeCounter(files[i]->fd->fd());
            if (c != counters[i]) {
                counters[i] = c;
                moved = now;
            }
        }
        if (now - moved >= std::chrono::milliseconds(waitMs)) return Refusal::Stalled;
        if (now - start >= std::chrono::milliseconds(longestMs)) return Refusal::TooLong;
        return Refusal::None;
    }

    // Takes one byte of one file, waiting in the system's queue for it. The wait is never
    // interrupted to look at the clock, which would put the waiter at the end of the queue again:
    // a watcher looks, and interrupts it only to end it.
    Refusal lock(File& f, off_t at, short type)
    {
        struct flock fl = byteAt(at, type);
        if (::fcntl(f.fd->fd(), F_OFD_SETLK, &fl) == 0) return Refusal::None;
        waited = true;
        const Interruptible interruptible;
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        Refusal verdict = Refusal::None;
        const pthread_t waiter = pthread_self();
        std::thread watcher([&] {
            std::unique_lock<std::mutex> lk(m);
            while (!cv.wait_for(lk, kLook, [&] { return done; })) {
                const Refusal r = look();
                if (r == Refusal::None) continue;
                verdict = r;
                // Until the waiter is out of its lock: a signal that came just before it entered
                // the lock interrupts nothing.
                do pthread_kill(waiter, wakeSignal());
                while (!cv.wait_for(lk, kRepeat, [&] { return done; }));
                return;
            }
        });
        Refusal r = Refusal::None;
        for (;;) {
            if (::fcntl(f.fd->fd(), F_OFD_SETLKW, &fl) == 0) break;
            if (errno != EINTR) break;   // no queue to wait in here
            std::lock_guard<std::mutex> lk(m);
            if (verdict != Refusal::None) {
                r = verdict;
                break;
            }
        }
        {
            std::lock_guard<std::mutex> lk(m);
            done = true;
        }
        cv.notify_one();
        watcher.join();
        return r;
    }

    // The turn of one file, taken from the head of its queue; a descriptor this account may only
    // read has no place at the head and waits for the turn alone.
    Refusal turn(File& f, short type)
    {
        if (!f.fd->writable()) return lock(f, kTurnByte, type);
        Refusal r = lock(f, kHeadByte, F_WRLCK);
        if (r == Refusal::None) {
            r = lock(f, kTurnByte, type);
            unlockByte(f.fd->fd(), kHeadByte);
        }
        return r;
    }
};

void WriteTurn::take(const QStringList& paths, int waitMs, int longestMs)
{
    release();
    const std::vector<File*> wanted = filesOf(paths, true);
    Wait wait(wanted, waitMs, longestMs);
    for (File* f : wanted) {
        const Refusal r = wait.turn(*f, F_WRLCK);
        if (r == Refusal::None) {
            held_.push_back(f);
            continue;
        }
        release();
        const QString name = QFileInfo(f->path).fileName();
        if (r == Refusal::Stalled)
            throw DbError(ErrorKind::Locked, QStringLiteral("A(z) %1 adatbázist egy másik felhasználó zárolta: egy mentése már "
                                                            "%2 másodperce tart. Próbálja újra később!")
                                                 .arg(name)
                                                 .arg(waitMs / 1000.0, 0, 'g', 3));
        throw DbError(ErrorKind::Locked, QStringLiteral("A(z) %1 adatbázisba most sokan mentenek: ez a mentés %2 másodperc alatt "
                                                        "sem került sorra. Próbálja újra később!")
                                             .arg(name)
                                             .arg(longestMs / 1000.0, 0, 'g', 3));
    }

    heldSince_ = Clock::now();
    const long long waited = microseconds(heldSince_ - wait.start);
    ++turns;
    waitedUs += waited;
    long long longest = longestWaitUs.load();
    while (waited > longest && !longestWaitUs.compare_exchange_weak(longest, waited)) {}
}

WriteTurn::Between WriteTurn::waitBetween(const QStringList& paths, int waitMs, int longestMs)
{
    if (held()) return Between::Free;
    const std::vector<File*> wanted = filesOf(paths, false);
    Wait wait(wanted, waitMs, longestMs);
    for (File* f : wanted) {
        if (wait.turn(*f, F_RDLCK) != Refusal::None) return Between::Refused;
        unlockByte(f->fd->fd(), kTurnByte);
    }
    return wait.waited ? Between::Waited : Between::Free;
}

void WriteTurn::release()
{
    if (held_.empty()) return;
    for (File* f : held_) unlockByte(f->fd->fd(), kTurnByte);
    held_.clear();
    heldUs += microseconds(Clock::now() - heldSince_);
}

bool WriteTurn::waitedFor(const QString& path)
{
    DatabaseFileDescriptor d(path);
    if (d.fd() < 0) return false;
    struct flock fl = byteAt(kHeadByte, F_WRLCK);
    return ::fcntl(d.fd(), F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

WriteTurn::Times WriteTurn::times()
{
    return Times{turns.load(), waitedUs.load(), longestWaitUs.load(), heldUs.load()};
}

} // namespace engine
