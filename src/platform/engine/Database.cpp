#include "Database.h"

#include "Connection.h"
#include "DamagedFiles.h"
#include "EngineTestAccess.h"
#include "JetSql.h"
#include "LockFile.h"
#include "Recordset.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QHash>
#include <algorithm>
#include <cstdio>

namespace engine {

void setLocalLink(const QString& path, const QString& name, const std::optional<Connection::Link>& link);

// --- test hooks -------------------------------------------------------------------------

namespace test_hooks {
namespace {
struct Failure {
    Operation op;
    ErrorKind kind;
    QString table;
    int count;
};
std::vector<Failure>& failures()
{
    static std::vector<Failure> f;
    return f;
}
} // namespace

void failNext(Operation op, ErrorKind kind, const QString& table, int count)
{
    failures().push_back(Failure{op, kind, table.toCaseFolded(), count});
}

void clearFailures() { failures().clear(); }

// Throws when a test asked this operation on this table to fail.
void check(Operation op, const QString& table)
{
    auto& fs = failures();
    for (auto it = fs.begin(); it != fs.end(); ++it) {
        const bool opMatches = it->op == Operation::Any || it->op == op;
        const bool tableMatches = it->table.isEmpty() || it->table == table.toCaseFolded() ||
                                  (op == Operation::Execute && table.toCaseFolded().contains(it->table));
        if (!opMatches || !tableMatches) continue;
        const ErrorKind kind = it->kind;
        if (--it->count <= 0) fs.erase(it);
        throw DbError(kind, kind == ErrorKind::Locked
                                ? QStringLiteral("Az adatot egy másik felhasználó zárolta.")
                                : QStringLiteral("Az adat nem menthető: egy másik felhasználó zárolta."));
    }
}
} // namespace test_hooks

// --- field definitions -----------------------------------------------------------------

bool FieldDef::isNumeric() const
{
    switch (type) {
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::Currency:
    case FieldType::Counter: return true;
    default: return false;
    }
}

int FieldDef::maxLength() const
{
    if (type == FieldType::Text) return size > 0 ? size : 255;
    return 0;
}

int TableInfo::fieldIndex(const QString& n) const
{
    const QString f = foldName(n);
    for (size_t i = 0; i < fields.size(); ++i)
        if (foldName(fields[i].name) == f) return int(i);
    return -1;
}

// --- opening ---------------------------------------------------------------------------

namespace {
QMutex registryMutex;
QHash<QString, std::weak_ptr<Database>>& registry()
{
    static QHash<QString, std::weak_ptr<Database>> r;
    return r;
}
// The registry's key of each path a file was opened by: a file open already is found again
// without following the links of its folders again.
QHash<QString, QString>& keysByPath()
{
    static QHash<QString, QString> k;
    return k;
}
} // namespace

QString Database::resolvePath(const QString& nameOrPath)
{
    QString p = nameOrPath;
    p.replace(u'\\', u'/');
    const QFileInfo fi(QDir::current(), p);
    if (fi.exists()) return QDir::cleanPath(fi.absoluteFilePath());
    // The same name in another letter case ("Regiszt.mdb" for "regiszt.mdb").
    const QDir dir = fi.absoluteDir();
    if (dir.exists()) {
        const QString wanted = fi.fileName().toCaseFolded();
        for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (entry.toCaseFolded() == wanted) return QDir::cleanPath(dir.absoluteFilePath(entry));
    }
    return QDir::cleanPath(fi.absoluteFilePath());
}

bool Database::isFileInUse(const QString& path) { return LockFile::inUse(resolvePath(path)); }

Database::Database(const QString& path, bool /*isolated*/, bool create)
    : path_(path), conn_(std::make_unique<Connection>(path, create))
{
    locks();   // marks the file as open
}

namespace {
// Connections kept between changes over several files (MultiFileTransaction): one per list of
// databases, the first one's file its main file and the others attached in that order. Made on
// first use and never freed, so that a database that outlives the list at the end of the program
// still finds it.
struct KeptConnection {
    std::vector<const Database*> dbs;
    std::vector<QString> schemas;   // the schema of each database, in the same order
    std::unique_ptr<Connection> conn;
    bool lent = false;              // a change runs on it now
    bool of(const Database* db) const { return std::find(dbs.begin(), dbs.end(), db) != dbs.end(); }
};
struct KeptConnections {
    QMutex mutex;
    std::vector<std::unique_ptr<KeptConnection>> all;
};
KeptConnections& kept()
{
    static auto* k = new KeptConnections;
    return *k;
}
} // namespace

Database::~Database()
{
    // The connections kept for changes over several files close with any of their databases: the
    // holds they keep on the files (the files' and folders' uses that keep a maintenance run out,
    // the queues' descriptors) go with them.
    std::vector<std::unique_ptr<KeptConnection>> closing;
    QMutexLocker lock(&kept().mutex);
    auto& all = kept().all;
    for (auto it = all.begin(); it != all.end();) {
        if ((*it)->of(this)) {
            closing.push_back(std::move(*it));
            it = all.erase(it);
        } else {
            ++it;
        }
    }
    lock.unlock();
}

std::shared_ptr<Database> Database::open(const QString& nameOrPath)
{
    // A name spelled as the file is found with one look at it; another spelling is searched for.
    QString spelled = nameOrPath;
    spelled.replace(u'\\', u'/');
    const QFileInfo asSpelled(QDir::current(), spelled);
    const bool found = asSpelled.isFile();
    const QString path = found ? QDir::cleanPath(asSpelled.absoluteFilePath()) : resolvePath(nameOrPath);
    if (!found && !QFileInfo(path).isFile())
        throw DbError(ErrorKind::NotFound, QStringLiteral("Nem található az adatbázis: %1").arg(QDir::toNativeSeparators(path)));
    QMutexLocker lock(&registryMutex);
    if (const auto known = keysByPath().constFind(path); known != keysByPath().constEnd())
        if (auto existing = registry().value(*known).lock()) return existing;
    const QString key = canonicalPath(path);
    keysByPath().insert(path, key);
    if (auto existing = registry().value(key).lock()) return existing;
    std::shared_ptr<Database> db(new Database(key, false, false));
    registry().insert(key, db);
    return db;
}

std::shared_ptr<Database> Database::openIsolated(const QString& nameOrPath)
{
    const QString path = resolvePath(nameOrPath);
    if (!QFileInfo(path).isFile())
        throw DbError(ErrorKind::NotFound, QStringLiteral("Nem található az adatbázis: %1").arg(QDir::toNativeSeparators(path)));
    return std::shared_ptr<Database>(new Database(canonicalPath(path), true, false));
}

std::shared_ptr<Database> Database::create(const QString& pathIn)
{
    const QString path = QDir::cleanPath(QFileInfo(pathIn).absoluteFilePath());
    if (QFileInfo::exists(path))
        throw DbError(ErrorKind::Other, QStringLiteral("Az adatbázis már létezik: %1").arg(QDir::toNativeSeparators(path)));
    std::shared_ptr<Database> db(new Database(path, false, true));
    // Writing the header makes the file a database even while it holds no table.
    db->conn_->execPlain("PRAGMA user_version = 1");
    QMutexLocker lock(&registryMutex);
    registry().insert(canonicalPath(path), db);
    return db;
}

QString Database::fileName() const { return QFileInfo(path_).fileName(); }
sqlite3* Database::handle() const { return conn_->db(); }
void Database::releaseMemory()
{
    sqlite3_db_release_memory(conn_->db());
    QMutexLocker lock(&kept().mutex);
    for (const auto& k : kept().all)
        if (!k->lent && k->of(this)) sqlite3_db_release_memory(k->conn->db());
}
QString Database::attach(const QString& path) { return conn_->attach(resolvePath(path)); }

int Database::executeIn(const QString& filePath, const QString& sql, const Params& params)
{
    test_hooks::check(test_hooks::Operation::Execute, sql);
    const QString s = conn_->translate(sql, attach(filePath));
    int changed = 0;
    transaction([&] { changed = conn_->exec(s, params); });
    return changed;
}

qint64 Database::copyRows(const QString& sourcePath, const QString& sourceTable, const QString& table,
                          const std::vector<std::pair<QString, QString>>& columns, const std::function<void()>& meanwhile)
{
    const QString schema = attach(sourcePath);
    QStringList from, to;
    for (const auto& [source, target] : columns) {
        from << jet::quoteIdent(source);
        to << jet::quoteIdent(target);
    }
    const QString sql = QStringLiteral("INSERT OR IGNORE INTO main.%1 (%2) SELECT %3 FROM %4.%5")
                            .arg(jet::quoteIdent(table), to.join(QLatin1Char(',')), from.join(QLatin1Char(',')), schema,
                                 jet::quoteIdent(sourceTable));
    // One statement may run for many seconds on a large table: every few thousand of its steps
    // the caller gets a moment.
    const Connection::Meanwhile during(*conn_, meanwhile);
    qint64 copied = 0;
    transaction([&] { copied = conn_->exec(sql); });
    return copied;
}

LockFile& Database::locks() { return locksFor(path_); }

LockFile& Database::locksFor(const QString& filePath)
{
    // The engine names a file by the canonical path it keeps for it: found without resolving the
    // path's links again (a look at every folder of it) at every row locked and let go.
    for (auto& [p, l] : locks_)
        if (p == filePath) return *l;
    const QString key = canonicalPath(filePath);
    for (auto& [p, l] : locks_)
        if (p == key) return *l;
    locks_.emplace_back(key, std::make_unique<LockFile>(key));
    return *locks_.back().second;
}

// --- statements ------------------------------------------------------------------------

namespace {
// Whether a statement's first word changes a schema (CREATE, DROP, ALTER). Asked after every
// statement of a change: read in place, without copying the statement.
bool changesSchema(const QString& sql)
{
    QStringView rest(sql);
    while (!rest.isEmpty() && rest.front().isSpace()) rest = rest.mid(1);
    for (const QLatin1String word : {QLatin1String("CREATE"), QLatin1String("DROP"), QLatin1String("ALTER")})
        if (rest.startsWith(word, Qt::CaseInsensitive) && (rest.size() == word.size() || rest[word.size()].isSpace())) return true;
    return false;
}
} // namespace

int Database::execute(const QString& sql, const Params& params)
{
    test_hooks::check(test_hooks::Operation::Execute, sql);
    const QString s = conn_->translate(sql);
    int changed = 0;
    transaction([&] { changed = conn_->exec(s, params); });
    if (changesSchema(sql)) conn_->schemaChanged();
    return changed;
}

Value Database::scalar(const QString& sql, const Params& params)
{
    // The look at the schema that checks the translation and the statement's read take the
    // file's lock once; a statement that writes runs as it would alone.
    Connection::ReadScope read(*conn_);
    sqlite3_stmt* st = conn_->prepare(conn_->translate(sql));
    if (!sqlite3_stmt_readonly(st)) read.end();
    bindParams(st, params);
    const int rc = sqlite3_step(st);
    Value v;
    if (rc == SQLITE_ROW) {
        v = columnValue(st, 0, FieldType::Text, false);
    } else if (rc != SQLITE_DONE) {
        sqlite3_reset(st);
        throwSqlite(conn_->db(), rc);
    } else {
        v = Value::null();
    }
    sqlite3_reset(st);
    read.end();
    return v;
}

std::unique_ptr<Recordset> Database::openRecordset(const QString& source, const Params& params, OpenMode mode)
{
    return std::unique_ptr<Recordset>(new Recordset(shared_from_this(), source, params, mode));
}

void Database::transaction(const std::function<void()>& f)
{
    conn_->begin();
    try {
        f();
    } catch (...) {
        conn_->rollback();
        throw;
    }
    conn_->commit();
}

bool Database::inTransaction() const { return conn_->depth() > 0; }

// --- table definitions -----------------------------------------------------------------

std::vector<TableInfo> Database::tableDefs()
{
    std::vector<TableInfo> out;
    for (const QString& t : conn_->localTables()) out.push_back(TableInfo{t, {}, {}, conn_->columns(QStringLiteral("main"), t)});
    for (const Connection::Link& l : conn_->links()) {
        TableInfo info{l.name, l.sourceTable, l.connect, {}};
        try {
            if (auto ref = conn_->resolveTable(l.name)) info.fields = conn_->columns(ref->schema, ref->name);
        } catch (const DbError&) {
            // The source is gone: the definition is listed, its fields are not known.
        }
        out.push_back(info);
    }
    return out;
}

std::optional<TableInfo> Database::tableDef(const QString& name)
{
    for (const QString& t : conn_->localTables())
        if (foldName(t) == foldName(name)) return TableInfo{t, {}, {}, conn_->columns(QStringLiteral("main"), t)};
    if (auto l = conn_->link(name)) {
        TableInfo info{l->name, l->sourceTable, l->connect, {}};
        try {
            if (auto ref = conn_->resolveTable(l->name)) info.fields = conn_->columns(ref->schema, ref->name);
        } catch (const DbError&) {
        }
        return info;
    }
    return std::nullopt;
}

qint64 Database::recordCount(const QString& table)
{
    const auto ref = conn_->resolveTable(table);
    if (!ref) throw DbError(ErrorKind::NotFound, QStringLiteral("Nem található a(z) %1 tábla.").arg(table));
    sqlite3_stmt* st = conn_->prepare(QStringLiteral("SELECT count(*) FROM ") + ref->sql());
    const int rc = sqlite3_step(st);
    const qint64 n = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_reset(st);
    if (rc != SQLITE_ROW) throwSqlite(conn_->db(), rc);
    return n;
}

void Database::createTable(const QString& name, const std::vector<FieldDef>& fields)
{
    QStringList cols;
    for (const FieldDef& f : fields) cols << jet::quoteIdent(f.name) + QLatin1Char(' ') + declForField(f);
    const QString sql = QStringLiteral("CREATE TABLE %1 (%2)").arg(jet::quoteIdent(name), cols.join(QStringLiteral(", ")));
    transaction([&] { conn_->exec(sql); });
    conn_->schemaChanged();
}

void Database::createIndex(const QString& name, const QString& table, const QStringList& columns)
{
    QStringList cols;
    for (const QString& c : columns) cols << jet::quoteIdent(c);
    const QString sql = QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                            .arg(jet::quoteIdent(name), jet::quoteIdent(table), cols.join(QStringLiteral(", ")));
    transaction([&] { conn_->exec(sql); });
    conn_->schemaChanged();
}

namespace {
// Whether the file holds the link exactly so (its own definition, not this process's).
bool storedLinkIs(Connection& conn, const QString& name, const QString& sourceTable, const QString& connect)
{
    try {
        sqlite3_stmt* st = conn.prepare(QStringLiteral(
            "SELECT count(*) FROM main.engine_links WHERE name = ? AND source_table = ? AND connect = ?"));
        bindParams(st, {Value(name), Value(sourceTable), Value(connect)});
        const bool same = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 1;
        sqlite3_reset(st);
        return same;
    } catch (const DbError&) {
        return false;   // no link stored yet
    }
}

// The file's version as the connection sees it: it changes when another connection commits.
qint64 dataVersion(Connection& conn)
{
    try {
        sqlite3_stmt* st = conn.prepare(QStringLiteral("PRAGMA data_version"));
        const qint64 version = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_reset(st);
        return version;
    } catch (const DbError&) {
        return -1;
    }
}
} // namespace

void Database::createLink(const QString& name, const QString& sourceTable, const QString& connect, bool replace)
{
    const QString sourcePath = Connection::pathFromConnect(connect);
    // The source is proven first: a missing file or table leaves every definition as it was.
    {
        const QString resolved = resolvePath(sourcePath);
        if (sourcePath.isEmpty() || !QFileInfo(resolved).isFile())
            throw DbError(ErrorKind::NotFound, QStringLiteral("Nem található az adatbázis: %1").arg(sourcePath));
        std::shared_ptr<Database> src = open(resolved);
        if (!src->tableDef(sourceTable) || src->tableDef(sourceTable)->isLink())
            throw DbError(ErrorKind::NotFound, QStringLiteral("Nem található a(z) %1 tábla: %2").arg(sourceTable, sourcePath));
    }
    for (const QString& t : conn_->localTables())
        if (foldName(t) == foldName(name))
            throw DbError(ErrorKind::Other, QStringLiteral("Már létezik %1 nevű tábla.").arg(name));
    // A link the file already holds as it should be is not written again: a start writes nothing
    // into a file where nothing changes (a damaged one included).
    if (replace && storedLinkIs(*conn_, name, sourceTable, connect)) {
        setLocalLink(path_, name, Connection::Link{name, sourceTable, connect});
        return;
    }
    // A start in a moved folder re-points the links before any statement may have met a damaged
    // page: every page is read first, beside this connection, so that such a file is named
    // instead of written. This workstation still reads through the links it asked for.
    const qint64 version = dataVersion(*conn_);
    if (const QString cause = damageFound(path_, version == -1 || version != wholeAtVersion_); !cause.isEmpty()) {
        setLocalLink(path_, name, Connection::Link{name, sourceTable, connect});
        throw DbError(ErrorKind::Io, damagedFileText(path_, cause), true);
    }
    wholeAtVersion_ = version;
    transaction([&] {
        conn_->execPlain("CREATE TABLE IF NOT EXISTS engine_links (name TEXT PRIMARY KEY, source_table TEXT, connect TEXT)");
        conn_->schemaChanged();
        if (auto old = conn_->link(name)) {
            if (!replace) throw DbError(ErrorKind::Other, QStringLiteral("Már létezik %1 nevű csatolt tábla.").arg(old->name));
            conn_->exec(QStringLiteral("DELETE FROM engine_links WHERE name = ?"), {Value(old->name)});
        }
        conn_->exec(QStringLiteral("INSERT INTO engine_links (name, source_table, connect) VALUES (?, ?, ?)"),
                    {Value(name), Value(sourceTable), Value(connect)});
    });
    setLocalLink(path_, name, Connection::Link{name, sourceTable, connect});
}

void Database::deleteTableDef(const QString& name)
{
    if (auto l = conn_->link(name)) {
        transaction([&] { conn_->exec(QStringLiteral("DELETE FROM engine_links WHERE name = ?"), {Value(l->name)}); });
        setLocalLink(path_, name, std::nullopt);
        conn_->schemaChanged();
        return;
    }
    for (const QString& t : conn_->localTables())
        if (foldName(t) == foldName(name)) {
            transaction([&] { conn_->exec(QStringLiteral("DROP TABLE ") + jet::quoteIdent(t)); });
            conn_->schemaChanged();
            return;
        }
    throw DbError(ErrorKind::NotFound, QStringLiteral("Nem található a(z) %1 tábla.").arg(name));
}

// --- several files in one operation -----------------------------------------------------

namespace {
// Whether a connection can be handed to the next change: no transaction and no lock of any of its
// files left.
bool clean(Connection& c)
{
    return c.depth() == 0 && sqlite3_get_autocommit(c.db()) && sqlite3_txn_state(c.db(), nullptr) == SQLITE_TXN_NONE;
}
} // namespace

struct MultiFileTransaction::Impl {
    std::vector<std::shared_ptr<Database>> dbs;   // open while the change lasts
    std::unique_ptr<KeptConnection> own;          // a connection of this change's own, where the kept one is lent out
    KeptConnection* c = nullptr;                  // the connection the change runs on: the kept one or its own
    std::optional<Connection::TransactionLooks> looks;   // while the transaction lasts
    struct Held { Database* db; QString file; QString table; qint64 rowid; };
    std::vector<Held> held;
    bool done = false;

    ~Impl()
    {
        looks.reset();
        giveBack();
    }

    Connection& conn() const { return *c->conn; }
    QString schemaOf(const Database& db) const
    {
        for (size_t i = 0; i < c->dbs.size(); ++i)
            if (c->dbs[i] == &db) return c->schemas[i];
        throw DbError(ErrorKind::Other, QStringLiteral("Az adatbázis nem része a műveletnek: %1").arg(db.path()));
    }
    void release(const void* owner)
    {
        for (const Held& h : held) h.db->locksFor(h.file).unlockRow(h.table, h.rowid, owner);
        held.clear();
    }

    // The connection kept for these databases, or one opened now (kept for the next change unless
    // the kept one is lent out).
    void borrow()
    {
        std::vector<const Database*> keys;
        for (const auto& db : dbs) keys.push_back(db.get());
        bool lentOut = false;
        {
            QMutexLocker lock(&kept().mutex);
            for (const auto& k : kept().all) {
                if (k->dbs != keys) continue;
                if (k->lent) {
                    lentOut = true;
                    break;
                }
                k->lent = true;
                c = k.get();
                return;
            }
        }
        auto made = std::make_unique<KeptConnection>();
        made->dbs = keys;
        made->conn = std::make_unique<Connection>(dbs.front()->path(), false);
        made->schemas.emplace_back(QStringLiteral("main"));
        for (size_t i = 1; i < dbs.size(); ++i) made->schemas.push_back(made->conn->attach(dbs[i]->path()));
        made->lent = true;
        c = made.get();
        if (!lentOut) {
            QMutexLocker lock(&kept().mutex);
            const bool another = std::any_of(kept().all.begin(), kept().all.end(), [&](const auto& k) { return k->dbs == keys; });
            if (!another) {
                kept().all.push_back(std::move(made));
                return;
            }
        }
        own = std::move(made);
    }
    // The kept connection back for the next change; closed where the change left anything open
    // on it.
    void giveBack()
    {
        if (!c || own) return;
        std::unique_ptr<KeptConnection> closing;
        QMutexLocker lock(&kept().mutex);
        c->lent = false;
        if (clean(*c->conn)) return;
        auto& all = kept().all;
        const auto it = std::find_if(all.begin(), all.end(), [&](const auto& k) { return k.get() == c; });
        if (it != all.end()) {
            closing = std::move(*it);
            all.erase(it);
        }
        lock.unlock();
    }
};

MultiFileTransaction::MultiFileTransaction(const std::vector<std::shared_ptr<Database>>& dbs) : d(std::make_unique<Impl>())
{
    if (dbs.empty()) throw DbError(ErrorKind::Other, QStringLiteral("Nincs adatbázis a művelethez."));
    d->dbs = dbs;
    d->borrow();
    d->conn().begin();
    d->looks.emplace(d->conn());
    d->conn().atEnd([impl = d.get(), owner = this] { impl->release(owner); });
}

MultiFileTransaction::~MultiFileTransaction()
{
    if (!d->done) d->conn().rollback();
    d->looks.reset();
    d->release(this);
}

int MultiFileTransaction::execute(const Database& db, const QString& sql, const Params& params)
{
    test_hooks::check(test_hooks::Operation::Execute, sql);
    const int changed = d->conn().exec(d->conn().translate(sql, d->schemaOf(db)), params);
    if (changesSchema(sql)) d->conn().schemaChanged();
    return changed;
}

Value MultiFileTransaction::scalar(const Database& db, const QString& sql, const Params& params)
{
    sqlite3_stmt* st = d->conn().prepare(d->conn().translate(sql, d->schemaOf(db)));
    bindParams(st, params);
    const int rc = sqlite3_step(st);
    Value v = rc == SQLITE_ROW ? columnValue(st, 0, FieldType::Text, false) : Value::null();
    sqlite3_reset(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throwSqlite(d->conn().db(), rc);
    return v;
}

void MultiFileTransaction::lockRow(const Database& db, const QString& table, qint64 rowid)
{
    const QString schema = d->schemaOf(db);
    auto ref = d->conn().resolveTable(table, schema);
    if (!ref) throw DbError(ErrorKind::NotFound, QStringLiteral("Nem található a(z) %1 tábla.").arg(table));
    auto& target = const_cast<Database&>(db);
    if (!target.locksFor(ref->filePath).lockRow(ref->name, rowid, this))
        throw DbError(ErrorKind::Locked, QStringLiteral("Az adatot egy másik felhasználó zárolta."));
    d->held.push_back(Impl::Held{&target, ref->filePath, ref->name, rowid});
}

void MultiFileTransaction::requireRowsFree(const Database& db, const QString& table, const std::vector<qint64>& rowids)
{
    auto ref = d->conn().resolveTable(table, d->schemaOf(db));
    if (!ref) throw DbError(ErrorKind::NotFound, QStringLiteral("Nem található a(z) %1 tábla.").arg(table));
    const LockFile& locks = const_cast<Database&>(db).locksFor(ref->filePath);
    for (qint64 rowid : rowids)
        if (locks.isHeldElsewhere(ref->name, rowid, this))
            throw DbError(ErrorKind::Locked, QStringLiteral("Az adatot egy másik felhasználó zárolta."));
}

void MultiFileTransaction::commit()
{
    d->conn().commit();
    d->done = true;
    d->looks.reset();
    d->release(this);
}

} // namespace engine
