// Long work that holds the person's input back (a print of many pages): the window system's events
// get through, what the person types and clicks meanwhile does not; the keys go on once the work
// has ended, the clicks are dropped, a close the window system asked meanwhile is carried out then,
// and the box the work shows at its end (the notice of where the print went) is never answered by
// a key typed during the print. The input is queued as the window system queues it, so that the
// test holds on either of the toolkit's event loops (GLib's, and its own with QT_NO_GLIB).
#include "FormBase.h"
#include "QueuedInput.h"
#include "Report.h"
#include "ScriptedDialogs.h"
#include "WorkDesk.h"
#include "support/PdfText.h"
#include "support/TempFolder.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using namespace ui;

namespace {

using queued::clicked;
using queued::typed;

// Runs the event loop until done() holds, for at most twenty seconds (a busy machine); whether it
// held.
bool soon(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 20000)
        QTest::qWait(10);
    return done();
}

// The program's real message box for the notice of where a print went, other boxes scripted.
class RealNotice : public ScriptedDialogs {
public:
    Answer message(const QString& text, const QString& title, Icon icon, Buttons buttons) override
    {
        ScriptedDialogs::message(text, title, icon, buttons);
        return real.message(text, title, icon, buttons);
    }
    QtDialogs real;
};

using Desk = WorkDesk;

// A list of a few dozen pages printed slowly enough for the event loop to run during it.
Report list()
{
    Report r;
    r.title = QStringLiteral("Lista");
    r.pageHeader.height = 600;
    r.pageHeader.label("Label1", QStringLiteral("Lista"), 0, 0, 10000, 345);
    r.detail.height = 1000;
    r.detail.field("Text1", "nev", 57, 40, 4000, 227);
    r.pageFooter.height = 326;
    r.pageFooter.pageNumbers("Label2", 2239, 57, 5526, 240);
    return r;
}

std::vector<ReportRow> rows()
{
    std::vector<ReportRow> out;
    for (int i = 0; i < 400; ++i)
        out.push_back({{"nev", QStringLiteral("Sor %1").arg(i)}});
    return out;
}

class LongWork : public ::testing::Test {
protected:
    void SetUp() override { atWork(); }

    // The window shown with the keyboard in its box.
    void atWork()
    {
        desk.showModeless();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&desk, 20000));
        desk.edit->clear();
        desk.edit->setFocus();
    }

    // Prints the list as the window's work, calling meanwhile(printed) after each page and
    // counting the event loop's turns after the second page; whether the print went to its end.
    bool print(const std::function<void(int printed, int pages)>& meanwhile)
    {
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (printed_ >= 2 && printed_ < pages_)
                ++ticksAfterTheInput;
        });
        tick.start(10);
        const FormBase::Busy work(&desk);
        return printReport(list(), ReportData(rows()), [&](int done, int all) {
            printed_ = done;
            pages_ = all;
            meanwhile(done, all);
            QThread::msleep(15);
        });
    }

    TempFolder folder;
    Desk desk;
    int ticksAfterTheInput = 0;

private:
    int printed_ = 0, pages_ = 0;
};

} // namespace

// The runs of this program: with GLib's event loop, and with the toolkit's own (QT_NO_GLIB).
TEST(LongWorkEventLoop, IsTheOneTheRunAsksFor)
{
    const bool glib = QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib");
    EXPECT_EQ(glib, qEnvironmentVariableIsEmpty("QT_NO_GLIB")) << QAbstractEventDispatcher::instance()->metaObject()->className();
}

TEST_F(LongWork, KeysTypedDuringAPrintWaitForItsEndAndClicksAreDropped)
{
    ScriptedDialogs dialogs;
    QString textAtTheLastPage;
    int clicksAtTheLastPage = -1;
    const bool printed = print([&](int done, int all) {
        if (done == 2) {
            typed(desk.windowHandle(), Qt::Key_X, QStringLiteral("x"));
            clicked(desk.button);
            typed(desk.windowHandle(), Qt::Key_Y, QStringLiteral("y"));
        }
        if (done == all) {
            textAtTheLastPage = desk.edit->text();
            clicksAtTheLastPage = desk.clicks;
        }
    });

    EXPECT_TRUE(printed);
    EXPECT_GE(ticksAfterTheInput, 2) << "the event loop ran during the print after the input came";
    EXPECT_EQ(textAtTheLastPage.toStdString(), "") << "no key reached the window during the print";
    EXPECT_EQ(clicksAtTheLastPage, 0) << "no click reached the window during the print";
    EXPECT_TRUE(soon([&] { return desk.edit->text() == QLatin1String("xy"); }))
        << "the keys went on in their order once the print had ended: " << desk.edit->text().toStdString();
    QTest::qWait(50);
    EXPECT_EQ(desk.clicks, 0) << "the click made during the print was dropped";
}

// The box at the end of the print is answered only by what is typed once it is up; a close of
// the window at work asked during the print is carried out after the box, once the print has
// ended, while the box itself, shown during the work, answers its own close at once.
TEST_F(LongWork, TheNoticeOfWhereThePrintWentIsNeverAnsweredByAKeyTypedDuringThePrint)
{
    struct Case {
        const char* what;
        bool closeTheWindow;   // the window system asks the window at work to close during the print
        bool closeTheBox;      // the box is answered by its close instead of its button
    };
    const Case cases[] = {{"Enter typed during the print", false, false},
                          {"Enter typed and the window closed during the print", true, false},
                          {"the box closed by the window system", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        atWork();
        if (HasFatalFailure())
            return;
        RealNotice dialogs;
        dialogs.setNoPrinter(true);
        int turnsTheBoxStood = 0;
        bool answeredByTheTest = false, windowUpAtTheBox = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || answeredByTheTest)
                return;
            windowUpAtTheBox = desk.isVisible();
            if (++turnsTheBoxStood < 5)
                return;
            answeredByTheTest = true;
            if (c.closeTheBox)
                queued::closeAsked(box->windowHandle());
            else
                box->button(QMessageBox::Ok)->click();
        });
        answer.start(10);
        const bool printed = print([&](int done, int) {
            if (done == 2) {
                typed(desk.windowHandle(), Qt::Key_Return, QStringLiteral("\r"));
                typed(desk.windowHandle(), Qt::Key_Z, QStringLiteral("z"));
                if (c.closeTheWindow)
                    queued::closeAsked(desk.windowHandle());
            }
        });
        answer.stop();

        EXPECT_TRUE(printed);
        EXPECT_TRUE(answeredByTheTest) << "the notice stood until the person answered it";
        EXPECT_GE(turnsTheBoxStood, 5);
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_TRUE(dialogs.shown()[0].text.startsWith(QStringLiteral("Nincs beállított nyomtató, a nyomat PDF-fájlba került:")));
        EXPECT_TRUE(windowUpAtTheBox) << "no window closes before the print has ended";
        EXPECT_EQ(desk.isVisible(), !c.closeTheWindow) << "the close asked during the print was carried out after it";
        if (!c.closeTheWindow)
            EXPECT_TRUE(soon([&] { return desk.edit->text() == QLatin1String("z"); }))
                << "the keys typed during the print went on after the notice: " << desk.edit->text().toStdString();
    }
}
