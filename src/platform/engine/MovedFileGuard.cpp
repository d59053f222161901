#include "MovedFileGuard.h"

#include "DamagedFiles.h"

#include <QFileInfo>
#include <chrono>
#include <sqlite3.h>

namespace engine {

namespace {

sqlite3_vfs* below = nullptr;   // the file layer this one passes every call to
sqlite3_vfs guarded;

// The file as SQLite sees it; the file of the layer below follows it in the same allocation.
struct GuardedFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool database;                               // a main database file (not a journal): the one whose identity counts
    std::chrono::steady_clock::time_point seen;   // when it was last found at its path
};

// One operation of the engine reads in a few transactions in a row: the first one's look at the
// path vouches for the others that begin within this time, so that the look costs one system
// call per operation, not one per transaction. Such a read sees the file as it stood at the
// look: nothing writes into a file after it was replaced, as every write lock is refused.
constexpr auto kSeenFor = std::chrono::milliseconds(1);

sqlite3_file* realOf(sqlite3_file* f)
{
    return reinterpret_cast<GuardedFile*>(f)->real;
}

bool hasMoved(sqlite3_file* real)
{
    int moved = 0;
    return real->pMethods->xFileControl(real, SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

int gLock(sqlite3_file* f, int level)
{
    auto* g = reinterpret_cast<GuardedFile*>(f);
    if (g->database) {
        // The read lock starts every transaction. The write locks start every change and the
        // roll-back of a journal found beside the file: they are never taken on a replaced
        // file, however recently it was seen.
        const auto now = std::chrono::steady_clock::now();
        if (level != SQLITE_LOCK_SHARED || now - g->seen >= kSeenFor) {
            if (hasMoved(g->real)) return SQLITE_READONLY_DBMOVED;
            g->seen = now;
        }
    }
    return g->real->pMethods->xLock(g->real, level);
}

int gClose(sqlite3_file* f)
{
    sqlite3_file* r = realOf(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int gRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) { sqlite3_file* r = realOf(f); return r->pMethods->xRead(r, buf, n, at); }
int gWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) { sqlite3_file* r = realOf(f); return r->pMethods->xWrite(r, buf, n, at); }
int gTruncate(sqlite3_file* f, sqlite3_int64 size) { sqlite3_file* r = realOf(f); return r->pMethods->xTruncate(r, size); }
int gSync(sqlite3_file* f, int flags) { sqlite3_file* r = realOf(f); return r->pMethods->xSync(r, flags); }
int gFileSize(sqlite3_file* f, sqlite3_int64* size) { sqlite3_file* r = realOf(f); return r->pMethods->xFileSize(r, size); }
int gUnlock(sqlite3_file* f, int level) { sqlite3_file* r = realOf(f); return r->pMethods->xUnlock(r, level); }
int gCheckReservedLock(sqlite3_file* f, int* out) { sqlite3_file* r = realOf(f); return r->pMethods->xCheckReservedLock(r, out); }
int gFileControl(sqlite3_file* f, int op, void* arg) { sqlite3_file* r = realOf(f); return r->pMethods->xFileControl(r, op, arg); }
int gSectorSize(sqlite3_file* f) { sqlite3_file* r = realOf(f); return r->pMethods->xSectorSize(r); }
int gDeviceCharacteristics(sqlite3_file* f) { sqlite3_file* r = realOf(f); return r->pMethods->xDeviceCharacteristics(r); }
int gShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p)
{
    sqlite3_file* r = realOf(f);
    return r->pMethods->iVersion >= 2 ? r->pMethods->xShmMap(r, region, size, extend, p) : SQLITE_IOERR_SHMMAP;
}
int gShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    sqlite3_file* r = realOf(f);
    return r->pMethods->iVersion >= 2 ? r->pMethods->xShmLock(r, offset, n, flags) : SQLITE_IOERR_SHMLOCK;
}
void gShmBarrier(sqlite3_file* f)
{
    sqlite3_file* r = realOf(f);
    if (r->pMethods->iVersion >= 2) r->pMethods->xShmBarrier(r);
}
int gShmUnmap(sqlite3_file* f, int deleteFlag)
{
    sqlite3_file* r = realOf(f);
    return r->pMethods->iVersion >= 2 ? r->pMethods->xShmUnmap(r, deleteFlag) : SQLITE_OK;
}
int gFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** p)
{
    sqlite3_file* r = realOf(f);
    if (r->pMethods->iVersion >= 3) return r->pMethods->xFetch(r, at, n, p);
    *p = nullptr;
    return SQLITE_OK;
}
int gUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p)
{
    sqlite3_file* r = realOf(f);
    return r->pMethods->iVersion >= 3 ? r->pMethods->xUnfetch(r, at, p) : SQLITE_OK;
}

const sqlite3_io_methods methods = {
    3,        gClose,     gRead,       gWrite,    gTruncate,          gSync,          gFileSize,
    gLock,    gUnlock,    gCheckReservedLock,     gFileControl,       gSectorSize,    gDeviceCharacteristics,
    gShmMap,  gShmLock,   gShmBarrier, gShmUnmap, gFetch,             gUnfetch,
};

int gOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* g = reinterpret_cast<GuardedFile*>(f);
    // Nothing is written into a database file, by a change or by the roll-back of a journal found
    // beside it, before its journal is opened: for a file found damaged in this run that stops
    // here, before anything is written. Its write locks are not refused, as SQLite takes them on
    // every file of the connection for a change of any one of them.
    if ((flags & SQLITE_OPEN_MAIN_JOURNAL) && name && writeRefusedAsDamaged(sqlite3_filename_database(name))) {
        f->pMethods = nullptr;
        return SQLITE_READONLY;
    }
    g->real = reinterpret_cast<sqlite3_file*>(g + 1);
    g->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    g->seen = {};
    const int rc = below->xOpen(below, name, g->real, flags, outFlags);
    f->pMethods = g->real->pMethods ? &methods : nullptr;
    return rc;
}

} // namespace

const char* guardedVfs()
{
    static const char* const name = [] {
        below = sqlite3_vfs_find(nullptr);
        guarded = *below;
        guarded.zName = "palmorin-guarded";
        guarded.szOsFile = int(sizeof(GuardedFile)) + below->szOsFile;
        guarded.xOpen = gOpen;
        guarded.pNext = nullptr;
        sqlite3_vfs_register(&guarded, 0);
        return guarded.zName;
    }();
    return name;
}

QString movedFileOf(sqlite3* db)
{
    if (!db) return {};
    for (int i = 0; const char* schema = sqlite3_db_name(db, i); ++i) {
        int moved = 0;
        if (sqlite3_file_control(db, schema, SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
            return QFileInfo(QString::fromUtf8(sqlite3_db_filename(db, schema))).fileName();
    }
    return {};
}

} // namespace engine
