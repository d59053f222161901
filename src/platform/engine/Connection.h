#pragma once
// One SQLite connection with everything the warehouse files need on it: the Hungarian
// collation, the original engine's `like` and functions, attached files, the translation of
// statements from the original dialect, prepared statements kept for reuse, and short
// BEGIN IMMEDIATE transactions.

#include "Database.h"
#include "WriteTurn.h"

#include <QHash>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <sqlite3.h>

namespace engine {

class WarehouseUse;
class DatabaseFileUse;

// The file's pages a connection keeps in memory between statements, in KiB. SQLite keeps them
// while no other workstation changes the file, so that a window summing the same lines again at
// its next activation reads them from memory, not from the file (on a shared drive, the network).
constexpr int kPageCacheKiB = 32768;

// Storage of values in the files: yes/no as -1/0, dates as ISO texts, Null for Null and
// for the empty value.
void bindValue(sqlite3_stmt* st, int index, const Value& v);
void bindParams(sqlite3_stmt* st, const Params& params);
// A column of a result row as a value of the field's type (or of its own storage class
// when the column has no declared type).
Value columnValue(sqlite3_stmt* st, int col, FieldType type, bool typed);
// Field type and size from a declared column type ("VARCHAR(50)", "DOUBLE", "BIT", ...).
bool fieldTypeFromDecl(const QString& decl, FieldType& type, int& size);
QString declForField(const FieldDef& f);

// The Hungarian collation HU, the original engine's `like` and its functions, on a connection.
void registerFunctions(sqlite3* db);

// Throws the DbError that an SQLite result code stands for.
[[noreturn]] void throwSqlite(sqlite3* db, int rc, const QString& context = {});

class Connection {
public:
    Connection(const QString& path, bool create);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* db() const { return db_; }
    const QString& path() const { return path_; }
    const QString& canonicalFilePath();   // the path with links resolved, found once

    // A prepared statement of SQLite text, kept for reuse; reset and unbound when handed out.
    sqlite3_stmt* prepare(const QString& sqliteSql);
    // The same, for a caller that keeps the statement: prepared again only after the cache
    // was emptied (generation changed).
    sqlite3_stmt* prepareCached(const QString& sqliteSql, sqlite3_stmt*& cached, int& generation);
    // Runs SQLite text to completion; returns the number of changed rows.
    int exec(const QString& sqliteSql, const Params& params = {});
    int execPrepared(sqlite3_stmt* st, const Params& params);
    void execPlain(const char* sql);

    // The original dialect for this connection; unqualified table names refer to `schema`.
    // A statement translated before is taken again while the schemas it names are at the
    // versions it was translated against (asked once per statement, as a fresh translation would).
    QString translate(const QString& jetSql, const QString& schema = QStringLiteral("main"));
    // A statement the engine rewrote after looking at its plan, made by `make` once and kept
    // while no schema of this connection changed.
    QString rewritten(const QString& sqliteSql, const std::function<QString()>& make);
    // The schema under which a file is attached ("main" for this connection's own file).
    QString attach(const QString& path);
    // Resolves a table name (an attached table included) to SQLite text, with its exact name.
    struct TableRef {
        QString schema;
        QString name;         // exact spelling in its file
        QString filePath;     // the file that holds the rows
        QString sql() const;  // schema-qualified, quoted
    };
    std::optional<TableRef> resolveTable(const QString& name, const QString& schema = QStringLiteral("main"));
    // Whether a table of that name was in this file when its schema was last read (no look now).
    bool isKnownLocalTable(const QString& name) const;
    // Column definitions of a table in a schema, in table order.
    // Without checkSchema, as the last look at the schema (resolveTable just now) found them.
    std::vector<FieldDef> columns(const QString& schema, const QString& table, bool checkSchema = true);
    // Every column of a table, quoted and comma-separated in table order, as the last look at
    // the schema found them: the select list of a recordset over the whole row.
    QString selectList(const QString& schema, const QString& table);
    QStringList localTables(const QString& schema = QStringLiteral("main"));
    void schemaChanged();

    // Reads of one opening under one lock of the file: a deferred transaction, begun only where
    // none is open, so that the look at the schema that tells whether a statement still reads as
    // translated and the statement's first rows take the file's lock once, not once each. A file
    // attached meanwhile ends the read and begins another, as attaching needs. Nothing is written
    // in it.
    class ReadScope {
    public:
        explicit ReadScope(Connection& c);
        ~ReadScope();   // a read ended by an error
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;
        void end();
    private:
        Connection& c_;
        bool own_ = false;
    };

    // The looks at the schemas of a transaction that holds a lock of every file of the connection
    // (BEGIN IMMEDIATE: the write lock of each file it may write, the read lock of the others). No
    // other connection changes a schema while it lasts, so each schema's version is asked once
    // for the whole transaction, not once a statement; a statement of its own that changes a
    // schema is followed by schemaChanged(), which has the versions asked again. Begun after the
    // transaction's BEGIN, ended before its end.
    class TransactionLooks {
    public:
        explicit TransactionLooks(Connection& c);
        ~TransactionLooks();
        TransactionLooks(const TransactionLooks&) = delete;
        TransactionLooks& operator=(const TransactionLooks&) = delete;
    private:
        Connection& c_;
        QStringList checked_;
        bool own_ = false;
    };

    // The moments a statement of this connection gives (Moments.h): while the window layer has
    // one, this connection's statement is still running and no other may run on it.
    bool givingMoment() const { return inMoment_; }
    // Calls meanwhile instead of giving the window layer its moments while the scope lasts (a
    // copy that reports to its own caller).
    class Meanwhile {
    public:
        Meanwhile(Connection& c, const std::function<void()>& meanwhile);
        ~Meanwhile();
        Meanwhile(const Meanwhile&) = delete;
        Meanwhile& operator=(const Meanwhile&) = delete;
    private:
        Connection& c_;
        const std::function<void()>* before_;
    };

    // Transactions: BEGIN IMMEDIATE at the outermost level.
    void begin();
    void commit();
    void rollback();
    int depth() const { return depth_; }
    // Runs once the outermost transaction has ended, committed or rolled back, before its turn in
    // the writers' queue is let go: what the transaction held beside the file's lock (its rows)
    // goes first, so that the writer whose turn comes next never finds it held.
    void atEnd(std::function<void()> f) { atEnd_ = std::move(f); }

    // Attached-table definitions of this file (stored in the file, overridden by the ones this
    // process made itself).
    struct Link { QString name, sourceTable, connect; };
    std::vector<Link> links();
    std::optional<Link> link(const QString& name);
    static QString pathFromConnect(const QString& connect);

private:
    // The files of the connection, canonical: all of them, or those it may write.
    QStringList files(bool writable);
    // Whether the connection holds no read or write lock of any of its files.
    bool holdsNoLock() const;
    static int busy(void* self, int count);
    static int progress(void* self);
    // Refuses a statement asked for while this connection's running statement gives a moment.
    void requireNoStatementRunning() const;
    const std::function<void()>* meanwhile_ = nullptr;
    bool inMoment_ = false;
    std::chrono::steady_clock::time_point busySince_, busyFirst_;
    QString attaching_;   // the file being attached, while its schema is read
    void refreshNames(const QString& schema);
    void clearTranslations();
    // Takes the shared hold of the folder of a file this connection opens or attaches, so that
    // no maintenance run replaces the file under it.
    void useWarehouseOf(const QString& filePath);
    std::vector<std::unique_ptr<WarehouseUse>> warehouses_;
    QStringList warehouseFolders_;
    // The use of each file the connection opened or attached, held on the file (WarehouseLock.h).
    std::vector<std::unique_ptr<DatabaseFileUse>> fileUses_;
    // This connection's place in the queue of each file's writers (WriteTurn.h).
    WriteTurn turn_;
    std::function<void()> atEnd_;
    void ended();
    sqlite3* db_ = nullptr;
    QString path_;
    QString canonical_;
    QHash<QString, sqlite3_stmt*> stmts_;
    QHash<QString, QString> attached_;          // canonical path → schema
    int depth_ = 0;
    bool inReadScope_ = false;
    int generation_ = 0;
    struct SchemaNames {
        int version = -1;
        QStringList tables;
        QHash<QString, QString> tableByFold;    // folded table name → exact name
        QHash<QString, QString> selectLists;    // folded table name → quoted column list
        QHash<QString, QString> exact;          // folded name → exact name (tables and columns)
        QHash<QString, std::vector<FieldDef>> cols; // folded table → columns
    };
    QHash<QString, SchemaNames> names_;         // schema → names
    // The schema version is asked on every open: its statement is kept per schema.
    struct VersionStmt {
        QString sql;
        sqlite3_stmt* st = nullptr;
        int generation = -1;
    };
    QHash<QString, VersionStmt> versionStmts_;
    // While one statement is translated, each schema's version is asked once, not once a name.
    QStringList* checkedNow_ = nullptr;
    struct Translation {
        QString sql;
        std::vector<std::pair<QString, int>> versions;   // schema → version it was translated against
    };
    QHash<QString, Translation> translations_;   // schema, NUL, statement → translation
    QHash<QString, QString> rewrites_;           // translated statement → the one run
};

// A file or folder that must not be written: not writable by this account, or marked read-only
// for everybody, which an administrator's account would otherwise write through.
bool readOnlyByMode(const QString& path);

QString foldName(const QString& name);
QString canonicalPath(const QString& path);

} // namespace engine
