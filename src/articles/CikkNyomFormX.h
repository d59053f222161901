#pragma once
// The article data sheet printout: one landscape page per article, from the article window's
// current article to the end of its recordset, in the order its grid shows.

#include "PrintLayoutWindow.h"

class QWidget;
namespace engine { class Recordset; }
namespace ui { class DataControl; }

class CikkNyomFormX : public ui::PrintLayoutWindow {
    Q_OBJECT
public:
    CikkNyomFormX();
    static CikkNyomFormX& instance();

    // Prints a data sheet for every article of the data control from its current row to the
    // end; the data control's current row moves with the run. cikkAblak (the article window)
    // takes no input from the start of the run to its end.
    static void Nyomtatas(ui::DataControl& cikkek, QWidget* cikkAblak);

    // The window with its design captions, unfilled (the stock window's view, which opens it
    // through the opener registry).
    static CikkNyomFormX& UresLap();
    // Shows UresLap() modally.
    static void UresMegjelenites(ui::FormBase* owner = nullptr);

private:
    void AdatlapKitoltes(const engine::Recordset& rs);
};
