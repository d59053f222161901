// The stock window on a large warehouse: opening it with its day's figures, and the movement
// history of one description, against the same figures computed directly with SQLite's
// aggregate queries on the same files. 100,000 articles, 1,000,000 receipt and 1,000,000 issue
// lines spread over 1,000 days.
#include "CiksszamListaFormX.h"
#include "EngineTestAccess.h"
#include "Database.h"
#include "Format.h"
#include "ScriptedDialogs.h"
#include "Schema.h"
#include "Templates.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kArticles = 100000;
const int kLines = qEnvironmentVariableIsSet("PALMORIN_BENCH_LINES") ? qEnvironmentVariableIntValue("PALMORIN_BENCH_LINES") : 1000000;
const QByteArray kToday = QDate::currentDate().toString(Qt::ISODate).toUtf8();

template <class F>
void fill(sqlite3* db, const char* sql, int n, F bind)
{
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) qFatal("prepare: %s", sqlite3_errmsg(db));
    for (int i = 0; i < n; ++i) {
        bind(st, i);
        if (sqlite3_step(st) != SQLITE_DONE) qFatal("insert: %s", sqlite3_errmsg(db));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<engine::Database> betarol, vixrakt;

    Fixture()
    {
        QDir::setCurrent(dir.path());
        for (const char* f : {data::BetarolMdb, data::VixraktKmx, data::RegisztMdb})
            data::createDatabaseFile(*data::file(QString::fromLatin1(f)), dir.filePath(QString::fromLatin1(f)));
        betarol = engine::Database::open(data::BetarolMdb);
        vixrakt = engine::Database::open(data::VixraktKmx);
        fill(engine::test_access::handle(*betarol), "INSERT INTO \"Cikkszám\" (\"cikkszám\", \"megnevezés\", \"MENNYISEG\", \"NETTO\") VALUES (?,?,?,?)",
             kArticles, [](sqlite3_stmt* st, int i) {
                 const QByteArray no = QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')).toUtf8();
                 const QByteArray name = QStringLiteral("Cikk %1").arg((unsigned(i) * 104729u) % unsigned(kArticles)).toUtf8();
                 sqlite3_bind_text(st, 1, no.constData(), int(no.size()), SQLITE_TRANSIENT);
                 sqlite3_bind_text(st, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                 sqlite3_bind_double(st, 3, i % 50);
                 sqlite3_bind_double(st, 4, 100 + i % 900);
             });
        for (const char* sql : {"INSERT INTO BEVET (MEGNEVEZES, MENNYISEG, NETTO, BESZERZAR, BEDATUM) VALUES (?,?,?,?,?)",
                                "INSERT INTO KIVET (MEGNEVEZES, MENNYISEG, NETTO, BESZERZAR, KIDATUM) VALUES (?,?,?,?,?)"}) {
            fill(engine::test_access::handle(*vixrakt), sql, kLines, [](sqlite3_stmt* st, int i) {
                const QByteArray name = QStringLiteral("Cikk %1").arg(i % kArticles).toUtf8();
                const QByteArray day = i % 1000 == 0 ? kToday : QDate(2020, 1, 1).addDays(i % 1000).toString(Qt::ISODate).toUtf8();
                sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                sqlite3_bind_double(st, 2, 1 + i % 10);
                sqlite3_bind_double(st, 3, 250);
                sqlite3_bind_double(st, 4, 200);
                sqlite3_bind_text(st, 5, day.constData(), int(day.size()), SQLITE_TRANSIENT);
            });
        }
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

void Window_OpenWithDailyFigures(benchmark::State& state)
{
    fixture();
    ui::ScriptedDialogs d;
    for (auto _ : state) {
        CiksszamListaFormX& w = CiksszamListaFormX::instance();
        w.showModal();   // load, open the data controls, the activation's figures
        benchmark::DoNotOptimize(w.Label22->text());
        w.Kilepes_Click();
    }
}

void Direct_DailyFigures(benchmark::State& state)
{
    Fixture& f = fixture();
    const QByteArray tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate).toUtf8();
    for (auto _ : state) {
        double r = directSum(engine::test_access::handle(*f.betarol), "SELECT count(*) FROM \"Cikkszám\" WHERE MENNYISEG <= 0");
        r += directSum(engine::test_access::handle(*f.vixrakt),
                       "SELECT sum(ifnull(NETTO,0)*ifnull(MENNYISEG,0)), sum(ifnull(BESZERZAR,0)*ifnull(MENNYISEG,0)) "
                       "FROM BEVET WHERE BEDATUM >= ?1 AND BEDATUM < ?2", kToday, tomorrow);
        r += directSum(engine::test_access::handle(*f.vixrakt),
                       "SELECT sum(ifnull(NETTO,0)*ifnull(MENNYISEG,0)), sum(ifnull(BESZERZAR,0)*ifnull(MENNYISEG,0)) "
                       "FROM KIVET WHERE KIDATUM >= ?1 AND KIDATUM < ?2", kToday, tomorrow);
        benchmark::DoNotOptimize(r);
    }
}

void Window_HistoryOfOneDescription(benchmark::State& state)
{
    fixture();
    ui::ScriptedDialogs d;
    CiksszamListaFormX& w = CiksszamListaFormX::instance();
    w.showModal();
    for (auto _ : state) {
        w.Command5_Click();
        benchmark::DoNotOptimize(w.Label29->text());
    }
    w.Kilepes_Click();
}

void Direct_HistoryOfOneDescription(benchmark::State& state)
{
    Fixture& f = fixture();
    // The first article in description order, as the window stands on it after opening.
    const QByteArray name = f.betarol->scalar(QStringLiteral("SELECT Min([megnevezés]) FROM [Cikkszám]")).asText().toUtf8();
    for (auto _ : state) {
        double r = directSum(engine::test_access::handle(*f.vixrakt), "SELECT sum(ifnull(MENNYISEG,0)) FROM BEVET WHERE MEGNEVEZES = ?1", name);
        r += directSum(engine::test_access::handle(*f.vixrakt), "SELECT sum(ifnull(MENNYISEG,0)) FROM KIVET WHERE MEGNEVEZES = ?1", name);
        benchmark::DoNotOptimize(r);
    }
}

} // namespace

BENCHMARK(Window_OpenWithDailyFigures)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Direct_DailyFigures)->Unit(benchmark::kMillisecond);
BENCHMARK(Window_HistoryOfOneDescription)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Direct_HistoryOfOneDescription)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::installHungarian(app);
    benchmark::Initialize(&argc, argv);
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ui::Forms::clear();
    return 0;
}
