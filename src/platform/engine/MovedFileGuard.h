#pragma once
// A database file renamed over or removed while a connection has it open.
//
// On this system a file can be replaced by rename while programs have it open: they go on
// reading and writing the old file, and a connection that finds a journal beside the new file
// under the same name would roll that journal into the old file and delete it. So every
// connection opens its files through a thin layer over SQLite's own file access that asks
// whether the file under the connection is still the one at its path (one look at the path)
// before a transaction takes the file's read lock, and before every write lock (a change, or the
// roll-back of a journal found beside the file), and refuses the lock when it is not: nothing
// more is written into the old file, and the new file and its journal are left alone. The read
// transactions that one operation of the engine begins within a millisecond share one look.
// The same layer refuses to open the journal of a file found damaged in this run (DamagedFiles.h).

#include <QString>

struct sqlite3;

namespace engine {

// The name of the file layer to open connections with (registered on first use, over the
// process's default one).
const char* guardedVfs();

// The name of the first file of the connection that was renamed over or removed since it was
// opened; empty when none was.
QString movedFileOf(sqlite3* db);

} // namespace engine
