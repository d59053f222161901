// Closes and the program's exit asked while a long print goes on, under openbox and icewm (run by
// run-under-wm.sh), as a person asks them: the close button (the window manager's own request,
// _NET_CLOSE_WINDOW) or the window activated and Alt+F4 typed, from outside the program while it
// prints. Every close is carried out once the print has ended, after its notice of where the
// print went, which the person sees and answers (a key typed into the preview during the print
// never answers it); the main window's close ends the program. The program's real boxes come up;
// its end is recorded instead of ending the test. The test waits on what the X server reports,
// each wait with a rescue.
#include "AblakokRegisztralasa.h"
#include "ProgramWindows.h"
#include "CloseButton.h"
#include "CiksszamListaFormX.h"
#include "Database.h"
#include "PalmorinFormX.h"
#include "Report.h"
#include "WmSupport.h"
#include "frmLeltar.h"
#include "frmProgress.h"
#include "rptLeltar.h"
#include "support/BoxesWithoutPrinter.h"
#include "support/Warehouse.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QToolBar>
#include <functional>

namespace {

const QString NoticeText = QStringLiteral("Nincs beállított nyomtató, a nyomat PDF-fájlba került:");

// The window activated as a click on its title activates it, then Alt+F4, from another process
// while the program prints.
void altF4(WId window)
{
    QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"),
                                                   QStringLiteral("xdotool windowactivate --sync %1 key alt+F4").arg(window)});
}

// The program's real boxes and a print into a PDF file; the program's end recorded.
class Boxes : public BoxesWithoutPrinter {
public:
    using BoxesWithoutPrinter::BoxesWithoutPrinter;
    void endProgram(int exitCode) override { ends.push_back(exitCode); }
    std::vector<int> ends;
};

// How the person asks a window to close.
enum class Asks { CloseButton, AltF4 };

void ask(Asks how, WId window)
{
    if (how == Asks::CloseButton)
        wm::closeButton(window);
    else
        altF4(window);
}

// The person's side of a print: acts at moments of the print (seconds after it began) from the
// event loop's turns the print lets through, and answers the notice of where the print went once
// the X server has given it the keyboard, by typing Enter, as a person who has read it.
class Person : public QObject {
public:
    explicit Person(std::vector<std::pair<qint64, std::function<void()>>> steps) : steps_(std::move(steps))
    {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] { look(); });
    }
    void startWatching()
    {
        since_.start();
        timer_.start();
    }
    void stop() { timer_.stop(); }

    bool noticeHadTheKeyboard = false;   // the notice stood until the X server gave it the keyboard
    bool noticeAnswered = false;         // and was answered by the Enter the test typed then
    QString noticeText;
    std::vector<qint64> actedAt;         // when each step was taken, ms into the print

private:
    void look()
    {
        if (busy_)
            return;
        busy_ = true;
        while (next_ < steps_.size() && since_.elapsed() >= steps_[next_].first) {
            actedAt.push_back(since_.elapsed());
            steps_[next_++].second();
        }
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible() && box->text().startsWith(NoticeText) && !noticeAnswered) {
            noticeText = box->text();
            if (!noticeSince_.isValid())
                noticeSince_.start();
            if (wm::focused() == box->winId() && wm::activeWindow() == box->winId()) {
                noticeHadTheKeyboard = true;
                noticeAnswered = true;
                wm::keys(QStringLiteral("Return"));
            } else if (noticeSince_.elapsed() > wm::patienceMs) {
                noticeAnswered = true;   // rescue: the notice never got the keyboard
                box->button(QMessageBox::Ok)->click();
            }
        }
        busy_ = false;
    }

    std::vector<std::pair<qint64, std::function<void()>>> steps_;
    size_t next_ = 0;
    QTimer timer_;
    QElapsedTimer since_, noticeSince_;
    bool busy_ = false;
};

class LongWorkUnderWm : public ProgramWindows {
protected:

    // The inventory of a day, of so many lines.
    static void inventory(const QDate& day, int lines)
    {
        engine::Database::open(QStringLiteral("vixrakt.kmx"))
            ->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                     "INSERT INTO LELTAR (TS, NEV, ME, AFA, EAR, K, VK, ELT, ELE, ELA) "
                                     "SELECT ?, 'Árucikk ' || substr('000000' || i, -6), 'db', 27, 150, i, i + 1, 1, 150, 40.5 FROM n"),
                      {engine::Value(lines), engine::Value(day)});
    }

    Warehouse wh;
    Boxes boxes{wh.path()};
};

} // namespace

// The preview printing a few thousand pages: its close asked three seconds in (a key typed into it
// just before), then the main window's; after the print and its notice the preview is gone and
// the program has ended.
TEST_F(LongWorkUnderWm, ThePreviewsCloseAndTheProgramsExitAskedDuringItsPrintAreCarriedOutAfterIt)
{
    const QDate day = QDate::currentDate().addDays(-1);
    inventory(day, 72000);   // 3,000 pages
    for (Asks how : {Asks::CloseButton, Asks::AltF4}) {
        SCOPED_TRACE(how == Asks::CloseButton ? "the close buttons" : "Alt+F4");
        ui::Forms::clear();   // the program as it starts
        PalmorinFormX& main = wm::shownWithTheKeyboard(PalmorinFormX::instance());
        main.findChild<QAction*>(QStringLiteral("Leltar"))->trigger();
        auto& leltar = queries::frmLeltar::instance();
        ASSERT_TRUE(wm::hasKeyboard(leltar)) << "the inventory window did not get the keyboard";
        leltar.DTPicker1->setDate(day);
        leltar.Command2_Click();
        ASSERT_TRUE(leltar.TrptLeltar());
        QDialog* preview = leltar.TrptLeltar()->Ablak().dialog();
        ASSERT_TRUE(preview && wm::hasKeyboard(*preview)) << "the preview did not get the keyboard";
        const WId previewId = preview->winId(), mainId = main.winId();

        Person person({{3000,
                        [&] {
                            // Enter typed into the preview while it prints: no answer to the notice.
                            if (how == Asks::CloseButton)
                                QProcess::startDetached(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
                            ask(how, previewId);
                        }},
                       {4500, [&] { ask(how, mainId); }}});
        QElapsedTimer took;
        bool previewUpAtTheLastPage = false, mainUpAtTheLastPage = false;
        int pages = 0;
        QObject::connect(&leltar.TrptLeltar()->Ablak(), &ui::ReportWindow::printProgress, &person, [&](int done, int all) {
            pages = all;
            if (done == 0) {
                took.start();
                person.startWatching();
            }
            // Nothing here may run an event loop of its own: the person's input would go through.
            if (done == all) {
                previewUpAtTheLastPage = preview->isVisible();
                mainUpAtTheLastPage = main.isVisible();
            }
        });

        preview->findChild<QToolBar*>()->actions().first()->trigger();
        person.stop();

        EXPECT_GT(pages, 2500);
        ASSERT_EQ(person.actedAt.size(), 2u);
        EXPECT_GT(took.elapsed(), person.actedAt.back() + 2000) << "the print went on well after the closes were asked";
        EXPECT_TRUE(previewUpAtTheLastPage) << "the preview stayed until the print had ended";
        EXPECT_TRUE(mainUpAtTheLastPage) << "so did the main window";
        EXPECT_TRUE(person.noticeHadTheKeyboard) << "the notice stood with the keyboard until the person answered it";
        EXPECT_TRUE(QFileInfo(person.noticeText.section(QLatin1Char('\n'), 1).trimmed()).size() > 0) << person.noticeText.toStdString();
        EXPECT_TRUE(wm::unmapped(*preview)) << "the preview's close was carried out after the print";
        EXPECT_TRUE(wm::unmapped(main)) << "the main window's close was carried out after the print";
        EXPECT_FALSE(main.isLoaded());
        EXPECT_FALSE(leltar.isLoaded()) << "the inventory window closed with the program";
        EXPECT_EQ(boxes.ends, std::vector<int>{0}) << "the program ended";
        boxes.ends.clear();
    }
}

// The stock window's print, a few thousand pages, shown modally over the main window. The main
// window's close button three seconds in ends the program after the print and its notice, the
// stock window closing first as its own close button closes it; an Enter typed into the stock
// window meanwhile answers no notice. The main window activated (as a click on its title does) and
// Alt+F4 typed: openbox gives the keyboard to the modal window over the main window, and so does
// the program once it sees the activation (icewm gives it to the main window first), so Alt+F4
// asks the stock window to close, or, under icewm when typed before the program has passed the
// keyboard on, the main window: whichever it asked is closed after the print, and nothing else.
TEST_F(LongWorkUnderWm, TheProgramsExitAskedDuringTheStockWindowsPrintIsCarriedOutAfterIt)
{
    engine::Database::open(QStringLiteral("betarol.mdb"))
        ->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                 "INSERT INTO [Cikkszám] ([cikkszám], [megnevezés], [MENNYISEG], [NETTO], [BESZNETTO], [ARUKOD]) "
                                 "SELECT 'C' || i, 'Árucikk ' || i, 1, 10, 6, 'K' || (1000000 + i) FROM n"),
                  {engine::Value(120000)});   // 2,600 pages
    for (Asks how : {Asks::CloseButton, Asks::AltF4}) {
        SCOPED_TRACE(how == Asks::CloseButton ? "the close button" : "Alt+F4");
        ui::Forms::clear();
        PalmorinFormX& main = wm::shownWithTheKeyboard(PalmorinFormX::instance());
        const WId mainId = main.winId();
        Person person({{3000, [&] {
                            if (how == Asks::CloseButton) {
                                QProcess::startDetached(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
                                wm::closeButton(mainId);
                                return;
                            }
                            QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"),
                                QStringLiteral("xdotool windowactivate %1; sleep 1; xdotool key alt+F4").arg(mainId)});
                        }}});
        bool printed = false, stockClosed = false;
        QElapsedTimer took;
        QTimer::singleShot(0, &main, [&] {
            auto& stock = CiksszamListaFormX::instance();
            if (!wm::hasKeyboard(stock)) {
                ADD_FAILURE() << "the stock window did not get the keyboard";
                stock.unload();
                return;
            }
            took.start();
            person.startWatching();
            stock.ArukodKeszlet_Click();
            person.stop();
            printed = true;
            stockClosed = wm::waitUntil([&] { return !stock.isLoaded(); });
            if (!stockClosed)
                stock.unload();   // rescue: the modal show ends
        });
        main.findChild<QAction*>(QStringLiteral("VixKeszlet"))->trigger();

        EXPECT_TRUE(printed);
        ASSERT_EQ(person.actedAt.size(), 1u);
        EXPECT_GT(took.elapsed(), person.actedAt.back() + 3000) << "the print went on well after the close was asked";
        EXPECT_TRUE(person.noticeHadTheKeyboard) << "the notice stood with the keyboard until the person answered it";
        EXPECT_TRUE(stockClosed) << "the stock window closed after the print";
        if (how == Asks::CloseButton || !boxes.ends.empty()) {
            EXPECT_TRUE(wm::unmapped(main)) << "the main window's close was carried out after the print";
            EXPECT_EQ(boxes.ends, std::vector<int>{0}) << "the program ended";
        } else {
            EXPECT_TRUE(main.isLoaded() && wm::mapped(mainId)) << "the main window stays after the stock window's close";
        }
        boxes.ends.clear();
    }
}
