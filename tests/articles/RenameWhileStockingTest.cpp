// The description rename holds the main database's write lock only briefly: another workstation
// that stocks receipt lines meanwhile waits for it and goes on, and neither loses the other's
// change.
#include "ArticleBook.h"
#include "Database.h"
#include "WriteTurn.h"
#include "support/Warehouse.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

using engine::Value;

TEST(RenameWhileStocking, AnotherWorkstationStockingMeanwhileWaitsAndSucceeds)
{
    Warehouse warehouse;
    auto betarol = engine::Database::open(QStringLiteral("betarol.mdb"));
    auto vixrakt = engine::Database::open(QStringLiteral("vixrakt.kmx"));
    betarol->execute(QStringLiteral("insert into [Cikkszám] ([cikkszám], [megnevezés], MENNYISEG) values ('C1', 'Anya M8', 5)"));
    // 4,096 lines of the renamed description in each movement table, so that every rename is
    // real work under the lock (hundreds of times a firm's lines of one description).
    for (const QString table : {QStringLiteral("BEVET"), QStringLiteral("KIVET")}) {
        vixrakt->execute(QStringLiteral("insert into %1 (MEGNEVEZES, ARUKOD, MENNYISEG) values ('Csavar M8', '1234', 1)").arg(table));
        for (int i = 0; i < 12; ++i)
            vixrakt->execute(QStringLiteral("insert into %1 (MEGNEVEZES, ARUKOD, MENNYISEG) select MEGNEVEZES, ARUKOD, MENNYISEG from %1").arg(table));
    }
    constexpr int kLines = 1 << 12;
    constexpr int kStocked = 60;

    const QString names[] = {QStringLiteral("Csavar M8"), QStringLiteral("Csavar M8x20")};
    int renames = 0;
    const auto rename = [&] {
        const articles::RenameCounts n = articles::renameInMovements(vixrakt, names[renames % 2], QStringLiteral("1234"),
                                                                     names[(renames + 1) % 2]);
        EXPECT_EQ(n.bevet, kLines) << "rename " << renames;
        EXPECT_EQ(n.kivet, kLines) << "rename " << renames;
        ++renames;
    };
    // The other workstation takes no second try: a refusal within its write wait fails it. The
    // wait is the program's own, or twenty times a rename as this run's machine makes one, where
    // that is longer (a machine many times busier than its cores).
    QElapsedTimer once;
    once.start();
    rename();
    const qint64 wait = std::max<qint64>(engine::kWriteWaitMs, 20 * once.elapsed());
    QProcess peer;
    peer.start(QStringLiteral(RECEIPTS_PEER), {QStringLiteral("stock"), warehouse.path(), QStringLiteral("C1"), QString::number(kStocked),
                                               QStringLiteral("2"), QStringLiteral("--wait=%1").arg(wait)});
    ASSERT_TRUE(peer.waitForStarted(5000));

    QElapsedTimer clock;
    clock.start();
    // Renames one after another, as users start them: a moment apart.
    while (peer.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
        rename();
        peer.waitForFinished(200);
    }
    ASSERT_TRUE(peer.state() == QProcess::NotRunning || peer.waitForFinished(60000));
    const QString out = QString::fromUtf8(peer.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("DONE"))) << out.toStdString();
    EXPECT_GE(renames, 3);

    // Every stocking and every rename counted once.
    EXPECT_DOUBLE_EQ(betarol->scalar(QStringLiteral("select MENNYISEG from [Cikkszám] where [cikkszám] = 'C1'")).asDouble(),
                     5 + 2 * kStocked);
    EXPECT_EQ(vixrakt->scalar(QStringLiteral("select count(*) from BEVET where [Cikkszám] = 'C1' and [Készletezve] = True")).asInt(),
              kStocked);
    const QString last = names[renames % 2];
    for (const QString table : {QStringLiteral("BEVET"), QStringLiteral("KIVET")})
        EXPECT_EQ(vixrakt->scalar(QStringLiteral("select count(*) from %1 where MEGNEVEZES = ?").arg(table), {Value(last)}).asInt(),
                  kLines)
            << table.toStdString();
}
