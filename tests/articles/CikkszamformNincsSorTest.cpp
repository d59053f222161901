// The article window standing on no article after a printout walked past the last one: saving
// and leaving say nothing about incomplete boxes, since no article's boxes are shown.
#include "ArticleFixture.h"
#include "CikkListaFormX.h"

#include <QPushButton>

namespace {

class CikkszamformNincsSorTest : public ArticleFixture {};

} // namespace

TEST_F(CikkszamformNincsSorTest, MentesKilepesAfterAListCancelledOnItsLastPageClosesWithoutAMessage)
{
    for (int i = 1; i <= 3; ++i)
        cikk(QStringLiteral("C%1").arg(i), QStringLiteral("Árvíztűrő %1").arg(i));
    cikkszamform& w = ablak();
    w.Cikkszam.rs().moveFirst();
    d.onModal(QStringLiteral("CikkListaFormX"), [](ui::FormBase& f) { static_cast<CikkListaFormX&>(f).cancelButton()->click(); });
    w.CikkNyomDatum_Click();
    ASSERT_TRUE(w.Cikkszam.rs().eof()) << "the cancelled last page leaves the window on no article";
    d.clearRecord();

    w.OKE_Click();
    EXPECT_EQ(d.messageCount(), 0);
    w.Kilepes_Click();
    EXPECT_EQ(d.messageCount(), 0) << (d.messageCount() ? d.lastMessage().text.toStdString() : "");
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(cikkDarab(), 3);
    EXPECT_EQ(cikkMezo("C2", QStringLiteral("megnevezés")).asText(), QStringLiteral("Árvíztűrő 2"));
}
