// The judgement of silence: a waiter beats every tick while it waits, moving from one beat byte
// of its ticket to the other. One whose beat stands still for a silence (a stopped program, a
// suspended laptop) does not keep those behind it waiting: they serve past it, and say so on the
// byte of its stamp, so that one arriving later serves past it at once. Once it goes on it beats
// again and, finding itself said silent, takes another stamp: what was said of it no longer
// names it, and a new holder of its place never takes a stamp that is said silent.
#include "Queue.h"

namespace engine {

using namespace writeturn;

bool WriteTurn::File::says(long long u, int stamp) const
{
    const auto it = said.find(u);
    return it != said.end() && it->second == stamp;
}

bool WriteTurn::File::saidSilent(long long u) const
{
    const int stamp = stampHeld(handle(), kStampBase, u);
    return stamp >= 0 && (says(u, stamp) || heldElsewhere(handle(), saidSilentByte(u, stamp)));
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

// Reads the one on place u: whether it is leaving (it says so, or shows neither a beat nor a
// turn), and otherwise whether it stands silent.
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
    // Which of its beat bytes it holds (1, 2, or 3 between the two moves of a beat, where a
    // waiter stopped right there stays); 0: none, as one holding its turn.
    const int beat = (b0 ? 1 : 0) + (b1 ? 2 : 0);
    auto [it, fresh] = f.seen.try_emplace(u);
    Seen& s = it->second;
    if (fresh) {
        s.since = s.beatSince = now;
        s.stamp = stampHeld(fd, kStampBase, u);
        s.saidSilent = !turn && beat > 0 && s.stamp >= 0 && (f.says(u, s.stamp) || heldElsewhere(fd, saidSilentByte(u, s.stamp)));
        if (!s.saidSilent) f.unsay(u);
    } else if (beat != s.beat || turn != s.turn) {
        // It answers: whoever held it for silent was wrong or is out of date.
        if (beat != s.beat) s.beatSince = now;
        s.since = now;
        s.saidSilent = false;
        f.unsay(u);
    }
    s.beat = beat;
    s.turn = turn;
    const bool isSilent = !turn && (s.saidSilent || over(s.since, silence, now));
    if (isSilent && s.beat > 0) {
        // Said under the stamp it shows now: one that went on meanwhile shows another.
        const int stamp = stampHeld(fd, kStampBase, u);
        if (stamp >= 0) f.saySilent(u, stamp);
    }
    return isSilent;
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
        const int next = 1 - f->beat;
        lockNow(fd, beatByte(f->ticket, next), F_WRLCK);
        reached(test_hooks::QueueStep::Beating);
        unlockBytes(fd, beatByte(f->ticket, f->beat));
        f->beat = next;
        // Held for silent while it stood still, it answers again under another stamp.
        if (f->stamp < 0 || !heldElsewhere(fd, saidSilentByte(f->ticket, f->stamp))) continue;
        for (int s = 0; s < kStamps; ++s)
            if (s != f->stamp && !heldElsewhere(fd, saidSilentByte(f->ticket, s)) && lockNow(fd, stampByte(f->ticket, s), F_WRLCK)) {
                unlockBytes(fd, stampByte(f->ticket, f->stamp));
                f->stamp = s;
                break;
            }
    }
}

} // namespace engine
