#pragma once
// The lock between the maintenance run and every other program on one warehouse folder.
//
// The maintenance run replaces the folder's database files by rename. A program that has a file
// open goes on with the old one, and what it saves there is lost with it; one that opens a file
// while the run copies it works on a file about to be replaced. So while a run holds the folder
// no program opens a database file in it, and a run does not start while any program has one
// open.
//
// One byte of a lock file in the folder (raktar.ldb), locked as the row locks are: each program
// holds it shared while it has a database file of the folder open (the engine takes it where it
// opens or attaches a file), the maintenance run exclusively for its whole run. The operating
// system drops the locks of a process when it ends, however it ends: a killed run or workstation
// never leaves the warehouse closed. The lock is the same for every user account and for a folder
// shared over the network.
//
// Within one process the connections share one hold of a folder, so a maintenance run is not
// kept out of the files by its own connections.

#include "Errors.h"

#include <QString>

namespace engine {

// The refusal of an opening while a maintenance run holds the file's folder.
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
    // the lock file, when it exists but this user account cannot write it. With HoldNothing, a
    // folder without the lock file (no program of this kind has opened a file in it yet) is
    // neither locked nor written into.
    explicit WarehouseUse(const QString& folder, LockFileMissing missing = LockFileMissing::Create);
    ~WarehouseUse();
    WarehouseUse(const WarehouseUse&) = delete;
    WarehouseUse& operator=(const WarehouseUse&) = delete;

private:
    QString key_;
};

// The maintenance run's hold of a folder: while it lasts no other program has a database file
// of the folder open, and none can open one.
class WarehouseMaintenance {
public:
    // Throws DbError(Locked) while another program has a database file of the folder open or
    // another run holds it, and DbError(Io) when the lock file cannot be made or written; the
    // message says which.
    explicit WarehouseMaintenance(const QString& folder);
    ~WarehouseMaintenance();
    WarehouseMaintenance(const WarehouseMaintenance&) = delete;
    WarehouseMaintenance& operator=(const WarehouseMaintenance&) = delete;

    // Whether a maintenance run holds the folder, asked without taking the lock.
    static bool running(const QString& folder);
    static QString lockFileName();

private:
    QString key_;
};

} // namespace engine
