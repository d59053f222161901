#include "WarehouseCheck.h"

#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace data {

namespace {

// Not writable by this account, or marked read-only for everybody (which an administrator's
// account would otherwise write through).
bool readOnly(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    if (::stat(p.constData(), &st) != 0) return false;
    return (st.st_mode & 0222) == 0 || ::access(p.constData(), W_OK) != 0;
}

// The tables of a database file, read without writing anything into it (the engine's own opening
// sets the journal mode, which would change another program's file). Returns SQLite's result.
int tableNames(const QString& path, QStringList& names)
{
    sqlite3* db = nullptr;
    const QByteArray p = path.toUtf8();
    int rc = sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);   // another workstation committing
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return rc & 0xff;
}

} // namespace

QString warehouseFileProblem(const QString& path, const QString& fileName)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo fi(path);
    if (!fi.isFile())
        return QString::fromUtf8("A fájl nem található: %1").arg(shown);
    if (fi.size() == 0)
        return QString::fromUtf8("A fájl üres (0 bájt), nem a raktár adatbázisa: %1").arg(shown);
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QString::fromUtf8("A fájl nem olvasható: %1").arg(shown);
        if (f.read(16) != QByteArray("SQLite format 3", 16))
            return QString::fromUtf8("A fájl nem a raktár adatbázisa (nem adatbázis): %1").arg(shown);
    }
    // A change needs the file, and its journal and lock files beside it, to be writable.
    if (readOnly(path))
        return QString::fromUtf8("A fájl írásvédett, a program nem írhat bele: %1").arg(shown);
    if (readOnly(fi.absolutePath()))
        return QString::fromUtf8("A fájl mappája írásvédett, a program nem írhat bele: %1")
            .arg(QDir::toNativeSeparators(fi.absolutePath()));
    const FileDef* def = file(fileName);
    if (!def) return QString();
    QStringList tablak;
    const int rc = tableNames(path, tablak);
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT)
        return QString::fromUtf8("A fájl nem a raktár adatbázisa (sérült vagy nem adatbázis): %1").arg(shown);
    // Anything else (a journal left by a workstation that stopped mid-change, which only a
    // writing connection rolls back) is for the opening itself to settle.
    if (rc != SQLITE_OK) return QString();
    QStringList hianyzik;
    for (const TableDef& t : def->tables)
        if (!tablak.contains(t.name, Qt::CaseInsensitive)) hianyzik << t.name;
    if (hianyzik.isEmpty()) return QString();
    // None of its tables: another program's database. Some: a warehouse of an older structure.
    if (hianyzik.size() == int(def->tables.size()))
        return QString::fromUtf8("A fájl nem a raktár adatbázisa, hiányzik belőle a(z) %1 tábla: %2")
            .arg(hianyzik.first(), shown);
    return QString::fromUtf8("Hiányzik a(z) %1 tábla: %2\nValószínűleg futtatni kell a Dorvalin programot!")
        .arg(hianyzik.join(QStringLiteral(", ")), shown);
}

} // namespace data
