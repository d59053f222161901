// The tool's window and start-up: its controls, Enter and Esc, a close asked for during a run,
// and the unattended start from the command line with its exit status.
#include "MigrationFixture.h"

#include "mdlDorvalin.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QThread>
#include <atomic>
#include <QWindow>
#include <functional>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using ui::Answer;

namespace {
// The only message a run that ends normally shows; the tests compare the recorded dialog texts
// against a list holding just this one.
const QString EndMessage = QStringLiteral("Karbantartás vége!");
}

TEST_F(MigrationTest, TheWindowShowsItsButtonsAndCaption)
{
    form->showModeless();
    auto* start = form->findChild<QToolButton*>("Command1");
    auto* exit = form->findChild<QToolButton*>("Command2");
    EXPECT_EQ(form->windowTitle(), "Dorvalin Adatbázis frissítése/javítása - Palmorin - Velquarin");
    EXPECT_EQ(start->text(), "&Szerver");
    EXPECT_EQ(start->toolTip(), "Frissítés indítása");
    EXPECT_EQ(exit->text(), "Kilép - ESC");
    EXPECT_EQ(exit->toolTip(), "Kilépés");
    EXPECT_EQ(form->defaultButton(), start);
    EXPECT_EQ(form->cancelButton(), exit);
    // The walk skips every widget without Tab focus, such as the labels, and stops if it comes
    // back round to the start button, so a chain with no other tab stop gives the start button
    // itself.
    QWidget* next = start->nextInFocusChain();
    while (next != start && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    EXPECT_EQ(next, exit) << "the tab moves from the start button to the exit button";
    for (const char* label : {"l1", "l2", "Label1"}) EXPECT_EQ(caption(label), "") << label;
    for (QToolButton* b : {start, exit}) {
        // The ampersand only marks the mnemonic and is not drawn, so it is removed before the
        // caption is measured against the button's width with 4 pixels of slack.
        const QString text = QString(b->text()).remove(QLatin1Char('&'));
        EXPECT_LE(b->fontMetrics().horizontalAdvance(text) + 4, b->width()) << "caption clipped: " << text.toStdString();
    }
    // The longest texts the run writes into its labels.
    const std::pair<const char*, QString> texts[] = {{"Label1", "Adatbázis másolása..."},
                                                     {"Label1", "Adatok másolása..."},
                                                     {"l1", "Adatbázis :parameter.kmx"},
                                                     {"l2", "Tábla :BeveteliBizonylat"}};
    for (const auto& [name, text] : texts) {
        auto* label = form->findChild<QLabel*>(name);
        // Each label must be wide and tall enough for the longest text the run writes into it, or
        // that text would be clipped during the run.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(text), label->contentsRect().width()) << name << ": " << text.toStdString();
        EXPECT_LE(label->fontMetrics().height(), label->contentsRect().height()) << name;
    }
}

TEST_F(MigrationTest, EnterRightAfterTheWindowOpensStartsARun)
{
    form->showModeless();

    // Return clicks the default button, which the first test shows is the start button.
    QTest::keyClick(form, Qt::Key_Return);

    EXPECT_TRUE(QFileInfo(warehouse.file(Backup)).isDir());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{EndMessage});
}

// A run is never cut in the middle: a close asked for during it, by the window manager or by
// code, leaves the window up until the run has ended, then closes it once. Esc does nothing
// meanwhile: the exit button it stands for is disabled during the run.
TEST_F(MigrationTest, ACloseAskedForDuringARunClosesTheWindowOnceTheRunHasEnded)
{
    struct Case {
        const char* what;
        std::function<void()> ask;
        bool closes;
    };
    // The window manager's close is imitated by posting a QCloseEvent to the native window; Esc
    // stands for the cancel button, which the run disables, so only Esc leaves the window loaded.
    const Case cases[] = {{"the window manager's close",
                           [this] { QCoreApplication::postEvent(form->windowHandle(), new QCloseEvent); }, true},
                          {"the window's close", [this] { form->close(); }, true},
                          {"Esc", [this] { QTest::keyClick(form, Qt::Key_Escape); }, false}};
    int second = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A different clock second for each case gives each run its own backup folder name, as the
        // SAVE-…-HHMMSS names in the command-line test show.
        form->setOra([s = ++second] { return QDateTime(QDate(2013, 3, 5), QTime(14, 7, s)); });
        dialogs.clearRecord();
        form->showModeless();
        bool busy = false, openAfterClose = false;
        int unloads = 0;
        // The connection is removed after each case, since its lambda holds references to locals
        // of this iteration.
        const QMetaObject::Connection counting = QObject::connect(form, &ui::FormBase::unloaded, [&] { ++unloads; });
        // Fires at the run's first pause for pending events.
        QTimer::singleShot(0, form, [&] {
            busy = form->foglalt();
            c.ask();
            // Lets the posted close event be delivered before the window is checked, so the check
            // sees the close's effect during the run.
            QCoreApplication::processEvents();
            openAfterClose = form->isLoaded() && form->isVisible();
        });

        // Command1_Click returns only once the run has ended, so the checks below see its outcome
        // and any close that waited for it.
        form->Command1_Click();
        QObject::disconnect(counting);

        EXPECT_TRUE(busy);
        EXPECT_TRUE(openAfterClose);
        EXPECT_EQ(dialogs.messageTexts(), QStringList{EndMessage}) << "the run went on to its end";
        EXPECT_EQ(form->isLoaded(), !c.closes) << "a close is carried out after the run";
        EXPECT_EQ(unloads, c.closes ? 1 : 0);
        // With Esc the window is still loaded after the run; pressing it now both checks that Esc
        // works again and leaves no window for the next case.
        if (!c.closes) {
            QTest::keyClick(form, Qt::Key_Escape);
            EXPECT_FALSE(form->isLoaded()) << "after the run Esc closes the window";
        }
    }
}

// A step of the run may keep its thread for many seconds without a moment between (a whole
// file's copy, SQLite's check of every page of it): the window's event loop goes on meanwhile.
TEST_F(MigrationTest, TheWindowsEventLoopGoesOnWhileTheRunCopiesAFile)
{
    // The counters are atomic because the copy hook reads and writes them from the run's own
    // thread while the window's timer updates them.
    std::atomic<int> ticks{0};
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    std::atomic<bool> onTheWindowsThread{false};
    std::atomic<int> ticksDuringTheCopy{-1};
    // The first piece of the first backup copy waits for three ticks of the window's timer, at
    // most ten seconds.
    const MasolasiHorog copying([&](const QString&, qint64) {
        // A value of -1 means the wait has not happened yet; after the first call every later
        // piece of every copy goes on at once.
        if (ticksDuringTheCopy >= 0)
            return true;
        onTheWindowsThread = QThread::currentThread() == form->thread();
        const int from = ticks;
        QElapsedTimer waited;
        waited.start();
        // The ten-second cap keeps the test from hanging when the window's timer stalls; the
        // expectation on at least 3 ticks then fails instead.
        while (ticks < from + 3 && waited.elapsed() < 10000)
            QThread::msleep(5);
        ticksDuringTheCopy = ticks - from;
        return true;
    });
    form->showModeless();

    form->Command1_Click();

    EXPECT_FALSE(onTheWindowsThread);
    EXPECT_GE(ticksDuringTheCopy, 3) << "the window's timer went on while the run copied a file";
    EXPECT_EQ(dialogs.messageTexts(), QStringList{EndMessage});
    EXPECT_EQ(form->utolsoFutas(), Form1::Kimenet::Rendben);
}

TEST_F(MigrationTest, OnlySlashSAloneStartsTheUnattendedRun)
{
    // Every argument after the program's own path is joined with single spaces; the path alone
    // gives an empty text.
    EXPECT_EQ(mdlDorvalin::ParancssorSzoveg({"/opt/dorvalin", "/s", "x"}), "/s x");
    EXPECT_EQ(mdlDorvalin::ParancssorSzoveg({"/opt/dorvalin"}), "");

    struct Case {
        const char* arguments;
        bool unattended;
    };
    // Surrounding spaces and the letter's case do not matter, but a further word or a longer
    // switch keeps the window open instead.
    const Case cases[] = {{"/s", true}, {"/S", true}, {" /s ", true}, {"/s x", false}, {"", false}, {"/sx", false}};
    int second = 0;
    for (const Case& c : cases) {
        ++second;
        form->setOra([second] { return QDateTime(QDate(2013, 3, 5), QTime(14, 7, second)); });
        // The folder is named from the clock set above, with the second in two digits: the third
        // case gives SAVE-20130305-140703.
        const QString folder = QStringLiteral("SAVE-20130305-1407%1").arg(second, 2, 10, QLatin1Char('0'));
        dialogs.clearRecord();

        // An exit status comes back only from an unattended run; otherwise no value and the window
        // is left open.
        const std::optional<int> status = mdlDorvalin::Main(c.arguments);

        if (c.unattended) {
            EXPECT_EQ(status, 0) << c.arguments;
            EXPECT_FALSE(form->isLoaded()) << c.arguments;
            EXPECT_TRUE(QFileInfo(warehouse.file(folder)).isDir()) << c.arguments;
            EXPECT_EQ(dialogs.messageTexts(), QStringList{EndMessage}) << c.arguments;
        } else {
            EXPECT_FALSE(status.has_value()) << c.arguments;
            EXPECT_TRUE(form->isLoaded() && form->isVisible()) << c.arguments;
            EXPECT_FALSE(QFileInfo::exists(warehouse.file(folder))) << c.arguments;
            EXPECT_EQ(dialogs.messageCount(), 0) << c.arguments;
            // Unloading here leaves no window for the next case.
            form->unload();
        }
    }
}

TEST_F(MigrationTest, TheUnattendedRunTellsItsOutcomeInTheExitStatus)
{
    struct Case {
        Answer answer;
        int status;
        int messages;
    };
    const Case cases[] = {{Answer::Yes, 1, 2}, {Answer::No, 2, 1}};
    int second = 0;
    for (const Case& c : cases) {
        form->setOra([s = ++second] { return QDateTime(QDate(2013, 3, 5), QTime(14, 8, s)); });
        // The database stays open until the end of the iteration, so it is held throughout Main;
        // the answer given to the dialogs then picks between status 1 with two messages and status
        // 2 with one.
        auto held = engine::Database::open(work("betarol.mdb"));
        dialogs.clearRecord();
        dialogs.answer(c.answer);

        EXPECT_EQ(mdlDorvalin::Main("/s"), c.status);

        EXPECT_EQ(dialogs.messageCount(), c.messages);
        EXPECT_FALSE(form->isLoaded()) << "the program ends after the run";
    }
}

TEST_F(MigrationTest, TheUnattendedRunRefusesAZeroByteTemplateAndSaysSoInItsExitStatus)
{
    {
        // The block closes the file at once, leaving a zero-byte template.
        QFile f(templ("kitarol.mdb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    // A row in the work copy lets the checks below show the run did not replace it with the empty
    // template.
    addRows(work("kitarol.mdb"), "Címzett", {"CimNev"}, {{"Építő Zrt."}});
    const QByteArray before = fileHash(work("kitarol.mdb"));
    dialogs.answer(Answer::Yes);

    EXPECT_EQ(mdlDorvalin::Main("/s"), 1);

    const auto shown = dialogs.messages();
    ASSERT_EQ(shown.size(), 2u);
    // The first message is an error naming the template's path with the platform's separators; the
    // second is still the normal end message.
    EXPECT_EQ(shown[0].title, "Hiba!");
    EXPECT_TRUE(shown[0].text.contains(QDir::toNativeSeparators(templ("kitarol.mdb")))) << shown[0].text.toStdString();
    EXPECT_EQ(shown[1].text, EndMessage);
    EXPECT_EQ(fileHash(work("kitarol.mdb")), before);
    EXPECT_EQ(rowsOf(work("kitarol.mdb"), "Címzett", "CimNev"), QStringList{"Építő Zrt."});
}
