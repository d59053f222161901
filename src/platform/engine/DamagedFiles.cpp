#include "DamagedFiles.h"

#include "Connection.h"
#include "Moments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <atomic>
#include <map>
#include <sqlite3.h>
#include <sys/stat.h>

namespace engine {

ReadOnlyFile::ReadOnlyFile(const QString& path) : path_(path)
{
    rc_ = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READONLY, nullptr) & 0xff;
    if (rc_ != SQLITE_OK) return;
    sqlite3_busy_timeout(db_, 5000);   // another workstation committing
    registerFunctions(db_);            // the indexes' collation, which the check reads by
}

ReadOnlyFile::~ReadOnlyFile() { sqlite3_close_v2(db_); }

int ReadOnlyFile::run(const char* sql, const std::function<void(sqlite3_stmt*)>& row)
{
    if (rc_ != SQLITE_OK) return rc_;
    sqlite3_stmt* st = nullptr;
    int r = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
    if (r == SQLITE_OK) {
        while ((r = sqlite3_step(st)) == SQLITE_ROW)
            if (row) row(st);
        if (r == SQLITE_DONE) r = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc_ = r & 0xff;
}

QString ReadOnlyFile::text(sqlite3_stmt* st) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))); }

int ReadOnlyFile::quickCheck()
{
    bool whole = true;
    const int r = run("PRAGMA quick_check(1)", [&](sqlite3_stmt* st) { whole = whole && text(st) == QLatin1String("ok"); });
    return r == SQLITE_OK && !whole ? rc_ = SQLITE_CORRUPT : r;
}

QString ReadOnlyFile::cutShort()
{
    qint64 pageSize = 0, pages = 0;
    if (run("PRAGMA page_size", [&](sqlite3_stmt* st) { pageSize = sqlite3_column_int64(st, 0); }) != SQLITE_OK ||
        run("PRAGMA page_count", [&](sqlite3_stmt* st) { pages = sqlite3_column_int64(st, 0); }) != SQLITE_OK)
        return {};
    const qint64 size = QFileInfo(path_).size();
    if (size >= pageSize * pages) return {};
    return QString::fromUtf8("A fájl csonka, a vége hiányzik (%1 bájt a %2 helyett): %3")
        .arg(size)
        .arg(pageSize * pages)
        .arg(QDir::toNativeSeparators(path_));
}

bool damagedCode(int rc)
{
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

QString damageOf(const QString& path, const QString& table, bool everyPage)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile()) return {};
    ReadOnlyFile f(path);
    if (damagedCode(f.run("SELECT count(*) FROM sqlite_schema")))
        return QString::fromUtf8("A fájl sérült vagy nem adatbázis: %1").arg(shown);
    if (const QString cut = f.cutShort(); !cut.isEmpty()) return cut;
    // Every value of every row, so that every page of the table and of its long values is read.
    if (!table.isEmpty()) {
        const QByteArray sql = QStringLiteral("SELECT * FROM \"%1\"").arg(QString(table).replace(u'"', QStringLiteral("\"\""))).toUtf8();
        f.run(sql.constData(), [](sqlite3_stmt* st) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) sqlite3_column_bytes(st, i);
        });
    }
    if (everyPage) f.quickCheck();
    if (damagedCode(f.run("SELECT 1")))
        return QString::fromUtf8("A fájl sérült, az adatbázis ellenőrzése hibát talált: %1").arg(shown);
    return {};
}

namespace {

// The files found damaged in this run, by canonical path. A file is known by its identity too:
// a sound file put at the same path later (a maintenance run's new file) is not the damaged one.
struct Damaged {
    dev_t device;
    ino_t inode;
    QString cause;
};

struct Registry {
    QMutex mutex;
    std::map<QString, Damaged> byPath;
    std::atomic<bool> any{false};
};

Registry& registry()
{
    static Registry r;
    return r;
}

bool identityOf(const QString& path, dev_t& device, ino_t& inode)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

QString remembered(const QString& canonical)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = r.byPath.find(canonical);
    if (it == r.byPath.end()) return {};
    dev_t device{};
    ino_t inode{};
    if (!identityOf(canonical, device, inode) || device != it->second.device || inode != it->second.inode) return {};
    return it->second.cause;
}

void remember(const QString& canonical, const QString& cause)
{
    dev_t device{};
    ino_t inode{};
    if (!identityOf(canonical, device, inode)) return;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.byPath[canonical] = Damaged{device, inode, cause};
    r.any.store(true, std::memory_order_release);
}

// The database files of a connection, its own first; a temporary one has no file.
QStringList filesOf(sqlite3* db)
{
    QStringList files;
    for (int i = 0; const char* schema = sqlite3_db_name(db, i); ++i) {
        const char* file = sqlite3_db_filename(db, schema);
        if (file && *file) files << QString::fromUtf8(file);
    }
    return files;
}

} // namespace

QString damageFound(const QString& path, bool look)
{
    const QString canonical = canonicalPath(path);
    if (registry().any.load(std::memory_order_acquire))
        if (QString cause = remembered(canonical); !cause.isEmpty()) return cause;
    if (!look) return {};
    // Reading every page of a large file is one call of SQLite that takes seconds: the windows
    // answer meanwhile.
    QString cause;
    runAside([&] { cause = damageOf(path, {}, true); });
    if (!cause.isEmpty()) remember(canonical, cause);
    return cause;
}

QString damagedFileText(const QString& path, const QString& cause)
{
    return QString::fromUtf8("A(z) %1 adatbázis sérült, a program nem ír bele.\n\n%2").arg(QFileInfo(path).fileName(), cause);
}

QString damagedFileMessage(sqlite3* db, bool look)
{
    if (!db) return {};
    const QStringList files = filesOf(db);
    // One found before is named without a look at the others.
    for (const QString& file : files)
        if (const QString cause = damageFound(file, false); !cause.isEmpty()) return damagedFileText(file, cause);
    if (!look) return {};
    for (const QString& file : files)
        if (const QString cause = damageFound(file, true); !cause.isEmpty()) return damagedFileText(file, cause);
    return {};
}

bool writeRefusedAsDamaged(const char* path)
{
    if (!registry().any.load(std::memory_order_relaxed) || !path) return false;
    return !remembered(canonicalPath(QString::fromUtf8(path))).isEmpty();
}

} // namespace engine
