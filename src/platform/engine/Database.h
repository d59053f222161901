#pragma once
// A database file of the warehouse, opened shared and writable, with the statements of the
// original engine's dialect, table definitions and attached (linked) tables.
//
// One connection per file per process: every window that opens "betarol.mdb" works on the
// same Database, so what one window saves the others read at once. Writes run in short
// BEGIN IMMEDIATE transactions with a bounded busy wait; the journal is the rollback journal,
// because the files live in a folder that several workstations share over a network.

#include "Errors.h"
#include "Value.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace engine {

class Recordset;
class LockFile;
class Connection;
namespace test_access {
struct Access;
}

enum class FieldType { Text, Memo, Byte, Integer, Long, Single, Double, Currency, DateTime, YesNo, Counter };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;              // text width in characters; 0 means 255 for Text
    Value defaultValue;        // empty: no default
    bool defaultToday = false; // the column is filled with the current date when an insert leaves it out

    bool isText() const { return type == FieldType::Text || type == FieldType::Memo; }
    bool isNumeric() const;
    int maxLength() const;     // 0 when unlimited
};

struct TableInfo {
    QString name;
    QString sourceTableName;   // empty for a table of the file itself
    QString connect;           // ";DATABASE=" + path, for an attached table
    std::vector<FieldDef> fields;
    bool isLink() const { return !sourceTableName.isEmpty(); }
    int fieldIndex(const QString& name) const; // letter case ignored; -1 when missing
};

using Params = std::vector<Value>;

// Streamed: a read-only snapshot whose rows are read a screenful at a time, as they are asked
// for (a grouped summary shows its first rows without computing the rest). Each page is a
// statement of its own that goes on after the last row read, by that row's key (the order's
// terms, then the rest of the grouping or the row id); a statement whose order no key continues
// is read whole (StreamPager.h).
enum class OpenMode { Dynaset, Snapshot, Streamed };

class Database : public std::enable_shared_from_this<Database> {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing file: a bare name is looked up in the working folder, a path as it is;
    // the file name is matched regardless of letter case. Throws DbError(NotFound/Io).
    static std::shared_ptr<Database> open(const QString& nameOrPath);
    // A connection of its own, not shared with the rest of the process: another workstation,
    // as far as locks are concerned. For tests and tools.
    static std::shared_ptr<Database> openIsolated(const QString& nameOrPath);
    // Creates a new, empty database file (fails when it exists).
    static std::shared_ptr<Database> create(const QString& path);
    // Absolute path of a database name; an existing file spelled in another letter case is
    // found. Returns the path as given (made absolute) when no file matches.
    static QString resolvePath(const QString& nameOrPath);
    // True when some connection (of this or another process) has the file open.
    static bool isFileInUse(const QString& path);
    // Removes the super-journals in a folder that a change over several files, killed while it
    // committed, left behind and that no journal of an unfinished transaction still names; one
    // private to another account is made readable while a journal names it. A super-journal of
    // a commit that may still be running (another connection holds the write lock of one of
    // its files) is left to that commit. Returns the names of the files removed. (SuperJournals.cpp)
    static QStringList removeStaleSuperJournals(const QString& folder);

    const QString& path() const { return path_; }
    QString fileName() const;

    // --- statements in the original engine's dialect -------------------------------------
    // Values always go in as parameters: `?` placeholders (or @names) bound in order.
    int execute(const QString& sql, const Params& params = {});
    Value scalar(const QString& sql, const Params& params = {});
    // A table name or a statement. Single-table selects are updatable dynasets; anything
    // else (joins, grouping, expressions) gives a read-only snapshot.
    std::unique_ptr<Recordset> openRecordset(const QString& source, const Params& params = {},
                                             OpenMode mode = OpenMode::Dynaset);

    // Runs f in one BEGIN IMMEDIATE transaction; commits when f returns, rolls back when it
    // throws. Nested calls join the outer transaction.
    void transaction(const std::function<void()>& f);
    bool inTransaction() const;

    // --- table definitions ------------------------------------------------------------------
    std::vector<TableInfo> tableDefs();                 // tables of the file and attached tables
    std::optional<TableInfo> tableDef(const QString& name);
    bool hasTable(const QString& name) { return tableDef(name).has_value(); }
    qint64 recordCount(const QString& table);
    void createTable(const QString& name, const std::vector<FieldDef>& fields);
    // A (never unique) index on columns of a table of the file.
    void createIndex(const QString& name, const QString& table, const QStringList& columns);
    // An attached table: a definition that reads sourceTable of the file named in connect
    // (";DATABASE=" + path). The source is checked first: a missing file or table throws and
    // leaves every definition as it was. With replace, an attached table of that name is
    // swapped for the new one in the same step (a table of the file itself never is); one the
    // file already holds exactly so is left unwritten. A definition is written only into a file
    // that a read-only look at every page finds whole (looked at again only after another
    // connection changed the file); a file found damaged is not written: the definition then
    // holds for this process alone, and DbError names the damaged file.
    void createLink(const QString& name, const QString& sourceTable, const QString& connect, bool replace = false);
    void deleteTableDef(const QString& name);           // a table or an attached table

    // Schema name under which the file at path is attached to this connection.
    QString attach(const QString& path);
    // Runs a statement whose table names are those of the file at filePath, attached to this
    // connection, so that it joins this connection's transaction (two files' changes saved
    // together) without the file's path in the statement's text. Attach the file before a
    // transaction that encloses the statement.
    int executeIn(const QString& filePath, const QString& sql, const Params& params = {});
    // Copies the rows of sourceTable of the file at sourcePath into table of this file in one
    // statement, over (source column, target column) pairs. Rows the target refuses (a duplicate
    // key, a value that does not fit) are left out one by one, as the original engine's statement
    // without its fail-on-error option did. Returns the number of rows copied. Attach the source
    // before a transaction that encloses the copy. A long copy calls `meanwhile` now and then
    // while it runs (a window lets the desktop's events through); it must not use this database.
    qint64 copyRows(const QString& sourcePath, const QString& sourceTable, const QString& table,
                    const std::vector<std::pair<QString, QString>>& columns, const std::function<void()>& meanwhile = {});
    // Gives back the file's pages this connection keeps in memory (a window that read them has
    // closed); they are read again from the file when next needed.
    void releaseMemory();

    // Row locks of this file (or of a file whose tables this connection reaches through an
    // attached table), shared by every recordset of this connection.
    LockFile& locks();
    LockFile& locksFor(const QString& filePath);

private:
    friend class Recordset;
    friend class MultiFileTransaction;
    friend struct test_access::Access;
    sqlite3* handle() const;
    Connection& connection() const { return *conn_; }
    Database(const QString& path, bool isolated, bool create);
    QString path_;
    std::unique_ptr<Connection> conn_;
    qint64 wholeAtVersion_ = -1;   // the file's data version when a look before a link write found it whole
    std::vector<std::pair<QString, std::unique_ptr<LockFile>>> locks_;
};

// A change that touches several files and must commit all together or not at all: the
// statements run on one connection that has the other files attached, inside one
// BEGIN IMMEDIATE transaction. Nothing is written unless commit() is reached.
//
// The connection is kept for the next change over the same databases (the same ones, in the same
// order), with its files attached, its tables' names read and its statements prepared: while a
// change holds the files' write lock, which every other writer waits for, it runs its own
// statements, not the reading of two files' schemas. It is handed to one change at a time (a
// change over the same databases begun while one is open gets a connection of its own, as
// before), and only with no transaction and no lock of a file left; it closes with any of its
// databases. Between two changes it holds no lock of a file: it reads what others committed
// meanwhile, schema changes included, and a file renamed over or removed under it is refused, as
// on every connection of the database, until the databases are opened anew.
class MultiFileTransaction {
public:
    explicit MultiFileTransaction(const std::vector<std::shared_ptr<Database>>& dbs);
    ~MultiFileTransaction();   // rolls back when commit() was not reached
    // Runs a statement whose table names refer to db's tables.
    int execute(const Database& db, const QString& sql, const Params& params = {});
    Value scalar(const Database& db, const QString& sql, const Params& params = {});
    // Takes the row lock that a recordset's edit would take; throws DbError(Locked) when
    // another user holds it. Released when the transaction ends.
    void lockRow(const Database& db, const QString& table, qint64 rowid);
    // Throws DbError(Locked) when another user holds any of the rows, as lockRow would, but takes
    // no lock: for a change of many rows, which the write lock of this transaction already keeps
    // every other save away from until it ends.
    void requireRowsFree(const Database& db, const QString& table, const std::vector<qint64>& rowids);
    void commit();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace engine
