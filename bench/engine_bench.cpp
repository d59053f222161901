// The engine against the same work done straight through SQLite's C API, on a warehouse of
// 100,000 articles and 1,000,000 receipt lines. Each "Direct" benchmark does the steps the
// engine must do for the same result (keys read in order, the rows asked for fetched) on the
// same connection, with the same collation and functions, so the ratio is the engine's own cost.
#include "Database.h"
#include "Recordset.h"
#include "Schema.h"
#include "Templates.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace engine;

namespace {

constexpr int kArticles = 100000;
// PALMORIN_BENCH_LINES shrinks the movement table for a quick look at one benchmark.
const int kLines = qEnvironmentVariableIsSet("PALMORIN_BENCH_LINES") ? qEnvironmentVariableIntValue("PALMORIN_BENCH_LINES") : 1000000;

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<Database> betarol, vixrakt;

    Fixture()
    {
        QDir::setCurrent(dir.path());
        data::createDatabaseFile(*data::file(data::BetarolMdb), dir.filePath(data::BetarolMdb));
        data::createDatabaseFile(*data::file(data::VixraktKmx), dir.filePath(data::VixraktKmx));
        betarol = Database::open(data::BetarolMdb);
        vixrakt = Database::open(data::VixraktKmx);
        fill(betarol->handle(), "INSERT INTO \"Cikkszám\" (\"cikkszám\", \"megnevezés\", \"MENNYISEG\", \"NETTO\", \"AFA\") VALUES (?,?,?,?,?)",
             kArticles, [](sqlite3_stmt* st, int i) {
                 const QByteArray no = QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')).toUtf8();
                 // Names in a scrambled order, with Hungarian letters, so that sorting has work to do.
                 static const char* words[] = {"Csavar", "Őrölt", "anya", "Ábécé", "Zsák", "éjjeli", "Gyűrű", "kábel"};
                 const QByteArray name = QStringLiteral("%1 %2").arg(QString::fromUtf8(words[(unsigned(i) * 7919u) % 8u])).arg((unsigned(i) * 104729u) % unsigned(kArticles)).toUtf8();
                 sqlite3_bind_text(st, 1, no.constData(), int(no.size()), SQLITE_TRANSIENT);
                 sqlite3_bind_text(st, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                 sqlite3_bind_double(st, 3, i % 50);
                 sqlite3_bind_double(st, 4, 100 + i % 900);
                 sqlite3_bind_double(st, 5, 27);
             });
        fill(vixrakt->handle(), "INSERT INTO BEVET (MEGNEVEZES, ARUKOD, MENNYISEG, NETTO, BEDATUM, ELADONEV, Cikkszám) VALUES (?,?,?,?,?,?,?)",
             kLines, [](sqlite3_stmt* st, int i) {
                 const QByteArray name = QStringLiteral("Cikk %1").arg(i % 5000).toUtf8();
                 sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                 sqlite3_bind_text(st, 2, "8471", 4, SQLITE_STATIC);
                 sqlite3_bind_double(st, 3, 1 + i % 10);
                 sqlite3_bind_double(st, 4, 250);
                 sqlite3_bind_text(st, 5, "2026-12-01", 10, SQLITE_STATIC);
                 sqlite3_bind_text(st, 6, "Szállító Kft.", -1, SQLITE_STATIC);
                 sqlite3_bind_text(st, 7, "C000001", 7, SQLITE_STATIC);
             });
    }

    template <class F>
    static void fill(sqlite3* db, const char* sql, int n, F bind)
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
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Steps a statement to its end, keeping the first column of every row.
std::vector<sqlite3_int64> ids(sqlite3* db, const char* sql, const char* text = nullptr)
{
    std::vector<sqlite3_int64> out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (text) sqlite3_bind_text(st, 1, text, -1, SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW) out.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    return out;
}

void fetchRow(sqlite3* db, const char* table, sqlite3_int64 id, benchmark::State& state)
{
    const QByteArray sql = QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(QString::fromUtf8(table)).toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, id);
    if (sqlite3_step(st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
    else state.SkipWithError("no row");
    sqlite3_finalize(st);
}

void Engine_OpenAndMoveLast(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) {
        auto rs = f.betarol->openRecordset(QString::fromUtf8("Cikkszám"));
        rs->moveLast();
        benchmark::DoNotOptimize(rs->value(1));
    }
}
void Direct_OpenAndMoveLast(benchmark::State& state)
{
    sqlite3* db = fixture().betarol->handle();
    for (auto _ : state) {
        const auto keys = ids(db, "SELECT rowid FROM \"Cikkszám\" ORDER BY rowid");
        fetchRow(db, "\"Cikkszám\"", keys.back(), state);
    }
}

void Engine_PrefixFind(benchmark::State& state)
{
    auto& f = fixture();
    auto rs = f.betarol->openRecordset(QString::fromUtf8("Cikkszám"));
    const Criteria c{{QString::fromUtf8("megnevezés"), Compare::Like, Value(QString::fromUtf8("őrölt 777*"))}};
    for (auto _ : state) {
        if (!rs->findFirst(c)) state.SkipWithError("no match");
        benchmark::DoNotOptimize(rs->value(0));
    }
}
void Direct_PrefixFind(benchmark::State& state)
{
    auto& f = fixture();
    sqlite3* db = f.betarol->handle();
    const auto keys = ids(db, "SELECT rowid FROM \"Cikkszám\" ORDER BY rowid");
    for (auto _ : state) {
        const auto hits = ids(db, "SELECT rowid FROM \"Cikkszám\" WHERE \"megnevezés\" LIKE ?", "őrölt 777*");
        const auto it = std::find_first_of(keys.begin(), keys.end(), hits.begin(), hits.end());
        if (it == keys.end()) state.SkipWithError("no match");
        else fetchRow(db, "\"Cikkszám\"", *it, state);
    }
}

void Engine_SortedReopen(benchmark::State& state)
{
    auto rs = fixture().betarol->openRecordset(QString::fromUtf8("Cikkszám"));
    bool desc = false;
    for (auto _ : state) {
        rs->sortBy(QString::fromUtf8("megnevezés"), desc = !desc);
        benchmark::DoNotOptimize(rs->value(1));
    }
}
void Direct_SortedReopen(benchmark::State& state)
{
    sqlite3* db = fixture().betarol->handle();
    bool desc = false;
    for (auto _ : state) {
        desc = !desc;
        const auto keys = ids(db, desc ? "SELECT rowid FROM \"Cikkszám\" ORDER BY \"megnevezés\" DESC, rowid"
                                       : "SELECT rowid FROM \"Cikkszám\" ORDER BY \"megnevezés\", rowid");
        fetchRow(db, "\"Cikkszám\"", keys.front(), state);
    }
}

const char* kGroupedSum = "select MEGNEVEZES, sum(MENNYISEG) as m, sum(NETTO*MENNYISEG) as ne from BEVET group by MEGNEVEZES";

void Engine_GroupedSum(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) {
        auto rs = f.vixrakt->openRecordset(QString::fromUtf8(kGroupedSum));
        benchmark::DoNotOptimize(rs->recordCount());
    }
}
void Direct_GroupedSum(benchmark::State& state)
{
    sqlite3* db = fixture().vixrakt->handle();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, kGroupedSum, -1, &st, nullptr);
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
            benchmark::DoNotOptimize(sqlite3_column_double(st, 1));
            benchmark::DoNotOptimize(sqlite3_column_double(st, 2));
            ++rows;
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(rows);
    }
}

void Engine_Append10000(benchmark::State& state)
{
    auto& f = fixture();
    auto rs = f.vixrakt->openRecordset("BEVET");
    for (auto _ : state) {
        f.vixrakt->transaction([&] {
            for (int i = 0; i < 10000; ++i) {
                rs->addNew();
                rs->setValue(0, QStringLiteral("Új cikk"));
                rs->setValue(3, double(i % 7));
                rs->setValue(5, 199.5);
                rs->setValue(18, Value(QDate(2026, 12, 14)));
                rs->setValue(10, QStringLiteral("Szállító Kft."));
                rs->update();
            }
        });
    }
}
// The values come from the program's own strings and dates, as they would in a window.
void Direct_Append10000(benchmark::State& state)
{
    sqlite3* db = fixture().vixrakt->handle();
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO BEVET (MEGNEVEZES, MENNYISEG, NETTO, BEDATUM, ELADONEV) VALUES (?,?,?,?,?)", -1, &st, nullptr);
        for (int i = 0; i < 10000; ++i) {
            const QByteArray name = QStringLiteral("Új cikk").toUtf8();
            const QByteArray supplier = QStringLiteral("Szállító Kft.").toUtf8();
            const QByteArray date = QDate(2026, 12, 14).toString(Qt::ISODate).toUtf8();
            sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 2, i % 7);
            sqlite3_bind_double(st, 3, 199.5);
            sqlite3_bind_text(st, 4, date.constData(), int(date.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 5, supplier.constData(), int(supplier.size()), SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
}

} // namespace

BENCHMARK(Engine_OpenAndMoveLast)->Unit(benchmark::kMillisecond);
BENCHMARK(Direct_OpenAndMoveLast)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_PrefixFind)->Unit(benchmark::kMillisecond);
BENCHMARK(Direct_PrefixFind)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_SortedReopen)->Unit(benchmark::kMillisecond);
BENCHMARK(Direct_SortedReopen)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_GroupedSum)->Unit(benchmark::kMillisecond);
BENCHMARK(Direct_GroupedSum)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_Append10000)->Unit(benchmark::kMillisecond);
BENCHMARK(Direct_Append10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
