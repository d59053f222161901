/*
 * Drives a paged list print. ListaLapok resets the shared list page when a page begins and writes
 * rows into it; ListaNyomtatas wires a data control's recordset into the print driver's callbacks.
 * Per page the driver calls startPage, then atEnd, fillRow and nextRow for the rows, and afterLast
 * once the rows run out. The page number lives in ListaLapok, so zaras can leave the page reset
 * with the last footer.
 */
#include "ListaNyomtatas.h"

#include "BeszallitoNyomFormX.h"
#include "DataControl.h"
#include "Dialogs.h"
#include "Format.h"

#include <QDate>

using ui::Pointer;
using ui::dialogs;

namespace partners {

ListaLapok::ListaLapok(ListaNyomLayout& lap, const QString& cim)
    : lap_(lap)
    , cim_(cim)
{
}

ui::PagedPrint ListaLapok::futas()
{
    // rowsPerPage equals the layout's row count, so a page never asks for a row the layout does
    // not have.
    ui::PagedPrint run{.page = lap_, .mode = ui::PagedPrint::Rows, .rowsPerPage = ListaNyomLayout::Sorok};
    // The callback captures this, so the ListaLapok must outlive the run; in ListaNyomtatas both
    // are locals of the same call.
    run.startPage = [this](int lapszam) { ListaNyomTorol(lapszam); };
    return run;
}

QString ListaLapok::kiadva()
{
    // Only today's date is shown: the time is fixed at midnight before ui::dateText formats it.
    return QStringLiteral("Kiadva: ") + ui::dateText(QDateTime(QDate::currentDate(), QTime(0, 0)));
}

void ListaLapok::ListaNyomTorol(int lapszam)
{
    lapszam_ = lapszam;
    lap_.setLabel(ListaNyomLayout::Cim, cim_);
    // Emptying cells 8 to 139 removes the design placeholders and the previous page's rows, so a
    // last page with fewer rows shows no leftovers.
    for (int n = ListaNyomLayout::ElsoCella; n <= ListaNyomLayout::UtolsoCella; ++n)
        lap_.setLabel(n, QString());
    lap_.setLabel(ListaNyomLayout::Kiadva, kiadva());
    lap_.setLabel(ListaNyomLayout::Lapszam, QStringLiteral("Lapszám: ") + QString::number(lapszam_));
}

void ListaLapok::ListaNyomKitolt(int sor, const ListaSor& cellak)
{
    // Column c takes cellak[c - 1]; row 3, column 6, for example, is label 6 × 3 + 6 + 1 = 25.
    for (int c = 1; c <= ListaNyomLayout::Oszlopok; ++c)
        lap_.setLabel(ListaNyomLayout::cella(sor, c), cellak[size_t(c - 1)]);
}

void ListaLapok::zaras()
{
    // Resetting with the stored number keeps the last page's footer instead of falling back to
    // page 1.
    ListaNyomTorol(lapszam_);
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
    // With no rows zaras still runs, so the page is left reset on page 1 before the message
    // returns control.
    if (adatok.recordCount() < 1) {
        NincsNyomtatando();
        lapok.zaras();
        return;
    }
    // The list starts wherever the window stands and follows the order its grid shows; a row
    // deleted or locked elsewhere meanwhile, or a lost file, ends the run with the data
    // control's message.
    ui::PagedPrint run = lapok.futas();
    // The lambdas capture by reference; this holds because run.run() finishes before adatok, lapok
    // and cellak go out of scope.
    run.atEnd = [&] { return adatok.rs().eof(); };
    run.fillRow = [&](int sor) { lapok.ListaNyomKitolt(sor, cellak(adatok.rs())); };
    run.nextRow = [&] { adatok.rs().moveNext(); };
    // A complete walk leaves the recordset past its end; moving to the last row puts the data
    // control back on a real row, and the count check skips this on an empty recordset.
    run.afterLast = [&] {
        lapok.zaras();
        engine::Recordset& rs = adatok.rs();
        if (rs.recordCount() > 0 && rs.eof())
            rs.moveLast();
    };
    run.onRefusal = [&](const engine::DbError& e) { adatok.reportError(e); };
    run.run();
}

} // namespace partners
