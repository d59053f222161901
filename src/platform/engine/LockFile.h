#pragma once
// Row locks and the "file is open" mark of one database file, kept in a lock file beside it
// (like the original engine's .ldb): byte-range locks that the operating system drops when a
// process ends, so a crashed workstation never leaves a row locked.
//
// Open-file-description locks: two connections conflict even inside one process; within one
// connection, the owners (recordsets, transactions) are told apart here.

#include <QString>
#include <memory>
#include <unordered_map>

namespace engine {

// Opens a lock file for reading and writing; with create, makes it when it is missing, open to
// every user account. -1 when it is missing and cannot be made (read-only media). Throws
// DbError(Io), naming the file, when it exists but this user account cannot write it.
int openLockFile(const QString& path, bool create = true);

class LockFile {
public:
    // One lock file per database file and connection. Throws DbError(Io), naming the lock file,
    // when it exists but this user account cannot write it.
    explicit LockFile(const QString& dbPath);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    static QString lockPathFor(const QString& dbPath);
    // True when another connection (in any process) has the database open.
    static bool inUse(const QString& dbPath);

    // Takes the lock on a row for an owner, waiting a little for another user to let go.
    // False when another connection or another owner of this connection holds it.
    bool lockRow(const QString& table, long long rowid, const void* owner, int waitMs = 1000);
    void unlockRow(const QString& table, long long rowid, const void* owner);
    // True when another connection or another owner of this connection holds the row, asked
    // without taking its lock (so that checking many rows leaves no lock behind), waiting as
    // lockRow does for another user to let go.
    bool isHeldElsewhere(const QString& table, long long rowid, const void* owner, int waitMs = 1000) const;
    bool isLockedHere(const QString& table, long long rowid) const;

private:
    static unsigned long long keyFor(const QString& table, long long rowid);
    bool tryLockByte(unsigned long long offset, bool exclusive);
    bool byteHeldElsewhere(unsigned long long offset) const;
    void unlockByte(unsigned long long offset);
    int fd_ = -1;
    struct Held { const void* owner; int count; };
    std::unordered_map<unsigned long long, Held> held_;
};

} // namespace engine
