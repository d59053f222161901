#pragma once
// A database file of the working folder that SQLite finds damaged when a window reads or writes
// it: the window says so, naming the file, and writes nothing more into it. Whether a file is
// damaged is decided by what SQLite gives reading it (a damaged page, no database, a file cut
// short), never by a check of every page at start.

#include <QString>

namespace Module1 {

// Tells the person that the database file is damaged and the program writes nothing into it:
// its name, then the cause, a sentence that names its path.
void SerultFajlUzenet(const QString& fajlNev, const QString& ok);

// Whether the window's database file (a name of the working folder) is damaged as SQLite finds
// it reading the file's schema, its length and every row of tabla: when it is, the person is
// told as above and the window must not open the file.
bool SerultAdatbazis(const QString& fajlNev, const QString& tabla);

} // namespace Module1
