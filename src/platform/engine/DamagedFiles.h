#pragma once
// Database files that SQLite finds damaged while the program runs.
//
// A damaged page is met by the statement that reads it, long after the file opened cleanly. The
// engine then looks at the files of the connection (read-only, beside it) to tell which one is
// damaged, names it in its message, and remembers it for the rest of the run: from then on no
// connection of this process opens a journal for that file, which SQLite does before it writes
// anything into it, so a change into it (and the roll-back of a journal found beside it) is
// refused, with that message, before anything is written. Reads go on, so that a window still
// shows what it can, and so do the changes of the other files, also on a connection that has the
// damaged file attached. Until a file is found damaged, the only cost on the way of a change is
// one flag read.

#include <QString>
#include <functional>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// A database file opened read-only by SQLite alone, without the engine's own opening, which
// sets the journal mode and so would change another program's file. Nothing is written into it.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Runs a statement to its end, each row handed to row; SQLite's primary result code. After a
    // failure (the opening's included) nothing more runs and the first failure is kept.
    int run(const char* sql, const std::function<void(sqlite3_stmt*)>& row = {});
    static QString text(sqlite3_stmt* st);

    // SQLite's quick check of every page; a check that finds damage gives SQLITE_CORRUPT.
    int quickCheck();

    // Why the file is shorter than the pages it holds (its header's count, or a last page cut
    // off inside): SQLite reads the missing end as zeros, and a write would make them part of the
    // file. Empty when it is not, or when SQLite cannot tell.
    QString cutShort();

private:
    QString path_;
    sqlite3* db_ = nullptr;
    int rc_ = 0;
};

// Whether a result code of SQLite says that a file is damaged or no database.
bool damagedCode(int rc);

// Why the database file at path is damaged, as SQLite finds it reading it: refused as damaged or
// as no database reading its schema, cut short (shorter than the pages it holds: SQLite reads the
// missing end as zeros, and a write would make them part of the file), or refused as damaged
// reading every row of table (when one is named) or, with everyPage, every page (its quick
// check). A Hungarian sentence naming the file; empty when SQLite finds nothing wrong or cannot
// tell (a missing file, one another workstation holds locked). Reads only.
QString damageOf(const QString& path, const QString& table = {}, bool everyPage = false);

// Why the database file at path is damaged (a sentence naming its path, as damageOf gives it),
// when it was found damaged in this run, or else, with look, when the look above finds it damaged
// now (every page read); the file is then remembered as damaged for the run. Empty when neither.
QString damageFound(const QString& path, bool look);

// The message of a damaged file: its name, that the program writes nothing into it, and why.
QString damagedFileText(const QString& path, const QString& cause);

// The message of a damaged file among the files of a connection (its own and the attached
// ones), naming the file: one found damaged earlier in this run, or else, with look, the first
// one the look above finds damaged now (every page read), which is then remembered. Empty when
// none is.
QString damagedFileMessage(sqlite3* db, bool look);

// Whether the database file at path (as SQLite names it) must not be written: it was found
// damaged in this run and is still the file at that path. A flag read while no file was.
bool writeRefusedAsDamaged(const char* path);

} // namespace engine
