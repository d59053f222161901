#pragma once
// The article list printout: 22 articles a page, from the article window's current article to
// the end of its recordset, in the order its grid shows.

#include "PrintLayoutWindow.h"

namespace engine { class Recordset; }
namespace ui { class DataControl; }

class CikkListaFormX : public ui::PrintLayoutWindow {
    Q_OBJECT
public:
    CikkListaFormX();
    static CikkListaFormX& instance();

    // Prints the articles of the data control from its current row to the end, in its current
    // order, a page at a time; the data control's current row moves with the run.
    static void Nyomtatas(ui::DataControl& cikkek);

private:
    void LapKezdes(int lapszam);
    void SorKitoltes(int sor, const engine::Recordset& rs);
};
