// Arrival: behind the door of every file it writes (taken in the order of the paths, held
// together), a writer takes a ticket in each, on the place after the last one held, and keeps the
// stretch from the first one held to its own from being taken again while it waits: whatever it
// later finds held in that stretch came before it. One that leaves or is said silent counts for
// neither end. A door that one holder has held a whole silence long is passed by (its holder
// stopped there), and the holder is said to be so by whoever passes it, so that later arrivals pass
// it at once while that holder still holds it. Where a queue is full (those that answer would
// stand across half the ring), or nearly full while others wait for a place, the writer holds
// nothing and waits for a place.
#include "Queue.h"

#include <thread>
#include <utility>

namespace engine {

using namespace writeturn;

namespace {

// The mark of whoever holds the door, -1 where it shows none (a program of another version).
int doorHolder(int fd)
{
    off_t at = 0;
    return heldElsewhere(fd, doorHolderByte(0), kDoorMarks, &at) ? int(at - doorHolderByte(0)) : -1;
}

// The places that one arriving leaves to those waiting for a place, of the half of the ring the
// queue may fill: those waiting try again every second, so a writer that comes and goes at once
// would otherwise take every place that comes free before them.
constexpr long long kPlacesLeftToThoseWaiting = 64;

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
    // Behind the door, it no longer says anything of a holder stopped there. Its mark is drawn at
    // random: one waiting at the door tells holders that follow one another apart by it.
    sayDoorPassed(-1);
    const auto first = static_cast<unsigned long long>(Clock::now().time_since_epoch().count()) >> 6;
    for (int i = 0; i < kDoorMarks && doorMark < 0; ++i)
        if (const int m = int((first + unsigned(i)) % kDoorMarks); !doorPassedSaid(m) && lockNow(handle(), doorHolderByte(m), F_WRLCK))
            doorMark = m;
}

void WriteTurn::File::openDoor()
{
    if (doorMark >= 0) unlockBytes(handle(), doorHolderByte(doorMark));
    doorMark = -1;
    unlockBytes(handle(), kDoorByte);
}

bool WriteTurn::File::doorPassedSaid(int mark) const
{
    return mark == saysDoorPassed || lockedElsewhere(handle(), doorPassedByte(mark));
}

void WriteTurn::File::sayDoorPassed(int mark)
{
    if (saysDoorPassed == mark) return;
    if (saysDoorPassed >= 0) unlockBytes(handle(), doorPassedByte(saysDoorPassed));
    saysDoorPassed = mark >= 0 && lockNow(handle(), doorPassedByte(mark), F_RDLCK) ? mark : -1;
}

Refusal WriteTurn::Wait::passDoors(const std::vector<File*>& files, std::vector<File*>& behind)
{
    for (File* f : files) {
        const int fd = f->handle();
        // The holder it last saw at the door, and since when: a door is passed by only where one
        // holder has held it a whole silence.
        int holderSeen = -2, looks = 0;
        Clock::time_point heldSince = Clock::now();
        for (;;) {
            Got got = lockNow(fd, kDoorByte, F_WRLCK) ? Got::Granted : heldNow() ? Got::Tick : Got::NoQueue;
            if (got == Got::Tick) {
                // Held: passed by at once where its holder is said to have stopped there.
                const int holder = doorHolder(fd);
                if (holder >= 0 && f->doorPassedSaid(holder)) {
                    f->sayDoorPassed(holder);
                    break;
                }
                got = block(fd, kDoorByte, F_WRLCK, kDoorTickNs);
            }
            if (got == Got::Granted) {
                f->markDoor();
                behind.push_back(f);
                break;
            }
            if (got == Got::NoQueue) break;
            const Clock::time_point now = Clock::now();
            if (over(start, longestMs, now)) {
                refusedIn = f;
                return Refusal::TooLong;
            }
            const int holder = doorHolder(fd);
            if (holder != holderSeen) {
                holderSeen = holder;
                heldSince = now;
                looks = 0;
            }
            // Seen at least at a few looks, and not merely at the few a busy machine let it make.
            if (++looks >= kSilentLooks && over(heldSince, silence, now)) {
                if (holder >= 0) f->sayDoorPassed(holder);
                break;
            }
        }
    }
    return Refusal::None;
}

Placed WriteTurn::Wait::takeTicket(File& f)
{
    const int fd = f.handle();
    // While others wait for a place, one arriving waits too where the queue is nearly full: a place
    // that comes free is theirs as much as its. Where places are plenty, those waiting take one at
    // their next try, and one of them stopped while it waits keeps nobody waiting.
    const bool othersWait = !f.waitsForPlace && lockedElsewhere(fd, kWaitingForPlaceByte);
    const long long room = kPlaces / 2 - (othersWait ? kPlacesLeftToThoseWaiting : 0);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Those held that answer lie within half the ring of any one of them: the last of them and
        // the first. One that leaves or is said silent may stand anywhere (stopped, while the
        // queue went on round the ring past it) and is no mark of either end: those behind it see
        // it only where it lies within what they keep, and it keeps its own stretch.
        long long place = f.lastTicket >= 0 ? after(f.lastTicket) : 0, from = -1;
        off_t at = 0;
        long long any = heldElsewhere(fd, ticketByte(0), 4 * kPlaces, &at) ? (at - kPlaceBase) / 4 : -1;
        for (const long long first = any; any >= 0 && f.passes(any);)
            any = firstHeldBetween(fd, after(any), first);
        if (any >= 0) {
            // Tickets are let go meanwhile (none is taken: this arrival holds the door). Where a
            // search finds nothing left, `any`, held a moment ago, stands for that end: the
            // stretch kept still reaches every ticket that was before this one.
            long long last = lastHeldBetween(fd, any, (any + kPlaces / 2) % kPlaces);
            while (last >= 0 && last != any && f.passes(last)) last = lastHeldBetween(fd, any, last);
            from = firstHeldBetween(fd, (any + kPlaces / 2 + 1) % kPlaces, after(any));
            while (from >= 0 && from != any && f.passes(from)) from = firstHeldBetween(fd, after(from), after(any));
            place = after(last >= 0 ? last : any);
            if (from < 0) from = any;
        }
        // The first place from there that nobody holds or reads and no waiter keeps; the queue is
        // full where none is, or where taking it would stretch the queue past half the ring.
        int looked = 0;
        for (; looked < kPlaces && (lockedElsewhere(fd, ticketByte(place), 4) || lockedElsewhere(fd, keptByte(place))); ++looked)
            place = after(place);
        if (from < 0) from = place;
        if (looked == kPlaces || stretch(from, place) >= room) return Placed::Full;
        if (!lockNow(fd, beatByte(place, 0), F_WRLCK)) {
            if (heldNow()) continue;
            return Placed::None;
        }
        if (!lockNow(fd, ticketByte(place), F_WRLCK)) {
            unlockBytes(fd, beatByte(place, 0));
            if (heldNow()) continue;
            return Placed::None;
        }
        keep(fd, from, place, F_RDLCK);
        f.ticket = f.lastTicket = place;
        f.keptFrom = from;
        f.beat = 0;
        f.stamp = -1;
        f.takeStamp();
        return Placed::Taken;
    }
    return Placed::None;
}

Refusal WriteTurn::Wait::join(const std::vector<File*>& files)
{
    for (;;) {
        std::vector<File*> behind;
        Refusal r = passDoors(files, behind);
        File* full = nullptr;
        if (r == Refusal::None) {
            reached(test_hooks::QueueStep::Doors);
            for (File* f : files) {
                f->dropSayings();
                const Placed placed = takeTicket(*f);
                if (placed == Placed::Taken)
                    places.push_back(f);
                else if (placed == Placed::None)
                    fellBack();   // no queue here: SQLite's own wait decides
                else if ((full = f))
                    break;
            }
            // Read behind the doors: arrivals are in the order of their tickets.
            arrived = Clock::now();
            // It takes the places of all its files at once, or none.
            if (full)
                for (File* f : std::exchange(places, {})) f->letGoPlace();
        }
        for (File* f : behind) f->openDoor();
        if (full && !over(start, longestMs, Clock::now())) {
            // It says so in that file until it has its places, and tries again a little later.
            if (!full->waitsForPlace) full->waitsForPlace = lockNow(full->handle(), kWaitingForPlaceByte, F_RDLCK);
            std::this_thread::sleep_for(std::chrono::nanoseconds(kPlaceAgainNs));
            continue;
        }
        for (File* f : files)
            if (std::exchange(f->waitsForPlace, false)) unlockBytes(f->handle(), kWaitingForPlaceByte);
        if (full) {
            refusedIn = full;
            return Refusal::TooLong;
        }
        if (r == Refusal::None) reached(test_hooks::QueueStep::Tickets);
        return r;
    }
}

void WriteTurn::File::sayLeaving()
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
