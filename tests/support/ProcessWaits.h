#pragma once
// What a test's own threads and the peer processes it started are doing with a file's locks, read
// from /proc one process at a time: whether a thread sleeps in a blocking lock call on the file,
// which locks a descriptor holds, whether a process stands stopped. Never from the lock table of
// the whole machine that /proc shows as well: the system takes its lock over every file lock of
// the machine while that is read, and every lock call of every process waits meanwhile.
#include <QByteArrayList>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <compare>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace process_waits {

// Often enough that a step of a test is seen at once, seldom enough to leave the processor and
// the files' locks to those the test watches.
constexpr int kPollMs = 3;

// Waits until the state holds, looking every few milliseconds; false where it does not within the
// time. The waits of a test are for states, never for a time that stands for one.
inline bool waitUntil(const std::function<bool()>& state, int withinMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (state()) return true;
        if (clock.elapsed() > withinMs) return false;
        QThread::msleep(kPollMs);
    }
}

inline QByteArray readProc(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The process's state letter ('R', 'S', 'T' stopped, 'Z' ended but not yet reaped), 0 where it
// is gone.
inline char processState(qint64 pid)
{
    const QByteArray line = readProc(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.size() > close + 2 ? line[close + 2] : 0;
}

// How long the process's main thread has run so far, in nanoseconds; -1 where it is gone.
inline long long ranNs(qint64 pid)
{
    const QByteArray line = readProc(QStringLiteral("/proc/%1/schedstat").arg(pid));
    return line.isEmpty() ? -1 : line.left(line.indexOf(' ')).toLongLong();
}

// Waits until the process stands stopped (by a signal, or by itself at a step of the queue).
inline bool stoppedNow(qint64 pid)
{
    return waitUntil([pid] { return processState(pid) == 'T'; });
}

// This process and the processes its threads started: the test's own workstations.
inline std::vector<qint64> testProcesses()
{
    std::vector<qint64> pids{::getpid()};
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QByteArray& child : readProc(tasks.filePath(tid + QStringLiteral("/children"))).simplified().split(' '))
            if (!child.isEmpty()) pids.push_back(child.toLongLong());
    return pids;
}

// A descriptor of a process.
struct Descriptor {
    qint64 pid;
    int fd;
    auto operator<=>(const Descriptor&) const = default;
};

// Whether the descriptor is open on the file the path names (the same file, by device and inode).
inline bool openOn(const Descriptor& d, const struct stat& file)
{
    struct stat st {};
    return ::stat(QFile::encodeName(QStringLiteral("/proc/%1/fd/%2").arg(d.pid).arg(d.fd)).constData(), &st) == 0 &&
           st.st_dev == file.st_dev && st.st_ino == file.st_ino;
}

// The descriptors through which threads of these processes sleep now in a blocking lock call on
// the file, one a thread: /proc shows a sleeping thread's system call with its arguments (fcntl,
// its descriptor, and the command F_OFD_SETLKW or F_SETLKW).
inline std::vector<Descriptor> sleepersOn(const QString& path, const std::vector<qint64>& pids = testProcesses())
{
    std::vector<Descriptor> out;
    struct stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0) return out;
    for (const qint64 pid : pids) {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QByteArrayList call = readProc(tasks.filePath(tid + QStringLiteral("/syscall"))).simplified().split(' ');
            if (call.size() < 3 || call[0].toLong() != SYS_fcntl) continue;
            const long command = call[2].toLong(nullptr, 0);
            if (command != F_OFD_SETLKW && command != F_SETLKW) continue;
            const Descriptor d{pid, int(call[1].toLong(nullptr, 0))};
            if (openOn(d, file)) out.push_back(d);
        }
    }
    return out;
}

// Waits until at least n threads of the test's processes sleep in a blocking lock call on the
// file, and gives their descriptors; none where they do not within the time.
inline std::vector<Descriptor> asleepOn(const QString& path, int n, const std::vector<qint64>& pids = {})
{
    std::vector<Descriptor> found;
    if (!waitUntil([&] { return int((found = sleepersOn(path, pids.empty() ? testProcesses() : pids)).size()) >= n; })) found.clear();
    return found;
}

inline bool blockedOn(const QString& path, int n)
{
    return !asleepOn(path, n).empty();
}

// The byte-range locks the descriptor holds, as its process's fdinfo shows them (without their
// running number).
inline QByteArrayList locksOf(const Descriptor& d)
{
    QByteArrayList out;
    for (const QByteArray& line : readProc(QStringLiteral("/proc/%1/fdinfo/%2").arg(d.pid).arg(d.fd)).split('\n'))
        if (line.startsWith("lock:")) out << line.simplified().split(' ').mid(2).join(' ');
    return out;
}

// Whether each waiter, by the descriptor it sleeps on, has answered twice since the watch began:
// a waiter moves its beat each time it wakes to look at those in front of it, so one whose locks
// moved twice has looked again at least once since. Moves before `afterMs` on the watch's clock
// do not count: one that moves after them has answered through that span.
class Answers {
public:
    explicit Answers(std::vector<Descriptor> waiters, int afterMs = 0) : waiters_(std::move(waiters)), afterMs_(afterMs)
    {
        clock_.start();
        for (const Descriptor& d : waiters_) last_[d] = locksOf(d);
    }
    // One look at their locks: true once each has answered twice.
    bool seen()
    {
        bool all = true;
        for (const Descriptor& d : waiters_) {
            QByteArrayList now = locksOf(d);
            if (now != last_[d] && clock_.elapsed() > afterMs_) ++moves_[d];
            last_[d] = std::move(now);
            all = all && moves_[d] >= 2;
        }
        return all;
    }

private:
    std::vector<Descriptor> waiters_;
    int afterMs_;
    QElapsedTimer clock_;
    std::map<Descriptor, QByteArrayList> last_;
    std::map<Descriptor, int> moves_;
};

// Waits until each waiter has answered twice, after the span where one is given.
inline bool answered(const std::vector<Descriptor>& waiters, int afterMs = 0)
{
    Answers a(waiters, afterMs);
    return waitUntil([&] { return a.seen(); }, afterMs + 30000);
}

} // namespace process_waits
