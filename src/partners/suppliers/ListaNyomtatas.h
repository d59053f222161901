#pragma once
// The paged name-and-address list: the rows of a data control, from its current row to its end
// in its current order, 22 rows of six cells a page on the list layout, each page shown for the
// person to print, go on or cancel. The supplier list and the addressee list are this one
// routine with their own title and cells; the goods-owner movement sheet uses its pages.

#include "ListaNyomLayout.h"

#include <array>
#include <functional>

namespace engine { class Recordset; }
namespace ui { class DataControl; }

namespace partners {

using ListaSor = std::array<QString, ListaNyomLayout::Oszlopok>;
// The six cells of a row, from the recordset's current row.
using SorCellak = std::function<ListaSor(const engine::Recordset&)>;

// The pages of one print run on a list layout: the page counter, the row counter, the reset of
// a page and the modal show with the cancel test after it.
class ListaLapok {
public:
    ListaLapok(ListaNyomLayout& lap, const QString& cim);

    int lapszam() const { return lapszam_; }
    int sor() const { return sor_; }
    ListaNyomLayout& lap() const { return lap_; }

    // Starts a run with data: page 1, row 1, the cancel flag cleared, the page reset.
    void kezdes();
    // The title, 132 empty cells, "Kiadva: " with today and "Lapszám: " with the page counter.
    // Every page is written in full: a shown page comes back with its design texts.
    void ListaNyomTorol();
    // Fills the next row; a page whose 22nd row is filled is shown at once. False when the
    // person cancelled the run on it.
    bool ListaNyomKitolt(const ListaSor& cellak);
    // Shows the page in progress, also without rows. False when the person cancelled.
    bool utolsoLap();
    // After a run that was not cancelled: the layout is left reset, hidden.
    void zaras();
    // "Kiadva: " with today's date, as the footer of every page begins.
    static QString kiadva();
    // Unloads a page left open by a failed run.
    void megszakitas();

private:
    bool megjelenites();

    ListaNyomLayout& lap_;
    QString cim_;
    int lapszam_ = 1;
    int sor_ = 1;
};

// Prints the rows of adatok from its current row to its end on the supplier list layout. With
// no rows: "Nincs nyomtatandó adat!" and no page. After a complete run the data control stands
// on its last row; after a cancel, where the walk stopped. A database error ends the run with
// the data control's own error message.
void ListaNyomtatas(ui::DataControl& adatok, const QString& cim, const SorCellak& cellak);

// The empty-list message of the paged prints: arrow, beep, "Nincs nyomtatandó adat!".
void NincsNyomtatando();

} // namespace partners
