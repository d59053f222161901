// The start-up's check of every database file of a large warehouse (100,000 articles,
// 1,000,000 receipt and 1,000,000 issue lines): header, schema and SQLite's quick check of every
// page, against the header and schema alone. The files are in the operating system's cache, as
// they are after the warehouse was last used on the machine.
#include "BenchSupport.h"
#include "Schema.h"
#include "Templates.h"
#include "WarehouseCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLinesEach = 1000000;

struct Fixture {
    QTemporaryDir dir;
    Fixture()
    {
        QDir::setCurrent(dir.path());
        for (const data::FileDef& def : data::files()) data::createDatabaseFile(def, dir.filePath(def.name));
        sqlite3* betarol = bench::openPlain(dir.filePath(data::BetarolMdb));
        bench::fillArticles(betarol);
        sqlite3_close(betarol);
        sqlite3* vixrakt = bench::openPlain(dir.filePath(data::VixraktKmx));
        bench::fillMovements(vixrakt, "BEVET", kLinesEach);
        bench::fillMovements(vixrakt, "KIVET", kLinesEach);
        sqlite3_close(vixrakt);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void checkEveryFile(benchmark::State& state, bool quickCheck)
{
    const QDir dir(fixture().dir.path());
    for (auto _ : state)
        for (const QString& file : data::startUpFiles())
            if (!data::warehouseFileProblem(dir.filePath(file), file, quickCheck).isEmpty()) state.SkipWithError("a file was refused");
}

void StartUp_QuickCheckOfEveryFile(benchmark::State& state) { checkEveryFile(state, true); }
void StartUp_HeaderAndSchemaOfEveryFile(benchmark::State& state) { checkEveryFile(state, false); }

} // namespace

BENCHMARK(StartUp_QuickCheckOfEveryFile)->Unit(benchmark::kMillisecond);
BENCHMARK(StartUp_HeaderAndSchemaOfEveryFile)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::runAfter(argc, argv, fixture);
    return 0;
}
