#pragma once
// The customer table's writes that are more than one row's save: the blank first row of an empty
// table, a new customer with a free identifier, and the renumbering of the identifiers. Each is
// one short all-or-nothing operation; the windows only call them and show the outcome.

#include "Database.h"
#include "ListaNyomtatas.h"

#include <vector>

namespace partners {

// The customers' twelve list columns in table order, as the customer grids show them.
std::vector<QString> cimzettOszlopok();
// A customer's six cells on the printed list: name, postal code, country, town, street, and
// telephone " / " fax.
ListaSor cimzettSor(const engine::Recordset& rs);

namespace CimzettKonyv {

// An empty table gets one row with identifier 1 and nothing else set. Checked and added under
// the write lock, so that two workstations opening on an empty table add one row between them.
// True when the row was added.
bool ElsoRekord(engine::Database& kitarol);
// Appends a new customer: identifier one above the highest stored one (1 for a table without
// identifiers), the name the empty text, every other field unset. The identifier is taken and
// the row appended under the write lock, so that it is unique whatever order a window shows and
// whatever another workstation adds meanwhile. Returns the identifier.
qint64 UjCimzett(engine::Database& kitarol);
// Numbers the rows 1, 2, 3, ... in the order given (row ids). All or nothing: a row another
// workstation holds throws DbError(Locked) and no identifier changes.
void Atszamozas(engine::Database& kitarol, const std::vector<qint64>& sorrend);

} // namespace CimzettKonyv

} // namespace partners
