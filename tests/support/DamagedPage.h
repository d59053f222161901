#pragma once
// A page of a database file damaged as a failing disk damages it: garbage written over it past
// SQLite, while programs have the file open.
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace support {

inline QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes garbage over the page of the file that holds the table's last rows, as SQLite's page
// statistics name it.
inline void damageLastPageOf(const QString& path, const char* table)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // A leaf's path names its place from the root, three hex digits a level: the greatest is the
    // rightmost leaf.
    sqlite3_prepare_v2(db, "SELECT pageno, pgsize FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path DESC LIMIT 1",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
    qint64 pageno = 0, size = 0;
    if (sqlite3_step(st) == SQLITE_ROW) {
        pageno = sqlite3_column_int64(st, 0);
        size = sqlite3_column_int64(st, 1);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    ASSERT_GT(pageno, 1) << "the table fits in its root page";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek((pageno - 1) * size));
    ASSERT_EQ(f.write(QByteArray(int(size), char(0xA5))), size);
}

} // namespace support
