#include "Connection.h"

#include "Collation.h"
#include "DamagedFiles.h"
#include "JetSql.h"
#include "Moments.h"
#include "MovedFileGuard.h"
#include "WarehouseLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QMutex>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace engine {

namespace {

constexpr int kBusyTimeoutMs = 3000;
// Steps of a statement between two calls of the progress handler: about a tenth of a millisecond of
// work, so that a moment comes when one is due and the look costs nothing measurable.
constexpr int kStepsBetweenMoments = 1000;

std::string_view textArg(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, size_t(sqlite3_value_bytes(v))) : std::string_view();
}

int collateHu(void*, int la, const void* a, int lb, const void* b)
{
    return huCompare(std::string_view(static_cast<const char*>(a), size_t(la)),
                     std::string_view(static_cast<const char*>(b), size_t(lb)));
}

void fnLike(sqlite3_context* c, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    // X LIKE Y calls like(Y, X): the pattern comes first.
    const std::string_view pattern = textArg(argv[0]);
    const std::string_view value = textArg(argv[1]);
    sqlite3_result_int(c, jetLike(value, pattern) ? 1 : 0);
    (void)argc;
}

void fnIsNull(sqlite3_context* c, int, sqlite3_value** argv)
{
    sqlite3_result_int(c, sqlite3_value_type(argv[0]) == SQLITE_NULL ? -1 : 0);
}

void fnNz(sqlite3_context* c, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) sqlite3_result_value(c, argv[0]);
    else if (argc > 1) sqlite3_result_value(c, argv[1]);
    else sqlite3_result_text(c, "", 0, SQLITE_STATIC);
}

void resultText(sqlite3_context* c, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(c, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void fnDate(sqlite3_context* c, int, sqlite3_value**) { resultText(c, QDate::currentDate().toString(Qt::ISODate)); }
void fnNow(sqlite3_context* c, int, sqlite3_value**)
{
    resultText(c, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void fnDatePart(sqlite3_context* c, int, sqlite3_value** argv)
{
    const int part = int(reinterpret_cast<intptr_t>(sqlite3_user_data(c)));
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
    const jet::ParsedDate d = jet::parseJetDate(QString::fromUtf8(textArg(argv[0]).data(), int(textArg(argv[0]).size())));
    if (!d.ok) { sqlite3_result_null(c); return; }
    sqlite3_result_int(c, part == 0 ? d.y : part == 1 ? d.m : d.d);
}

void fnCase(sqlite3_context* c, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(c); return; }
    const std::string_view t = textArg(argv[0]);
    const QString s = QString::fromUtf8(t.data(), int(t.size()));
    resultText(c, sqlite3_user_data(c) ? s.toUpper() : s.toLower());
}

// FIRST and LAST of the original engine: the value of the first or last row of the group.
struct Pick {
    sqlite3_value* v = nullptr;
};
void pickStep(sqlite3_context* c, int, sqlite3_value** argv)
{
    auto* p = static_cast<Pick*>(sqlite3_aggregate_context(c, sizeof(Pick)));
    if (!p) return;
    const bool last = sqlite3_user_data(c) != nullptr;
    if (p->v && !last) return;
    if (p->v) sqlite3_value_free(p->v);
    p->v = sqlite3_value_dup(argv[0]);
}
void pickFinal(sqlite3_context* c)
{
    auto* p = static_cast<Pick*>(sqlite3_aggregate_context(c, 0));
    if (p && p->v) {
        sqlite3_result_value(c, p->v);
        sqlite3_value_free(p->v);
        p->v = nullptr;
    } else {
        sqlite3_result_null(c);
    }
}

} // namespace

void registerFunctions(sqlite3* db)
{
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_collation_v2(db, "HU", SQLITE_UTF8, nullptr, collateHu, nullptr);
    sqlite3_create_function_v2(db, "like", 2, det, nullptr, fnLike, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 3, det, nullptr, fnLike, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "jet_isnull", 1, det, nullptr, fnIsNull, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "nz", 1, det, nullptr, fnNz, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "nz", 2, det, nullptr, fnNz, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "jet_date", 0, SQLITE_UTF8, nullptr, fnDate, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "jet_now", 0, SQLITE_UTF8, nullptr, fnNow, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "year", 1, det, reinterpret_cast<void*>(0), fnDatePart, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "month", 1, det, reinterpret_cast<void*>(1), fnDatePart, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "day", 1, det, reinterpret_cast<void*>(2), fnDatePart, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "jet_upper", 1, det, reinterpret_cast<void*>(1), fnCase, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "jet_lower", 1, det, nullptr, fnCase, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "jet_first", 1, SQLITE_UTF8, nullptr, nullptr, pickStep, pickFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_last", 1, SQLITE_UTF8, reinterpret_cast<void*>(1), nullptr, pickStep, pickFinal, nullptr);
}

namespace {

// The name of the first file of the connection that is open read-only.
QString readOnlyFileOf(sqlite3* db)
{
    if (!db) return {};
    for (int i = 0; const char* schema = sqlite3_db_name(db, i); ++i)
        if (sqlite3_db_readonly(db, schema) == 1)
            return QFileInfo(QString::fromUtf8(sqlite3_db_filename(db, schema))).fileName();
    return {};
}

// Refusals that trying again cannot lift.
bool lastingRefusal(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_FULL:
    case SQLITE_CONSTRAINT: return true;
    default: return false;
    }
}

// The file of the connection that another program renamed over or removed, when the error came
// from that: SQLite's own refusal to write into it, the refused lock of a transaction, or what
// reading the old file gave.
QString movedFileBehind(sqlite3* db, int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return movedFileOf(db);
    default: return {};
    }
}

// The connections of this process, each with the thread that made it. A read that one of them
// keeps open on a file keeps every other connection of the process from committing to it: SQLite
// refuses that at once, without asking the system, and says no more than "busy".
struct OpenConnections {
    QMutex mutex;
    std::vector<std::pair<sqlite3*, std::thread::id>> all;
};

OpenConnections& openConnections()
{
    static OpenConnections o;
    return o;
}

// The file of db that another connection of this thread reads while db must write into it. Only
// this thread's connections are looked at: another thread's connection is not this one's to ask,
// and its reads end by themselves.
QString fileReadByThisThread(sqlite3* db)
{
    if (!db) return {};
    QStringList files;
    for (int i = 0; const char* schema = sqlite3_db_name(db, i); ++i)
        if (const char* f = sqlite3_db_filename(db, schema); f && *f) files << canonicalPath(QString::fromUtf8(f));
    OpenConnections& o = openConnections();
    QMutexLocker lock(&o.mutex);
    for (const auto& [other, thread] : o.all) {
        if (other == db || thread != std::this_thread::get_id()) continue;
        for (int i = 0; const char* schema = sqlite3_db_name(other, i); ++i) {
            if (sqlite3_txn_state(other, schema) != SQLITE_TXN_READ) continue;
            const char* f = sqlite3_db_filename(other, schema);
            if (f && *f && files.contains(canonicalPath(QString::fromUtf8(f)))) return QFileInfo(QString::fromUtf8(f)).fileName();
        }
    }
    return {};
}

QString hungarianMessage(sqlite3* db, int rc, const QString& context)
{
    const QString raw = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    static const QRegularExpression noTable(QStringLiteral("no such table: (.*)"));
    static const QRegularExpression noColumn(QStringLiteral("no such column: (.*)"));
    QRegularExpressionMatch m;
    QString msg;
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
        if (const QString read = fileReadByThisThread(db); !read.isEmpty()) {
            msg = QStringLiteral("A(z) %1 adatbázis nem menthető: ennek a munkaállomásnak egy olvasása még nem ért véget. "
                                 "Próbálja újra később!")
                      .arg(read);
            break;
        }
        [[fallthrough]];
    case SQLITE_LOCKED: msg = QStringLiteral("Az adatbázist egy másik felhasználó zárolta."); break;
    case SQLITE_READONLY: {
        const QString file = readOnlyFileOf(db);
        msg = file.isEmpty() ? QStringLiteral("Az adatbázis csak olvasható, nem menthető.")
                             : QStringLiteral("Az adatbázis csak olvasható, nem menthető: %1").arg(file);
        break;
    }
    case SQLITE_CANTOPEN: msg = QStringLiteral("Az adatbázis-fájl nem nyitható meg."); break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: msg = QStringLiteral("A fájl nem adatbázis, vagy sérült."); break;
    case SQLITE_FULL: msg = QStringLiteral("Betelt a lemez, az adat nem menthető."); break;
    case SQLITE_IOERR: msg = QStringLiteral("Lemezhiba az adatbázis írása vagy olvasása közben."); break;
    case SQLITE_CONSTRAINT: msg = QStringLiteral("Az adat nem menthető: ütközik a tábla szabályaival."); break;
    default:
        if ((m = noTable.match(raw)).hasMatch()) msg = QStringLiteral("Nem található a(z) %1 tábla.").arg(m.captured(1));
        else if ((m = noColumn.match(raw)).hasMatch()) msg = QStringLiteral("Nem található a(z) %1 mező.").arg(m.captured(1));
        else msg = QStringLiteral("Hibás adatbázis-művelet (%1).").arg(raw);
    }
    if (!context.isEmpty()) msg += QLatin1Char(' ') + context;
    return msg;
}

ErrorKind kindOf(sqlite3* db, int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return ErrorKind::Locked;
    case SQLITE_READONLY:
    case SQLITE_FULL:
    case SQLITE_CONSTRAINT: return ErrorKind::CannotSave;
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_IOERR: return ErrorKind::Io;
    default: {
        const QString raw = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        if (raw.startsWith(QLatin1String("no such"))) return ErrorKind::NotFound;
        if (raw.contains(QLatin1String("syntax error")) || raw.contains(QLatin1String("incomplete input"))) return ErrorKind::Syntax;
        return ErrorKind::Other;
    }
    }
}

// What an error of SQLite means for the person and for the engine.
struct Explained {
    QString message;
    ErrorKind kind = ErrorKind::Other;
    bool lasting = false;
};

// With look, a damaged page or no database met now is looked for among the connection's files
// (every page of each read, on this path only).
Explained explain(sqlite3* db, int rc, const QString& context, bool look = true)
{
    // A replaced file is not used again, whatever the statement was.
    if (const QString moved = movedFileBehind(db, rc); !moved.isEmpty())
        return {QStringLiteral("A(z) %1 adatbázis-fájlt egy másik program lecserélte vagy törölte, amíg ez a program "
                               "használta (például az adatbázisok karbantartása). A program a régi fájlt nem olvassa és nem "
                               "írja tovább: lépjen ki, és indítsa újra.")
                    .arg(moved),
                ErrorKind::Io, true};
    // A damaged page met now, or the refused journal of a file found damaged before: the file
    // is named (its path too, so the context adds nothing), and no retry helps.
    const bool met = damagedCode(rc);
    if (met || (rc & 0xFF) == SQLITE_READONLY) {
        const QString damaged = damagedFileMessage(db, met && look);
        if (!damaged.isEmpty()) return {damaged, ErrorKind::Io, true};
    }
    return {hungarianMessage(db, rc, context), kindOf(db, rc), lastingRefusal(rc)};
}

// Definitions of attached tables made by this process: they win over the ones stored in the
// file, so that a workstation never reads through a link another workstation re-pointed.
struct LocalLinks {
    QMutex mutex;
    std::map<QString, std::optional<Connection::Link>> byKey;  // path|folded name → link (nullopt: deleted)
};
LocalLinks& localLinks()
{
    static LocalLinks l;
    return l;
}

} // namespace

void setLocalLink(const QString& path, const QString& name, const std::optional<Connection::Link>& link)
{
    QMutexLocker lock(&localLinks().mutex);
    localLinks().byKey[canonicalPath(path) + QLatin1Char('|') + foldName(name)] = link;
}

QString foldName(const QString& name) { return name.toCaseFolded(); }

QString canonicalPath(const QString& path)
{
    const QFileInfo fi(path);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : c;
}

void throwSqlite(sqlite3* db, int rc, const QString& context)
{
    const Explained e = explain(db, rc, context);
    throw DbError(e.kind, e.message, e.lasting);
}

// --- values ---------------------------------------------------------------------------

void bindValue(sqlite3_stmt* st, int index, const Value& v)
{
    switch (v.kind()) {
    case ValueKind::Empty:
    case ValueKind::Null: sqlite3_bind_null(st, index); break;
    case ValueKind::Bool: sqlite3_bind_int(st, index, v.asBool() ? -1 : 0); break;
    case ValueKind::Int: sqlite3_bind_int64(st, index, v.asInt()); break;
    case ValueKind::Double: sqlite3_bind_double(st, index, v.asDouble()); break;
    case ValueKind::Text: {
        const QByteArray u = v.textRef().toUtf8();
        sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        break;
    }
    case ValueKind::Date: {
        // ISO text, written by hand: this runs for every date of every saved row.
        const QDateTime dt = v.asDateTime();
        const QDate d = dt.date();
        const QTime t = dt.time();
        char buf[20];
        auto two = [](char* p, int x) { p[0] = char('0' + x / 10 % 10); p[1] = char('0' + x % 10); };
        int n = 0;
        if (d != Value::dayZero()) {
            const int y = d.year();
            buf[0] = char('0' + y / 1000 % 10); buf[1] = char('0' + y / 100 % 10);
            two(buf + 2, y % 100); buf[4] = '-'; two(buf + 5, d.month()); buf[7] = '-'; two(buf + 8, d.day());
            n = 10;
        }
        if (d == Value::dayZero() || t != QTime(0, 0)) {
            if (n) buf[n++] = ' ';
            two(buf + n, t.hour()); buf[n + 2] = ':'; two(buf + n + 3, t.minute()); buf[n + 5] = ':'; two(buf + n + 6, t.second());
            n += 8;
        }
        sqlite3_bind_text(st, index, buf, n, SQLITE_TRANSIENT);
        break;
    }
    }
}

void bindParams(sqlite3_stmt* st, const Params& params)
{
    const int n = sqlite3_bind_parameter_count(st);
    for (int i = 0; i < n && i < int(params.size()); ++i) bindValue(st, i + 1, params[size_t(i)]);
}

namespace {
Value dateFromText(const char* p, int len, bool* ok)
{
    const jet::ParsedDate d = jet::parseJetDate(QString::fromUtf8(p, len));
    *ok = d.ok;
    if (!d.ok) return Value();
    if (!d.hasDate) return Value::time(QTime(d.hh, d.mm, d.ss));
    // Built without a time zone, as values keep dates: a local date and time would ask the
    // system's zone rules (and the zone file) for every date read.
    return Value(QDateTime(QDate(d.y, d.m, d.d), QTime(d.hh, d.mm, d.ss), Qt::UTC));
}

bool isoDateShape(const char* p, int len)
{
    if (len != 10 && len != 19) return false;
    return p[4] == '-' && p[7] == '-' && (len == 10 || p[10] == ' ');
}
} // namespace

Value columnValue(sqlite3_stmt* st, int col, FieldType type, bool typed)
{
    const int t = sqlite3_column_type(st, col);
    if (t == SQLITE_NULL) return Value::null();
    if (!typed) {
        switch (t) {
        case SQLITE_INTEGER: return Value(std::int64_t(sqlite3_column_int64(st, col)));
        case SQLITE_FLOAT: return Value(sqlite3_column_double(st, col));
        default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
            const int len = sqlite3_column_bytes(st, col);
            if (isoDateShape(p, len)) {
                bool ok = false;
                Value d = dateFromText(p, len, &ok);
                if (ok) return d;
            }
            return Value(QString::fromUtf8(p, len));
        }
        }
    }
    switch (type) {
    case FieldType::YesNo: return Value(sqlite3_column_int64(st, col) != 0);
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
    case FieldType::Counter:
        if (t == SQLITE_INTEGER) return Value(std::int64_t(sqlite3_column_int64(st, col)));
        if (t == SQLITE_FLOAT) return Value(sqlite3_column_double(st, col));
        break;
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::Currency:
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return Value(sqlite3_column_double(st, col));
        break;
    case FieldType::DateTime:
        if (t == SQLITE_TEXT) {
            bool ok = false;
            Value d = dateFromText(reinterpret_cast<const char*>(sqlite3_column_text(st, col)), sqlite3_column_bytes(st, col), &ok);
            if (ok) return d;
        }
        break;
    case FieldType::Text:
    case FieldType::Memo:
        break;
    }
    if (t == SQLITE_INTEGER && !(type == FieldType::Text || type == FieldType::Memo))
        return Value(std::int64_t(sqlite3_column_int64(st, col)));
    if (t == SQLITE_FLOAT && !(type == FieldType::Text || type == FieldType::Memo))
        return Value(sqlite3_column_double(st, col));
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return Value(QString::fromUtf8(p, sqlite3_column_bytes(st, col)));
}

namespace {

bool parseFieldDecl(const QString& declIn, FieldType& type, int& size)
{
    const QString decl = declIn.trimmed().toUpper();
    size = 0;
    if (decl.isEmpty()) return false;
    static const QRegularExpression sized(QStringLiteral(R"(^(VARCHAR|CHAR|TEXT|NVARCHAR)\s*\(\s*(\d+)\s*\))"));
    const QRegularExpressionMatch m = sized.match(decl);
    if (m.hasMatch()) {
        type = FieldType::Text;
        size = m.captured(2).toInt();
        return true;
    }
    const QString base = decl.section(u' ', 0, 0);
    if (base == QLatin1String("VARCHAR") || base == QLatin1String("CHAR")) { type = FieldType::Text; return true; }
    if (base.contains(QLatin1String("TEXT")) || base == QLatin1String("MEMO") || base == QLatin1String("CLOB")) { type = FieldType::Memo; return true; }
    if (base == QLatin1String("BYTE") || base == QLatin1String("TINYINT")) { type = FieldType::Byte; return true; }
    if (base == QLatin1String("SMALLINT") || base == QLatin1String("SHORT")) { type = FieldType::Integer; return true; }
    if (base == QLatin1String("COUNTER") || base == QLatin1String("AUTOINCREMENT")) { type = FieldType::Counter; return true; }
    if (base.contains(QLatin1String("INT")) || base == QLatin1String("LONG")) { type = FieldType::Long; return true; }
    if (base == QLatin1String("REAL") || base == QLatin1String("SINGLE") || base == QLatin1String("FLOAT")) { type = FieldType::Single; return true; }
    if (base == QLatin1String("DOUBLE") || base == QLatin1String("NUMERIC") || base == QLatin1String("NUMBER") || base == QLatin1String("DECIMAL")) { type = FieldType::Double; return true; }
    if (base == QLatin1String("CURRENCY") || base == QLatin1String("MONEY")) { type = FieldType::Currency; return true; }
    if (base.startsWith(QLatin1String("DATE")) || base == QLatin1String("TIME") || base == QLatin1String("TIMESTAMP")) { type = FieldType::DateTime; return true; }
    if (base == QLatin1String("BIT") || base == QLatin1String("BOOLEAN") || base == QLatin1String("YESNO") || base == QLatin1String("LOGICAL")) { type = FieldType::YesNo; return true; }
    return false;
}

} // namespace

// A file declares its columns in a few ways only: each is read once, not at every opening.
bool fieldTypeFromDecl(const QString& decl, FieldType& type, int& size)
{
    struct Parsed {
        bool known;
        FieldType type;
        int size;
    };
    thread_local QHash<QString, Parsed> seen;
    auto it = seen.constFind(decl);
    if (it == seen.constEnd()) {
        Parsed p{false, FieldType::Text, 0};
        p.known = parseFieldDecl(decl, p.type, p.size);
        if (seen.size() > 1000) seen.clear();
        it = seen.insert(decl, p);
    }
    size = it->size;
    if (it->known) type = it->type;
    return it->known;
}

QString declForField(const FieldDef& f)
{
    QString d;
    switch (f.type) {
    case FieldType::Text: d = QStringLiteral("VARCHAR(%1) COLLATE HU").arg(f.size > 0 ? f.size : 255); break;
    case FieldType::Memo: d = QStringLiteral("LONGTEXT COLLATE HU"); break;
    case FieldType::Byte: d = QStringLiteral("BYTE"); break;
    case FieldType::Integer: d = QStringLiteral("SMALLINT"); break;
    case FieldType::Long: d = QStringLiteral("INTEGER"); break;
    case FieldType::Single: d = QStringLiteral("REAL"); break;
    case FieldType::Double: d = QStringLiteral("DOUBLE"); break;
    case FieldType::Currency: d = QStringLiteral("CURRENCY"); break;
    case FieldType::DateTime: d = QStringLiteral("DATETIME"); break;
    case FieldType::YesNo: d = QStringLiteral("BIT"); break;
    case FieldType::Counter: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    if (f.defaultToday) {
        d += QStringLiteral(" DEFAULT (date('now','localtime'))");
    } else if (!f.defaultValue.isNullOrEmpty()) {
        const Value& v = f.defaultValue;
        if (v.isText() || v.isDate()) {
            QString t = v.asText();
            t.replace(u'\'', QStringLiteral("''"));
            d += QStringLiteral(" DEFAULT '") + t + QLatin1Char('\'');
        } else if (v.kind() == ValueKind::Bool) {
            d += v.asBool() ? QStringLiteral(" DEFAULT -1") : QStringLiteral(" DEFAULT 0");
        } else {
            d += QStringLiteral(" DEFAULT ") + v.asText();
        }
    }
    return d;
}

// --- connection -----------------------------------------------------------------------

bool readOnlyByMode(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    if (::stat(p.constData(), &st) != 0) return false;
    return (st.st_mode & 0222) == 0 || ::access(p.constData(), W_OK) != 0;
}

namespace {

// The file or its folder must not be written.
bool mustNotWrite(const QString& filePath)
{
    return readOnlyByMode(filePath) || readOnlyByMode(QFileInfo(filePath).absolutePath());
}

// Takes the use of a file that SQLite opens as `schema` and makes sure it opened the very file
// held, not one renamed over it between the two. Throws, leaving nothing held, where it did not.
std::unique_ptr<DatabaseFileUse> useOfOpened(sqlite3* db, const char* schema, const QString& path,
                                             std::unique_ptr<DatabaseFileUse> use = nullptr)
{
    if (!use) use = std::make_unique<DatabaseFileUse>(path);
    int moved = 1;
    if (sqlite3_file_control(db, schema, SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && !moved && use->isAt(path)) return use;
    throw DbError(ErrorKind::Io, QStringLiteral("A(z) %1 adatbázis-fájlt egy másik program lecserélte, miközben ez a program "
                                                "megnyitotta. Nyissa meg újra.")
                                     .arg(QDir::toNativeSeparators(path)));
}

} // namespace

Connection::Connection(const QString& path, bool create) : path_(path)
{
    // Before anything is read: an opening during a maintenance run is refused here.
    useWarehouseOf(path);
    // A file that must not be written is opened read-only, so that a save says so at once
    // instead of writing through the marking or failing later on its journal.
    const bool readOnly = !create && mustNotWrite(path);
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | (create ? SQLITE_OPEN_CREATE : 0) |
                      SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    const QByteArray p = path.toUtf8();
    const int rc = sqlite3_open_v2(p.constData(), &db_, flags, guardedVfs());
    if (rc != SQLITE_OK) {
        const QString msg = explain(db_, rc, path, false).message;
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw DbError(ErrorKind::Io, msg);
    }
    // SQLite's opening reads no more than the file's header: the file's use is held before the
    // first statement reads it.
    try {
        fileUses_.push_back(useOfOpened(db_, "main", path));
    } catch (const DbError&) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
    sqlite3_extended_result_codes(db_, 0);
    sqlite3_busy_handler(db_, &Connection::busy, this);
    sqlite3_progress_handler(db_, kStepsBetweenMoments, &Connection::progress, this);
    registerFunctions(db_);
    // Reading the schema proves that the file is a database; a text file is refused here
    // rather than at the first statement.
    char* err = nullptr;
    const QByteArray setup = QByteArrayLiteral("PRAGMA journal_mode=DELETE; PRAGMA cache_size=-") + QByteArray::number(kPageCacheKiB) +
                             QByteArrayLiteral("; SELECT count(*) FROM sqlite_schema;");
    int r = sqlite3_exec(db_, setup.constData(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (r != SQLITE_OK) {
        const QString msg = explain(db_, r, path, false).message;
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw DbError(r == SQLITE_BUSY ? ErrorKind::Locked : ErrorKind::Io, msg);
    }
    OpenConnections& o = openConnections();
    QMutexLocker lock(&o.mutex);
    o.all.emplace_back(db_, std::this_thread::get_id());
}

Connection::~Connection()
{
    if (db_) {
        OpenConnections& o = openConnections();
        QMutexLocker lock(&o.mutex);
        std::erase_if(o.all, [this](const auto& c) { return c.first == db_; });
    }
    for (sqlite3_stmt* st : std::as_const(stmts_)) sqlite3_finalize(st);
    if (db_) sqlite3_close_v2(db_);
}

void Connection::useWarehouseOf(const QString& filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    if (warehouseFolders_.contains(folder)) return;
    warehouses_.push_back(std::make_unique<WarehouseUse>(folder));
    warehouseFolders_ << folder;
}

int Connection::progress(void* self)
{
    auto* c = static_cast<Connection*>(self);
    if (c->meanwhile_) {
        (*c->meanwhile_)();
        return 0;
    }
    const bool before = std::exchange(c->inMoment_, true);
    detail::giveMoment();
    c->inMoment_ = before;
    return 0;
}

Connection::Meanwhile::Meanwhile(Connection& c, const std::function<void()>& meanwhile)
    : c_(c), before_(std::exchange(c.meanwhile_, meanwhile ? &meanwhile : c.meanwhile_))
{
}

Connection::Meanwhile::~Meanwhile() { c_.meanwhile_ = before_; }

void Connection::requireNoStatementRunning() const
{
    if (inMoment_)
        throw DbError(ErrorKind::Locked, QString::fromUtf8("Az adatbázisban most egy hosszú művelet fut; a kérés a végén ismételhető."));
}

sqlite3_stmt* Connection::prepare(const QString& sqliteSql)
{
    requireNoStatementRunning();
    auto it = stmts_.find(sqliteSql);
    if (it != stmts_.end()) {
        sqlite3_reset(*it);
        sqlite3_clear_bindings(*it);
        return *it;
    }
    const QByteArray u = sqliteSql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v3(db_, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) throwSqlite(db_, rc);
    if (stmts_.size() > 500) {
        for (sqlite3_stmt* old : std::as_const(stmts_)) sqlite3_finalize(old);
        stmts_.clear();
        ++generation_;
    }
    stmts_.insert(sqliteSql, st);
    return st;
}

sqlite3_stmt* Connection::prepareCached(const QString& sqliteSql, sqlite3_stmt*& cached, int& generation)
{
    requireNoStatementRunning();
    if (cached && generation == generation_) {
        sqlite3_reset(cached);
        sqlite3_clear_bindings(cached);
        return cached;
    }
    cached = prepare(sqliteSql);
    generation = generation_;
    return cached;
}

int Connection::exec(const QString& sqliteSql, const Params& params)
{
    return execPrepared(prepare(sqliteSql), params);
}

int Connection::execPrepared(sqlite3_stmt* st, const Params& params)
{
    bindParams(st, params);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) throwSqlite(db_, rc);
    return sqlite3_changes(db_);
}

void Connection::execPlain(const char* sql)
{
    requireNoStatementRunning();
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) throwSqlite(db_, rc);
}

QStringList Connection::files(bool writable)
{
    QStringList out;
    if (!writable || !sqlite3_db_readonly(db_, "main")) out << canonicalFilePath();
    for (auto it = attached_.cbegin(); it != attached_.cend(); ++it)
        if (!writable || !sqlite3_db_readonly(db_, it.value().toUtf8().constData())) out << it.key();
    if (!writable && !attaching_.isEmpty()) out << attaching_;
    return out;
}

bool Connection::holdsNoLock() const
{
    if (sqlite3_txn_state(db_, "main") != SQLITE_TXN_NONE) return false;
    for (const QString& alias : attached_)
        if (sqlite3_txn_state(db_, alias.toUtf8().constData()) != SQLITE_TXN_NONE) return false;
    return true;
}

// SQLite's wait for a lock that another connection holds, bounded as its busy timeout is, with
// one difference: a connection that holds no lock of its own waits in the writers' queues for the
// writer whose turn it is to end, and tries again at once. Writers that follow one another back
// to back hold their commit's lock most of the time, and a reader that only slept and tried again
// could miss every moment between two commits.
int Connection::busy(void* self, int count)
{
    auto* c = static_cast<Connection*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0) c->busySince_ = c->busyFirst_ = now;
    if (now - c->busySince_ >= std::chrono::milliseconds(kBusyTimeoutMs) ||
        now - c->busyFirst_ >= std::chrono::milliseconds(kLongestWriteWaitMs))
        return 0;
    if (!c->turn_.held() && c->holdsNoLock()) {
        switch (c->turn_.waitBetween(c->files(false), kBusyTimeoutMs)) {
        case WriteTurn::Between::Waited: c->busySince_ = std::chrono::steady_clock::now(); return 1;
        case WriteTurn::Between::Refused: return 0;
        case WriteTurn::Between::Free: break;
        }
    }
    // As SQLite's own wait: short sleeps first, longer ones later. A writer whose turn it is waits
    // only for readers to finish their statement (or a program that does not queue), while every
    // other writer waits for it: it looks again every 20 microseconds for the first millisecond,
    // every 100 microseconds up to the tenth, then every millisecond.
    static constexpr int kDelaysMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const auto left = std::chrono::milliseconds(kBusyTimeoutMs) - (now - c->busySince_);
    const std::chrono::microseconds wanted = c->turn_.held() ? std::chrono::microseconds(count < 50 ? 20 : count < 140 ? 100 : 1000)
                                                             : std::chrono::milliseconds(kDelaysMs[std::min(count, 11)]);
    const auto delay = std::min<std::chrono::steady_clock::duration>(wanted, left);
    std::this_thread::sleep_for(delay);
    return 1;
}

void Connection::begin()
{
    if (depth_++ > 0) return;
    // BEGIN IMMEDIATE takes the write lock of every file of the connection that may be written:
    // the turn is waited for on each of them.
    try {
        turn_.take(files(true));
    } catch (...) {
        depth_ = 0;
        throw;
    }
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) {
        depth_ = 0;
        turn_.release();
        throwSqlite(db_, rc);
    }
}

void Connection::commit()
{
    if (depth_ == 0) return;
    if (--depth_ > 0) return;
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) {
        // A damaged file is looked at beside this connection: after the roll-back, which lets
        // go of this connection's write lock on it.
        const bool met = damagedCode(rc);
        Explained e;
        if (!met) e = explain(db_, rc, {});
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        ended();
        if (met) e = explain(db_, rc, {});
        throw DbError(ErrorKind::CannotSave, e.message, e.lasting);
    }
    ended();
}

void Connection::ended()
{
    if (atEnd_) std::exchange(atEnd_, nullptr)();
    turn_.release();
}

Connection::ReadScope::ReadScope(Connection& c) : c_(c)
{
    if (c_.inReadScope_ || sqlite3_get_autocommit(c_.db_) == 0) return;
    c_.execPrepared(c_.prepare(QStringLiteral("BEGIN")), {});
    own_ = c_.inReadScope_ = true;
}

Connection::ReadScope::~ReadScope()
{
    if (!own_) return;
    c_.inReadScope_ = false;
    if (sqlite3_get_autocommit(c_.db_) == 0) sqlite3_exec(c_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Connection::ReadScope::end()
{
    if (!own_) return;
    own_ = c_.inReadScope_ = false;
    if (sqlite3_get_autocommit(c_.db_) == 0) c_.execPrepared(c_.prepare(QStringLiteral("COMMIT")), {});
}

void Connection::rollback()
{
    if (depth_ == 0) return;
    depth_ = 0;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    ended();
}

QString Connection::attach(const QString& path)
{
    const QString canon = canonicalPath(path);
    if (canon == canonicalPath(path_)) return QStringLiteral("main");
    auto it = attached_.find(canon);
    if (it != attached_.end()) return *it;
    if (!QFileInfo::exists(canon))
        throw DbError(ErrorKind::NotFound, QStringLiteral("Nem található az adatbázis-fájl: %1").arg(path));
    const QString alias = QStringLiteral("f%1").arg(attached_.size() + 1);
    useWarehouseOf(canon);
    // Attaching reads the file (and rolls back a journal left beside it): its use is held first.
    auto use = std::make_unique<DatabaseFileUse>(canon);
    // No file is attached within a transaction: a read of an opening is ended for it and
    // begun again after.
    const bool suspended = inReadScope_ && depth_ == 0 && sqlite3_get_autocommit(db_) == 0;
    if (suspended) execPrepared(prepare(QStringLiteral("COMMIT")), {});
    struct Resume {
        Connection& c;
        bool on;
        ~Resume()
        {
            if (on) sqlite3_exec(c.db_, "BEGIN", nullptr, nullptr, nullptr);
        }
    } resume{*this, suspended};
    // Attaching reads the file's schema: a wait for its lock is a reader's wait in its queue too.
    attaching_ = canon;
    struct Attached {
        QString& path;
        ~Attached() { path.clear(); }
    } attached{attaching_};
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("ATTACH DATABASE ? AS %1").arg(alias).toUtf8();
    int rc = sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        // A file that must not be written is attached read-only, as it is opened (see above);
        // its path then goes as a URI, every character but the separators escaped.
        const QByteArray p = mustNotWrite(canon)
                                 ? QByteArrayLiteral("file:") + QUrl::toPercentEncoding(canon, "/") + QByteArrayLiteral("?mode=ro")
                                 : canon.toUtf8();
        sqlite3_bind_text(st, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) throwSqlite(db_, rc, path);
    try {
        fileUses_.push_back(useOfOpened(db_, alias.toUtf8().constData(), canon, std::move(use)));
    } catch (const DbError&) {
        sqlite3_exec(db_, QStringLiteral("DETACH DATABASE %1").arg(alias).toUtf8().constData(), nullptr, nullptr, nullptr);
        throw;
    }
    attached_.insert(canon, alias);
    return alias;
}

void Connection::schemaChanged()
{
    names_.clear();
    clearTranslations();
    // The names are read again at the next look: no schema counts as looked at any more.
    if (checkedNow_) checkedNow_->clear();
}

Connection::TransactionLooks::TransactionLooks(Connection& c) : c_(c)
{
    if (c_.checkedNow_) return;
    c_.checkedNow_ = &checked_;
    own_ = true;
}

Connection::TransactionLooks::~TransactionLooks()
{
    if (own_) c_.checkedNow_ = nullptr;
}

void Connection::clearTranslations()
{
    translations_.clear();
    rewrites_.clear();
}

void Connection::refreshNames(const QString& schema)
{
    if (checkedNow_ && checkedNow_->contains(schema)) return;
    // A read of the names that another workstation's lock refuses is refused as that lock: the
    // file's tables are not missing, and what was read of them before stays known.
    const auto refused = [](int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; };
    int version = -1;
    int rc = SQLITE_ROW;
    try {
        VersionStmt& vs = versionStmts_[schema];
        if (vs.sql.isEmpty()) vs.sql = QStringLiteral("PRAGMA %1.schema_version").arg(schema);
        sqlite3_stmt* pv = prepareCached(vs.sql, vs.st, vs.generation);
        if ((rc = sqlite3_step(pv)) == SQLITE_ROW) version = sqlite3_column_int(pv, 0);
        sqlite3_reset(pv);
    } catch (const DbError& e) {
        if (e.kind() == ErrorKind::Locked || !movedFileOf(db_).isEmpty()) throw;
    }
    // A file replaced under the connection has no names to read: every opening of one of its
    // tables says that it was replaced, not that the table is missing.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && (refused(rc) || !movedFileBehind(db_, rc).isEmpty())) throwSqlite(db_, rc);
    if (version == names_[schema].version && version != -1) {
        if (checkedNow_) checkedNow_->append(schema);
        return;
    }
    // What was made from the names before (translations, plans) may no longer hold.
    clearTranslations();
    sqlite3_stmt* st = nullptr;
    SchemaNames n;
    n.version = version;
    const QByteArray q = QStringLiteral("SELECT name FROM %1.sqlite_schema WHERE type='table' ORDER BY rowid").arg(schema).toUtf8();
    rc = sqlite3_prepare_v2(db_, q.constData(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            if (name.startsWith(QLatin1String("sqlite_")) || name.startsWith(QLatin1String("engine_"))) continue;
            n.tables << name;
        }
    }
    sqlite3_finalize(st);
    if (refused(rc)) throwSqlite(db_, rc);
    for (const QString& t : std::as_const(n.tables)) {
        n.exact.insert(foldName(t), t);
        if (!n.tableByFold.contains(foldName(t))) n.tableByFold.insert(foldName(t), t);   // the first of a spelling
        std::vector<FieldDef> cols;
        const QByteArray ti = QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, jet::quoteIdent(t)).toUtf8();
        if ((rc = sqlite3_prepare_v2(db_, ti.constData(), -1, &st, nullptr)) == SQLITE_OK) {
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                FieldDef f;
                f.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
                const QString decl = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
                if (!fieldTypeFromDecl(decl, f.type, f.size)) f.type = FieldType::Text;
                if (sqlite3_column_int(st, 5) == 1 && f.type == FieldType::Long) f.type = FieldType::Counter;
                if (sqlite3_column_type(st, 4) != SQLITE_NULL) {
                    const QString def = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)));
                    if (def.contains(QLatin1String("date('now'"))) f.defaultToday = true;
                    else if (def.startsWith(u'\'')) f.defaultValue = Value(def.mid(1, def.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")));
                    else {
                        bool ok = false;
                        const double d = def.toDouble(&ok);
                        if (ok) f.defaultValue = def.contains(u'.') ? Value(d) : Value(std::int64_t(d));
                    }
                }
                if (!n.exact.contains(foldName(f.name))) n.exact.insert(foldName(f.name), f.name);
                cols.push_back(f);
            }
        }
        sqlite3_finalize(st);
        if (refused(rc)) throwSqlite(db_, rc);
        QStringList quoted;
        for (const FieldDef& f : cols) quoted << jet::quoteIdent(f.name);
        n.selectLists.insert(foldName(t), quoted.join(QLatin1Char(',')));
        n.cols.insert(foldName(t), cols);
    }
    names_[schema] = std::move(n);
    if (checkedNow_) checkedNow_->append(schema);
}

QStringList Connection::localTables(const QString& schema)
{
    refreshNames(schema);
    return names_[schema].tables;
}

std::vector<FieldDef> Connection::columns(const QString& schema, const QString& table, bool checkSchema)
{
    if (checkSchema) refreshNames(schema);
    return names_[schema].cols.value(foldName(table));
}

QString Connection::selectList(const QString& schema, const QString& table)
{
    return names_[schema].selectLists.value(foldName(table));
}

QString Connection::TableRef::sql() const
{
    return (schema == QLatin1String("main") ? QString() : schema + QLatin1Char('.')) + jet::quoteIdent(name);
}

QString Connection::pathFromConnect(const QString& connect)
{
    // The path is the last part of the text and runs to its end: a folder name may hold any
    // character, the `;` that separates the parts of the text and `=` included, and none of them
    // may change which file is opened.
    const int i = int(connect.indexOf(QLatin1String("DATABASE="), 0, Qt::CaseInsensitive));
    if (i < 0) return QString();
    return connect.mid(i + 9);
}

std::vector<Connection::Link> Connection::links()
{
    std::vector<Link> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT name, source_table, connect FROM main.engine_links ORDER BY rowid", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            auto col = [&](int c) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))); };
            out.push_back(Link{col(0), col(1), col(2)});
        }
    }
    sqlite3_finalize(st);
    // This process's own definitions win.
    QMutexLocker lock(&localLinks().mutex);
    const QString prefix = canonicalPath(path_) + QLatin1Char('|');
    for (auto& l : out) {
        auto it = localLinks().byKey.find(prefix + foldName(l.name));
        if (it != localLinks().byKey.end() && it->second) l = *it->second;
    }
    return out;
}

std::optional<Connection::Link> Connection::link(const QString& name)
{
    for (const Link& l : links())
        if (foldName(l.name) == foldName(name)) return l;
    return std::nullopt;
}

std::optional<Connection::TableRef> Connection::resolveTable(const QString& name, const QString& schema)
{
    refreshNames(schema);
    const SchemaNames& n = names_[schema];
    const auto t = n.tableByFold.constFind(foldName(name));
    if (t != n.tableByFold.constEnd()) {
        const QString file = schema == QLatin1String("main") ? path_ : attached_.key(schema);
        return TableRef{schema, *t, file};
    }
    if (schema != QLatin1String("main")) return std::nullopt;
    const std::optional<Link> l = link(name);
    if (!l) return std::nullopt;
    const QString file = pathFromConnect(l->connect);
    const QString alias = attach(file);
    refreshNames(alias);
    for (const QString& t : names_[alias].tables)
        if (foldName(t) == foldName(l->sourceTable)) return TableRef{alias, t, canonicalPath(file)};
    throw DbError(ErrorKind::NotFound, QStringLiteral("A csatolt %1 tábla forrása nem található.").arg(name));
}

const QString& Connection::canonicalFilePath()
{
    if (canonical_.isEmpty()) canonical_ = canonicalPath(path_);
    return canonical_;
}

bool Connection::isKnownLocalTable(const QString& name) const
{
    const auto it = names_.constFind(QStringLiteral("main"));
    if (it == names_.constEnd()) return false;
    return it->tableByFold.contains(foldName(name));
}

QString Connection::translate(const QString& jetSql, const QString& schema)
{
    // Each schema's version is asked once for the whole statement: the names of one statement
    // are read under one look at each file's schema, not one look (and one lock of the file) a name.
    QStringList checked;
    QStringList* const outer = checkedNow_;
    if (!outer) checkedNow_ = &checked;
    struct Restore {
        QStringList*& at;
        QStringList* was;
        ~Restore() { at = was; }
    } restore{checkedNow_, outer};

    const QString key = schema + QChar(0) + jetSql;
    const auto hit = translations_.constFind(key);
    if (hit != translations_.constEnd()) {
        const Translation t = *hit;   // a look at a schema that changed empties the cache
        const bool current = std::all_of(t.versions.begin(), t.versions.end(), [&](const std::pair<QString, int>& v) {
            refreshNames(v.first);
            return names_[v.first].version == v.second;
        });
        if (current) return t.sql;
    }

    // Only a statement whose names all come from the schemas is kept: an attached table is
    // defined by rows of the file (or by this process), which no schema version follows.
    bool keep = true;
    QStringList referencedSchemas{schema};
    jet::Context ctx;
    ctx.table = [&](const QString& name) -> std::optional<QString> {
        const std::optional<TableRef> r = resolveTable(name, schema);
        if (!r || r->schema != schema) keep = false;
        if (!r) return std::nullopt;
        if (!referencedSchemas.contains(r->schema)) referencedSchemas << r->schema;
        // Unqualified names of this connection's own file stay unqualified so that a
        // statement reads like the original; attached ones carry their schema.
        return r->sql();
    };
    ctx.external = [&](const QString& path, const QString& table) {
        keep = false;
        const QString alias = attach(path);
        refreshNames(alias);
        if (!referencedSchemas.contains(alias)) referencedSchemas << alias;
        for (const QString& t : names_[alias].tables)
            if (foldName(t) == foldName(table)) return alias + QLatin1Char('.') + jet::quoteIdent(t);
        return alias + QLatin1Char('.') + jet::quoteIdent(table);
    };
    ctx.name = [&](const QString& name) -> std::optional<QString> {
        const QString f = foldName(name);
        for (const QString& s : referencedSchemas) {
            refreshNames(s);
            auto it = names_[s].exact.find(f);
            if (it != names_[s].exact.end()) return *it;
        }
        return std::nullopt;
    };
    // Tables first, so that the columns of attached tables are known when names are mapped.
    const QString sql = jet::translate(jetSql, ctx);
    Translation t{sql, {}};
    for (const QString& s : std::as_const(referencedSchemas)) {
        refreshNames(s);
        const int version = names_[s].version;
        if (version == -1) keep = false;
        t.versions.emplace_back(s, version);
    }
    if (keep) {
        if (translations_.size() > 500) translations_.clear();
        translations_.insert(key, std::move(t));
    }
    return sql;
}

QString Connection::rewritten(const QString& sqliteSql, const std::function<QString()>& make)
{
    const auto it = rewrites_.constFind(sqliteSql);
    if (it != rewrites_.constEnd()) return *it;
    if (rewrites_.size() > 500) rewrites_.clear();
    const QString out = make();
    rewrites_.insert(sqliteSql, out);
    return out;
}

} // namespace engine
