// The engine against the least work that gives the same answer, on the benchmarks' warehouse
// (100,000 articles, 1,000,000 receipt and 1,000,000 issue lines). Each "LeastWork" benchmark is
// the fastest SQLite work for the engine operation's result that was found with the file's
// indexes, on a connection of its own to the same files with the same collation, functions and
// page cache; where more than one plan is a candidate, each is a benchmark of its own ("Plan_")
// and the fastest in the run is the least work. The ratio is what the engine costs over the
// least it could do.
#include "BenchSupport.h"
#include "Connection.h"
#include "Database.h"
#include "Recordset.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace engine;

using bench::openPlainWithEngineCache;

namespace {

using bench::kArticles;

struct Fixture {
    std::shared_ptr<Database> betarol, vixrakt;
    sqlite3* plainBetarol = nullptr;   // the least-work side's own connections
    sqlite3* plainVixrakt = nullptr;

    Fixture()
    {
        bench::useWarehouse();
        plainBetarol = openPlainWithEngineCache(QString::fromLatin1(data::BetarolMdb));
        plainVixrakt = openPlainWithEngineCache(QString::fromLatin1(data::VixraktKmx));
        betarol = Database::open(data::BetarolMdb);
        vixrakt = Database::open(data::VixraktKmx);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// A statement prepared once and reset after each use.
struct Stmt {
    sqlite3_stmt* st = nullptr;
    Stmt(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) qFatal("prepare: %s", sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(st); }
    bool row() { return sqlite3_step(st) == SQLITE_ROW; }
    void done() { sqlite3_reset(st); }
    // The row's values, each read as it is stored: what the engine hands a window is the row,
    // not one column of it.
    void readRow()
    {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(st, c)); break;
            case SQLITE_NULL: break;
            default:
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                benchmark::DoNotOptimize(sqlite3_column_bytes(st, c));
            }
        }
    }
};

// --- open a table and move to its last row -------------------------------------------------

void Engine_OpenAndMoveLast(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) {
        auto rs = f.betarol->openRecordset(QString::fromUtf8("Cikkszám"));
        rs->moveLast();
        benchmark::DoNotOptimize(rs->value(1));
    }
}
// The opening alone: the set's highest row id and its first rows, which a window's grid and
// boxes show at once.
void Engine_Open(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) {
        auto rs = f.betarol->openRecordset(QString::fromUtf8("Cikkszám"));
        benchmark::DoNotOptimize(rs->value(1));
    }
}
// The last row alone, found at the end of the table's row id tree: one page read per level.
// The engine does more than this for the same row, because its recordset also reads the ids of
// the last rows, which a grid standing on the last row shows above it.
void LeastWork_OpenAndMoveLast(benchmark::State& state)
{
    Stmt last(fixture().plainBetarol, "SELECT * FROM \"Cikkszám\" ORDER BY rowid DESC LIMIT 1");
    for (auto _ : state) {
        if (!last.row()) state.SkipWithError("no row");
        last.readRow();
        last.done();
    }
}
// The ids of the last rows alone, read from the end of the row id tree: what moving to the
// last row adds to the opening (no count).
void LastIds_Articles(benchmark::State& state)
{
    Stmt last(fixture().plainBetarol, "SELECT rowid FROM \"Cikkszám\" ORDER BY rowid DESC LIMIT 256");
    for (auto _ : state) {
        while (last.row())
            benchmark::DoNotOptimize(sqlite3_column_int64(last.st, 0));
        last.done();
    }
}

// --- the first row whose description begins with a text ----------------------------------

const char* kPrefix = "őrölt 777*";

void Engine_FirstMatch(benchmark::State& state)
{
    auto rs = fixture().betarol->openRecordset(QString::fromUtf8("Cikkszám"));
    const Criteria c{{QString::fromUtf8("megnevezés"), Compare::Like, Value(QString::fromUtf8(kPrefix))}};
    for (auto _ : state) {
        if (!rs->findFirst(c)) state.SkipWithError("no match");
        benchmark::DoNotOptimize(rs->value(1));
    }
}
// The description index's range of the texts that begin "őrölt 777" (in the column's order they
// lie from "őrölt 777" up to, not including, "őrölt 778"), the `like` on the few rows in it, the
// first by row id. A scan of the table in row id order with the `like` alone reads every row
// before the first match (all of them when there is none).
void LeastWork_FirstMatch(benchmark::State& state)
{
    Stmt first(fixture().plainBetarol, "SELECT * FROM \"Cikkszám\" WHERE \"megnevezés\" >= ?2 AND \"megnevezés\" < ?3 "
                                       "AND \"megnevezés\" LIKE ?1 ORDER BY rowid LIMIT 1");
    sqlite3_bind_text(first.st, 1, kPrefix, -1, SQLITE_STATIC);
    sqlite3_bind_text(first.st, 2, "őrölt 777", -1, SQLITE_STATIC);
    sqlite3_bind_text(first.st, 3, "őrölt 778", -1, SQLITE_STATIC);
    for (auto _ : state) {
        if (!first.row()) state.SkipWithError("no match");
        first.readRow();
        first.done();
    }
}

// --- the next match after the current row, in a set sorted by description -----------------

void Engine_FindNext(benchmark::State& state)
{
    auto rs = fixture().betarol->openRecordset(QString::fromUtf8("select * from Cikkszám order by megnevezés"));
    const Criteria c{{QString::fromUtf8("megnevezés"), Compare::Like, Value(QString::fromUtf8("*77*"))}};
    rs->moveFirst();
    for (auto _ : state) {
        if (!rs->findNext(c)) rs->moveFirst();
        benchmark::DoNotOptimize(rs->value(1));
    }
}
// From the current row's description and row id on, in the set's order: each statement walks
// the description index from the current entry and stops at the first match (a pattern that
// begins with a wildcard has no range to narrow it).
void LeastWork_FindNext(benchmark::State& state)
{
    sqlite3* db = fixture().plainBetarol;
    Stmt first(db, "SELECT rowid, \"megnevezés\" FROM \"Cikkszám\" ORDER BY \"megnevezés\", rowid LIMIT 1");
    Stmt same(db, "SELECT rowid, \"megnevezés\" FROM \"Cikkszám\" WHERE \"megnevezés\" LIKE '*77*' AND \"megnevezés\" = ?1 "
                  "AND rowid > ?2 ORDER BY rowid LIMIT 1");
    Stmt after(db, "SELECT rowid, \"megnevezés\" FROM \"Cikkszám\" WHERE \"megnevezés\" LIKE '*77*' AND \"megnevezés\" > ?1 "
                   "ORDER BY \"megnevezés\", rowid LIMIT 1");
    Stmt row(db, "SELECT * FROM \"Cikkszám\" WHERE rowid = ?");
    QByteArray name;
    sqlite3_int64 id = 0;
    auto toFirst = [&] {
        first.row();
        name = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(first.st, 1)));
        id = sqlite3_column_int64(first.st, 0);
        first.done();
    };
    toFirst();
    for (auto _ : state) {
        Stmt* hit = nullptr;
        for (Stmt* s : {&same, &after}) {
            sqlite3_bind_text(s->st, 1, name.constData(), int(name.size()), SQLITE_STATIC);
            if (s == &same) sqlite3_bind_int64(s->st, 2, id);
            if (s->row()) { hit = s; break; }
            s->done();
        }
        // Past the last match the engine's side moves to the first row: so does this side.
        if (hit) {
            id = sqlite3_column_int64(hit->st, 0);
            name = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(hit->st, 1)));
            hit->done();
        } else {
            toFirst();
        }
        sqlite3_bind_int64(row.st, 1, id);
        row.row();
        row.readRow();
        row.done();
    }
}

// --- the articles re-opened in Hungarian order ----------------------------------------------

// What a list shows after its header is clicked: the first screenful in the new order.
constexpr int kScreenful = 20;

void Engine_SortedReopen(benchmark::State& state)
{
    auto rs = fixture().betarol->openRecordset(QString::fromUtf8("Cikkszám"));
    bool desc = false;
    for (auto _ : state) {
        bench::measured([&] {
            rs->sortBy(QString::fromUtf8("megnevezés"), desc = !desc);
            for (int r = 0; r < kScreenful; ++r) benchmark::DoNotOptimize(rs->valueAt(r, 1));
        });
    }
}
// The first screenful's rows in the new order, in one statement: the description index read
// from either end, 20 entries and their rows.
void LeastWork_SortedReopen(benchmark::State& state)
{
    sqlite3* db = fixture().plainBetarol;
    const QByteArray limit = " LIMIT " + QByteArray::number(kScreenful);
    Stmt up(db, QByteArray("SELECT * FROM \"Cikkszám\" ORDER BY \"megnevezés\", rowid" + limit).constData());
    Stmt down(db, QByteArray("SELECT * FROM \"Cikkszám\" ORDER BY \"megnevezés\" DESC, rowid" + limit).constData());
    bool desc = false;
    for (auto _ : state) {
        Stmt& s = (desc = !desc) ? down : up;
        while (s.row()) s.readRow();
        s.done();
    }
}

// --- a grouped sum over the receipt lines ---------------------------------------------------

const char* kGroupedSum = "select MEGNEVEZES, sum(MENNYISEG) as m, sum(NETTO*MENNYISEG) as ne from BEVET group by MEGNEVEZES";

// Each side of the grouped sums runs once before it is timed: a run takes a fifth of a second,
// so a benchmark makes only a few, and the process's first read of the file would otherwise be
// most of the figure of whichever side happens to run first.
void Engine_GroupedSum(benchmark::State& state)
{
    auto& f = fixture();
    benchmark::DoNotOptimize(f.vixrakt->openRecordset(QString::fromUtf8(kGroupedSum))->recordCount());
    for (auto _ : state) {
        auto rs = f.vixrakt->openRecordset(QString::fromUtf8(kGroupedSum));
        benchmark::DoNotOptimize(rs->recordCount());
    }
}
void readGroupedSum(benchmark::State& state, const char* sql)
{
    Stmt s(fixture().plainVixrakt, sql);
    auto readAll = [&] {
        int rows = 0;
        while (s.row()) {
            benchmark::DoNotOptimize(sqlite3_column_text(s.st, 0));
            benchmark::DoNotOptimize(sqlite3_column_double(s.st, 1));
            benchmark::DoNotOptimize(sqlite3_column_double(s.st, 2));
            ++rows;
        }
        s.done();
        benchmark::DoNotOptimize(rows);
    };
    readAll();
    for (auto _ : state)
        bench::measured(readAll);
}
// The plans for the same groups, sums and order: the covering index on description, unit, VAT
// rate, quantity and net price read in its order (no row read, no sort); the table read as it
// lies and sorted by description; the description index, one random row read per line.
void Plan_GroupedSumByCoveringIndex(benchmark::State& state)
{
    readGroupedSum(state, "select MEGNEVEZES, sum(MENNYISEG) as m, sum(NETTO*MENNYISEG) as ne from BEVET "
                          "INDEXED BY BEVET_MEGNEVEZES_MENNY_EGYS_AFA_MENNYISEG_NETTO group by MEGNEVEZES");
}
void Plan_GroupedSumByTableScan(benchmark::State& state)
{
    readGroupedSum(state, "select MEGNEVEZES, sum(MENNYISEG) as m, sum(NETTO*MENNYISEG) as ne from BEVET NOT INDEXED group by MEGNEVEZES");
}
void Plan_GroupedSumByDescriptionIndex(benchmark::State& state)
{
    readGroupedSum(state, "select MEGNEVEZES, sum(MENNYISEG) as m, sum(NETTO*MENNYISEG) as ne from BEVET "
                          "INDEXED BY BEVET_MEGNEVEZES group by MEGNEVEZES");
}
// The table scan's sort grouped by the descriptions' bytes: what the Hungarian comparison costs
// over the cheapest one (its groups differ where only letter case does).
void Binary_GroupedSumByTableScan(benchmark::State& state)
{
    readGroupedSum(state, "select MEGNEVEZES, sum(MENNYISEG) as m, sum(NETTO*MENNYISEG) as ne from BEVET NOT INDEXED "
                          "group by MEGNEVEZES COLLATE BINARY");
}

// --- 10,000 receipt lines added in one transaction --------------------------------------------

void Engine_Append10000(benchmark::State& state)
{
    bench::timeEngineAppends(state, *fixture().vixrakt, fixture().plainVixrakt);
}
// One prepared insert, the texts bound as they stand, in one transaction: each line's row and
// its index entries, nothing else.
void LeastWork_Append10000(benchmark::State& state)
{
    sqlite3* db = fixture().plainVixrakt;
    Stmt insert(db, "INSERT INTO BEVET (MEGNEVEZES, MENNYISEG, NETTO, BEDATUM, ELADONEV) VALUES (?,?,?,?,?)");
    sqlite3_bind_text(insert.st, 1, "Új cikk", -1, SQLITE_STATIC);
    sqlite3_bind_double(insert.st, 3, 199.5);
    sqlite3_bind_text(insert.st, 4, "2026-12-14", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert.st, 5, "Szállító Kft.", -1, SQLITE_STATIC);
    const bench::RowsAfter added(db, "BEVET");
    for (auto _ : state) {
        state.PauseTiming();
        added.removeAdded();
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < 10000; ++i) {
            sqlite3_bind_double(insert.st, 2, i % 7);
            sqlite3_step(insert.st);
            sqlite3_reset(insert.st);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    added.removeAdded();
}

// --- back to a bookmarked row of a sorted set -------------------------------------------------

void Engine_Bookmark(benchmark::State& state)
{
    auto rs = fixture().betarol->openRecordset(QString::fromUtf8("select * from Cikkszám order by megnevezés"));
    rs->setAbsolutePosition(kArticles / 3);
    const Bookmark b = rs->bookmark();
    int i = 0;
    for (auto _ : state) {
        rs->setAbsolutePosition((i++ * 7919) % kArticles);
        rs->setBookmark(b);
        benchmark::DoNotOptimize(rs->value(1));
    }
}
// The row by its id: one search of the row id tree.
void LeastWork_Bookmark(benchmark::State& state)
{
    Stmt row(fixture().plainBetarol, "SELECT * FROM \"Cikkszám\" WHERE rowid = ?");
    for (auto _ : state) {
        sqlite3_bind_int64(row.st, 1, kArticles / 3);
        row.row();
        row.readRow();
        row.done();
    }
}

} // namespace

BENCHMARK(Engine_OpenAndMoveLast)->Unit(benchmark::kMillisecond);
BENCHMARK(LeastWork_OpenAndMoveLast)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(LastIds_Articles)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_FirstMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(LeastWork_FirstMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_FindNext)->Unit(benchmark::kMillisecond);
BENCHMARK(LeastWork_FindNext)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_SortedReopen)->Unit(benchmark::kMillisecond);
BENCHMARK(LeastWork_SortedReopen)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_GroupedSum)->Unit(benchmark::kMillisecond);
BENCHMARK(Plan_GroupedSumByCoveringIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(Plan_GroupedSumByTableScan)->Unit(benchmark::kMillisecond);
BENCHMARK(Plan_GroupedSumByDescriptionIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(Binary_GroupedSumByTableScan)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_Append10000)->Unit(benchmark::kMillisecond);
BENCHMARK(LeastWork_Append10000)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_Bookmark)->Unit(benchmark::kMillisecond);
BENCHMARK(LeastWork_Bookmark)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::runAfter(argc, argv, fixture);
    return 0;
}
