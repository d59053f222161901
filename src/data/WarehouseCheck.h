#pragma once
// Whether a file can serve as one of the warehouse's database files, asked before the program
// writes anything into it: a foreign, empty or read-only file is named with its cause rather
// than met later as a missing table.

#include <QString>
#include <QStringList>

namespace data {

// The database files of the warehouse that a start checks before it writes anything, the main
// database first.
QStringList startUpFiles();

// Whether a workstation stopped in the middle of a change on the files of the folder: a journal
// with content or a super-journal is left in it. Only then is the quick check of every page worth
// its time at start-up (about two seconds on a large warehouse).
bool leftMidChange(const QString& folder);

// Why the file at path cannot be used as the warehouse file fileName ("vixrakt.kmx"): a Hungarian
// sentence that names the file and the cause (missing, empty, foreign, read-only, cut short,
// damaged); empty when it can. With quickCheck every page of the file is read (SQLite's quick
// check), otherwise its header, schema and length only. Reads only; the file is left as it is,
// and so are the locks that connections of this process hold on it.
QString warehouseFileProblem(const QString& path, const QString& fileName, bool quickCheck = true);

// Why the database file at path is damaged, as SQLite finds it reading it: refused as damaged or
// as no database reading its schema, cut short (shorter than the pages it holds: SQLite reads the
// missing end as zeros, and a write would make them part of the file), or refused as damaged
// reading every row of table (when one is named) or, with everyPage, every page (its quick
// check). A Hungarian sentence naming the file; empty when SQLite finds nothing wrong or cannot
// tell (a missing file, one another workstation holds locked). Reads only.
QString damageOf(const QString& path, const QString& table = {}, bool everyPage = false);

// Why the database file at path was found damaged in this run, as damageOf says it: a statement
// met a damaged page of it, or the look at every page before its attached tables were re-pointed
// found one. Empty when it was not.
QString foundDamaged(const QString& path);

} // namespace data
