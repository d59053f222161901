#include "Bytes.h"

#include "ByteLock.h"

#include <algorithm>
#include <cerrno>

namespace engine::writeturn {

namespace {

// Whether a lock of another description stands in the way of one of this type on the bytes: a
// read lock meets only others' write locks, a write lock any.
bool conflict(int fd, off_t at, off_t len, short type, off_t* start)
{
    struct flock fl = byteAt(at, type);
    fl.l_len = len;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK) return false;
    if (start) *start = fl.l_start;
    return true;
}

} // namespace

bool lockNow(int fd, off_t at, short type, off_t len)
{
    struct flock fl = byteAt(at, type);
    fl.l_len = len;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

void unlockBytes(int fd, off_t at, off_t len)
{
    lockNow(fd, at, F_UNLCK, len);
}

bool heldNow()
{
    return errno == EAGAIN || errno == EACCES;
}

bool heldElsewhere(int fd, off_t at, off_t len, off_t* start)
{
    return conflict(fd, at, len, F_RDLCK, start);
}

bool lockedElsewhere(int fd, off_t at, off_t len)
{
    return conflict(fd, at, len, F_WRLCK, nullptr);
}

namespace {

// The places of [lo, hi) (not going round) that another holds a ticket of, in order.
void heldIn(int fd, long long lo, long long hi, std::vector<long long>& out)
{
    if (lo >= hi) return;
    off_t at = 0;
    if (!heldElsewhere(fd, ticketByte(lo), ticketByte(hi) - ticketByte(lo), &at)) return;
    const long long t = std::clamp<long long>((at - kPlaceBase) / 4, lo, hi - 1);
    heldIn(fd, lo, t, out);
    out.push_back(t);
    heldIn(fd, t + 1, hi, out);
}

// Whether another holds a ticket of the places from + [i, j) round the ring.
bool heldAround(int fd, long long from, long long i, long long j)
{
    if (i >= j) return false;
    const long long a = (from + i) % kPlaces, n = j - i;
    if (a + n <= kPlaces) return heldElsewhere(fd, ticketByte(a), 4 * n);
    return heldElsewhere(fd, ticketByte(a), 4 * (kPlaces - a)) || heldElsewhere(fd, ticketByte(0), 4 * (a + n - kPlaces));
}

// Asks about stretches that double in length from the end it starts at, then halves the stretch
// where one is held: a few questions, however many stand in the queue (each question walks every
// lock of the file).
long long nearestHeld(int fd, long long from, long long to, bool fromTheEnd)
{
    const long long n = stretch(from, to);
    // Whether another holds one of the places [i, j), counted from the end searched from.
    const auto held = [&](long long i, long long j) { return fromTheEnd ? heldAround(fd, from, n - j, n - i) : heldAround(fd, from, i, j); };
    for (long long lo = 0, w = 1; lo < n; w *= 2) {
        long long hi = std::min(n, lo + w);
        if (held(lo, hi)) {
            while (hi - lo > 1) {
                const long long mid = (lo + hi) / 2;
                if (held(lo, mid))
                    hi = mid;
                else
                    lo = mid;
            }
            return (from + (fromTheEnd ? n - 1 - lo : lo)) % kPlaces;
        }
        lo = hi;
    }
    return -1;
}

} // namespace

void placesHeld(int fd, long long from, long long to, std::vector<long long>& out)
{
    if (from < to) return heldIn(fd, from, to, out);
    heldIn(fd, from, kPlaces, out);
    heldIn(fd, 0, to, out);
}

long long lastHeldBetween(int fd, long long from, long long to)
{
    return nearestHeld(fd, from, to, true);
}

long long firstHeldBetween(int fd, long long from, long long to)
{
    return nearestHeld(fd, from, to, false);
}

} // namespace engine::writeturn
