#pragma once
// Filling a warehouse file for a benchmark straight through SQLite, on a connection that has the
// program's collation and functions (the indexed text columns compare in Hungarian order).
#include "Connection.h"

#include <QString>
#include <sqlite3.h>

namespace bench {

inline sqlite3* openPlain(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) qFatal("open %s", qPrintable(path));
    engine::registerFunctions(db);
    return db;
}

// Runs an insert n times in one transaction; bind(st, i) binds the i-th row.
template <class F>
void fill(sqlite3* db, const char* sql, int n, F bind)
{
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) qFatal("BEGIN: %s", sqlite3_errmsg(db));
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) qFatal("prepare: %s", sqlite3_errmsg(db));
    for (int i = 0; i < n; ++i) {
        bind(st, i);
        if (sqlite3_step(st) != SQLITE_DONE) qFatal("insert: %s", sqlite3_errmsg(db));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) qFatal("COMMIT: %s", sqlite3_errmsg(db));
}

} // namespace bench
