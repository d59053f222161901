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

// What a waiter saw of one that stands in front of it: what it shows (its holder's stamp, -1 where
// it shows none; the beat bytes it holds, 1, 2, or 3 between the two moves of a beat; whether its
// turn has come), and since when it has been watched showing that.
struct Seen {
    int stamp = -1;
    int beat = 0;
    bool turn = false;
    Clock::time_point since;
    bool shows(const Seen& o) const { return stamp == o.stamp && beat == o.beat && turn == o.turn; }
};

// Where a writer arriving in a file stands: on a place of its own, nowhere yet because the queue
// is full (it waits for a place), or nowhere at all (no queue here: SQLite's own wait decides).
enum class Placed { Taken, Full, None };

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
    // found stopped there, or found said so, and says so of (until it finds that door free or
    // held under another mark).
    int doorMark = -1;
    int saysDoorPassed = -1;
    // Whether it found the queue full and says that it waits for a place.
    bool waitsForPlace = false;
    // Those in front it has looked at during this wait, by place.
    std::map<long long, writeturn::Seen> seen;
    // Those it found silent, or found said so, each by place and stamp, on which it says so; kept
    // after its turn until it finds them gone or answering under another stamp, or its
    // connection closes: a new holder of the place never takes a stamp that is said silent, and
    // one that goes on leaves the stamp said of it.
    std::map<long long, int> said;

    bool open() const { return fd && fd->fd() >= 0; }
    bool writable() const { return open() && fd->writable(); }
    int handle() const { return fd->fd(); }

    // Holds the door's mark beside the door, one nobody (itself included) says anything of; lets
    // go of both.
    void markDoor();
    void openDoor();
    // Whether anybody, this writer included, says that the holder of the door's mark stopped
    // there; says so, and keeps saying it (-1: says nothing).
    bool doorPassedSaid(int mark) const;
    void sayDoorPassed(int mark);
    // The stamp the one on place u shows, -1 where it shows none; whether it is said silent under
    // that stamp (by this writer or another).
    int stampOf(long long u) const;
    bool saidSilent(long long u, int stamp) const;
    bool says(long long u, int stamp) const;
    void saySilent(long long u, int stamp);
    void unsay(long long u);
    // What it said of those gone, or answering again under another stamp, is no longer said.
    void dropSayings();
    // Whether the one on place u shows that it leaves: it says so, or holds neither a beat nor a turn.
    bool leaves(long long u) const;
    // Whether nobody need wait for the one on place u, nor sleep on its ticket, nor take it for an
    // end of the queue: it leaves, or it is said silent under the stamp it shows, and then this
    // writer says so too, so that what was said outlives whoever said it first.
    bool passes(long long u);
    // Its own stamp: one nobody says anything of, or none where every one is said.
    void takeStamp();
    // Says that it leaves, then lets go of the turn (first, in every file), then of its place.
    void sayLeaving();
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
    bool watching = false;     // next in line at its last look: its looks count towards a silence
    // What moved last in front: the one it waits for and whether that one had its turn.
    std::tuple<File*, long long, bool> lastFront{nullptr, -1, false};
    writeturn::Clock::time_point moved = writeturn::Clock::now();

    Wait(int w, int l) : waitMs(w), longestMs(l) {}
    bool waited() const { return timer.has_value(); }
    // A wait for one byte; a test may stop this process once a ticket it read is let go to it.
    writeturn::Got block(int fd, off_t at, short type, long tickNs = writeturn::kTickNs)
    {
        const writeturn::Got got = writeturn::block(fd, at, type, timer, tickNs);
        if (got == writeturn::Got::Granted && type == F_RDLCK) writeturn::reached(test_hooks::QueueStep::Woken);
        return got;
    }

    // Arrival.cpp: behind the doors of all the files, a place in each, or a wait for places.
    writeturn::Refusal join(const std::vector<File*>& files);
    writeturn::Refusal passDoors(const std::vector<File*>& files, std::vector<File*>& behind);
    writeturn::Placed takeTicket(File& f);

    // Silence.cpp: the one in front in a file that answers, and this waiter's own beat.
    std::optional<long long> front(File& f, writeturn::Clock::time_point now);
    bool silent(File& f, long long u, writeturn::Clock::time_point now, bool& leaving);
    void beat();

    // Waiting.cpp: until nobody that answers stands in front, then the turns of all the files.
    writeturn::Refusal waitInLine();
    writeturn::Refusal turns(const std::vector<File*>& files, bool& again);
    void markTurns(bool on);
    writeturn::Refusal whileCommitted(File& f, off_t at, short type, bool& granted, off_t whileHeld = -1);

    // Reader.cpp: until the writer whose turn it is lets go.
    writeturn::Refusal turnEnds(File& f);
};

} // namespace engine
