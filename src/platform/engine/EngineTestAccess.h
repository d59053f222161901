#pragma once
// For tests and benchmarks only; the program reaches its files through Database alone.
// - Failures on demand: the next operations on a table fail as a lock or a refused save on
//   another workstation would.
// - The SQLite connection under a Database, to set a file up in ways the program never does (a
//   constraint of another design, a million rows in one go) or to measure the engine against
//   SQLite used directly.

#include "Database.h"

namespace engine {

namespace test_hooks {
enum class Operation { Edit, Update, Delete, AddNew, Execute, Any };
void failNext(Operation op, ErrorKind kind, const QString& table = {}, int count = 1);
void clearFailures();
// Throws the failure a test asked for this operation on this table (the engine calls it).
void check(Operation op, const QString& table);
} // namespace test_hooks

namespace test_access {

struct Access {
    static sqlite3* handle(const Database& db) { return db.handle(); }
};

inline sqlite3* handle(const Database& db)
{
    return Access::handle(db);
}

} // namespace test_access

} // namespace engine
