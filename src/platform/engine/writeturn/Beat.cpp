#include "Beat.h"

#include "ByteLock.h"
#include "Bytes.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace engine::writeturn {

namespace {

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

} // namespace

Interruptible::Interruptible()
{
    sigemptyset(&only_);
    sigaddset(&only_, wakeSignal());
    pthread_sigmask(SIG_UNBLOCK, &only_, &before_);
}

void Interruptible::every(long ns)
{
    if (ns == every_) return;
    every_ = ns;
    if (ticker().ok()) ticker().set(ns);
}

Interruptible::~Interruptible()
{
    if (ticker().ok()) ticker().set(0);
    pthread_sigmask(SIG_BLOCK, &only_, nullptr);
    const struct timespec now {};
    while (::sigtimedwait(&only_, nullptr, &now) > 0) {}
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

Got block(int fd, off_t at, short type, std::optional<Interruptible>& timer, long tickNs)
{
    struct flock fl = byteAt(at, type);
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return Got::Granted;
    if (!heldNow()) return Got::NoQueue;
    if (!timer) timer.emplace();
    timer->every(tickNs);
    if (!ticker().ok()) {
        // No timer for this thread: look again every millisecond.
        for (int i = 0; i < int(tickNs / 1'000'000); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return Got::Granted;
        }
        return Got::Tick;
    }
    if (::fcntl(fd, F_OFD_SETLKW, &fl) == 0) return Got::Granted;
    return errno == EINTR ? Got::Tick : Got::NoQueue;
}

bool processorFree()
{
    // Looked at again after a few milliseconds at the earliest.
    static std::atomic<long long> lookedAtNs{-1};
    static std::atomic<bool> wasFree{false};
    const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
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

} // namespace engine::writeturn
