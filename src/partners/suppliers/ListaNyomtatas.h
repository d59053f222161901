#pragma once
// The paged name-and-address list: the rows of a data control, from its current row to its end
// in its current order, 22 rows of six cells a page on the list layout, each page shown for the
// person to print, go on or cancel. The supplier list and the addressee list are this one
// routine with their own title and cells; the goods-owner movement sheet uses its pages.

#include "ListaNyomLayout.h"
#include "PagedPrint.h"

#include <array>
#include <functional>

namespace engine { class Recordset; }
namespace ui { class DataControl; }

namespace partners {

using ListaSor = std::array<QString, ListaNyomLayout::Oszlopok>;
// The six cells of a row, from the recordset's current row.
using SorCellak = std::function<ListaSor(const engine::Recordset&)>;

// The pages of one print run on a list layout: what a page holds when it begins and how a row
// is written on it. The paging itself, the cancel flag and the pointer are the print driver's.
class ListaLapok {
public:
    ListaLapok(ListaNyomLayout& lap, const QString& cim);

    ListaNyomLayout& lap() const { return lap_; }
    int lapszam() const { return lapszam_; }

    // A run of the print driver over these pages: 22 rows a page, each page reset as it begins.
    // The caller gives the rows (atEnd, fillRow, nextRow) and what follows a complete run.
    ui::PagedPrint futas();
    // The title, 132 empty cells, "Kiadva: " with today and "Lapszám: " with the page number.
    // Every page is written in full: a shown page comes back with its design texts.
    void ListaNyomTorol(int lapszam);
    // The six cells into row sor (1..22) of the page.
    void ListaNyomKitolt(int sor, const ListaSor& cellak);
    // After a run that was not cancelled, and after the empty-list message: the layout is left
    // reset with the last page number, loaded and hidden.
    void zaras();
    // "Kiadva: " with today's date, as the footer of every page begins.
    static QString kiadva();

private:
    ListaNyomLayout& lap_;
    QString cim_;
    int lapszam_ = 1;
};

// Prints the rows of adatok from its current row to its end on the supplier list layout. With
// no rows: "Nincs nyomtatandó adat!" and no page. After a complete run the data control stands
// on its last row; after a cancel, where the walk stopped. A database error ends the run with
// the data control's own error message.
void ListaNyomtatas(ui::DataControl& adatok, const QString& cim, const SorCellak& cellak);

// The empty-list message of the paged prints: arrow, beep, "Nincs nyomtatandó adat!".
void NincsNyomtatando();

} // namespace partners
