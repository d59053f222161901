#pragma once
// Whether a file can serve as one of the warehouse's database files, asked before the program
// writes anything into it: a foreign, empty or read-only file is named with its cause rather
// than met later as a missing table.

#include <QString>

namespace data {

// Why the file at path cannot be used as the warehouse file fileName ("vixrakt.kmx"): a Hungarian
// sentence that names the file; empty when it can. Reads only; the file is left as it is.
QString warehouseFileProblem(const QString& path, const QString& fileName);

} // namespace data
