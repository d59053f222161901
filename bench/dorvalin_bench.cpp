// Dorvalin's migration of a whole warehouse (100,000 articles, 1,000,000 movement lines: half
// receipts, half issues) against the same work done straight through SQLite's C API: each file
// moved into a backup folder, its template copied in its place, the backup attached and every
// table copied with one insert-select over the shared columns. The ratio is the tool's own cost
// (table definitions, row counts for the report, its transactions and its window).
#include "BenchSupport.h"
#include "Connection.h"
#include "Database.h"
#include "Form1.h"
#include "Schema.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <sqlite3.h>

using bench::fill;

namespace {

constexpr int kArticles = 100000;
// PALMORIN_BENCH_LINES shrinks the movement tables for a quick look.
const int kLines = qEnvironmentVariableIsSet("PALMORIN_BENCH_LINES") ? qEnvironmentVariableIntValue("PALMORIN_BENCH_LINES") : 1000000;

QString templatesFolder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/Data"); }

void fillMovements(sqlite3* db, const char* table, const char* partner, int n)
{
    const QByteArray sql = QByteArray("INSERT INTO ") + table + " (MEGNEVEZES, ARUKOD, MENNYISEG, NETTO, AFA, BRUTTO, " +
                           partner + ", Cikkszám, Készletezve) "
                           "VALUES (?,?,?,?,27,?,?,?,-1)";
    fill(db, sql.constData(), n, [](sqlite3_stmt* st, int i) {
        const QByteArray name = QStringLiteral("Őrölt kávé %1").arg(i % 5000).toUtf8();
        const QByteArray no = QStringLiteral("C%1").arg(i % kArticles, 6, 10, QLatin1Char('0')).toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, "8471", 4, SQLITE_STATIC);
        sqlite3_bind_double(st, 3, 1 + i % 10);
        sqlite3_bind_double(st, 4, 250);
        sqlite3_bind_double(st, 5, 317.5);
        sqlite3_bind_text(st, 6, "Építő és Szállító Kft.", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 7, no.constData(), int(no.size()), SQLITE_TRANSIENT);
    });
}

// The installed warehouse, made once; every iteration works on a fresh copy of it.
struct Original {
    QTemporaryDir dir;
    Original()
    {
        for (const auto& f : data::files())
            QFile::copy(QDir(templatesFolder()).filePath(f.name), dir.filePath(f.name));
        auto open = [&](const char* name) {
            return bench::openPlain(dir.filePath(QString::fromLatin1(name)));
        };
        sqlite3* betarol = open(data::BetarolMdb);
        fill(betarol, "INSERT INTO \"Cikkszám\" (\"cikkszám\", \"megnevezés\", \"MENNYISEG\", \"NETTO\", \"AFA\") VALUES (?,?,?,?,27)",
             kArticles, [](sqlite3_stmt* st, int i) {
                 const QByteArray no = QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')).toUtf8();
                 const QByteArray name = QStringLiteral("Árvíztűrő tükörfúrógép %1").arg(i).toUtf8();
                 sqlite3_bind_text(st, 1, no.constData(), int(no.size()), SQLITE_TRANSIENT);
                 sqlite3_bind_text(st, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                 sqlite3_bind_double(st, 3, i % 50);
                 sqlite3_bind_double(st, 4, 100 + i % 900);
             });
        sqlite3_close(betarol);
        sqlite3* vixrakt = open(data::VixraktKmx);
        fillMovements(vixrakt, "BEVET", "ELADONEV", kLines / 2);
        fillMovements(vixrakt, "KIVET", "VEVONEV", kLines - kLines / 2);
        sqlite3_close(vixrakt);
    }
};

Original& original()
{
    static Original o;
    return o;
}

// A fresh copy of the warehouse, made the working folder while it lives.
struct WorkCopy {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    WorkCopy()
    {
        for (const auto& f : data::files()) QFile::copy(original().dir.filePath(f.name), dir.filePath(f.name));
        QDir::setCurrent(dir.path());
    }
    ~WorkCopy() { QDir::setCurrent(previous); }
};

void BM_Dorvalin(benchmark::State& state)
{
    original();
    ui::ScriptedDialogs dialogs;
    Form1& form = Form1::instance();
    int second = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            WorkCopy work;
            form.setOra([s = second++] { return QDateTime(QDate(2013, 3, 5), QTime(14, 0, 0).addSecs(s)); });
            state.ResumeTiming();
            form.Command1_Click();
            state.PauseTiming();
            if (form.utolsoFutas() != Form1::Kimenet::Rendben || dialogs.lastMessage().text != QStringLiteral("Karbantartás vége!"))
                state.SkipWithError("the migration did not end cleanly");
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = kArticles + kLines;
}

// The same migration with nothing but SQLite: the tables the template delivers filled keep
// their rows, as in the tool, and the operator record is refilled. The fastest correct form
// found: each file moved (renamed) into the backup folder rather than copied, every table of
// a file copied by one insert-select in one transaction (one journal and one sync per file, not
// per table), on a connection keeping as many pages in memory as the tool's (the new file's
// indexes are built as the rows go in, and their pages stay in memory meanwhile).
void directMigration()
{
    namespace fs = std::filesystem;
    const QString backup = QStringLiteral("SAVE-direct/");
    fs::create_directory(backup.toStdString());
    for (const auto& f : data::files()) {
        const std::string name = f.name.toStdString();
        fs::rename(name, backup.toStdString() + name);
        fs::copy_file(QDir(templatesFolder()).filePath(f.name).toStdString(), name, fs::copy_options::overwrite_existing);
        sqlite3* db = nullptr;
        sqlite3_open(name.c_str(), &db);
        engine::registerFunctions(db);
        sqlite3_exec(db, ("PRAGMA cache_size=-" + std::to_string(engine::kPageCacheKiB)).c_str(), nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "ATTACH DATABASE ? AS old", -1, &st, nullptr);
        const QByteArray old = QDir::current().absoluteFilePath(backup + f.name).toUtf8();
        sqlite3_bind_text(st, 1, old.constData(), int(old.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_finalize(st);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const auto& t : f.tables) {
            QStringList cols;
            for (const auto& c : t.fields) cols << QLatin1Char('"') + c.name + QLatin1Char('"');
            const QString table = QLatin1Char('"') + t.name + QLatin1Char('"');
            if (t.name.compare(QLatin1String("Bettorzs"), Qt::CaseInsensitive) == 0)
                sqlite3_exec(db, ("DELETE FROM " + table).toUtf8().constData(), nullptr, nullptr, nullptr);
            sqlite3_prepare_v2(db, ("SELECT EXISTS (SELECT 1 FROM main." + table + ")").toUtf8().constData(), -1, &st, nullptr);
            sqlite3_step(st);
            const bool filled = sqlite3_column_int(st, 0) != 0;
            sqlite3_finalize(st);
            if (filled)
                continue;
            const QString sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM old.%1").arg(table, cols.join(QLatin1Char(',')));
            char* err = nullptr;
            if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) qFatal("copy: %s", err);
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) qFatal("commit: %s", sqlite3_errmsg(db));
        sqlite3_close(db);
    }
}

void BM_DirectSqlite(benchmark::State& state)
{
    original();
    for (auto _ : state) {
        state.PauseTiming();
        {
            WorkCopy work;
            state.ResumeTiming();
            directMigration();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = kArticles + kLines;
}

BENCHMARK(BM_DirectSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Dorvalin)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ui::Forms::clear();
    return 0;
}
