#pragma once
// The writers' queue's bytes in each database file, and the lock calls that read and take them.
//
// Everything lies past the bytes SQLite locks (the 512 from 1 GiB on) and those of the warehouse
// lock (from 1 GiB + 4096), well before the rows' (from 1 GiB + 65536), so that every system that
// carries SQLite's locks carries the queue's too.
#include <fcntl.h>
#include <sys/types.h>
#include <vector>

namespace engine::writeturn {

constexpr off_t kGiB = 0x40000000;
// SQLite's reserved byte, which a write transaction holds from its start to its end.
constexpr off_t kReservedByte = kGiB + 1;
// The turn itself, which programs of the version before take too; the head of the queue of the
// version before the tickets (never taken here); the door that lets arrivals take their tickets
// one at a time.
constexpr off_t kTurnByte = kGiB + 8192;
constexpr off_t kOldHeadByte = kGiB + 8193;
constexpr off_t kDoorByte = kGiB + 8194;
// Who holds the door: one of a few marks, held beside it; and, for each mark, the byte on which
// those that found its holder stopped at the door say so. A new holder takes a mark nobody says
// anything of, so what is said of one holder is never said of the next.
constexpr int kDoorMarks = 8;
constexpr off_t kDoorHolderBase = kGiB + 8200;
constexpr off_t kDoorPassedBase = kDoorHolderBase + kDoorMarks;

// The tickets: a ring of places, taken one after another round the ring. Each place has four
// bytes (the ticket, two for the beat, one held while its holder leaves); beside them, in tables
// of their own, the mark of a ticket whose turn has come, the bytes that keep a place from being
// taken again while a waiter that may have seen its holder still waits, the holder's stamp (one
// of a few, so that what is said of one holder is never said of the next), and the bytes on which
// those that found the holder silent say so, one for each stamp. All of it lies before the bytes
// the version before kept near the door (from 1 GiB + 16384), so that the two never take each
// other's bytes for their own.
constexpr long long kPlaces = 512;
constexpr int kStamps = 4;
constexpr off_t kPlaceBase = kGiB + 8448;
constexpr off_t kTurnMarkBase = kPlaceBase + 4 * kPlaces;
constexpr off_t kKeptBase = kTurnMarkBase + kPlaces;
constexpr off_t kStampBase = kKeptBase + kPlaces;
constexpr off_t kSaidSilentBase = kStampBase + kStamps * kPlaces;
static_assert(kSaidSilentBase + kStamps * kPlaces <= kGiB + 16384, "the queue ends before the version before's bytes");

inline off_t ticketByte(long long t) { return kPlaceBase + 4 * t; }
inline off_t beatByte(long long t, int phase) { return kPlaceBase + 4 * t + 1 + phase; }
inline off_t leavingByte(long long t) { return kPlaceBase + 4 * t + 3; }
inline off_t turnMarkByte(long long t) { return kTurnMarkBase + t; }
inline off_t keptByte(long long t) { return kKeptBase + t; }
inline off_t stampByte(long long t, int stamp) { return kStampBase + kStamps * t + stamp; }
inline off_t saidSilentByte(long long t, int stamp) { return kSaidSilentBase + kStamps * t + stamp; }
inline off_t doorHolderByte(int mark) { return kDoorHolderBase + mark; }
inline off_t doorPassedByte(int mark) { return kDoorPassedBase + mark; }

// The place before and after t round the ring.
inline long long before(long long t) { return (t + kPlaces - 1) % kPlaces; }
inline long long after(long long t) { return (t + 1) % kPlaces; }

// Takes (F_RDLCK, F_WRLCK) or lets go (F_UNLCK) of [at, at + len) at once, without waiting.
bool lockNow(int fd, off_t at, short type, off_t len = 1);
void unlockBytes(int fd, off_t at, off_t len = 1);
// Whether the last lock failed because another holds the bytes.
bool heldNow();
// Whether a lock of another description than this one stands on [at, at + len); where it does,
// the start of one of them.
bool heldElsewhere(int fd, off_t at, off_t len = 1, off_t* start = nullptr);

// The places whose ticket others hold, in order round the ring (from == to: the whole ring).
void placesHeld(int fd, long long from, long long to, std::vector<long long>& out);
// The last and the first place held in the stretch of the ring from `from` up to (not with) `to`,
// going round (from == to: none); -1 where none is.
long long lastHeldBetween(int fd, long long from, long long to);
long long firstHeldBetween(int fd, long long from, long long to);
// The stamp of one of a table of kStamps bytes per place that another holds, -1 where none.
int stampHeld(int fd, off_t base, long long t);

} // namespace engine::writeturn

namespace engine::writeturn {
// A test makes this process's system one that refuses offsets from 2^61 on, as some network
// shares do: the queue never asks for one.
void refuseFarOffsets(bool on);
} // namespace engine::writeturn
