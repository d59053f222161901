// The article window closed while one of its printouts goes on: the close, asked of the article
// window as the window manager asks it, waits for the printout, which goes on to its last page
// over the window's articles, and is carried out once the printout has ended.
#include "ArticleFixture.h"
#include "CikkListaFormX.h"
#include "CikkNyomFormX.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QWindow>

namespace {

class CikkszamformBezarasNyomtataskor : public ArticleFixture {};

} // namespace

TEST_F(CikkszamformBezarasNyomtataskor, TheCloseAskedDuringAPrintoutIsCarriedOutWhenItEnds)
{
    for (int i = 1; i <= 30; ++i)
        cikk(QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Árvíztűrő %1").arg(i));
    struct Case {
        const char* page;
        void (cikkszamform::*command)();
        int pages;
    };
    const Case cases[] = {{"CikkListaFormX", &cikkszamform::CikkNyomDatum_Click, 2},
                          {"CikkNyomFormX", &cikkszamform::CikkNyomMindet_Click, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        d.clearRecord();
        cikkszamform& w = ablak();
        w.Cikkszam.rs().moveFirst();
        int shown = 0;
        bool upAtTheLastPage = false;
        std::function<void(ui::FormBase&)> page = [&](ui::FormBase& f) {
            if (++shown == 1) {
                QCoreApplication::postEvent(w.windowHandle(), new QCloseEvent);
                QCoreApplication::processEvents();
            }
            upAtTheLastPage = w.isLoaded() && w.isVisible();
            if (shown < c.pages)
                d.onModal(QString::fromLatin1(c.page), page);
            static_cast<ui::PrintLayoutWindow&>(f).continueButton()->click();
        };
        d.onModal(QString::fromLatin1(c.page), page);

        (w.*c.command)();

        EXPECT_EQ(shown, c.pages) << "the printout went on to its last page";
        EXPECT_TRUE(upAtTheLastPage) << "the article window stayed while its articles were printed";
        EXPECT_FALSE(w.isLoaded()) << "the close was carried out after the printout";
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(cikkDarab(), 30);
    }
}
