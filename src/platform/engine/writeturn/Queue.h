#pragma once
// What one writer keeps of its place in each file's queue, and what one wait in the queues goes
// through: arrival (Arrival.cpp), the judgement of silence (Silence.cpp), waiting for the turn
// (Waiting.cpp), the reader's wait (Reader.cpp). The bytes: Bytes.h; the beat's timer: Beat.h.
#include "Beat.h"
#include "Bytes.h"
#include "EngineTestAccess.h"
#include "WarehouseLock.h"
#include "WriteTurn.h"

#include <QString>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

namespace writeturn {

using Clock = std::chrono::steady_clock;

enum class Refusal { None, Stalled, NoAnswer, TooLong };

// The silence after which a waiter is served past (a test may set its own).
int silenceMs();
// How long this process's turns last, smoothed; 0 before its first.
long long typicalTurnNs();
// A test that stops this process at a step of the queue, as a machine suspended there.
void reached(test_hooks::QueueStep step);
// A writer found no place in a file's queue (tests count them).
void fellBack();

inline bool over(Clock::time_point since, int ms, Clock::time_point now)
{
    return now - since >= std::chrono::milliseconds(ms);
}

// What a waiter saw of one that stands in front of it.
struct Seen {
    int stamp = -1;               // its holder's stamp when first seen, -1 where it shows none
    int beat = -1;                // the beat byte it holds, -1 while it holds both or none
    bool turn = false;            // it marks that its turn has come
    bool saidSilent = false;      // others said it silent under its stamp when first seen
    Clock::time_point since;      // when it last showed that it answers
    Clock::time_point beatSince;  // when its beat last moved
};

} // namespace writeturn

struct WriteTurn::File {
    QString path;
    std::unique_ptr<DatabaseFileDescriptor> fd;
    // This writer's place while it has one: the ticket, the stretch of the ring in front of it
    // that it keeps from being taken again while it waits (from keptFrom up to its ticket), its
    // stamp and its beat; whether it holds the turn.
    long long ticket = -1;
    long long keptFrom = -1;
    int stamp = -1;
    int beat = 0;
    bool turn = false;
    long long lastTicket = -1;   // where its last ticket lay: the next one is looked for after it
    // The mark it holds beside the door while it holds the door; the mark of a door holder it
    // found stopped there and says so of (kept until it finds that door free).
    int doorMark = -1;
    int saysDoorPassed = -1;
    // Those in front it has looked at during this wait, by place.
    std::map<long long, writeturn::Seen> seen;
    // Those it said silent, each by place and stamp, on which the saying is held; kept after its
    // turn until it finds them gone or answering: a new holder of the place never takes a stamp
    // that is said silent, and one that goes on leaves the stamp said of it.
    std::map<long long, int> said;

    bool open() const { return fd && fd->fd() >= 0; }
    bool writable() const { return open() && fd->writable(); }
    int handle() const { return fd->fd(); }

    // Holds the door's mark beside the door, one nobody says anything of; lets go of both.
    void markDoor();
    void openDoor();
    bool says(long long u, int stamp) const;
    // Whether the one on place u is said silent (by this writer or another) under the stamp it shows.
    bool saidSilent(long long u) const;
    void saySilent(long long u, int stamp);
    void unsay(long long u);
    // Says that it leaves, then lets go of the turn (first, in every file), then of its place.
    void leaving();
    void letGoTurn();
    void letGoPlace();
};

// One wait in the files' queues, from the arrival to the turn (or, for a reader, to the end of
// the turn of the writer whose turn it is).
struct WriteTurn::Wait {
    int waitMs, longestMs;
    int silence = writeturn::silenceMs();
    writeturn::Clock::time_point start = writeturn::Clock::now();
    std::optional<writeturn::Clock::time_point> arrived;   // when it took its tickets
    std::vector<File*> places;                             // the files where it holds a ticket
    std::optional<writeturn::Interruptible> timer;         // started by the first wait that blocks
    File* refusedIn = nullptr;
    bool servedPast = false;   // it served past one in front that stood silent
    // What moved last in front: the one it waits for and whether that one had its turn.
    std::tuple<File*, long long, bool> lastFront{nullptr, -1, false};
    writeturn::Clock::time_point moved = writeturn::Clock::now();

    Wait(int w, int l) : waitMs(w), longestMs(l) {}
    bool waited() const { return timer.has_value(); }
    writeturn::Got block(int fd, off_t at, short type) { return writeturn::block(fd, at, type, timer); }

    // Arrival.cpp: behind the doors of all the files, a ticket in each.
    writeturn::Refusal join(const std::vector<File*>& files);
    writeturn::Refusal passDoors(const std::vector<File*>& files, std::vector<File*>& behind);
    static bool takeTicket(File& f);

    // Silence.cpp: the one in front in a file that answers, and this waiter's own beat.
    std::optional<long long> front(File& f, writeturn::Clock::time_point now);
    bool silent(File& f, long long u, writeturn::Clock::time_point now, bool& leaving);
    void beat();

    // Waiting.cpp: until nobody that answers stands in front, then the turns of all the files.
    writeturn::Refusal waitInLine();
    writeturn::Refusal turns(const std::vector<File*>& files, bool& again);
    void markTurns(bool on);
    writeturn::Refusal whileCommitted(File& f, off_t at, short type, bool& granted);

    // Reader.cpp: until the writer whose turn it is lets go.
    writeturn::Refusal turnEnds(File& f);
};

} // namespace engine
