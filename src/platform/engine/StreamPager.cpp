#include "StreamPager.h"

#include "Connection.h"

#include <QHash>
#include <algorithm>
#include <array>

namespace engine {

namespace {

// The select is read as SQLite text, after its translation from the original dialect.
enum class Tk { Word, Quoted, String, Number, Param, Open, Close, Comma, Other };

struct Token {
    Tk kind;
    int begin = 0, end = 0;   // in the text
    int depth = 0;            // parentheses around it; a parenthesis has the outer depth
    int param = 0;            // a parameter's number in the paged select
};

bool wordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// The tokens of SQLite text. False for text the pager does not take: numbered or named
// parameters, which the key's parameters could not be numbered after.
bool scan(const QString& s, std::vector<Token>& out, int& params)
{
    const int n = int(s.size());
    int depth = 0;
    for (int i = 0; i < n;) {
        const QChar c = s[i];
        const int begin = i;
        Tk kind = Tk::Other;
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n') ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const int close = int(s.indexOf(QLatin1String("*/"), i + 2));
            i = close < 0 ? n : close + 2;
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            ++i;
            while (i < n) {
                if (s[i] == close) {
                    // A doubled quote stands for one (not in brackets).
                    if (c != u'[' && i + 1 < n && s[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            i = std::min(i + 1, n);
            kind = c == u'\'' ? Tk::String : Tk::Quoted;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            while (i < n && (wordChar(s[i]) || s[i] == u'.' ||
                             ((s[i] == u'+' || s[i] == u'-') && (s[i - 1] == u'e' || s[i - 1] == u'E'))))
                ++i;
            kind = Tk::Number;
        } else if (c == u'?') {
            ++i;
            if (i < n && s[i].isDigit()) return false;
            kind = Tk::Param;
        } else if ((c == u':' || c == u'@' || c == u'$') && i + 1 < n && wordChar(s[i + 1])) {
            return false;
        } else if (wordChar(c)) {
            while (i < n && wordChar(s[i])) ++i;
            kind = Tk::Word;
        } else if (c == u'(') {
            out.push_back({Tk::Open, i, i + 1, depth++});
            ++i;
            continue;
        } else if (c == u')') {
            depth = std::max(depth - 1, 0);
            out.push_back({Tk::Close, i, i + 1, depth});
            ++i;
            continue;
        } else if (c == u',') {
            ++i;
            kind = Tk::Comma;
        } else {
            ++i;
        }
        out.push_back({kind, begin, i, depth, kind == Tk::Param ? ++params : 0});
    }
    return true;
}

struct Select {
    const QString& text;
    std::vector<Token> t;

    bool isWord(size_t i, const char* w) const
    {
        return i < t.size() && t[i].kind == Tk::Word && text.mid(t[i].begin, t[i].end - t[i].begin).compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    // The text of tokens [a, b), its parameters numbered.
    QString span(size_t a, size_t b) const
    {
        if (a >= b) return {};
        QString out;
        int pos = t[a].begin;
        for (size_t i = a; i < b; ++i) {
            if (t[i].kind != Tk::Param) continue;
            out += text.mid(pos, t[i].begin - pos) + QLatin1Char('?') + QString::number(t[i].param);
            pos = t[i].end;
        }
        return out + text.mid(pos, t[b - 1].end - pos);
    }
    // The same tokens compared as names compare: letter case and quotes do not count.
    QString folded(size_t a, size_t b) const
    {
        QStringList parts;
        for (size_t i = a; i < b; ++i) {
            QString x = text.mid(t[i].begin, t[i].end - t[i].begin);
            if (t[i].kind == Tk::Quoted) x = x.mid(1, x.size() - 2);
            parts << (t[i].kind == Tk::Word || t[i].kind == Tk::Quoted ? x.toCaseFolded() : x);
        }
        return parts.join(QLatin1Char(' '));
    }
    // The items of a list at depth 0 between tokens a and b, split at its commas.
    std::vector<std::pair<size_t, size_t>> items(size_t a, size_t b) const
    {
        std::vector<std::pair<size_t, size_t>> out;
        size_t from = a;
        for (size_t i = a; i < b; ++i)
            if (t[i].depth == 0 && t[i].kind == Tk::Comma) {
                out.push_back({from, i});
                from = i + 1;
            }
        out.push_back({from, b});
        return out;
    }
    bool isName(size_t i) const { return i < t.size() && (t[i].kind == Tk::Word || t[i].kind == Tk::Quoted); }
};

// One table (with its schema, an alias, an index hint): the row id names its rows.
bool oneTable(const Select& s, size_t a, size_t b)
{
    size_t i = a;
    if (!s.isName(i)) return false;
    ++i;
    if (i < b && s.t[i].kind == Tk::Other && s.text[s.t[i].begin] == u'.') {
        if (!s.isName(i + 1)) return false;
        i += 2;
    }
    if (s.isWord(i, "AS")) ++i;
    if (i < b && s.isName(i) && !s.isWord(i, "NOT") && !s.isWord(i, "INDEXED")) ++i;
    if (s.isWord(i, "NOT") && s.isWord(i + 1, "INDEXED")) i += 2;
    else if (s.isWord(i, "INDEXED") && s.isWord(i + 1, "BY") && s.isName(i + 2)) i += 3;
    return i == b;
}

} // namespace

struct StreamPager::Shape {
    struct Term {
        QString sql;            // the expression, as the select's order or grouping writes it
        bool descending = false;
    };
    // The select in parts, its own parameters numbered (?1 … ?N) so that the key's come after.
    QString selectList, from, where, groupBy, having;
    int ownParams = 0;
    qint64 top = -1;            // the select's own limit (Top N), or -1
    std::vector<Term> key;
    QString firstPage;

    static std::shared_ptr<const Shape> of(const QString& sqliteSelect);
    QString keyParam(size_t i) const { return QLatin1Char('?') + QString::number(ownParams + int(i) + 1); }
    QString pageSql(const QString& condition) const;
};

StreamPager::StreamPager(std::shared_ptr<const Shape> shape)
    : shape_(std::move(shape))
{
}

StreamPager::~StreamPager()
{
    clearKey();
}

// A window opens the same few selects again and again: each is taken apart once.
std::unique_ptr<StreamPager> StreamPager::make(const QString& sqliteSelect)
{
    thread_local QHash<QString, std::shared_ptr<const Shape>> shapes;
    auto it = shapes.constFind(sqliteSelect);
    if (it == shapes.constEnd()) {
        if (shapes.size() > 256) shapes.clear();
        it = shapes.insert(sqliteSelect, Shape::of(sqliteSelect));
    }
    return *it ? std::unique_ptr<StreamPager>(new StreamPager(*it)) : nullptr;
}

std::shared_ptr<const StreamPager::Shape> StreamPager::Shape::of(const QString& sqliteSelect)
{
    Select s{sqliteSelect, {}};
    int params = 0;
    if (!scan(sqliteSelect, s.t, params) || !s.isWord(0, "SELECT")) return nullptr;
    size_t list = 1;
    if (s.isWord(list, "DISTINCT")) return nullptr;
    if (s.isWord(list, "ALL")) ++list;

    // The clauses at depth 0, each at most once and in their order.
    enum Clause { From, Where, Group, Having, Order, Limit, Count };
    std::array<size_t, Count> at;
    at.fill(size_t(-1));
    std::array<size_t, Count> body = at;
    int last = -1;
    for (size_t i = list; i < s.t.size(); ++i) {
        if (s.t[i].depth != 0) continue;
        int c = -1;
        size_t words = 1;
        if (s.isWord(i, "FROM")) c = From;
        else if (s.isWord(i, "WHERE")) c = Where;
        else if (s.isWord(i, "GROUP") && s.isWord(i + 1, "BY")) c = Group, words = 2;
        else if (s.isWord(i, "HAVING")) c = Having;
        else if (s.isWord(i, "ORDER") && s.isWord(i + 1, "BY")) c = Order, words = 2;
        else if (s.isWord(i, "LIMIT")) c = Limit;
        else if (s.isWord(i, "UNION") || s.isWord(i, "INTERSECT") || s.isWord(i, "EXCEPT") || s.isWord(i, "WINDOW") ||
                 s.isWord(i, "OVER") || s.isWord(i, "OFFSET") || s.isWord(i, "VALUES") ||
                 (s.t[i].kind == Tk::Other && s.text[s.t[i].begin] == u';'))
            return nullptr;
        if (c < 0) continue;
        if (c <= last) return nullptr;
        last = c;
        at[size_t(c)] = i;
        body[size_t(c)] = i + words;
    }
    if (at[From] == size_t(-1)) return nullptr;
    const auto end = [&](int c) {
        for (int k = c + 1; k < Count; ++k)
            if (at[size_t(k)] != size_t(-1)) return at[size_t(k)];
        return s.t.size();
    };
    const auto clause = [&](int c) { return at[size_t(c)] == size_t(-1) ? QString() : s.span(body[size_t(c)], end(c)); };

    auto p = std::make_shared<Shape>();
    p->ownParams = params;
    p->selectList = s.span(list, at[From]);
    p->from = clause(From);
    p->where = clause(Where);
    p->groupBy = clause(Group);
    p->having = clause(Having);
    if (at[Limit] != size_t(-1)) {
        // Top N: the pages together read no more than N rows.
        const size_t n = body[Limit];
        bool ok = false;
        if (n + 1 == s.t.size() && s.t[n].kind == Tk::Number) p->top = s.span(n, n + 1).toLongLong(&ok);
        if (!ok || p->top < 0) return nullptr;
    }
    if (at[Having] != size_t(-1) && at[Group] == size_t(-1)) return nullptr;

    // An order term that names a column of the result by its alias is that column's expression.
    QHash<QString, QString> aliases;
    for (const auto& [a, b] : s.items(list, at[From]))
        if (b >= a + 3 && s.isWord(b - 2, "AS") && s.isName(b - 1))
            aliases.insert(s.folded(b - 1, b), b - 2 == a + 1 ? s.span(a, b - 2) : QLatin1Char('(') + s.span(a, b - 2) + QLatin1Char(')'));

    struct Named {
        Term term;
        QString folded;
    };
    std::vector<Named> order;
    if (at[Order] != size_t(-1))
        for (auto [a, b] : s.items(body[Order], end(Order))) {
            Term term;
            if (b > a && (s.isWord(b - 1, "ASC") || s.isWord(b - 1, "DESC"))) {
                term.descending = s.isWord(b - 1, "DESC");
                --b;
            }
            if (b == a || (b == a + 1 && s.t[a].kind == Tk::Number)) return nullptr;
            for (size_t i = a; i < b; ++i)
                if (s.t[i].depth == 0 && s.isWord(i, "NULLS")) return nullptr;
            const auto alias = b == a + 1 && s.isName(a) ? aliases.constFind(s.folded(a, b)) : aliases.constEnd();
            if (alias != aliases.constEnd()) {
                term.sql = *alias;
                Select inner{term.sql, {}};
                int none = 0;
                if (!scan(term.sql, inner.t, none) || none > 0) return nullptr;
                order.push_back({term, inner.folded(0, inner.t.size())});
            } else {
                term.sql = s.span(a, b);
                order.push_back({term, s.folded(a, b)});
            }
        }

    // The rest of the key: what tells apart the rows of equal order terms.
    const bool descending = !order.empty() && order.back().term.descending;
    std::vector<Named> rest;
    if (at[Group] != size_t(-1)) {
        // A group is one row: its grouping terms are its key. An order by anything else (a sum)
        // could not be continued from a key that the rows of a group share.
        for (auto [a, b] : s.items(body[Group], end(Group))) {
            if (b == a || (b == a + 1 && s.t[a].kind == Tk::Number)) return nullptr;
            rest.push_back({Term{s.span(a, b), descending}, s.folded(a, b)});
        }
        for (const Named& o : order)
            if (std::none_of(rest.begin(), rest.end(), [&](const Named& g) { return g.folded == o.folded; })) return nullptr;
    } else {
        if (!oneTable(s, body[From], end(From))) return nullptr;
        rest.push_back({Term{QStringLiteral("rowid"), descending}, QStringLiteral("rowid")});
    }
    for (const Named& o : order) p->key.push_back(o.term);
    for (const Named& r : rest)
        if (std::none_of(order.begin(), order.end(), [&](const Named& o) { return o.folded == r.folded; })) p->key.push_back(r.term);
    p->firstPage = p->pageSql(QString());
    return p;
}

QString StreamPager::Shape::pageSql(const QString& condition) const
{
    QString sql = QStringLiteral("SELECT ") + selectList;
    QStringList order;
    for (const Term& k : key) {
        sql += QStringLiteral(", ") + k.sql;
        order << k.sql + (k.descending ? QStringLiteral(" DESC") : QString());
    }
    sql += QStringLiteral(" FROM ") + from;
    if (!where.isEmpty() && !condition.isEmpty()) sql += QStringLiteral(" WHERE (") + where + QStringLiteral(") AND (") + condition + QLatin1Char(')');
    else if (!where.isEmpty() || !condition.isEmpty()) sql += QStringLiteral(" WHERE ") + where + condition;
    if (!groupBy.isEmpty()) sql += QStringLiteral(" GROUP BY ") + groupBy;
    if (!having.isEmpty()) sql += QStringLiteral(" HAVING ") + having;
    return sql + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")) + QStringLiteral(" LIMIT ") + keyParam(key.size());
}

// The rows whose terms from `from` on come after the last key's, Nulls first in an ascending
// order and last in a descending one; empty when no row can.
QString StreamPager::afterKey(size_t from) const
{
    const Shape& p = *shape_;
    if (from >= p.key.size()) return {};
    const Shape::Term& k = p.key[from];
    const bool null = sqlite3_value_type(last_[from]) == SQLITE_NULL;
    QStringList parts;
    if (null && !k.descending) parts << k.sql + QStringLiteral(" IS NOT NULL");
    else if (!null) parts << (k.descending ? k.sql + QStringLiteral(" < ") + p.keyParam(from) + QStringLiteral(" OR ") + k.sql + QStringLiteral(" IS NULL")
                                           : k.sql + QStringLiteral(" > ") + p.keyParam(from));
    const QString rest = afterKey(from + 1);
    if (!rest.isEmpty())
        parts << (null ? k.sql + QStringLiteral(" IS NULL") : k.sql + QStringLiteral(" = ") + p.keyParam(from)) + QStringLiteral(" AND (") + rest + QLatin1Char(')');
    if (parts.size() < 2) return parts.value(0);
    return QLatin1Char('(') + parts.join(QStringLiteral(") OR (")) + QLatin1Char(')');
}

void StreamPager::clearKey()
{
    for (sqlite3_value* v : last_) sqlite3_value_free(v);
    last_.clear();
}

bool StreamPager::compiles(Connection& conn) const
{
    try {
        conn.prepare(shape_->firstPage);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

int StreamPager::read(Connection& conn, const Params& params, qint64 limit, const std::function<void(sqlite3_stmt*)>& row)
{
    const Shape& p = *shape_;
    const size_t keys = p.key.size();
    qint64 got = 0;
    while (!done_ && got < limit) {
        qint64 want = limit - got;
        if (p.top >= 0) {
            if (read_ >= p.top) {
                done_ = true;
                break;
            }
            want = std::min(want, p.top - read_);
        }
        // The part of the order the page reads: where the first term is Null, or where it is not.
        const Shape::Term& first = p.key.front();
        const bool inNulls = start_ == From::Nulls || (start_ == From::Key && sqlite3_value_type(last_[0]) == SQLITE_NULL);
        QString condition;
        bool empty = false;
        switch (start_) {
        case From::Beginning: break;
        case From::Nulls: condition = first.sql + QStringLiteral(" IS NULL"); break;
        case From::Values: condition = first.sql + QStringLiteral(" IS NOT NULL"); break;
        case From::Key: {
            const QString rest = afterKey(1);
            const bool ascending = std::none_of(p.key.begin(), p.key.end(), [](const Shape::Term& k) { return k.descending; });
            const bool noNull = std::none_of(last_.begin(), last_.end(), [](sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; });
            if (inNulls) {
                empty = rest.isEmpty();
                condition = first.sql + QStringLiteral(" IS NULL AND (") + rest + QLatin1Char(')');
            } else if (ascending && noNull) {
                // One comparison of the whole key, which an index of its terms seeks to.
                QStringList terms, values;
                for (size_t i = 0; i < keys; ++i) {
                    terms << p.key[i].sql;
                    values << p.keyParam(i);
                }
                condition = QLatin1Char('(') + terms.join(QStringLiteral(", ")) + QStringLiteral(") > (") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
            } else {
                // The first term bounds the rows, so that an index of it seeks to the key.
                const QString v = p.keyParam(0);
                condition = first.sql + (first.descending ? QStringLiteral(" <= ") : QStringLiteral(" >= ")) + v + QStringLiteral(" AND (") +
                            first.sql + (first.descending ? QStringLiteral(" < ") : QStringLiteral(" > ")) + v;
                if (!rest.isEmpty()) condition += QStringLiteral(" OR (") + first.sql + QStringLiteral(" = ") + v + QStringLiteral(" AND (") + rest + QStringLiteral("))");
                condition += QLatin1Char(')');
            }
            break;
        }
        }
        qint64 n = 0;
        if (!empty) {
            sqlite3_stmt* st = conn.prepare(start_ == From::Beginning ? p.firstPage : p.pageSql(condition));
            bindParams(st, params);
            if (start_ == From::Key)
                for (size_t i = 0; i < keys; ++i)
                    if (sqlite3_value_type(last_[i]) != SQLITE_NULL) sqlite3_bind_value(st, p.ownParams + int(i) + 1, last_[i]);
            sqlite3_bind_int64(st, p.ownParams + int(keys) + 1, want);
            const int own = sqlite3_column_count(st) - int(keys);
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                row(st);
                clearKey();
                for (size_t i = 0; i < keys; ++i) last_.push_back(sqlite3_value_dup(sqlite3_column_value(st, own + int(i))));
                ++n;
            }
            sqlite3_reset(st);
            if (rc != SQLITE_DONE) {
                done_ = true;
                throwSqlite(conn.db(), rc);
            }
        }
        got += n;
        read_ += n;
        const From was = start_;
        if (n > 0) start_ = From::Key;
        if (n < want) {
            // This part of the order is read to its end: the other part follows, or nothing.
            if (was == From::Beginning) done_ = true;
            else if (inNulls && !first.descending) start_ = From::Values;
            else if (!inNulls && first.descending) start_ = From::Nulls;
            else done_ = true;
        }
    }
    return int(got);
}

} // namespace engine
