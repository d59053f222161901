// Whether a day has its inventory snapshot is asked of its first line, never by counting the
// day's lines: by the snapshot's own check under the write lock as by everyone who asks.
#include "EngineTestAccess.h"
#include "LeltarFixture.h"
#include "LeltarKeszlet.h"

TEST_F(LeltarFixture, WhetherADayHasItsSnapshotIsAskedOfItsFirstLineNotCounted)
{
    const QDate today = QDate::currentDate();
    const QDate yesterday = today.addDays(-1);
    for (int i = 0; i < 40; ++i) line(yesterday, {{"NEV", QStringLiteral("Cikk %1").arg(i)}, {"K", 1.0}});
    receipt(QStringLiteral("Csavar"), QStringLiteral("db"), Value(27.0), 10, 5);
    auto db = vixrakt();
    engine::test_access::StatementLog log(*db);

    EXPECT_TRUE(queries::VanLeltar(*db, yesterday));
    EXPECT_FALSE(queries::VanLeltar(*db, today));
    EXPECT_EQ(queries::LeltarFelvetel(*db), 1);
    EXPECT_EQ(queries::LeltarFelvetel(*db), 0) << "today's snapshot is found and not taken again";
    EXPECT_TRUE(queries::VanLeltar(*db, today));
    EXPECT_TRUE(log.containing("count(").isEmpty()) << log.containing("count(").join('\n').toStdString();
    EXPECT_EQ(linesOf(today), 1);
}
