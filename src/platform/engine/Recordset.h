#pragma once
// A recordset over a table or a statement, with the navigation, editing and finding that
// the windows were written against.
//
// An updatable recordset is a keyset: the row ids in the recordset's order are read when it
// opens, the rows themselves when they are looked at. Opening a table of 100,000 rows and
// moving to its last row therefore reads 100,000 ids and one row. Rows that others add
// appear at the next requery; changes others save appear when a row is read again (refresh).

#include "Database.h"
#include "JetSql.h"

#include <QString>
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

struct sqlite3_stmt;

namespace engine {

class StreamPager;

enum class Compare { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Like, IsNull, IsNotNull };

// One condition on one field. A Like value keeps the meaning of `*` (any run of characters)
// and `?` (one character); every other character stands for itself, letter case ignored.
struct Criterion {
    QString field;
    Compare op = Compare::Equal;
    Value value;
};
using Criteria = std::vector<Criterion>;   // all must hold

struct Bookmark {
    QString table;      // file and table the row belongs to
    qint64 rowid = 0;
    bool valid() const { return !table.isEmpty(); }
    bool operator==(const Bookmark&) const = default;
};

enum class EditMode { None, Edit, Add };

class Recordset {
public:
    // Told about moves and re-reads, so that bound controls and grids can follow.
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void recordsetWillMove(Recordset&) {}   // bound controls write their changes
        virtual void recordsetMoved(Recordset&) {}      // bound controls show the new row
        virtual void recordsetReset(Recordset&) {}      // requery, sort, rows added or deleted
        virtual void recordsetRowChanged(Recordset&, int /*row*/) {}
        virtual void recordsetWillUpdate(Recordset&) {}    // bound controls put their changes in the buffer
        virtual void recordsetRenumbered(Recordset&) {}    // a pending count was taken: the last rows took their places
    };

    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    Database& database() const { return *db_; }
    const QString& source() const { return source_; }
    bool updatable() const { return keyset_; }
    QString tableName() const { return table_; }  // the table of an updatable recordset

    // --- fields ------------------------------------------------------------------------
    int fieldCount() const { return int(fields_.size()); }
    const FieldDef& field(int i) const { return fields_.at(size_t(i)); }
    const std::vector<FieldDef>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const;     // letter case ignored; -1 when missing

    // --- position ----------------------------------------------------------------------
    // A large sorted set counts its rows only when first asked: the first rows are known from
    // its opening, and moving among them, reading them or asking bof/eof counts nothing.
    int recordCount() const;
    bool recordCountKnown() const;                 // recordCount() would count nothing
    // min(recordCount(), n), counting no further than n rows: what a grid that shows the rows
    // as they are scrolled to asks.
    int rowsAtLeast(int n) const;
    OpenMode openMode() const { return openMode_; }
    int absolutePosition() const;                  // -1 at BOF or EOF
    // Moving to the last row of a large set that has not counted its rows counts nothing: its last
    // rows are read from its end and numbered from a provisional count (the highest row id at
    // opening, which no count exceeds: a table whose rows were never deleted is numbered exactly)
    // while the count is pending. A grid shows them so at once and asks for the count after it
    // has painted them (settleCount()); anything that needs a real position takes the count
    // first: the current row's absolutePosition(), the number of rows, a find, a row away from
    // both ends. Taking it moves the last rows to their places, which observers are told.
    bool countPending() const { return lazyTail_; }
    int provisionalCount() const;                  // while pending: the rows numbered so far
    bool rowPlaced(int row) const;                 // readable without the count (always, unless pending)
    int shownPosition() const;                     // the current row's number as a grid shows it
    void settleCount();
    // The pending count as work that any thread can do on a connection of its own, so that a
    // window waits for it no more than it waits for the paint; not valid where only this
    // connection can count the rows (an attached table, a filter, a change not yet committed).
    struct CountTask {
        QString file;
        QString sql;
        qint64 bound = 0;
        quint64 keyset = 0;
        bool valid() const { return !sql.isEmpty(); }
    };
    CountTask countTask() const;
    static int runCountTask(const CountTask& task);   // -1 when it could not count
    // Takes the count a task made, when the set still waits for it.
    void takeCount(const CountTask& task, int count);
    void setAbsolutePosition(int row);
    bool bof() const { return pos_ < 0 || !inSet(0); }
    bool eof() const { return !inSet(std::max(pos_, 0)); }
    bool hasCurrent() const { return !bof() && !eof() && !currentDeleted_; }
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    Bookmark bookmark() const;                     // throws NoCurrentRecord
    void setBookmark(const Bookmark& b);           // throws NotFound for a row not in the set
    Bookmark lastModified() const { return lastModified_; }

    // --- values ------------------------------------------------------------------------
    // The current row, or the edit buffer while editing or adding.
    Value value(int field) const;
    Value value(const QString& field) const;
    void setValue(int field, const Value& v);      // only while editing or adding
    void setValue(const QString& field, const Value& v);
    bool isChanged(int field) const;
    // Any row by position, without moving: what grids read.
    Value valueAt(int row, int field) const;
    bool isDeletedAt(int row) const;

    // --- editing -----------------------------------------------------------------------
    EditMode editMode() const { return mode_; }
    void addNew();
    void edit();             // takes the row lock; throws Locked when another user holds it
    void update();           // writes only the changed fields; throws CannotSave/Locked/FieldTooSmall
    void cancelUpdate();
    void deleteCurrent();    // the row stays current but deleted until the next move

    // --- finding -----------------------------------------------------------------------
    bool findFirst(const Criteria& c);
    bool findLast(const Criteria& c);
    bool findNext(const Criteria& c);
    bool findPrevious(const Criteria& c);
    bool noMatch() const { return noMatch_; }
    // Positions of every matching row, in recordset order.
    std::vector<int> matchingRows(const Criteria& c) const;
    // Position of the first matching row at or after start (forward) or at or before it
    // (backward), without moving; -1 when there is none. The database answers it from the
    // start row on, in the recordset's own order, so that a find never reads the whole set.
    int matchFrom(const Criteria& c, int start, bool forward) const;

    // --- re-reading --------------------------------------------------------------------
    void requery();                                          // same source, same sort
    void requery(const QString& source, const Params& params = {});
    void refresh();                                          // forget cached rows
    // Re-opens the same rows ordered by the field (a second call may reverse it).
    void sortBy(const QString& field, bool descending = false);
    // Re-opens ordered by a list of the original dialect ("Sorszám, Azonosító DESC").
    void setSort(const QString& orderBy);
    void close();
    bool isOpen() const { return open_; }

    void addObserver(Observer* o);
    void removeObserver(Observer* o);

private:
    friend class Database;
    Recordset(std::shared_ptr<Database> db, const QString& source, const Params& params, OpenMode mode);

    struct Row {
        std::vector<Value> values;
        bool deleted = false;
    };
    void load();
    void loadParsed(const std::optional<jet::SimpleSelect>& simple, const QString& bare);
    void reloadKeyset();
    const Row& rowAt(int row, bool withFollowing = false) const;
    // Whether the connection may read now: not while a statement of its own gives the windows a
    // moment, where a paint shows only the rows read before (at hand), the others as empty.
    bool readableNow() const;
    bool atHand(int row) const;
    Row fetchRow(qint64 rowid) const;
    void fetchRows(int row, qint64 rowid, bool withFollowing) const;
    Row rowFrom(sqlite3_stmt* st, int firstColumn) const;
    bool loadHead(int row) const;
    bool placeTail() const;
    std::vector<qint64> edgeIds(const QString& order) const;
    void settle() const { if (lazyTail_) countDeferred(); }
    qint64 knownIdAt(int row) const;
    void requireCurrent() const;
    void notifyWillMove();
    void notifyMoved();
    void notifyReset();
    void moveTo(int row);
    QString qualifiedTable() const;
    QString whereSql(const Criteria& c, Params& out) const;
    bool findFrom(const Criteria& c, int start, int step);
    int seekMatch(const Criteria& c, int start, bool forward) const;
    int positionOf(qint64 rowid) const;      // -1 when the row is not in the keyset
    bool inSet(int row) const;               // a row of the set, counted only when beyond the known rows
    void countDeferred() const;
    void counted(int n, qint64 lastId) const;
    void keysetChanged() const;
    bool snapshotMatches(int row, const Criteria& c) const;
    QString lockKeyTable() const;
    struct WriteKey {
        bool add = false;
        std::array<quint64, 4> bits{};
        bool operator<(const WriteKey& o) const { return add != o.add ? add < o.add : bits < o.bits; }
    };
    struct WriteStmt {
        QString sql;
        sqlite3_stmt* st = nullptr;
        int generation = -1;
    };
    WriteStmt& writeStmt(const WriteKey& key);
    int runWrite(WriteStmt& w, const Params& values);
    void releaseLock();

    std::shared_ptr<Database> db_;
    QString source_;
    Params params_;
    OpenMode openMode_;
    bool open_ = false;
    bool keyset_ = false;

    // Updatable recordsets: the table, select list, filter and order of the source.
    QString table_;           // exact name of the table (or attached table) in this file
    QString schema_;          // schema of the table on the connection ("main" or an attachment)
    QString lockFilePath_;    // the file that really holds the rows (the link's source)
    QString bookmarkTable_;
    QString selectList_;      // SQLite text
    QString where_;           // SQLite text, with `?` bound from params_
    QString orderBy_;         // SQLite text
    QString sortOrder_;       // a sort asked for after opening: kept through requery()
    QString snapshotSort_;    // the same for a snapshot, in the original dialect
    std::vector<QString> columnNames_;  // table column of each field
    // The keyset, read lazily: opening reads the first rows and notes the highest row id, the
    // last rows are read from the end, and the ids are read only when a row away from both ends
    // is asked for, so that opening a large table and showing its first or last rows reads those
    // rows, not the set.
    mutable std::vector<qint64> ids_;
    mutable bool idsLoaded_ = true;
    mutable int lazyBase_ = 0;                // rows of the set at opening (once counted)
    qint64 lazyMax_ = 0;                      // the highest row id of the set at opening
    // A sorted set of more than its first rows leaves lazyBase_ uncounted until asked; meanwhile
    // lazyAtLeast_ is the number of rows it is known to hold at least.
    mutable bool lazyCounted_ = true;
    mutable int lazyAtLeast_ = 0;
    mutable std::map<int, qint64> lazyKnown_; // positions known without the whole keyset
    mutable std::vector<qint64> lazyAdded_;   // rows this recordset added meanwhile
    // While the count is pending lazyBase_ is the provisional count, and the positions from
    // lazyTailFrom_ on are numbered from it.
    mutable bool lazyTail_ = false;
    mutable int lazyTailFrom_ = 0;
    quint64 keysetGeneration_ = 0;   // a keyset read again is another keyset
    qint64 idAt(int row) const;
    void loadIds() const;
    void loadEdge(int row) const;
    QString keysetOrder() const;   // the set's order, ties by row id
    QString filterAnd() const;
    // Row id → position, built once per keyset when a find or a bookmark needs it; a keyset in
    // row id order is searched by halves instead.
    mutable std::unordered_map<qint64, int> positions_;
    mutable bool positionsBuilt_ = false;
    mutable bool idsAscending_ = false;
    mutable std::unordered_map<qint64, Row> cache_;
    std::map<WriteKey, WriteStmt> writeSql_;
    std::vector<Value> defaults_;

    // Snapshots: the rows themselves. A streamed snapshot holds the rows read so far and reads
    // further pages of its statement as they are asked for, each after the last row read.
    mutable std::vector<Row> rows_;
    std::unique_ptr<StreamPager> stream_;
    std::vector<bool> streamTyped_;
    mutable bool streamDone_ = true;
    void streamTo(int n) const;

    std::vector<FieldDef> fields_;
    std::vector<QString> foldedNames_;   // the fields' names as fieldIndex compares them
    int pos_ = -1;
    bool currentDeleted_ = false;
    EditMode mode_ = EditMode::None;
    std::vector<Value> buffer_;
    std::vector<bool> changed_;
    qint64 editRowid_ = 0;
    bool holdsLock_ = false;
    bool noMatch_ = false;
    Bookmark lastModified_;
    std::vector<Observer*> observers_;
};

} // namespace engine
