#pragma once
// The lock between the maintenance run and every other program on one warehouse folder.
//
// The maintenance run replaces the folder's database files by rename. A program that has a file
// open goes on with the old one, and what it saves there is lost with it; one that opens a file
// while the run copies it works on a file about to be replaced. So while a run holds the folder
// no program opens a database file in it, and a run does not start while any program has one
// open.
//
// Two locks say so, both byte-range locks that the operating system drops when a process ends,
// however it ends: a killed run or workstation never leaves the warehouse closed. Both work the
// same for every user account and for a folder shared over the network.
//  - The folder's lock file (raktar.ldb): every program holds one byte of it shared while it has
//    a database file of the folder open, the maintenance run exclusively for its whole run. It
//    keeps a program out of the whole folder (a file made new in it included) and tells it why.
//  - Each database file itself: every connection holds a byte of the file it opens or attaches,
//    the run another byte of each file it changes, and of each new file before it takes the old
//    one's name. People delete lock files as stale locks, and a program that comes after a
//    deleted lock file makes and locks a new one without seeing the old holders; nobody deletes
//    the database files while programs work in them, so this lock keeps the run and the
//    workstations apart whatever happens to raktar.ldb. Each side locks its own byte first and
//    then looks at the other's, so that of two programs that come at once at least one sees the
//    other; a shared lock is enough for either, so a file that this account may only read is
//    held as well.
//
// Within one process the connections share one hold of a folder and of a file, so a maintenance
// run is not kept out of the files by its own connections.

#include "Errors.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace engine {

// The refusal of an opening while a maintenance run holds the file's folder or the file.
class MaintenanceRunning : public DbError {
public:
    explicit MaintenanceRunning(const QString& folder);
};

// A program's use of the database files of a folder: shared with every program but a
// maintenance run.
class WarehouseUse {
public:
    enum class LockFileMissing { Create, HoldNothing };
    // Throws MaintenanceRunning while a maintenance run holds the folder, and DbError(Io), naming
    // the lock file and what to do, when it is in a state no program can lock (a folder, a link
    // to nothing, a file this user account may not open for reading and writing). With
    // HoldNothing, a folder without the lock file (no program of this kind has opened a file in
    // it yet) is neither locked nor written into.
    explicit WarehouseUse(const QString& folder, LockFileMissing missing = LockFileMissing::Create);
    ~WarehouseUse();
    WarehouseUse(const WarehouseUse&) = delete;
    WarehouseUse& operator=(const WarehouseUse&) = delete;

private:
    QString key_;
};

// A program's use of one database file, held on the file itself: taken before SQLite reads the
// file, kept while the connection has it open.
class DatabaseFileUse {
public:
    // Holds the file that stands at the path now; nothing where this account cannot open it
    // (SQLite's own opening then says why). Throws MaintenanceRunning while a maintenance run
    // holds that file.
    explicit DatabaseFileUse(const QString& path);
    ~DatabaseFileUse();
    DatabaseFileUse(const DatabaseFileUse&) = delete;
    DatabaseFileUse& operator=(const DatabaseFileUse&) = delete;

    // Whether the file held still stands at the path: the opening that follows the hold checks
    // that it opened the file held, not one renamed over it meanwhile.
    bool isAt(const QString& path) const;

private:
    unsigned long long dev_ = 0, ino_ = 0;
    bool held_ = false;
};

// A descriptor of a database file that is one connection's own (an open file description of its
// own), so that the locks taken on it conflict with those of every other connection, of this
// process too: the row locks are taken on it. It is lent from this process's hold of the file and
// given back with every lock taken on it dropped; the hold closes it only once no connection of
// this process has the file open, because closing any descriptor of a file drops every lock this
// process's SQLite holds on it.
class DatabaseFileDescriptor {
public:
    // The file that stands at the path now, open for reading and writing where this account may
    // write it, else for reading. None (fd() < 0) where no regular file that this account may read
    // stands there.
    explicit DatabaseFileDescriptor(const QString& path);
    ~DatabaseFileDescriptor();
    DatabaseFileDescriptor(const DatabaseFileDescriptor&) = delete;
    DatabaseFileDescriptor& operator=(const DatabaseFileDescriptor&) = delete;

    int fd() const { return fd_; }
    // Only a descriptor open for writing takes an exclusive lock.
    bool writable() const { return writable_; }

private:
    int fd_ = -1;
    bool writable_ = false;
    unsigned long long dev_ = 0, ino_ = 0;
};

// The maintenance run's hold of a folder and of the files it changes: while it lasts no other
// program has one of those files open, and none can open one or any file of the folder.
class WarehouseMaintenance {
public:
    // Throws DbError(Locked) while another program has one of the files or any database file of
    // the folder open, or another run holds it; the message says which, with the names of the
    // files that are open. Throws DbError(Io) when the lock file cannot be made or is in a state
    // no program can lock; the message names it and what to do.
    explicit WarehouseMaintenance(const QString& folder, const QStringList& files = {});
    ~WarehouseMaintenance();
    WarehouseMaintenance(const WarehouseMaintenance&) = delete;
    WarehouseMaintenance& operator=(const WarehouseMaintenance&) = delete;

    // Holds a file the run is about to give the name of one of its files, before it takes it.
    void holdFile(const QString& path);

    // Whether a maintenance run holds the folder, asked without taking the lock.
    static bool running(const QString& folder);
    static QString lockFileName();

private:
    void release();
    QString key_;
    std::vector<std::pair<unsigned long long, unsigned long long>> files_;
};

} // namespace engine
