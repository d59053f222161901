// The judgement of silence: a waiter beats every tick while it waits, moving from one beat byte
// of its ticket to the other. One whose beat stands still for a silence (a stopped program, a
// suspended laptop) does not keep those behind it waiting: they serve past it, and say so on the
// byte of its stamp; whoever later passes it because it is said so says so too, so that what was
// said outlives whoever said it first, and those arriving later serve past it at once. What is said
// is compared with what it shows now: once it goes on it beats again and, finding itself said
// silent, takes another stamp, so what was said no longer names it; a new holder of its place never
// takes a stamp that is said silent. One that leaves is passed at once, and nothing is said of it.
#include "Queue.h"

namespace engine {

using namespace writeturn;

int WriteTurn::File::stampOf(long long u) const
{
    off_t at = 0;
    return heldElsewhere(handle(), stampByte(u, 0), kStamps, &at) ? int(at - stampByte(u, 0)) : -1;
}

bool WriteTurn::File::says(long long u, int stamp) const
{
    const auto it = said.find(u);
    return it != said.end() && it->second == stamp;
}

bool WriteTurn::File::saidSilent(long long u, int stamp) const
{
    return stamp >= 0 && (says(u, stamp) || lockedElsewhere(handle(), saidSilentByte(u, stamp)));
}

void WriteTurn::File::saySilent(long long u, int stamp)
{
    if (says(u, stamp)) return;
    unsay(u);
    if (lockNow(handle(), saidSilentByte(u, stamp), F_RDLCK)) said[u] = stamp;
}

void WriteTurn::File::unsay(long long u)
{
    const auto it = said.find(u);
    if (it == said.end()) return;
    unlockBytes(handle(), saidSilentByte(u, it->second));
    said.erase(it);
}

void WriteTurn::File::dropSayings()
{
    for (auto it = said.begin(); it != said.end();) {
        const bool stands = heldElsewhere(handle(), stampByte(it->first, it->second));
        if (!stands) unlockBytes(handle(), saidSilentByte(it->first, it->second));
        it = stands ? std::next(it) : said.erase(it);
    }
}

bool WriteTurn::File::leaves(long long u) const
{
    off_t at = 0;
    if (!heldElsewhere(handle(), beatByte(u, 0), 3, &at)) return !heldElsewhere(handle(), turnMarkByte(u));
    return at == leavingByte(u) || heldElsewhere(handle(), leavingByte(u));
}

bool WriteTurn::File::passes(long long u)
{
    if (leaves(u)) return true;
    const int stamp = stampOf(u);
    if (!saidSilent(u, stamp)) return false;
    saySilent(u, stamp);
    return true;
}

void WriteTurn::File::takeStamp()
{
    const int before = stamp;
    stamp = -1;
    for (int s = 0; s < kStamps && stamp < 0; ++s)
        if (s != before && !lockedElsewhere(handle(), saidSilentByte(ticket, s)) && lockNow(handle(), stampByte(ticket, s), F_WRLCK))
            stamp = s;
    if (before >= 0) unlockBytes(handle(), stampByte(ticket, before));
}

// Reads the one on place u: whether it is leaving, and otherwise whether it stands silent.
bool WriteTurn::Wait::silent(File& f, long long u, Clock::time_point now, bool& leaving)
{
    const int fd = f.handle();
    const bool b0 = heldElsewhere(fd, beatByte(u, 0)), b1 = heldElsewhere(fd, beatByte(u, 1));
    const bool turn = heldElsewhere(fd, turnMarkByte(u));
    leaving = (!b0 && !b1 && !turn) || heldElsewhere(fd, leavingByte(u));
    if (leaving) {
        f.seen.erase(u);
        f.unsay(u);
        return false;
    }
    const Seen shown{f.stampOf(u), (b0 ? 1 : 0) + (b1 ? 2 : 0), turn, now};
    auto [it, fresh] = f.seen.try_emplace(u, shown);
    Seen& s = it->second;
    // What it shows has changed since this waiter last looked: it answers, whatever is said of it.
    const bool moved = !fresh && !s.shows(shown);
    if (moved) f.unsay(u);
    // Only looks every tick watch it: looks further apart could find its beat on the same byte
    // time after time.
    if (moved || !watching) s = shown;
    if (turn) return false;
    const bool said = !moved && f.saidSilent(u, shown.stamp);
    if (!said && !over(s.since, silence, now)) return false;
    if (shown.stamp >= 0) f.saySilent(u, shown.stamp);
    return true;
}

std::optional<long long> WriteTurn::Wait::front(File& f, Clock::time_point now)
{
    // From its own place back to the first it keeps: the nearest that answers.
    for (long long upTo = f.ticket;;) {
        const long long u = lastHeldBetween(f.handle(), f.keptFrom, upTo);
        if (u < 0) return std::nullopt;
        upTo = u;
        bool leaving = false;
        if (silent(f, u, now, leaving)) {
            servedPast = true;
            continue;
        }
        if (!leaving) return u;
    }
}

void WriteTurn::Wait::beat()
{
    for (File* f : places) {
        const int fd = f->handle();
        // Said silent under its stamp while it stood still (or showing none), it answers under
        // another before it moves: what was said no longer names it.
        if (f->stamp < 0 || lockedElsewhere(fd, saidSilentByte(f->ticket, f->stamp))) f->takeStamp();
        const int next = 1 - f->beat;
        lockNow(fd, beatByte(f->ticket, next), F_WRLCK);
        reached(test_hooks::QueueStep::Beating);
        unlockBytes(fd, beatByte(f->ticket, f->beat));
        f->beat = next;
    }
}

} // namespace engine
