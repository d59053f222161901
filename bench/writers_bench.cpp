// Workstations writing at once: 1, 4 and 16 separate processes, each appending and stocking 100
// receipt lines of one article with no second try, on a warehouse made from the templates. Each
// process reports the turns it waited for, the longest wait and how long it held the write lock.
// Two figures per count, from the same run: the longest wait of any workstation for the write
// lock ("LongestWait"), beside the mean time a transaction held it times the number of
// workstations ("InTurn": what a writer waits when every other one is served before it once).
// A refusal, or a stock that is not the sum of every line, fails the row.
//   writers_bench peer <folder> <article> <lines>   one workstation (the benchmark starts these)
#include "Database.h"
#include "ReceiptBook.h"
#include "Recordset.h"
#include "WriteTurn.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using engine::Database;
using engine::Value;

namespace {

constexpr int kLines = 100;
const QString kArticle = QStringLiteral("HM-5500");

int peer(const QStringList& a)
{
    QDir::setCurrent(a[2]);
    const int lines = a[4].toInt();
    try {
        auto vixrakt = Database::open(QStringLiteral("vixrakt.kmx"));
        auto betarol = Database::open(QStringLiteral("betarol.mdb"));
        auto bevet = vixrakt->openRecordset(QStringLiteral("BEVET"));
        const qint64 article =
            betarol->scalar(QStringLiteral("select rowid from [Cikkszám] where [cikkszám] = ?"), {Value(a[3])}).asInt();
        for (int i = 0; i < lines; ++i) {
            bevet->addNew();
            bevet->setValue(QStringLiteral("Cikkszám"), a[3]);
            bevet->setValue(QStringLiteral("MENNYISEG"), 1.0);
            bevet->update();
            if (receipts::stockReceiptLine(vixrakt, betarol, bevet->lastModified().rowid, article, a[3], 1) !=
                receipts::StockResult::Stocked) {
                std::printf("REFUSED not stocked\n");
                return 1;
            }
        }
    } catch (const engine::DbError& e) {
        std::printf("REFUSED %s\n", e.message().toUtf8().constData());
        return 1;
    }
    const engine::WriteTurn::Times t = engine::WriteTurn::times();
    std::printf("DONE %lld %lld %lld %lld\n", t.turns, t.waitedUs, t.longestWaitUs, t.heldUs);
    return 0;
}

struct Run {
    int refusals = 0;
    bool exact = false;
    double longestWaitS = 0;
    double meanHeldS = 0;
    QString firstRefusal;
};

// N workstations started together on a fresh warehouse.
Run runWorkstations(int n)
{
    QTemporaryDir folder;
    const QDir templates(QCoreApplication::applicationDirPath() + QStringLiteral("/Data"));
    for (const QString& f : templates.entryList(QDir::Files)) QFile::copy(templates.filePath(f), folder.filePath(f));
    {
        auto betarol = Database::open(folder.filePath(QStringLiteral("betarol.mdb")));
        betarol->execute(QStringLiteral("insert into [Cikkszám] ([cikkszám], [megnevezés], MENNYISEG) values (?, 'Hajtómű', 0)"),
                         {Value(kArticle)});
    }
    std::vector<std::unique_ptr<QProcess>> peers;
    for (int i = 0; i < n; ++i) {
        peers.push_back(std::make_unique<QProcess>());
        peers.back()->start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("peer"), folder.path(), kArticle, QString::number(kLines)});
    }
    Run run;
    long long turns = 0, held = 0;
    for (auto& p : peers) {
        p->waitForFinished(-1);
        const QStringList out = QString::fromUtf8(p->readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        if (out.size() == 5 && out[0] == QLatin1String("DONE")) {
            turns += out[1].toLongLong();
            held += out[4].toLongLong();
            run.longestWaitS = std::max(run.longestWaitS, out[3].toLongLong() / 1e6);
        } else {
            ++run.refusals;
            if (run.firstRefusal.isEmpty()) run.firstRefusal = out.join(QLatin1Char(' '));
        }
    }
    run.meanHeldS = turns ? held / 1e6 / double(turns) : 0;
    auto betarol = Database::open(folder.filePath(QStringLiteral("betarol.mdb")));
    run.exact = betarol->scalar(QStringLiteral("select MENNYISEG from [Cikkszám] where [cikkszám] = ?"), {Value(kArticle)}).asDouble() ==
                double((n - run.refusals) * kLines);
    return run;
}

std::map<int, Run>& runs()
{
    static std::map<int, Run> r;
    return r;
}

void report(benchmark::State& state, int n, bool longest)
{
    auto it = runs().find(n);
    if (it == runs().end()) it = runs().emplace(n, runWorkstations(n)).first;
    const Run& r = it->second;
    for (auto _ : state) state.SetIterationTime(longest ? r.longestWaitS : r.meanHeldS * n);
    state.counters["refusals"] = r.refusals;
    state.counters["stock_exact"] = r.exact ? 1 : 0;
    state.counters["longest_wait_ms"] = r.longestWaitS * 1e3;
    state.counters["mean_transaction_ms"] = r.meanHeldS * 1e3;
    if (r.refusals > 0) state.SkipWithError(("refused: " + r.firstRefusal.toStdString()).c_str());
    else if (!r.exact) state.SkipWithError("the stock is not the sum of the lines");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    const QStringList a = app.arguments();
    if (a.size() == 5 && a[1] == QLatin1String("peer")) return peer(a);
    benchmark::Initialize(&argc, argv);
    for (const int n : {1, 4, 16}) {
        benchmark::RegisterBenchmark(("Writers" + std::to_string(n) + "_LongestWait").c_str(),
                                     [n](benchmark::State& s) { report(s, n, true); })
            ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Writers" + std::to_string(n) + "_InTurn").c_str(),
                                     [n](benchmark::State& s) { report(s, n, false); })
            ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
