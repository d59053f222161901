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
// anything of, so what is said of one holder is never said of the next; it draws it at random,
// so that one waiting at the door tells holders that follow one another apart.
constexpr int kDoorMarks = 32;
constexpr off_t kDoorHolderBase = kGiB + 8200;
constexpr off_t kDoorPassedBase = kDoorHolderBase + kDoorMarks;
// Held shared by those that found the queue full and wait for a place: one arriving meanwhile
// where the queue is nearly full waits for a place too, so that those waiting are not kept out for
// ever by others that come and go.
constexpr off_t kWaitingForPlaceByte = kDoorPassedBase + kDoorMarks;

// The tickets: a ring of places, taken one after another round the ring. Those that answer stand
// within half the ring, so that from any one of them the first and the last are found: a writer
// takes a place only where the queue stays so, and otherwise waits for one. Each place has four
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
static_assert(kWaitingForPlaceByte < kPlaceBase, "the door's bytes end before the places");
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
// How many places lie from `from` up to (not with) `to`, going round.
inline long long stretch(long long from, long long to) { return (to - from + kPlaces) % kPlaces; }

// Takes (F_RDLCK, F_WRLCK) or lets go (F_UNLCK) of [at, at + len) at once, without waiting.
bool lockNow(int fd, off_t at, short type, off_t len = 1);
void unlockBytes(int fd, off_t at, off_t len = 1);
// Whether the last lock failed because another holds the bytes.
bool heldNow();
// Whether another description than this one holds a byte of [at, at + len) for itself (a
// ticket, a beat, a stamp, a turn); where it does, the start of one of them. A byte another only
// reads (one that waited on a ticket and has not let go of it yet, stopped there) is held by
// nobody: it marks no place of the queue.
bool heldElsewhere(int fd, off_t at, off_t len = 1, off_t* start = nullptr);
// Whether another description has any lock on [at, at + len), read locks included (what is said
// or kept, a place nobody can take).
bool lockedElsewhere(int fd, off_t at, off_t len = 1);

// The places whose ticket others hold, in order round the ring (from == to: the whole ring).
void placesHeld(int fd, long long from, long long to, std::vector<long long>& out);
// The last and the first place held in the stretch of the ring from `from` up to (not with) `to`,
// going round (from == to: none); -1 where none is.
long long lastHeldBetween(int fd, long long from, long long to);
long long firstHeldBetween(int fd, long long from, long long to);

} // namespace engine::writeturn
