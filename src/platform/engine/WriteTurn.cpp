// The writers' queue's public face: a change's wait from its arrival to its turns, the release,
// the reader's wait, the refusals' messages, and what benchmarks and tests read of it. The queue
// itself: writeturn/.
#include "WriteTurn.h"

#include "EngineTestAccess.h"
#include "Errors.h"
#include "writeturn/Queue.h"

#include <QFileInfo>
#include <QMutex>
#include <atomic>
#include <csignal>
#include <sched.h>

namespace engine {

using namespace writeturn;

namespace {

std::atomic<long long> turns{0}, waitedUs{0}, longestWaitUs{0}, heldUs{0};
std::atomic<bool> keepingSpans{false};
std::atomic<long long> turnNs{0};
QMutex spansMutex;
std::vector<WriteTurn::Span> keptSpans;

// What tests set of this process's queue (EngineTestAccess.h).
std::atomic<int> testWaitMs{0}, testLongestMs{0}, testSilenceMs{0};
std::atomic<int> testStopAt{-1}, testStopsLeft{0};
std::atomic<long long> fallbacks{0};

long long microseconds(Clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
}

long long nanosecondsOf(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// Stalled and NoAnswer report the write wait; any other refusal reports the longest wait. Seconds
// are printed with three significant digits: 3000 ms gives "3" and 2500 ms gives "2.5".
DbError refusal(Refusal r, const QString& path, int waitMs, int longestMs)
{
    const QString name = QFileInfo(path).fileName();
    const QString wait = QString::number(waitMs / 1000.0, 'g', 3);
    switch (r) {
    case Refusal::Stalled:
        return DbError(ErrorKind::Locked, QStringLiteral("A(z) %1 adatbázist egy másik felhasználó zárolta: egy mentése már "
                                                         "%2 másodperce tart. Próbálja újra később!")
                                              .arg(name, wait));
    case Refusal::NoAnswer:
        return DbError(ErrorKind::Locked, QStringLiteral("A(z) %1 adatbázisba egy másik munkaállomás menthetne, de már %2 "
                                                         "másodperce nem válaszol. Próbálja újra később!")
                                              .arg(name, wait));
    default:
        return DbError(ErrorKind::Locked, QStringLiteral("A(z) %1 adatbázisba most sokan mentenek: ez a mentés %2 másodperc alatt "
                                                         "sem került sorra. Próbálja újra később!")
                                              .arg(name, QString::number(longestMs / 1000.0, 'g', 3)));
    }
}

// A given wait of zero or more is used as it stands, zero included. A negative one falls to the
// test's setting if that is positive, else to the program's own: given -1 with no test setting
// yields kWriteWaitMs, 3000.
int ownWait(int given, const std::atomic<int>& set, int own)
{
    if (given >= 0) return given;
    const int t = set.load(std::memory_order_relaxed);
    return t > 0 ? t : own;
}

} // namespace

namespace writeturn {

// A positive test setting overrides the silence; zero or below gives kNoAnswerMs.
int silenceMs()
{
    const int s = testSilenceMs.load(std::memory_order_relaxed);
    return s > 0 ? s : kNoAnswerMs;
}

long long typicalTurnNs()
{
    return turnNs.load(std::memory_order_relaxed);
}

// Counts down only on the step asked for. On the n-th pass it clears the request and stops the
// whole process with SIGSTOP, so a test can hold it at exactly that point.
void reached(test_hooks::QueueStep step)
{
    if (testStopAt.load(std::memory_order_relaxed) != int(step) || --testStopsLeft != 0) return;
    testStopAt = -1;
    ::raise(SIGSTOP);
}

void fellBack()
{
    ++fallbacks;
}

} // namespace writeturn

WriteTurn::WriteTurn() = default;

WriteTurn::~WriteTurn()
{
    release();
}

// Linear search by path. Entries are never removed and are held by unique_ptr, so the pointers
// handed out stay valid while this object lives.
WriteTurn::File& WriteTurn::fileFor(const QString& path)
{
    for (const auto& f : files_)
        if (f->path == path) return *f;
    auto f = std::make_unique<File>();
    f->path = path;
    f->fd = std::make_unique<DatabaseFileDescriptor>(path);
    files_.push_back(std::move(f));
    return *files_.back();
}

// Sorting and removing duplicates puts doors in the same path order in every process, so arrivals
// stand in the same order in every file. Files that cannot be written (or, for a reader, opened)
// are dropped, so the result may be empty.
std::vector<WriteTurn::File*> WriteTurn::filesOf(const QStringList& paths, bool write)
{
    QStringList ordered = paths;
    ordered.sort();
    ordered.removeDuplicates();
    std::vector<File*> out;
    for (const QString& p : ordered) {
        File& f = fileFor(p);
        if (write ? f.writable() : f.open()) out.push_back(&f);
    }
    return out;
}

void WriteTurn::take(const QStringList& paths, int waitMs, int longestMs)
{
    // A turn still held from an earlier call is let go first; it would otherwise block this wait.
    release();
    waitMs = ownWait(waitMs, testWaitMs, kWriteWaitMs);
    longestMs = ownWait(longestMs, testLongestMs, kLongestWriteWaitMs);
    const std::vector<File*> wanted = filesOf(paths, true);
    Wait wait(waitMs, longestMs);
    Refusal r = wait.join(wanted);
    // After joining, it alternates between waiting in line and trying all turns at once until
    // turns() no longer asks for another round or a refusal comes.
    for (bool again = true; r == Refusal::None && again;) {
        r = wait.waitInLine();
        if (r == Refusal::None) r = wait.turns(wanted, again);
    }
    if (r != Refusal::None) {
        // Leaving follows the same order as release(): say leaving, drop turns, drop places. This
        // is so nobody behind ever sees a ticket with neither a turn nor a leaving mark while it
        // still stands.
        for (File* f : wanted) f->sayLeaving();
        for (File* f : wanted) f->letGoTurn();
        for (File* f : wanted) f->letGoPlace();
        throw refusal(r, (wait.refusedIn ? wait.refusedIn : wanted.front())->path, waitMs, longestMs);
    }

    held_ = wanted;
    heldSince_ = Clock::now();
    arrived_ = wait.arrived.value_or(wait.start);
    const long long waited = microseconds(heldSince_ - wait.start);
    ++turns;
    waitedUs += waited;
    long long longest = longestWaitUs.load();
    // A running maximum: on failure compare_exchange_weak reloads `longest`, and the loop ends
    // once another thread has stored a larger wait.
    while (waited > longest && !longestWaitUs.compare_exchange_weak(longest, waited)) {}
}

WriteTurn::Between WriteTurn::waitBetween(const QStringList& paths, int waitMs, int longestMs)
{
    // This connection holds the turn itself, so there is no writer to wait for.
    if (held()) return Between::Free;
    // A reader waits for the writer whose turn it is, not behind the whole queue: it is woken with
    // the next writer, and reads while that one is still at its work.
    const std::vector<File*> wanted = filesOf(paths, false);
    // Every file's current turn must end; the first refusal ends the whole wait.
    Wait wait(ownWait(waitMs, testWaitMs, kWriteWaitMs), ownWait(longestMs, testLongestMs, kLongestWriteWaitMs));
    for (File* f : wanted)
        if (wait.turnEnds(*f) != Refusal::None) return Between::Refused;
    return wait.waited() ? Between::Waited : Between::Free;
}

void WriteTurn::release()
{
    if (held_.empty()) return;
    // Taken before letting go, so the hold time excludes the release work and the yield.
    const Clock::time_point now = Clock::now();
    for (File* f : held_) f->sayLeaving();
    for (File* f : held_) f->letGoTurn();
    reached(test_hooks::QueueStep::TurnsLetGo);
    for (File* f : held_) f->letGoPlace();
    held_.clear();
    // The system often wakes the next writer on this processor: it goes first.
    if (processorFree()) ::sched_yield();
    heldUs += microseconds(now - heldSince_);
    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - heldSince_).count();
    const long long smoothed = turnNs.load(std::memory_order_relaxed);
    // Moving average with weight 1/8, seeded by the first hold: smoothed 8000 ns and a new hold of
    // 16000 ns give 9000 ns.
    turnNs.store(smoothed == 0 ? ns : smoothed + (ns - smoothed) / 8, std::memory_order_relaxed);
    if (keepingSpans) {
        QMutexLocker lock(&spansMutex);
        keptSpans.push_back(Span{nanosecondsOf(arrived_), nanosecondsOf(heldSince_), nanosecondsOf(now)});
    }
}

WriteTurn::Times WriteTurn::times()
{
    return Times{turns.load(), waitedUs.load(), longestWaitUs.load(), heldUs.load()};
}

void WriteTurn::keepSpans()
{
    keepingSpans = true;
}

std::vector<WriteTurn::Span> WriteTurn::spans()
{
    // The copy is made under the lock, so release() may append meanwhile.
    QMutexLocker lock(&spansMutex);
    return keptSpans;
}

namespace test_hooks {

// Zero or below restores the program's own values through ownWait() and silenceMs().
void setQueueWaits(int waitMs, int longestMs, int silenceMs)
{
    testWaitMs = waitMs;
    testLongestMs = longestMs;
    testSilenceMs = silenceMs;
}

void stopAt(QueueStep step, int n)
{
    // The count is set before the step, so reached() never matches the new step with an old count.
    testStopsLeft = n;
    testStopAt = int(step);
}

long long queueFallbacks()
{
    return fallbacks.load();
}

} // namespace test_hooks

} // namespace engine
