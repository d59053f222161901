// The run holds the warehouse against the workstations for its whole length, whatever happens to
// the warehouse's lock file meanwhile: a workstation started meanwhile is refused and changes
// nothing, the run does not start while a workstation has a file open, a lock file in an odd
// state is named with what to do, and a run killed at any point leaves the warehouse open to them.
#include "DorvalinTestAccess.h"
#include "MigrationFixture.h"
#include "WarehouseLock.h"
#include "mdlDorvalin.h"
#include "platform/engine/WarehousePeer.h"

#include <QProcess>
#include <functional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

using ui::Answer;

namespace {

const QString EndMessage = QStringLiteral("Karbantartás vége!");
const QString LockFile = QStringLiteral("raktar.ldb");
const QString TryAgainLater = QString::fromUtf8("Indítsa újra a karbantartást, amikor a raktár adatbázisait már egyetlen program sem használja.");

// Every entry of a folder, files with their bytes, but the warehouse's lock file, which a
// program makes where it is missing: what a refused run must leave as it was.
std::map<QString, QByteArray> folderContent(const QString& folder)
{
    std::map<QString, QByteArray> out;
    const QDir dir(folder);
    for (const QString& e : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        if (e != LockFile) out[e] = fileHash(dir.filePath(e));
    return out;
}

// Runs the tool, which must refuse to start: the text of the one message it shows.
QString refusal(Form1& form, const ui::ScriptedDialogs& dialogs)
{
    form.Command1_Click();
    EXPECT_EQ(form.utolsoFutas(), Form1::Kimenet::Elutasitva);
    EXPECT_EQ(dialogs.messageCount(), 1);
    if (dialogs.messageCount() == 0) return {};
    EXPECT_EQ(dialogs.lastMessage().title, "Dorvalin");
    const QString text = dialogs.lastMessage().text;
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("A karbantartás nem indult el, a raktár fájljai változatlanok."))) << text.toStdString();
    return text;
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
    std::vector<LockFileFate> fates{{"kept", [](const QString&) {}}};
    fates.insert(fates.end(), lockFileFates().begin(), lockFileFates().end());
    for (const LockFileFate& fate : fates) {
        SCOPED_TRACE(fate.what);
        Warehouse fresh;
        dialogs.clearRecord();
        addRows(fresh.file("betarol.mdb"), "Cikkszám", {"cikkszám"}, {{"P1"}});
        // The receipt comes once the run is copying kitarol.mdb into its backup: the two files
        // the receipt writes, betarol.mdb and vixrakt.kmx, are the run's new files by then. The
        // warehouse's lock file has just been deleted or replaced, as a stale lock would be.
        QString said;
        int status = -2;
        maintenance::test_hooks::mentesMasolas = [&](const QString& cel, qint64) {
            if (status == -2 && cel.contains("kitarol.mdb")) {
                fate.happen(fresh.file(LockFile));
                WarehousePeer workstation({"receipt", fresh.path()});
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
        EXPECT_EQ(rowsOf(fresh.file("vixrakt.kmx"), "BEVET", "MEGNEVEZES"), QStringList{}) << "no line of the refused receipt";
        EXPECT_EQ(rowsOf(fresh.file("betarol.mdb"), "Cikkszám", "\"cikkszám\", MENNYISEG"), QStringList{"P1|-"}) << "no stock of it";
    }
}

TEST_F(MigrationTest, TheRunDoesNotStartWhileAWorkstationHasAFileOpenAndSaysWhy)
{
    WarehousePeer workstation({"open", work("vixrakt.kmx")});
    ASSERT_EQ(workstation.line(), "OPEN");
    const auto before = folderContent(warehouse.path());

    const QString text = refusal(*form, dialogs);
    EXPECT_TRUE(text.contains(QString::fromUtf8("munkaállomás"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Nyitva van: vixrakt.kmx"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(TryAgainLater)) << text.toStdString();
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

TEST_F(MigrationTest, AWorkstationWithAFileOpenKeepsTheRunOutWhateverHappensToTheLockFile)
{
    for (const LockFileFate& fate : lockFileFates()) {
        SCOPED_TRACE(fate.what);
        dialogs.clearRecord();
        WarehousePeer workstation({"open", work("betarol.mdb")});
        ASSERT_EQ(workstation.line(), "OPEN");
        fate.happen(work(LockFile));
        const auto before = folderContent(warehouse.path());

        const QString text = refusal(*form, dialogs);
        EXPECT_TRUE(text.contains(QString::fromUtf8("Nyitva van: betarol.mdb"))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(TryAgainLater)) << text.toStdString();
        EXPECT_EQ(folderContent(warehouse.path()), before) << "nothing of the warehouse changed";
    }
}

TEST_F(MigrationTest, ALockFileInAnOddStateStopsTheRunWithWhatToDo)
{
    const QByteArray lock = QFile::encodeName(work(LockFile));
    struct Case {
        const char* state;
        std::function<void()> make;
        const char* says;
    };
    const Case cases[] = {
        {"a folder", [&] { ASSERT_EQ(::mkdir(lock.constData(), 0777), 0); }, "helyén egy mappa áll"},
        {"a link to nothing", [&] { ASSERT_EQ(::symlink("nincs-ilyen.ldb", lock.constData()), 0); }, "nem létező helyre mutat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        dialogs.clearRecord();
        QFile::remove(work(LockFile));
        c.make();
        const auto before = folderContent(warehouse.path());

        const QString text = refusal(*form, dialogs);
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(work(LockFile)))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
        EXPECT_FALSE(text.contains(TryAgainLater)) << "no program is the reason: " << text.toStdString();
        EXPECT_EQ(folderContent(warehouse.path()), before) << "nothing of the warehouse changed";
        EXPECT_TRUE(QFileInfo(work(LockFile)).isSymLink() || QFileInfo(work(LockFile)).isDir()) << "left as it was";
        ::rmdir(lock.constData());
        QFile::remove(work(LockFile));
    }
}

TEST_F(MigrationTest, ARunKilledAtAnyPointLeavesTheWarehouseOpenToWorkstations)
{
    // Killed as soon as it holds the warehouse, when the main database's turn comes, while it
    // copies its lines, and after the run, while the process still stands.
    for (const char* step : {"START", "FILE vixrakt.kmx", "TABLE BEVET", "END"}) {
        SCOPED_TRACE(step);
        Warehouse fresh;
        fillLines(fresh.file("vixrakt.kmx"), 20000);
        QProcess run;
        run.start(QStringLiteral(RUN_PEER), {fresh.path(), templates.path()});
        ASSERT_TRUE(run.waitForStarted(10000));
        QString said;
        while (!said.startsWith(QLatin1String(step))) {
            while (!run.canReadLine()) {
                ASSERT_TRUE(run.waitForReadyRead(30000)) << "the run ended before the step: " << said.toStdString();
            }
            said = QString::fromUtf8(run.readLine()).trimmed();
        }
        if (std::string_view(step) != "END") {
            ASSERT_TRUE(engine::WarehouseMaintenance::running(fresh.path())) << "killed in the middle of the run";
        }
        run.kill();
        ASSERT_TRUE(run.waitForFinished(10000));

        EXPECT_FALSE(engine::WarehouseMaintenance::running(fresh.path()));
        WarehousePeer workstation({"receipt", fresh.path()});
        EXPECT_EQ(workstation.line(), "DONE");
        WarehousePeer nextRun({"maintain", fresh.path(), "vixrakt.kmx", "betarol.mdb"});
        EXPECT_EQ(nextRun.line(), "HELD");
    }
}
