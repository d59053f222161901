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

// A database file opened read-only by SQLite alone, without the engine's own opening, which
// sets the journal mode and so would change another program's file. Nothing is written into it.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& path) : path_(path)
    {
        rc_ = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READONLY, nullptr) & 0xff;
        if (rc_ != SQLITE_OK) return;
        sqlite3_busy_timeout(db_, 5000);   // another workstation committing
        engine::registerFunctions(db_);    // the indexes' collation, which the check reads by
    }
    ~ReadOnlyFile() { sqlite3_close_v2(db_); }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Runs a statement to its end, each row handed to row; SQLite's primary result code. After a
    // failure (the opening's included) nothing more runs and the first failure is kept.
    int run(const char* sql, const std::function<void(sqlite3_stmt*)>& row = {})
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
    static QString text(sqlite3_stmt* st) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))); }

    // SQLite's quick check of every page; a check that finds damage gives SQLITE_CORRUPT.
    int quickCheck()
    {
        bool whole = true;
        const int r = run("PRAGMA quick_check(1)", [&](sqlite3_stmt* st) { whole = whole && text(st) == QLatin1String("ok"); });
        return r == SQLITE_OK && !whole ? rc_ = SQLITE_CORRUPT : r;
    }

    // Why the file is shorter than the pages it holds (its header's count, or a last page cut
    // off inside): SQLite reads the missing end as zeros, and a write would make them part of the
    // file. Empty when it is not, or when SQLite cannot tell.
    QString cutShort()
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

private:
    QString path_;
    sqlite3* db_ = nullptr;
    int rc_ = SQLITE_OK;
};

bool damaged(int rc) { return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB; }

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
    ReadOnlyFile f(path);
    f.run("SELECT name FROM sqlite_schema WHERE type = 'table'", [&](sqlite3_stmt* st) { tablak << ReadOnlyFile::text(st); });
    if (const QString cut = f.cutShort(); !cut.isEmpty()) return cut;
    const int rc = quickCheck ? f.quickCheck() : f.run("SELECT 1");
    if (rc == SQLITE_CORRUPT && !tablak.isEmpty())
        return QString::fromUtf8("A fájl sérült, az adatbázis ellenőrzése hibát talált: %1").arg(shown);
    if (damaged(rc))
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
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile()) return {};
    ReadOnlyFile f(path);
    if (damaged(f.run("SELECT count(*) FROM sqlite_schema")))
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
    if (damaged(f.run("SELECT 1")))
        return QString::fromUtf8("A fájl sérült, az adatbázis ellenőrzése hibát talált: %1").arg(shown);
    return {};
}

} // namespace data
