#pragma once
// Row locks and the "file is open" mark of one database file: byte-range locks that the
// operating system drops when a process ends, so a crashed workstation never leaves a row locked.
//
// A row's lock is held on the database file itself, beyond the bytes SQLite and the warehouse
// lock use, and in the lock file beside it (like the original engine's .ldb), where programs that
// know only the lock file look for it and where the "file is open" mark stands. People delete
// lock files as stale locks, and a program that comes after makes and locks a new one without
// seeing the old holders; nobody deletes the database file while programs work in it, so its own
// lock keeps two connections off one row whatever happens to the lock file.
//
// Open-file-description locks, each connection on a descriptor of its own: two connections
// conflict even inside one process; within one connection, the owners (recordsets, transactions)
// are told apart here.

#include <QString>
#include <memory>
#include <unordered_map>

namespace engine {

class DatabaseFileDescriptor;

class LockFile {
public:
    // One per database file and connection.
    explicit LockFile(const QString& dbPath);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    static QString lockPathFor(const QString& dbPath);
    // True when another connection (in any process) has the database open.
    static bool inUse(const QString& dbPath);

    // Takes the lock on a row for an owner, waiting a little for another user to let go.
    // False when another connection or another owner of this connection holds it. Throws
    // DbError(Io), naming the lock file, where it is one this user account cannot even read.
    bool lockRow(const QString& table, long long rowid, const void* owner, int waitMs = 1000);
    void unlockRow(const QString& table, long long rowid, const void* owner);
    // True when another connection or another owner of this connection holds the row, asked
    // without taking its lock (so that checking many rows leaves no lock behind), waiting as
    // lockRow does for another user to let go; throws as lockRow does.
    bool isHeldElsewhere(const QString& table, long long rowid, const void* owner, int waitMs = 1000) const;
    bool isLockedHere(const QString& table, long long rowid) const;

private:
    static unsigned long long keyFor(const QString& table, long long rowid);
    void requireUsableLockFile() const;
    bool tryLock(unsigned long long key);
    bool heldElsewhere(unsigned long long key) const;
    void unlock(unsigned long long key);
    std::unique_ptr<DatabaseFileDescriptor> file_;   // the database file's descriptor of this connection
    int fd_ = -1;                                    // the lock file's; none where it cannot be used
    bool sharedInLockFile_ = false;                  // a lock file this account may only read
    QString unusable_;                               // why the rows held in the lock file are hidden from here
    struct Held { const void* owner; int count; };
    std::unordered_map<unsigned long long, Held> held_;
};

} // namespace engine
