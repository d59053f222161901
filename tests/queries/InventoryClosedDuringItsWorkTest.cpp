// The inventory window closed while its work lets events through (its progress window up, its
// list printing): the close waits for the work, the work goes to its end and leaves whole what it
// stored, then the window closes, and the program goes on.
#include "LeltarFixture.h"
#include "frmLeltar.h"
#include "rptLeltar.h"
#include "support/PdfText.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>
#include <functional>

using queries::frmLeltar;

namespace {

// A key as the keyboard sends it, waiting in the queue for the next moment events are let through.
void typed(QWindow* window, Qt::Key key)
{
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

// The window manager's close request (the close box, Alt+F4), waiting in the queue likewise.
void closeAsked(QWindow* window)
{
    QCoreApplication::postEvent(window, new QCloseEvent);
}

bool waitFor(const std::function<bool()>& state)
{
    const QDeadlineTimer deadline(60000);
    while (!state()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class InventoryClosedDuringItsWork : public LeltarFixture {};

} // namespace

TEST_F(InventoryClosedDuringItsWork, TheCloseWaitsForTheWorkWhichEndsWholeAndTheProgramGoesOn)
{
    receipt("Alma", "kg", 27, 150, 10);
    receipt(QString::fromUtf8("Körte"), "kg", 27, 200, 5);
    receipt("Szilva", "db", 5, 30, 7);
    issue("Alma", "kg", 27, 150, 4);
    const QStringList napSorai{"Alma", QString::fromUtf8("Körte"), "Szilva"};

    struct Case {
        const char* what;
        // Opens the window and starts its work with the close already asked for.
        std::function<void(frmLeltar&)> work;
        // What the work left behind once the window has closed.
        std::function<void(frmLeltar&)> whole;
    };
    bool previewUpAtTheLastPage = false, windowUpAtTheLastPage = false;
    const Case cases[] = {
        {"the program's exit while the window opens",
         [](frmLeltar& w) {
             QTimer::singleShot(0, &w, [&w] { w.unload(); });
             w.showModeless();
         },
         [](frmLeltar& w) { EXPECT_FALSE(w.isVisible()) << "a window closed while it opened stays closed"; }},
        {"Enter, F3 and Alt+F4 typed at once",
         [](frmLeltar& w) {
             w.showModeless();
             typed(w.windowHandle(), Qt::Key_Return);
             typed(w.windowHandle(), Qt::Key_F3);
             closeAsked(w.windowHandle());
         },
         [&](frmLeltar&) {
             // Today's snapshot, whole: every line, each counted as its stock.
             EXPECT_EQ(linesOf(QDate::currentDate()), 3);
             EXPECT_EQ(todays("Alma", "K").asDouble(), 6);
             EXPECT_EQ(todays("Alma", "VK").asDouble(), 6);
         }},
        {"F3 and Alt+F4 typed at once",
         [](frmLeltar& w) {
             w.showModeless();
             w.Command1_Click();
             typed(w.windowHandle(), Qt::Key_F3);
             closeAsked(w.windowHandle());
         },
         [](frmLeltar& w) {
             ASSERT_TRUE(w.TrptLeltar()) << "the print command went on to its preview";
             EXPECT_EQ(w.TrptLeltar()->Ablak().report().labelText("Label2"),
                       QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd.")));
             EXPECT_FALSE(w.TrptLeltar()->Ablak().isVisible()) << "the preview closed with the window";
         }},
        {"the window and its preview closed while the list prints",
         [&](frmLeltar& w) {
             w.showModeless();
             w.Command1_Click();
             w.Command2_Click();
             ASSERT_TRUE(w.TrptLeltar());
             ui::ReportWindow* preview = &w.TrptLeltar()->Ablak();
             frmLeltar* window = &w;
             QObject::connect(preview, &ui::ReportWindow::printProgress, window, [&, preview, window](int done, int pages) {
                 if (done == pages) {
                     previewUpAtTheLastPage = preview->isVisible();
                     windowUpAtTheLastPage = window->isLoaded() && window->isVisible();
                 }
             });
             closeAsked(w.windowHandle());
             closeAsked(preview->dialog()->windowHandle());
             EXPECT_TRUE(preview->print());
         },
         [&](frmLeltar& w) {
             EXPECT_TRUE(previewUpAtTheLastPage);
             EXPECT_TRUE(windowUpAtTheLastPage);
             ASSERT_FALSE(dialogs.printJobs().empty());
             const QString text = pdfText(dialogs.printJobs().back().pdfPath);
             for (const QString& nev : napSorai)
                 EXPECT_TRUE(text.contains(nev)) << nev.toStdString();
             EXPECT_FALSE(w.TrptLeltar()->Ablak().isVisible());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmLeltar& w = frmLeltar::instance();
        c.work(w);
        ASSERT_TRUE(waitFor([&] { return !w.isLoaded(); })) << "the close asked for was lost";
        c.whole(w);
        // The program goes on: the window opens again and lists the day.
        w.showModeless();
        ASSERT_TRUE(w.isVisible());
        w.Command1_Click();
        ASSERT_TRUE(w.Data1.recordset());
        EXPECT_EQ(w.Data1.recordset()->recordCount(), 3);
        EXPECT_EQ(linesOf(QDate::currentDate()), 3) << "one snapshot, taken once";
        EXPECT_TRUE(w.unload());
    }
}
