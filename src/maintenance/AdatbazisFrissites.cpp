// The migration run as the window shows it: the run itself is AdatbazisFrissito's, on a thread of
// its own; the window turns its steps into captions and bars, lets pending events through where
// the run pauses, asks at a failure and shows the end message.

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

// The run's view from the run's thread: each step is shown, and each question asked, by the
// window on the window's thread, the run waiting until it is done. The moments of a long copy
// need not reach the window, whose event loop runs all the while.
class AblakNezet : public maintenance::Nezet {
public:
    AblakNezet(QObject* ablak, maintenance::Nezet& nezet) : ablak_(ablak), nezet_(nezet) {}
    void futasIndul(int fajlok) override { ablakban([&] { nezet_.futasIndul(fajlok); }); }
    void fajlIndul(const QString& bejegyzes) override { ablakban([&] { nezet_.fajlIndul(bejegyzes); }); }
    void tablakIndulnak(int tablak) override { ablakban([&] { nezet_.tablakIndulnak(tablak); }); }
    void tablaIndul(const QString& tabla) override { ablakban([&] { nezet_.tablaIndul(tabla); }); }
    void masolasIndul() override { ablakban([&] { nezet_.masolasIndul(); }); }
    void masolasVege() override { ablakban([&] { nezet_.masolasVege(); }); }
    void tablaVege() override { ablakban([&] { nezet_.tablaVege(); }); }
    void fajlVege() override { ablakban([&] { nezet_.fajlVege(); }); }
    bool kerdes(const maintenance::LepesHiba& hiba) override
    {
        bool tovabb = false;
        ablakban([&] { tovabb = nezet_.kerdes(hiba); });
        return tovabb;
    }

private:
    void ablakban(const std::function<void()>& f) { QMetaObject::invokeMethod(ablak_, f, Qt::BlockingQueuedConnection); }
    QObject* ablak_;
    maintenance::Nezet& nezet_;
};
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

    // The run's steps (a whole file's copy, a flush to the disk, SQLite's check of every page of a
    // backup, a table's copy and its commit) may each keep a thread for many seconds without a
    // moment between, so the run goes on a thread of its own. The window's event loop runs
    // meanwhile: the window manager's ping is answered and the window repainted, what the person
    // types or clicks waits, and a close waits for the run's end.
    const QString munkamappa = QDir::currentPath();
    const QDateTime inditas = ora_();
    AblakNezet nezet(this, *this);
    maintenance::Jelentes jelentes;
    std::exception_ptr hiba;
    QEventLoop varakozas;
    std::thread futas([&] {
        try {
            jelentes = maintenance::AdatbazisFrissito(munkamappa, sablonMappa_, nezet).futtat(fajlLista_, inditas);
        } catch (...) {
            hiba = std::current_exception();
        }
        QMetaObject::invokeMethod(&varakozas, &QEventLoop::quit, Qt::QueuedConnection);
    });
    varakozas.exec(QEventLoop::ExcludeUserInputEvents);
    futas.join();
    alaphelyzet();
    if (hiba)
        std::rethrow_exception(hiba);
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
