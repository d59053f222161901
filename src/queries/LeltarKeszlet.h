#pragma once
// The inventory count's changes of LELTAR in the main database: the day's snapshot of the book
// stock, taken once even when several workstations ask for it at the same moment, and the
// write-back of one line's counted stock.

#include "Database.h"
#include "Recordset.h"

#include <QDate>

namespace queries {

// The number of snapshot lines of a day.
qint64 LeltarSorokSzama(engine::Database& vixrakt, const QDate& nap);

// Whether a day has its snapshot: its first line tells, the day's lines are not counted.
bool VanLeltar(engine::Database& vixrakt, const QDate& nap);

// Takes today's snapshot when today has none: one line per description, unit and VAT rate of
// the receipt lines, the mean receipt price, and the received quantity less the issued quantity
// of the same description, unit and VAT rate (a Null unit or VAT rate matches a Null); the
// counted stock equals the book stock, the differences are 0. The check and the insert run in
// one write transaction, so a second workstation that asks at the same moment waits, finds the
// snapshot and adds nothing, and never resets counts entered meanwhile. Returns the number of
// lines inserted (0 when the day had its snapshot). Throws engine::DbError.
int LeltarFelvetel(engine::Database& vixrakt);

// The counted stock and the differences of one line, as the line window computed them.
struct LeltarSzamlalas {
    double ValosKeszlet = 0;
    double Elteres = 0;
    double ElteresErteke = 0;
    double ElteresAFA = 0;
};

// Writes the counted stock and the differences into the line of that bookmark (the line the
// line window was opened for, wherever the list stands now). Throws engine::DbError, NotFound
// when the line is gone, a lasting refusal for a counted stock the line window refuses (below
// zero or beyond an amount's range).
void LeltarVisszairas(engine::Database& vixrakt, const engine::Bookmark& sor, const LeltarSzamlalas& ertekek);

} // namespace queries
