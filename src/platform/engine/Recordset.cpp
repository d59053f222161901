#include "Recordset.h"

#include "Collation.h"
#include "Connection.h"
#include "EngineTestAccess.h"
#include "JetSql.h"
#include "LockFile.h"
#include "StreamPager.h"
#include "ValueText.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace engine {

namespace {

constexpr size_t kCacheLimit = 4096;
// The rows at either end of a lazily read keyset that are read in one short step: a grid that
// shows the first or the last rows needs no more.
constexpr int kEdge = 256;
// Rows read together when a row not read yet is looked at, and the first rows of a sorted set
// read at its opening.
constexpr int kBatch = 24;
// The first page of a streamed snapshot: a screenful, and one row more that tells whether there
// are more (as a sorted set reads at its opening). Later pages grow with the rows read so far.
constexpr int kStreamPage = kBatch + 1;

// Keysets read by this program: a count taken for one is never taken for another.
quint64 keysetsRead = 0;

DbError noCurrent() { return DbError(ErrorKind::NoCurrentRecord, QStringLiteral("Nincs aktuális rekord.")); }

// A value written into a field takes the field's type, the way the original engine converted
// what a text box held: texts are read, and values written into text fields, in the program's
// one regional format.
Value coerce(const FieldDef& f, const Value& v)
{
    if (v.isNullOrEmpty()) return Value::null();
    auto fail = [&]() -> Value {
        throw DbError(ErrorKind::Other, QStringLiteral("Nem megfelelő adattípus a(z) %1 mezőben: %2").arg(f.name, v.asText()));
    };
    switch (f.type) {
    case FieldType::Text:
    case FieldType::Memo:
        return v.isText() ? v : Value(text::convertedText(v));
    case FieldType::YesNo:
    case FieldType::DateTime:
        if (v.isText()) {
            Value out;
            if (!text::parseForField(v.asText(), f.type, out)) return fail();
            return out;
        }
        if (f.type == FieldType::YesNo) return Value(v.asBool());
        return v.isDate() ? v : fail();
    default: {
        double d = 0;
        if (v.isText()) {
            if (v.asText().trimmed().isEmpty()) return Value::null();
            if (!text::parseNumber(v.asText(), d)) return fail();
        } else if (v.isDate()) {
            return fail();
        } else {
            d = v.asDouble();
        }
        switch (f.type) {
        case FieldType::Byte:
        case FieldType::Integer:
        case FieldType::Long:
        case FieldType::Counter: return Value(std::int64_t(std::llround(d)));
        default: return Value(d);
        }
    }
    }
}

int compareValues(const Value& a, const Value& b)
{
    if (a.isDate() || b.isDate()) {
        const QDateTime x = a.isDate() ? a.asDateTime() : QDateTime();
        const QDateTime y = b.isDate() ? b.asDateTime() : QDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.isText() && b.isText()) return huCompare(a.asText(), b.asText());
    if (a.isNumber() || b.isNumber()) {
        const double x = a.asDouble(), y = b.asDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return huCompare(a.asText(), b.asText());
}

// A grouping of a whole table ("... FROM t GROUP BY ...", no filter, no other table) that the
// database would read through a non-covering index in the grouping's order, one random row read
// per row, is read as the table lies and sorted instead: on a large table several times faster,
// with the same groups in the same order (the sort is by the same comparison, and rows of one
// group keep their table order). Returns the statement to run.
QString wholeGroupingByTableScan(sqlite3* db, const QString& sql)
{
    static const QRegularExpression from(QStringLiteral(R"(\bFROM\b)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression join(QStringLiteral(R"(\bJOIN\b)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression grouping(
        QStringLiteral(R"(\bFROM\s+((?:\w+\.)?(?:"(?:[^"]|"")+"|\w+)(?:\s+(?:AS\s+)?(?!GROUP\b)(?:"(?:[^"]|"")+"|\w+))?)\s+GROUP\s+BY\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // Which row of a group gives its spelling (or its first()/last() value) follows the order the
    // rows reach the grouping: the sort keeps the index's ascending order of a group's rows, not a
    // descending one, and not every row for first()/last(). Those statements keep their plan.
    static const QRegularExpression orderDependent(QStringLiteral(R"(\bDESC\b|\b(?:JET_)?(?:FIRST|LAST)\s*\()"),
                                                   QRegularExpression::CaseInsensitiveOption);
    if (!sql.contains(QLatin1String("GROUP"), Qt::CaseInsensitive) || sql.contains(orderDependent)) return sql;
    const QRegularExpressionMatch m = grouping.match(sql);
    if (!m.hasMatch() || sql.count(from) != 1 || sql.contains(join)) return sql;

    sqlite3_stmt* plan = nullptr;
    const QByteArray explain = QStringLiteral("EXPLAIN QUERY PLAN %1").arg(sql).toUtf8();
    if (sqlite3_prepare_v2(db, explain.constData(), int(explain.size()), &plan, nullptr) != SQLITE_OK) {
        sqlite3_finalize(plan);
        return sql;
    }
    bool throughIndex = false;
    while (sqlite3_step(plan) == SQLITE_ROW) {
        const QString detail = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
        if (detail.startsWith(QLatin1String("SCAN ")) && detail.contains(QLatin1String(" USING INDEX "))) throughIndex = true;
    }
    sqlite3_finalize(plan);
    if (!throughIndex) return sql;
    QString out = sql;
    out.insert(m.capturedEnd(1), QStringLiteral(" NOT INDEXED"));
    return out;
}

QString opSql(Compare op)
{
    switch (op) {
    case Compare::Equal: return QStringLiteral(" = ?");
    case Compare::NotEqual: return QStringLiteral(" <> ?");
    case Compare::Less: return QStringLiteral(" < ?");
    case Compare::LessEqual: return QStringLiteral(" <= ?");
    case Compare::Greater: return QStringLiteral(" > ?");
    case Compare::GreaterEqual: return QStringLiteral(" >= ?");
    case Compare::Like: return QStringLiteral(" LIKE ?");
    case Compare::IsNull: return QStringLiteral(" IS NULL");
    case Compare::IsNotNull: return QStringLiteral(" IS NOT NULL");
    }
    return QString();
}

// An order read backwards: each term's direction turned. Empty when a term says where its
// Nulls go, which turning the direction alone would not reverse.
QString reversedOrder(const QString& order)
{
    QStringList terms;
    int depth = 0, start = 0;
    QChar quote;
    for (int i = 0; i < order.size(); ++i) {
        const QChar c = order.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'"' || c == u'\'' || c == u'`') {
            quote = c;
        } else if (c == u'[') {
            quote = u']';
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u',' && depth == 0) {
            terms << order.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    terms << order.mid(start).trimmed();
    static const QRegularExpression direction(QStringLiteral(R"(\s+(ASC|DESC)$)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nulls(QStringLiteral(R"(\bNULLS\s+(FIRST|LAST)$)"), QRegularExpression::CaseInsensitiveOption);
    for (QString& t : terms) {
        if (t.contains(nulls)) return {};
        const QRegularExpressionMatch m = direction.match(t);
        const bool descending = m.hasMatch() && m.captured(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        if (m.hasMatch()) t.truncate(m.capturedStart());
        if (!descending) t += QStringLiteral(" DESC");
    }
    return terms.join(QStringLiteral(", "));
}

} // namespace

Recordset::Recordset(std::shared_ptr<Database> db, const QString& source, const Params& params, OpenMode mode)
    : db_(std::move(db)), source_(source), params_(params), openMode_(mode)
{
    load();
}

Recordset::~Recordset()
{
    releaseLock();
}

void Recordset::load()
{
    Connection& conn = db_->connection();
    releaseLock();
    mode_ = EditMode::None;
    cache_.clear();
    rows_.clear();
    stream_.reset();
    streamDone_ = true;
    ids_.clear();
    fields_.clear();
    foldedNames_.clear();
    writeSql_.clear();
    defaults_.clear();
    columnNames_.clear();
    keyset_ = false;
    currentDeleted_ = false;

    std::optional<jet::SimpleSelect> simple;
    QString bare;
    if (jet::isBareTableName(source_, &bare)) {
        simple = jet::SimpleSelect{QStringLiteral("*"), {}, bare, {}, {}};
    } else {
        simple = jet::parseSimpleSelect(source_);
    }
    // An opening reads under one lock of the file: the definitions and the statement's
    // translation are checked, the rows counted, the ends or the first rows read, not one lock each.
    Connection::ReadScope read(conn);
    loadParsed(simple, bare);
    read.end();
}

void Recordset::loadParsed(const std::optional<jet::SimpleSelect>& simple, const QString& bare)
{
    Connection& conn = db_->connection();
    std::optional<Connection::TableRef> ref;
    if (simple && openMode_ == OpenMode::Dynaset) ref = conn.resolveTable(simple->table);
    if (simple && !ref && jet::isBareTableName(source_))
        throw DbError(ErrorKind::NotFound, QStringLiteral("Nem található a(z) %1 tábla.").arg(simple->table));

    if (ref) {
        keyset_ = true;
        table_ = ref->name;
        schema_ = ref->schema;
        lockFilePath_ = ref->filePath;
        // Bookmarks name the file and table, so that another recordset of the same table takes them.
        bookmarkTable_ = (lockFilePath_ == conn.path() ? conn.canonicalFilePath() : canonicalPath(lockFilePath_)) +
                         QLatin1Char('|') + foldName(table_);
        const std::vector<FieldDef> cols = conn.columns(ref->schema, ref->name, /*checkSchema=*/false);
        if (simple->columns.isEmpty()) {
            fields_ = cols;
        } else {
            for (const QString& c : simple->columns) {
                auto it = std::find_if(cols.begin(), cols.end(), [&](const FieldDef& f) { return foldName(f.name) == foldName(c); });
                if (it == cols.end()) throw DbError(ErrorKind::NotFound, QStringLiteral("Nem található a(z) %1 mező.").arg(c));
                fields_.push_back(*it);
            }
        }
        for (const FieldDef& f : fields_) columnNames_.push_back(f.name);
        if (simple->columns.isEmpty()) {
            selectList_ = conn.selectList(ref->schema, ref->name);
        } else {
            QStringList quoted;
            for (const FieldDef& f : fields_) quoted << jet::quoteIdent(f.name);
            selectList_ = quoted.join(QLatin1Char(','));
        }
        where_ = simple->where.isEmpty() ? QString() : conn.translate(simple->where, schema_);
        orderBy_ = !sortOrder_.isEmpty() ? sortOrder_
                   : simple->orderBy.isEmpty() ? QString() : conn.translate(simple->orderBy, schema_);
        reloadKeyset();
    } else {
        // A sort asked for later wraps the statement, and stays through a requery. A plain
        // select of one table without an order keeps the table's own order, whichever index
        // the database picks to find its rows.
        QString statement = source_;
        if (snapshotSort_.isEmpty() && simple && simple->orderBy.isEmpty() && bare.isEmpty()) {
            statement = statement.trimmed();
            if (statement.endsWith(QLatin1Char(';'))) statement.chop(1);
            statement += QStringLiteral(" ORDER BY rowid");
        }
        const QString sql = conn.translate(snapshotSort_.isEmpty() ? statement
                                                                   : QStringLiteral("SELECT * FROM (") + source_ +
                                                                         QStringLiteral(") ORDER BY ") + snapshotSort_);
        sqlite3_stmt* st = conn.prepare(conn.rewritten(sql, [&] { return wholeGroupingByTableScan(conn.db(), sql); }));
        bindParams(st, params_);
        const int n = sqlite3_column_count(st);
        std::vector<bool> typed(size_t(n), false);
        for (int i = 0; i < n; ++i) {
            FieldDef f;
            f.name = QString::fromUtf8(sqlite3_column_name(st, i));
            const char* decl = sqlite3_column_decltype(st, i);
            if (decl && fieldTypeFromDecl(QString::fromUtf8(decl), f.type, f.size)) typed[size_t(i)] = true;
            else f.type = FieldType::Double;
            fields_.push_back(f);
        }
        // A streamed set reads its statement a page at a time, each page after the last row read;
        // a statement whose order no key continues (and a set sorted after opening, whose sort
        // needs every row) is read whole.
        if (openMode_ == OpenMode::Streamed && snapshotSort_.isEmpty()) {
            QString own = sql.trimmed();
            if (own.endsWith(QLatin1Char(';'))) own.chop(1);
            stream_ = StreamPager::make(own);
            if (stream_ && !stream_->compiles(conn)) stream_.reset();
        }
        if (stream_) {
            sqlite3_reset(st);
            streamTyped_ = typed;
            streamDone_ = false;
            streamTo(kStreamPage);
        } else {
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                Row r;
                r.values.reserve(size_t(n));
                for (int i = 0; i < n; ++i) r.values.push_back(columnValue(st, i, fields_[size_t(i)].type, typed[size_t(i)]));
                rows_.push_back(std::move(r));
            }
            sqlite3_reset(st);
            if (rc != SQLITE_DONE) throwSqlite(conn.db(), rc);
        }
        // Untyped columns (expressions) take the type of what they hold.
        for (int i = 0; i < n; ++i) {
            if (typed[size_t(i)]) continue;
            for (const Row& r : rows_) {
                const Value& v = r.values[size_t(i)];
                if (v.isNull()) continue;
                fields_[size_t(i)].type = v.isText() ? FieldType::Text
                                          : v.isDate() ? FieldType::DateTime
                                          : v.kind() == ValueKind::Int ? FieldType::Long
                                                                       : FieldType::Double;
                break;
            }
        }
    }
    // Grids and bound boxes find their fields by name at every opening.
    for (const FieldDef& f : fields_) foldedNames_.push_back(foldName(f.name));
    open_ = true;
    pos_ = 0;
}

// A page is at least as long as the rows read so far, so that reading the whole set costs a few
// statements, not one a screenful.
void Recordset::streamTo(int n) const
{
    if (streamDone_ || int(rows_.size()) >= n || !readableNow()) return;
    const qint64 have = qint64(rows_.size());
    const qint64 page = std::max<qint64>({qint64(n) - have, have, qint64(kStreamPage)});
    const int cols = int(fields_.size());
    try {
        stream_->read(db_->connection(), params_, page, [&](sqlite3_stmt* st) {
            Row r;
            r.values.reserve(size_t(cols));
            for (int i = 0; i < cols; ++i) r.values.push_back(columnValue(st, i, fields_[size_t(i)].type, streamTyped_[size_t(i)]));
            rows_.push_back(std::move(r));
        });
    } catch (...) {
        streamDone_ = true;
        throw;
    }
    streamDone_ = stream_->done();
}

QString Recordset::qualifiedTable() const
{
    return (schema_ == QLatin1String("main") ? QString() : schema_ + QLatin1Char('.')) + jet::quoteIdent(table_);
}

void Recordset::reloadKeyset()
{
    Connection& conn = db_->connection();
    const QString filter = where_.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where_;
    cache_.clear();
    keysetChanged();
    ids_.clear();
    lazyKnown_.clear();
    lazyAdded_.clear();
    lazyCounted_ = true;
    lazyTail_ = false;
    keysetGeneration_ = ++keysetsRead;
    // Each order is read by one statement, so that a row another workstation adds meanwhile is
    // in all of its answers or in none, without a transaction of its own.
    if (orderBy_.isEmpty()) {
        // The set's highest row id and its first rows, which a grid or a bound box shows at
        // once, in one statement: no count. Counting a million rows takes longer than the rest
        // of the opening, and a window that shows the first rows or learns whether there are
        // any never needs it, nor one that stands on its last row (its last rows are read from
        // the end); the count is taken when something asks for it (the number of rows, a
        // position away from both ends). A set of no more rows than were read is counted by the
        // reading.
        sqlite3_stmt* st = conn.prepare(QStringLiteral("SELECT rowid,(SELECT max(rowid) FROM ") + qualifiedTable() + filter +
                                        QStringLiteral("),") + selectList_ + QStringLiteral(" FROM ") + qualifiedTable() + filter +
                                        QStringLiteral(" ORDER BY rowid LIMIT %1").arg(kBatch + 1));
        Params twice = params_;
        twice.insert(twice.end(), params_.begin(), params_.end());
        bindParams(st, twice);
        int rc;
        int row = 0;
        lazyMax_ = 0;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(st, 0);
            lazyMax_ = sqlite3_column_int64(st, 1);
            lazyKnown_[row++] = id;
            cache_.emplace(id, rowFrom(st, 2));
        }
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) throwSqlite(conn.db(), rc);
        idsLoaded_ = false;
        lazyBase_ = row <= kBatch ? row : 0;
        lazyCounted_ = row <= kBatch;
        lazyAtLeast_ = row;
    } else {
        // A sorted set's first rows in its order are read at opening, whole, in one statement:
        // what a list shows first. A set of no more rows than that is then whole; the places of
        // the next few screens are read when one of them is asked for, the whole order only for
        // a row beyond them. The table's highest row id comes with the rows: it bounds the rows
        // the set was opened on (rows others add later come at the next requery).
        sqlite3_stmt* st = conn.prepare(QStringLiteral("SELECT rowid,(SELECT max(rowid) FROM ") + qualifiedTable() +
                                        QStringLiteral("),") + selectList_ + QStringLiteral(" FROM ") + qualifiedTable() + filter +
                                        QStringLiteral(" ORDER BY ") + keysetOrder() + QStringLiteral(" LIMIT %1").arg(kBatch + 1));
        bindParams(st, params_);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(st, 0);
            lazyMax_ = sqlite3_column_int64(st, 1);
            ids_.push_back(id);
            cache_.emplace(id, rowFrom(st, 2));
        }
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) throwSqlite(conn.db(), rc);
        idsLoaded_ = ids_.size() <= size_t(kBatch);
        if (!idsLoaded_) {
            // Counting a million rows takes longer than the rest of the opening: the count
            // waits until asked, over the rows there were now.
            lazyBase_ = 0;
            lazyCounted_ = false;
            lazyAtLeast_ = kBatch + 1;
            for (int i = 0; i < kBatch; ++i) lazyKnown_[i] = ids_[size_t(i)];
            ids_.clear();
        }
    }
    idsAscending_ = orderBy_.isEmpty();
}

// The set's filter as the start of a WHERE clause that goes on ("(filter) AND "), or nothing.
QString Recordset::filterAnd() const
{
    return where_.isEmpty() ? QString() : QLatin1Char('(') + where_ + QStringLiteral(") AND ");
}

QString Recordset::keysetOrder() const
{
    return orderBy_.isEmpty() ? QStringLiteral("rowid") : orderBy_ + QStringLiteral(", rowid");
}

// The rows of the set as it was at opening (rows others added since come at the next
// requery), then the rows this recordset added.
void Recordset::loadIds() const
{
    if (idsLoaded_) return;
    settle();
    // An uncounted set is not counted for this: the ids read are its rows, then the rows it added.
    const int count = lazyCounted_ ? recordCount() : 0;
    const auto known = lazyKnown_.find(pos_);
    const qint64 current = lazyCounted_ && pos_ >= lazyBase_ && pos_ < count ? lazyAdded_[size_t(pos_ - lazyBase_)]
                           : pos_ >= 0 && known != lazyKnown_.end()            ? known->second
                                                                               : 0;
    Connection& conn = db_->connection();
    sqlite3_stmt* st = conn.prepare(QStringLiteral("SELECT rowid FROM ") + qualifiedTable() + QStringLiteral(" WHERE ") +
                                    filterAnd() +
                                    QStringLiteral("rowid <= ? ORDER BY ") + keysetOrder());
    bindParams(st, params_);
    sqlite3_bind_int64(st, int(params_.size()) + 1, lazyMax_);
    std::vector<qint64> ids;
    ids.reserve(size_t(count));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(st, 0));
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) throwSqlite(conn.db(), rc);
    for (qint64 id : lazyAdded_) {
        if (!ids.empty() && id <= ids.back()) idsAscending_ = false;
        ids.push_back(id);
    }
    ids_ = std::move(ids);
    idsLoaded_ = true;
    lazyCounted_ = true;
    lazyKnown_.clear();
    lazyAdded_.clear();
    keysetChanged();
    // Rows that others deleted since the opening are no longer counted: the current row keeps
    // its place by its id.
    auto* self = const_cast<Recordset*>(this);
    if (current != 0) {
        const int row = positionOf(current);
        if (row >= 0) self->pos_ = row;
    }
    if (self->pos_ > int(ids_.size())) self->pos_ = int(ids_.size());
}

// Rows near either end of a lazily read set in row id order.
void Recordset::loadEdge(int row) const
{
    // A sorted set's first rows are known from its opening; the others come with the whole order.
    if (!orderBy_.isEmpty()) return;
    const bool head = row < kEdge;
    // The last rows are placed from the end: that needs the count.
    if (!head) countDeferred();
    if (!head && row < lazyBase_ - kEdge) return;
    const std::vector<qint64> ids = edgeIds(head ? QStringLiteral("rowid") : QStringLiteral("rowid DESC"));
    for (size_t i = 0; i < ids.size(); ++i) lazyKnown_[head ? int(i) : lazyBase_ - 1 - int(i)] = ids[i];
}

// The ids of the set's rows at one of its ends, up to a step of them, in the order given.
std::vector<qint64> Recordset::edgeIds(const QString& order) const
{
    Connection& conn = db_->connection();
    sqlite3_stmt* st = conn.prepare(QStringLiteral("SELECT rowid FROM ") + qualifiedTable() + QStringLiteral(" WHERE ") + filterAnd() +
                                    QStringLiteral("rowid <= ? ORDER BY ") + order + QStringLiteral(" LIMIT %1").arg(kEdge));
    bindParams(st, params_);
    sqlite3_bind_int64(st, int(params_.size()) + 1, lazyMax_);
    std::vector<qint64> ids;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(st, 0));
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) throwSqlite(conn.db(), rc);
    return ids;
}

// The places of a lazily read sorted set's first rows beyond those its opening read, within the
// rows the opening saw: a list scrolled down a few screens reads them, not the whole order.
// False when the row lies beyond them.
bool Recordset::loadHead(int row) const
{
    if (row >= kEdge) return false;
    const qint64 current = pos_ >= 0 ? knownIdAt(pos_) : 0;
    Connection& conn = db_->connection();
    sqlite3_stmt* st = conn.prepare(QStringLiteral("SELECT rowid FROM ") + qualifiedTable() + QStringLiteral(" WHERE ") +
                                    filterAnd() +
                                    QStringLiteral("rowid <= ? ORDER BY ") + keysetOrder() +
                                    QStringLiteral(" LIMIT %1").arg(kEdge + 1));
    bindParams(st, params_);
    sqlite3_bind_int64(st, int(params_.size()) + 1, lazyMax_);
    std::map<int, qint64> head;
    int rc;
    int found = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(st, 0);
        if (found < kEdge) head.emplace_hint(head.end(), found, id);
        ++found;
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) throwSqlite(conn.db(), rc);
    // Rows others deleted since the opening are no longer counted: the current row keeps its
    // place by its id. The last rows, placed from the end while the count is pending, stay.
    if (lazyTail_) {
        lazyKnown_.erase(lazyKnown_.begin(), lazyKnown_.lower_bound(lazyTailFrom_));
        lazyKnown_.insert(head.begin(), head.end());
    } else {
        lazyKnown_ = std::move(head);
    }
    keysetChanged();
    if (found <= kEdge && !lazyCounted_ && !lazyTail_) {
        lazyBase_ = found;   // no more rows than that: that is the count
        lazyCounted_ = true;
    } else if (found > kEdge) {
        lazyAtLeast_ = std::max(lazyAtLeast_, kEdge + 1);
    }
    if (current != 0) {
        for (const auto& [p, id] : lazyKnown_)
            if (id == current) {
                const_cast<Recordset*>(this)->pos_ = p;
                break;
            }
    }
    return lazyKnown_.count(row) != 0;
}

// The last rows of a set that has not counted its rows, read from its end in one short step:
// what a grid standing on the last row shows. A set with fewer rows than that, or whose end
// reaches the first rows already read, is counted by the reading; a larger one numbers them from
// a provisional count until the count is taken. False when the order cannot be read backwards.
bool Recordset::placeTail() const
{
    if (!keyset_ || idsLoaded_ || lazyCounted_ || lazyTail_) return lazyTail_;
    const QString backwards = reversedOrder(keysetOrder());
    if (backwards.isEmpty()) return false;
    const std::vector<qint64> ids = edgeIds(backwards);

    int head = 0;   // the first rows known without a gap
    while (lazyKnown_.count(head) != 0) ++head;
    int count = -1;
    if (int(ids.size()) < kEdge) {
        count = int(ids.size());
    } else {
        for (int p = 0; p < head; ++p)
            if (lazyKnown_.at(p) == ids.back()) count = p + kEdge;
    }
    if (count >= 0) {
        lazyBase_ = count;
        lazyCounted_ = true;
        for (size_t i = 0; i < ids.size(); ++i) lazyKnown_[count - 1 - int(i)] = ids[i];
        keysetChanged();
        return false;
    }
    // Row ids are distinct and the highest bounds them; the bound on the rows keeps a grid's
    // scroll range within what it can draw.
    constexpr qint64 kMostRows = 50000000;
    const int provisional = int(std::max<qint64>({std::min(lazyMax_, kMostRows), qint64(head) + kEdge, qint64(lazyAtLeast_) + kEdge}));
    for (size_t i = 0; i < ids.size(); ++i) lazyKnown_[provisional - 1 - int(i)] = ids[i];
    lazyTailFrom_ = provisional - kEdge;
    lazyBase_ = provisional;
    lazyTail_ = true;
    keysetChanged();
    return true;
}

qint64 Recordset::idAt(int row) const
{
    if (idsLoaded_) return ids_.at(size_t(row));
    auto it = lazyKnown_.find(row);
    if (it != lazyKnown_.end()) return it->second;
    if (lazyTail_ && row >= lazyBase_ && row - lazyBase_ < int(lazyAdded_.size())) return lazyAdded_[size_t(row - lazyBase_)];
    // The first rows of an uncounted set, in either order, are read without counting it.
    if ((!orderBy_.isEmpty() || !lazyCounted_) && !(lazyCounted_ && row >= lazyBase_) && loadHead(row)) return lazyKnown_.at(row);
    // A row beyond them is placed by the count: a row this recordset added follows the rows
    // counted; a sorted set's other rows need the whole order, which counts it as well.
    if (orderBy_.isEmpty()) countDeferred();
    if (lazyCounted_ && row >= lazyBase_ && row < recordCount()) return lazyAdded_[size_t(row - lazyBase_)];
    loadEdge(row);
    it = lazyKnown_.find(row);
    if (it != lazyKnown_.end()) return it->second;
    loadIds();
    return ids_.at(size_t(row));
}

void Recordset::keysetChanged() const
{
    positions_.clear();
    positionsBuilt_ = false;
}

int Recordset::positionOf(qint64 rowid) const
{
    if (!idsLoaded_) {
        for (const auto& [row, id] : lazyKnown_)
            if (id == rowid) return row;
        const auto added = std::find(lazyAdded_.begin(), lazyAdded_.end(), rowid);
        if (added != lazyAdded_.end()) {
            // An added row follows the set's rows: its place is known once the last rows are
            // placed, from the end, not counted.
            if (!lazyCounted_) placeTail();
            if (!lazyTail_) countDeferred();
            return lazyBase_ + int(added - lazyAdded_.begin());
        }
        if (rowid > lazyMax_) return -1;
        settle();
        if (!orderBy_.isEmpty()) {
            loadIds();
            return positionOf(rowid);
        }
        // In row id order a row's position is the number of rows before it. Once the set is
        // counted, a row in its later half is placed by the rows after it instead (as its last
        // rows are), so that finding a recent row counts a few rows, not the table.
        const bool fromEnd = lazyCounted_ && rowid > lazyMax_ / 2;
        Connection& conn = db_->connection();
        const QString filter = filterAnd();
        sqlite3_stmt* st = conn.prepare(QStringLiteral("SELECT (SELECT count(*) FROM ") + qualifiedTable() + QStringLiteral(" WHERE ") +
                                        filter + (fromEnd ? QStringLiteral("rowid > ? AND rowid <= ?") : QStringLiteral("rowid < ?")) +
                                        QStringLiteral("), EXISTS (SELECT 1 FROM ") + qualifiedTable() + QStringLiteral(" WHERE ") + filter +
                                        QStringLiteral("rowid = ?)"));
        Params p = params_;
        p.push_back(Value(std::int64_t(rowid)));
        if (fromEnd) p.push_back(Value(std::int64_t(lazyMax_)));
        p.insert(p.end(), params_.begin(), params_.end());
        p.push_back(Value(std::int64_t(rowid)));
        bindParams(st, p);
        const int rc = sqlite3_step(st);
        const int counted = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        const bool exists = rc == SQLITE_ROW && sqlite3_column_int(st, 1) != 0;
        sqlite3_reset(st);
        if (rc != SQLITE_ROW) throwSqlite(conn.db(), rc);
        const int before = fromEnd ? lazyBase_ - 1 - counted : counted;
        if (!exists || before < 0 || (lazyCounted_ && before >= lazyBase_)) return -1;
        lazyKnown_[before] = rowid;
        return before;
    }
    if (idsAscending_) {
        const auto it = std::lower_bound(ids_.begin(), ids_.end(), rowid);
        return it != ids_.end() && *it == rowid ? int(it - ids_.begin()) : -1;
    }
    if (!positionsBuilt_) {
        positions_.reserve(ids_.size());
        for (size_t i = 0; i < ids_.size(); ++i) positions_.emplace(ids_[i], int(i));
        positionsBuilt_ = true;
    }
    const auto it = positions_.find(rowid);
    return it == positions_.end() ? -1 : it->second;
}

Recordset::Row Recordset::rowFrom(sqlite3_stmt* st, int firstColumn) const
{
    Row r;
    r.values.reserve(fields_.size());
    for (int i = 0; i < int(fields_.size()); ++i)
        r.values.push_back(columnValue(st, firstColumn + i, fields_[size_t(i)].type, true));
    return r;
}

Recordset::Row Recordset::fetchRow(qint64 rowid) const
{
    Connection& conn = db_->connection();
    sqlite3_stmt* st = conn.prepare(QStringLiteral("SELECT ") + selectList_ + QStringLiteral(" FROM ") + qualifiedTable() +
                                     QStringLiteral(" WHERE rowid = ?"));
    sqlite3_bind_int64(st, 1, rowid);
    Row r;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        r = rowFrom(st, 0);
    } else {
        r.deleted = true;
        r.values.assign(fields_.size(), Value::null());
    }
    sqlite3_reset(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throwSqlite(conn.db(), rc);
    return r;
}

// The row id at a position when it is known without reading the set's order; 0 when not.
qint64 Recordset::knownIdAt(int row) const
{
    if (row < 0) return 0;
    if (idsLoaded_) return row < int(ids_.size()) ? ids_[size_t(row)] : 0;
    const auto known = lazyKnown_.find(row);
    if (known != lazyKnown_.end()) return known->second;
    // Rows this recordset added follow the counted rows; before the count their places are not known.
    if ((lazyCounted_ || lazyTail_) && row >= lazyBase_ && row - lazyBase_ < int(lazyAdded_.size()))
        return lazyAdded_[size_t(row - lazyBase_)];
    return 0;
}

// The row asked for and, for a reader of rows by position (a list showing a screenful, a loop
// over the set), the known rows after it that are not read yet, in one statement: a screen is
// read under one lock of the file, not one per row. Moving the current row reads that row alone.
void Recordset::fetchRows(int row, qint64 rowid, bool withFollowing) const
{
    std::vector<qint64> wanted{rowid};
    for (int p = row + 1; withFollowing && p < row + kBatch; ++p) {
        const qint64 id = knownIdAt(p);
        if (id == 0) break;
        if (!cache_.contains(id)) wanted.push_back(id);
    }
    if (wanted.size() == 1) {
        cache_.emplace(rowid, fetchRow(rowid));
        return;
    }
    Connection& conn = db_->connection();
    static const QString marks = [] {
        QString m = QStringLiteral("?");
        for (int i = 1; i < kBatch; ++i) m += QStringLiteral(",?");
        return m;
    }();
    sqlite3_stmt* st = conn.prepare(QStringLiteral("SELECT rowid,") + selectList_ + QStringLiteral(" FROM ") + qualifiedTable() +
                                    QStringLiteral(" WHERE rowid IN (") + marks + QLatin1Char(')'));
    for (size_t i = 0; i < wanted.size(); ++i) sqlite3_bind_int64(st, int(i) + 1, wanted[i]);
    std::unordered_map<qint64, Row> read;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) read.emplace(sqlite3_column_int64(st, 0), rowFrom(st, 1));
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) throwSqlite(conn.db(), rc);
    // A row others deleted since the set was read stays in its place, marked deleted.
    for (qint64 id : wanted) {
        auto r = read.find(id);
        if (r != read.end()) {
            cache_.emplace(id, std::move(r->second));
        } else {
            Row gone;
            gone.deleted = true;
            gone.values.assign(fields_.size(), Value::null());
            cache_.emplace(id, std::move(gone));
        }
    }
}

const Recordset::Row& Recordset::rowAt(int row, bool withFollowing) const
{
    if (!keyset_) {
        streamTo(row + 1);
        return rows_.at(size_t(row));
    }
    const qint64 id = idAt(row);
    auto it = cache_.find(id);
    if (it != cache_.end()) return it->second;
    if (cache_.size() + kBatch >= kCacheLimit) cache_.clear();
    fetchRows(row, id, withFollowing);
    return cache_.at(id);
}

// --- fields and position -----------------------------------------------------------------

int Recordset::fieldIndex(const QString& name) const
{
    const QString f = foldName(name);
    if (foldedNames_.size() == fields_.size()) {
        const auto it = std::find(foldedNames_.begin(), foldedNames_.end(), f);
        return it == foldedNames_.end() ? -1 : int(it - foldedNames_.begin());
    }
    for (size_t i = 0; i < fields_.size(); ++i)
        if (foldName(fields_[i].name) == f) return int(i);
    return -1;
}

int Recordset::recordCount() const
{
    if (!keyset_) {
        streamTo(std::numeric_limits<int>::max());
        return int(rows_.size());
    }
    if (idsLoaded_) return int(ids_.size());
    countDeferred();
    return lazyBase_ + int(lazyAdded_.size());
}

bool Recordset::recordCountKnown() const
{
    return !keyset_ ? streamDone_ : idsLoaded_ || lazyCounted_;
}

bool Recordset::inSet(int row) const
{
    if (row < 0) return false;
    if (!keyset_) {
        streamTo(row + 1);
        return row < int(rows_.size());
    }
    if (keyset_ && !idsLoaded_ && !lazyCounted_) {
        if (row < lazyAtLeast_ || lazyKnown_.count(row) != 0) return true;
        // The rows after the last rows placed from the end are the rows added.
        if (lazyTail_ && row >= lazyBase_) return row < lazyBase_ + int(lazyAdded_.size());
        // A set's first rows are known without counting the set.
        if (loadHead(row)) return true;
    }
    return row < recordCount();
}

// The rows the opening saw (row id up to its bound) that are still there. A bare table is
// counted from the database's own count, less the few rows added since, so that neither
// statement reads the table row by row.
void Recordset::countDeferred() const
{
    if (!keyset_ || idsLoaded_ || lazyCounted_) return;
    Connection& conn = db_->connection();
    const QString count =
        where_.isEmpty()
            ? QStringLiteral("(SELECT count(*) FROM %1) - (SELECT count(*) FROM %1 WHERE rowid > ?)").arg(qualifiedTable())
            : QStringLiteral("(SELECT count(*) FROM %1 WHERE (%2) AND rowid <= ?)").arg(qualifiedTable(), where_);
    // In row id order the set's last row comes with the count, in the same statement: a move to
    // the last row of a counted set reads nothing more than that row.
    const bool withLast = orderBy_.isEmpty();
    const QString last = QStringLiteral(", (SELECT max(rowid) FROM ") + qualifiedTable() + QStringLiteral(" WHERE ") + filterAnd() +
                         QStringLiteral("rowid <= ?)");
    sqlite3_stmt* st = conn.prepare(QStringLiteral("SELECT ") + count + (withLast ? last : QString()));
    Params p = params_;
    p.push_back(Value(std::int64_t(lazyMax_)));
    if (withLast) {
        p.insert(p.end(), params_.begin(), params_.end());
        p.push_back(Value(std::int64_t(lazyMax_)));
    }
    bindParams(st, p);
    const int rc = sqlite3_step(st);
    const int n = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
    const qint64 lastId = rc == SQLITE_ROW && withLast ? sqlite3_column_int64(st, 1) : 0;
    sqlite3_reset(st);
    if (rc != SQLITE_ROW) throwSqlite(conn.db(), rc);
    counted(n, lastId);
}

// The set's count taken: rows placed from a provisional count take their places (rows others
// deleted meanwhile past the first rows leave no place below the first), and observers are told.
void Recordset::counted(int n, qint64 lastId) const
{
    const bool renumbered = lazyTail_;
    if (lazyTail_) {
        const int shift = n - lazyBase_;
        std::map<int, qint64> placed;
        for (const auto& [p, id] : lazyKnown_)
            if (p < lazyTailFrom_) placed.emplace(p, id);
        for (auto it = lazyKnown_.lower_bound(lazyTailFrom_); it != lazyKnown_.end(); ++it)
            if (it->first + shift >= 0) placed[it->first + shift] = it->second;
        lazyKnown_ = std::move(placed);
        auto* self = const_cast<Recordset*>(this);
        if (pos_ >= lazyTailFrom_) self->pos_ = std::max(0, pos_ + shift);
        lazyTail_ = false;
        keysetChanged();
    }
    lazyBase_ = n;
    lazyCounted_ = true;
    if (n > 0 && lastId != 0) lazyKnown_[n - 1] = lastId;
    if (renumbered) {
        const auto obs = observers_;
        for (Observer* o : obs) o->recordsetRenumbered(*const_cast<Recordset*>(this));
    }
}

Recordset::CountTask Recordset::countTask() const
{
    // A table of the file itself, every row up to the bound: a connection of its own sees the
    // same rows, unless this one is in the middle of a change not yet committed.
    if (!lazyTail_ || !where_.isEmpty() || schema_ != QLatin1String("main") || db_->connection().depth() > 0) return {};
    CountTask t;
    t.file = db_->connection().path();
    // As the set counts itself: the table's own count (through its narrowest index) less the few
    // rows beyond the bound, not every row up to the bound read from the table.
    t.sql = QStringLiteral("SELECT (SELECT count(*) FROM %1) - (SELECT count(*) FROM %1 WHERE rowid > ?)").arg(qualifiedTable());
    t.bound = lazyMax_;
    t.keyset = keysetGeneration_;
    return t;
}

// On a connection of its own, in whichever thread: no page of it stays in this program's
// memory, and a failure is only no count (the set counts itself when it needs the count, and
// says then what went wrong).
int Recordset::runCountTask(const CountTask& task)
{
    sqlite3* db = nullptr;
    const QByteArray file = task.file.toUtf8();
    int n = -1;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10000);
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = task.sql.toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_int64(st, 1, task.bound);
            if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return n;
}

void Recordset::takeCount(const CountTask& task, int count)
{
    if (!lazyTail_ || task.keyset != keysetGeneration_ || count < 0) return;
    counted(count, 0);
}

int Recordset::rowsAtLeast(int n) const
{
    if (n <= 0) return 0;
    // Nothing is read in a moment of a statement of this connection: what is known now.
    if (!readableNow()) return std::min(!keyset_ ? int(rows_.size()) : idsLoaded_ ? int(ids_.size()) : lazyAtLeast_, n);
    if (!keyset_) {
        streamTo(n);
        return std::min(int(rows_.size()), n);
    }
    if (n > lazyAtLeast_) settle();
    if (!recordCountKnown() && n > lazyAtLeast_) loadHead(std::min(n, kEdge) - 1);
    if (recordCountKnown()) return std::min(recordCount(), n);
    if (n <= lazyAtLeast_) return n;
    Connection& conn = db_->connection();
    sqlite3_stmt* st = conn.prepare(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM ") + qualifiedTable() +
                                    QStringLiteral(" WHERE ") +
                                    filterAnd() +
                                    QStringLiteral("rowid <= ? LIMIT ?)"));
    bindParams(st, params_);
    sqlite3_bind_int64(st, int(params_.size()) + 1, lazyMax_);
    sqlite3_bind_int(st, int(params_.size()) + 2, n);
    const int rc = sqlite3_step(st);
    const int found = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
    sqlite3_reset(st);
    if (rc != SQLITE_ROW) throwSqlite(conn.db(), rc);
    if (found < n) {
        // Fewer than asked for: that is the count, and the rows added follow.
        lazyBase_ = found;
        lazyCounted_ = true;
        return std::min(recordCount(), n);
    }
    lazyAtLeast_ = n;
    return found;
}

int Recordset::absolutePosition() const
{
    settle();
    return hasCurrent() ? pos_ : -1;
}

int Recordset::shownPosition() const { return hasCurrent() ? pos_ : -1; }

int Recordset::provisionalCount() const { return lazyTail_ ? lazyBase_ + int(lazyAdded_.size()) : recordCount(); }

bool Recordset::rowPlaced(int row) const
{
    // The first rows are read without a count, and the end follows the rows added.
    return !lazyTail_ || row < kEdge || lazyKnown_.count(row) != 0 ||
           (row >= lazyBase_ && row <= lazyBase_ + int(lazyAdded_.size()));
}

void Recordset::settleCount() { settle(); }

void Recordset::requireCurrent() const
{
    if (!open_ || !hasCurrent()) throw noCurrent();
}

void Recordset::notifyWillMove()
{
    const auto obs = observers_;
    for (Observer* o : obs) o->recordsetWillMove(*this);
}
void Recordset::notifyMoved()
{
    const auto obs = observers_;
    for (Observer* o : obs) o->recordsetMoved(*this);
}
void Recordset::notifyReset()
{
    const auto obs = observers_;
    for (Observer* o : obs) o->recordsetReset(*this);
}

void Recordset::moveTo(int row)
{
    notifyWillMove();
    if (mode_ != EditMode::None) cancelUpdate();
    pos_ = row;
    currentDeleted_ = false;
    notifyMoved();
}

void Recordset::setAbsolutePosition(int row)
{
    if (!rowPlaced(row)) settle();
    if (!inSet(row)) throw noCurrent();
    moveTo(row);
}

void Recordset::moveFirst() { moveTo(0); }

void Recordset::moveLast()
{
    if (keyset_ && !idsLoaded_ && !lazyCounted_) placeTail();
    const int n = lazyTail_ ? provisionalCount() : recordCount();
    moveTo(n == 0 ? 0 : n - 1);
}

void Recordset::moveNext()
{
    if (!rowPlaced(pos_ + 1)) settle();
    if (currentDeleted_) { moveTo(pos_); return; }
    if (eof()) throw noCurrent();
    moveTo(pos_ + 1);
}

void Recordset::movePrevious()
{
    if (!rowPlaced(pos_ - 1)) settle();
    if (currentDeleted_) { moveTo(pos_ - 1); return; }
    const bool empty = !inSet(0);
    if (bof() && !empty && pos_ < 0) throw noCurrent();
    if (empty) throw noCurrent();
    moveTo(pos_ - 1);
}

QString Recordset::lockKeyTable() const
{
    return bookmarkTable_;
}

Bookmark Recordset::bookmark() const
{
    requireCurrent();
    if (keyset_) return Bookmark{lockKeyTable(), idAt(pos_)};
    return Bookmark{QStringLiteral("snapshot:") + source_, pos_};
}

void Recordset::setBookmark(const Bookmark& b)
{
    if (keyset_ && b.table == lockKeyTable()) {
        const int row = positionOf(b.rowid);
        if (row >= 0) {
            moveTo(row);
            return;
        }
    } else if (!keyset_ && b.table == QStringLiteral("snapshot:") + source_ && b.rowid >= 0 && b.rowid < recordCount()) {
        moveTo(int(b.rowid));
        return;
    }
    throw DbError(ErrorKind::NotFound, QStringLiteral("Érvénytelen könyvjelző."));
}

// --- values ------------------------------------------------------------------------------

Value Recordset::value(int field) const
{
    if (field < 0 || field >= fieldCount())
        throw DbError(ErrorKind::NotFound, QStringLiteral("Nem található a(z) %1. mező.").arg(field));
    if (mode_ != EditMode::None) return buffer_[size_t(field)];
    requireCurrent();
    return rowAt(pos_).values[size_t(field)];
}

Value Recordset::value(const QString& field) const
{
    const int i = fieldIndex(field);
    if (i < 0) throw DbError(ErrorKind::NotFound, QStringLiteral("Nem található a(z) %1 mező.").arg(field));
    return value(i);
}

void Recordset::setValue(int field, const Value& v)
{
    if (mode_ == EditMode::None)
        throw DbError(ErrorKind::Other, QStringLiteral("A rekord nincs szerkesztés alatt (Edit vagy AddNew hiányzik)."));
    if (field < 0 || field >= fieldCount())
        throw DbError(ErrorKind::NotFound, QStringLiteral("Nem található a(z) %1. mező.").arg(field));
    const FieldDef& f = fields_[size_t(field)];
    if (f.type == FieldType::Counter)
        throw DbError(ErrorKind::Other, QStringLiteral("A(z) %1 mező számláló, nem írható.").arg(f.name));
    buffer_[size_t(field)] = coerce(f, v);
    changed_[size_t(field)] = true;
}

void Recordset::setValue(const QString& field, const Value& v)
{
    const int i = fieldIndex(field);
    if (i < 0) throw DbError(ErrorKind::NotFound, QStringLiteral("Nem található a(z) %1 mező.").arg(field));
    setValue(i, v);
}

bool Recordset::isChanged(int field) const
{
    return mode_ != EditMode::None && field >= 0 && field < fieldCount() && changed_[size_t(field)];
}

bool Recordset::readableNow() const { return !db_->connection().givingMoment(); }

bool Recordset::atHand(int row) const
{
    if (row < 0) return false;
    if (!keyset_) return row < int(rows_.size());
    qint64 id = 0;
    if (idsLoaded_) {
        if (row >= int(ids_.size())) return false;
        id = ids_[size_t(row)];
    } else if (auto it = lazyKnown_.find(row); it != lazyKnown_.end()) {
        id = it->second;
    } else {
        return false;
    }
    return cache_.count(id) > 0;
}

Value Recordset::valueAt(int row, int field) const
{
    if (field < 0 || field >= fieldCount() || !(readableNow() ? inSet(row) : atHand(row))) return Value::null();
    if (mode_ != EditMode::None && row == pos_ && !currentDeleted_ && mode_ == EditMode::Edit) return buffer_[size_t(field)];
    return rowAt(row, true).values[size_t(field)];
}

bool Recordset::isDeletedAt(int row) const
{
    if (!readableNow()) return atHand(row) && rowAt(row, true).deleted;
    if (!inSet(row)) return true;
    return rowAt(row, true).deleted;
}

// --- editing -----------------------------------------------------------------------------

void Recordset::releaseLock()
{
    if (!holdsLock_) return;
    db_->locksFor(lockFilePath_).unlockRow(table_, editRowid_, this);
    holdsLock_ = false;
}

void Recordset::edit()
{
    if (!keyset_) throw DbError(ErrorKind::CannotSave, QStringLiteral("Ez az adathalmaz csak olvasható."));
    requireCurrent();
    if (mode_ != EditMode::None) cancelUpdate();
    test_hooks::check(test_hooks::Operation::Edit, table_);
    const qint64 id = idAt(pos_);
    if (!db_->locksFor(lockFilePath_).lockRow(table_, id, this))
        throw DbError(ErrorKind::Locked, QStringLiteral("Az adatot egy másik felhasználó zárolta."));
    holdsLock_ = true;
    editRowid_ = id;
    // What the row holds now, not what was read earlier: another workstation may have saved it.
    Row fresh = fetchRow(id);
    if (fresh.deleted) {
        releaseLock();
        cache_.erase(id);
        throw DbError(ErrorKind::NoCurrentRecord, QStringLiteral("A rekordot közben egy másik felhasználó törölte."));
    }
    cache_[id] = fresh;
    buffer_ = fresh.values;
    changed_.assign(fields_.size(), false);
    mode_ = EditMode::Edit;
}

void Recordset::addNew()
{
    if (!keyset_) throw DbError(ErrorKind::CannotSave, QStringLiteral("Ez az adathalmaz csak olvasható."));
    if (!observers_.empty() && mode_ == EditMode::None) notifyWillMove();
    if (mode_ != EditMode::None) cancelUpdate();
    test_hooks::check(test_hooks::Operation::AddNew, table_);
    if (defaults_.size() != fields_.size()) {
        defaults_.clear();
        for (const FieldDef& f : fields_)
            defaults_.push_back(f.defaultValue.isNullOrEmpty() ? Value::null() : f.defaultValue);
    }
    buffer_ = defaults_;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].defaultToday) buffer_[i] = Value(QDate::currentDate());
    changed_.assign(fields_.size(), false);
    mode_ = EditMode::Add;
    if (!observers_.empty()) notifyMoved();
}

void Recordset::update()
{
    if (mode_ == EditMode::None)
        throw DbError(ErrorKind::Other, QStringLiteral("A rekord nincs szerkesztés alatt (Edit vagy AddNew hiányzik)."));
    if (!observers_.empty()) {
        const auto obs = observers_;
        for (Observer* o : obs) o->recordsetWillUpdate(*this);
    }
    test_hooks::check(test_hooks::Operation::Update, table_);
    for (size_t i = 0; i < fields_.size(); ++i) {
        const FieldDef& f = fields_[i];
        if (changed_[i] && f.maxLength() > 0 && buffer_[i].isText() && buffer_[i].asText().size() > f.maxLength())
            throw DbError(ErrorKind::FieldTooSmall,
                          QStringLiteral("A(z) %1 mező legfeljebb %2 karaktert fogad.").arg(f.name).arg(f.maxLength()));
    }
    WriteKey key;
    key.add = mode_ == EditMode::Add;
    Params values;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (changed_[i]) {
            key.bits[i / 64] |= quint64(1) << (i % 64);
            values.push_back(buffer_[i]);
        }
    const bool nothingChanged = values.empty();
    if (mode_ == EditMode::Edit) {
        if (!nothingChanged) {
            values.push_back(Value(std::int64_t(editRowid_)));
            const int n = runWrite(writeStmt(key), values);
            cache_.erase(editRowid_);
            if (n == 0) {
                releaseLock();
                mode_ = EditMode::None;
                throw DbError(ErrorKind::NoCurrentRecord, QStringLiteral("A rekordot közben egy másik felhasználó törölte."));
            }
        }
        lastModified_ = Bookmark{bookmarkTable_, editRowid_};
        releaseLock();
        mode_ = EditMode::None;
        const int row = pos_;
        const auto obs = observers_;
        for (Observer* o : obs) o->recordsetRowChanged(*this, row);
        return;
    }
    // Add
    runWrite(writeStmt(key), values);
    const qint64 id = sqlite3_last_insert_rowid(db_->handle());
    if (!idsLoaded_) {
        // An added row's position follows the counted rows: it is known once they are counted,
        // when something asks for it.
        lazyAdded_.push_back(id);
    } else {
        if (idsAscending_ && !ids_.empty() && id <= ids_.back()) idsAscending_ = false;
        ids_.push_back(id);
        if (positionsBuilt_) positions_.emplace(id, int(ids_.size()) - 1);
    }
    lastModified_ = Bookmark{bookmarkTable_, id};
    mode_ = EditMode::None;
    if (recordCountKnown() && recordCount() == 1) pos_ = 0;
    if (!observers_.empty()) notifyReset();
}

// Runs one save in a short transaction of its own, or inside the caller's.
int Recordset::runWrite(WriteStmt& w, const Params& values)
{
    Connection& conn = db_->connection();
    try {
        sqlite3_stmt* st = conn.prepareCached(w.sql, w.st, w.generation);
        if (conn.depth() > 0) return conn.execPrepared(st, values);
        int changed = 0;
        conn.begin();
        try {
            changed = conn.execPrepared(st, values);
        } catch (...) {
            conn.rollback();
            throw;
        }
        conn.commit();
        return changed;
    } catch (const DbError& e) {
        // A busy file on saving is "cannot save now", which the windows report as such.
        if (e.kind() == ErrorKind::Locked) throw DbError(ErrorKind::CannotSave, e.message());
        throw;
    }
}

// The UPDATE or INSERT for one set of changed fields, kept: a window saves the same fields
// again and again.
Recordset::WriteStmt& Recordset::writeStmt(const WriteKey& key)
{
    auto it = writeSql_.find(key);
    if (it != writeSql_.end()) return it->second;
    QStringList cols;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (key.bits[i / 64] & (quint64(1) << (i % 64))) cols << jet::quoteIdent(columnNames_[i]);
    QString sql;
    if (!key.add) {
        QStringList sets;
        for (const QString& c : cols) sets << c + QStringLiteral(" = ?");
        sql = QStringLiteral("UPDATE ") + qualifiedTable() + QStringLiteral(" SET ") + sets.join(QLatin1Char(',')) +
              QStringLiteral(" WHERE rowid = ?");
    } else if (cols.isEmpty()) {
        sql = QStringLiteral("INSERT INTO ") + qualifiedTable() + QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
        sql = QStringLiteral("INSERT INTO ") + qualifiedTable() + QStringLiteral(" (") + cols.join(QLatin1Char(',')) +
              QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return writeSql_.emplace(key, WriteStmt{sql, nullptr, -1}).first->second;
}

void Recordset::cancelUpdate()
{
    releaseLock();
    mode_ = EditMode::None;
    buffer_.clear();
    changed_.clear();
}

void Recordset::deleteCurrent()
{
    if (!keyset_) throw DbError(ErrorKind::CannotSave, QStringLiteral("Ez az adathalmaz csak olvasható."));
    requireCurrent();
    if (mode_ != EditMode::None) cancelUpdate();
    test_hooks::check(test_hooks::Operation::Delete, table_);
    loadIds();
    const qint64 id = ids_[size_t(pos_)];
    if (!db_->locksFor(lockFilePath_).lockRow(table_, id, this))
        throw DbError(ErrorKind::Locked, QStringLiteral("Az adatot egy másik felhasználó zárolta."));
    holdsLock_ = true;
    editRowid_ = id;
    try {
        db_->transaction([&] {
            db_->connection().exec(QStringLiteral("DELETE FROM ") + qualifiedTable() + QStringLiteral(" WHERE rowid = ?"),
                                   {Value(std::int64_t(id))});
        });
    } catch (...) {
        releaseLock();
        throw;
    }
    releaseLock();
    cache_.erase(id);
    ids_.erase(ids_.begin() + pos_);
    keysetChanged();
    currentDeleted_ = true;
    notifyReset();
}

// --- finding -----------------------------------------------------------------------------

QString Recordset::whereSql(const Criteria& c, Params& out) const
{
    QStringList parts;
    for (const Criterion& cr : c) {
        const int fi = fieldIndex(cr.field);
        if (fi < 0) throw DbError(ErrorKind::NotFound, QStringLiteral("Nem található a(z) %1 mező.").arg(cr.field));
        const QString column = jet::quoteIdent(columnNames_[size_t(fi)]);
        const FieldType type = fields_[size_t(fi)].type;
        QString from, to;
        if (cr.op == Compare::Like && (type == FieldType::Text || type == FieldType::Memo) &&
            huPrefixRange(cr.value.asText(), from, to)) {
            // A pattern that begins with a text also bounds the rows by that text in the
            // comparison's order, so that an index of the column finds them without a scan;
            // the `like` still decides.
            parts << QStringLiteral("(%1 COLLATE HU >= ? AND %1 COLLATE HU < ? AND %1 LIKE ?)").arg(column);
            out.push_back(Value(from));
            out.push_back(Value(to));
            out.push_back(Value(cr.value.asText()));
            continue;
        }
        parts << column + opSql(cr.op);
        if (cr.op == Compare::IsNull || cr.op == Compare::IsNotNull) continue;
        if (cr.op == Compare::Like) out.push_back(Value(cr.value.asText()));
        else out.push_back(coerce(fields_[size_t(fi)], cr.value));
    }
    return parts.join(QStringLiteral(" AND "));
}

bool Recordset::snapshotMatches(int row, const Criteria& c) const
{
    for (const Criterion& cr : c) {
        const int fi = fieldIndex(cr.field);
        if (fi < 0) throw DbError(ErrorKind::NotFound, QStringLiteral("Nem található a(z) %1 mező.").arg(cr.field));
        const Value& v = rows_[size_t(row)].values[size_t(fi)];
        switch (cr.op) {
        case Compare::IsNull:
            if (!v.isNull()) return false;
            continue;
        case Compare::IsNotNull:
            if (v.isNull()) return false;
            continue;
        case Compare::Like:
            if (v.isNull() || !jetLike(v.asText(), cr.value.asText())) return false;
            continue;
        default:
            break;
        }
        if (v.isNullOrEmpty() || cr.value.isNullOrEmpty()) return false;
        const int cmp = compareValues(v, cr.value);
        bool ok = false;
        switch (cr.op) {
        case Compare::Equal: ok = cmp == 0; break;
        case Compare::NotEqual: ok = cmp != 0; break;
        case Compare::Less: ok = cmp < 0; break;
        case Compare::LessEqual: ok = cmp <= 0; break;
        case Compare::Greater: ok = cmp > 0; break;
        case Compare::GreaterEqual: ok = cmp >= 0; break;
        default: break;
        }
        if (!ok) return false;
    }
    return true;
}

std::vector<int> Recordset::matchingRows(const Criteria& c) const
{
    std::vector<int> out;
    if (!keyset_) {
        for (int i = 0; i < recordCount(); ++i)
            if (snapshotMatches(i, c)) out.push_back(i);
        return out;
    }
    loadIds();   // every hit needs its position
    Params p = params_;
    QString sql = QStringLiteral("SELECT rowid FROM ") + qualifiedTable() + QStringLiteral(" WHERE ");
    if (!where_.isEmpty()) sql += QLatin1Char('(') + where_ + QStringLiteral(") AND ");
    Params cp;
    const QString crit = whereSql(c, cp);
    sql += crit.isEmpty() ? QStringLiteral("1") : crit;
    // The statement's own parameters come first, then the criterion's.
    p.insert(p.end(), cp.begin(), cp.end());
    Connection& conn = db_->connection();
    sqlite3_stmt* st = conn.prepare(sql);
    bindParams(st, p);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // Rows added elsewhere since the keyset was read are not part of the set.
        const int row = positionOf(sqlite3_column_int64(st, 0));
        if (row >= 0) out.push_back(row);
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) throwSqlite(conn.db(), rc);
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

// The recordset's order when it is one column (the sorts the windows ask for): the column as
// SQLite text and its direction. Anything else (several terms, expressions) is no such order.
bool singleColumnOrder(const QString& orderBy, QString& column, bool& descending)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*("(?:[^"]|"")+"|\[[^\]]+\]|[\w]+)\s*(ASC|DESC)?\s*$)"),
                                       QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = re.match(orderBy);
    if (!m.hasMatch()) return false;
    column = m.captured(1);
    descending = m.captured(2).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    return true;
}

} // namespace

// The first match from start on, found by the database: each step is one indexed query with
// LIMIT 1 for the rows that follow the start row in the recordset's order (rows of the start
// row's own value after it by row id, then the rows of the values beyond, then the Nulls where
// they come). -2 when the order is not one the database can continue from.
int Recordset::seekMatch(const Criteria& c, int start, bool forward) const
{
    QString column;
    bool descending = false;
    const bool byRowid = orderBy_.isEmpty();
    if (!byRowid && !singleColumnOrder(orderBy_, column, descending)) return -2;

    Connection& conn = db_->connection();
    const qint64 anchor = idAt(start);
    sqlite3_value* anchorValue = nullptr;
    if (!byRowid) {
        sqlite3_stmt* st = conn.prepare(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + qualifiedTable() +
                                        QStringLiteral(" WHERE rowid = ?"));
        sqlite3_bind_int64(st, 1, anchor);
        if (sqlite3_step(st) == SQLITE_ROW) anchorValue = sqlite3_value_dup(sqlite3_column_value(st, 0));
        sqlite3_reset(st);
        if (!anchorValue) return -2;   // the start row went meanwhile
    }
    struct Free {
        sqlite3_value* v;
        ~Free() { sqlite3_value_free(v); }
    } freeAnchor{anchorValue};

    Params critParams;
    const QString crit = whereSql(c, critParams);
    QString head = QStringLiteral("SELECT rowid FROM ") + qualifiedTable() + QStringLiteral(" WHERE ");
    if (!where_.isEmpty()) head += QLatin1Char('(') + where_ + QStringLiteral(") AND ");
    if (!crit.isEmpty()) head += QLatin1Char('(') + crit + QStringLiteral(") AND ");
    const QString rowOrder = forward ? QStringLiteral("rowid") : QStringLiteral("rowid DESC");
    const QString rowFrom = forward ? QStringLiteral("rowid >= ?") : QStringLiteral("rowid <= ?");

    struct Step {
        QString cond;
        QString order;
        bool bindValue;   // the anchor's value comes first, then (when rowFrom is used) the anchor
        bool bindAnchor;
    };
    std::vector<Step> steps;
    if (byRowid) {
        steps.push_back({rowFrom, rowOrder, false, true});
    } else {
        const bool nullAnchor = sqlite3_value_type(anchorValue) == SQLITE_NULL;
        const bool up = forward != descending;   // towards larger values
        const QString valueOrder = column + (up ? QString() : QStringLiteral(" DESC")) + QStringLiteral(", ") + rowOrder;
        if (nullAnchor) {
            steps.push_back({column + QStringLiteral(" IS NULL AND ") + rowFrom, rowOrder, false, true});
            if (up) steps.push_back({column + QStringLiteral(" IS NOT NULL"), valueOrder, false, false});
        } else {
            steps.push_back({column + QStringLiteral(" = ? AND ") + rowFrom, rowOrder, true, true});
            steps.push_back({column + (up ? QStringLiteral(" > ?") : QStringLiteral(" < ?")), valueOrder, true, false});
            // Nulls sort first: they follow only when moving towards smaller values.
            if (!up) steps.push_back({column + QStringLiteral(" IS NULL"), rowOrder, false, false});
        }
    }
    for (const Step& step : steps) {
        sqlite3_stmt* st = conn.prepare(head + step.cond + QStringLiteral(" ORDER BY ") + step.order + QStringLiteral(" LIMIT 1"));
        Params p = params_;
        p.insert(p.end(), critParams.begin(), critParams.end());
        bindParams(st, p);
        int next = int(p.size()) + 1;
        if (step.bindValue) sqlite3_bind_value(st, next++, anchorValue);
        if (step.bindAnchor) sqlite3_bind_int64(st, next++, anchor);
        const int rc = sqlite3_step(st);
        const qint64 found = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_reset(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) throwSqlite(conn.db(), rc);
        if (rc == SQLITE_DONE) continue;
        // A row added elsewhere, or one whose value changed since the keyset was read, stands
        // where the keyset does not have it: then the rows in between are looked at one by one.
        const int row = positionOf(found);
        if (row < 0 || (forward ? row < start : row > start)) return -2;
        return row;
    }
    return -1;
}

int Recordset::matchFrom(const Criteria& c, int start, bool forward) const
{
    settle();
    if (!inSet(start)) return -1;
    if (!keyset_) {
        for (int i = start; forward ? i < recordCount() : i >= 0; i += forward ? 1 : -1)
            if (snapshotMatches(i, c)) return i;
        return -1;
    }
    const int row = seekMatch(c, start, forward);
    if (row != -2) return row;
    const std::vector<int> rows = matchingRows(c);
    if (forward) {
        auto it = std::lower_bound(rows.begin(), rows.end(), start);
        return it != rows.end() ? *it : -1;
    }
    auto it = std::upper_bound(rows.begin(), rows.end(), start);
    return it != rows.begin() ? *(it - 1) : -1;
}

bool Recordset::findFrom(const Criteria& c, int start, int step)
{
    const int found = matchFrom(c, start, step > 0);
    noMatch_ = found < 0;
    if (found >= 0) moveTo(found);
    return found >= 0;
}

bool Recordset::findFirst(const Criteria& c) { return findFrom(c, 0, +1); }
bool Recordset::findLast(const Criteria& c) { return findFrom(c, recordCount() - 1, -1); }
bool Recordset::findNext(const Criteria& c)
{
    settle();
    return findFrom(c, currentDeleted_ ? pos_ : pos_ + 1, +1);
}
bool Recordset::findPrevious(const Criteria& c)
{
    settle();
    return findFrom(c, pos_ - 1, -1);
}

// --- re-reading --------------------------------------------------------------------------

void Recordset::requery()
{
    notifyWillMove();
    load();
    notifyReset();
}

void Recordset::requery(const QString& source, const Params& params)
{
    notifyWillMove();
    source_ = source;
    params_ = params;
    sortOrder_.clear();
    snapshotSort_.clear();
    load();
    notifyReset();
}

void Recordset::refresh()
{
    cache_.clear();
    notifyReset();
}

void Recordset::sortBy(const QString& field, bool descending)
{
    const int fi = fieldIndex(field);
    if (fi < 0) throw DbError(ErrorKind::NotFound, QStringLiteral("Nem található a(z) %1 mező.").arg(field));
    notifyWillMove();
    if (mode_ != EditMode::None) cancelUpdate();
    if (keyset_) {
        orderBy_ = sortOrder_ = jet::quoteIdent(columnNames_[size_t(fi)]) + (descending ? QStringLiteral(" DESC") : QString());
        reloadKeyset();
    } else {
        snapshotSort_ = QLatin1Char('[') + fields_[size_t(fi)].name + QLatin1Char(']') + (descending ? QStringLiteral(" DESC") : QString());
        streamTo(std::numeric_limits<int>::max());
        std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
            const Value& x = a.values[size_t(fi)];
            const Value& y = b.values[size_t(fi)];
            // Null sorts first, as in the files.
            int cmp = x.isNullOrEmpty() ? (y.isNullOrEmpty() ? 0 : -1) : (y.isNullOrEmpty() ? 1 : compareValues(x, y));
            return descending ? cmp > 0 : cmp < 0;
        });
    }
    pos_ = 0;
    currentDeleted_ = false;
    notifyReset();
}

void Recordset::setSort(const QString& orderBy)
{
    notifyWillMove();
    if (mode_ != EditMode::None) cancelUpdate();
    Connection& conn = db_->connection();
    if (keyset_) {
        orderBy_ = sortOrder_ = orderBy.trimmed().isEmpty() ? QString() : conn.translate(orderBy, schema_);
        reloadKeyset();
        pos_ = 0;
        currentDeleted_ = false;
    } else {
        snapshotSort_ = orderBy;
        load();
    }
    notifyReset();
}

void Recordset::close()
{
    if (open_ && !observers_.empty()) notifyWillMove();
    releaseLock();
    mode_ = EditMode::None;
    open_ = false;
    ids_.clear();
    idsLoaded_ = true;
    lazyCounted_ = true;
    lazyTail_ = false;
    keysetGeneration_ = ++keysetsRead;
    lazyKnown_.clear();
    lazyAdded_.clear();
    keysetChanged();
    rows_.clear();
    stream_.reset();
    streamDone_ = true;
    cache_.clear();
}

void Recordset::addObserver(Observer* o)
{
    if (std::find(observers_.begin(), observers_.end(), o) == observers_.end()) observers_.push_back(o);
}

void Recordset::removeObserver(Observer* o)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

} // namespace engine
