// The run holds the warehouse against the workstations for its whole length: a workstation
// started meanwhile is refused and changes nothing, the run does not start while a workstation
// has a file open, and a run killed at any point leaves the warehouse open to them.
#include "DorvalinTestAccess.h"
#include "MigrationFixture.h"
#include "WarehouseLock.h"
#include "mdlDorvalin.h"
#include "platform/engine/WarehousePeer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <functional>

using ui::Answer;

namespace {

const QString EndMessage = QStringLiteral("Karbantartás vége!");

// Every entry of a folder, files with their bytes: what a refused run must leave as it was.
std::map<QString, QByteArray> folderContent(const QString& folder)
{
    std::map<QString, QByteArray> out;
    const QDir dir(folder);
    for (const QString& e : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        out[e] = fileHash(dir.filePath(e));
    return out;
}

bool waitFor(const std::function<bool()>& condition, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(1);
    }
    return true;
}

// Enough lines in the main database that the run takes about a second.
void fillLines(const QString& path, int lines)
{
    auto db = engine::Database::openIsolated(path);
    db->transaction([&] {
        for (int i = 0; i < lines; ++i)
            db->execute("INSERT INTO BEVET (MEGNEVEZES, MENNYISEG) VALUES (?, ?)",
                        {engine::Value(QStringLiteral("Csavar M%1").arg(i)), engine::Value(double(i))});
    });
}

} // namespace

TEST_F(MigrationTest, AWorkstationStartedDuringTheRunIsRefusedAndChangesNothing)
{
    addRows(work("betarol.mdb"), "Cikkszám", {"cikkszám"}, {{"P1"}});
    // The receipt comes once the run has looked at the files and is copying the main database.
    QString said;
    int status = -2;
    maintenance::test_hooks::mentesMasolas = [&](const QString& cel, qint64) {
        if (status == -2 && cel.contains("vixrakt.kmx")) {
            WarehousePeer workstation({"receipt", warehouse.path()});
            said = workstation.line();
            status = workstation.exitStatus();
        }
        return true;
    };
    form->Command1_Click();
    maintenance::test_hooks::mentesMasolas = nullptr;

    EXPECT_TRUE(said.startsWith(QString::fromUtf8("FAILED Az adatbázisok karbantartása (Dorvalin) fut"))) << said.toStdString();
    EXPECT_EQ(status, 1) << "the workstation ends with a failure status";
    EXPECT_EQ(dialogs.messageTexts(), QStringList{EndMessage});
    EXPECT_EQ(form->utolsoFutas(), Form1::Kimenet::Rendben);
    EXPECT_EQ(rowsOf(work("vixrakt.kmx"), "BEVET", "MEGNEVEZES"), QStringList{}) << "no line of the refused receipt";
    EXPECT_EQ(rowsOf(work("betarol.mdb"), "Cikkszám", "\"cikkszám\", MENNYISEG"), QStringList{"P1|-"}) << "no stock of it";
}

TEST_F(MigrationTest, TheRunDoesNotStartWhileAWorkstationHasAFileOpenAndSaysWhy)
{
    WarehousePeer workstation({"open", work("vixrakt.kmx")});
    ASSERT_EQ(workstation.line(), "OPEN");
    const auto before = folderContent(warehouse.path());

    form->Command1_Click();
    EXPECT_EQ(form->utolsoFutas(), Form1::Kimenet::Elutasitva);
    ASSERT_EQ(dialogs.messageCount(), 1);
    const QString text = dialogs.lastMessage().text;
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("A karbantartás nem indult el, a raktár fájljai változatlanok."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("munkaállomás"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Nyitva van: vixrakt.kmx"))) << text.toStdString();
    EXPECT_EQ(dialogs.lastMessage().title, "Dorvalin");
    EXPECT_FALSE(form->foglalt());

    // Unattended, the refusal is the exit status.
    dialogs.clearRecord();
    EXPECT_EQ(mdlDorvalin::Main("/s"), 3);
    EXPECT_EQ(dialogs.messageCount(), 1);
    EXPECT_EQ(folderContent(warehouse.path()), before) << "nothing of the warehouse changed";

    // Once the workstation has ended, however it ended, the run starts.
    workstation.kill();
    dialogs.clearRecord();
    form = &Form1::instance();
    form->setSablonMappa(templates.path());
    form->Command1_Click();
    EXPECT_EQ(form->utolsoFutas(), Form1::Kimenet::Rendben);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{EndMessage});
}

TEST_F(MigrationTest, ARunKilledAtAnyPointLeavesTheWarehouseOpenToWorkstations)
{
    // Killed as soon as it holds the warehouse, at two points while it copies, and after the
    // run, while the program waits at its end message.
    for (const int afterMs : {0, 40, 200, -1}) {
        SCOPED_TRACE(afterMs);
        Warehouse fresh;
        fillLines(fresh.file("vixrakt.kmx"), 20000);
        QProcess dorvalin;
        dorvalin.setWorkingDirectory(fresh.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        dorvalin.setProcessEnvironment(env);
        dorvalin.start(QStringLiteral(DORVALIN), {"/s"});
        ASSERT_TRUE(dorvalin.waitForStarted(10000));
        ASSERT_TRUE(waitFor([&] { return engine::WarehouseMaintenance::running(fresh.path()); }));
        if (afterMs >= 0) {
            QThread::msleep(afterMs);
            ASSERT_TRUE(engine::WarehouseMaintenance::running(fresh.path())) << "killed in the middle of the run";
        } else {
            ASSERT_TRUE(waitFor([&] { return !engine::WarehouseMaintenance::running(fresh.path()); }));
        }
        ASSERT_EQ(dorvalin.state(), QProcess::Running);
        dorvalin.kill();
        ASSERT_TRUE(dorvalin.waitForFinished(10000));

        EXPECT_FALSE(engine::WarehouseMaintenance::running(fresh.path()));
        WarehousePeer workstation({"receipt", fresh.path()});
        EXPECT_EQ(workstation.line(), "DONE");
        WarehousePeer nextRun({"maintain", fresh.path()});
        EXPECT_EQ(nextRun.line(), "HELD");
    }
}
