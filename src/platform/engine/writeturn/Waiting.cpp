// Waiting for the turn: a waiter reads only the one directly in front of it that answers (and
// those it passes to reach it), and sleeps on the ticket of the next one in front of that one that
// neither leaves nor is said silent, which is let go when that one's turn comes; next in line, it watches the turn in front awake for a moment where
// turns are short and a processor is free, or sleeps on that ticket. Once nobody that answers
// stands in front in any of its files, it takes the turns of them all at once, or none.
#include "Queue.h"

#include <algorithm>
#include <sched.h>
#include <unistd.h>

namespace engine {

using namespace writeturn;

namespace {

// Waking a sleeping process takes about as long as a short transaction, and now and then
// several times as long, and everyone behind waits for that too. So the next in line stays awake
// through the turn in front of it, for at most a few of this process's own turns and two
// milliseconds, and not at all where turns last longer than a millisecond (a commit that waits
// for a disk or a server).
constexpr long long kAwakeAtMostNs = 2'000'000;
constexpr long long kAwakeTurnsAtMostNs = 1'000'000;

// Whether the turn of the one on place u ends while this waiter watches it awake.
bool turnEndedAwake(int fd, long long u)
{
    const long long typical = typicalTurnNs();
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

} // namespace

Refusal WriteTurn::Wait::waitInLine()
{
    for (;;) {
        const Clock::time_point now = Clock::now();
        File* f = nullptr;
        std::optional<long long> u;
        for (File* g : places)
            if ((u = front(*g, now))) {
                f = g;
                break;
            }
        if (!f) return Refusal::None;
        const Seen& s = f->seen[*u];
        const std::tuple<File*, long long, bool> inFront{f, *u, s.turn};
        if (inFront != lastFront) {
            lastFront = inFront;
            moved = now;
        }
        if (over(start, longestMs, now)) {
            refusedIn = f;
            return Refusal::TooLong;
        }
        // Nothing moved in front for the wait: refused only where that one holds its turn that long.
        if (over(moved, waitMs, now) && s.turn && over(s.since, silence, now)) {
            refusedIn = f;
            return heldElsewhere(f->handle(), kReservedByte) ? Refusal::Stalled : Refusal::NoAnswer;
        }
        const int fd = f->handle();
        // It sleeps on the ticket of the nearest one in front of that one that may still take its
        // turn first, which is let go when that one's turn comes: never on the ticket of one that
        // leaves or is said silent, which may stand there for as long as its workstation is stopped.
        long long ahead = *u;
        do
            ahead = lastHeldBetween(fd, f->keptFrom, ahead);
        while (ahead >= 0 && f->passes(ahead));
        if (ahead < 0 && turnEndedAwake(fd, *u)) continue;
        const off_t at = ticketByte(ahead >= 0 ? ahead : *u);
        // Next in line, it looks at the one in front at every tick: that one stands at the head and
        // may have stopped. Further back it beats, and looks again once the ticket it sleeps on is
        // let go, or where the one holding it no longer answers: with hundreds waiting, a look of
        // each at every tick would keep the file's locks busy (each lock call walks all of them).
        watching = ahead < 0;
        for (;;) {
            const Got got = block(fd, at, F_RDLCK, watching ? kTickNs : kFurtherBackTickNs);
            if (got == Got::NoQueue) return Refusal::None;
            if (got == Got::Granted) {
                unlockBytes(fd, at);
                break;
            }
            beat();
            if (watching || over(start, longestMs, Clock::now()) || f->passes(ahead)) break;
        }
    }
}

Refusal WriteTurn::Wait::turns(const std::vector<File*>& files, bool& again)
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
    // Where it served past one in front that has gone on meanwhile, it lets go again and waits
    // for that one.
    if (servedPast) {
        reached(test_hooks::QueueStep::ServedPast);
        const Clock::time_point now = Clock::now();
        if (std::any_of(places.begin(), places.end(), [&](File* f) { return front(*f, now).has_value(); })) {
            markTurns(false);
            for (File* f : files) f->letGoTurn();
            again = true;
        }
    }
    return Refusal::None;
}

void WriteTurn::Wait::markTurns(bool on)
{
    for (File* f : places) {
        if (on)
            lockNow(f->handle(), turnMarkByte(f->ticket), F_WRLCK);
        else
            unlockBytes(f->handle(), turnMarkByte(f->ticket));
    }
}

// Waits for a byte whose holder stands outside this writer's part of the queue (the turn, or
// the ticket of the writer whose turn it is, and then only while another holds `whileHeld`): the
// file being committed to is the progress. Where it returns None, granted tells whether the byte
// is held now.
Refusal WriteTurn::Wait::whileCommitted(File& f, off_t at, short type, bool& granted, off_t whileHeld)
{
    // The file change counter of the database header, which every commit that changes it raises.
    const auto changeCounter = [](int fd) {
        unsigned char b[4] = {};
        if (::pread(fd, b, sizeof b, 24) != ssize_t(sizeof b)) return 0u;
        return unsigned(b[0]) << 24 | unsigned(b[1]) << 16 | unsigned(b[2]) << 8 | unsigned(b[3]);
    };
    const int fd = f.handle();
    granted = false;
    unsigned counter = changeCounter(fd);
    Clock::time_point committed = Clock::now();
    for (;;) {
        const Got g = block(fd, at, type);
        if (g == Got::Granted) {
            granted = true;
            return Refusal::None;
        }
        if (g == Got::NoQueue || (whileHeld >= 0 && !heldElsewhere(fd, whileHeld))) return Refusal::None;
        beat();
        const Clock::time_point now = Clock::now();
        if (const unsigned c = changeCounter(fd); c != counter) {
            counter = c;
            committed = now;
        }
        refusedIn = &f;
        if (over(start, longestMs, now)) return Refusal::TooLong;
        if (over(committed, waitMs, now)) return heldElsewhere(fd, kReservedByte) ? Refusal::Stalled : Refusal::NoAnswer;
        refusedIn = nullptr;
    }
}

} // namespace engine
