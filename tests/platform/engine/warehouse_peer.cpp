// Another program on the same warehouse folder, for the tests of the maintenance lock and of
// files replaced while in use: a separate process, as another workstation or a maintenance run is.
//   warehouse_peer maintain <folder> [<file>...]
//                                      takes the maintenance run's hold of the folder and of the
//                                      files named (in the folder); prints HELD and keeps it until a
//                                      line arrives on its input
//   warehouse_peer open <db>           a workstation with the file open; prints OPEN and keeps it
//                                      open until a line arrives
//   warehouse_peer receipt <folder>    a workstation's receipt: one line into BEVET of vixrakt.kmx
//                                      and its stock into Cikkszám of betarol.mdb, together;
//                                      prints DONE
//   warehouse_peer replaced <db>       opens the file and reads it (prints READY), waits for a
//                                      line, then reads and writes it again, printing READ and
//                                      WROTE or the refusal for each
// A refusal prints FAILED and the engine's message, with exit status 1. With PEER_UID set (and
// the test running as root) the peer works as that user account.
#include "Database.h"
#include "WarehouseLock.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

using namespace engine;

namespace {

void say(const char* what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
}

void waitForALine()
{
    std::string line;
    std::getline(std::cin, line);
}

// Runs one step; a refusal is printed and, unless the peer goes on, ends it.
bool step(const char* done, const std::function<void()>& work)
{
    try {
        work();
        say(done);
        return true;
    } catch (const DbError& e) {
        std::printf("FAILED %s\n", e.message().toUtf8().constData());
        std::fflush(stdout);
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (const char* uid = std::getenv("PEER_UID")) {
        const uid_t u = uid_t(std::atoi(uid));
        if (::setgid(u) != 0 || ::setuid(u) != 0) return 4;
    }
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 3) return 2;
    const QString& what = a[1];
    const QString& where = a[2];
    if (what == QLatin1String("maintain")) {
        std::unique_ptr<WarehouseMaintenance> hold;
        QStringList files;
        for (const QString& f : a.mid(3)) files << QDir(where).filePath(f);
        if (!step("HELD", [&] { hold = std::make_unique<WarehouseMaintenance>(where, files); })) return 1;
        waitForALine();
        return 0;
    }
    if (what == QLatin1String("open")) {
        std::shared_ptr<Database> db;
        if (!step("OPEN", [&] { db = Database::open(where); })) return 1;
        waitForALine();
        return 0;
    }
    if (what == QLatin1String("receipt")) {
        return step("DONE", [&] {
            QDir::setCurrent(where);
            auto vixrakt = Database::open(QStringLiteral("vixrakt.kmx"));
            auto betarol = Database::open(QStringLiteral("betarol.mdb"));
            MultiFileTransaction t({vixrakt, betarol});
            t.execute(*vixrakt, QStringLiteral("INSERT INTO BEVET (Cikkszám, MEGNEVEZES, MENNYISEG) VALUES ('P1', 'Peer', 5)"));
            t.execute(*betarol, QStringLiteral("UPDATE Cikkszám SET MENNYISEG = MENNYISEG + 5 WHERE cikkszám = 'P1'"));
            t.commit();
        }) ? 0 : 1;
    }
    if (what == QLatin1String("replaced")) {
        std::shared_ptr<Database> db;
        if (!step("READY", [&] {
                db = Database::open(where);
                db->scalar(QStringLiteral("SELECT count(*) FROM T"));
            }))
            return 1;
        waitForALine();
        const bool read = step("READ", [&] { db->scalar(QStringLiteral("SELECT count(*) FROM T")); });
        const bool wrote = step("WROTE", [&] { db->execute(QStringLiteral("INSERT INTO T (x) VALUES ('peer')")); });
        return read && wrote ? 0 : 1;
    }
    return 2;
}
