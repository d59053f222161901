// Workstations writing at once: 4, 16, 32 and 64 separate processes, each appending and stocking 100
// receipt lines of one article with no second try, on a warehouse made from the templates on a RAM
// disk where there is one (/dev/shm). Every workstation opens the files and stocks a first line
// before a common start, so that the figures are the queue's, not the processes' start-up. Each
// reports every turn it had (when it took its place, was granted the turn and let go of it), and
// the figures come from all of them together:
//   - the wait of each turn: its median, its 99th percentile and the longest ("P50Wait",
//     "P99Wait", "LongestWait"), beside the mean time a transaction held the turn times the
//     number of workstations ("InTurn": what a writer waits when every other one is served
//     before it once);
//   - the hand-off: from one turn's release to the next one's grant, where the next one was
//     already waiting ("HandOff", median);
//   - what a stocking costs a workstation's processor, waits included ("Cpu": the median of the
//     workstations' process time over their lines, per line);
//   - the same waits of a bare ring of as many processes passing a token through pipes, each
//     working as long as a transaction of the run held its turn and then sleeping until its turn
//     comes again ("RingLongestWait", "RingP99Wait"): what this machine's waking of sleeping
//     processes makes of the same turns without any of the program's code;
// quiet, beside 24 busy processes ("Busy"), and quiet on the disk of the build folder ("Disk"), where
// a commit waits for the disk. The workstations end together once the last one is done. A refusal, or a stock that is not the sum of every line, fails the row.
//   writers_bench peer <folder> <article> <lines>   one workstation (the benchmark starts these)
//   writers_bench spin                              one busy process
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
#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using engine::Database;
using engine::Value;

namespace {

constexpr int kLines = 100;
constexpr int kBusy = 24;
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
        const auto stockOne = [&] {
            bevet->addNew();
            bevet->setValue(QStringLiteral("Cikkszám"), a[3]);
            bevet->setValue(QStringLiteral("MENNYISEG"), 1.0);
            bevet->update();
            return receipts::stockReceiptLine(vixrakt, betarol, bevet->lastModified().rowid, article, a[3], 1) ==
                   receipts::StockResult::Stocked;
        };
        // Warmed up: the files open, the statements prepared, one line stocked.
        if (!stockOne()) {
            std::printf("REFUSED not stocked\n");
            return 1;
        }
        std::printf("READY\n");
        std::fflush(stdout);
        std::string go;
        std::getline(std::cin, go);
        engine::WriteTurn::keepSpans();
        struct timespec cpu0 {}, cpu1 {};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
        for (int i = 0; i < lines; ++i)
            if (!stockOne()) {
                std::printf("REFUSED not stocked\n");
                return 1;
            }
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
        std::printf("CPU %lld\n", ((cpu1.tv_sec - cpu0.tv_sec) * 1'000'000'000LL + (cpu1.tv_nsec - cpu0.tv_nsec)) / lines);
    } catch (const engine::DbError& e) {
        std::printf("REFUSED %s\n", e.message().toUtf8().constData());
        return 1;
    }
    for (const engine::WriteTurn::Span& t : engine::WriteTurn::spans())
        std::printf("TURN %lld %lld %lld\n", t.arrivedNs, t.grantedNs, t.releasedNs);
    std::printf("DONE\n");
    std::fflush(stdout);
    // It ends with the others: workstations that end one after another while the last ones still
    // write are no part of what is measured.
    std::string quit;
    std::getline(std::cin, quit);
    return 0;
}

int spin()
{
    for (volatile unsigned long long i = 0;; i = i + 1) {}
}

struct Turn {
    long long arrived, granted, released;
};

struct Run {
    int refusals = 0;
    bool exact = false;
    QString firstRefusal;
    double p50WaitS = 0, p99WaitS = 0, longestWaitS = 0, meanHeldS = 0, handOffS = 0, p99HeldS = 0, longestHeldS = 0;
    double cpuS = 0, ringP99WaitS = 0, ringLongestWaitS = 0;
};

double quantile(std::vector<long long> v, double q)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return double(v[std::min(v.size() - 1, size_t(q * double(v.size())))]);
}

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// n processes in a ring of pipes pass one token round `turns` times each: each one, given the
// token, works `workNs` on its processor and passes it on, then sleeps until it comes back. The
// waits, from passing the token on to having it again, in nanoseconds.
std::vector<long long> ringWaits(int n, int turns, long long workNs)
{
    std::vector<int> in(static_cast<size_t>(n)), out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        int p[2];
        if (::pipe(p) != 0) return {};
        in[size_t((i + 1) % n)] = p[0];
        out[size_t(i)] = p[1];
    }
    const size_t count = size_t(n) * size_t(turns);
    auto* waits = static_cast<long long*>(::mmap(nullptr, count * sizeof(long long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    std::vector<pid_t> children;
    for (int i = 0; i < n; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            long long passedOn = -1;
            for (int t = 0; t < turns; ++t) {
                char token = 0;
                if (::read(in[size_t(i)], &token, 1) != 1) ::_exit(1);
                const long long got = nowNs();
                if (passedOn >= 0) waits[size_t(i) * size_t(turns) + size_t(t)] = got - passedOn;
                for (const long long until = got + workNs; nowNs() < until;) {}
                passedOn = nowNs();
                if (::write(out[size_t(i)], &token, 1) != 1) ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    const char token = 1;
    // The token starts with the first process, as if the last one passed it on.
    if (::write(out[size_t(n - 1)], &token, 1) != 1) return {};
    for (const pid_t c : children) ::waitpid(c, nullptr, 0);
    std::vector<long long> all;
    for (size_t k = 0; k < count; ++k)
        if (k % size_t(turns) != 0) all.push_back(waits[k]);
    ::munmap(waits, count * sizeof(long long));
    for (int i = 0; i < n; ++i) {
        ::close(in[size_t(i)]);
        ::close(out[size_t(i)]);
    }
    return all;
}

enum class Where { RamDisk, Busy, Disk };

// N workstations started together on a fresh warehouse, quiet or beside busy processes.
Run runWorkstations(int n, Where where)
{
    const bool busy = where == Where::Busy;
    const QString shm = QStringLiteral("/dev/shm");
    QTemporaryDir folder(where != Where::Disk && QDir(shm).exists() ? shm + QStringLiteral("/palmorin-writers-XXXXXX")
                                                                     : QCoreApplication::applicationDirPath() + QStringLiteral("/writers-XXXXXX"));
    const QDir templates(QCoreApplication::applicationDirPath() + QStringLiteral("/Data"));
    for (const QString& f : templates.entryList(QDir::Files)) QFile::copy(templates.filePath(f), folder.filePath(f));
    {
        auto betarol = Database::open(folder.filePath(QStringLiteral("betarol.mdb")));
        betarol->execute(QStringLiteral("insert into [Cikkszám] ([cikkszám], [megnevezés], MENNYISEG) values (?, 'Hajtómű', 0)"),
                         {Value(kArticle)});
    }
    std::vector<std::unique_ptr<QProcess>> spinners;
    for (int i = 0; busy && i < kBusy; ++i) {
        spinners.push_back(std::make_unique<QProcess>());
        spinners.back()->start(QCoreApplication::applicationFilePath(), {QStringLiteral("spin")});
    }
    std::vector<std::unique_ptr<QProcess>> peers;
    for (int i = 0; i < n; ++i) {
        peers.push_back(std::make_unique<QProcess>());
        peers.back()->start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("peer"), folder.path(), kArticle, QString::number(kLines)});
    }
    Run run;
    const auto readLine = [](QProcess& p) {
        p.waitForStarted(-1);
        while (!p.canReadLine() && p.state() == QProcess::Running) p.waitForReadyRead(60000);
        return QString::fromUtf8(p.readLine()).trimmed();
    };
    std::vector<long long> cpu;
    std::vector<bool> ready(peers.size());
    for (size_t i = 0; i < peers.size(); ++i) {
        const QString line = readLine(*peers[i]);
        ready[i] = line == QLatin1String("READY");
        if (!ready[i]) {
            ++run.refusals;
            if (run.firstRefusal.isEmpty()) run.firstRefusal = line;
        }
    }
    for (auto& p : peers) p->write("\n");
    for (auto& p : peers) p->waitForBytesWritten(-1);
    std::vector<Turn> turns;
    for (size_t i = 0; i < peers.size(); ++i) {
        if (!ready[i]) continue;
        QString line;
        while ((line = readLine(*peers[i])).startsWith(QLatin1String("TURN ")) || line.startsWith(QLatin1String("CPU "))) {
            const QStringList f = line.split(QLatin1Char(' '));
            if (f[0] == QLatin1String("CPU"))
                cpu.push_back(f[1].toLongLong());
            else
                turns.push_back(Turn{f[1].toLongLong(), f[2].toLongLong(), f[3].toLongLong()});
        }
        if (line != QLatin1String("DONE")) {
            ++run.refusals;
            if (run.firstRefusal.isEmpty()) run.firstRefusal = line;
        }
    }
    for (auto& p : peers) p->write("\n");
    for (auto& p : peers) p->waitForFinished(-1);
    long long heldNs = 0;
    for (const Turn& t : turns) heldNs += t.released - t.granted;
    // The ring beside the same busy processes, where there are any.
    const std::vector<long long> ring = ringWaits(n, kLines, turns.empty() ? 0 : heldNs / (long long)turns.size());
    run.ringP99WaitS = quantile(ring, 0.99) / 1e9;
    run.ringLongestWaitS = quantile(ring, 1.0) / 1e9;
    run.cpuS = quantile(cpu, 0.5) / 1e9;
    for (auto& s : spinners) {
        s->kill();
        s->waitForFinished(-1);
    }
    std::vector<long long> waits, gaps, holds;
    long long held = 0;
    for (const Turn& t : turns) {
        waits.push_back(t.granted - t.arrived);
        holds.push_back(t.released - t.granted);
        held += t.released - t.granted;
    }
    std::sort(turns.begin(), turns.end(), [](const Turn& a, const Turn& b) { return a.granted < b.granted; });
    for (size_t i = 1; i < turns.size(); ++i)
        if (turns[i].arrived < turns[i - 1].released) gaps.push_back(turns[i].granted - turns[i - 1].released);
    run.p50WaitS = quantile(waits, 0.5) / 1e9;
    run.p99WaitS = quantile(waits, 0.99) / 1e9;
    run.longestWaitS = quantile(waits, 1.0) / 1e9;
    run.meanHeldS = turns.empty() ? 0 : double(held) / 1e9 / double(turns.size());
    run.handOffS = quantile(gaps, 0.5) / 1e9;
    run.p99HeldS = quantile(holds, 0.99) / 1e9;
    run.longestHeldS = quantile(holds, 1.0) / 1e9;
    auto betarol = Database::open(folder.filePath(QStringLiteral("betarol.mdb")));
    run.exact = betarol->scalar(QStringLiteral("select MENNYISEG from [Cikkszám] where [cikkszám] = ?"), {Value(kArticle)}).asDouble() ==
                double((n - run.refusals) * (kLines + 1));
    return run;
}

std::map<std::pair<int, Where>, Run>& runs()
{
    static std::map<std::pair<int, Where>, Run> r;
    return r;
}

enum class Figure { P50Wait, P99Wait, LongestWait, InTurn, HandOff, Cpu, RingP99Wait, RingLongestWait };

void report(benchmark::State& state, int n, Where where, Figure figure)
{
    auto it = runs().find({n, where});
    if (it == runs().end()) it = runs().emplace(std::make_pair(n, where), runWorkstations(n, where)).first;
    const Run& r = it->second;
    double s = 0;
    switch (figure) {
    case Figure::P50Wait: s = r.p50WaitS; break;
    case Figure::P99Wait: s = r.p99WaitS; break;
    case Figure::LongestWait: s = r.longestWaitS; break;
    case Figure::InTurn: s = r.meanHeldS * n; break;
    case Figure::HandOff: s = r.handOffS; break;
    case Figure::Cpu: s = r.cpuS; break;
    case Figure::RingP99Wait: s = r.ringP99WaitS; break;
    case Figure::RingLongestWait: s = r.ringLongestWaitS; break;
    }
    for (auto _ : state) state.SetIterationTime(s);
    state.counters["refusals"] = r.refusals;
    state.counters["stock_exact"] = r.exact ? 1 : 0;
    state.counters["longest_wait_ms"] = r.longestWaitS * 1e3;
    state.counters["mean_transaction_ms"] = r.meanHeldS * 1e3;
    state.counters["hand_off_median_us"] = r.handOffS * 1e6;
    state.counters["p50_wait_ms"] = r.p50WaitS * 1e3;
    state.counters["p99_wait_ms"] = r.p99WaitS * 1e3;
    state.counters["p99_transaction_ms"] = r.p99HeldS * 1e3;
    state.counters["longest_transaction_ms"] = r.longestHeldS * 1e3;
    state.counters["cpu_per_stocking_ms"] = r.cpuS * 1e3;
    state.counters["ring_longest_wait_ms"] = r.ringLongestWaitS * 1e3;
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
    if (a.size() == 2 && a[1] == QLatin1String("spin")) return spin();
    benchmark::Initialize(&argc, argv);
    const std::pair<const char*, Figure> figures[] = {{"P50Wait", Figure::P50Wait},
                                                      {"P99Wait", Figure::P99Wait},
                                                      {"LongestWait", Figure::LongestWait},
                                                      {"InTurn", Figure::InTurn},
                                                      {"HandOff", Figure::HandOff},
                                                      {"Cpu", Figure::Cpu},
                                                      {"RingP99Wait", Figure::RingP99Wait},
                                                      {"RingLongestWait", Figure::RingLongestWait}};
    const std::pair<const char*, Where> places[] = {{"_", Where::RamDisk}, {"Busy_", Where::Busy}, {"Disk_", Where::Disk}};
    for (const auto& [suffix, where] : places)
        for (const int n : {4, 16, 32, 64})
            for (const auto& [name, figure] : figures) {
                const std::string row = "Writers" + std::to_string(n) + suffix + name;
                benchmark::RegisterBenchmark(row.c_str(), [n, where = where, figure = figure](benchmark::State& s) { report(s, n, where, figure); })
                    ->Iterations(1)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
