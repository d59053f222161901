// The windows a user waits for, on the large warehouse (100,000 articles, 500,000 receipt and
// 500,000 issue lines, a document row for every receipt line): opening the article window, the
// receipt window and the receipt document list, one type-ahead key in the receipt window's
// description box, one "find next" of the article window's description search, and the
// description rename, which holds the write lock of the main database while it runs. Each open
// is the show as the menu does it plus the first paint; closing is not timed.
#include "ArticleBook.h"
#include "BenchSupport.h"
#include "BevetbizonylatFormX.h"
#include "Database.h"
#include "Format.h"
#include "Module1.h"
#include "ScriptedDialogs.h"
#include "Schema.h"
#include "Templates.h"
#include "UjVixFormX.h"
#include "cikkszamform.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

const int kLines = bench::movementLines();

struct Fixture {
    QTemporaryDir dir;

    Fixture()
    {
        QDir::setCurrent(dir.path());
        for (const data::FileDef& f : data::files())
            data::createDatabaseFile(f, dir.filePath(f.name));
        sqlite3* betarol = bench::openPlain(dir.filePath(data::BetarolMdb));
        sqlite3* vixrakt = bench::openPlain(dir.filePath(data::VixraktKmx));
        bench::fillArticles(betarol);
        bench::fill(betarol, "INSERT INTO beraktar (BerNev, BerIrszam, BerSzekhely) VALUES (?, '1234', 'Győr')", 300,
                    [](sqlite3_stmt* st, int i) {
                        const QByteArray name = QStringLiteral("Partner %1").arg(i).toUtf8();
                        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                    });
        bench::fillMovements(vixrakt, "BEVET", kLines / 2);
        bench::fillMovements(vixrakt, "KIVET", kLines - kLines / 2);
        // Five lines to a receipt document.
        bench::fill(vixrakt,
                    "INSERT INTO BeveteliBizonylat (\"Sorszám\", \"Dátum\", \"EladóNeve\", \"Megnevezés\", \"Mennyiség\") "
                    "VALUES (?, '2024-03-15', ?, ?, 1)",
                    kLines / 2, [](sqlite3_stmt* st, int i) {
                        const QByteArray partner = QStringLiteral("Partner %1").arg(i / 5 % 300).toUtf8();
                        const QByteArray name = bench::articleName(i % 5000);
                        sqlite3_bind_int(st, 1, 1 + i / 5);
                        sqlite3_bind_text(st, 2, partner.constData(), int(partner.size()), SQLITE_TRANSIENT);
                        sqlite3_bind_text(st, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                    });
        sqlite3_close(betarol);
        sqlite3_close(vixrakt);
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
void benchOpen(benchmark::State& state)
{
    fixture();
    ui::ScriptedDialogs d;
    for (auto _ : state) {
        Module1::UjAdatMod = 0;   // the receipt window browses the lines as they are
        W& w = show<W>();
        benchmark::DoNotOptimize(&w);
        state.PauseTiming();
        w.Kilepes_Click();
        state.ResumeTiming();
    }
}

void Window_ArticleOpen(benchmark::State& state) { benchOpen<cikkszamform>(state); }
void Window_ReceiptOpen(benchmark::State& state) { benchOpen<UjVixFormX>(state); }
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
// (100 of each in a million) under the write lock, back and forth.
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

BENCHMARK(Window_ArticleOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(Window_ReceiptOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(Window_ReceiptDocumentListOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(Window_TypeAheadKey)->Unit(benchmark::kMillisecond);
BENCHMARK(Window_FindNext)->Unit(benchmark::kMillisecond);
BENCHMARK(Window_RenameUnderLock)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::installHungarian(app);
    bench::runAfter(argc, argv, fixture);
    ui::Forms::clear();
    return 0;
}
