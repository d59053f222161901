#include "WarehouseCheck.h"

#include "Connection.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <sqlite3.h>

namespace data {

namespace {

// The tables of a database file, and with quick SQLite's quick check of every page, read
// without writing anything into it (the engine's own opening sets the journal mode, which would
// change another program's file). Returns SQLite's result; a check that found damage gives
// SQLITE_CORRUPT.
int readFile(const QString& path, QStringList& names, bool quick)
{
    sqlite3* db = nullptr;
    const QByteArray p = path.toUtf8();
    int rc = sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const auto run = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* st = nullptr;
        int r = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        if (r == SQLITE_OK) {
            while ((r = sqlite3_step(st)) == SQLITE_ROW) row(st);
            if (r == SQLITE_DONE) r = SQLITE_OK;
        }
        sqlite3_finalize(st);
        return r;
    };
    const auto text = [](sqlite3_stmt* st) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))); };
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);   // another workstation committing
        engine::registerFunctions(db);    // the indexes' collation, which the check reads by
        rc = run("SELECT name FROM sqlite_schema WHERE type = 'table'", [&](sqlite3_stmt* st) { names << text(st); });
    }
    if (rc == SQLITE_OK && quick) {
        bool whole = true;
        rc = run("PRAGMA quick_check(1)", [&](sqlite3_stmt* st) { whole = whole && text(st) == QLatin1String("ok"); });
        if (rc == SQLITE_OK && !whole) rc = SQLITE_CORRUPT;
    }
    sqlite3_close_v2(db);
    return rc & 0xff;
}

} // namespace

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
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QString::fromUtf8("A fájl nem olvasható: %1").arg(shown);
        if (f.read(16) != QByteArray("SQLite format 3", 16))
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
    const int rc = readFile(path, tablak, quickCheck);
    if (rc == SQLITE_CORRUPT && !tablak.isEmpty())
        return QString::fromUtf8("A fájl sérült, az adatbázis ellenőrzése hibát talált: %1").arg(shown);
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
