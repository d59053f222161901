// Arrival: behind the door of every file it writes (taken in the order of the paths, held
// together), a writer takes a ticket in each, on the place after the last one held, and keeps the
// stretch from the first one held to its own from being taken again while it waits: whatever it
// later finds held in that stretch came before it. One said silent counts for neither end. A door held a whole silence long is passed by
// (its holder stopped there), and the holder is said to be so, so that later arrivals pass it at
// once while that holder still holds it.
#include "Queue.h"

namespace engine {

using namespace writeturn;

namespace {

// The mark of whoever holds the door, -1 where it shows none (a program of another version).
int doorHolder(int fd)
{
    off_t at = 0;
    return heldElsewhere(fd, doorHolderByte(0), kDoorMarks, &at) ? int(at - doorHolderByte(0)) : -1;
}

// Keeps (or no longer keeps) the places from `from` up to `to`, going round.
void keep(int fd, long long from, long long to, short type)
{
    if (from == to) return;
    if (from < to) return void(lockNow(fd, keptByte(from), type, to - from));
    lockNow(fd, keptByte(from), type, kPlaces - from);
    if (to > 0) lockNow(fd, keptByte(0), type, to);
}

} // namespace

void WriteTurn::File::markDoor()
{
    // Behind the door, it no longer says anything of a holder stopped there.
    if (saysDoorPassed >= 0) unlockBytes(handle(), doorPassedByte(saysDoorPassed));
    saysDoorPassed = -1;
    for (int m = 0; m < kDoorMarks && doorMark < 0; ++m)
        if (!heldElsewhere(handle(), doorPassedByte(m)) && lockNow(handle(), doorHolderByte(m), F_WRLCK)) doorMark = m;
}

void WriteTurn::File::openDoor()
{
    if (doorMark >= 0) unlockBytes(handle(), doorHolderByte(doorMark));
    doorMark = -1;
    unlockBytes(handle(), kDoorByte);
}

Refusal WriteTurn::Wait::passDoors(const std::vector<File*>& files, std::vector<File*>& behind)
{
    for (File* f : files) {
        const int fd = f->handle();
        const Clock::time_point atDoor = Clock::now();
        for (;;) {
            Got got = lockNow(fd, kDoorByte, F_WRLCK) ? Got::Granted : heldNow() ? Got::Tick : Got::NoQueue;
            if (got == Got::Tick) {
                // Held: passed by at once where its holder is said to have stopped there.
                const int holder = doorHolder(fd);
                if (holder >= 0 && (holder == f->saysDoorPassed || heldElsewhere(fd, doorPassedByte(holder)))) break;
                got = block(fd, kDoorByte, F_WRLCK);
            }
            if (got == Got::Granted) {
                f->markDoor();
                behind.push_back(f);
                break;
            }
            if (got == Got::NoQueue) break;
            beat();
            const Clock::time_point now = Clock::now();
            if (over(start, longestMs, now)) {
                refusedIn = f;
                return Refusal::TooLong;
            }
            if (over(atDoor, silence, now)) {
                const int holder = doorHolder(fd);
                if (holder >= 0 && holder != f->saysDoorPassed) {
                    if (f->saysDoorPassed >= 0) unlockBytes(fd, doorPassedByte(f->saysDoorPassed));
                    f->saysDoorPassed = lockNow(fd, doorPassedByte(holder), F_RDLCK) ? holder : -1;
                }
                break;
            }
        }
    }
    return Refusal::None;
}

bool WriteTurn::Wait::takeTicket(File& f)
{
    const int fd = f.handle();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Those held that answer lie within half the ring of any one of them: the last of them and
        // the first. One said silent may stand anywhere (stopped, while the queue went on round
        // the ring past it) and is no mark of either end: those behind it see it only where it
        // lies within what they keep, and it keeps its own stretch.
        long long place = f.lastTicket >= 0 ? after(f.lastTicket) : 0, from = place;
        off_t at = 0;
        long long any = heldElsewhere(fd, ticketByte(0), 4 * kPlaces, &at) ? (at - kPlaceBase) / 4 : -1;
        for (const long long first = any; any >= 0 && f.saidSilent(any);)
            any = firstHeldBetween(fd, after(any), first);
        if (any >= 0) {
            // Tickets are let go meanwhile (none is taken: this arrival holds the door). Where a
            // search finds nothing left, `any`, held a moment ago, stands for that end: the
            // stretch kept still reaches every ticket that was before this one.
            long long last = lastHeldBetween(fd, any, (any + kPlaces / 2) % kPlaces);
            while (last >= 0 && last != any && f.saidSilent(last)) last = lastHeldBetween(fd, any, last);
            from = firstHeldBetween(fd, (any + kPlaces / 2 + 1) % kPlaces, after(any));
            while (from >= 0 && from != any && f.saidSilent(from)) from = firstHeldBetween(fd, after(from), after(any));
            place = after(last >= 0 ? last : any);
            if (from < 0) from = any;
        }
        // The first place from there that nobody holds and no waiter keeps.
        int looked = 0;
        for (; looked < kPlaces && (heldElsewhere(fd, ticketByte(place), 4) || heldElsewhere(fd, keptByte(place))); ++looked)
            place = after(place);
        if (looked == kPlaces) return false;
        if (from < 0) from = place;
        if (!lockNow(fd, beatByte(place, 0), F_WRLCK)) {
            if (heldNow()) continue;
            return false;
        }
        if (!lockNow(fd, ticketByte(place), F_WRLCK)) {
            unlockBytes(fd, beatByte(place, 0));
            if (heldNow()) continue;
            return false;
        }
        keep(fd, from, place, F_RDLCK);
        f.ticket = f.lastTicket = place;
        f.keptFrom = from;
        f.beat = 0;
        f.stamp = -1;
        for (int s = 0; s < kStamps && f.stamp < 0; ++s)
            if (!heldElsewhere(fd, saidSilentByte(place, s)) && lockNow(fd, stampByte(place, s), F_WRLCK)) f.stamp = s;
        return true;
    }
    return false;
}

Refusal WriteTurn::Wait::join(const std::vector<File*>& files)
{
    std::vector<File*> behind;
    const Refusal r = passDoors(files, behind);
    if (r != Refusal::None) {
        for (File* f : behind) f->openDoor();
        return r;
    }
    reached(test_hooks::QueueStep::Doors);
    for (File* f : files) {
        // What it said of those gone or answering again is no longer said.
        for (auto it = f->said.begin(); it != f->said.end();) {
            const bool stands = heldElsewhere(f->handle(), stampByte(it->first, it->second));
            if (!stands) unlockBytes(f->handle(), saidSilentByte(it->first, it->second));
            it = stands ? std::next(it) : f->said.erase(it);
        }
        if (takeTicket(*f))
            places.push_back(f);
        else
            fellBack();   // no queue here: SQLite's own wait decides
    }
    // Read behind the doors: arrivals are in the order of their tickets.
    arrived = Clock::now();
    for (File* f : behind) f->openDoor();
    reached(test_hooks::QueueStep::Tickets);
    return Refusal::None;
}

void WriteTurn::File::leaving()
{
    if (ticket >= 0) lockNow(handle(), leavingByte(ticket), F_WRLCK);
}

void WriteTurn::File::letGoTurn()
{
    if (ticket >= 0) unlockBytes(handle(), turnMarkByte(ticket));
    if (turn) unlockBytes(handle(), kTurnByte);
    turn = false;
}

void WriteTurn::File::letGoPlace()
{
    if (ticket >= 0) {
        const int h = handle();
        unlockBytes(h, beatByte(ticket, 0), 3);
        reached(test_hooks::QueueStep::BeatLetGo);
        keep(h, keptFrom, ticket, F_UNLCK);
        if (stamp >= 0) unlockBytes(h, stampByte(ticket, stamp));
        unlockBytes(h, ticketByte(ticket));
    }
    ticket = keptFrom = -1;
    stamp = -1;
    seen.clear();
}

} // namespace engine
