// The reader's wait: a reader that writers' back-to-back commits keep from reading waits until
// the writer whose turn it is lets go, on the lock of that writer's ticket (which the writer
// behind it waits on too, so that neither keeps the other waiting), or, where that writer stops
// with its ticket still held, until it no longer marks its turn; and reads before the next writer
// commits. Where the turn is held outside the queue (a program of the version before), on
// the turn itself. Beside it, what tests read of a queue: how many stand in it without their turn.
#include "Queue.h"

namespace engine {

using namespace writeturn;

Refusal WriteTurn::Wait::turnEnds(File& f)
{
    const int fd = f.handle();
    if (!heldElsewhere(fd, kTurnByte)) return Refusal::None;
    off_t at = kTurnByte;
    off_t mark = -1;
    if (heldElsewhere(fd, kTurnMarkBase, kPlaces, &mark)) at = ticketByte(mark - kTurnMarkBase);
    // The turn ends where that writer lets go of its mark, though it may stop before its ticket.
    bool granted = false;
    const Refusal r = whileCommitted(f, at, F_RDLCK, granted, mark);
    if (granted) unlockBytes(fd, at);
    return r;
}

int WriteTurn::waiting(const QString& path)
{
    DatabaseFileDescriptor d(path);
    if (d.fd() < 0) return 0;
    std::vector<long long> held;
    placesHeld(d.fd(), 0, 0, held);
    return int(std::count_if(held.begin(), held.end(), [&](long long t) { return !heldElsewhere(d.fd(), turnMarkByte(t)); }));
}

} // namespace engine
