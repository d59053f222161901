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
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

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
        const double expected = std::max(double(kWorkstations - 1), (kStopMs - 2 * engine::kNoAnswerMs) / msPerLine / 4);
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

TEST(WritersInTurn, WorkstationsWhoseSystemRefusesFarOffsetsStockInOneQueueWithTheOthers)
{
    // Eight workstations stocking at once, four of them on a system that refuses byte offsets
    // from 2^61 on (some network shares): one queue for all of them. None is refused, every line
    // is stocked once, and none goes before those that came earlier.
    Warehouse warehouse;
    auto betarol = engine::Database::open(QStringLiteral("betarol.mdb"));
    constexpr int kWorkstations = 8;
    constexpr int kLines = 100;
    for (int w = 0; w < kWorkstations; ++w)
        betarol->execute(QStringLiteral("insert into [Cikkszám] ([cikkszám], [megnevezés], MENNYISEG) values ('W%1', 'Alátét', 0)").arg(w));
    std::vector<std::unique_ptr<QProcess>> peers;
    for (int w = 0; w < kWorkstations; ++w)
        peers.push_back(stockingOne(warehouse, QStringLiteral("W%1").arg(w), kLines, w % 2 ? QStringList{QStringLiteral("--no-far")} : QStringList{}));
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
