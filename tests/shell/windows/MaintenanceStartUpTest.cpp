// The program started while a maintenance run holds the warehouse: it says that the maintenance
// is running and to start again after it, ends with a failure status and changes nothing. Once
// the run has ended, however it ended, the program starts.
#include "ShellTest.h"

#include "PalmorinFormX.h"
#include "platform/engine/WarehousePeer.h"

#include <QDir>
#include <QFile>
#include <map>

namespace {

// Every file of the working folder with its bytes.
std::map<QString, QByteArray> folderContent()
{
    std::map<QString, QByteArray> out;
    for (const QString& f : QDir::current().entryList(QDir::Files | QDir::Hidden)) {
        QFile file(QDir::current().filePath(f));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << f.toStdString();
        out[f] = file.readAll();
    }
    return out;
}

class MaintenanceStartUp : public ShellTest {};

} // namespace

TEST_F(MaintenanceStartUp, AStartDuringAMaintenanceRunIsRefusedAndChangesNothing)
{
    WarehousePeer run({"maintain", QDir::currentPath()});
    ASSERT_EQ(run.line(), "HELD");
    const auto before = folderContent();

    EXPECT_FALSE(PalmorinFormX::instance().Elindult()) << "the program exits with a non-zero status";

    ASSERT_EQ(d->messageCount(), 1);
    const QString text = d->lastMessage().text;
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("Az adatbázisok karbantartása (Dorvalin) fut ebben a raktárban: ") +
                                QDir::toNativeSeparators(QDir::currentPath())))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Indítsa újra a programot a karbantartás befejezése után."))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QString::fromUtf8("A program kilép."))) << text.toStdString();
    EXPECT_EQ(d->lastMessage().title, QString::fromUtf8("Kritikus Hiba!"));
    EXPECT_EQ(folderContent(), before) << "every file byte for byte as it was, and no new one";

    run.kill();
    ui::Forms::clear();
    d->clearRecord();
    EXPECT_TRUE(PalmorinFormX::instance().Elindult()) << PalmorinFormX::instance().InditasiHiba().toStdString();
    EXPECT_EQ(d->messageCount(), 0);
}
