// The start-up's check of the five database files the program opens, in the benchmarks' warehouse
// (100,000 articles, 1,000,000 receipt and 1,000,000 issue lines): header, schema and SQLite's quick
// check of every page, against the header and schema alone. The files are in the operating system's cache, as
// they are after the warehouse was last used on the machine.
#include "BenchSupport.h"
#include "Schema.h"
#include "WarehouseCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>

namespace {

struct Fixture {
    QString dir = bench::useWarehouse();
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void checkTheFiles(benchmark::State& state, bool quickCheck)
{
    const QDir dir(fixture().dir);
    for (auto _ : state)
        for (const QString& file : data::startUpFiles())
            if (!data::warehouseFileProblem(dir.filePath(file), file, quickCheck).isEmpty()) state.SkipWithError("a file was refused");
}

void StartUp_QuickCheckOfItsFiles(benchmark::State& state) { checkTheFiles(state, true); }
void StartUp_HeaderAndSchemaOfItsFiles(benchmark::State& state) { checkTheFiles(state, false); }

} // namespace

BENCHMARK(StartUp_QuickCheckOfItsFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(StartUp_HeaderAndSchemaOfItsFiles)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::runAfter(argc, argv, fixture);
    return 0;
}
