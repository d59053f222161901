#include "WarehouseLock.h"

#include "ByteLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace engine {

namespace {

// The byte of the folder's lock file.
constexpr off_t kUseByte = 0;
// The two bytes of a database file: well past the bytes SQLite locks (the 512 from 1 GiB on),
// which these never meet. Workstations hold the first, a maintenance run the second.
constexpr off_t kFileUseByte = 0x40000000 + 4096;
constexpr off_t kFileRunByte = kFileUseByte + 1;

// This process's hold of one folder: the lock file's descriptor carries the lock, shared while
// only connections use the folder, exclusive while a maintenance run of this process holds it.
struct Hold {
    int fd = -1;
    int users = 0;
    bool maintenance = false;
};

// This process's hold of one database file (by device and inode, whatever the name it is reached
// by). A descriptor of a database file is closed only when no connection of this process has the
// file open: closing any descriptor of a file drops every lock this process's SQLite holds on it.
using FileKey = std::pair<unsigned long long, unsigned long long>;
struct FileHold {
    int fd = -1;
    std::vector<int> spare;   // descriptors opened by two openings that met; closed with fd
    int users = 0;
    bool run = false;
    std::vector<int> lendable;   // connections' own descriptors given back, with no lock on them
    int lent = 0;
};

struct Holds {
    QMutex mutex;
    QHash<QString, QString> keyBySpelling;   // a folder as given → the folder with links resolved
    QHash<QString, Hold> byKey;
    std::map<FileKey, FileHold> files;
};

// Never destroyed: a connection may still close while the process's statics are torn down.
Holds& holds()
{
    static auto* h = new Holds;
    return *h;
}

// A folder reached by different spellings (a link, a relative path) is one folder: its key is
// found once per spelling.
QString keyOf(Holds& h, const QString& folder)
{
    const auto known = h.keyBySpelling.constFind(folder);
    if (known != h.keyBySpelling.constEnd()) return *known;
    const QFileInfo fi(folder);
    QString key = fi.canonicalFilePath();
    if (key.isEmpty()) key = QDir::cleanPath(fi.absoluteFilePath());
    h.keyBySpelling.insert(folder, key);
    return key;
}

QString lockPath(const QString& key)
{
    return key + QLatin1Char('/') + WarehouseMaintenance::lockFileName();
}

bool lockByte(int fd, off_t at, short type)
{
    struct flock fl = byteAt(at, type);
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// The kind of lock another open description holds that keeps `wanted` off the byte; F_UNLCK
// when none does.
short conflictingLock(int fd, off_t at, short wanted)
{
    struct flock fl = byteAt(at, wanted);
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 ? fl.l_type : short(F_UNLCK);
}

FileKey keyOf(const struct stat& st)
{
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

// Whether the file open on fd is the one that stands at the path now.
bool standsAt(int fd, const QString& path)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0 && keyOf(open) == keyOf(named);
}

// What is wrong with a lock file that cannot be opened, and what to do about it. None of these
// passes while the programs wait: the message never says to try again later.
QString lockFileProblem(const QString& path, int err)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(p.constData(), &st) == 0 && S_ISLNK(st.st_mode) && (err == ENOENT || err == ELOOP))
        return QStringLiteral("A(z) %1 zárolási fájl helyén egy hivatkozás áll, amely nem létező helyre mutat (%2). "
                              "Törölje a hivatkozást: a raktár programjai a helyén új zárolási fájlt készítenek.")
            .arg(shown, QDir::toNativeSeparators(QFile::symLinkTarget(path)));
    if (err == EISDIR)
        return QStringLiteral("A(z) %1 zárolási fájl helyén egy mappa áll. Nevezze át, vagy helyezze máshová a mappát: "
                              "a raktár programjai a helyén új zárolási fájlt készítenek.")
            .arg(shown);
    if (err == EACCES || err == EPERM)
        return QStringLiteral("A(z) %1 zárolási fájlt ez a felhasználó nem nyithatja meg olvasásra és írásra. A raktár "
                              "mappáját használó minden felhasználónak olvasnia és írnia kell: adjon rá jogot mindenkinek, "
                              "vagy törölje, és a raktár programjai újat készítenek.")
            .arg(shown);
    return QStringLiteral("A(z) %1 zárolási fájl nem nyitható meg (%2).").arg(shown, QString::fromLocal8Bit(std::strerror(err)));
}

// A program that comes while others delete and make the lock file again tries this often before
// it gives up.
constexpr int kAttempts = 100;

[[noreturn]] void throwLockFileKeepsChanging(const QString& path)
{
    throw DbError(ErrorKind::Io,
                  QStringLiteral("A(z) %1 zárolási fájlt egy másik program folyton törli vagy lecseréli; a raktár nem zárolható.")
                      .arg(QDir::toNativeSeparators(path)));
}

// Opens the folder's lock file for reading and writing; with create, makes it where it is
// missing, open to every user account. -1 where there is none and none can be made (read-only
// media), or, without create, none exists. Throws DbError(Io) for a lock file no program can use.
int openLockFileAt(const QString& path, bool create)
{
    const QByteArray p = QFile::encodeName(path);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (create) {
            // Mode set explicitly, so that the umask of whoever happened to make it does not keep
            // the other accounts out.
            const int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::fchmod(fd, 0666);
                return fd;
            }
            if (errno != EEXIST) return -1;
        }
        const int fd = ::open(p.constData(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) return fd;
        const int err = errno;
        struct stat st {};
        const bool gone = err == ENOENT && ::lstat(p.constData(), &st) != 0;
        if (!gone) throw DbError(ErrorKind::Io, lockFileProblem(path, err), /*lasting=*/true);
        if (!create) return -1;
        // Deleted between the two openings: made again.
    }
    throwLockFileKeepsChanging(path);
}

struct Locked {
    int fd = -1;
    short refusedBy = F_UNLCK;   // the kind of lock that refused it; F_UNLCK when it was not
};

// Takes `type` on the lock file's byte, on the file that stands at the name once the lock is
// held: one deleted or replaced between the opening and the lock locks nothing that counts, so
// two programs that come while a third deletes it never lock two different files. No lock file
// at all (see openLockFileAt) gives no descriptor and no refusal.
Locked lockAtName(const QString& path, bool create, short type)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int fd = openLockFileAt(path, create);
        if (fd < 0) return {};
        const bool got = lockByte(fd, kUseByte, type);
        const short refusedBy = got ? short(F_UNLCK) : conflictingLock(fd, kUseByte, type);
        const bool here = standsAt(fd, path);
        if (got && here) return {fd, F_UNLCK};
        ::close(fd);
        if (!got && here && refusedBy != F_UNLCK) return {-1, refusedBy};
    }
    throwLockFileKeepsChanging(path);
}

// Drops the entry of a folder nothing of this process holds any more.
void forgetIfUnused(Holds& h, const QString& key)
{
    const auto it = h.byKey.find(key);
    if (it == h.byKey.end() || it->users > 0 || it->maintenance) return;
    if (it->fd >= 0) ::close(it->fd);   // drops the lock
    h.byKey.erase(it);
}

// Changes this process's hold of a folder as one of its holders lets go.
template <class Change>
void letGo(const QString& key, Change change)
{
    Holds& h = holds();
    QMutexLocker lock(&h.mutex);
    const auto it = h.byKey.find(key);
    if (it == h.byKey.end()) return;
    change(*it);
    forgetIfUnused(h, key);
}

// Files a descriptor that was opened under this process's hold of its file, made where there is
// none; the descriptor is closed with the hold.
FileHold& keepWithItsFile(Holds& h, int fd, const FileKey& key)
{
    FileHold& fh = h.files[key];
    if (fh.fd < 0) fh.fd = fd;
    else fh.spare.push_back(fd);
    return fh;
}

// This process's hold of the database file at the path, made where there is none; nullptr where
// no regular file stands there that this account may read.
FileHold* fileHoldFor(Holds& h, const QString& path, FileKey& key)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    // Found without opening the file where this process holds it already.
    if (::stat(p.constData(), &st) == 0) {
        key = keyOf(st);
        const auto it = h.files.find(key);
        if (it != h.files.end()) return &it->second;
    }
    const int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);   // nothing of SQLite's stands on what is no regular file
        return nullptr;
    }
    key = keyOf(st);
    return &keepWithItsFile(h, fd, key);
}

void forgetFileIfUnused(Holds& h, const FileKey& key)
{
    const auto it = h.files.find(key);
    if (it == h.files.end() || it->second.users > 0 || it->second.run || it->second.lent > 0) return;
    ::close(it->second.fd);   // drops its locks
    for (int fd : it->second.spare) ::close(fd);
    for (int fd : it->second.lendable) ::close(fd);
    h.files.erase(it);
}

// A new descriptor of the file held under key, open for writing where this account may write it.
// -1 where the name no longer leads to that file: a descriptor of another file is kept with that
// file's hold, as any descriptor is.
int openAnother(Holds& h, const QString& path, const FileKey& key)
{
    const QByteArray p = QFile::encodeName(path);
    int fd = ::open(p.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);   // nothing of SQLite's stands on what is no regular file
        return -1;
    }
    if (keyOf(st) == key) return fd;
    keepWithItsFile(h, fd, keyOf(st));
    forgetFileIfUnused(h, keyOf(st));
    return -1;
}

// The names of the files another program has open, asked without taking their locks.
QStringList openElsewhere(Holds& h, const QStringList& files)
{
    QStringList out;
    for (const QString& f : files) {
        FileKey key;
        const FileHold* fh = fileHoldFor(h, f, key);
        if (!fh) continue;
        if (conflictingLock(fh->fd, kFileUseByte, F_WRLCK) != F_UNLCK) out << QFileInfo(f).fileName();
        forgetFileIfUnused(h, key);
    }
    return out;
}

DbError anotherRun(const QString& key)
{
    return DbError(ErrorKind::Locked,
                   QStringLiteral("Ebben a raktárban már fut egy adatbázis-karbantartás: %1").arg(QDir::toNativeSeparators(key)));
}

DbError aWorkstation(const QString& key, const QStringList& open)
{
    QString message = QStringLiteral("Egy program (munkaállomás) nyitva tartja a raktár egy adatbázis-fájlját: %1")
                          .arg(QDir::toNativeSeparators(key));
    if (!open.isEmpty()) message += QStringLiteral("\nNyitva van: ") + open.join(QStringLiteral(", "));
    return DbError(ErrorKind::Locked, message);
}

} // namespace

MaintenanceRunning::MaintenanceRunning(const QString& folder)
    : DbError(ErrorKind::Io,
              QStringLiteral("Az adatbázisok karbantartása (Dorvalin) fut ebben a raktárban: %1\n"
                             "Amíg tart, egyetlen program sem nyithatja meg a raktár adatbázisait. "
                             "Indítsa újra a programot a karbantartás befejezése után.")
                  .arg(QDir::toNativeSeparators(folder)),
              /*lasting=*/true)
{
}

QString WarehouseMaintenance::lockFileName()
{
    return QStringLiteral("raktar.ldb");
}

WarehouseUse::WarehouseUse(const QString& folder, LockFileMissing missing)
{
    Holds& h = holds();
    QMutexLocker lock(&h.mutex);
    const QString key = keyOf(h, folder);
    Hold& hold = h.byKey[key];
    // The first use of the folder, or the lock file was deleted or replaced since this process
    // locked it: the one at the name now is what programs that come later look at. (A run of
    // this process keeps the files it changes by their own locks.)
    if (hold.fd < 0 || (!hold.maintenance && !standsAt(hold.fd, lockPath(key)))) {
        Locked got;
        try {
            got = lockAtName(lockPath(key), missing == LockFileMissing::Create, hold.maintenance ? F_WRLCK : F_RDLCK);
        } catch (...) {
            forgetIfUnused(h, key);
            throw;
        }
        if (got.refusedBy != F_UNLCK) {
            forgetIfUnused(h, key);
            throw MaintenanceRunning(key);
        }
        // Without a lock file (read-only media, or none made yet) there is nothing to hold.
        if (got.fd >= 0) {
            if (hold.fd >= 0) ::close(hold.fd);
            hold.fd = got.fd;
        }
    }
    ++hold.users;
    key_ = key;
}

WarehouseUse::~WarehouseUse()
{
    letGo(key_, [](Hold& hold) { --hold.users; });
}

DatabaseFileUse::DatabaseFileUse(const QString& path)
{
    Holds& h = holds();
    QMutexLocker lock(&h.mutex);
    FileKey key;
    FileHold* fh = fileHoldFor(h, path, key);
    if (!fh) return;
    // The own byte first, then the run's: a run that comes at the same moment sees this one.
    if (!lockByte(fh->fd, kFileUseByte, F_RDLCK) || conflictingLock(fh->fd, kFileRunByte, F_WRLCK) != F_UNLCK) {
        if (fh->users == 0) lockByte(fh->fd, kFileUseByte, F_UNLCK);
        forgetFileIfUnused(h, key);
        throw MaintenanceRunning(QFileInfo(path).absolutePath());
    }
    ++fh->users;
    held_ = true;
    dev_ = key.first;
    ino_ = key.second;
}

DatabaseFileUse::~DatabaseFileUse()
{
    if (!held_) return;
    Holds& h = holds();
    QMutexLocker lock(&h.mutex);
    const FileKey key{dev_, ino_};
    const auto it = h.files.find(key);
    if (it == h.files.end()) return;
    if (--it->second.users == 0) lockByte(it->second.fd, kFileUseByte, F_UNLCK);
    forgetFileIfUnused(h, key);
}

bool DatabaseFileUse::isAt(const QString& path) const
{
    if (!held_) return true;
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && keyOf(st) == FileKey{dev_, ino_};
}

DatabaseFileDescriptor::DatabaseFileDescriptor(const QString& path)
{
    Holds& h = holds();
    QMutexLocker lock(&h.mutex);
    FileKey key;
    FileHold* fh = fileHoldFor(h, path, key);
    if (!fh) return;
    if (!fh->lendable.empty()) {
        fd_ = fh->lendable.back();
        fh->lendable.pop_back();
    } else {
        fd_ = openAnother(h, path, key);
    }
    if (fd_ < 0) {
        forgetFileIfUnused(h, key);
        return;
    }
    ++fh->lent;
    writable_ = (::fcntl(fd_, F_GETFL) & O_ACCMODE) == O_RDWR;
    dev_ = key.first;
    ino_ = key.second;
}

DatabaseFileDescriptor::~DatabaseFileDescriptor()
{
    if (fd_ < 0) return;
    Holds& h = holds();
    QMutexLocker lock(&h.mutex);
    // The description is this descriptor's alone: unlocking all of it drops only what was taken
    // on it, and the next connection that borrows it starts with no lock.
    struct flock all = byteAt(0, F_UNLCK);
    all.l_len = 0;
    ::fcntl(fd_, F_OFD_SETLK, &all);
    const FileKey key{dev_, ino_};
    FileHold& fh = h.files[key];   // lent descriptors keep their hold
    fh.lendable.push_back(fd_);
    --fh.lent;
    forgetFileIfUnused(h, key);
}

WarehouseMaintenance::WarehouseMaintenance(const QString& folder, const QStringList& files)
{
    Holds& h = holds();
    QMutexLocker lock(&h.mutex);
    const QString key = keyOf(h, folder);
    Hold& hold = h.byKey[key];
    if (hold.maintenance) throw anotherRun(key);
    const QString path = lockPath(key);
    // This process's own connections hold the byte shared through the same descriptor: the lock
    // becomes exclusive unless another process holds it. A descriptor whose file no longer
    // stands at the name is let go for the one that does.
    Locked got;
    try {
        if (hold.fd >= 0 && standsAt(hold.fd, path))
            got = lockByte(hold.fd, kUseByte, F_WRLCK) ? Locked{hold.fd, F_UNLCK} : Locked{-1, conflictingLock(hold.fd, kUseByte, F_WRLCK)};
        else
            got = lockAtName(path, true, F_WRLCK);
    } catch (...) {
        forgetIfUnused(h, key);
        throw;
    }
    if (got.refusedBy != F_UNLCK) {
        forgetIfUnused(h, key);
        if (got.refusedBy == F_WRLCK) throw anotherRun(key);
        throw aWorkstation(key, openElsewhere(h, files));
    }
    if (got.fd < 0) {
        forgetIfUnused(h, key);
        throw DbError(ErrorKind::Io, QStringLiteral("A(z) %1 zárolási fájl nem hozható létre: a raktár mappája nem írható, "
                                                    "a raktár nem zárható le a karbantartáshoz.")
                                         .arg(QDir::toNativeSeparators(path)));
    }
    if (got.fd != hold.fd) {
        if (hold.fd >= 0) ::close(hold.fd);
        hold.fd = got.fd;
    }
    hold.maintenance = true;
    key_ = key;

    // The files the run changes: its own byte first, then the workstations'.
    QStringList open;
    bool byAnotherRun = false;
    for (const QString& f : files) {
        FileKey fk;
        FileHold* fh = fileHoldFor(h, f, fk);
        if (!fh) continue;
        lockByte(fh->fd, kFileRunByte, F_RDLCK);
        fh->run = true;
        files_.push_back(fk);
        if (conflictingLock(fh->fd, kFileUseByte, F_WRLCK) != F_UNLCK) open << QFileInfo(f).fileName();
        byAnotherRun = byAnotherRun || conflictingLock(fh->fd, kFileRunByte, F_WRLCK) != F_UNLCK;
    }
    if (open.isEmpty() && !byAnotherRun) return;
    lock.unlock();
    release();
    if (byAnotherRun) throw anotherRun(key);
    throw aWorkstation(key, open);
}

WarehouseMaintenance::~WarehouseMaintenance()
{
    release();
}

void WarehouseMaintenance::release()
{
    {
        Holds& h = holds();
        QMutexLocker lock(&h.mutex);
        for (const FileKey& fk : files_) {
            const auto it = h.files.find(fk);
            if (it == h.files.end()) continue;
            lockByte(it->second.fd, kFileRunByte, F_UNLCK);
            it->second.run = false;
            forgetFileIfUnused(h, fk);
        }
        files_.clear();
    }
    letGo(key_, [](Hold& hold) {
        hold.maintenance = false;
        // Connections of this process that still use the folder keep it shared.
        if (hold.users > 0) lockByte(hold.fd, kUseByte, F_RDLCK);
    });
    key_.clear();
}

void WarehouseMaintenance::holdFile(const QString& path)
{
    Holds& h = holds();
    QMutexLocker lock(&h.mutex);
    FileKey fk;
    FileHold* fh = fileHoldFor(h, path, fk);
    if (!fh)
        throw DbError(ErrorKind::Io, QStringLiteral("A(z) %1 fájl nem nyitható meg.").arg(QDir::toNativeSeparators(path)));
    lockByte(fh->fd, kFileRunByte, F_RDLCK);
    if (!fh->run) files_.push_back(fk);
    fh->run = true;
    if (conflictingLock(fh->fd, kFileUseByte, F_WRLCK) != F_UNLCK)
        throw aWorkstation(QFileInfo(path).absolutePath(), {QFileInfo(path).fileName()});
}

bool WarehouseMaintenance::running(const QString& folder)
{
    const QByteArray p = QFile::encodeName(QDir(folder).filePath(lockFileName()));
    const int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = conflictingLock(fd, kUseByte, F_RDLCK) == F_WRLCK;
    ::close(fd);
    return held;
}

} // namespace engine
