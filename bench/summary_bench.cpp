// The summaries and the inventory count on the benchmarks' warehouse (100,000 articles, 300
// suppliers and 300 customers, 1,000,000 receipt and 1,000,000 issue lines): the goods-owner
// summary, the customer summary, the inventory snapshot and report, and the stock window's day
// figures, each beside the fastest correct work for the same answer done directly with SQLite on
// the same files (same collation, same page cache): a statement a skilled person writes with the
// file's indexes, LIMIT for a first screenful.
#include "BenchSupport.h"
#include "ArutulajOsszesitoForm.h"
#include "CimzettOsszesitoForm.h"
#include "CiksszamListaFormX.h"
#include "Database.h"
#include "Format.h"
#include "LeltarKeszlet.h"
#include "Recordset.h"
#include "ScriptedDialogs.h"
#include "Schema.h"
#include "StockBook.h"
#include "Templates.h"
#include "rptLeltar.h"

#include <QApplication>
#include <QDate>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using bench::kScreen;
const QByteArray kToday = QDate::currentDate().toString(Qt::ISODate).toUtf8();

void bindText(sqlite3_stmt* st, int col, const QByteArray& s) { sqlite3_bind_text(st, col, s.constData(), int(s.size()), SQLITE_TRANSIENT); }

struct Fixture {
    sqlite3* betarol = nullptr;   // the direct side, with the engine's page cache
    sqlite3* vixrakt = nullptr;
    sqlite3* kitarol = nullptr;
    sqlite3* regiszt = nullptr;
    std::shared_ptr<engine::Database> programBetarol, programVixrakt, programKitarol;

    Fixture()
    {
        bench::useWarehouse();
        betarol = bench::openPlainWithEngineCache(QString::fromLatin1(data::BetarolMdb));
        vixrakt = bench::openPlainWithEngineCache(QString::fromLatin1(data::VixraktKmx));
        kitarol = bench::openPlainWithEngineCache(QString::fromLatin1(data::KitarolMdb));
        regiszt = bench::openPlainWithEngineCache(QString::fromLatin1(data::RegisztMdb));
        programBetarol = engine::Database::open(data::BetarolMdb);
        programVixrakt = engine::Database::open(data::VixraktKmx);
        programKitarol = engine::Database::open(data::KitarolMdb);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Steps a statement to its end (or limit rows), reading every column of every row.
double run(sqlite3* db, const char* sql, const QByteArray& a = {})
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) qFatal("%s: %s", sql, sqlite3_errmsg(db));
    if (!a.isNull()) bindText(st, 1, a);
    double r = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c) r += sqlite3_column_bytes(st, c) + sqlite3_column_double(st, c);
    if (rc != SQLITE_DONE) qFatal("%s: %s", sql, sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return r;
}

// Reads the first screenful of a set, as a grid shows it.
void firstScreen(engine::Recordset& rs)
{
    for (int r = 0; r < kScreen && r < rs.rowsAtLeast(kScreen); ++r)
        for (int f = 0; f < rs.fieldCount(); ++f)
            benchmark::DoNotOptimize(rs.valueAt(r, f));
}
void firstScreen(ui::DataControl& dc) { firstScreen(dc.rs()); }

// The statements of data controls through the engine alone: the file looked up, the set opened
// as the control opens it and its first screenful read, without the control telling its grid
// and boxes. The Statements_ row less this row is the window layer's part of an opening.
struct Opening {
    QString database, source;
    engine::Params params;
    engine::OpenMode mode;
};
std::vector<Opening> openings(std::initializer_list<ui::DataControl*> controls)
{
    std::vector<Opening> out;
    for (ui::DataControl* dc : controls)
        out.push_back({dc->databaseName(), dc->recordSource(), dc->params(), dc->rs().openMode()});
    return out;
}
void engineOpens(const std::vector<Opening>& openings)
{
    for (const Opening& o : openings)
        firstScreen(*engine::Database::open(o.database)->openRecordset(o.source, o.params, o.mode));
}

// --- the goods-owner summary ------------------------------------------------------------------------

void Window_GoodsOwnerSummary(benchmark::State& state)
{
    fixture();
    ui::ScriptedDialogs d;
    auto once = [] {
        ArutulajOsszesitoForm& w = ArutulajOsszesitoForm::instance();
        w.showModal();
        QApplication::processEvents();   // its first paint
        for (ui::DataControl* dc : {&w.BevetAdodc, &w.KivetAdodc, &w.KeszletAdodc})
            firstScreen(*dc);
        w.mentkilep_Click();
    };
    bench::timeOpenings(state, once);
}

// Every set the window opens, its first screenful: the partners, the empty line list, the
// three summaries (receipts and issues summed per name and description through the covering
// name-and-description indexes, and the stock of the first groups with their issues summed
// through the issue index) and the activity log.
void Direct_GoodsOwnerSummary(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        double r = run(f.betarol, "SELECT * FROM beraktar LIMIT 24");
        r += run(f.regiszt, "SELECT * FROM \"Regisztrálás\" LIMIT 24");
        r += run(f.vixrakt, "SELECT * FROM BEVET WHERE ELADONEV = '***'");
        r += run(f.vixrakt, "SELECT sum(MENNYISEG), ELADONEV, MEGNEVEZES FROM BEVET GROUP BY ELADONEV, MEGNEVEZES "
                            "ORDER BY ELADONEV, MEGNEVEZES LIMIT 24");
        r += run(f.vixrakt, "SELECT sum(MENNYISEG), VEVONEV, MEGNEVEZES FROM KIVET GROUP BY VEVONEV, MEGNEVEZES "
                            "ORDER BY VEVONEV, MEGNEVEZES LIMIT 24");
        r += run(f.vixrakt, "SELECT b.s - ifnull((SELECT sum(k.MENNYISEG) FROM KIVET k WHERE k.VEVONEV = b.n AND k.MEGNEVEZES = b.m), 0), "
                            "b.n, b.m FROM (SELECT ELADONEV AS n, MEGNEVEZES AS m, sum(MENNYISEG) AS s FROM BEVET "
                            "GROUP BY ELADONEV, MEGNEVEZES ORDER BY ELADONEV, MEGNEVEZES LIMIT 24) b");
        benchmark::DoNotOptimize(r);
    }
    bench::reportLoad(state);
}

// A window's statements without the window's own widget work: each data control the window opens
// is opened again (its grid takes the rows it shows) and its first screenful read, the window
// staying open meanwhile. The window row less this row is the window's own cost.
void openedAgain(std::initializer_list<ui::DataControl*> controls)
{
    for (ui::DataControl* dc : controls) {
        dc->refresh();
        firstScreen(*dc);
    }
}

// Every statement the window opens with: the partners, the empty line list and the three summaries.
void Statements_GoodsOwnerSummary(benchmark::State& state)
{
    fixture();
    ui::ScriptedDialogs d;
    ArutulajOsszesitoForm& w = ArutulajOsszesitoForm::instance();
    w.showModal();
    QApplication::processEvents();
    for (auto _ : state)
        openedAgain({&w.Cimzett, &w.CegKivetAdodc, &w.BevetAdodc, &w.KivetAdodc, &w.KeszletAdodc, &w.Regisztralas});
    w.mentkilep_Click();
    bench::reportLoad(state);
}

void Engine_GoodsOwnerStatements(benchmark::State& state)
{
    fixture();
    ui::ScriptedDialogs d;
    ArutulajOsszesitoForm& w = ArutulajOsszesitoForm::instance();
    w.showModal();
    QApplication::processEvents();
    const std::vector<Opening> o = openings({&w.Cimzett, &w.CegKivetAdodc, &w.BevetAdodc, &w.KivetAdodc, &w.KeszletAdodc, &w.Regisztralas});
    for (auto _ : state)
        bench::measured([&] { engineOpens(o); });
    w.mentkilep_Click();
    bench::reportLoad(state);
}

// --- the customer summary ------------------------------------------------------------------------

void Window_CustomerSummary(benchmark::State& state)
{
    fixture();
    ui::ScriptedDialogs d;
    auto once = [] {
        CimzettOsszesitoForm& w = CimzettOsszesitoForm::instance();
        w.showModal();
        QApplication::processEvents();
        firstScreen(w.KeszletAdodc);
        w.Kilepes_Click();
    };
    bench::timeOpenings(state, once);
}

void Statements_CustomerSummary(benchmark::State& state)
{
    fixture();
    ui::ScriptedDialogs d;
    CimzettOsszesitoForm& w = CimzettOsszesitoForm::instance();
    w.showModal();
    QApplication::processEvents();
    for (auto _ : state)
        openedAgain({&w.Cimzett, &w.CegKivetAdodc, &w.KeszletAdodc, &w.Regisztralas});
    w.Kilepes_Click();
    bench::reportLoad(state);
}

void Engine_CustomerStatements(benchmark::State& state)
{
    fixture();
    ui::ScriptedDialogs d;
    CimzettOsszesitoForm& w = CimzettOsszesitoForm::instance();
    w.showModal();
    QApplication::processEvents();
    const std::vector<Opening> o = openings({&w.Cimzett, &w.CegKivetAdodc, &w.KeszletAdodc, &w.Regisztralas});
    for (auto _ : state)
        bench::measured([&] { engineOpens(o); });
    w.Kilepes_Click();
    bench::reportLoad(state);
}

// Every set the window opens, its first screenful: the customers, the empty line list, the
// issues summed per description through the description index (the last customer of each), and
// the activity log.
void Direct_CustomerSummary(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        double r = run(f.kitarol, "SELECT * FROM \"Címzett\" LIMIT 24");
        r += run(f.regiszt, "SELECT * FROM \"Regisztrálás\" LIMIT 24");
        r += run(f.vixrakt, "SELECT * FROM KIVET WHERE VEVONEV = '***'");
        r += run(f.vixrakt, "SELECT MEGNEVEZES, sum(MENNYISEG), sum(BESZERZAR * MENNYISEG), jet_last(VEVONEV) FROM KIVET "
                            "GROUP BY MEGNEVEZES ORDER BY MEGNEVEZES LIMIT 24");
        benchmark::DoNotOptimize(r);
    }
    bench::reportLoad(state);
}

// --- the inventory snapshot and report ------------------------------------------------------------

void dropToday(sqlite3* vixrakt)
{
    sqlite3_exec(vixrakt, "DELETE FROM LELTAR WHERE TS >= date('now', 'localtime')", nullptr, nullptr, nullptr);
}

void Program_InventorySnapshot(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        dropToday(f.vixrakt);
        state.ResumeTiming();
        benchmark::DoNotOptimize(queries::LeltarFelvetel(*f.programVixrakt));
    }
    bench::reportLoad(state);
}

// The same rows written directly in one statement, in one of two plans (the fastest in the run is
// the least work): a join of the two grouped sums, each read from its covering index; or the
// receipts grouped through their covering index, each group's issues summed by a look-up in the
// issues' covering index.
void directSnapshot(benchmark::State& state, const char* select)
{
    Fixture& f = fixture();
    const QByteArray insert = QByteArray("INSERT INTO LELTAR (NEV, ME, AFA, EAR, K, VK, ELT, ELE, ELA) ") + select;
    for (auto _ : state) {
        state.PauseTiming();
        dropToday(f.vixrakt);
        state.ResumeTiming();
        run(f.vixrakt, "BEGIN IMMEDIATE");
        run(f.vixrakt, insert.constData());
        run(f.vixrakt, "COMMIT");
    }
    bench::reportLoad(state);
}
void Direct_InventorySnapshot(benchmark::State& state)
{
    directSnapshot(state, "SELECT b.m, b.e, b.a, b.ear, b.s - ifnull(k.s, 0), b.s - ifnull(k.s, 0), 0, 0, 0 FROM "
                          "(SELECT MEGNEVEZES AS m, MENNY_EGYS AS e, AFA AS a, avg(NETTO) AS ear, sum(MENNYISEG) AS s FROM BEVET "
                          " GROUP BY MEGNEVEZES, MENNY_EGYS, AFA) b LEFT JOIN "
                          "(SELECT MEGNEVEZES AS m, MENNY_EGYS AS e, AFA AS a, sum(MENNYISEG) AS s FROM KIVET "
                          " GROUP BY MEGNEVEZES, MENNY_EGYS, AFA) k ON k.m IS b.m AND k.e IS b.e AND k.a IS b.a");
}
void Direct_InventorySnapshotByLookups(benchmark::State& state)
{
    directSnapshot(state, "SELECT m, e, a, ear, s, s, 0, 0, 0 FROM "
                          "(SELECT b.MEGNEVEZES AS m, b.MENNY_EGYS AS e, b.AFA AS a, avg(b.NETTO) AS ear, sum(b.MENNYISEG) - "
                          " ifnull((SELECT sum(k.MENNYISEG) FROM KIVET k WHERE k.MEGNEVEZES IS b.MEGNEVEZES "
                          "  AND k.MENNY_EGYS IS b.MENNY_EGYS AND k.AFA IS b.AFA), 0) AS s "
                          " FROM BEVET b GROUP BY b.MEGNEVEZES, b.MENNY_EGYS, b.AFA)");
}

void ensureSnapshot(Fixture& f)
{
    if (!queries::VanLeltar(*f.programVixrakt, QDate::currentDate()))
        queries::LeltarFelvetel(*f.programVixrakt);
}

// The print command's work: the day's query, the preview shown with its first page drawn.
void Program_InventoryReport(benchmark::State& state)
{
    Fixture& f = fixture();
    ensureSnapshot(f);
    ui::ScriptedDialogs d;
    queries::rptLeltar report;
    for (auto _ : state) {
        bench::measured([&] {
            report.Mutat(*f.programVixrakt, QDate::currentDate());
            QApplication::processEvents();
        });
        benchmark::DoNotOptimize(report.Ablak().pagesDrawn());
    }
    report.Ablak().close();
    bench::reportLoad(state);
}

// The report's statements: the day's count and the lines of its first page.
void Statements_InventoryReport(benchmark::State& state)
{
    Fixture& f = fixture();
    ensureSnapshot(f);
    for (auto _ : state) {
        const ui::ReportData data = queries::rptLeltar::leltar(*f.programVixrakt, QDate::currentDate());
        for (int i = 0; i < kScreen && i < data.rowCount(); ++i)
            benchmark::DoNotOptimize(data.rowAt(i).value(QStringLiteral("NEV")));
    }
    bench::reportLoad(state);
}

// The day's count alone, which gives the report's page count: the report's statements less this
// row are its lines' own cost.
void Statements_InventoryReportCount(benchmark::State& state)
{
    Fixture& f = fixture();
    ensureSnapshot(f);
    for (auto _ : state)
        benchmark::DoNotOptimize(queries::LeltarSorokSzama(*f.programVixrakt, QDate::currentDate()));
    bench::reportLoad(state);
}

const char* const kFirstPageLines =
    "SELECT NEV, ME, K, AFA, EAR, iif(VK = K, '', VK), iif(ELT = 0, '', ELT), iif(ELE = 0, '', ELE), "
    "iif(ELA = 0, '', ELA) FROM LELTAR WHERE TS = date('now', 'localtime') ORDER BY NEV LIMIT 24";

// The first page's lines alone.
void Direct_InventoryReport(benchmark::State& state)
{
    Fixture& f = fixture();
    ensureSnapshot(f);
    for (auto _ : state)
        benchmark::DoNotOptimize(run(f.vixrakt, kFirstPageLines));
    bench::reportLoad(state);
}

// The first page as it is printed: its lines, and the day's count for the "1 / N" at its foot,
// through the narrowest index on the day.
void Direct_InventoryReportWithPageCount(benchmark::State& state)
{
    Fixture& f = fixture();
    ensureSnapshot(f);
    for (auto _ : state) {
        double r = run(f.vixrakt, "SELECT count(*) FROM LELTAR WHERE TS = date('now', 'localtime')");
        r += run(f.vixrakt, kFirstPageLines);
        benchmark::DoNotOptimize(r);
    }
    bench::reportLoad(state);
}

// --- the stock window's day figures ------------------------------------------------------------

void Window_StockFigures(benchmark::State& state)
{
    fixture();
    ui::ScriptedDialogs d;
    auto once = [] {
        CiksszamListaFormX& w = CiksszamListaFormX::instance();
        w.showModal();
        QApplication::processEvents();
        benchmark::DoNotOptimize(w.Label22->text());
        w.Kilepes_Click();
    };
    bench::timeOpenings(state, once);
}

// The day's figures as the window computes them.
void stockFigures(Fixture& f)
{
    const QDate today = QDate::currentDate();
    benchmark::DoNotOptimize(queries::nullasKeszletSzama(*f.programBetarol));
    benchmark::DoNotOptimize(queries::mozgas(*f.programVixrakt, QStringLiteral("BEVET"), queries::napok(QStringLiteral("BEDATUM"), today, today)).netto);
    benchmark::DoNotOptimize(queries::mozgas(*f.programVixrakt, QStringLiteral("KIVET"), queries::napok(QStringLiteral("KIDATUM"), today, today)).netto);
}

// The figures and the three lists opened again, without the window.
void Statements_StockFigures(benchmark::State& state)
{
    Fixture& f = fixture();
    ui::ScriptedDialogs d;
    CiksszamListaFormX& w = CiksszamListaFormX::instance();
    w.showModal();
    QApplication::processEvents();
    for (auto _ : state) {
        stockFigures(f);
        openedAgain({&w.Cikkszam, &w.BevetAdodc, &w.KivetAdodc});
    }
    w.Kilepes_Click();
    bench::reportLoad(state);
}

// The same through the engine alone, the lists without their data controls.
void Engine_StockFiguresStatements(benchmark::State& state)
{
    Fixture& f = fixture();
    ui::ScriptedDialogs d;
    CiksszamListaFormX& w = CiksszamListaFormX::instance();
    w.showModal();
    QApplication::processEvents();
    const std::vector<Opening> o = openings({&w.Cikkszam, &w.BevetAdodc, &w.KivetAdodc});
    for (auto _ : state) {
        bench::measured([&] {
            stockFigures(f);
            engineOpens(o);
        });
    }
    w.Kilepes_Click();
    bench::reportLoad(state);
}

// The figures (the zero-stock count through the stock index, the day's values through the date
// indexes) and the first screenful of the three lists.
void Direct_StockFigures(benchmark::State& state)
{
    Fixture& f = fixture();
    const QByteArray tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate).toUtf8();
    const QByteArray day = "SELECT sum(ifnull(NETTO,0)*ifnull(MENNYISEG,0)), sum(ifnull(BESZERZAR,0)*ifnull(MENNYISEG,0)) FROM ";
    for (auto _ : state) {
        double r = run(f.betarol, "SELECT count(*) FROM \"Cikkszám\" WHERE MENNYISEG <= 0");
        r += run(f.vixrakt, (day + "BEVET WHERE BEDATUM >= '" + kToday + "' AND BEDATUM < '" + tomorrow + "'").constData());
        r += run(f.vixrakt, (day + "KIVET WHERE KIDATUM >= '" + kToday + "' AND KIDATUM < '" + tomorrow + "'").constData());
        r += run(f.betarol, "SELECT * FROM \"Cikkszám\" ORDER BY \"megnevezés\" LIMIT 24");
        r += run(f.vixrakt, "SELECT * FROM BEVET ORDER BY MEGNEVEZES LIMIT 24");
        r += run(f.vixrakt, "SELECT * FROM KIVET ORDER BY MEGNEVEZES LIMIT 24");
        benchmark::DoNotOptimize(r);
    }
    bench::reportLoad(state);
}

} // namespace

BENCHMARK(Window_GoodsOwnerSummary)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(10);
BENCHMARK(Statements_GoodsOwnerSummary)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Engine_GoodsOwnerStatements)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Direct_GoodsOwnerSummary)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Window_CustomerSummary)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(10);
BENCHMARK(Statements_CustomerSummary)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Engine_CustomerStatements)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Direct_CustomerSummary)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Program_InventorySnapshot)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(Direct_InventorySnapshot)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(Direct_InventorySnapshotByLookups)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(Program_InventoryReport)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(10);
BENCHMARK(Statements_InventoryReport)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Statements_InventoryReportCount)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Direct_InventoryReport)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Direct_InventoryReportWithPageCount)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Window_StockFigures)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(10);
BENCHMARK(Statements_StockFigures)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Engine_StockFiguresStatements)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Direct_StockFigures)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::installHungarian(app);
    bench::runAfter(argc, argv, fixture);
    ui::Forms::clear();
    return 0;
}
