#include "LockFile.h"

#include <QFileInfo>
#include <QThread>
#include <QElapsedTimer>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace engine {

namespace {
constexpr unsigned long long kOpenMarkByte = 0;
constexpr unsigned long long kRowBase = 1024;
constexpr unsigned long long kRowRange = 1ULL << 60;

int openLockFile(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
    return fd;
}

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
} // namespace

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
    const QByteArray p = QFile::encodeName(lp);
    const int fd = ::open(p.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = setLock(fd, kOpenMarkByte, F_WRLCK, false);
    ::close(fd);
    return !free;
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

bool LockFile::isLockedHere(const QString& table, long long rowid) const
{
    return held_.count(keyFor(table, rowid)) > 0;
}

} // namespace engine
