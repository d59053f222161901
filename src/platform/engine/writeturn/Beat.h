#pragma once
// The timer that wakes a waiter every few tens of milliseconds, so that it shows that it answers
// (its beat) and looks at the one in front of it, and the blocking wait for a byte that it wakes.
#include <csignal>
#include <optional>
#include <sys/types.h>

namespace engine::writeturn {

// How often a waiter wakes to beat: next in line, where it looks at the one in front (which may
// stand silent at the head of the queue) each time, every tick, and only those looks count
// towards a silence; further back every few ticks. At a door, every few ticks: its holder is
// taken for stopped only where one waiting there has seen it at least this many looks in a row,
// besides a whole silence. One that found the queue full tries again every second.
constexpr long kTickNs = 50'000'000;
constexpr long kFurtherBackTickNs = 5 * kTickNs;
constexpr long kDoorTickNs = 4 * kTickNs;
constexpr int kSilentLooks = 5;
constexpr long kPlaceAgainNs = 1'000'000'000;

// While it lives, this thread's timer interrupts its blocking lock every tick (of the length last
// asked for); afterwards no signal of it is left to interrupt anything else the thread does.
class Interruptible {
public:
    Interruptible();
    ~Interruptible();
    Interruptible(const Interruptible&) = delete;
    Interruptible& operator=(const Interruptible&) = delete;
    void every(long ns);

private:
    sigset_t only_, before_;
    long every_ = 0;
};

enum class Got { Granted, Tick, NoQueue };
// Waits for one byte of one file: Granted, or Tick when the timer interrupted the wait (the
// waiter then beats and looks again), or NoQueue where no blocking lock can be had. The first
// wait that blocks starts the timer.
Got block(int fd, off_t at, short type, std::optional<Interruptible>& timer, long tickNs = kTickNs);

// Whether a processor of this machine is free: fewer tasks are running than there are
// processors. Where none is, one that stays awake or lets another go first only takes a processor
// from those at work.
bool processorFree();

} // namespace engine::writeturn
