// The program's memory as a person uses it, on the benchmarks' warehouse (100,000 articles,
// 1,000,000 receipt and 1,000,000 issue lines): the main window shown, then every window of its
// menu opened from the menu one after the other, drawn on the screen, and closed again. The peak
// memory of the run (peak_MB) and the memory once every window is closed again, the main window
// still open (closed_MB). tools/bench.sh runs it offscreen and under a window manager on a
// virtual screen (as the window-manager tests run), where every window has its own frame and
// drawing area as on a desktop. What each window adds while open and keeps once closed goes to
// the standard error, a line a window.
#include "AblakokRegisztralasa.h"
#include "BenchSupport.h"
#include "Format.h"
#include "FormBase.h"
#include "Module1.h"
#include "PalmorinFormX.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <unistd.h>

namespace {

void fixture()
{
    bench::useWarehouse();
}

// The memory the process holds now, in MB.
double residentMB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Until the window is on the screen and drawn, as far as the window system tells.
void drawn(QWidget& w)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 && !(w.windowHandle() && w.windowHandle()->isExposed()))
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

struct MenuItem {
    const char* name;
    void (PalmorinFormX::*open)();
};

// Every menu item that opens a window of the program.
const MenuItem kMenu[] = {
    {"Cikktörzs", &PalmorinFormX::KCikkt_Click},
    {"Beszállítók", &PalmorinFormX::VixBeszallito_Click},
    {"Címzettek", &PalmorinFormX::VixCimzett_Click},
    {"Vámtarifaszám, saját törzs", &PalmorinFormX::VTSZSajat_Click},
    {"Árfolyam", &PalmorinFormX::VixArfolyam_Click},
    {"Bevétel", &PalmorinFormX::VixBe_Click},
    {"Gyártás", &PalmorinFormX::Gyartas_Click},
    {"Kiadás", &PalmorinFormX::VixKiadas_Click},
    {"Bevétek", &PalmorinFormX::BevetekLista_Click},
    {"Kivétek", &PalmorinFormX::KivetLista_Click},
    {"Bevételi bizonylat", &PalmorinFormX::BevBiz_Click},
    {"Kivételi bizonylat", &PalmorinFormX::KivBiz_Click},
    {"Készlet", &PalmorinFormX::VixKeszlet_Click},
    {"Ügyfél összesítő", &PalmorinFormX::UgyfelOssz_Click},
    {"Beszállítóktól készlet", &PalmorinFormX::BeszKesz_Click},
    {"Leltár", &PalmorinFormX::Leltar_Click},
    {"Számlázás állapota", &PalmorinFormX::SzamlaAllapot_Click},
    {"Valutaváltó", &PalmorinFormX::VixValValt_Click},
    {"Adatbázisok", &PalmorinFormX::Adatbazis_Click},
    {"Felhasználói kézikönyv", &PalmorinFormX::FelKezik_Click},
    {"Felhasználó adatai", &PalmorinFormX::Uzemelteto_Click},
};

void Program_EveryWindowOpenedAndClosed(benchmark::State& state)
{
    fixture();
    ui::ScriptedDialogs d;
    PalmorinFormX& main = PalmorinFormX::instance();
    if (!main.Elindult()) {
        state.SkipWithError(qPrintable(main.InditasiHiba()));
        return;
    }
    main.showModeless();
    drawn(main);
    const double start = residentMB();
    const auto line = [](const char* name, const QString& figures) {
        fprintf(stderr, "%s%s\n", qPrintable(QString::fromUtf8(name).leftJustified(28)), qPrintable(figures));
    };
    line("window (MB)", QStringLiteral("%1 %2").arg(QStringLiteral("open"), 8).arg(QStringLiteral("closed"), 8));
    line("main window", QStringLiteral("%1").arg(start, 8, 'f', 1));
    for (auto _ : state) {
        for (const MenuItem& item : kMenu) {
            (main.*item.open)();
            ui::FormBase* w = ui::FormBase::activeForm();
            if (!w || w == &main) {
                line(item.name, QStringLiteral("did not open"));
                continue;
            }
            drawn(*w);
            const double open = residentMB();
            w->unload();
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            line(item.name, QStringLiteral("%1 %2").arg(open, 8, 'f', 1).arg(residentMB(), 8, 'f', 1));
        }
    }
    state.counters["closed_MB"] = residentMB();
    bench::reportLoad(state);
}

} // namespace

BENCHMARK(Program_EveryWindowOpenedAndClosed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::installHungarian(app);
    app.setQuitOnLastWindowClosed(false);
    AblakokRegisztralasa();
    bench::runAfter(argc, argv, fixture);
    ui::Forms::clear();
    return 0;
}
