// Another workstation writing the same file, for the tests of the writers' queue. None of its
// writes is tried a second time: a refusal ends it. The options of its queue (QueueOptions.h) may
// come anywhere among the arguments.
//   writer_peer increments <db> <times> [hold]
//       adds 1 to T.n <times> times, each in a transaction of its own, back to back; with "hold"
//       the first transaction prints HOLDING once it holds the write lock, and commits only when
//       a line arrives on the input.
//   writer_peer appends <db> <times> <tag>
//       prints READY once it has the file open and has read it, waits for a line, then adds
//       <times> rows (tag, 1…times) to L, each in a transaction of its own, back to back.
//   writer_peer idles <db> <times> <ms>
//       <times> transactions that each hold the turn for <ms> and change nothing: one in two
//       rolls back, the other commits nothing.
//   writer_peer exclusive <db> <times> <ms>
//       prints READY once it has the file open, waits for a line, then takes <times> turns back
//       to back, each holding the file's exclusive lock for <ms> (no reader reads meanwhile) and
//       adding 1 to T.n.
//   writer_peer turn <db> [stay|twice]
//       takes its turn in the file's queue and prints HOLDING, without beginning a transaction;
//       lets go when a line arrives on the input; with "stay" it then prints RELEASED and ends
//       only at the next line, its descriptors of the file still open; with "twice" it prints
//       RELEASED, and at the next line takes its turn once more (HOLDING) and lets go at the next.
//   writer_peer turns <db> <db2>
//       as "turn", a change over both files: takes their turns together and prints HOLDING; lets go
//       when a line arrives on the input.
//   writer_peer between <db>
//       waits as a reader for the turn in progress to end (as a read that writers keep out does),
//       and prints WAITED, or FREE where nobody had the turn.
// Each prints DONE at the end, or REFUSED and the message.
#include "Database.h"
#include "WriteTurn.h"
#include "support/QueueOptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <sqlite3.h>
#include <string>

using namespace engine;

namespace {

void say(const char* what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
}

void waitForLine()
{
    std::string line;
    std::getline(std::cin, line);
}

struct NothingChanged {};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList a = app.arguments();
    takeQueueOptions(a);
    if (a.size() < 3) return 2;
    const QString& mode = a[1];
    try {
        if (mode == QLatin1String("turn")) {
            WriteTurn turn;
            turn.take({QFileInfo(a[2]).canonicalFilePath()});
            say("HOLDING");
            waitForLine();
            turn.release();
            const QString then = a.value(3);
            if (then == QLatin1String("stay") || then == QLatin1String("twice")) {
                say("RELEASED");
                waitForLine();
            }
            if (then == QLatin1String("twice")) {
                turn.take({QFileInfo(a[2]).canonicalFilePath()});
                say("HOLDING");
                waitForLine();
                turn.release();
            }
            say("DONE");
            return 0;
        }
        if (mode == QLatin1String("turns") && a.size() > 3) {
            WriteTurn turns;
            turns.take({QFileInfo(a[2]).canonicalFilePath(), QFileInfo(a[3]).canonicalFilePath()});
            say("HOLDING");
            waitForLine();
            turns.release();
            say("DONE");
            return 0;
        }
        if (mode == QLatin1String("between")) {
            WriteTurn reader;
            const WriteTurn::Between b = reader.waitBetween({QFileInfo(a[2]).canonicalFilePath()});
            say(b == WriteTurn::Between::Waited ? "WAITED" : b == WriteTurn::Between::Free ? "FREE" : "REFUSED");
            return b == WriteTurn::Between::Refused ? 1 : 0;
        }
        if (a.size() < 4) return 2;
        const int times = a[3].toInt();
        auto db = Database::open(a[2]);
        if (mode == QLatin1String("increments")) {
            const bool hold = a.size() > 4 && a[4] == QLatin1String("hold");
            for (int i = 0; i < times; ++i)
                db->transaction([&] {
                    db->execute(QStringLiteral("UPDATE T SET n = n + 1"));
                    if (hold && i == 0) {
                        say("HOLDING");
                        waitForLine();
                    }
                });
        } else if (mode == QLatin1String("appends") && a.size() > 4) {
            db->scalar(QStringLiteral("SELECT count(*) FROM L"));
            say("READY");
            waitForLine();
            for (int i = 1; i <= times; ++i)
                db->execute(QStringLiteral("INSERT INTO L (tag, i) VALUES (?, ?)"), {Value(a[4]), Value(i)});
        } else if (mode == QLatin1String("exclusive") && a.size() > 4) {
            // A connection of its own, outside the engine: whose turn it is waits for the readers
            // that are in the file to finish, as SQLite's own wait does.
            const QString file = QFileInfo(a[2]).canonicalFilePath();
            sqlite3* raw = nullptr;
            if (sqlite3_open(QFile::encodeName(file).constData(), &raw) != SQLITE_OK) return 2;
            sqlite3_busy_timeout(raw, 30000);
            WriteTurn turn;
            say("READY");
            waitForLine();
            for (int i = 0; i < times; ++i) {
                turn.take({file});
                if (sqlite3_exec(raw, "BEGIN EXCLUSIVE; UPDATE T SET n = n + 1", nullptr, nullptr, nullptr) != SQLITE_OK) {
                    std::printf("REFUSED %s\n", sqlite3_errmsg(raw));
                    return 1;
                }
                QThread::msleep(a[4].toInt());
                sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
                turn.release();
            }
            sqlite3_close(raw);
        } else if (mode == QLatin1String("idles") && a.size() > 4) {
            const int ms = a[4].toInt();
            for (int i = 0; i < times; ++i) {
                try {
                    db->transaction([&] {
                        db->scalar(QStringLiteral("SELECT n FROM T"));
                        QThread::msleep(ms);
                        if (i % 2 == 0) throw NothingChanged{};
                    });
                } catch (const NothingChanged&) {
                }
            }
        } else {
            return 2;
        }
    } catch (const DbError& e) {
        std::printf("REFUSED %s\n", e.message().toUtf8().constData());
        return 1;
    }
    say("DONE");
    return 0;
}
