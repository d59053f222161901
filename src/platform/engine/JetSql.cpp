/*
 * Translates statements of the original engine's dialect into SQLite's, and picks apart the simple
 * selects that can be opened as updatable dynasets. A hand-written tokenizer turns the text into
 * tokens that carry their parenthesis depth. translate then rewrites that token list in place, in
 * passes: TOP becomes LIMIT, & becomes || with ifnull, table positions are found, table and file
 * names go through the Context callbacks, and then literals, keywords, functions and column names
 * are mapped. Finally it joins the texts back together. parseSimpleSelect and isBareTableName
 * share the tokenizer and keyword set but only inspect the text, and parseSimpleSelect hands its
 * WHERE and ORDER BY back in the original dialect, not SQLite's.
 */
#include "JetSql.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <set>

namespace engine::jet {

namespace {

// Raw marks text already in SQLite's form. Later passes skip it, and translate joins every token's
// text at the end, so a token blanked to Space or emptied as Raw adds nothing to the output.
enum class Kind { Space, Word, Ident, String, Number, Date, Param, Op, Open, Close, Comma, Dot, Raw };

struct Tok {
    Kind kind;
    QString text;   // words/idents: the name; strings: the value; others: the text
    int depth = 0;  // parenthesis depth; an opening or closing parenthesis has the outer depth
};

// Words treated as keywords are never taken as table names or functions. They are written
// upper-case, except TRUE, FALSE, DISTINCTROW and MOD, which are replaced. The set is built once,
// on first use.
const QSet<QString>& keywords()
{
    static const QSet<QString> k = {
        "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "IN", "IS", "NULL", "LIKE", "BETWEEN", "ORDER", "BY",
        "GROUP", "HAVING", "AS", "ON", "JOIN", "INNER", "LEFT", "RIGHT", "OUTER", "UNION", "ALL", "DISTINCT",
        "INSERT", "INTO", "VALUES", "UPDATE", "SET", "DELETE", "ASC", "DESC", "TOP", "CASE", "WHEN", "THEN",
        "ELSE", "END", "EXISTS", "TRUE", "FALSE", "DISTINCTROW", "MOD", "ESCAPE", "CROSS", "LIMIT", "OFFSET",
        "COLLATE", "CAST"};
    return k;
}

// Letters and digits of any script count, so an accented name tokenizes as one word; _ and $ count
// as well.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Never fails. A character it does not know becomes a one-character Op, and an unterminated quote
// or bracket runs to the end of the text. A ')' without its '(' keeps the depth at 0 instead of
// going negative.
std::vector<Tok> tokenize(const QString& s)
{
    std::vector<Tok> out;
    int depth = 0;
    const int n = int(s.size());
    int i = 0;
    auto push = [&](Kind k, const QString& t) { out.push_back(Tok{k, t, depth}); };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            while (i < n && s[i].isSpace()) ++i;
            // A run of blanks, line breaks included, becomes a single space, so the joined output
            // has one space wherever the input had any whitespace.
            push(Kind::Space, QStringLiteral(" "));
        } else if (c == u'\'' || c == u'"') {
            // Both quote characters open a string value, not a name: "abc" comes out as the text
            // 'abc'. A doubled quote inside stands for one, so 'it''s' gives it's.
            QString v;
            ++i;
            while (i < n) {
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) { v += c; i += 2; continue; }
                    ++i;
                    break;
                }
                v += s[i++];
            }
            push(Kind::String, v);
        } else if (c == u'[' || c == u'`') {
            // A doubled closing bracket stands for one, so that a name or a path holding `]` can be
            // written.
            const QChar close = c == u'[' ? u']' : u'`';
            QString v;
            int k = i + 1;
            // Example: [a]]b] gives the name a]b. The loop stops at a single closing bracket, and
            // i then moves past it.
            while (k < n && (s[k] != close || (k + 1 < n && s[k + 1] == close))) {
                v += s[k];
                k += s[k] == close ? 2 : 1;
            }
            push(Kind::Ident, v);
            i = k + 1;
        } else if (c == u'#') {
            // The text between two # marks is a date only when it parses as one. Otherwise the #
            // stays a lone operator, and the text after it tokenizes as usual.
            const int j = int(s.indexOf(u'#', i + 1));
            const QString inner = j < 0 ? QString() : s.mid(i + 1, j - i - 1);
            if (j > 0 && parseJetDate(inner).ok) {
                push(Kind::Date, inner);
                i = j + 1;
            } else {
                push(Kind::Op, QStringLiteral("#"));
                ++i;
            }
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && (s[j].isDigit() || s[j] == u'.')) ++j;
            // An exponent is taken only when a digit follows the e or its sign. So 1.5e-3 is one
            // number, while 2e stays the number 2 followed by the word e.
            if (j < n && (s[j] == u'e' || s[j] == u'E') && j + 1 < n &&
                (s[j + 1].isDigit() || ((s[j + 1] == u'-' || s[j + 1] == u'+') && j + 2 < n && s[j + 2].isDigit()))) {
                j += 2;
                while (j < n && s[j].isDigit()) ++j;
            }
            // A name may begin with digits only inside brackets; "100" bare is a number.
            push(Kind::Number, s.mid(i, j - i));
            i = j;
        } else if (c == u'?') {
            push(Kind::Param, QStringLiteral("?"));
            ++i;
        } else if ((c == u'@' || c == u':') && i + 1 < n && isWordChar(s[i + 1])) {
            int j = i + 1;
            while (j < n && isWordChar(s[j])) ++j;
            // @name and :name are named placeholders. The token keeps its text, and translate
            // leaves every Param token as it is.
            push(Kind::Param, s.mid(i, j - i));
            i = j;
        } else if (isWordChar(c)) {
            int j = i;
            while (j < n && isWordChar(s[j])) ++j;
            push(Kind::Word, s.mid(i, j - i));
            i = j;
        } else if (c == u'(') {
            push(Kind::Open, QStringLiteral("("));
            // Depth rises after the '(' is pushed and falls before the ')' is pushed. Both
            // parentheses therefore carry the depth outside them, while the tokens between carry
            // one more.
            ++depth;
            ++i;
        } else if (c == u')') {
            if (depth > 0) --depth;
            push(Kind::Close, QStringLiteral(")"));
            ++i;
        } else if (c == u',') {
            push(Kind::Comma, QStringLiteral(","));
            ++i;
        } else if (c == u'.') {
            push(Kind::Dot, QStringLiteral("."));
            ++i;
        } else {
            // Two-character operators are tried before single characters, so <> becomes one token
            // rather than < followed by >.
            static const QStringList two = {"<>", "<=", ">=", "!=", "||", "=="};
            const QString pair = s.mid(i, 2);
            if (two.contains(pair)) {
                push(Kind::Op, pair);
                i += 2;
            } else {
                push(Kind::Op, QString(c));
                ++i;
            }
        }
    }
    return out;
}

// Returns empty for anything but a bare word, so a bracketed [Select] or a string 'FROM' never
// compares equal to a keyword.
QString upperWord(const Tok& t) { return t.kind == Kind::Word ? t.text.toUpper() : QString(); }

// Index of the next token that is not a blank, or -1.
int nextSig(const std::vector<Tok>& t, int i)
{
    for (int k = i + 1; k < int(t.size()); ++k)
        if (t[size_t(k)].kind != Kind::Space) return k;
    return -1;
}

// Decides whether a bracketed name in [file].[table] stands for a database file. A slash, a
// backslash, a colon or one of the two database file endings is enough.
bool looksLikePath(const QString& s)
{
    return s.contains(u'\\') || s.contains(u'/') || s.contains(u':') ||
           s.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive) ||
           s.endsWith(QLatin1String(".kmx"), Qt::CaseInsensitive);
}

QString sqlString(const QString& v)
{
    QString e = v;
    e.replace(u'\'', QStringLiteral("''"));
    return QLatin1Char('\'') + e + QLatin1Char('\'');
}

// Example: #1/2/2023# gives '2023-01-02', and #1/2/2023 14:05# gives '2023-01-02 14:05:00'. A
// midnight time after a date is dropped. A time alone, such as #7:30#, gives '07:30:00'.
QString dateLiteral(const QString& inner)
{
    const ParsedDate d = parseJetDate(inner);
    QString out;
    if (d.hasDate)
        out = QStringLiteral("%1-%2-%3").arg(d.y, 4, 10, QLatin1Char('0')).arg(d.m, 2, 10, QLatin1Char('0')).arg(d.d, 2, 10, QLatin1Char('0'));
    if (d.hasTime && (d.hh || d.mm || d.ss || !d.hasDate)) {
        const QString t = QStringLiteral("%1:%2:%3").arg(d.hh, 2, 10, QLatin1Char('0')).arg(d.mm, 2, 10, QLatin1Char('0')).arg(d.ss, 2, 10, QLatin1Char('0'));
        out = out.isEmpty() ? t : out + QLatin1Char(' ') + t;
    }
    return sqlString(out);
}

// Tokens at which an operand of `&` ends (at the operand's own depth).
bool isConcatBoundary(const Tok& t)
{
    switch (t.kind) {
    case Kind::Comma: return true;
    case Kind::Op: {
        // Comparison operators end an operand, so in a = b & c only b is the left operand of &.
        static const QSet<QString> ops = {"=", "<>", "<", ">", "<=", ">=", "!=", "==", "&", ";"};
        return ops.contains(t.text);
    }
    case Kind::Word: {
        // Keywords that begin or end a clause also end an operand, so in WHERE a & b AND c only a
        // and b are wrapped.
        static const QSet<QString> kw = {"AND", "OR", "NOT", "LIKE", "IS", "BETWEEN", "IN", "AS", "SELECT", "FROM",
                                         "WHERE", "ON", "WHEN", "THEN", "ELSE", "END", "SET", "BY", "HAVING", "DESC",
                                         "ASC", "ESCAPE", "CASE", "LIMIT", "VALUES", "GROUP", "ORDER", "DISTINCT", "UNION"};
        return kw.contains(t.text.toUpper());
    }
    default: return false;
    }
}

// Wraps every operand of `&` in ifnull(…,'') so that a Null joins as an empty text, as it
// did in the original engine, and turns `&` into `||`.
void rewriteConcat(std::vector<Tok>& t)
{
    // Spans are kept in a set, so an operand shared by two & (the b of a & b & c) is wrapped once,
    // not twice.
    std::set<std::pair<int, int>> spans;
    for (int k = 0; k < int(t.size()); ++k) {
        if (!(t[size_t(k)].kind == Kind::Op && t[size_t(k)].text == QLatin1String("&"))) continue;
        const int d = t[size_t(k)].depth;
        // Walks left over the tokens of the operand. It stops at a token of lower depth, at a '('
        // of this depth, or at a boundary of this depth.
        int l = k - 1;
        while (l >= 0) {
            const Tok& x = t[size_t(l)];
            if (x.depth < d || (x.depth == d && x.kind == Kind::Open)) break;
            if (x.depth == d && isConcatBoundary(x)) break;
            --l;
        }
        int r = k + 1;
        while (r < int(t.size())) {
            const Tok& x = t[size_t(r)];
            if (x.depth < d || (x.depth == d && x.kind == Kind::Close)) break;
            if (x.depth == d && isConcatBoundary(x)) break;
            ++r;
        }
        // Blanks at either end stay outside the wrapper. An operand with nothing in it comes back
        // with first past second, and is skipped when wrappers are inserted.
        auto trimmed = [&](int a, int b) {
            while (a <= b && t[size_t(a)].kind == Kind::Space) ++a;
            while (b >= a && t[size_t(b)].kind == Kind::Space) --b;
            return std::pair<int, int>{a, b};
        };
        spans.insert(trimmed(l + 1, k - 1));
        spans.insert(trimmed(k + 1, r - 1));
        // Example: a & b becomes ifnull(a,'') || ifnull(b,''), so Null & 'x' gives 'x' instead of
        // Null.
        t[size_t(k)].text = QStringLiteral("||");
    }
    if (spans.empty()) return;
    std::vector<Tok> out;
    out.reserve(t.size() + spans.size() * 2);
    // Wrappers are inserted only here, in a single pass, because inserting while scanning would
    // shift the indices the spans hold.
    for (int k = 0; k < int(t.size()); ++k) {
        for (const auto& s : spans)
            if (s.first == k && s.first <= s.second) out.push_back(Tok{Kind::Raw, QStringLiteral("ifnull("), 0});
        out.push_back(t[size_t(k)]);
        for (const auto& s : spans)
            if (s.second == k && s.first <= s.second) out.push_back(Tok{Kind::Raw, QStringLiteral(",'')"), 0});
    }
    t.swap(out);
}

// Removes "Top N" after SELECT and puts "LIMIT N" at the end of that select.
void rewriteTop(std::vector<Tok>& t)
{
    // Example: SELECT DISTINCT TOP 5 a FROM t ORDER BY a becomes SELECT DISTINCT a FROM t ORDER BY
    // a LIMIT 5. A TOP followed by anything but a plain number is left untouched.
    for (int k = 0; k < int(t.size()); ++k) {
        if (upperWord(t[size_t(k)]) != QLatin1String("SELECT")) continue;
        int w = nextSig(t, k);
        if (w >= 0 && (upperWord(t[size_t(w)]) == QLatin1String("DISTINCT") || upperWord(t[size_t(w)]) == QLatin1String("DISTINCTROW")))
            w = nextSig(t, w);
        if (w < 0 || upperWord(t[size_t(w)]) != QLatin1String("TOP")) continue;
        const int num = nextSig(t, w);
        if (num < 0 || t[size_t(num)].kind != Kind::Number) continue;
        const QString n = t[size_t(num)].text;
        const int d = t[size_t(k)].depth;
        // TOP and its number become blanks instead of being erased, so the indices of the tokens
        // after them stay valid for the search below.
        t[size_t(w)].kind = Kind::Space;
        t[size_t(w)].text = QStringLiteral(" ");
        t[size_t(num)].kind = Kind::Space;
        t[size_t(num)].text = QStringLiteral(" ");
        int end = k + 1;
        // The select ends at the ')' that closes the parentheses it sits in, or at a ';' at its
        // own depth. Failing both, it ends with the text.
        while (end < int(t.size()) && !(t[size_t(end)].kind == Kind::Close && t[size_t(end)].depth < d) &&
               !(t[size_t(end)].depth == d && t[size_t(end)].kind == Kind::Op && t[size_t(end)].text == QLatin1String(";")))
            ++end;
        // The insertion grows the vector. The outer loop goes on after this SELECT and finds any
        // later SELECT at its shifted position.
        t.insert(t.begin() + end, Tok{Kind::Raw, QStringLiteral(" LIMIT ") + n + QLatin1Char(' '), d});
    }
}

// Maps a function of the original dialect to one of SQLite's own functions or to a jet_ function.
// Names not listed come back as written.
QString functionName(const QString& word, const std::vector<Tok>& t, int openIdx)
{
    const QString u = word.toUpper();
    if (u == QLatin1String("ISNULL")) return QStringLiteral("jet_isnull");
    if (u == QLatin1String("FIRST")) return QStringLiteral("jet_first");
    if (u == QLatin1String("LAST")) return QStringLiteral("jet_last");
    if (u == QLatin1String("NOW")) return QStringLiteral("jet_now");
    if (u == QLatin1String("UCASE")) return QStringLiteral("jet_upper");
    if (u == QLatin1String("LCASE")) return QStringLiteral("jet_lower");
    if (u == QLatin1String("UPPER")) return QStringLiteral("jet_upper");
    if (u == QLatin1String("LOWER")) return QStringLiteral("jet_lower");
    if (u == QLatin1String("LEN")) return QStringLiteral("length");
    if (u == QLatin1String("MID")) return QStringLiteral("substr");
    // Only Date() with nothing between its parentheses becomes jet_date. Date with arguments
    // passes through unchanged.
    if (u == QLatin1String("DATE")) {
        const int close = nextSig(t, openIdx);
        if (close >= 0 && t[size_t(close)].kind == Kind::Close) return QStringLiteral("jet_date");
    }
    return word;
}

} // namespace

// Doubles embedded double quotes, so a"b becomes "a""b".
QString quoteIdent(const QString& name)
{
    QString e = name;
    e.replace(u'"', QStringLiteral("\"\""));
    return QLatin1Char('"') + e + QLatin1Char('"');
}

// ok stays false when no pattern matches or a value is out of range. The tokenizer relies on ok to
// decide whether #...# is a date at all.
ParsedDate parseJetDate(const QString& text)
{
    ParsedDate d;
    // With slashes the order is month/day/year, so 3/4/2023 is the fourth of March.
    static const QRegularExpression us(QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{2,4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    static const QRegularExpression iso(QStringLiteral(R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    static const QRegularExpression timeOnly(QStringLiteral(R"(^\s*(\d{1,2}):(\d{2})(?::(\d{2}))?\s*$)"));
    QRegularExpressionMatch m = us.match(text);
    if (m.hasMatch()) {
        d.m = m.captured(1).toInt();
        d.d = m.captured(2).toInt();
        d.y = m.captured(3).toInt();
        // Two-digit years 00 to 29 fall in the 2000s and 30 to 99 in the 1900s: 3/4/29 is 2029 and
        // 3/4/30 is 1930.
        if (d.y < 100) d.y += d.y < 30 ? 2000 : 1900;
    } else if ((m = iso.match(text)).hasMatch()) {
        d.y = m.captured(1).toInt();
        d.m = m.captured(2).toInt();
        d.d = m.captured(3).toInt();
    } else if ((m = timeOnly.match(text)).hasMatch()) {
        d.hasDate = false;
        d.hasTime = true;
        d.hh = m.captured(1).toInt();
        d.mm = m.captured(2).toInt();
        d.ss = m.captured(3).toInt();
        d.ok = d.hh < 24 && d.mm < 60 && d.ss < 60;
        return d;
    } else {
        return d;
    }
    if (!m.captured(4).isEmpty()) {
        d.hasTime = true;
        d.hh = m.captured(4).toInt();
        d.mm = m.captured(5).toInt();
        // A time without seconds leaves the sixth group empty, and toInt of empty text gives 0.
        d.ss = m.captured(6).toInt();
    }
    // QDate refuses days a month lacks, so 2/30/2023 is not ok. Nor is 13/1/2023, since its first
    // number is the month.
    d.ok = QDate(d.y, d.m, d.d).isValid() && d.hh < 24 && d.mm < 60 && d.ss < 60;
    return d;
}

// The two structural rewrites run first because they insert tokens. The table positions found
// below index the list those rewrites leave.
QString translate(const QString& sql, const Context& ctx)
{
    std::vector<Tok> t = tokenize(sql);
    rewriteTop(t);
    rewriteConcat(t);

    // Where the next name is a table: after FROM (and commas of its list), JOIN, INTO, UPDATE.
    std::vector<bool> tablePos(t.size(), false);
    {
        std::vector<int> fromDepth;   // depths at which a FROM list is open
        bool expectTable = false;
        for (int k = 0; k < int(t.size()); ++k) {
            Tok& x = t[size_t(k)];
            // Inserted Raw text and blanks neither name a table nor end a FROM list.
            if (x.kind == Kind::Space || x.kind == Kind::Raw) continue;
            const QString u = upperWord(x);
            // A ')' closes any FROM list opened inside it. A subquery's FROM ends with its
            // parentheses, and the outer list, if any, is current again.
            if (x.kind == Kind::Close) {
                while (!fromDepth.empty() && fromDepth.back() > x.depth) fromDepth.pop_back();
            }
            if (u == QLatin1String("FROM")) {
                fromDepth.push_back(x.depth);
                expectTable = true;
                continue;
            }
            if (u == QLatin1String("JOIN") || u == QLatin1String("INTO") || u == QLatin1String("UPDATE")) {
                expectTable = true;
                continue;
            }
            if (!fromDepth.empty() && fromDepth.back() == x.depth &&
                (u == QLatin1String("WHERE") || u == QLatin1String("GROUP") || u == QLatin1String("ORDER") ||
                 u == QLatin1String("HAVING") || u == QLatin1String("UNION") || u == QLatin1String("ON"))) {
                fromDepth.pop_back();
                expectTable = false;
                continue;
            }
            if (x.kind == Kind::Comma && !fromDepth.empty() && fromDepth.back() == x.depth) {
                expectTable = true;
                continue;
            }
            // Only the first significant token after FROM, JOIN, INTO, UPDATE or a list comma can
            // be a table. So an alias (FROM t x) or a subquery's '(' clears the expectation
            // without marking anything.
            if (expectTable) {
                if ((x.kind == Kind::Word && !keywords().contains(u)) || x.kind == Kind::Ident) tablePos[size_t(k)] = true;
                expectTable = false;
            }
        }
    }

    // Tables first (and files named in [file].[table]), so that the names of their columns
    // are known when the rest of the statement is mapped.
    for (int k = 0; k < int(t.size()); ++k) {
        Tok& x = t[size_t(k)];
        if (x.kind != Kind::Word && x.kind != Kind::Ident) continue;
        const int nx = nextSig(t, k);
        // In [other.mdb].[Items], the path and the table name go to ctx.external, which returns
        // the text for that table. The dot and the table name are emptied, so they add nothing to
        // the output.
        if (x.kind == Kind::Ident && looksLikePath(x.text) && nx >= 0 && t[size_t(nx)].kind == Kind::Dot) {
            const int tn = nextSig(t, nx);
            if (tn >= 0 && (t[size_t(tn)].kind == Kind::Ident || t[size_t(tn)].kind == Kind::Word) && ctx.external) {
                x.kind = Kind::Raw;
                x.text = ctx.external(x.text, t[size_t(tn)].text);
                for (int z = k + 1; z <= tn; ++z) { t[size_t(z)].kind = Kind::Raw; t[size_t(z)].text.clear(); }
                k = tn;
                continue;
            }
        }
        if (tablePos[size_t(k)]) {
            // A table that ctx.table does not know, or any table when ctx.table is unset, is still
            // quoted, so SQLite gets the name exactly as written.
            std::optional<QString> r = ctx.table ? ctx.table(x.text) : std::nullopt;
            x.text = r ? *r : quoteIdent(x.text);
            x.kind = Kind::Raw;
        }
    }

    // Names, literals and functions.
    for (int k = 0; k < int(t.size()); ++k) {
        Tok& x = t[size_t(k)];
        switch (x.kind) {
        // A string in either quote style leaves as single-quoted SQL text.
        case Kind::String:
            x.kind = Kind::Raw;
            x.text = sqlString(x.text);
            break;
        case Kind::Date:
            x.kind = Kind::Raw;
            x.text = dateLiteral(x.text);
            break;
        case Kind::Word:
        case Kind::Ident: {
            const QString u = upperWord(x);
            const int nx = nextSig(t, k);
            // Any non-keyword word followed by '(' is a function call, even with a blank before
            // the parenthesis, because nextSig skips blanks.
            if (x.kind == Kind::Word && nx >= 0 && t[size_t(nx)].kind == Kind::Open && !keywords().contains(u)) {
                x.kind = Kind::Raw;
                x.text = functionName(x.text, t, nx);
                break;
            }
            if (x.kind == Kind::Word && u == QLatin1String("DELETE")) {
                // DELETE * FROM … (the original engine's form)
                const int star = nextSig(t, k);
                // The * is blanked, turning DELETE * FROM t into DELETE FROM t, which SQLite
                // accepts.
                if (star >= 0 && t[size_t(star)].kind == Kind::Op && t[size_t(star)].text == QLatin1String("*")) {
                    t[size_t(star)].kind = Kind::Space;
                    t[size_t(star)].text = QStringLiteral(" ");
                }
            }
            if (x.kind == Kind::Word && keywords().contains(u)) {
                std::optional<QString> asName;
                // A column actually named True or False wins over the literal when ctx.name
                // recognises it. Otherwise the literals become -1 and 0.
                if ((u == QLatin1String("TRUE") || u == QLatin1String("FALSE")) && ctx.name) asName = ctx.name(x.text);
                x.kind = Kind::Raw;
                if (asName) x.text = quoteIdent(*asName);
                else if (u == QLatin1String("TRUE")) x.text = QStringLiteral("-1");
                else if (u == QLatin1String("FALSE")) x.text = QStringLiteral("0");
                else if (u == QLatin1String("DISTINCTROW")) x.text = QStringLiteral("DISTINCT");
                else if (u == QLatin1String("MOD")) x.text = QStringLiteral("%");
                else x.text = u;
                break;
            }
            // A bare word that ctx.name does not recognise keeps its spelling unquoted, and SQLite
            // resolves it. A bracketed name is always quoted.
            std::optional<QString> exact = ctx.name ? ctx.name(x.text) : std::nullopt;
            if (exact) x.text = quoteIdent(*exact);
            else if (x.kind == Kind::Ident) x.text = quoteIdent(x.text);
            x.kind = Kind::Raw;
            break;
        }
        default:
            break;
        }
    }
    QString out;
    out.reserve(sql.size() + 32);
    for (const Tok& x : t) out += x.text;
    // Trimming drops the spaces left at either end by leading or trailing blanks and by blanked
    // tokens.
    return out.trimmed();
}

// Accepts only SELECT * or a list of plain column names FROM one table, with optional WHERE and
// ORDER BY. Aliases, expressions, joins, grouping and path-like table names give nullopt.
std::optional<SimpleSelect> parseSimpleSelect(const QString& sql)
{
    const std::vector<Tok> t = tokenize(sql);
    int k = nextSig(t, -1);
    if (k < 0 || upperWord(t[size_t(k)]) != QLatin1String("SELECT")) return std::nullopt;
    SimpleSelect s;
    // Select list: "*" or plain names separated by commas, up to FROM.
    int from = -1;
    bool expectName = true;
    QStringList listParts;
    for (int i = nextSig(t, k); i >= 0; i = nextSig(t, i)) {
        const Tok& x = t[size_t(i)];
        if (upperWord(x) == QLatin1String("FROM")) { from = i; break; }
        // * counts only as the whole list. A comma after it, or a * after a name, gives nullopt.
        if (expectName && x.kind == Kind::Op && x.text == QLatin1String("*") && listParts.isEmpty()) {
            listParts << QStringLiteral("*");
            expectName = false;
            continue;
        }
        if (expectName && ((x.kind == Kind::Word && !keywords().contains(x.text.toUpper())) || x.kind == Kind::Ident)) {
            // Allow table.column by keeping the last part.
            int j = nextSig(t, i);
            QString name = x.text;
            // From t.a only a is kept, in both selectList and columns.
            if (j >= 0 && t[size_t(j)].kind == Kind::Dot) {
                const int c = nextSig(t, j);
                if (c < 0 || (t[size_t(c)].kind != Kind::Word && t[size_t(c)].kind != Kind::Ident)) return std::nullopt;
                name = t[size_t(c)].text;
                i = c;
            }
            listParts << name;
            s.columns << name;
            expectName = false;
            continue;
        }
        if (!expectName && x.kind == Kind::Comma && listParts.first() != QLatin1String("*")) {
            expectName = true;
            continue;
        }
        return std::nullopt;
    }
    // No FROM at all, or a list that ends in a comma, means no simple select.
    if (from < 0 || expectName) return std::nullopt;
    s.selectList = listParts.join(QLatin1Char(','));
    const int tab = nextSig(t, from);
    if (tab < 0 || !((t[size_t(tab)].kind == Kind::Word && !keywords().contains(t[size_t(tab)].text.toUpper())) ||
                     t[size_t(tab)].kind == Kind::Ident))
        return std::nullopt;
    // A bracketed table name that looks like a file path rules the statement out.
    if (t[size_t(tab)].kind == Kind::Ident && looksLikePath(t[size_t(tab)].text)) return std::nullopt;
    s.table = t[size_t(tab)].text;
    // The rest: optional WHERE … and ORDER BY …, nothing else at depth 0.
    int i = nextSig(t, tab);
    // Writes tokens back in the original dialect: strings single-quoted again, names bracketed
    // again with ] doubled, and dates between # marks. It stops at the first stop word met at
    // depth 0 and reports that position, or -1 at the end of the text.
    auto collect = [&](int startAfter, const QStringList& stops, int* stoppedAt) {
        QString text;
        int j = startAfter + 1;
        for (; j < int(t.size()); ++j) {
            const Tok& x = t[size_t(j)];
            if (x.depth == 0 && stops.contains(upperWord(x))) break;
            switch (x.kind) {
            case Kind::String: {
                QString e = x.text;
                e.replace(u'\'', QStringLiteral("''"));
                text += QLatin1Char('\'') + e + QLatin1Char('\'');
                break;
            }
            case Kind::Ident: {
                QString e = x.text;
                e.replace(u']', QStringLiteral("]]"));
                text += QLatin1Char('[') + e + QLatin1Char(']');
                break;
            }
            case Kind::Date: text += QLatin1Char('#') + x.text + QLatin1Char('#'); break;
            default: text += x.text;
            }
        }
        *stoppedAt = j < int(t.size()) ? j : -1;
        return text.trimmed();
    };
    if (i >= 0 && upperWord(t[size_t(i)]) == QLatin1String("WHERE")) {
        int stop = -1;
        s.where = collect(i, {QStringLiteral("ORDER"), QStringLiteral("GROUP"), QStringLiteral("HAVING"), QStringLiteral("UNION")}, &stop);
        i = stop;
    }
    if (i >= 0 && upperWord(t[size_t(i)]) == QLatin1String("ORDER")) {
        const int by = nextSig(t, i);
        if (by < 0 || upperWord(t[size_t(by)]) != QLatin1String("BY")) return std::nullopt;
        int stop = -1;
        s.orderBy = collect(by, {QStringLiteral("GROUP"), QStringLiteral("HAVING"), QStringLiteral("UNION"), QStringLiteral("WHERE")}, &stop);
        i = stop;
    }
    if (i >= 0) {
        // A trailing semicolon is harmless; anything else (GROUP BY, joins, …) is no simple select.
        const Tok& x = t[size_t(i)];
        // After WHERE and ORDER BY, only a single ';' that ends the text may follow. A table
        // alias, GROUP BY or anything else gives nullopt.
        if (!(x.kind == Kind::Op && x.text == QLatin1String(";") && nextSig(t, i) < 0)) return std::nullopt;
    }
    return s;
}

// Example: [Order Details] gives Order Details, and Items gives Items. Order Details without
// brackets gives false, and so do SELECT and TRANSFORM, because a statement begins with them.
bool isBareTableName(const QString& source, QString* name)
{
    const QString s = source.trimmed();
    if (s.isEmpty()) return false;
    // The bracket form accepts any text inside, spaces included, as long as there is only one
    // opening bracket. Without brackets, any character that is neither a word character nor a
    // blank marks an expression or statement.
    if (s.startsWith(u'[') && s.endsWith(u']') && s.count(u'[') == 1) {
        if (name) *name = s.mid(1, s.size() - 2);
        return true;
    }
    for (QChar c : s)
        if (!isWordChar(c) && c != u' ') return false;
    // A statement starts with a keyword; a table name is a single name.
    const QString first = s.section(u' ', 0, 0).toUpper();
    if (keywords().contains(first) || first == QLatin1String("TRANSFORM")) return false;
    if (s.contains(u' ')) return false;
    if (name) *name = s;
    return true;
}

} // namespace engine::jet
