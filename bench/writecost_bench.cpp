// What the covering indexes cost on writing and what they buy on reading, on the benchmarks'
// warehouse and on a copy of it without them (BEVET's and KIVET's indexes on partner name and on
// description with the summed columns, and the articles' stock index). Writing: 10,000 receipt
// lines appended through the engine in one transaction, and one receipt line stocked into its
// article (the line ticked and the stock raised, in one transaction over the two files).
// Reading: the reads those indexes were made for, through the engine.
#include "BenchSupport.h"
#include "Database.h"
#include "ReceiptBook.h"
#include "Recordset.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDir>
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

void fixture()
{
    files(true);
    files(false);
}

void append10000(benchmark::State& state, bool covering)
{
    bench::timeEngineAppends(state, *files(covering).vixrakt, files(covering).plainVixrakt);
}
void WithCovering_Append10000(benchmark::State& state) { append10000(state, true); }
void WithoutCovering_Append10000(benchmark::State& state) { append10000(state, false); }

// A new unstocked line of article 42 each time (made untimed), stocked as the receipt window's
// stocking command does it. Most of it is the disk flush of the two files' commit.
void stockOne(benchmark::State& state, bool covering)
{
    Files& f = files(covering);
    const QString number = QString::fromLatin1(bench::articleNumber(42));
    const qint64 article = f.betarol->scalar(QStringLiteral("select rowid from [Cikkszám] where [cikkszám] = ?"), {engine::Value(number)}).asInt();
    const bench::RowsAfter added(f.plainVixrakt, "BEVET");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(f.plainVixrakt,
                       "INSERT INTO BEVET (MEGNEVEZES, MENNYISEG, MENNY_EGYS, AFA, NETTO, BEDATUM, \"Cikkszám\") "
                       "VALUES (?, 3, 'db', 27, 250, date('now'), ?)",
                       -1, &insert, nullptr);
    const QByteArray name = bench::articleName(42);
    const QByteArray no = bench::articleNumber(42);
    sqlite3_bind_text(insert, 1, name.constData(), int(name.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, no.constData(), int(no.size()), SQLITE_STATIC);
    for (auto _ : state) {
        state.PauseTiming();
        if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("no line made");
        sqlite3_reset(insert);
        const qint64 line = sqlite3_last_insert_rowid(f.plainVixrakt);
        state.ResumeTiming();
        if (receipts::stockReceiptLine(f.vixrakt, f.betarol, line, article, number, 3) != receipts::StockResult::Stocked)
            state.SkipWithError("not stocked");
    }
    sqlite3_finalize(insert);
    added.removeAdded();
    bench::reportLoad(state);
}
void WithCovering_StockOneLine(benchmark::State& state) { stockOne(state, true); }
void WithoutCovering_StockOneLine(benchmark::State& state) { stockOne(state, false); }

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
