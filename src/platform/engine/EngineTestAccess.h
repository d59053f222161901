#pragma once
// For tests and benchmarks only; the program reaches its files through Database alone.
// - Failures on demand: the next operations on a table fail as a lock or a refused save on
//   another workstation would.
// - The SQLite connection under a Database, to set a file up in ways the program never does (a
//   constraint of another design, a million rows in one go) or to measure the engine against
//   SQLite used directly.
// - A log of the statements a connection runs.

#include "Database.h"

#include <QStringList>
#include <sqlite3.h>

namespace engine {

namespace test_hooks {
enum class Operation { Edit, Update, Delete, AddNew, Execute, Any };
void failNext(Operation op, ErrorKind kind, const QString& table = {}, int count = 1);
void clearFailures();
// Throws the failure a test asked for this operation on this table (the engine calls it).
void check(Operation op, const QString& table);

// The writers' queue of this process (WriteTurn.h). Its waits where a caller names none: the
// write wait, the longest wait and the silence after which a waiter is served past (0 keeps the
// program's own).
void setQueueWaits(int waitMs, int longestMs, int silenceMs);
// Stops this process (SIGSTOP) the n-th time one of its writers reaches the step, as a machine
// suspended right there would be; another process continues it. The steps: all its doors held,
// before its tickets; its tickets taken and the doors open again, before its first look; its
// turns let go, before its beats and tickets; its beat let go, before its ticket; its next beat
// taken while it waits, before it lets go of the one before; a ticket it waited on let go to it,
// before it lets go of it in turn (a waiter or a reader); its turns taken where it served past
// one in front, before it looks at that one again.
enum class QueueStep { Doors, Tickets, TurnsLetGo, BeatLetGo, Beating, Woken, ServedPast };
void stopAt(QueueStep step, int n = 1);
// How often a writer of this process found no place in a file's queue and left its order to
// SQLite's own wait.
long long queueFallbacks();
} // namespace test_hooks

namespace test_access {

struct Access {
    static sqlite3* handle(const Database& db) { return db.handle(); }
};

inline sqlite3* handle(const Database& db)
{
    return Access::handle(db);
}

// The statements a database's connection runs while the log lives, as they were prepared: what
// shows that an opening reads no more than it should.
class StatementLog {
public:
    explicit StatementLog(const Database& db)
        : db_(handle(db))
    {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementLog::traced, this);
    }
    ~StatementLog() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    const QStringList& statements() const { return statements_; }
    // The statements whose text holds the fragment, letter case ignored.
    QStringList containing(const QString& fragment) const { return statements_.filter(fragment, Qt::CaseInsensitive); }
    void clear() { statements_.clear(); }

private:
    static int traced(unsigned, void* self, void* stmt, void*)
    {
        static_cast<StatementLog*>(self)->statements_ << QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
        return 0;
    }
    sqlite3* db_;
    QStringList statements_;
};

} // namespace test_access

} // namespace engine
