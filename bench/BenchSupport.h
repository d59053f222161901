#pragma once
// The large warehouse every benchmark program measures on, and the helpers they share.
//
// The warehouse (100,000 articles, 1,000,000 receipt and 1,000,000 issue lines, 300 suppliers and
// 300 customers, a receipt document row for every receipt line) is made once, straight through
// SQLite on connections with the program's collation and functions, in a folder kept between
// runs: PALMORIN_BENCH_DIR, or palmorin-bench-warehouse in the system's temporary folder. It is
// made again when it is missing or out of date (its maker's version, its size or the templates'
// schema changed); on a later day its "today" lines are moved to the new day. Each benchmark
// program works on a copy of it, made at its start beside it and removed at its end, so that
// what the windows and the writing benchmarks change never reaches the kept warehouse.
#include "Connection.h"
#include "Database.h"
#include "Recordset.h"

#include <QDate>
#include <QString>
#include <benchmark/benchmark.h>
#include <functional>
#include <sqlite3.h>

namespace bench {

constexpr int kArticles = 100000;
constexpr int kPartners = 300;
// Rows a grid shows at once, and a report page's lines with room to spare.
constexpr int kScreen = 24;

// Receipt lines, and as many issue lines: 1,000,000 each; PALMORIN_BENCH_LINES shrinks both for a
// quick look at one benchmark (in a warehouse folder of its own).
int movementLines();

// The kept warehouse's folder, made or brought to today when needed.
QString keptWarehouse();
// This program's copy of the warehouse, made at the first call (the kept warehouse made or
// brought to today first when needed) and made the working folder.
QString useWarehouse();
// The same files without the covering indexes (BEVET's and KIVET's on partner name and on
// description with the summed columns, and the articles' stock index): what those indexes cost
// on writing. Made with the warehouse.
QString withoutCoveringIndexes();

// What the warehouse holds, for benchmarks that look rows up.
QByteArray articleName(int i);     // in a scrambled order, with Hungarian letters
QByteArray articleNumber(int i);   // "C000042"
QByteArray partnerName(int i);     // "Partner 042"
// Line i of either movement table is of article i % kArticles (ten lines of each article in a
// million), of partner (i / 7) % kPartners, dated over 1,000 days; every thousandth line today.

sqlite3* openPlain(const QString& path);
// The same, keeping as many of the file's pages in memory as the engine's connections do: the
// least work compared with the engine's, not with its page cache.
sqlite3* openPlainWithEngineCache(const QString& path);
void exec(sqlite3* db, const char* sql);

// Runs an insert n times in one transaction; bind(st, i) binds the i-th row.
template <class F>
void fill(sqlite3* db, const char* sql, int n, F bind)
{
    exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) qFatal("prepare: %s", sqlite3_errmsg(db));
    for (int i = 0; i < n; ++i) {
        bind(st, i);
        if (sqlite3_step(st) != SQLITE_DONE) qFatal("insert: %s", sqlite3_errmsg(db));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT");
}

// A benchmark program's run: the warehouse made or checked, then fixture(), then every
// benchmark it registers. Each benchmark also reports the load average at its end.
template <class Fixture>
void runAfter(int& argc, char** argv, Fixture fixture)
{
    benchmark::Initialize(&argc, argv);
    useWarehouse();
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// The load average and the process's peak memory as counters of a benchmark.
void reportLoad(benchmark::State& state);

// The timed work of a benchmark whose share of instructions a profile tells: a profiler that
// collects only while this function runs (valgrind --tool=callgrind
// --toggle-collect='bench::measured*') sees the timed work, not the untimed set-up between runs.
[[gnu::noinline]] void measured(const std::function<void()>& work);

// A window's opening and closing timed, once() each time: the first opening is not timed, as
// Qt's own first-use work (fonts, styles) is not the window's.
template <class Once>
void timeOpenings(benchmark::State& state, Once once)
{
    once();
    for (auto _ : state)
        measured(once);
    reportLoad(state);
}

// 10,000 receipt lines appended to BEVET through an engine recordset over it, in one transaction,
// as a window's data control adds them (the texts, the quantity, the price and the day set), each
// run into the same table: the lines the run before added are deleted untimed, through plain.
void timeEngineAppends(benchmark::State& state, engine::Database& vixrakt, sqlite3* plain);

// Every row of a table past the highest row id it had when made: what a benchmark that appends
// deletes after each run, so that its later runs and the next benchmarks find the same table.
class RowsAfter {
public:
    RowsAfter(sqlite3* db, const char* table);
    void removeAdded() const;

private:
    sqlite3* db_;
    QByteArray table_;
    sqlite3_int64 max_ = 0;
};

} // namespace bench
