// A second workstation for the inventory tests: a separate process on the same warehouse.
//   queries_peer snapshot <folder> <start-file>   waits until <start-file> exists, then takes
//                                                 today's snapshot; prints the lines it inserted
// A step the database refuses prints FAILED and the engine's words.
#include "Errors.h"
#include "LeltarKeszlet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    const QStringList a = app.arguments();
    if (a.size() < 4 || a[1] != QLatin1String("snapshot"))
        return 2;
    QDir::setCurrent(a[2]);
    try {
        auto vixrakt = engine::Database::open(QStringLiteral("vixrakt.kmx"));
        std::printf("READY\n");
        std::fflush(stdout);
        // Both workstations start at the same moment.
        for (int i = 0; i < 1000 && !QFileInfo::exists(a[3]); ++i)
            QThread::msleep(2);
        std::printf("%d\n", queries::LeltarFelvetel(*vixrakt));
    } catch (const engine::DbError& e) {
        std::printf("FAILED %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
