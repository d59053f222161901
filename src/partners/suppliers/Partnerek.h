#pragma once
// What the partner windows share: the supplier list's thirteen columns, the supplier's row on
// the printed lists, and the look of the search bar, the identifier box and the captions.

#include "Controls.h"
#include "DataGrid.h"
#include "DbStep.h"
#include "ListaNyomtatas.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace partners {

// The fields of the supplier table in table order, as the supplier grids show them.
std::vector<QString> beszallitoOszlopok();
// A supplier's six cells on a printed list: name, postal code, country, town, street, and
// telephone " / " fax.
ListaSor beszallitoSor(const engine::Recordset& rs);

// A save or delete of a partner window that the database refused, in the words of the windows'
// other messages. A half-made edit of the data control's recordset is dropped first, so that
// the row stays as stored; the boxes keep what was typed, for another try.
ui::Refusal mentesiHiba(ui::DataControl& adatok);
// The rights check of deleting partners (and renumbering them): levels 0 to 2 may; any other
// level is told so, and false.
bool TorlesJogosult();

// The net turnover of movement lines: net unit price times quantity, a Null counting 0. The
// lines are left on their first row.
double nettoForgalom(engine::Recordset& rs);
// Runs f on every key pressed or released in w (the summaries' customer and owner grids clear
// their turnover caption so).
void billentyukre(QWidget* w, std::function<void()> f);

// Grid columns over the fields, each headed by its name. The identifier "recordID" is the
// program's to give and is never edited in place; with csakOlvas no column is.
std::vector<ui::GridColumn> racsOszlopok(const std::vector<QString>& mezok, bool csakOlvas);
// The country list of the partner windows: code and name, read-only, light cyan with the focus.
void orszagRacs(ui::DataGrid& racs);
// An edit box of a partner window: its length, digits only or any text, centred or not; every
// box turns light cyan with the focus.
struct Doboz {
    ui::TextBox* box;
    int hossz;
    bool szamjegy;
    bool kozepre;
};
void dobozok(std::initializer_list<Doboz> dobozok);
// The search of a partner list by the beginning of a name: the question, a literal prefix match
// on the field in the list's order (letter case ignored; only * and ? are wildcards), and when
// nothing matches, the message and the first row. An empty answer moves nothing.
void nevKereses(ui::DataControl& adatok, const QString& mezo, const QString& kerdes, const QString& cim,
                const QString& nincsIlyen, const ui::Refusal& hiba);

// The label used as a search button: white bold text on blue.
ui::Label* keresoSav(QWidget* form, const QString& felirat);
// A box that only shows: disabled, its text in the colour of a box in use, so that it stays
// readable.
void csakMutat(ui::TextBox& box);
// The identifier box: display only, bold and centred on the tool-tip colour.
void azonositoMezo(ui::TextBox& box);
// A caption sized to its text, optionally underlined.
ui::Label* felirat(QWidget* form, const QString& szoveg, int left, int top, bool alahuzott = false);

} // namespace partners
