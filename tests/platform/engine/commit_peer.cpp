// A workstation killed while it commits a change over two files, at a moment SQLite's own
// commit reaches, so that what it leaves behind is what a real crash leaves.
//   commit_peer kill <folder> super   killed once the super-journal is written and synced,
//   commit_peer kill <folder> pages   killed at the first page written into a database file
//   commit_peer start <folder>        what a workstation's start does: the super-journal
//                                     clean-up, both files opened, the clean-up again; prints
//                                     both figures
//   commit_peer commits <folder> <first> <count>
//                                     opens both files and prints READY; once a line arrives on its
//                                     input, count changes, each adding the row n = first, first + 1,
//                                     ... to BEVET of vixrakt.kmx and Cikkszám of betarol.mdb
//                                     together, on a disk slow to sync the super-journal (as a shared
//                                     folder is); prints "OK n" or "FAILED n <message>" for each
//   commit_peer clean <folder>        the super-journal clean-up alone; prints the names it removed
// The killed change adds 1 to BEVET.n of vixrakt.kmx and to Cikkszám.n of betarol.mdb together.
// With COMMIT_PEER_UID set (and run as root) it works as that user account; with
// COMMIT_PEER_UMASK set, under that file-creation mask (octal).
#include "Database.h"

#include <QCoreApplication>
#include <QDir>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace engine;

namespace {

enum class KillAt { Never, SuperJournalWritten, FirstPage };
KillAt killAt = KillAt::Never;
bool slowSuperJournal = false;
bool superJournalMade = false;
sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs shim;
sqlite3_io_methods superMethods, mainMethods;
int (*realSync)(sqlite3_file*, int) = nullptr;
int (*realWrite)(sqlite3_file*, const void*, int, sqlite3_int64) = nullptr;

// SQLite syncs the super-journal once it is written, before the first file's journal names it.
int killingSync(sqlite3_file* f, int flags)
{
    const int rc = realSync(f, flags);
    std::raise(SIGKILL);
    return rc;
}

int slowSync(sqlite3_file* f, int flags)
{
    ::usleep(20000);
    return realSync(f, flags);
}

int killingWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
{
    if (superJournalMade) std::raise(SIGKILL);
    return realWrite(f, data, amount, offset);
}

int shimOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    const int rc = realVfs->xOpen(realVfs, name, f, flags, outFlags);
    if (rc != SQLITE_OK || !f->pMethods) return rc;
    if (flags & SQLITE_OPEN_SUPER_JOURNAL) {
        superJournalMade = true;
        if (killAt == KillAt::SuperJournalWritten || slowSuperJournal) {
            superMethods = *f->pMethods;
            realSync = superMethods.xSync;
            superMethods.xSync = slowSuperJournal ? slowSync : killingSync;
            f->pMethods = &superMethods;
        }
    } else if ((flags & SQLITE_OPEN_MAIN_DB) && killAt == KillAt::FirstPage) {
        mainMethods = *f->pMethods;
        realWrite = mainMethods.xWrite;
        mainMethods.xWrite = killingWrite;
        f->pMethods = &mainMethods;
    }
    return rc;
}

void installShim()
{
    realVfs = sqlite3_vfs_find(nullptr);
    shim = *realVfs;
    shim.zName = "commit_peer";
    shim.xOpen = shimOpen;
    sqlite3_vfs_register(&shim, 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (const char* mask = std::getenv("COMMIT_PEER_UMASK")) ::umask(mode_t(std::strtol(mask, nullptr, 8)));
    if (const char* uid = std::getenv("COMMIT_PEER_UID")) {
        const uid_t u = uid_t(std::atoi(uid));
        if (::setgid(u) != 0 || ::setuid(u) != 0) return 4;
    }
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 3) return 2;
    if (!QDir::setCurrent(a[2]) || ::access(".", R_OK | W_OK | X_OK) != 0) {
        std::printf("NOACCESS\n");
        return 5;
    }
    try {
        if (a[1] == QLatin1String("kill") && a.size() > 3) {
            killAt = a[3] == QLatin1String("super") ? KillAt::SuperJournalWritten : KillAt::FirstPage;
            installShim();
            auto vixrakt = Database::open(QStringLiteral("vixrakt.kmx"));
            auto betarol = Database::open(QStringLiteral("betarol.mdb"));
            MultiFileTransaction t({vixrakt, betarol});
            t.execute(*vixrakt, QStringLiteral("UPDATE BEVET SET n = n + 1"));
            t.execute(*betarol, QStringLiteral("UPDATE Cikkszám SET n = n + 1"));
            t.commit();
            std::printf("COMMITTED\n");   // the kill never came
            return 6;
        }
        if (a[1] == QLatin1String("commits") && a.size() > 4) {
            slowSuperJournal = true;
            installShim();
            auto vixrakt = Database::open(QStringLiteral("vixrakt.kmx"));
            auto betarol = Database::open(QStringLiteral("betarol.mdb"));
            std::printf("READY\n");
            std::fflush(stdout);
            std::string line;
            std::getline(std::cin, line);
            const int first = a[3].toInt();
            for (int n = first; n < first + a[4].toInt(); ++n) {
                try {
                    MultiFileTransaction t({vixrakt, betarol});
                    t.execute(*vixrakt, QStringLiteral("INSERT INTO BEVET (n) VALUES (?)"), {Value(n)});
                    t.execute(*betarol, QStringLiteral("INSERT INTO Cikkszám (n) VALUES (?)"), {Value(n)});
                    t.commit();
                    std::printf("OK %d\n", n);
                } catch (const DbError& e) {
                    std::printf("FAILED %d %s\n", n, e.message().toUtf8().constData());
                }
                std::fflush(stdout);
            }
            return 0;
        }
        if (a[1] == QLatin1String("clean")) {
            std::printf("%s\n", Database::removeStaleSuperJournals(QDir::currentPath()).join(u' ').toUtf8().constData());
            return 0;
        }
        if (a[1] == QLatin1String("start")) {
            Database::removeStaleSuperJournals(QDir::currentPath());
            auto vixrakt = Database::open(QStringLiteral("vixrakt.kmx"));
            auto betarol = Database::open(QStringLiteral("betarol.mdb"));
            Database::removeStaleSuperJournals(QDir::currentPath());
            std::printf("%lld %lld\n", static_cast<long long>(vixrakt->scalar(QStringLiteral("SELECT n FROM BEVET")).asInt()),
                        static_cast<long long>(betarol->scalar(QStringLiteral("SELECT n FROM Cikkszám")).asInt()));
            return 0;
        }
    } catch (const DbError& e) {
        std::printf("FAILED %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 2;
}
