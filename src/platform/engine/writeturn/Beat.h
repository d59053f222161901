#pragma once
// The timer that wakes a waiter every few tens of milliseconds, so that it shows that it answers
// (its beat) and looks at the one in front of it, and the blocking wait for a byte that it wakes.
#include <csignal>
#include <optional>
#include <sys/types.h>

namespace engine::writeturn {

// How often a waiter wakes to beat and to look at the one in front of it.
constexpr long kTickNs = 50'000'000;

// While it lives, this thread's timer interrupts its blocking lock every tick; afterwards no
// signal of it is left to interrupt anything else the thread does.
class Interruptible {
public:
    Interruptible();
    ~Interruptible();
    Interruptible(const Interruptible&) = delete;
    Interruptible& operator=(const Interruptible&) = delete;

private:
    sigset_t only_, before_;
};

enum class Got { Granted, Tick, NoQueue };
// Waits for one byte of one file: Granted, or Tick when the timer interrupted the wait (the
// waiter then beats and looks again), or NoQueue where no blocking lock can be had. The first
// wait that blocks starts the timer.
Got block(int fd, off_t at, short type, std::optional<Interruptible>& timer);

// Whether a processor of this machine is free: fewer tasks are running than there are
// processors. Where none is, one that stays awake or lets another go first only takes a processor
// from those at work.
bool processorFree();

} // namespace engine::writeturn
