#pragma once
// The type-ahead searches of the receipt windows: the typed text is a prefix of the field,
// matched literally (a typed * or ? is no wildcard), letter case ignored, Hungarian letters too.

#include "Recordset.h"

#include <QString>

namespace receipts {

// Makes the first row, in the recordset's own order, whose field begins with text current.
// False, and the recordset stays where it was, when no row matches.
bool findPrefix(engine::Recordset& rs, const QString& field, const QString& text);

} // namespace receipts
