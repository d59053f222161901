// Long work under openbox and icewm (run by run-under-wm.sh): the inventory report's preview
// printing for several seconds answers the window manager's ping all along, so openbox never names
// it or its window "Not Responding", and their closes asked for three seconds into the print are
// carried out once the print has ended; the article window's close box, used while its list
// printout shows a page over it, closes it once the printout has ended.
#include "CikkListaFormX.h"
#include "CloseButton.h"
#include "OnScreenDialogs.h"
#include "ScriptedDialogs.h"
#include "WmSupport.h"
#include "articles/ArticleFixture.h"
#include "rptLeltar.h"
#include "support/TempFolder.h"

#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QThread>

namespace {

class ArticleWindowUnderWm : public ArticleFixture {
protected:
    void SetUp() override
    {
        ArticleFixture::SetUp();
        screen.onUnexpected = [](const QString& p) { ADD_FAILURE() << p.toStdString(); };
    }
    OnScreenDialogs screen;
};

// The lines of a warehouse large enough for a hundred pages, made up as the report asks for them.
ui::ReportData lines(int count)
{
    return ui::ReportData(count, [](int i) {
        return ui::ReportRow{{"Nev", QStringLiteral("Árucikk %1").arg(i, 5, 10, QLatin1Char('0'))},
                             {"me", "db"}, {"k", 10.0 + i}, {"afa", 27}, {"ear", 150.0}};
    });
}

} // namespace

TEST(LongPrintUnderWm, ThePreviewAnswersTheWindowManagerWhileItPrintsAndItAndItsWindowCloseWhenThePrintEnds)
{
    TempFolder folder;
    ui::ScriptedDialogs dialogs;
    // Stands in for the inventory window the preview is shown over.
    ui::FormBase owner(QStringLiteral("LeltarProba"));
    owner.setWindowTitle(QStringLiteral("Leltár"));
    owner.setClientSizeTwips(6000, 4000);
    owner.showModeless();
    queries::rptLeltar report(&owner);
    ui::ReportWindow& preview = report.Ablak();
    preview.setData(lines(2400));
    preview.show(ui::Modality::Modeless);
    ASSERT_TRUE(wm::hasKeyboard(*preview.dialog()));
    const WId id = preview.dialog()->winId();

    // What openbox calls the preview and its window, looked at five times a second from outside
    // the program while it prints; Alt+F4 typed to the preview three seconds into the print (the
    // progress window has come up over it meanwhile), and the window's close box a moment later.
    const QString names = folder.file(QStringLiteral("names.txt"));
    QProcess watcher;
    watcher.start(QStringLiteral("sh"),
                  {QStringLiteral("-c"), QStringLiteral("while :; do for w in %1 %2; do xprop -id $w _NET_WM_VISIBLE_NAME _NET_WM_NAME WM_NAME; "
                                                        "done >>'%3'; sleep 0.2; done").arg(id).arg(owner.winId()).arg(names)});
    ASSERT_TRUE(watcher.waitForStarted());
    int pages = 0, printed = 0;
    bool upAtTheLastPage = false, ownerUpAtTheLastPage = false, ownerCloseAsked = false;
    QElapsedTimer took;
    QObject::connect(&preview, &ui::ReportWindow::printProgress, [&](int done, int all) {
        printed = done;
        pages = all;
        if (done == 0)
            QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"),
                                                           QStringLiteral("sleep 3; xdotool windowactivate --sync %1 key alt+F4").arg(id)});
        if (!ownerCloseAsked && took.elapsed() > 4000) {
            ownerCloseAsked = true;
            wm::closeButton(owner.winId());
        }
        if (done == all) {
            upAtTheLastPage = preview.isVisible();
            ownerUpAtTheLastPage = owner.isVisible();
        }
        // A page as a slow printer takes it: the print lasts about fourteen seconds, so that
        // more than the six seconds openbox waits for an answer to its ping (two rounds of
        // three) follow the close.
        QThread::msleep(140);
    });
    took.start();

    EXPECT_TRUE(preview.print());

    const qint64 printMs = took.elapsed();
    EXPECT_TRUE(wm::unmapped(*preview.dialog())) << "the close asked for during the print was carried out after it";
    EXPECT_TRUE(wm::unmapped(owner)) << "so was the close of the window it was shown over";
    watcher.kill();
    watcher.waitForFinished();
    QFile seen(names);
    ASSERT_TRUE(seen.open(QIODevice::ReadOnly));
    const QString said = QString::fromUtf8(seen.readAll());

    EXPECT_GT(printMs, 12000) << "the print lasted longer than the window manager's wait after the close";
    EXPECT_EQ(printed, pages);
    EXPECT_TRUE(upAtTheLastPage) << "the preview stayed until the print had ended";
    EXPECT_TRUE(ownerUpAtTheLastPage);
    EXPECT_FALSE(owner.isLoaded());
    EXPECT_TRUE(said.contains(QStringLiteral("Leltár nyomtatási kép"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Not Responding"), Qt::CaseInsensitive)) << said.toStdString();
}

TEST_F(ArticleWindowUnderWm, TheArticleWindowsCloseBoxDuringItsListPrintoutClosesItOnceThePrintoutHasEnded)
{
    for (int i = 1; i <= 30; ++i)
        cikk(QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Árvíztűrő %1").arg(i));
    cikkszamform& w = cikkszamform::instance();
    w.showModeless();
    ASSERT_TRUE(wm::hasKeyboard(w));
    w.Cikkszam.rs().moveFirst();
    int pages = 0;
    bool upAfterTheCloseBox = false;
    std::function<void(ui::FormBase&)> onEachPage = [&](ui::FormBase& page) {
        screen.whileShown = onEachPage;
        if (++pages == 1) {
            EXPECT_TRUE(wm::active(page));
            wm::closeButton(w.winId());
            // The window manager's answer comes within a moment; the window must not go meanwhile.
            QTest::qWait(1500);
            upAfterTheCloseBox = w.isVisible() && wm::mapped(w.winId());
        }
        static_cast<CikkListaFormX&>(page).continueButton()->click();
    };
    screen.whileShown = onEachPage;

    w.CikkNyomDatum_Click();
    screen.whileShown = nullptr;

    EXPECT_EQ(pages, 2) << "the printout went on to its last page";
    EXPECT_TRUE(upAfterTheCloseBox) << "the article window stayed while its articles were printed";
    EXPECT_TRUE(wm::unmapped(w)) << "the close box was carried out after the printout";
    EXPECT_FALSE(w.isLoaded());
}
