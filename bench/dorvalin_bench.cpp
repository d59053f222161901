// Dorvalin's migration of the benchmarks' warehouse (100,000 articles, 1,000,000 receipt and
// 1,000,000 issue lines, a document row for each receipt line) against the same work done
// straight through SQLite's C API: each file moved into a backup folder, its template copied in
// its place, the backup attached and every table copied with one insert-select over the shared
// columns. The ratio is the tool's own cost (a backup that is a checked copy, table
// definitions, row counts for the report, its transactions and its window); the same direct
// work with the tool's backup (each file copied under a temporary name, flushed to the disk,
// checked by SQLite and renamed) tells how much of it the backup is.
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
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sqlite3.h>
#include <unistd.h>

namespace {

QString templatesFolder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/Data"); }

// The warehouse as installed: this program's copy of the benchmarks' warehouse. Every run works
// on a fresh copy of it.
struct Original {
    QString dir = bench::useWarehouse();
    QString filePath(const QString& name) const { return QDir(dir).filePath(name); }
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
        for (const auto& f : data::files()) QFile::copy(original().filePath(f.name), dir.filePath(f.name));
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
    bench::reportLoad(state);
}

// The same migration with nothing but SQLite: the tables the template delivers filled keep
// their rows, as in the tool, and the operator record is refilled. The fastest correct form
// found: each file moved (renamed) into the backup folder rather than copied, every table of
// a file copied by one insert-select in one transaction (one journal and one sync per file, not
// per table), on a connection keeping as many pages in memory as the tool's (the new file's
// indexes are built as the rows go in, and their pages stay in memory meanwhile).
//
// With the tool's backup, each file is copied instead, under a temporary name, flushed to the
// disk, checked by SQLite's integrity check and renamed, and the new file is filled under a
// temporary name and renamed into place: a run stopped anywhere leaves no file that looks whole
// and is not.
void flushed(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0 || ::fsync(fd) != 0) qFatal("fsync %s", path.c_str());
    ::close(fd);
}

void checkedBackup(const std::string& name, const std::string& backup)
{
    namespace fs = std::filesystem;
    const std::string temporary = backup + name + ".tmp";
    fs::copy_file(name, temporary, fs::copy_options::overwrite_existing);
    flushed(temporary, O_RDONLY);
    sqlite3* copy = bench::openPlain(QString::fromStdString(temporary));
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(copy, "PRAGMA integrity_check", -1, &st, nullptr);
    if (sqlite3_step(st) != SQLITE_ROW || qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") != 0)
        qFatal("backup of %s is not sound", name.c_str());
    sqlite3_finalize(st);
    sqlite3_close(copy);
    fs::rename(temporary, backup + name);
    flushed(backup, O_RDONLY | O_DIRECTORY);
}

void directMigration(bool toolsBackup)
{
    namespace fs = std::filesystem;
    const QString backup = QStringLiteral("SAVE-direct/");
    fs::create_directory(backup.toStdString());
    for (const auto& f : data::files()) {
        const std::string name = f.name.toStdString();
        const std::string filled = toolsBackup ? name + ".new" : name;
        if (toolsBackup) checkedBackup(name, backup.toStdString());
        else fs::rename(name, backup.toStdString() + name);
        fs::copy_file(QDir(templatesFolder()).filePath(f.name).toStdString(), filled, fs::copy_options::overwrite_existing);
        sqlite3* db = nullptr;
        sqlite3_open(filled.c_str(), &db);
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
        if (toolsBackup) fs::rename(filled, name);
    }
}

void direct(benchmark::State& state, bool toolsBackup)
{
    original();
    for (auto _ : state) {
        state.PauseTiming();
        {
            WorkCopy work;
            state.ResumeTiming();
            directMigration(toolsBackup);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    bench::reportLoad(state);
}

void BM_DirectSqlite(benchmark::State& state) { direct(state, false); }
void BM_DirectSqliteWithToolsBackup(benchmark::State& state) { direct(state, true); }

// One run each: a run of the tool on this warehouse takes minutes.
BENCHMARK(BM_DirectSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_DirectSqliteWithToolsBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Dorvalin)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::runAfter(argc, argv, original);
    ui::Forms::clear();
    return 0;
}
