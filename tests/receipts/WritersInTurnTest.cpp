// Sixteen workstations stocking at once, none taking a second try: each waits its turn for the
// write lock, none is refused, and the stock counts every line once.
#include "Database.h"
#include "support/Warehouse.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

TEST(WritersInTurn, SixteenWorkstationsStockingAtOnceAreNoneRefused)
{
    Warehouse warehouse;
    auto betarol = engine::Database::open(QStringLiteral("betarol.mdb"));
    betarol->execute(QStringLiteral("insert into [Cikkszám] ([cikkszám], [megnevezés], MENNYISEG) values ('HM-5500', 'Hajtómű', 0)"));
    constexpr int kWorkstations = 16;
    constexpr int kLines = 25;
    std::vector<std::unique_ptr<QProcess>> peers;
    for (int i = 0; i < kWorkstations; ++i) {
        peers.push_back(std::make_unique<QProcess>());
        peers.back()->start(QStringLiteral(RECEIPTS_PEER), {QStringLiteral("stock"), warehouse.path(), QStringLiteral("HM-5500"),
                                                            QString::number(kLines), QStringLiteral("1")});
    }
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
