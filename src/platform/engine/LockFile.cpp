#include "LockFile.h"

#include "Errors.h"
#include "WarehouseLock.h"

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
// A row's byte in the lock file, and on the database file: well past the bytes SQLite locks (the
// 512 from 1 GiB on) and those of the warehouse lock (from 1 GiB + 4096).
constexpr unsigned long long kRowBase = 1024;
constexpr unsigned long long kFileRowBase = 0x40000000ULL + 65536;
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

struct OpenedLockFile {
    int fd = -1;
    bool readOnly = false;
    QString unusable;
};

// Workstations that share the warehouse folder may run under different user accounts: a new lock
// file gets its mode set explicitly, so that the umask of whoever happened to create it does not
// keep the others from locking rows in it. One this account may only read is locked in shared:
// a shared lock keeps the programs that know only the lock file off the row, and shows it them,
// as well as an exclusive one. Where none can be made (read-only media) or none can be locked in
// by any program (a folder, a link to nothing), nothing is held in it: the database file's own
// locks keep the rows apart. One this account cannot even read hides the rows others hold in it.
OpenedLockFile openLockFile(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::fchmod(fd, 0666);
        return {fd};
    }
    if (errno == EEXIST) fd = ::open(p.constData(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) return {fd};
    const int err = errno;
    if (err != EACCES && err != EPERM && err != EROFS) return {};
    fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) return {fd, true};
    if (!QFileInfo::exists(path)) return {};
    return {-1, false,
            QStringLiteral("A(z) %1 zárolási fájl nem írható ezzel a felhasználóval (%2). "
                           "A raktár mappáját használó minden felhasználónak írnia kell a zárolási fájlokat.")
                .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(err)))};
}
} // namespace

QString LockFile::lockPathFor(const QString& dbPath)
{
    const QFileInfo fi(dbPath);
    return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".ldb");
}

LockFile::LockFile(const QString& dbPath) : file_(std::make_unique<DatabaseFileDescriptor>(dbPath))
{
    OpenedLockFile opened = openLockFile(lockPathFor(dbPath));
    fd_ = opened.fd;
    sharedInLockFile_ = opened.readOnly;
    unusable_ = opened.unusable;
    // Every connection marks the file as open, so that maintenance can tell it is in use.
    if (fd_ >= 0) setLock(fd_, kOpenMarkByte, F_RDLCK, false);
}

LockFile::~LockFile()
{
    if (fd_ >= 0) ::close(fd_);   // drops every lock of this description
    // file_ is given back with its locks dropped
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
    return h % kRowRange;
}

void LockFile::requireUsableLockFile() const
{
    if (!unusable_.isEmpty()) throw DbError(ErrorKind::Io, unusable_, /*lasting=*/true);
}

// The database file's byte first, then the lock file's: of two programs of this version only the
// one holding the first ever asks for the second, and a refusal of the second lets the first go,
// so a refused lock leaves nothing held and no two programs wait on each other. A descriptor that
// may only read takes a shared lock: that keeps every writer off the row, and it writes nothing.
bool LockFile::tryLock(unsigned long long key)
{
    const int file = file_->fd();
    if (file >= 0 && !setLock(file, kFileRowBase + key, file_->writable() ? F_WRLCK : F_RDLCK, false)) return false;
    if (fd_ >= 0 && !setLock(fd_, kRowBase + key, sharedInLockFile_ ? F_RDLCK : F_WRLCK, false)) {
        if (file >= 0) setLock(file, kFileRowBase + key, F_UNLCK, false);
        return false;
    }
    return true;
}

void LockFile::unlock(unsigned long long key)
{
    if (file_->fd() >= 0) setLock(file_->fd(), kFileRowBase + key, F_UNLCK, false);
    if (fd_ >= 0) setLock(fd_, kRowBase + key, F_UNLCK, false);
}

bool LockFile::heldElsewhere(unsigned long long key) const
{
    return (file_->fd() >= 0 && heldByAnother(file_->fd(), kFileRowBase + key)) || (fd_ >= 0 && heldByAnother(fd_, kRowBase + key));
}

bool LockFile::lockRow(const QString& table, long long rowid, const void* owner, int waitMs)
{
    requireUsableLockFile();
    const unsigned long long key = keyFor(table, rowid);
    auto it = held_.find(key);
    if (it != held_.end()) {
        if (it->second.owner != owner) return false;
        ++it->second.count;
        return true;
    }
    QElapsedTimer timer;
    timer.start();
    while (!tryLock(key)) {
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
    unlock(key);
}

bool LockFile::isHeldElsewhere(const QString& table, long long rowid, const void* owner, int waitMs) const
{
    requireUsableLockFile();
    const unsigned long long key = keyFor(table, rowid);
    const auto it = held_.find(key);
    if (it != held_.end()) return it->second.owner != owner;
    QElapsedTimer timer;
    timer.start();
    while (heldElsewhere(key)) {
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
