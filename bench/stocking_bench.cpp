// A stocking's work inside its transaction against plain SQLite's for the same statements, on a
// RAM disk: one receipt line ticked and its article's stock raised, together, in one transaction
// over vixrakt.kmx and betarol.mdb, on a warehouse made from the templates in /dev/shm, so that
// the figures are the work of the processor and not the disk's.
//  - Program_StockOneLine: the receipt book's stocking (receipts::stockReceiptLine), as the receipt
//    window runs it, on the program's connections held open between stockings; the whole call,
//    which holds the files' write lock for all of it but the check of the quantity before.
//    With the row locks and the writers' queue, which plain SQLite has not.
//  - Plain_StockOneLine: SQLite used directly on one connection kept open, betarol.mdb attached,
//    with the program's journal mode, page cache and collation, running the statements the book
//    runs, as the engine translates them (the conditional tick, its look at the stock, the
//    increment, the look at the stock after), each prepared once, between BEGIN IMMEDIATE and
//    COMMIT.
// Before each stocking a new line is appended untimed by a third connection, as the window's own
// connection appends it: each side then reads the changed file again. The time is the process's
// CPU time; the row's ratio is the program's CPU time over the plain side's.
#include "BenchSupport.h"
#include "Database.h"
#include "ReceiptBook.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

namespace {

const char* const kArticle = "C000042";

struct Warehouse {
    std::unique_ptr<QTemporaryDir> folder;
    sqlite3* appender = nullptr;   // the third connection that appends the lines
    qint64 article = 0;            // the article's row id in betarol.mdb

    QString file(const char* name) const { return QDir(folder->path()).filePath(QString::fromLatin1(name)); }
};

// The templates copied into a folder of the RAM disk, with one article. Null when there is no
// RAM disk to write.
Warehouse* warehouse()
{
    static std::unique_ptr<Warehouse> w = [] {
        auto made = std::make_unique<Warehouse>();
        made->folder = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/palmorin-stocking-XXXXXX"));
        if (!made->folder->isValid()) return std::unique_ptr<Warehouse>();
        const QDir templates(QCoreApplication::applicationDirPath() + QStringLiteral("/Data"));
        for (const QString& f : templates.entryList(QDir::Files))
            if (!QFile::copy(templates.filePath(f), made->folder->filePath(f))) qFatal("cannot copy %s", qPrintable(f));
        sqlite3* betarol = bench::openPlain(made->file(data::BetarolMdb));
        bench::exec(betarol, (QByteArray("INSERT INTO \"Cikkszám\" (\"cikkszám\", \"megnevezés\", MENNYISEG) VALUES ('") + kArticle +
                              "', 'Csavar M8', 0)").constData());
        made->article = sqlite3_last_insert_rowid(betarol);
        sqlite3_close(betarol);
        made->appender = bench::openPlain(made->file(data::VixraktKmx));
        return made;
    }();
    return w.get();
}

// A new unstocked receipt line of the article made untimed before each stocking, then
// stock(line) timed (the work a profile of the row looks at).
template <class Stock>
void stockNewLines(benchmark::State& state, Stock stock)
{
    Warehouse* w = warehouse();
    if (!w) {
        state.SkipWithError("no RAM disk at /dev/shm");
        return;
    }
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(w->appender,
                       "INSERT INTO BEVET (MEGNEVEZES, MENNYISEG, MENNY_EGYS, AFA, NETTO, BEDATUM, \"Cikkszám\") "
                       "VALUES ('Csavar M8', 3, 'db', 27, 250, date('now'), ?1)",
                       -1, &insert, nullptr);
    sqlite3_bind_text(insert, 1, kArticle, -1, SQLITE_STATIC);
    auto next = [&] {
        if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("no line made");
        sqlite3_reset(insert);
        return sqlite3_last_insert_rowid(w->appender);
    };
    // One stocking untimed, so that neither side's first statements are timed.
    if (!stock(next())) state.SkipWithError("not stocked");
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 line = next();
        state.ResumeTiming();
        bool stocked = false;
        bench::measured([&] { stocked = stock(line); });
        if (!stocked) state.SkipWithError("not stocked");
    }
    sqlite3_finalize(insert);
    bench::reportLoad(state);
}

void Program_StockOneLine(benchmark::State& state)
{
    Warehouse* w = warehouse();
    if (!w) {
        state.SkipWithError("no RAM disk at /dev/shm");
        return;
    }
    // Held open as the receipt window's data controls hold them.
    auto vixrakt = engine::Database::open(w->file(data::VixraktKmx));
    auto betarol = engine::Database::open(w->file(data::BetarolMdb));
    const QString article = QString::fromLatin1(kArticle);
    stockNewLines(state, [&](qint64 line) {
        return receipts::stockReceiptLine(vixrakt, betarol, line, w->article, article, 3) == receipts::StockResult::Stocked;
    });
}

// The plain side's statements, as the book's statements read once translated.
struct Plain {
    sqlite3* db = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* tick = nullptr;
    sqlite3_stmt* before = nullptr;
    sqlite3_stmt* raise = nullptr;
    sqlite3_stmt* after = nullptr;
    sqlite3_stmt* commit = nullptr;

    explicit Plain(const Warehouse& w)
    {
        db = bench::openPlainWithEngineCache(w.file(data::VixraktKmx));
        bench::exec(db, "PRAGMA journal_mode=DELETE");
        sqlite3_stmt* attach = prepare("ATTACH DATABASE ?1 AS f1");
        const QByteArray betarol = w.file(data::BetarolMdb).toUtf8();
        sqlite3_bind_text(attach, 1, betarol.constData(), int(betarol.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(attach) != SQLITE_DONE) qFatal("attach: %s", sqlite3_errmsg(db));
        sqlite3_finalize(attach);
        begin = prepare("BEGIN IMMEDIATE");
        tick = prepare("UPDATE \"BEVET\" SET \"Készletezve\" = -1 WHERE rowid = ?1 AND (\"Készletezve\" = 0 OR \"Készletezve\" IS NULL)");
        before = prepare("SELECT IIf(jet_isnull(\"MENNYISEG\"), 0, \"MENNYISEG\") FROM f1.\"Cikkszám\" WHERE rowid = ?1");
        raise = prepare("UPDATE f1.\"Cikkszám\" SET \"MENNYISEG\" = IIf(jet_isnull(\"MENNYISEG\"), 0, \"MENNYISEG\") + ?1 "
                        "WHERE rowid = ?2 AND \"Cikkszám\" = ?3");
        after = prepare("SELECT \"MENNYISEG\" FROM f1.\"Cikkszám\" WHERE rowid = ?1");
        commit = prepare("COMMIT");
    }
    ~Plain()
    {
        for (sqlite3_stmt* st : {begin, tick, before, raise, after, commit}) sqlite3_finalize(st);
        sqlite3_close(db);
    }
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sql, sqlite3_errmsg(db));
        return st;
    }
    // Steps a statement to its end; its first column's value where it gave a row.
    double run(sqlite3_stmt* st, bool* ok)
    {
        double value = 0;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) value = sqlite3_column_double(st, 0);
        if (rc != SQLITE_DONE) *ok = false;
        sqlite3_reset(st);
        return value;
    }
    bool stock(qint64 line, qint64 article, double quantity)
    {
        bool ok = true;
        run(begin, &ok);
        sqlite3_bind_int64(tick, 1, line);
        run(tick, &ok);
        ok = ok && sqlite3_changes(db) == 1;
        sqlite3_bind_int64(before, 1, article);
        const double was = run(before, &ok);
        sqlite3_bind_double(raise, 1, quantity);
        sqlite3_bind_int64(raise, 2, article);
        sqlite3_bind_text(raise, 3, kArticle, -1, SQLITE_STATIC);
        run(raise, &ok);
        ok = ok && sqlite3_changes(db) == 1;
        sqlite3_bind_int64(after, 1, article);
        ok = ok && run(after, &ok) == was + quantity;
        run(commit, &ok);
        if (!ok) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return ok;
    }
};

void Plain_StockOneLine(benchmark::State& state)
{
    Warehouse* w = warehouse();
    if (!w) {
        state.SkipWithError("no RAM disk at /dev/shm");
        return;
    }
    Plain plain(*w);
    stockNewLines(state, [&](qint64 line) { return plain.stock(line, w->article, 3); });
}

} // namespace

BENCHMARK(Program_StockOneLine)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_StockOneLine)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    if (!QDir(QStringLiteral("/dev/shm")).exists()) {
        std::printf("no RAM disk at /dev/shm\n");
        return 77;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
