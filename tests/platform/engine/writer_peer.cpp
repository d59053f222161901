// Another workstation writing the same file, for the tests of the writers' queue.
//   writer_peer increments <db> <times> [hold]
//       adds 1 to T.n <times> times, each in a transaction of its own, back to back; with "hold"
//       the first transaction prints HOLDING once it holds the write lock, and commits only when
//       a line arrives on the input. Prints DONE, or REFUSED and the message.
#include "Database.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

using namespace engine;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 4 || a[1] != QLatin1String("increments")) return 2;
    const int times = a[3].toInt();
    const bool hold = a.size() > 4 && a[4] == QLatin1String("hold");
    try {
        auto db = Database::open(a[2]);
        for (int i = 0; i < times; ++i)
            db->transaction([&] {
                db->execute(QStringLiteral("UPDATE T SET n = n + 1"));
                if (hold && i == 0) {
                    std::printf("HOLDING\n");
                    std::fflush(stdout);
                    std::string line;
                    std::getline(std::cin, line);
                }
            });
    } catch (const DbError& e) {
        std::printf("REFUSED %s\n", e.message().toUtf8().constData());
        return 1;
    }
    std::printf("DONE\n");
    return 0;
}
