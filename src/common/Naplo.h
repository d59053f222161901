#pragma once
// The activity log ("Napló"): one row per recorded user action, appended by the writing
// windows through their own log recordset, or within a change of another file that it records;
// never read, changed or trimmed by the program.

#include "Database.h"
#include "Recordset.h"

#include <QString>

namespace Module1 {

// Appends one row to the log: user code and name, today, the time of day, the action, the
// working folder, the rights level (when asked), and the window name with its tag (when
// given). Returns whether the row was saved; a failed row is dropped without a word. A log file
// that SQLite finds damaged (its schema refused, the file cut short, or the append refused and
// its check finding damage) is not written into for the rest of the run; the append that finds
// it says so once, naming the file.
bool NaploIras(engine::Recordset* naplo, const QString& tevekenyseg, bool jogSzinttel,
               const QString& ablakNev = QString(), const QString& cimkeSzo = QString());

// The same row written into the log of the file naploFajl through db's connection, with bound
// values and the file attached by path (never spelled into the statement): it joins the
// transaction in progress there, so that the log row and the change it records are saved
// together or not at all. The rights level goes in as a number (0 when it is empty). Throws
// engine::DbError, also without writing for a damaged log file, as above.
void NaploIras(engine::Database& db, const QString& naploFajl, const QString& tevekenyseg, bool jogSzinttel,
               const QString& ablakNev = QString(), const QString& cimkeSzo = QString());

} // namespace Module1
