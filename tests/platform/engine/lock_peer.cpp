// A second workstation for the locking tests: a separate process working on the same file.
//   lock_peer hold <db> <article> <ms> <new description>   edit, wait, save
//   lock_peer keep <db> <article>                           edit (prints EDITING), keep the row until a
//                                                           line arrives on the input, then let it go
//                                                           unsaved (prints RELEASED)
//   lock_peer tryedit <db> <article>                        prints LOCKED, SAVED, or ERROR and the message
//   lock_peer increment <db> <article> <times>              stock + 1, each in its own transaction
//   lock_peer canwrite <db>                                 whether another program's write lock stands on
//                                                           the file now: prints BUSY or FREE, waiting for nothing
// With LOCK_PEER_UID set (and the test running as root) the peer works as that user account, as a
// workstation logged in as somebody else.
#include "Database.h"
#include "Recordset.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

using namespace engine;

namespace {

// SQLite's own answer, without the engine's bounded wait.
const char* writeLockOf(const QString& path)
{
    sqlite3* db = nullptr;
    const char* answer = "ERROR";
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        answer = rc == SQLITE_BUSY ? "BUSY" : rc == SQLITE_OK ? "FREE" : "ERROR";
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    return answer;
}

} // namespace

int main(int argc, char** argv)
{
    if (const char* uid = std::getenv("LOCK_PEER_UID")) {
        const uid_t u = uid_t(std::atoi(uid));
        if (::setgid(u) != 0 || ::setuid(u) != 0) return 4;
    }
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() == 3 && a[1] == "canwrite") {
        std::printf("%s\n", writeLockOf(a[2]));
        return 0;
    }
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
        } else if (a[1] == "keep") {
            rs->edit();
            std::printf("EDITING\n");
            std::fflush(stdout);
            std::string line;
            std::getline(std::cin, line);
            rs->cancelUpdate();
            std::printf("RELEASED\n");
        } else if (a[1] == "tryedit") {
            try {
                rs->edit();
            } catch (const DbError& e) {
                if (e.kind() == ErrorKind::Locked) std::printf("LOCKED\n");
                else std::printf("ERROR %s\n", e.message().toUtf8().constData());
                return 0;
            }
            rs->setValue("megnevezés", QStringLiteral("peer"));
            rs->update();
            std::printf("SAVED\n");
        } else if (a[1] == "increment") {
            const int times = a[4].toInt();
            // No second try: each increment waits its turn behind the other process's writes.
            for (int i = 0; i < times; ++i)
                db->execute("UPDATE Cikkszám SET MENNYISEG = MENNYISEG + 1 WHERE cikkszám = ?", {Value(a[3])});
            std::printf("DONE\n");
        }
    } catch (const DbError& e) {
        std::printf("FAILED %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
