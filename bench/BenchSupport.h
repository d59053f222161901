#pragma once
// Filling a warehouse file for a benchmark straight through SQLite, on a connection that has the
// program's collation and functions (the indexed text columns compare in Hungarian order).
#include "Connection.h"

#include <QDate>
#include <QString>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace bench {

// A benchmark program's run: its warehouse made by fixture(), then every benchmark it registers.
template <class Fixture>
void runAfter(int& argc, char** argv, Fixture fixture)
{
    benchmark::Initialize(&argc, argv);
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// A window's opening and closing timed, once() each time: the first opening is not timed, as
// Qt's own first-use work (fonts, styles) is not the window's.
template <class Once>
void timeOpenings(benchmark::State& state, Once once)
{
    once();
    for (auto _ : state)
        once();
}

inline sqlite3* openPlain(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) qFatal("open %s", qPrintable(path));
    engine::registerFunctions(db);
    return db;
}

// The same, keeping as many of the file's pages in memory as the engine's connections do: the
// least work compared with the engine's, not with its page cache.
inline sqlite3* openPlainWithEngineCache(const QString& path)
{
    sqlite3* db = openPlain(path);
    const QByteArray pragma = "PRAGMA cache_size=-" + QByteArray::number(engine::kPageCacheKiB);
    if (sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) qFatal("cache_size: %s", sqlite3_errmsg(db));
    return db;
}

// Runs an insert n times in one transaction; bind(st, i) binds the i-th row.
template <class F>
void fill(sqlite3* db, const char* sql, int n, F bind)
{
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) qFatal("BEGIN: %s", sqlite3_errmsg(db));
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) qFatal("prepare: %s", sqlite3_errmsg(db));
    for (int i = 0; i < n; ++i) {
        bind(st, i);
        if (sqlite3_step(st) != SQLITE_DONE) qFatal("insert: %s", sqlite3_errmsg(db));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) qFatal("COMMIT: %s", sqlite3_errmsg(db));
}

// The large warehouse's sizes: 100,000 articles and 1,000,000 movement lines, half receipts,
// half issues. PALMORIN_BENCH_LINES shrinks the movement tables for a quick look at one benchmark.
constexpr int kArticles = 100000;
inline int movementLines()
{
    return qEnvironmentVariableIsSet("PALMORIN_BENCH_LINES") ? qEnvironmentVariableIntValue("PALMORIN_BENCH_LINES") : 1000000;
}

// Descriptions in a scrambled order, with Hungarian letters, so that sorting has work to do.
inline QByteArray articleName(int i)
{
    static const char* words[] = {"Csavar", "Őrölt", "anya", "Ábécé", "Zsák", "éjjeli", "Gyűrű", "kábel"};
    return QStringLiteral("%1 %2").arg(QString::fromUtf8(words[(unsigned(i) * 7919u) % 8u])).arg((unsigned(i) * 104729u) % unsigned(kArticles)).toUtf8();
}
inline QByteArray articleNumber(int i) { return QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')).toUtf8(); }

inline void fillArticles(sqlite3* db)
{
    fill(db, "INSERT INTO \"Cikkszám\" (\"cikkszám\", \"megnevezés\", \"MENNYISEG\", \"NETTO\", \"AFA\", \"ARUKOD\") VALUES (?,?,?,?,27,'8471')",
         kArticles, [](sqlite3_stmt* st, int i) {
             const QByteArray no = articleNumber(i);
             const QByteArray name = articleName(i);
             sqlite3_bind_text(st, 1, no.constData(), int(no.size()), SQLITE_TRANSIENT);
             sqlite3_bind_text(st, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
             sqlite3_bind_double(st, 3, i % 50);
             sqlite3_bind_double(st, 4, 100 + i % 900);
         });
}

// n lines of BEVET or KIVET over 5,000 of the articles (100 lines each in a million), dated
// over 1,000 days.
inline void fillMovements(sqlite3* db, const char* table, int n)
{
    const bool receipt = qstrcmp(table, "BEVET") == 0;
    const QByteArray sql = QByteArray("INSERT INTO ") + table + " (MEGNEVEZES, ARUKOD, MENNYISEG, NETTO, Cikkszám, " +
                           (receipt ? "BEDATUM, ELADONEV" : "KIDATUM, VEVONEV") + ") VALUES (?,?,?,?,?,?,?)";
    fill(db, sql.constData(), n, [](sqlite3_stmt* st, int i) {
        const QByteArray name = articleName(i % 5000);
        const QByteArray no = articleNumber(i % 5000);
        const QByteArray day = QDate(2020, 1, 1).addDays(i % 1000).toString(Qt::ISODate).toUtf8();
        const QByteArray partner = QStringLiteral("Partner %1").arg(i % 300).toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, "8471", 4, SQLITE_STATIC);
        sqlite3_bind_double(st, 3, 1 + i % 10);
        sqlite3_bind_double(st, 4, 250);
        sqlite3_bind_text(st, 5, no.constData(), int(no.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 6, day.constData(), int(day.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 7, partner.constData(), int(partner.size()), SQLITE_TRANSIENT);
    });
}

} // namespace bench
