// The migration run as the window shows it: the run itself is AdatbazisFrissito's; the window
// turns its steps into captions and bars, lets pending events through where the run pauses, asks
// at a failure and shows the end message.

#include "Form1.h"

#include "Controls.h"
#include "Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProgressBar>
#include <QToolButton>
#include <algorithm>
#include <exception>
#include <thread>

namespace {
void processEvents()
{
    QCoreApplication::processEvents();
}
} // namespace

// --- progress bars ------------------------------------------------------------------------

void Form1::sav(QProgressBar* pb, int ertek, int maximum)
{
    // A bar with no steps at all (a file without tables) shows as done rather than busy.
    if (maximum <= 0) {
        pb->setRange(0, 1);
        pb->setValue(1);
        return;
    }
    pb->setRange(0, maximum);
    pb->setValue(ertek);
}

void Form1::leptet(QProgressBar* pb)
{
    pb->setValue(std::min(pb->value() + 1, pb->maximum()));
}

// --- the run ------------------------------------------------------------------------------

void Form1::AdatbazisFrissites()
{
    // A run moves files about and must never stop half-way: the window closed meanwhile closes
    // once the run and its end message are over.
    const Busy fut(this);
    ui::dialogs().setPointer(ui::Pointer::Hourglass);
    foglalt_ = true;
    Command1->setEnabled(false);
    Command2->setEnabled(false);

    maintenance::AdatbazisFrissito futas(QDir::currentPath(), sablonMappa_, *this);
    const maintenance::Jelentes jelentes = futas.futtat(fajlLista_, ora_());
    alaphelyzet();
    kimenet_ = jelentes.kimenet;
    // Waiting helps only where a running program is the reason; otherwise the reason says what to do.
    if (kimenet_ == Kimenet::Elutasitva)
        ui::dialogs().message(QStringLiteral("A karbantartás nem indult el, a raktár fájljai változatlanok.\n\n") +
                                  jelentes.elutasitas +
                                  (jelentes.programHasznalja
                                       ? QStringLiteral("\n\nIndítsa újra a karbantartást, amikor a raktár adatbázisait már "
                                                        "egyetlen program sem használja.")
                                       : QString()),
                              QStringLiteral("Dorvalin"), ui::Icon::Critical, ui::Buttons::OK);
    // After a No at a failure question the run just ends, without its end message.
    else if (kimenet_ != Kimenet::Megszakitva)
        futasVege(jelentes);
}

void Form1::futasIndul(int fajlok)
{
    sav(pb1, 0, fajlok);
}

void Form1::fajlIndul(const QString& bejegyzes)
{
    l1->setText(QStringLiteral("Adatbázis :") + bejegyzes);
    processEvents();
}

void Form1::tablakIndulnak(int tablak)
{
    Label1->setText(QString());
    sav(pb2, 0, tablak);
}

void Form1::tablaIndul(const QString& tabla)
{
    l2->setText(QStringLiteral("Tábla :") + tabla);
    processEvents();
}

void Form1::masolasIndul()
{
    Label1->setText(QStringLiteral("Adatok másolása..."));
    processEvents();
}

void Form1::masolasKozben()
{
    // Inside the copy's one statement: the desktop's events only (the window manager sees the
    // program alive); what the person types or clicks waits for the copy's end.
    Busy::letEventsThrough();
}

void Form1::masolasVege()
{
    Label1->setText(QString());
    processEvents();
}

void Form1::tablaVege()
{
    leptet(pb2);
}

void Form1::fajlVege()
{
    leptet(pb1);
    Label1->setText(QStringLiteral("Adatbázis másolása..."));
    processEvents();
    Label1->setText(QString());
    processEvents();
}

void Form1::hosszuLepes(const std::function<void()>& lepes)
{
    // The step runs on a thread of its own while the window's loop goes on: the window manager's
    // ping is answered and the window repainted, what the person types or clicks waits, and a
    // close waits for the run as before. The run itself is held here until the step has ended.
    std::exception_ptr hiba;
    QEventLoop varakozas;
    std::thread munka([&] {
        try {
            lepes();
        } catch (...) {
            hiba = std::current_exception();
        }
        QMetaObject::invokeMethod(&varakozas, &QEventLoop::quit, Qt::QueuedConnection);
    });
    varakozas.exec(QEventLoop::ExcludeUserInputEvents);
    munka.join();
    if (hiba)
        std::rethrow_exception(hiba);
}

bool Form1::kerdes(const maintenance::LepesHiba& hiba)
{
    return ui::dialogs().message(hiba.forras + QLatin1Char('\n') + hiba.leiras + QStringLiteral("\nFolytatja a futtatást?"),
                                 QStringLiteral("Hiba!"), ui::Icon::Critical, ui::Buttons::YesNo) == ui::Answer::Yes;
}

void Form1::alaphelyzet()
{
    Command1->setEnabled(true);
    Command2->setEnabled(true);
    ui::dialogs().setPointer(ui::Pointer::Default);
    foglalt_ = false;
}

void Form1::futasVege(const maintenance::Jelentes& jelentes)
{
    QString szoveg = QStringLiteral("Karbantartás vége!");
    if (!jelentes.torolt.isEmpty())
        szoveg += QStringLiteral("\n\nEgy korábbi, megszakadt futás félkész fájlja törölve, a munkafájl a régi maradt: ") +
                  jelentes.torolt.join(QStringLiteral(", "));
    if (!jelentes.hianyosMentesek.isEmpty())
        szoveg += QStringLiteral("\n\nEgy korábbi futás mentési mappája hiányos, abból nem szabad visszaállítani: ") +
                  jelentes.hianyosMentesek.join(QStringLiteral(", "));
    if (jelentes.mentesHianyos)
        szoveg += QStringLiteral("\n\nA(z) %1 mentési mappa hiányos, nem minden adatbázis került bele épen.").arg(jelentes.mentesMappa);
    if (!jelentes.hianyok.empty()) {
        szoveg += QStringLiteral("\n\nNem került át minden sor:");
        for (const maintenance::Hiany& h : jelentes.hianyok) {
            szoveg += QStringLiteral("\n%1, %2 tábla: ").arg(h.fajl, h.tabla);
            szoveg += h.regiSorok >= 0 ? QStringLiteral("%1 sorból %2 került át").arg(h.regiSorok).arg(h.atvittSorok)
                                       : QStringLiteral("a régi sorok száma nem olvasható, %1 került át").arg(h.atvittSorok);
            if (!h.hiba.isEmpty())
                szoveg += QStringLiteral(" (%1)").arg(h.hiba);
        }
    }
    ui::dialogs().message(szoveg, QStringLiteral("Dorvalin"), ui::Icon::Information, ui::Buttons::OK);
}
