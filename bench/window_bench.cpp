// The windows a user waits for, on the benchmarks' warehouse (100,000 articles, 1,000,000
// receipt and 1,000,000 issue lines, a document row for every receipt line): opening the article
// window, the receipt window for browsing and for a new receipt, and the receipt document list,
// one type-ahead key in the receipt window's description box, one "find next" of the article
// window's description search, and the description rename, which holds the write lock of the
// main database while it runs. Each open is the show as the menu does it plus the first paint;
// closing is not timed. The openings are timed twice: reopened in a warm program, and as the
// first window after the start, on new connections. The invoicing-state window is opened on the
// same issue lines with none of them invoiced and with 95 % of them invoiced.
#include "ArticleBook.h"
#include "BenchSupport.h"
#include "BevetbizonylatFormX.h"
#include "Database.h"
#include "Format.h"
#include "Module1.h"
#include "Recordset.h"
#include "ScriptedDialogs.h"
#include "Schema.h"
#include "SzamlaAllapotFormX.h"
#include "Templates.h"
#include "UjVixFormX.h"
#include "cikkszamform.h"

#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace {

struct Fixture {
    Fixture()
    {
        bench::useWarehouse();
        Module1::JogosultsagSzint = QStringLiteral("0");
        Module1::TablakCsatolasa();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The show as the menu does it, and its first paint.
template <class W>
W& show()
{
    W& w = W::instance();
    w.showModal();
    QApplication::processEvents();
    return w;
}

// Opening a window again and again; its exit routine, between the opens, is not timed.
template <class W>
void benchOpen(benchmark::State& state, std::int16_t ujAdatMod = 0, std::function<void(ui::ScriptedDialogs&)> beforeExit = {})
{
    fixture();
    ui::ScriptedDialogs d;
    auto exit = [&](W& w) {
        if (beforeExit) beforeExit(d);
        w.Kilepes_Click();
    };
    // The first opening is not timed: Qt's own first-use work (fonts, styles) is not the window's.
    Module1::UjAdatMod = ujAdatMod;
    exit(show<W>());
    for (auto _ : state) {
        Module1::UjAdatMod = ujAdatMod;
        bench::measured([] { benchmark::DoNotOptimize(&show<W>()); });
        state.PauseTiming();
        exit(W::instance());
        state.ResumeTiming();
    }
    bench::reportLoad(state);
}

// The window as the first one after the start: no object of it made and no connection to any
// file open (the files in the system's cache, as after their last use), so that nothing it reads
// was read before. Timed: the window made, shown as the menu does it and drawn once. Between the
// openings every window is deleted, untimed, and with them every connection. Qt's own first-use
// work is done before the first, as the main window has done it at the start.
template <class W>
void benchFirstOpen(benchmark::State& state, std::int16_t ujAdatMod = 0)
{
    fixture();
    ui::ScriptedDialogs d;
    Module1::UjAdatMod = ujAdatMod;
    show<W>();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::weak_ptr<engine::Database>> connections;
        for (const char* file : {data::BetarolMdb, data::VixraktKmx, data::RegisztMdb})
            connections.push_back(engine::Database::open(QString::fromLatin1(file)));
        ui::Forms::clear();
        for (const auto& c : connections)
            if (!c.expired())
                state.SkipWithError("a connection stayed open between the openings");
        Module1::UjAdatMod = ujAdatMod;
        state.ResumeTiming();
        bench::measured([] { benchmark::DoNotOptimize(&show<W>()); });
    }
    ui::Forms::clear();
    bench::reportLoad(state);
}

// A window's least work as the first window after the start: its statements run on a new
// connection to the main database, every value of every row read.
void onNewConnection(benchmark::State& state, const std::vector<QByteArray>& statements)
{
    for (auto _ : state) {
        sqlite3* db = bench::openPlainWithEngineCache(QString::fromLatin1(data::VixraktKmx));
        double r = 0;
        for (const QByteArray& sql : statements) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) state.SkipWithError(sqlite3_errmsg(db));
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(st); ++c) r += sqlite3_column_bytes(st, c);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        benchmark::DoNotOptimize(r);
    }
    bench::reportLoad(state);
}

// The least work of a window that shows the last receipt lines first: on a new connection, the
// last screenful of lines in their row order, read backwards through the table's own order.
void LeastWork_LastLinesOnNewConnection(benchmark::State& state)
{
    fixture();
    onNewConnection(state, {"SELECT * FROM BEVET ORDER BY rowid DESC LIMIT 24"});
}

// What follows the receipt window's first paint, apart from the window: its lines counted on a
// connection of their own, for the grid's scroll bar.
void Count_LinesAfterThePaint(benchmark::State& state)
{
    fixture();
    auto rs = engine::Database::open(QString::fromLatin1(data::VixraktKmx))->openRecordset(QStringLiteral("BEVET"));
    rs->moveLast();
    const engine::Recordset::CountTask task = rs->countTask();
    if (!task.valid())
        state.SkipWithError("the lines are not waiting for their count");
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::Recordset::runCountTask(task));
    bench::reportLoad(state);
}

// The issue lines' invoiced flags, set on this program's copy before a benchmark of the
// invoicing-state window (untimed): none invoiced, every line "N" as the issue window writes
// them (a firm that does not invoice through the program); or 95 % invoiced, every line but the
// newest twentieth "I", as lines are invoiced some time after their issue. Either way one of the
// window's two sets is a small part of the table, or nothing, and lies away from the other end.
enum class Invoiced { None, Most };

void invoice(Invoiced share)
{
    static std::optional<Invoiced> now;
    if (now == share)
        return;
    fixture();
    sqlite3* db = bench::openPlain(QString::fromLatin1(data::VixraktKmx));
    bench::exec(db, share == Invoiced::None ? "UPDATE KIVET SET SZAMLAZVA = 'N'"
                                            : "UPDATE KIVET SET SZAMLAZVA = CASE WHEN rowid <= (SELECT max(rowid) FROM KIVET) * 19 / 20 "
                                              "THEN 'I' ELSE 'N' END");
    sqlite3_close(db);
    now = share;
}

// The fields both grids of the invoicing-state window show.
const char* const kInvoicingFields =
    "MEGNEVEZES, ARUKOD, GKTIPUS, MENNYISEG, MENNY_EGYS, NETTO, AFA, BRUTTO, POLCSZAM, ITJ, VEVONEV, VEVOIRSZ, VEVOSZEKH, "
    "VEVOCIM, VEVOADOSZ, BESZERZAR, AFABESZ, KIDATUM, ARRES, ENGEDMENY, SZAMLAZVA, CIKKSZAM, GaranciaKezdete, "
    "\"GaranciaVége\", SzervizIntervallumNap, LiftAzonosito, \"SzámlaSzám\", \"KészáruCikkszám\", \"Cikkszám\", "
    "\"SzukségesMenny\", \"BeépülöAnyag\", \"Készletezve\"";

// The least work of the invoicing-state window's first screen, on a new connection: each grid's
// first screenful of lines in line order. Through the flag's index an equal value's lines come in
// line order, so the invoiced lines' first screenful is the first entries of one range; the not
// invoiced ones ("N" or the empty text) are two ranges, which SQLite's sorter merges, leaving
// either range once it holds a screenful of earlier lines. The other form a person would try
// reads the not invoiced lines as the table lies (NOT INDEXED), which stops at the first
// screenful where they are most of the table.
void invoicingFirstScreen(benchmark::State& state, Invoiced share, bool upperByTableScan)
{
    invoice(share);
    const QByteArray upper = QByteArray("SELECT ") + kInvoicingFields + " FROM KIVET" + (upperByTableScan ? " NOT INDEXED" : "") +
                             " WHERE SZAMLAZVA = 'N' OR SZAMLAZVA = '' ORDER BY rowid LIMIT " + QByteArray::number(bench::kScreen);
    const QByteArray lower = QByteArray("SELECT ") + kInvoicingFields + " FROM KIVET WHERE SZAMLAZVA = 'I' ORDER BY rowid LIMIT " +
                             QByteArray::number(bench::kScreen);
    onNewConnection(state, {upper, lower});
}
void LeastWork_InvoicingStateFirstScreen_NoneInvoiced(benchmark::State& state)
{
    invoicingFirstScreen(state, Invoiced::None, false);
}
void LeastWork_InvoicingStateFirstScreenUpperByTableScan_NoneInvoiced(benchmark::State& state)
{
    invoicingFirstScreen(state, Invoiced::None, true);
}
void LeastWork_InvoicingStateFirstScreen_MostInvoiced(benchmark::State& state)
{
    invoicingFirstScreen(state, Invoiced::Most, false);
}

void Window_InvoicingStateFirstOpen_NoneInvoiced(benchmark::State& state)
{
    invoice(Invoiced::None);
    benchFirstOpen<SzamlaAllapotFormX>(state);
}
void Window_InvoicingStateOpen_NoneInvoiced(benchmark::State& state)
{
    invoice(Invoiced::None);
    benchOpen<SzamlaAllapotFormX>(state);
}
void Window_InvoicingStateFirstOpen_MostInvoiced(benchmark::State& state)
{
    invoice(Invoiced::Most);
    benchFirstOpen<SzamlaAllapotFormX>(state);
}
void Window_InvoicingStateOpen_MostInvoiced(benchmark::State& state)
{
    invoice(Invoiced::Most);
    benchOpen<SzamlaAllapotFormX>(state);
}

void Window_ArticleOpen(benchmark::State& state) { benchOpen<cikkszamform>(state); }
void Window_ArticleFirstOpen(benchmark::State& state) { benchFirstOpen<cikkszamform>(state); }
void Window_ReceiptFirstOpen(benchmark::State& state) { benchFirstOpen<UjVixFormX>(state); }
void Window_NewReceiptFirstOpen(benchmark::State& state) { benchFirstOpen<UjVixFormX>(state, 1); }
void Window_ReceiptDocumentListFirstOpen(benchmark::State& state) { benchFirstOpen<BevetbizonylatFormX>(state); }
// The receipt window from "Bevétek": it browses the lines as they are, standing on the last.
void Window_ReceiptOpen(benchmark::State& state) { benchOpen<UjVixFormX>(state); }
// The receipt window from "Bevétel": it appends a line dated today and stands on it. Left
// unstocked, the exit routine deletes the line again.
void Window_NewReceiptOpen(benchmark::State& state)
{
    benchOpen<UjVixFormX>(state, 1, [](ui::ScriptedDialogs& d) {
        d.answer(ui::Answer::No, QStringLiteral("Készletezi az adatot?"));
        d.answer(ui::Answer::Yes, QStringLiteral("Törli az adatot?"));
    });
}
void Window_ReceiptDocumentListOpen(benchmark::State& state) { benchOpen<BevetbizonylatFormX>(state); }

// One key typed into the description box of the receipt window's article search: the grid
// goes to the first article, in description order, that begins with the text. The texts
// lead to every part of the list.
void Window_TypeAheadKey(benchmark::State& state)
{
    fixture();
    ui::ScriptedDialogs d;
    Module1::UjAdatMod = 0;
    UjVixFormX& w = show<UjVixFormX>();
    const QStringList typed{QStringLiteral("a"), QStringLiteral("Zsák 9"), QStringLiteral("Cs"), QStringLiteral("gyűrű 4"),
                            QStringLiteral("Őrölt 77"), QStringLiteral("kábel 123"), QStringLiteral("É"), QStringLiteral("x")};
    size_t i = 0;
    for (auto _ : state) {
        w.Text3.setText(typed[i++ % typed.size()]);
        QApplication::processEvents();
        benchmark::DoNotOptimize(w.AruData.rs().absolutePosition());
    }
    w.Kilepes_Click();
}

// The article window's description search ("Kérem a megnevezést:") finding the next article
// from the current one; past the last, the search says so and starts again at the first.
void Window_FindNext(benchmark::State& state)
{
    fixture();
    ui::ScriptedDialogs d;
    cikkszamform& w = show<cikkszamform>();
    for (auto _ : state) {
        d.answerInput(QStringLiteral("Zsák 1"));
        w.Command2_Click();
        QApplication::processEvents();
        benchmark::DoNotOptimize(w.Cikkszam.rs().absolutePosition());
    }
    w.Kilepes_Click();
}

// The rename as the article window runs it: every receipt and issue line of one description
// (10 of each in a million) under the write lock, back and forth.
void Window_RenameUnderLock(benchmark::State& state)
{
    fixture();
    auto vixrakt = engine::Database::open(QString::fromLatin1(data::VixraktKmx));
    const QString from = QString::fromUtf8(bench::articleName(42));
    const QString to = from + QStringLiteral(" (új)");
    static bool back = false;   // where the last run left the lines
    for (auto _ : state) {
        const articles::RenameCounts n = back ? articles::renameInMovements(vixrakt, to, QStringLiteral("8471"), from)
                                              : articles::renameInMovements(vixrakt, from, QStringLiteral("8471"), to);
        if (n.bevet == 0 || n.kivet == 0) state.SkipWithError("no line renamed");
        back = !back;
    }
}

} // namespace

BENCHMARK(Window_ArticleOpen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Window_ReceiptOpen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Window_NewReceiptOpen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Window_ReceiptDocumentListOpen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Window_TypeAheadKey)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Window_FindNext)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Window_RenameUnderLock)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Window_ArticleFirstOpen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(10);
BENCHMARK(Window_ReceiptFirstOpen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(10);
BENCHMARK(Window_NewReceiptFirstOpen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(10);
BENCHMARK(Window_ReceiptDocumentListFirstOpen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(10);
BENCHMARK(LeastWork_LastLinesOnNewConnection)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Count_LinesAfterThePaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
// The invoicing-state window: the flags set once for the rows of either share, in this order.
BENCHMARK(Window_InvoicingStateFirstOpen_NoneInvoiced)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(10);
BENCHMARK(Window_InvoicingStateOpen_NoneInvoiced)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(LeastWork_InvoicingStateFirstScreen_NoneInvoiced)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(LeastWork_InvoicingStateFirstScreenUpperByTableScan_NoneInvoiced)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Window_InvoicingStateFirstOpen_MostInvoiced)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(10);
BENCHMARK(Window_InvoicingStateOpen_MostInvoiced)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(LeastWork_InvoicingStateFirstScreen_MostInvoiced)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::installHungarian(app);
    bench::runAfter(argc, argv, fixture);
    ui::Forms::clear();
    return 0;
}
