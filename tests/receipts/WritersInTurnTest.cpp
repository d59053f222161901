// Workstations stocking at once, none taking a second try: each waits its turn for the write lock,
// none is refused, and the stock counts every line once; one of them stopped anywhere while it
// waits stops nobody beyond a silence, and goes on when it continues.
#include "Database.h"
#include "EngineTestAccess.h"
#include "Recordset.h"
#include "WriteTurn.h"
#include "support/ProcessWaits.h"
#include "support/TurnOrder.h"
#include "support/Warehouse.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// How long a waiter's beat may stand still before those behind it serve past it: one second.
constexpr int kSilenceMs = 1000;

std::unique_ptr<QProcess> stockingOne(const Warehouse& warehouse, const QString& article, int lines, const QStringList& options = {})
{
    auto peer = std::make_unique<QProcess>();
    peer->start(QStringLiteral(RECEIPTS_PEER),
                QStringList{QStringLiteral("stock"), warehouse.path(), article, QString::number(lines), QStringLiteral("1")} + options);
    return peer;
}

std::vector<std::unique_ptr<QProcess>> stocking(const Warehouse& warehouse, const QString& article, int workstations, int lines)
{
    std::vector<std::unique_ptr<QProcess>> peers;
    for (int i = 0; i < workstations; ++i) peers.push_back(stockingOne(warehouse, article, lines));
    return peers;
}

// The byte ranges the process holds locks on in its database files, as the system's table of its
// locks shows them ("start-end"), for a failure to name.
QStringList locksHeld(qint64 pid)
{
    QStringList out;
    const QDir fds(QStringLiteral("/proc/%1/fdinfo").arg(pid));
    for (const QString& fd : fds.entryList(QDir::Files)) {
        QFile info(fds.filePath(fd));
        if (!info.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : info.readAll().split('\n')) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() >= 2 && words.front() == "lock:")
                out << QString::fromLatin1(words.at(words.size() - 2) + '-' + words.back() + ' ' + words.at(3) + " fd " + fd.toLatin1());
        }
    }
    return out;
}

// Whether the process holds the turn of a file of the writers' queue, or any of SQLite's own
// locks (from 1 GiB on, the pending byte, the reserved one and the shared ones): stopped so, in
// its own transaction or in the middle of a read, the others wait for it by design.
bool standsOutsideTheQueue(qint64 pid)
{
    constexpr qint64 kGiB = 0x40000000;
    for (const QString& lock : locksHeld(pid)) {
        const qint64 start = lock.section(QLatin1Char('-'), 0, 0).toLongLong();
        if (start == kGiB + 8192 || (start >= kGiB && start < kGiB + 512)) return true;
    }
    return false;
}

} // namespace

TEST(WritersInTurn, SixteenWorkstationsStockingAtOnceAreNoneRefused)
{
    Warehouse warehouse;
    auto betarol = engine::Database::open(QStringLiteral("betarol.mdb"));
    betarol->execute(QStringLiteral("insert into [Cikkszám] ([cikkszám], [megnevezés], MENNYISEG) values ('HM-5500', 'Hajtómű', 0)"));
    constexpr int kWorkstations = 16;
    constexpr int kLines = 25;
    auto peers = stocking(warehouse, QStringLiteral("HM-5500"), kWorkstations, kLines);
    for (auto& p : peers) {
        ASSERT_TRUE(p->waitForStarted(10000));
        ASSERT_TRUE(p->waitForFinished(110000));
        EXPECT_EQ(QString::fromUtf8(p->readAllStandardOutput()).trimmed(), QStringLiteral("DONE"));
    }
    EXPECT_DOUBLE_EQ(betarol->scalar(QStringLiteral("select MENNYISEG from [Cikkszám] where [cikkszám] = 'HM-5500'")).asDouble(),
                     kWorkstations * kLines);
    auto vixrakt = engine::Database::open(QStringLiteral("vixrakt.kmx"));
    EXPECT_EQ(vixrakt->scalar(QStringLiteral("select count(*) from BEVET where [Cikkszám] = 'HM-5500' and [Készletezve] = True")).asInt(),
              kWorkstations * kLines);
}

TEST(WritersInTurn, AWorkstationStoppedWhileItWaitsToStockStopsNobody)
{
    // Six workstations stocking, each stocking a change over betarol.mdb and vixrakt.kmx; one of
    // them is stopped for four seconds at a random moment while it waits, again and again, as a
    // suspended laptop. The others keep stocking meanwhile, none is refused, and every line is
    // stocked once.
    Warehouse warehouse;
    auto betarol = engine::Database::open(QStringLiteral("betarol.mdb"));
    betarol->execute(QStringLiteral("insert into [Cikkszám] ([cikkszám], [megnevezés], MENNYISEG) values ('SZF-630', 'Szíjtárcsa', 0)"));
    const auto stocked = [&] {
        return betarol->scalar(QStringLiteral("select MENNYISEG from [Cikkszám] where [cikkszám] = 'SZF-630'")).asDouble();
    };
    constexpr int kWorkstations = 6;
    constexpr int kLines = 120;
    constexpr int kStopMs = 4000;
    auto peers = stocking(warehouse, QStringLiteral("SZF-630"), kWorkstations, kLines);
    for (auto& p : peers) ASSERT_TRUE(p->waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    int stops = 0;
    for (int round = 0; stops < 4 && round < 40; ++round) {
        QThread::msleep(QRandomGenerator::global()->bounded(50, 500));
        QProcess& victim = *peers[size_t(round % kWorkstations)];
        if (victim.state() != QProcess::Running) continue;
        const double before = stocked();
        if (before >= kWorkstations * kLines - 100) break;   // too near the end for the others to go on
        // How long a line takes in this run: the others' progress is judged by it.
        const double msPerLine = double(clock.elapsed()) / std::max(1.0, before);
        ASSERT_EQ(::kill(pid_t(victim.processId()), SIGSTOP), 0);
        // Its locks are judged once it stands still. Stopped in the middle of its own transaction
        // or of a read it holds SQLite's locks: that is no wait.
        // One that ended its own lines just before the signal has nothing left to stop.
        char state = 0;
        ASSERT_TRUE(process_waits::waitUntil([&] { return (state = process_waits::processState(victim.processId())) == 'T' || state == 'Z' || !state; }));
        if (state != 'T') continue;
        if (standsOutsideTheQueue(victim.processId())) {
            ::kill(pid_t(victim.processId()), SIGCONT);
            continue;
        }
        ++stops;
        const QStringList held = locksHeld(victim.processId());
        QThread::msleep(kStopMs);
        const double during = stocked() - before;
        ASSERT_EQ(::kill(pid_t(victim.processId()), SIGCONT), 0);
        // A silence and a little more lost at most: a quarter of the lines the others stock in the
        // rest of the stop at this run's pace, and at least one line each.
        const double expected = std::max(double(kWorkstations - 1), (kStopMs - 2 * kSilenceMs) / msPerLine / 4);
        EXPECT_GE(during, expected) << "stop " << stops << ": " << during << " lines in " << kStopMs << " ms, "
                                    << msPerLine << " ms a line before it; it held " << held.join(QStringLiteral(", ")).toStdString();
    }
    EXPECT_GE(stops, 1);
    for (auto& p : peers) {
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(QString::fromUtf8(p->readAllStandardOutput()).trimmed(), QStringLiteral("DONE"))
            << "ended " << (p->exitStatus() == QProcess::NormalExit ? "with status " : "by signal ") << p->exitCode() << ": "
            << p->readAllStandardError().toStdString();
    }
    EXPECT_DOUBLE_EQ(stocked(), kWorkstations * kLines);
    auto vixrakt = engine::Database::open(QStringLiteral("vixrakt.kmx"));
    EXPECT_EQ(vixrakt->scalar(QStringLiteral("select count(*) from BEVET where [Cikkszám] = 'SZF-630' and [Készletezve] = True")).asInt(),
              kWorkstations * kLines);
}

TEST(WritersInTurn, EightWorkstationsStockingAtOnceAreServedInTheOrderTheyCame)
{
    // Eight workstations stocking at once, each its own article: none is refused, every line is
    // stocked once, and none goes before those that came earlier.
    Warehouse warehouse;
    auto betarol = engine::Database::open(QStringLiteral("betarol.mdb"));
    constexpr int kWorkstations = 8;
    constexpr int kLines = 100;
    for (int w = 0; w < kWorkstations; ++w)
        betarol->execute(QStringLiteral("insert into [Cikkszám] ([cikkszám], [megnevezés], MENNYISEG) values ('W%1', 'Alátét', 0)").arg(w));
    std::vector<std::unique_ptr<QProcess>> peers;
    for (int w = 0; w < kWorkstations; ++w) peers.push_back(stockingOne(warehouse, QStringLiteral("W%1").arg(w), kLines));
    for (auto& p : peers) {
        ASSERT_TRUE(p->waitForStarted(10000));
        ASSERT_TRUE(p->waitForFinished(110000));
        EXPECT_EQ(QString::fromUtf8(p->readAllStandardOutput()).trimmed(), QStringLiteral("DONE"));
    }
    for (int w = 0; w < kWorkstations; ++w)
        EXPECT_DOUBLE_EQ(betarol->scalar(QStringLiteral("select MENNYISEG from [Cikkszám] where [cikkszám] = 'W%1'").arg(w)).asDouble(), kLines);
    auto vixrakt = engine::Database::open(QStringLiteral("vixrakt.kmx"));
    EXPECT_EQ(vixrakt->scalar(QStringLiteral("select count(*) from BEVET where [Készletezve] = True")).asInt(), kWorkstations * kLines);
    QStringList tags;
    for (auto rs = vixrakt->openRecordset(QStringLiteral("select [Cikkszám] from BEVET order by rowid"), {}, engine::OpenMode::Snapshot); !rs->eof();
         rs->moveNext())
        tags << rs->value(0).asText();
    ASSERT_EQ(tags.size(), kWorkstations * kLines);
    const int again = againBeforeTheWaiting(tags, kLines);
    EXPECT_LE(again, tags.size() / 20) << again << " of " << tags.size() << " lines came straight after the workstation's own";
}

TEST(WritersInTurn, AWorkstationStoppedAsItLetsGoKeepsTheOthersStockingAtTheirPace)
{
    // Six workstations stock; a seventh stops itself right after its first stocking, its turns let
    // go (or its beat too) but not yet its tickets, as a laptop closed at that moment. From a
    // second and a half into its stop (a silence, and some) to four and a half, the others stock
    // at least half as many lines a second as in a second before it stopped; none is refused,
    // every line is stocked once.
    for (const char* step : {"turns", "beat"}) {
        SCOPED_TRACE(step);
        Warehouse warehouse;
        auto betarol = engine::Database::open(QStringLiteral("betarol.mdb"));
        betarol->execute(QStringLiteral("insert into [Cikkszám] ([cikkszám], [megnevezés], MENNYISEG) values ('SZF-630', 'Szíjtárcsa', 0)"));
        betarol->execute(QStringLiteral("insert into [Cikkszám] ([cikkszám], [megnevezés], MENNYISEG) values ('LP-7', 'Laptop', 0)"));
        const auto stock = [&](const char* article) {
            return betarol->scalar(QStringLiteral("select MENNYISEG from [Cikkszám] where [cikkszám] = ?"), {engine::Value(QString::fromLatin1(article))})
                .asDouble();
        };
        // Until told to end: a line on their input.
        auto peers = stocking(warehouse, QStringLiteral("SZF-630"), 6, 0);
        for (auto& p : peers) ASSERT_TRUE(p->waitForStarted(10000));
        // What the others have stocked, as time goes on.
        QElapsedTimer clock;
        clock.start();
        std::vector<std::pair<qint64, double>> seen;
        const auto look = [&] {
            seen.emplace_back(clock.elapsed(), stock("SZF-630"));
            QThread::msleep(20);
        };
        const auto stockAt = [&](qint64 ms) {
            double at = 0;
            for (const auto& [when, stocked] : seen)
                if (when <= ms) at = stocked;
            return at;
        };
        // Three seconds of their pace before the seventh starts, and its start and first stocking.
        ASSERT_TRUE(process_waits::waitUntil([&] { return look(), seen.back().second > 0; }));
        for (const qint64 from = clock.elapsed(); clock.elapsed() < from + 3000;) look();
        auto laptop = stockingOne(warehouse, QStringLiteral("LP-7"), 1, {QStringLiteral("--stop-at=%1:2").arg(QLatin1String(step))});
        ASSERT_TRUE(laptop->waitForStarted(10000));
        ASSERT_TRUE(process_waits::waitUntil([&] { return look(), process_waits::processState(laptop->processId()) == 'T'; }));
        const qint64 stopped = clock.elapsed();
        EXPECT_DOUBLE_EQ(stock("LP-7"), 1) << "stopped before or after its first stocking";
        while (clock.elapsed() < stopped + 4500) look();
        // Their pace before: the middle one of the three seconds before it stopped, as one second
        // of a machine shared with others may run fast or slow.
        double paces[3];
        for (int second = 0; second < 3; ++second) paces[second] = stockAt(stopped - 1000 * second) - stockAt(stopped - 1000 * (second + 1));
        std::sort(std::begin(paces), std::end(paces));
        const double before = paces[1];
        const double during = (stockAt(stopped + 4500) - stockAt(stopped + 1500)) / 3;
        EXPECT_GE(during, before / 2) << during << " lines a second in its stop, " << before << " in the second before";
        ASSERT_EQ(process_waits::processState(laptop->processId()), 'T') << "went on by itself";
        ::kill(pid_t(laptop->processId()), SIGCONT);
        ASSERT_TRUE(laptop->waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(laptop->readAllStandardOutput()).trimmed(), QStringLiteral("DONE"));
        for (auto& p : peers) {
            p->write("\n");
            p->closeWriteChannel();
        }
        for (auto& p : peers) {
            ASSERT_TRUE(p->waitForFinished(30000));
            EXPECT_EQ(QString::fromUtf8(p->readAllStandardOutput()).trimmed(), QStringLiteral("DONE")) << p->readAllStandardError().toStdString();
        }
        auto vixrakt = engine::Database::open(QStringLiteral("vixrakt.kmx"));
        const int lines = vixrakt->scalar(QStringLiteral("select count(*) from BEVET where [Cikkszám] = 'SZF-630'")).asInt();
        EXPECT_EQ(vixrakt->scalar(QStringLiteral("select count(*) from BEVET where [Cikkszám] = 'SZF-630' and [Készletezve] = True")).asInt(), lines);
        EXPECT_DOUBLE_EQ(stock("SZF-630"), lines);
        if (HasFailure()) return;
    }
}

TEST(WritersInTurn, WorkstationsThatStockOnceAndEndPassAWaiterStoppedWithItsTicketAtOnce)
{
    // A workstation stops while it waits with its ticket, as a laptop closed then. Sixty others
    // start, stock one line and end, eight at a time, each within two silences of its start: the
    // first to find it silent wait one silence, those that find it said so by any still open pass it
    // at once. (Their silence is two seconds: the start of a program and its two commits stay well
    // within one.)
    Warehouse warehouse;
    auto betarol = engine::Database::open(QStringLiteral("betarol.mdb"));
    betarol->execute(QStringLiteral("insert into [Cikkszám] ([cikkszám], [megnevezés], MENNYISEG) values ('CS-12', 'Csavar', 0)"));
    auto laptop = stockingOne(warehouse, QStringLiteral("CS-12"), 1, {QStringLiteral("--stop-at=tickets")});
    ASSERT_TRUE(laptop->waitForStarted(10000));
    ASSERT_TRUE(process_waits::stoppedNow(laptop->processId()));
    constexpr int kSilence = 2000;
    constexpr int kWorkstations = 60, kAtOnce = 8;
    struct Running {
        std::unique_ptr<QProcess> peer;
        QElapsedTimer since;
    };
    std::vector<Running> running;
    int started = 0;
    while (started < kWorkstations || !running.empty()) {
        while (started < kWorkstations && int(running.size()) < kAtOnce) {
            running.push_back({stockingOne(warehouse, QStringLiteral("CS-12"), 1, {QStringLiteral("--silence=%1").arg(kSilence)}), {}});
            running.back().since.start();
            ++started;
        }
        for (auto it = running.begin(); it != running.end();) {
            if (it->peer->state() != QProcess::NotRunning && !it->peer->waitForFinished(5)) {
                ASSERT_LT(it->since.elapsed(), 60000) << "workstation " << started << " did not end";
                ++it;
                continue;
            }
            EXPECT_EQ(QString::fromUtf8(it->peer->readAllStandardOutput()).trimmed(), QStringLiteral("DONE"));
            EXPECT_LE(it->since.elapsed(), 2 * kSilence);
            it = running.erase(it);
        }
    }
    ASSERT_EQ(process_waits::processState(laptop->processId()), 'T') << "went on by itself";
    ::kill(pid_t(laptop->processId()), SIGCONT);
    ASSERT_TRUE(laptop->waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(laptop->readAllStandardOutput()).trimmed(), QStringLiteral("DONE"));
    EXPECT_DOUBLE_EQ(betarol->scalar(QStringLiteral("select MENNYISEG from [Cikkszám] where [cikkszám] = 'CS-12'")).asDouble(), kWorkstations + 1);
    auto vixrakt = engine::Database::open(QStringLiteral("vixrakt.kmx"));
    EXPECT_EQ(vixrakt->scalar(QStringLiteral("select count(*) from BEVET where [Készletezve] = True")).asInt(), kWorkstations + 1);
}
