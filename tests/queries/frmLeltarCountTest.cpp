// The inventory list learns whether a day has a snapshot from its first line, without counting
// the day's lines; the day's list and the message for a day without one are as before.
#include "EngineTestAccess.h"
#include "LeltarFixture.h"
#include "frmLeltar.h"

using queries::frmLeltar;

TEST_F(LeltarFixture, TheDaysQueryLearnsWhetherTheDayHasASnapshotWithoutCountingIt)
{
    const QDate today = QDate::currentDate();
    const QDate earlier = today.addDays(-3);
    for (int i = 0; i < 40; ++i) line(today, {{"NEV", QStringLiteral("Cikk %1").arg(i, 2, 10, QLatin1Char('0'))}, {"K", 1.0}});
    struct Case {
        QDate day;
        QString message;   // shown for a day without a snapshot
        int lines;
    };
    const Case cases[] = {{today, {}, 40}, {earlier, QStringLiteral("Az adott napon nem készült leltár!"), 0}};
    frmLeltar& w = frmLeltar::instance();
    w.showModeless();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        const int shown = int(dialogs.shown().size());
        engine::test_access::StatementLog log(*vixrakt());
        w.DTPicker1->setDate(c.day);
        w.Command1_Click();
        EXPECT_TRUE(log.containing("count(").isEmpty()) << log.containing("count(").join('\n').toStdString();
        EXPECT_EQ(w.Data1.recordCount(), c.lines);
        if (c.message.isEmpty())
            EXPECT_EQ(int(dialogs.shown().size()), shown);
        else
            EXPECT_EQ(dialogs.lastMessage().text, c.message);
    }
    EXPECT_EQ(stored("SELECT count(*) FROM LELTAR").asInt(), 40) << "the snapshot of the day is not made again";
}
