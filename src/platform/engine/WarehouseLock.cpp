#include "WarehouseLock.h"

#include "LockFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <fcntl.h>
#include <unistd.h>

namespace engine {

namespace {

constexpr off_t kUseByte = 0;

// This process's hold of one folder: the lock file's descriptor carries the lock, shared while
// only connections use the folder, exclusive while a maintenance run of this process holds it.
struct Hold {
    int fd = -1;
    int users = 0;
    bool maintenance = false;
};

struct Holds {
    QMutex mutex;
    QHash<QString, QString> keyBySpelling;   // a folder as given → the folder with links resolved
    QHash<QString, Hold> byKey;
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

struct flock useByte(short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kUseByte;
    fl.l_len = 1;
    return fl;
}

bool lockUseByte(int fd, short type)
{
    struct flock fl = useByte(type);
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// The kind of lock another open description holds that keeps `wanted` off the byte; F_UNLCK
// when none does.
short conflictingLock(int fd, short wanted)
{
    struct flock fl = useByte(wanted);
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 ? fl.l_type : short(F_UNLCK);
}

// Drops the entry of a folder nothing of this process holds any more.
void forgetIfUnused(Holds& h, const QString& key)
{
    const auto it = h.byKey.find(key);
    if (it == h.byKey.end() || it->users > 0 || it->maintenance) return;
    if (it->fd >= 0) ::close(it->fd);   // drops the lock
    h.byKey.erase(it);
}

// Opens the folder's lock file for a hold that has none yet; the hold is forgotten again when
// the lock file is refused.
int openFor(Holds& h, const QString& key, bool create)
{
    try {
        return openLockFile(lockPath(key), create);
    } catch (...) {
        forgetIfUnused(h, key);
        throw;
    }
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

DbError anotherRun(const QString& key)
{
    return DbError(ErrorKind::Locked,
                   QStringLiteral("Ebben a raktárban már fut egy adatbázis-karbantartás: %1").arg(QDir::toNativeSeparators(key)));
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
    if (hold.fd < 0) {
        hold.fd = openFor(h, key, missing == LockFileMissing::Create);
        // Without a lock file (read-only media, or none made yet) there is nothing to hold.
        if (hold.fd >= 0 && !lockUseByte(hold.fd, F_RDLCK)) {
            ::close(hold.fd);
            hold.fd = -1;
            forgetIfUnused(h, key);
            throw MaintenanceRunning(key);
        }
    }
    ++hold.users;
    key_ = key;
}

WarehouseUse::~WarehouseUse()
{
    letGo(key_, [](Hold& hold) { --hold.users; });
}

WarehouseMaintenance::WarehouseMaintenance(const QString& folder)
{
    Holds& h = holds();
    QMutexLocker lock(&h.mutex);
    const QString key = keyOf(h, folder);
    Hold& hold = h.byKey[key];
    if (hold.maintenance) throw anotherRun(key);
    if (hold.fd < 0) hold.fd = openFor(h, key, true);
    if (hold.fd < 0) {
        forgetIfUnused(h, key);
        throw DbError(ErrorKind::Io, QStringLiteral("A(z) %1 zárolási fájl nem hozható létre: a raktár mappája nem írható, "
                                                    "a raktár nem zárható le a karbantartáshoz.")
                                         .arg(QDir::toNativeSeparators(lockPath(key))));
    }
    // This process's own connections hold the byte shared through the same descriptor: the lock
    // becomes exclusive unless another process holds it.
    if (!lockUseByte(hold.fd, F_WRLCK)) {
        const bool byAnotherRun = conflictingLock(hold.fd, F_WRLCK) == F_WRLCK;
        forgetIfUnused(h, key);
        if (byAnotherRun) throw anotherRun(key);
        throw DbError(ErrorKind::Locked, QStringLiteral("Egy program (munkaállomás) nyitva tartja a raktár egy adatbázis-fájlját: %1")
                                             .arg(QDir::toNativeSeparators(key)));
    }
    hold.maintenance = true;
    key_ = key;
}

WarehouseMaintenance::~WarehouseMaintenance()
{
    letGo(key_, [](Hold& hold) {
        hold.maintenance = false;
        // Connections of this process that still use the folder keep it shared.
        if (hold.users > 0) lockUseByte(hold.fd, F_RDLCK);
    });
}

bool WarehouseMaintenance::running(const QString& folder)
{
    const QByteArray p = QFile::encodeName(QDir(folder).filePath(lockFileName()));
    const int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = conflictingLock(fd, F_RDLCK) == F_WRLCK;
    ::close(fd);
    return held;
}

} // namespace engine
