// A statement of a window that runs for seconds on the windows' thread: the desktop's events get
// through while it runs (timers, paints, the window manager's ping), what the person types and
// clicks does not; the keys go on once the command has ended, the clicks are dropped, and a close
// the window system asked for meanwhile is carried out then, after the statement's transaction has
// committed. Work that is one call of SQLite runs on a thread of its own while the window answers.
// The input is queued as the window system queues it.
#include "Database.h"
#include "EngineTestAccess.h"
#include "FormBase.h"
#include "Moments.h"
#include "QueuedInput.h"
#include "Recordset.h"
#include "WorkDesk.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using namespace ui;

namespace {

using queued::clicked;
using queued::typed;

// The event loop as the program waits in it for the person, until done() holds or twenty seconds
// have passed (a busy machine); whether it held.
bool soon(const std::function<bool()>& done, qint64 withinMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < withinMs) {
        QEventLoop wait;
        QTimer::singleShot(10, &wait, &QEventLoop::quit);
        wait.exec();
    }
    return done();
}

// The window at work, its paints and its unloads counted.
class Desk : public WorkDesk {
public:
    void Form_Unload(bool&) override
    {
        ++unloads;
        inTransactionAtUnload = db && db->inTransaction();
    }
    std::shared_ptr<engine::Database> db;
    int paints = 0;
    int unloads = 0;
    bool inTransactionAtUnload = true;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        ++paints;
        WorkDesk::paintEvent(e);
    }
};

// A file with a table of a few thousand rows: its pairs are more than any machine runs through in
// the time a test takes, so that a statement over them runs until the test lets it end.
class LongStatement : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = engine::Database::create(folder.file(QStringLiteral("hosszu.mdb")));
        db->createTable(QStringLiteral("Sorok"), {{QStringLiteral("Id"), engine::FieldType::Long}});
        db->createTable(QStringLiteral("Cel"), {{QStringLiteral("Id"), engine::FieldType::Long}});
        sqlite3* h = engine::test_access::handle(*db);
        ASSERT_EQ(sqlite3_exec(h,
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                               "INSERT INTO Sorok (Id) SELECT i FROM n",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // The statement's end, when the test says so, or after fifteen seconds at the most (the test
        // fails then instead of hanging).
        ASSERT_EQ(sqlite3_create_function_v2(h, "vege", 1, SQLITE_UTF8, this,
                                             [](sqlite3_context* c, int, sqlite3_value**) {
                                                 auto* self = static_cast<LongStatement*>(sqlite3_user_data(c));
                                                 sqlite3_result_int(c, self->end || self->running.elapsed() > 15000);
                                             },
                                             nullptr, nullptr, nullptr),
                  SQLITE_OK);
        desk.db = db;
        desk.showModeless();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&desk, 20000));
        // What earlier work left to be delivered (its keys going on) is delivered before the test.
        soon([] { return false; }, 100);
        desk.edit->setFocus();
    }

    // The program waits for the person again: the hold of a statement of the test ends.
    void TearDown() override { soon([] { return false; }, 50); }

    // Runs the window's command: one row stored and, in the same transaction, a statement that
    // runs until ended. Calls meanwhile at every tick of a timer while the statement runs.
    void command(const std::function<void(int tick)>& meanwhile)
    {
        QTimer tick;
        int ticks = 0;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (statementRuns)
                meanwhile(++ticks);
        });
        tick.start(10);
        running.start();
        db->transaction([&] {
            db->execute(QStringLiteral("INSERT INTO Cel (Id) VALUES (?)"), {engine::Value(-1)});
            statementRuns = true;
            sqlite3* h = engine::test_access::handle(*db);
            sqlite3_stmt* st = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(h,
                                         "INSERT INTO Cel (Id) SELECT a.Id FROM Sorok a, Sorok b WHERE vege(a.Id + b.Id) LIMIT 1",
                                         -1, &st, nullptr),
                      SQLITE_OK);
            stepResult = sqlite3_step(st);
            sqlite3_finalize(st);
            statementRuns = false;
        });
        ranMs = running.elapsed();
    }

    TempFolder folder;
    std::shared_ptr<engine::Database> db;
    Desk desk;
    QElapsedTimer running;
    bool end = false;
    bool statementRuns = false;
    int stepResult = 0;
    qint64 ranMs = 0;
};

} // namespace

// The person types, clicks and closes the window while the statement runs (each case once).
TEST_F(LongStatement, LetsTimersAndPaintsThroughHoldsTheInputAndCarriesOutACloseAfterItsTransaction)
{
    for (const bool closeAsked : {false, true}) {
        SCOPED_TRACE(closeAsked ? "the window closed meanwhile" : "keys typed meanwhile");
        if (!desk.isVisible()) {
            desk.showModeless();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&desk, 20000));
        }
        desk.edit->clear();
        desk.edit->setFocus();
        end = false;
        int ticksAfterTheInput = 0, paintsBefore = 0;
        bool keysReachedTheWork = false, clickReachedTheWork = false, closedDuringTheWork = false;
        command([&](int tick) {
            if (tick == 3) {
                paintsBefore = desk.paints;
                typed(desk.windowHandle(), Qt::Key_X, QStringLiteral("x"));
                clicked(desk.button);
                if (closeAsked)
                    queued::closeAsked(desk.windowHandle());
                typed(desk.windowHandle(), Qt::Key_Y, QStringLiteral("y"));
                desk.update();
            } else if (tick > 3) {
                ++ticksAfterTheInput;
                keysReachedTheWork = keysReachedTheWork || !desk.edit->text().isEmpty();
                clickReachedTheWork = clickReachedTheWork || desk.clicks > 0;
                closedDuringTheWork = closedDuringTheWork || desk.unloads > 0;
                end = ticksAfterTheInput >= 10;
            }
        });

        EXPECT_EQ(stepResult, SQLITE_DONE);
        EXPECT_TRUE(end) << "the statement ran until the test ended it, not " << ranMs << " ms";
        EXPECT_GE(ticksAfterTheInput, 10) << "the timer ticked while the statement ran";
        EXPECT_GT(desk.paints, paintsBefore) << "the window was painted while the statement ran";
        EXPECT_FALSE(keysReachedTheWork) << "no key reached the window while the statement ran";
        EXPECT_FALSE(clickReachedTheWork) << "no click reached the window while the statement ran";
        EXPECT_FALSE(closedDuringTheWork) << "the window stayed while the statement ran";
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Cel")).asInt(), closeAsked ? 4 : 2)
            << "the statement's row and the row stored before it committed together";

        if (closeAsked) {
            EXPECT_TRUE(soon([&] { return desk.unloads > 0; })) << "the close asked during the statement was carried out after it";
            EXPECT_FALSE(desk.inTransactionAtUnload) << "after the transaction had ended";
        } else {
            EXPECT_TRUE(soon([&] { return desk.edit->text() == QLatin1String("xy"); }))
                << "the keys went on in their order after the command: " << desk.edit->text().toStdString();
        }
        EXPECT_EQ(desk.clicks, 0) << "the click made meanwhile was dropped";
    }
}

// What a moment runs must not use the connection whose statement gives it: a statement asked for
// then is refused, and a recordset of that connection shows the rows it has read and no other.
TEST_F(LongStatement, TheConnectionOfTheRunningStatementIsNotUsedInItsMoments)
{
    auto rs = db->openRecordset(QStringLiteral("SELECT Id FROM Sorok ORDER BY Id"));
    ASSERT_EQ(rs->valueAt(0, 0).asInt(), 1);
    bool refused = false, other = false;
    engine::Value readBefore, notReadYet;
    command([&](int tick) {
        if (tick != 3)
            return;
        try {
            db->scalar(QStringLiteral("SELECT count(*) FROM Sorok"));
        } catch (const engine::DbError& e) {
            refused = e.kind() == engine::ErrorKind::Locked;
        }
        auto another = engine::Database::create(folder.file(QStringLiteral("masik.mdb")));
        another->createTable(QStringLiteral("T"), {{QStringLiteral("Id"), engine::FieldType::Long}});
        other = another->scalar(QStringLiteral("SELECT count(*) FROM T")).asInt() == 0;
        readBefore = rs->valueAt(0, 0);
        notReadYet = rs->valueAt(3999, 0);
        end = true;
    });

    EXPECT_EQ(stepResult, SQLITE_DONE);
    EXPECT_TRUE(refused) << "a statement on the running statement's connection was refused";
    EXPECT_TRUE(other) << "another file's connection answered";
    EXPECT_EQ(readBefore.asInt(), 1) << "a row read before is shown";
    EXPECT_TRUE(notReadYet.isNull()) << "a row not read yet is not read then";
    EXPECT_EQ(rs->valueAt(3999, 0).asInt(), 4000) << "and is read after the statement";
}

// One call that gives no moments runs on a thread of its own while the window answers; what it
// throws is thrown to its caller.
TEST_F(LongStatement, OneLongCallRunsAsideWhileTheWindowAnswers)
{
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    const int paintsBefore = desk.paints;
    QTimer::singleShot(0, &desk, [&] { desk.update(); });
    bool onAnotherThread = false;
    engine::runAside([&] {
        onAnotherThread = QThread::currentThread() != qApp->thread();
        QThread::msleep(1500);
    });
    EXPECT_TRUE(onAnotherThread);
    EXPECT_GE(ticks, 5) << "the timer ticked during the call";
    EXPECT_GT(desk.paints, paintsBefore) << "the window was painted during the call";
    EXPECT_THROW(engine::runAside([] { throw engine::DbError(engine::ErrorKind::Io, QStringLiteral("hiba")); }),
                 engine::DbError);
}
