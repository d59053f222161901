#include "ListaNyomtatas.h"

#include "BeszallitoNyomFormX.h"
#include "DataControl.h"
#include "Dialogs.h"
#include "Format.h"
#include "Module1.h"

#include <QDate>

using ui::Pointer;
using ui::dialogs;

namespace partners {

ListaLapok::ListaLapok(ListaNyomLayout& lap, const QString& cim)
    : lap_(lap)
    , cim_(cim)
{
}

void ListaLapok::kezdes()
{
    lapszam_ = 1;
    // The layout may still be loaded from an earlier run that another print cancelled.
    Module1::NyomtatasMegszakitva = 0;
    ListaNyomTorol();
    sor_ = 1;
}

QString ListaLapok::kiadva()
{
    return QStringLiteral("Kiadva: ") + ui::dateText(QDateTime(QDate::currentDate(), QTime(0, 0)));
}

void ListaLapok::ListaNyomTorol()
{
    lap_.setLabel(ListaNyomLayout::Cim, cim_);
    for (int n = ListaNyomLayout::ElsoCella; n <= ListaNyomLayout::UtolsoCella; ++n)
        lap_.setLabel(n, QString());
    lap_.setLabel(ListaNyomLayout::Kiadva, kiadva());
    lap_.setLabel(ListaNyomLayout::Lapszam, QStringLiteral("Lapszám: ") + QString::number(lapszam_));
}

bool ListaLapok::ListaNyomKitolt(const ListaSor& cellak)
{
    for (int c = 1; c <= ListaNyomLayout::Oszlopok; ++c)
        lap_.setLabel(ListaNyomLayout::cella(sor_, c), cellak[size_t(c - 1)]);
    ++sor_;
    if (sor_ <= ListaNyomLayout::Sorok)
        return true;
    // A full page is shown before the walk looks for a further row: a multiple of 22 rows
    // ends with a page that holds only its title, heads and footer.
    if (!megjelenites())
        return false;
    ++lapszam_;
    ListaNyomTorol();
    sor_ = 1;
    return true;
}

bool ListaLapok::utolsoLap()
{
    const bool tovabb = megjelenites();
    dialogs().setPointer(Pointer::Arrow);
    return tovabb;
}

bool ListaLapok::megjelenites()
{
    dialogs().setPointer(Pointer::Arrow);
    lap_.showModal();
    return Module1::NyomtatasMegszakitva != 1;
}

void ListaLapok::zaras()
{
    ListaNyomTorol();
    dialogs().setPointer(Pointer::Arrow);
}

void ListaLapok::megszakitas()
{
    if (lap_.isLoaded())
        lap_.unload();
    dialogs().setPointer(Pointer::Arrow);
}

void NincsNyomtatando()
{
    dialogs().setPointer(Pointer::Arrow);
    dialogs().beep();
    dialogs().message(QStringLiteral("Nincs nyomtatandó adat!"), QStringLiteral("FIGYELEM!"), ui::Icon::Information, ui::Buttons::OK);
}

void ListaNyomtatas(ui::DataControl& adatok, const QString& cim, const SorCellak& cellak)
{
    dialogs().setPointer(Pointer::Hourglass);
    ListaLapok lapok(BeszallitoNyomFormX::instance(), cim);
    if (adatok.recordCount() < 1) {
        NincsNyomtatando();
        lapok.zaras();
        return;
    }
    try {
        lapok.kezdes();
        // The list starts wherever the window stands and follows the order its grid shows.
        engine::Recordset& rs = adatok.rs();
        while (!rs.eof()) {
            const ListaSor sor = cellak(rs);
            rs.moveNext();
            if (!lapok.ListaNyomKitolt(sor))
                return;
        }
        if (!lapok.utolsoLap())
            return;
        lapok.zaras();
        engine::Recordset& vege = adatok.rs();
        if (vege.recordCount() > 0 && vege.eof())
            vege.moveLast();
    } catch (const engine::DbError& e) {
        // A row deleted or locked elsewhere meanwhile, or a lost file: the run ends here.
        lapok.megszakitas();
        adatok.reportError(e);
    }
}

} // namespace partners
