/*
 * Builds the large warehouse the benchmarks share by writing rows straight through SQLite, keeps
 * it in a folder between runs, and hands each benchmark program a private copy of it. useWarehouse
 * asks workFolder for a temporary folder, which first calls masterWarehouse; that makes the kept
 * warehouse under a file lock, compares its stamp and then fills it anew, moves its dates to
 * today, or leaves it as it is. copyFiles then copies its files into the working folder. Each of
 * these steps sits in a function-local static, so it runs once per process, and
 * withoutCoveringIndexes depends on useWarehouse having made the working copy.
 */
#include "BenchSupport.h"

#include "Schema.h"
#include "Templates.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <sys/resource.h>

namespace bench {

namespace {

// Raised whenever what the warehouse holds changes, so that a kept warehouse is made again.
constexpr int kMakerVersion = 1;
constexpr int kDefaultLines = 1000000;
// Holds the identity line and the day line; copyFiles skips it, so working copies never carry a
// stamp.
const char* const kStampFile = "warehouse.stamp";
const char* const kWithoutCovering = "without-covering";

QString filePath(const QString& dir, const char* file) { return QDir(dir).filePath(QString::fromLatin1(file)); }

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the temporary QByteArray the callers pass, such
// as articleNumber(i), may go as soon as the bind returns.
void bindText(sqlite3_stmt* st, int col, const QByteArray& s) { sqlite3_bind_text(st, col, s.constData(), int(s.size()), SQLITE_TRANSIENT); }

// The templates' schema as a digest: a warehouse made from other templates is out of date.
QByteArray schemaDigest()
{
    // The templates are created afresh in a throwaway folder, so the digest reflects the template
    // definitions and not any file in the warehouse.
    QTemporaryDir dir;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const data::FileDef& f : data::files()) {
        data::createDatabaseFile(f, dir.filePath(f.name));
        sqlite3* db = openPlain(dir.filePath(f.name));
        sqlite3_stmt* st = nullptr;
        // Ordering by type and name makes the digest independent of storage order; ifnull turns
        // the NULL sql of SQLite's automatic indexes into an empty text, so every row adds three
        // lines.
        sqlite3_prepare_v2(db, "SELECT type, name, ifnull(sql, '') FROM sqlite_schema ORDER BY type, name", -1, &st, nullptr);
        // The file's name goes into the hash, so moving a table from one file to another also
        // changes the digest.
        hash.addData(f.name.toUtf8());
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < 3; ++c) hash.addData(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, c))) + '\n');
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    return hash.result().toHex();
}

QByteArray isoDay(const QDate& d) { return d.toString(Qt::ISODate).toUtf8(); }

// Line i's day: every thousandth line today, the others over 1,000 days from 2020.
QByteArray lineDay(int i, const QByteArray& today)
{
    // i = 0 or 1000 gives today; i = 1 gives 2020-01-02; i = 1999 gives 999 days later,
    // 2022-09-26. Offset 0 (2020-01-01) never occurs.
    return i % 1000 == 0 ? today : isoDay(QDate(2020, 1, 1).addDays(i % 1000));
}

struct Stamp {
    QByteArray identity;   // maker, size and schema: a different one means making the warehouse again
    QByteArray day;        // the day its "today" lines carry
};

// A missing file or one with fewer than two lines yields an empty identity, which never equals a
// built one, since a built identity always starts with "maker", so the warehouse is made again.
Stamp readStamp(const QString& dir)
{
    QFile f(QDir(dir).filePath(QString::fromLatin1(kStampFile)));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QList<QByteArray> lines = f.readAll().split('\n');
    return lines.size() >= 2 ? Stamp{lines[0], lines[1]} : Stamp{};
}

void writeStamp(const QString& dir, const Stamp& s)
{
    // QSaveFile replaces the stamp only on commit; because the stamp is written after the fill, a
    // fill that stops halfway leaves no matching stamp.
    QSaveFile f(QDir(dir).filePath(QString::fromLatin1(kStampFile)));
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write the warehouse's stamp in %s", qPrintable(dir));
    f.write(s.identity + '\n' + s.day + '\n');
    if (!f.commit()) qFatal("cannot write the warehouse's stamp in %s", qPrintable(dir));
}

void fillWarehouse(const QString& dir, int lines, const QByteArray& today)
{
    // Every file is created empty from the template definitions before any table is filled.
    for (const data::FileDef& f : data::files()) data::createDatabaseFile(f, QDir(dir).filePath(f.name));

    sqlite3* betarol = openPlain(filePath(dir, data::BetarolMdb));
    fill(betarol,
         "INSERT INTO \"Cikkszám\" (\"cikkszám\", \"megnevezés\", \"MENNYISEG\", \"NETTO\", \"AFA\", \"ARUKOD\") VALUES (?,?,?,?,27,'8471')",
         kArticles, [](sqlite3_stmt* st, int i) {
             bindText(st, 1, articleNumber(i));
             bindText(st, 2, articleName(i));
             // For example, i = 1234 gives a quantity of 34 and a net price of 434.
             sqlite3_bind_double(st, 3, i % 50);
             sqlite3_bind_double(st, 4, 100 + i % 900);
         });
    fill(betarol, "INSERT INTO beraktar (BerNev, BerIrszam, BerSzekhely, recordID) VALUES (?, '1234', 'Győr', ?)", kPartners,
         [](sqlite3_stmt* st, int i) {
             bindText(st, 1, partnerName(i));
             // recordID counts from 1, while the name wraps every kPartners rows.
             sqlite3_bind_int(st, 2, i + 1);
         });
    sqlite3_close(betarol);

    sqlite3* kitarol = openPlain(filePath(dir, data::KitarolMdb));
    fill(kitarol, "INSERT INTO \"Címzett\" (CimNev, recordID) VALUES (?,?)", kPartners, [](sqlite3_stmt* st, int i) {
        bindText(st, 1, partnerName(i));
        sqlite3_bind_int(st, 2, i + 1);
    });
    sqlite3_close(kitarol);

    sqlite3* vixrakt = openPlain(filePath(dir, data::VixraktKmx));
    for (const bool receipt : {true, false}) {
        const char* sql = receipt ? "INSERT INTO BEVET (MEGNEVEZES, ARUKOD, MENNYISEG, MENNY_EGYS, NETTO, AFA, BESZERZAR, BEDATUM, "
                                    "ELADONEV, \"Cikkszám\") VALUES (?,'8471',?,'db',250,27,200,?,?,?)"
                                  : "INSERT INTO KIVET (MEGNEVEZES, ARUKOD, MENNYISEG, MENNY_EGYS, NETTO, AFA, BESZERZAR, KIDATUM, "
                                    "VEVONEV, \"Cikkszám\") VALUES (?,'8471',?,'db',250,27,200,?,?,?)";
        fill(vixrakt, sql, lines, [&](sqlite3_stmt* st, int i) {
            bindText(st, 1, articleName(i % kArticles));
            // Receipt quantities run from 1 to 10 and issue quantities from 1 to 5.
            sqlite3_bind_double(st, 2, 1 + i % (receipt ? 10 : 5));
            bindText(st, 3, lineDay(i, today));
            // Seven consecutive lines share a partner, and partnerName wraps the result modulo
            // kPartners.
            bindText(st, 4, partnerName(i / 7));
            bindText(st, 5, articleNumber(i % kArticles));
        });
    }
    // Five lines to a receipt document.
    fill(vixrakt,
         "INSERT INTO BeveteliBizonylat (\"Sorszám\", \"Dátum\", \"EladóNeve\", \"Megnevezés\", \"Mennyiség\") "
         "VALUES (?, '2024-03-15', ?, ?, 1)",
         lines, [](sqlite3_stmt* st, int i) {
             sqlite3_bind_int(st, 1, 1 + i / 5);
             bindText(st, 2, partnerName(i / 5));
             bindText(st, 3, articleName(i % kArticles));
         });
    sqlite3_close(vixrakt);

    // The copies without the covering indexes.
    const QString bare = QDir(dir).filePath(QString::fromLatin1(kWithoutCovering));
    QDir().mkpath(bare);
    // Only these two files carry the indexes measured; Kitarol has no copy here.
    for (const char* file : {data::BetarolMdb, data::VixraktKmx}) {
        if (!QFile::copy(filePath(dir, file), filePath(bare, file))) qFatal("cannot copy %s", file);
        sqlite3* db = openPlain(filePath(bare, file));
        for (const data::TableDef& t : data::file(QString::fromLatin1(file))->tables) {
            const bool movement = t.name == QLatin1String("BEVET") || t.name == QLatin1String("KIVET");
            for (const data::IndexDef& i : t.indexes) {
                // In BEVET and KIVET, every index over more than one column counts as covering;
                // elsewhere, only Cikkszám's index on MENNYISEG alone counts. Every other index
                // stays.
                const bool covering = movement ? i.columns.size() > 1
                                               : t.name == QStringLiteral("Cikkszám") && i.columns == QStringList{QStringLiteral("MENNYISEG")};
                if (covering) exec(db, QStringLiteral("DROP INDEX \"%1\"").arg(i.name).toUtf8().constData());
            }
        }
        // VACUUM gives back the pages the dropped indexes held, so the copy's size is that of a
        // file that never had them.
        exec(db, "VACUUM");
        sqlite3_close(db);
    }
}

// A warehouse made on an earlier day: its "today" lines are moved to today, and the inventory
// snapshots of other days go (the benchmarks make today's).
void moveToToday(const QString& dir, const QByteArray& from, const QByteArray& today)
{
    // The copies without covering indexes carry the same dated lines, so they are moved to the new
    // day too.
    for (const QString& folder : {dir, QDir(dir).filePath(QString::fromLatin1(kWithoutCovering))}) {
        sqlite3* db = openPlain(filePath(folder, data::VixraktKmx));
        exec(db, "BEGIN");
        // ?1 is the stamp's old day and ?2 is today. LELTAR keeps only the snapshot rows dated
        // today.
        for (const char* sql : {"UPDATE BEVET SET BEDATUM = ?2 WHERE BEDATUM = ?1", "UPDATE KIVET SET KIDATUM = ?2 WHERE KIDATUM = ?1",
                                "DELETE FROM LELTAR WHERE TS <> ?2"}) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) qFatal("%s: %s", sql, sqlite3_errmsg(db));
            bindText(st, 1, from);
            bindText(st, 2, today);
            if (sqlite3_step(st) != SQLITE_DONE) qFatal("%s: %s", sql, sqlite3_errmsg(db));
            sqlite3_finalize(st);
        }
        exec(db, "COMMIT");
        sqlite3_close(db);
    }
}

QString warehouseFolder()
{
    QString dir = qEnvironmentVariableIsSet("PALMORIN_BENCH_DIR") ? qEnvironmentVariable("PALMORIN_BENCH_DIR")
                                                                   : QDir::temp().filePath(QStringLiteral("palmorin-bench-warehouse"));
    // For example, PALMORIN_BENCH_LINES=5000 gives a folder ending in "-5000", so a small
    // warehouse never replaces the full one.
    if (movementLines() != kDefaultLines) dir += QStringLiteral("-%1").arg(movementLines());
    return QDir(dir).absolutePath();
}

// The kept warehouse, made or brought to today when needed.
QString masterWarehouse()
{
    // Runs once per process; later calls return the folder without checking the stamp again.
    static const QString dir = [] {
        const QString d = warehouseFolder();
        QDir().mkpath(d);
        // Two benchmark programs started together make it once.
        QLockFile lock(d + QStringLiteral(".lock"));
        // A stale time of 0 means a lock held through a fill that lasts minutes is not taken over
        // because of its age.
        lock.setStaleLockTime(0);
        // lock() waits for the other program to finish; that program has then written a matching
        // stamp, so this one does not make the warehouse again. The lock is released when the
        // lambda returns.
        if (!lock.lock()) qFatal("cannot lock %s", qPrintable(d));
        const QByteArray today = isoDay(QDate::currentDate());
        const QByteArray identity = QByteArray("maker ") + QByteArray::number(kMakerVersion) + " lines " +
                                    QByteArray::number(movementLines()) + " schema " + schemaDigest();
        const Stamp stamp = readStamp(d);
        if (stamp.identity != identity) {
            fprintf(stderr, "Making the warehouse in %s (%d + %d lines)...\n", qPrintable(d), movementLines(), movementLines());
            // Removing the whole folder also drops the old without-covering copies and any
            // leftover files.
            QDir(d).removeRecursively();
            QDir().mkpath(d);
            fillWarehouse(d, movementLines(), today);
            writeStamp(d, {identity, today});
        } else if (stamp.day != today) {
            moveToToday(d, stamp.day, today);
            writeStamp(d, {identity, today});
        }
        return d;
    }();
    return dir;
}

// The files of a folder copied into another.
void copyFiles(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    // Only plain files are copied; the without-covering subfolder is copied separately by
    // withoutCoveringIndexes.
    for (const QString& f : QDir(from).entryList(QDir::Files))
        if (f != QLatin1String(kStampFile) && !QFile::copy(QDir(from).filePath(f), QDir(to).filePath(f)))
            qFatal("cannot copy %s into %s", qPrintable(f), qPrintable(to));
}

// This program's copy of the kept warehouse: the windows and the writing benchmarks change what
// they work on (a window's exit deletes an empty line, a stocking marks one), and the kept
// warehouse stays as it was made.
QTemporaryDir& workFolder()
{
    // The XXXXXX template puts the copy beside the kept warehouse, on the same disk. The folder is
    // removed when this static is destroyed at program end.
    static QTemporaryDir dir(masterWarehouse() + QStringLiteral("-work-XXXXXX"));
    return dir;
}

} // namespace

int movementLines()
{
    // An unset variable gives 1,000,000; a value that is not a number reads as 0.
    return qEnvironmentVariableIsSet("PALMORIN_BENCH_LINES") ? qEnvironmentVariableIntValue("PALMORIN_BENCH_LINES") : kDefaultLines;
}

QString useWarehouse()
{
    static const QString dir = [] {
        const QString d = workFolder().path();
        if (!workFolder().isValid()) qFatal("cannot make a working copy of %s", qPrintable(masterWarehouse()));
        copyFiles(masterWarehouse(), d);
        return d;
    }();
    // The working folder is set on every call, not only the first, so any later call restores it.
    QDir::setCurrent(dir);
    return dir;
}

QString keptWarehouse() { return masterWarehouse(); }

QString withoutCoveringIndexes()
{
    static const QString dir = [] {
        // Calling useWarehouse first guarantees that the working copy, inside which this folder
        // sits, exists.
        const QString d = QDir(useWarehouse()).filePath(QString::fromLatin1(kWithoutCovering));
        copyFiles(QDir(masterWarehouse()).filePath(QString::fromLatin1(kWithoutCovering)), d);
        return d;
    }();
    return dir;
}

QByteArray articleName(int i)
{
    static const char* words[] = {"Csavar", "Őrölt", "anya", "Ábécé", "Zsák", "éjjeli", "Gyűrű", "kábel"};
    // i = 0 gives "Csavar 0"; i = 1 picks word 7919 % 8 = 7 and number 104729 % 100000 = 4729,
    // giving "kábel 4729".
    return QStringLiteral("%1 %2").arg(QString::fromUtf8(words[(unsigned(i) * 7919u) % 8u])).arg((unsigned(i) * 104729u) % unsigned(kArticles)).toUtf8();
}

// i = 42 gives "C000042"; numbers of more than six digits simply grow longer.
QByteArray articleNumber(int i) { return QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')).toUtf8(); }

// i = 342 wraps to 42 and gives "Partner 042".
QByteArray partnerName(int i) { return QStringLiteral("Partner %1").arg(i % kPartners, 3, 10, QLatin1Char('0')).toUtf8(); }

sqlite3* openPlain(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) qFatal("open %s", qPrintable(path));
    // Registering the engine's functions lets the template schema's collation and functions work
    // on this connection.
    engine::registerFunctions(db);
    return db;
}

sqlite3* openPlainWithEngineCache(const QString& path)
{
    sqlite3* db = openPlain(path);
    // A negative cache_size is read as KiB rather than pages.
    exec(db, ("PRAGMA cache_size=-" + QByteArray::number(engine::kPageCacheKiB)).constData());
    return db;
}

void exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) qFatal("%s: %s", sql, err);
}

void measured(const std::function<void()>& work)
{
    work();
}

void reportLoad(benchmark::State& state)
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // ru_maxrss is read as kilobytes and divided down to MB.
    state.counters["peak_MB"] = double(u.ru_maxrss) / 1024.0;
    double load[1] = {0};
    // The load counter is set only when one sample is actually returned.
    if (getloadavg(load, 1) == 1) state.counters["load"] = load[0];
}

void timeEngineAppends(benchmark::State& state, engine::Database& vixrakt, sqlite3* plain)
{
    // The recordset is opened once; each run appends through the same one.
    auto rs = vixrakt.openRecordset(QStringLiteral("BEVET"));
    // The highest rowid is recorded before the first run, so every later cleanup returns BEVET to
    // that state.
    const RowsAfter added(plain, "BEVET");
    for (auto _ : state) {
        state.PauseTiming();
        added.removeAdded();
        state.ResumeTiming();
        vixrakt.transaction([&] {
            // The column numbers follow the positions of BEVET's fields as the recordset exposes
            // them.
            for (int i = 0; i < 10000; ++i) {
                rs->addNew();
                rs->setValue(0, QStringLiteral("Új cikk"));
                rs->setValue(3, double(i % 7));
                rs->setValue(5, 199.5);
                rs->setValue(18, engine::Value(QDate(2026, 12, 14)));
                rs->setValue(10, QStringLiteral("Szállító Kft."));
                rs->update();
            }
        });
    }
    added.removeAdded();
    reportLoad(state);
}

RowsAfter::RowsAfter(sqlite3* db, const char* table)
    : db_(db), table_(table)
{
    sqlite3_stmt* st = nullptr;
    // max(rowid) of an empty table is NULL, which reads as 0, so max_ stays 0 and removeAdded
    // deletes every row.
    sqlite3_prepare_v2(db_, ("SELECT max(rowid) FROM " + table_).constData(), -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) max_ = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
}

void RowsAfter::removeAdded() const
{
    exec(db_, ("DELETE FROM " + table_ + " WHERE rowid > " + QByteArray::number(max_)).constData());
}

} // namespace bench
