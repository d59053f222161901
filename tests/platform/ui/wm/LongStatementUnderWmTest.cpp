// A window's statement that runs for seconds on the windows' thread, under openbox and icewm (run
// by run-under-wm.sh): the window answers the window manager's ping within two seconds all along,
// so that no window manager takes it for hung, and its close asked through the window manager
// meanwhile is carried out once the program waits for the person again, after the statement's
// transaction has committed.
#include "Database.h"
#include "EngineTestAccess.h"
#include "FormBase.h"
#include "WindowManagersPing.h"
#include "WmSupport.h"
#include "support/TempFolder.h"

#include <QEventLoop>
#include <sqlite3.h>

namespace {

// Window managers take a window for hung when it leaves their ping unanswered for a few seconds.
constexpr qint64 AnswerWithinMs = 2000;
// How long the statement runs, and when the window manager is asked to close the window.
constexpr qint64 StatementMs = 6000;
constexpr qint64 CloseAfterMs = 3000;

class Window : public ui::FormBase {
public:
    Window()
        : FormBase(QStringLiteral("Ablak"))
    {
        setWindowTitle(QStringLiteral("Hosszú lekérdezés"));
        client()->setFixedSize(300, 120);
    }
    void Form_Unload(bool&) override
    {
        ++unloads;
        inTransactionAtUnload = db && db->inTransaction();
    }
    std::shared_ptr<engine::Database> db;
    int unloads = 0;
    bool inTransactionAtUnload = true;
};

// The event loop as the program waits in it for the person (its loop sleeps between events), until
// done() holds or the patience is up; whether it held.
bool waitingForThePerson(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < wm::patienceMs) {
        QEventLoop wait;
        QTimer::singleShot(20, &wait, &QEventLoop::quit);
        wait.exec();
    }
    return done();
}

} // namespace

TEST(LongStatementUnderWm, TheWindowAnswersThePingAllAlongAndItsCloseAskedMeanwhileIsCarriedOutAfterTheStatement)
{
    TempFolder folder;
    auto db = engine::Database::create(folder.file(QStringLiteral("hosszu.mdb")));
    db->createTable(QStringLiteral("Sorok"), {{QStringLiteral("Id"), engine::FieldType::Long}});
    db->createTable(QStringLiteral("Cel"), {{QStringLiteral("Id"), engine::FieldType::Long}});
    sqlite3* h = engine::test_access::handle(*db);
    ASSERT_EQ(sqlite3_exec(h, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                              "INSERT INTO Sorok (Id) SELECT i FROM n", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The statement runs over the rows' triples (more than any machine steps through meanwhile) until
    // its time is up.
    struct During {
        QElapsedTimer running;
        wm::WindowManagersPing* ping = nullptr;
        Window* window = nullptr;
        bool closeAsked = false, stayedAfterTheClose = true;
    } during;
    ASSERT_EQ(sqlite3_create_function_v2(h, "vege", 1, SQLITE_UTF8, &during,
                                         [](sqlite3_context* c, int, sqlite3_value**) {
                                             auto* d = static_cast<During*>(sqlite3_user_data(c));
                                             if (d->ping && d->ping->closeAsked()) {
                                                 d->closeAsked = true;
                                                 d->stayedAfterTheClose = d->stayedAfterTheClose && d->window->isVisible()
                                                                          && d->window->unloads == 0;
                                             }
                                             sqlite3_result_int(c, d->running.elapsed() > StatementMs);
                                         },
                                         nullptr, nullptr, nullptr),
              SQLITE_OK);
    Window window;
    window.db = db;
    during.window = &window;
    wm::shownWithTheKeyboard(window);
    ASSERT_TRUE(window.isVisible());

    qint64 longest = 0;
    int pings = 0;
    bool connected = false;
    int stepResult = 0;
    {
        wm::WindowManagersPing ping(window.winId(), CloseAfterMs, AnswerWithinMs);
        during.ping = &ping;
        during.running.start();
        // The window's command: a row stored, then in the same transaction the long statement.
        db->transaction([&] {
            db->execute(QStringLiteral("INSERT INTO Cel (Id) VALUES (?)"), {engine::Value(-1)});
            sqlite3_stmt* st = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(h, "INSERT INTO Cel (Id) SELECT a.Id FROM Sorok a, Sorok b, Sorok c WHERE vege(a.Id + b.Id + c.Id) LIMIT 1",
                                         -1, &st, nullptr),
                      SQLITE_OK);
            stepResult = sqlite3_step(st);
            sqlite3_finalize(st);
        });
        during.ping = nullptr;
        // The program waits for the person again: what was asked meanwhile is carried out.
        EXPECT_TRUE(waitingForThePerson([&] { return window.unloads > 0; })) << "the close asked during the statement was carried out";
        longest = ping.longestWaitMs();
        pings = ping.sent();
        connected = ping.connected();
    }

    EXPECT_EQ(stepResult, SQLITE_DONE);
    EXPECT_TRUE(during.closeAsked) << "the window manager was asked to close the window while the statement ran";
    EXPECT_TRUE(during.stayedAfterTheClose) << "the window stayed while the statement ran";
    EXPECT_TRUE(wm::unmapped(window)) << "the close was carried out after the statement";
    EXPECT_EQ(window.unloads, 1);
    EXPECT_FALSE(window.inTransactionAtUnload) << "after the statement's transaction had ended";
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Cel")).asInt(), 2)
        << "the statement's row and the row stored before it committed together";
    ASSERT_TRUE(connected) << "no X connection for the ping";
    EXPECT_GE(pings, 5) << "the statement was pinged for a few seconds at least";
    EXPECT_LE(longest, AnswerWithinMs) << "a ping waited " << longest << " ms for its answer; " << pings << " pings";
}
