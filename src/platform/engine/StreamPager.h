#pragma once
// A select read a page at a time, each page a statement of its own run to its end, so that no
// read of the file stays open between pages. A page goes on after the last row read, found by
// that row's key: the terms of the select's order, then the rest of its grouping (or, without a
// grouping, the row id), compared as the order compares them (the program's collation for
// texts, Nulls first). Rows that other workstations add or remove between pages therefore
// neither repeat nor hide the rows that stay, as reading by position (LIMIT … OFFSET) would.

#include "Database.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3_stmt;
struct sqlite3_value;

namespace engine {

class Connection;

class StreamPager {
public:
    // Null for a select whose order cannot be continued from a key: several tables without a
    // grouping, DISTINCT, a compound select, an order by position or by what the grouping does
    // not hold, a window function, named parameters. Such a select is read whole.
    static std::unique_ptr<StreamPager> make(const QString& sqliteSelect);
    ~StreamPager();
    StreamPager(const StreamPager&) = delete;
    StreamPager& operator=(const StreamPager&) = delete;

    // Whether the database takes the paged form of the select (a name the key needs may not be
    // there, such as the row id of a view). Prepares the first page, which the first read reuses.
    bool compiles(Connection& conn) const;
    // Reads at most `limit` more rows; `row` is called with the statement standing on each, the
    // select's own columns first. Returns the number of rows read.
    int read(Connection& conn, const Params& params, qint64 limit, const std::function<void(sqlite3_stmt*)>& row);
    bool done() const { return done_; }

private:
    struct Shape;   // the select in parts and its key: the same for every read of the same text
    explicit StreamPager(std::shared_ptr<const Shape> shape);
    QString afterKey(size_t from) const;      // rows after the key in the terms from `from` on
    void clearKey();

    std::shared_ptr<const Shape> shape_;
    // Where the next page starts: at the beginning, after the last key read, or at the start of
    // the part of the order where the first term is Null (or is not).
    enum class From { Beginning, Key, Nulls, Values };
    From start_ = From::Beginning;
    std::vector<sqlite3_value*> last_;   // the last row's key
    qint64 read_ = 0;
    bool done_ = false;
};

} // namespace engine
