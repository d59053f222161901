// The stock window on the benchmarks' warehouse: opening it with its day's figures and the
// movement history of one description, against the same figures and lists read directly with
// SQLite on the same files, with as many pages kept in memory as the program's connections keep.
// 100,000 articles, 1,000,000 receipt and 1,000,000 issue lines over 1,000 days, 1,000 of each
// dated today.
#include "BenchSupport.h"
#include "CiksszamListaFormX.h"
#include "Database.h"
#include "Format.h"
#include "ScriptedDialogs.h"
#include "Schema.h"

#include <QApplication>
#include <QDate>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

const QByteArray kToday = QDate::currentDate().toString(Qt::ISODate).toUtf8();

struct Fixture {
    // The direct side's own connections to the same files, keeping as many pages in memory as
    // the program's connections do.
    sqlite3* betarol = nullptr;
    sqlite3* vixrakt = nullptr;
    // The program's connections, held as its main window holds them while it runs.
    std::shared_ptr<engine::Database> programBetarol, programVixrakt;

    Fixture()
    {
        bench::useWarehouse();
        betarol = bench::openPlainWithEngineCache(QString::fromLatin1(data::BetarolMdb));
        vixrakt = bench::openPlainWithEngineCache(QString::fromLatin1(data::VixraktKmx));
        programBetarol = engine::Database::open(data::BetarolMdb);
        programVixrakt = engine::Database::open(data::VixraktKmx);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

double directSum(sqlite3* db, const char* sql, const QByteArray& a = {}, const QByteArray& b = {})
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (!a.isNull()) sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
    if (!b.isNull()) sqlite3_bind_text(st, 2, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    double r = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c) r += sqlite3_column_double(st, c);
    sqlite3_finalize(st);
    return r;
}

// The description the window stands on after opening: the first in description order.
QByteArray firstDescription(sqlite3* betarol)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(betarol, "SELECT min(\"megnevezés\") FROM \"Cikkszám\"", -1, &st, nullptr);
    sqlite3_step(st);
    const QByteArray name(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return name;
}

// The figures the window shows, each by the least work SQLite needs for it: the day's
// receipt and issue values through the date indexes, the count of articles without stock
// through the stock index (the window shows it), the history's quantities through the
// description indexes.
double directFigures(sqlite3* betarol, sqlite3* vixrakt, const QByteArray& name)
{
    const QByteArray tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate).toUtf8();
    double r = directSum(betarol, "SELECT count(*) FROM \"Cikkszám\" WHERE MENNYISEG <= 0");
    r += directSum(vixrakt,
                   "SELECT sum(ifnull(NETTO,0)*ifnull(MENNYISEG,0)), sum(ifnull(BESZERZAR,0)*ifnull(MENNYISEG,0)) "
                   "FROM BEVET WHERE BEDATUM >= ?1 AND BEDATUM < ?2", kToday, tomorrow);
    r += directSum(vixrakt,
                   "SELECT sum(ifnull(NETTO,0)*ifnull(MENNYISEG,0)), sum(ifnull(BESZERZAR,0)*ifnull(MENNYISEG,0)) "
                   "FROM KIVET WHERE KIDATUM >= ?1 AND KIDATUM < ?2", kToday, tomorrow);
    r += directSum(vixrakt, "SELECT sum(ifnull(MENNYISEG,0)) FROM BEVET WHERE MEGNEVEZES = ?1", name);
    r += directSum(vixrakt, "SELECT sum(ifnull(MENNYISEG,0)) FROM KIVET WHERE MEGNEVEZES = ?1", name);
    return r;
}

// Opening the window (its load, data controls and activation with the day's figures, its first
// paint), then "Megn." on the article it stands on: the history's lines and quantities.
void Window_OpenFiguresAndHistory(benchmark::State& state)
{
    fixture();
    ui::ScriptedDialogs d;
    auto once = [] {
        CiksszamListaFormX& w = CiksszamListaFormX::instance();
        w.showModal();
        QApplication::processEvents();   // its first paint
        w.Command5_Click();
        QApplication::processEvents();
        benchmark::DoNotOptimize(w.Label22->text());
        benchmark::DoNotOptimize(w.Label29->text());
        w.Kilepes_Click();
    };
    bench::timeOpenings(state, once);
}

// The figures alone, directly: a part of what the window shows.
void Direct_Figures(benchmark::State& state)
{
    Fixture& f = fixture();
    const QByteArray name = firstDescription(f.betarol);
    for (auto _ : state)
        benchmark::DoNotOptimize(directFigures(f.betarol, f.vixrakt, name));
}

// Everything the window shows, directly: the figures, the first screenful of the article,
// receipt and issue lists in description order (each an index read from its start, 20 entries
// and their rows) and the history's lines (through the description indexes). No list is
// counted: the window counts none on opening either.
void Direct_FiguresAndGrids(benchmark::State& state)
{
    Fixture& f = fixture();
    const QByteArray name = firstDescription(f.betarol);
    for (auto _ : state) {
        double r = directFigures(f.betarol, f.vixrakt, name);
        r += directSum(f.betarol, "SELECT * FROM \"Cikkszám\" ORDER BY \"megnevezés\" LIMIT 20");
        r += directSum(f.vixrakt, "SELECT * FROM BEVET ORDER BY MEGNEVEZES LIMIT 20");
        r += directSum(f.vixrakt, "SELECT * FROM KIVET ORDER BY MEGNEVEZES LIMIT 20");
        r += directSum(f.vixrakt, "SELECT * FROM BEVET WHERE MEGNEVEZES = ?1", name);
        r += directSum(f.vixrakt, "SELECT * FROM KIVET WHERE MEGNEVEZES = ?1", name);
        benchmark::DoNotOptimize(r);
    }
}

} // namespace

BENCHMARK(Window_OpenFiguresAndHistory)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(10);
BENCHMARK(Direct_Figures)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Direct_FiguresAndGrids)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::installHungarian(app);
    bench::runAfter(argc, argv, fixture);
    ui::Forms::clear();
    return 0;
}
