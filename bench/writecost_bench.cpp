// What the covering indexes cost on writing and what they buy on reading, on the benchmarks'
// warehouse and on a copy of it without them (BEVET's and KIVET's indexes on partner name and on
// description with the summed columns, and the articles' stock index). Writing: 10,000 receipt
// lines appended through the engine in one transaction, and one receipt line stocked into its
// article (the line ticked and the stock raised, in one transaction over the two files).
// Reading: the reads those indexes were made for, through the engine. The index on the issue
// lines' invoiced flag costs its own row: one issue line stocked out of its article, on the
// warehouse and on a copy of it without that index.
#include "BenchSupport.h"
#include "Database.h"
#include "IssueBook.h"
#include "ReceiptBook.h"
#include "Recordset.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

// One of the two warehouses: the program's connections and a plain one for setting rows up.
struct Files {
    std::shared_ptr<engine::Database> betarol, vixrakt;
    sqlite3* plainVixrakt = nullptr;
    explicit Files(const QString& dir)
        : betarol(engine::Database::open(QDir(dir).filePath(QString::fromLatin1(data::BetarolMdb)))),
          vixrakt(engine::Database::open(QDir(dir).filePath(QString::fromLatin1(data::VixraktKmx)))),
          plainVixrakt(bench::openPlainWithEngineCache(QDir(dir).filePath(QString::fromLatin1(data::VixraktKmx))))
    {
    }
};

Files& files(bool covering)
{
    static Files with(bench::useWarehouse());
    static Files without(bench::withoutCoveringIndexes());
    return covering ? with : without;
}

// The working copy's two files that a stocking writes, without the index on the invoiced flag.
// Dropped, not made without it: the file keeps its pages (the index's own go to the free list),
// which a stocking of one line does not feel.
const char* const kFlagIndex = "KIVET_SZAMLAZVA";

Files& withoutFlagIndex()
{
    static Files without([] {
        const QString dir = QDir(bench::useWarehouse()).filePath(QStringLiteral("without-flag-index"));
        QDir().mkpath(dir);
        for (const char* file : {data::BetarolMdb, data::VixraktKmx}) {
            const QString to = QDir(dir).filePath(QString::fromLatin1(file));
            if (!QFile::exists(to) && !QFile::copy(QDir(bench::useWarehouse()).filePath(QString::fromLatin1(file)), to))
                qFatal("cannot copy %s", file);
        }
        sqlite3* db = bench::openPlain(QDir(dir).filePath(QString::fromLatin1(data::VixraktKmx)));
        bench::exec(db, (QByteArray("DROP INDEX IF EXISTS \"") + kFlagIndex + '"').constData());
        sqlite3_close(db);
        return dir;
    }());
    return without;
}

void fixture()
{
    files(true);
    files(false);
    withoutFlagIndex();
}

void append10000(benchmark::State& state, bool covering)
{
    bench::timeEngineAppends(state, *files(covering).vixrakt, files(covering).plainVixrakt);
}
void WithCovering_Append10000(benchmark::State& state) { append10000(state, true); }
void WithoutCovering_Append10000(benchmark::State& state) { append10000(state, false); }

// A new unstocked line of article 42 made untimed before each stocking (its insert binds the
// article's description as ?1 and number as ?2), then stock(line) timed; the lines made are
// deleted at the end.
template <class Stock>
void stockNewLines(benchmark::State& state, sqlite3* plain, const char* table, const char* insertSql, Stock stock)
{
    const bench::RowsAfter added(plain, table);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(plain, insertSql, -1, &insert, nullptr);
    const QByteArray name = bench::articleName(42);
    const QByteArray no = bench::articleNumber(42);
    sqlite3_bind_text(insert, 1, name.constData(), int(name.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, no.constData(), int(no.size()), SQLITE_STATIC);
    for (auto _ : state) {
        state.PauseTiming();
        if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("no line made");
        sqlite3_reset(insert);
        const qint64 line = sqlite3_last_insert_rowid(plain);
        state.ResumeTiming();
        if (!stock(line)) state.SkipWithError("not stocked");
    }
    sqlite3_finalize(insert);
    added.removeAdded();
    bench::reportLoad(state);
}

// A receipt line stocked as the receipt window's stocking command does it. Most of it is the disk
// flush of the two files' commit.
void stockOne(benchmark::State& state, bool covering)
{
    Files& f = files(covering);
    const QString number = QString::fromLatin1(bench::articleNumber(42));
    const qint64 article = f.betarol->scalar(QStringLiteral("select rowid from [Cikkszám] where [cikkszám] = ?"), {engine::Value(number)}).asInt();
    stockNewLines(state, f.plainVixrakt, "BEVET",
                  "INSERT INTO BEVET (MEGNEVEZES, MENNYISEG, MENNY_EGYS, AFA, NETTO, BEDATUM, \"Cikkszám\") "
                  "VALUES (?1, 3, 'db', 27, 250, date('now'), ?2)",
                  [&](qint64 line) {
                      return receipts::stockReceiptLine(f.vixrakt, f.betarol, line, article, number, 3) == receipts::StockResult::Stocked;
                  });
}
void WithCovering_StockOneLine(benchmark::State& state) { stockOne(state, true); }
void WithoutCovering_StockOneLine(benchmark::State& state) { stockOne(state, false); }

// An issue line, not invoiced, stocked out as the issue window's stocking command does it: the line
// ticked with its quantity and its invoiced flag written, the article's stock lowered, in one
// transaction over the two files.
void stockOneIssueLine(benchmark::State& state, Files& f, bool flagIndex)
{
    sqlite3_stmt* has = nullptr;
    sqlite3_prepare_v2(f.plainVixrakt, "SELECT count(*) FROM sqlite_schema WHERE name = ?", -1, &has, nullptr);
    sqlite3_bind_text(has, 1, kFlagIndex, -1, SQLITE_STATIC);
    if (sqlite3_step(has) != SQLITE_ROW || sqlite3_column_int(has, 0) != (flagIndex ? 1 : 0))
        state.SkipWithError("the flag's index is not as this benchmark says");
    sqlite3_finalize(has);
    stockNewLines(state, f.plainVixrakt, "KIVET",
                  "INSERT INTO KIVET (MEGNEVEZES, CIKKSZAM, \"Cikkszám\", MENNYISEG, MENNY_EGYS, AFA, NETTO, KIDATUM, SZAMLAZVA) "
                  "VALUES (?1, ?2, ?2, 1, 'db', 27, 250, date('now'), 'N')",
                  [&](qint64 line) {
                      issues::Stocking s;
                      s.lineRowid = line;
                      s.quantity = 1;
                      s.szamlazva = QStringLiteral("N");
                      return issues::stockIssueLine(f.vixrakt, f.betarol, s).result == issues::StockResult::Stocked;
                  });
}
void WithFlagIndex_StockOneIssueLine(benchmark::State& state) { stockOneIssueLine(state, files(true), true); }
void WithoutFlagIndex_StockOneIssueLine(benchmark::State& state) { stockOneIssueLine(state, withoutFlagIndex(), false); }

// What they buy: the goods-owner summary's first screenful of receipts per partner and
// description, the customer summary's of issues per description, the grouped sum of the receipt
// lines per description, the stock window's count of articles without stock, and the inventory
// snapshot's grouped book stock.
void firstScreen(engine::Recordset& rs)
{
    for (int r = 0; r < bench::kScreen && r < rs.rowsAtLeast(bench::kScreen); ++r)
        for (int c = 0; c < rs.fieldCount(); ++c) benchmark::DoNotOptimize(rs.valueAt(r, c));
}
void read(benchmark::State& state, bool covering, const char* file, const char* sql, engine::OpenMode mode)
{
    Files& f = files(covering);
    auto& db = qstrcmp(file, data::BetarolMdb) == 0 ? f.betarol : f.vixrakt;
    // Once before the timing, so that the process's first read of the file is in neither side.
    firstScreen(*db->openRecordset(QString::fromUtf8(sql), {}, mode));
    for (auto _ : state) firstScreen(*db->openRecordset(QString::fromUtf8(sql), {}, mode));
    bench::reportLoad(state);
}
const char* const kPartnerSums = "select sum(MENNYISEG) as m, ELADONEV, MEGNEVEZES from BEVET group by ELADONEV, MEGNEVEZES "
                                 "order by ELADONEV, MEGNEVEZES";
const char* const kGroupedSum = "select MEGNEVEZES, sum(MENNYISEG) as m, sum(NETTO*MENNYISEG) as ne from BEVET group by MEGNEVEZES";
const char* const kZeroStock = "select count(*) from Cikkszám where MENNYISEG <= 0";
void WithCovering_PartnerSums(benchmark::State& s) { read(s, true, data::VixraktKmx, kPartnerSums, engine::OpenMode::Streamed); }
void WithoutCovering_PartnerSums(benchmark::State& s) { read(s, false, data::VixraktKmx, kPartnerSums, engine::OpenMode::Streamed); }
void WithCovering_GroupedSum(benchmark::State& s) { read(s, true, data::VixraktKmx, kGroupedSum, engine::OpenMode::Snapshot); }
void WithoutCovering_GroupedSum(benchmark::State& s) { read(s, false, data::VixraktKmx, kGroupedSum, engine::OpenMode::Snapshot); }
void WithCovering_ZeroStockCount(benchmark::State& s) { read(s, true, data::BetarolMdb, kZeroStock, engine::OpenMode::Snapshot); }
void WithoutCovering_ZeroStockCount(benchmark::State& s) { read(s, false, data::BetarolMdb, kZeroStock, engine::OpenMode::Snapshot); }

} // namespace

BENCHMARK(WithCovering_Append10000)->Unit(benchmark::kMillisecond);
BENCHMARK(WithoutCovering_Append10000)->Unit(benchmark::kMillisecond);
BENCHMARK(WithCovering_StockOneLine)->Unit(benchmark::kMillisecond);
BENCHMARK(WithoutCovering_StockOneLine)->Unit(benchmark::kMillisecond);
BENCHMARK(WithFlagIndex_StockOneIssueLine)->Unit(benchmark::kMillisecond);
BENCHMARK(WithoutFlagIndex_StockOneIssueLine)->Unit(benchmark::kMillisecond);
BENCHMARK(WithCovering_PartnerSums)->Unit(benchmark::kMillisecond);
BENCHMARK(WithoutCovering_PartnerSums)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WithCovering_GroupedSum)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WithoutCovering_GroupedSum)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WithCovering_ZeroStockCount)->Unit(benchmark::kMillisecond);
BENCHMARK(WithoutCovering_ZeroStockCount)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::runAfter(argc, argv, fixture);
    return 0;
}
