#include "LockFile.h"

#include "Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QElapsedTimer>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace engine {

namespace {
constexpr unsigned long long kOpenMarkByte = 0;
constexpr unsigned long long kRowBase = 1024;
constexpr unsigned long long kRowRange = 1ULL << 60;

bool setLock(int fd, unsigned long long offset, short type, bool wait)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = 1;
    fl.l_pid = 0;
    return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0;
}

// Whether a lock of another open file description keeps a write lock off the byte; asked
// without taking one. A lock of fd's own description never conflicts with itself.
bool heldByAnother(int fd, unsigned long long offset)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}
} // namespace

// Workstations that share the warehouse folder may run under different user accounts: a new lock
// file gets its mode set explicitly, so that the umask of whoever happened to create it does not keep the
// others from locking rows in it. A lock file that exists but cannot be written is reported
// by name: it is not another user's lock.
int openLockFile(const QString& path, bool create)
{
    const QByteArray p = QFile::encodeName(path);
    int fd = create ? ::open(p.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666) : -1;
    if (fd >= 0) {
        ::fchmod(fd, 0666);
        return fd;
    }
    if (!create || errno == EEXIST) fd = ::open(p.constData(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) return fd;
    const int err = errno;
    // A folder where no lock file can be made at all (read-only media) has nobody to coordinate
    // with; a lock file that is there but not writable for this account blocks every edit.
    if (QFileInfo::exists(path) && (err == EACCES || err == EPERM || err == EROFS))
        throw DbError(ErrorKind::Io,
                      QStringLiteral("A(z) %1 zárolási fájl nem írható ezzel a felhasználóval (%2). "
                                     "A raktár mappáját használó minden felhasználónak írnia kell a zárolási fájlokat.")
                          .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(err))));
    return -1;
}

QString LockFile::lockPathFor(const QString& dbPath)
{
    const QFileInfo fi(dbPath);
    return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".ldb");
}

LockFile::LockFile(const QString& dbPath)
{
    fd_ = openLockFile(lockPathFor(dbPath));
    // Every connection marks the file as open, so that maintenance can tell it is in use.
    if (fd_ >= 0) setLock(fd_, kOpenMarkByte, F_RDLCK, false);
}

LockFile::~LockFile()
{
    if (fd_ >= 0) ::close(fd_);   // drops every lock of this description
}

bool LockFile::inUse(const QString& dbPath)
{
    const QString lp = lockPathFor(dbPath);
    if (!QFileInfo::exists(lp)) return false;
    // Asked without taking a lock, so that a lock file this account cannot write still tells.
    const QByteArray p = QFile::encodeName(lp);
    const int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = heldByAnother(fd, kOpenMarkByte);
    ::close(fd);
    return held;
}

unsigned long long LockFile::keyFor(const QString& table, long long rowid)
{
    // FNV-1a over the folded table name and the row id.
    unsigned long long h = 1469598103934665603ULL;
    const QByteArray t = table.toCaseFolded().toUtf8();
    for (char c : t) { h ^= static_cast<unsigned char>(c); h *= 1099511628211ULL; }
    for (int i = 0; i < 8; ++i) { h ^= (static_cast<unsigned long long>(rowid) >> (8 * i)) & 0xFF; h *= 1099511628211ULL; }
    return kRowBase + h % kRowRange;
}

bool LockFile::tryLockByte(unsigned long long offset, bool exclusive)
{
    if (fd_ < 0) return true;   // no lock file (read-only folder): nothing to coordinate with
    return setLock(fd_, offset, exclusive ? F_WRLCK : F_RDLCK, false);
}

void LockFile::unlockByte(unsigned long long offset)
{
    if (fd_ >= 0) setLock(fd_, offset, F_UNLCK, false);
}

bool LockFile::lockRow(const QString& table, long long rowid, const void* owner, int waitMs)
{
    const unsigned long long key = keyFor(table, rowid);
    auto it = held_.find(key);
    if (it != held_.end()) {
        if (it->second.owner != owner) return false;
        ++it->second.count;
        return true;
    }
    QElapsedTimer timer;
    timer.start();
    while (!tryLockByte(key, true)) {
        if (timer.elapsed() >= waitMs) return false;
        QThread::msleep(25);
    }
    held_.emplace(key, Held{owner, 1});
    return true;
}

void LockFile::unlockRow(const QString& table, long long rowid, const void* owner)
{
    const unsigned long long key = keyFor(table, rowid);
    auto it = held_.find(key);
    if (it == held_.end() || it->second.owner != owner) return;
    if (--it->second.count > 0) return;
    held_.erase(it);
    unlockByte(key);
}

bool LockFile::byteHeldElsewhere(unsigned long long offset) const
{
    return fd_ >= 0 && heldByAnother(fd_, offset);
}

bool LockFile::isHeldElsewhere(const QString& table, long long rowid, const void* owner, int waitMs) const
{
    const unsigned long long key = keyFor(table, rowid);
    const auto it = held_.find(key);
    if (it != held_.end()) return it->second.owner != owner;
    QElapsedTimer timer;
    timer.start();
    while (byteHeldElsewhere(key)) {
        if (timer.elapsed() >= waitMs) return true;
        QThread::msleep(25);
    }
    return false;
}

bool LockFile::isLockedHere(const QString& table, long long rowid) const
{
    return held_.count(keyFor(table, rowid)) > 0;
}

} // namespace engine
