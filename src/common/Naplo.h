#pragma once
// The activity log ("Napló"): one row per recorded user action, appended by the writing
// windows through their own log recordset; never read, changed or trimmed by the program.

#include "Recordset.h"

#include <QString>

namespace Module1 {

// Appends one row to the log: user code and name, today, the time of day, the action, the
// working folder, the rights level (when asked), and the window name with its tag (when
// given). Returns whether the row was saved; a failed row is dropped without a word.
bool NaploIras(engine::Recordset* naplo, const QString& tevekenyseg, bool jogSzinttel,
               const QString& ablakNev = QString(), const QString& cimkeSzo = QString());

} // namespace Module1
