// The inventory report's preview printing for several seconds under openbox (run by
// run-under-wm.sh): the window manager's ping is answered all along, so openbox never names the
// preview "Not Responding", and the preview's close asked for with Alt+F4 three seconds into the
// print is carried out once the print has ended.
#include "ScriptedDialogs.h"
#include "WmSupport.h"
#include "rptLeltar.h"
#include "support/TempFolder.h"

#include <QDialog>
#include <QFile>
#include <QThread>

namespace {

// The lines of a warehouse large enough for a hundred pages, made up as the report asks for them.
ui::ReportData lines(int count)
{
    return ui::ReportData(count, [](int i) {
        return ui::ReportRow{{"Nev", QStringLiteral("Árucikk %1").arg(i, 5, 10, QLatin1Char('0'))},
                             {"me", "db"}, {"k", 10.0 + i}, {"afa", 27}, {"ear", 150.0}};
    });
}

} // namespace

TEST(LongPrintUnderWm, ThePreviewAnswersTheWindowManagerWhileItPrintsAndClosesWhenThePrintEnds)
{
    TempFolder folder;
    ui::ScriptedDialogs dialogs;
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Leltár"));
    owner.resize(400, 300);
    owner.show();
    queries::rptLeltar report(&owner);
    ui::ReportWindow& preview = report.Ablak();
    preview.setData(lines(2400));
    preview.show(ui::Modality::Modeless);
    ASSERT_TRUE(wm::hasKeyboard(*preview.dialog()));
    const WId id = preview.dialog()->winId();

    // What openbox calls the preview, looked at five times a second from outside the program
    // while it prints; and Alt+F4 typed to it three seconds into the print (the progress window
    // has come up over it meanwhile).
    const QString names = folder.file(QStringLiteral("names.txt"));
    QProcess watcher;
    watcher.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                         QStringLiteral("while :; do xprop -id %1 _NET_WM_VISIBLE_NAME _NET_WM_NAME WM_NAME >>'%2'; "
                                                        "sleep 0.2; done").arg(id).arg(names)});
    ASSERT_TRUE(watcher.waitForStarted());
    int pages = 0, printed = 0;
    bool upAtTheLastPage = false;
    QObject::connect(&preview, &ui::ReportWindow::printProgress, [&](int done, int all) {
        printed = done;
        pages = all;
        if (done == 0)
            QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"),
                                                           QStringLiteral("sleep 3; xdotool windowactivate --sync %1 key alt+F4").arg(id)});
        if (done == all)
            upAtTheLastPage = preview.isVisible();
        // A page as a slow printer takes it: the print lasts about fourteen seconds, so that
        // more than the six seconds openbox waits for an answer to its ping (two rounds of
        // three) follow the close.
        QThread::msleep(140);
    });
    QElapsedTimer took;
    took.start();

    EXPECT_TRUE(preview.print());

    const qint64 printMs = took.elapsed();
    EXPECT_TRUE(wm::unmapped(*preview.dialog())) << "the close asked for during the print was carried out after it";
    watcher.kill();
    watcher.waitForFinished();
    QFile seen(names);
    ASSERT_TRUE(seen.open(QIODevice::ReadOnly));
    const QString said = QString::fromUtf8(seen.readAll());

    EXPECT_GT(printMs, 12000) << "the print lasted longer than the window manager's wait after the close";
    EXPECT_EQ(printed, pages);
    EXPECT_TRUE(upAtTheLastPage) << "the preview stayed until the print had ended";
    EXPECT_TRUE(said.contains(QStringLiteral("Leltár nyomtatási kép"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Not Responding"), Qt::CaseInsensitive)) << said.toStdString();
    EXPECT_TRUE(owner.isVisible());
}
