#include "WarehouseCheck.h"

#include "Connection.h"
#include "DamagedFiles.h"
#include "Schema.h"
#include "WarehouseLock.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

namespace data {

using engine::ReadOnlyFile;

QStringList startUpFiles()
{
    return {QString::fromLatin1(VixraktKmx), QString::fromLatin1(BetarolMdb), QString::fromLatin1(KitarolMdb),
            QString::fromLatin1(RegisztMdb), QString::fromLatin1(ParameterKmx)};
}

bool leftMidChange(const QString& folder)
{
    static const QRegularExpression leftOver(QStringLiteral("(-journal|-mj[0-9A-Fa-f]{8,9})$"));
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    return std::any_of(entries.begin(), entries.end(), [](const QFileInfo& fi) {
        const QRegularExpressionMatch m = leftOver.match(fi.fileName());
        return m.hasMatch() && (m.captured(1) != QLatin1String("-journal") || fi.size() > 0);
    });
}

QString warehouseFileProblem(const QString& path, const QString& fileName, bool quickCheck)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo fi(path);
    if (!fi.isFile())
        return QString::fromUtf8("A fájl nem található: %1").arg(shown);
    if (fi.size() == 0)
        return QString::fromUtf8("A fájl üres (0 bájt), nem a raktár adatbázisa: %1").arg(shown);
    {
        // Read through this process's own descriptor of the file, never one opened and closed
        // here: closing any descriptor of a file drops every lock this process's SQLite holds on
        // it, a connection's write lock included.
        const engine::DatabaseFileDescriptor fajl(path);
        char fej[16] = {};
        if (fajl.fd() < 0 || ::pread(fajl.fd(), fej, sizeof fej, 0) < 0)
            return QString::fromUtf8("A fájl nem olvasható: %1").arg(shown);
        if (std::memcmp(fej, "SQLite format 3", sizeof fej) != 0)
            return QString::fromUtf8("A fájl nem a raktár adatbázisa (nem adatbázis): %1").arg(shown);
    }
    // A change needs the file, and its journal and lock files beside it, to be writable.
    if (engine::readOnlyByMode(path))
        return QString::fromUtf8("A fájl írásvédett, a program nem írhat bele: %1").arg(shown);
    if (engine::readOnlyByMode(fi.absolutePath()))
        return QString::fromUtf8("A fájl mappája írásvédett, a program nem írhat bele: %1")
            .arg(QDir::toNativeSeparators(fi.absolutePath()));
    const FileDef* def = file(fileName);
    if (!def) return QString();
    QStringList tablak;
    ReadOnlyFile f(path);
    f.run("SELECT name FROM sqlite_schema WHERE type = 'table'", [&](sqlite3_stmt* st) { tablak << ReadOnlyFile::text(st); });
    if (const QString cut = f.cutShort(); !cut.isEmpty()) return cut;
    const int rc = quickCheck ? f.quickCheck() : f.run("SELECT 1");
    if (rc == SQLITE_CORRUPT && !tablak.isEmpty())
        return QString::fromUtf8("A fájl sérült, az adatbázis ellenőrzése hibát talált: %1").arg(shown);
    if (engine::damagedCode(rc))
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

QString damageOf(const QString& path, const QString& table, bool everyPage)
{
    return engine::damageOf(path, table, everyPage);
}

QString foundDamaged(const QString& path)
{
    return engine::damageFound(path, false);
}

} // namespace data
