// Dorvalin's run under a real window manager (run by run-under-wm.sh): on a warehouse whose
// receipt lines take the run many seconds to save, check and copy, the window answers the window
// manager's ping within two seconds all along, so that no window manager calls it "Not Responding"
// or offers to kill it, and its close asked for meanwhile is carried out once the run has ended.
#include "MigrationFixture.h"

#include "platform/ui/wm/WindowManagersPing.h"
#include "platform/ui/wm/WmSupport.h"

#include <vector>

namespace {

const QString EndMessage = QStringLiteral("Karbantartás vége!");

// Enough lines that the backup's check of every page and the copy of the lines each take
// several seconds, on a quiet machine too.
constexpr int ReceiptLines = 400000;
// Window managers take a window for hung when it leaves their ping unanswered for a few seconds.
constexpr qint64 AnswerWithinMs = 2000;

// Receipt lines in a vixrakt.kmx, each with its own article, description, document and date, so
// that every index of the table has as many entries. The table's indexes are made again after the
// rows, which is much faster than keeping them up row by row.
void receiptLines(const QString& file, int count)
{
    auto db = engine::Database::openIsolated(file);
    sqlite3* h = engine::test_access::handle(*db);
    auto exec = [h](const QByteArray& sql) {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(h, sql.constData(), nullptr, nullptr, &error), SQLITE_OK) << error << " in " << sql.constData();
    };
    std::vector<std::pair<QByteArray, QByteArray>> indexes;
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'BEVET' AND sql IS NOT NULL",
                                 -1, &st, nullptr),
              SQLITE_OK);
    while (sqlite3_step(st) == SQLITE_ROW)
        indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    ASSERT_FALSE(indexes.empty());
    exec("BEGIN");
    for (const auto& [name, sql] : indexes)
        exec("DROP INDEX \"" + name + "\"");
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + QByteArray::number(count) + ") "
         "INSERT INTO BEVET (MEGNEVEZES, [Cikkszám], MENNYISEG, MENNY_EGYS, NETTO, AFA, ELADONEV, BEDATUM, [BevétBizonylatszám]) "
         "SELECT 'Árvíztűrő tükörfúrógép ' || (i * 7919 % " + QByteArray::number(count) + "), 'C' || (i * 104729 % 100000), "
         "i % 97 + 1, 'db', i % 1000 + 0.5, 27, 'Szállító ' || (i % 500), 40000 + i % 3650, i FROM n");
    for (const auto& [name, sql] : indexes)
        exec(sql);
    exec("COMMIT");
}

class DorvalinUnderWm : public MigrationTest {};

} // namespace

TEST_F(DorvalinUnderWm, TheRunAnswersTheWindowManagerAllAlongAndACloseAskedMeanwhileIsCarriedOutAfterIt)
{
    receiptLines(work("vixrakt.kmx"), ReceiptLines);
    form->showModeless();
    ASSERT_TRUE(wm::framed(*form)) << "the window manager did not frame the window";
    const WId id = form->winId();
    // What openbox calls the window, looked at five times a second from outside the program.
    const QString names = warehouse.file(QStringLiteral("names.txt"));
    QProcess watcher;
    watcher.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do xprop -id %1 _NET_WM_VISIBLE_NAME _NET_WM_NAME "
                                                                              ">>'%2' 2>&1; sleep 0.2; done").arg(id).arg(names)});
    ASSERT_TRUE(watcher.waitForStarted());
    wm::WindowManagersPing ping(id, 3000, AnswerWithinMs);
    // Whether the window stayed up while the run went on after its close was asked for.
    bool upAfterTheClose = false, goneDuringTheRun = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!form->foglalt())
            return;
        goneDuringTheRun = goneDuringTheRun || !form->isVisible();
        upAfterTheClose = upAfterTheClose || (ping.closeAsked() && form->isVisible());
    });
    look.start(100);

    form->Command1_Click();

    look.stop();
    const qint64 longest = ping.longestWaitMs();
    EXPECT_TRUE(wm::unmapped(*form)) << "the close asked for during the run was carried out after it";
    watcher.kill();
    watcher.waitForFinished();
    QFile seen(names);
    ASSERT_TRUE(seen.open(QIODevice::ReadOnly));
    const QString said = QString::fromUtf8(seen.readAll());

    EXPECT_EQ(dialogs.messageTexts(), QStringList{EndMessage});
    EXPECT_EQ(form->utolsoFutas(), Form1::Kimenet::Rendben);
    EXPECT_EQ(engine::Database::openIsolated(work("vixrakt.kmx"))->recordCount("BEVET"), ReceiptLines);
    ASSERT_TRUE(ping.connected()) << "no X connection for the ping";
    EXPECT_GE(ping.sent(), 5) << "the run was pinged for a few seconds at least";
    EXPECT_LE(longest, AnswerWithinMs) << "a ping waited " << longest << " ms for its answer; " << ping.sent() << " pings";
    EXPECT_TRUE(upAfterTheClose) << "the close was asked for while the run went on, and the window stayed";
    EXPECT_FALSE(goneDuringTheRun);
    EXPECT_FALSE(form->isLoaded());
    EXPECT_TRUE(said.contains(QStringLiteral("Dorvalin Adatbázis"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Not Responding"), Qt::CaseInsensitive)) << said.toStdString();
}
