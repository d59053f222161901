// A second workstation for the locking tests: a separate process working on the same file.
//   lock_peer hold <db> <article> <ms> <new description>   edit, wait, save
//   lock_peer tryedit <db> <article>                        prints LOCKED or SAVED
//   lock_peer increment <db> <article> <times>              stock + 1, each in its own transaction
// With LOCK_PEER_UID set (and the test running as root) the peer works as that user account, as a
// workstation logged in as somebody else.
#include "Database.h"
#include "Recordset.h"
#include "support/Retried.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace engine;

int main(int argc, char** argv)
{
    if (const char* uid = std::getenv("LOCK_PEER_UID")) {
        const uid_t u = uid_t(std::atoi(uid));
        if (::setgid(u) != 0 || ::setuid(u) != 0) return 4;
    }
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 4) return 2;
    try {
        auto db = Database::open(a[2]);
        auto rs = db->openRecordset("Cikkszám");
        if (!rs->findFirst({{"cikkszám", Compare::Equal, Value(a[3])}})) return 3;
        if (a[1] == "hold") {
            rs->edit();
            std::printf("EDITING\n");
            std::fflush(stdout);
            QThread::msleep(a[4].toULong());
            rs->setValue("megnevezés", a[5]);
            rs->update();
            std::printf("SAVED\n");
        } else if (a[1] == "tryedit") {
            try {
                rs->edit();
            } catch (const DbError& e) {
                std::printf(e.kind() == ErrorKind::Locked ? "LOCKED\n" : "ERROR\n");
                return 0;
            }
            rs->setValue("megnevezés", QStringLiteral("peer"));
            rs->update();
            std::printf("SAVED\n");
        } else if (a[1] == "increment") {
            const int times = a[4].toInt();
            // Each increment waits for the other process's write at most the engine's bounded
            // wait; a busy machine can keep the other's back-to-back writes going longer than
            // that, and then the refused increment is tried again, as a user saves again.
            for (int i = 0; i < times; ++i)
                retried([&] { db->execute("UPDATE Cikkszám SET MENNYISEG = MENNYISEG + 1 WHERE cikkszám = ?", {Value(a[3])}); });
            std::printf("DONE\n");
        }
    } catch (const DbError& e) {
        std::printf("FAILED %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
