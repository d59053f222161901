#pragma once
// What the partner windows share: the supplier list's thirteen columns, the supplier's row on
// the printed lists, and the look of the search bar, the identifier box and the captions.

#include "Controls.h"
#include "ListaNyomtatas.h"

#include <vector>

namespace partners {

// The fields of the supplier table in table order, as the supplier grids show them.
std::vector<QString> beszallitoOszlopok();
// A supplier's six cells on a printed list: name, postal code, country, town, street, and
// telephone " / " fax.
ListaSor beszallitoSor(const engine::Recordset& rs);

// The label used as a search button: white bold text on blue.
ui::Label* keresoSav(QWidget* form, const QString& felirat);
// The identifier box: display only, bold and centred on the tool-tip colour.
void azonositoMezo(ui::TextBox& box);
// A caption sized to its text, optionally underlined.
ui::Label* felirat(QWidget* form, const QString& szoveg, int left, int top, bool alahuzott = false);

} // namespace partners
