// The article window's opening counts no article: whether the master has any is learnt from its
// first row, and the window shows its first articles without the count of the table.
#include "ArticleFixture.h"

namespace {

class CikkszamformCountTest : public ArticleFixture {};

} // namespace

TEST_F(CikkszamformCountTest, OpeningCountsNoArticle)
{
    betarol()->transaction([&] {
        for (int i = 0; i < 300; ++i)
            cikk(QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Cikk %1").arg(i));
    });
    auto db = betarol();
    engine::test_access::StatementLog log(*db);
    cikkszamform& w = ablak();
    EXPECT_EQ(d.messageCount(), 0);
    EXPECT_EQ(w.Cikkszam.rs().value(QStringLiteral("cikkszám")).asText(), QStringLiteral("C000"));
    EXPECT_TRUE(log.containing("count(").isEmpty()) << log.containing("count(").join('\n').toStdString();

    // What reads the count still gets it.
    EXPECT_EQ(w.Cikkszam.recordCount(), 300);
    w.Cikkszam.rs().moveLast();
    EXPECT_EQ(w.Cikkszam.rs().value(QStringLiteral("cikkszám")).asText(), QStringLiteral("C299"));
}
