/*
 * Builds the list page once, all at fixed page positions: the title, six bold column heads, 22
 * rows of placeholder cells, the footer labels, the brand line and three buttons. The Terv
 * argument changes only the title text, the first row's font, the brand line's background and the
 * buttons' height and pictures. Every label keeps its number, so ListaLapok can rewrite a page
 * label by label without knowing where anything stands.
 */
#include "ListaNyomLayout.h"

#include "Format.h"
#include "Kepek.h"
#include "Module1.h"
#include "Printing.h"

#include <QPushButton>

namespace {

// Left edge of each column, shared by its head and every cell below it; column c uses index c - 1.
constexpr int OszlopBal[ListaNyomLayout::Oszlopok] = {360, 4320, 5640, 6480, 9360, 12840};
constexpr int ElsoSorTeteje = 1200;
// Row r stands at ElsoSorTeteje + SorKoz * (r - 1): row 22 at 1200 + 360 × 21 = 8760, above the
// issue-date line at 9360.
constexpr int SorKoz = 360;

} // namespace

ListaNyomLayout::ListaNyomLayout(const QString& formName, const Terv& terv)
    : PrintLayoutWindow(formName, 14685, 10020, QPageLayout::Landscape)
{
    // The cancel state is stored in Module1::NyomtatasMegszakitva, narrowed to 16 bits.
    setCancelFlag([](int v) { Module1::NyomtatasMegszakitva = std::int16_t(v); });
    setJobTitleLabel(Cim);
    setPrintFailureMessage(QStringLiteral("A nyomtató nincs készenlétben!"), QStringLiteral("FIGYELEM! Állítsa be az eszközt!"),
                           ui::Icon::Critical);

    const QColor ablakHatter = palette().color(QPalette::Base);
    ui::Label* cim = addLabel(Cim, terv.cim, 6000, 240, 0, 0, ui::layoutFont(12, true, false, true));
    ui::setBackColor(cim, ablakHatter);
    const char* fejek[Oszlopok] = {"Név:", "Irányítószám:", "Ország:", "Székhely:", "Cím:", "Telefon / FAX:"};
    // Heads take label numbers 1 + c, that is 2 to 7, between the title (1) and the first cell
    // (8).
    for (int c = 1; c <= Oszlopok; ++c) {
        ui::Label* fej = addLabel(1 + c, QString::fromUtf8(fejek[c - 1]), OszlopBal[c - 1], 840, 0, 0,
                                  ui::layoutFont(9.75, true, false, true));
        ui::setBackColor(fej, ablakHatter);
    }
    // cella(r, c) numbers the cells from 8 (row 1, column 1) to 139 (row 22, column 6); '/' is the
    // design text of the telephone/fax column and '-' of the others.
    for (int r = 1; r <= Sorok; ++r) {
        for (int c = 1; c <= Oszlopok; ++c) {
            QFont betu = ui::layoutFont(9.75);
            // Only row 1 can be highlighted, and only when the design asks for it; a highlighted
            // row that is also italic takes the bold 8.25 pt font first.
            if (r == 1 && terv.elsoSorKiemelt)
                betu = ui::layoutFont(8.25, true);
            // Row 12, column 1 has always printed in italic.
            if (cella(r, c) == 74)
                betu.setItalic(true);
            addLabel(cella(r, c), c == Oszlopok ? QStringLiteral("/") : QStringLiteral("-"), OszlopBal[c - 1],
                     ElsoSorTeteje + SorKoz * (r - 1), 0, 0, betu);
        }
    }
    addLabel(Kiadva, QStringLiteral("Kiadva:"), 360, 9360, 0, 0, ui::layoutFont(9.75));
    addLabel(Lapszam, QStringLiteral("Lapszám:"), 360, 240, 0, 0, ui::layoutFont(9.75));
    // The brand line is placed at the page's top-left corner in 6 pt with a fixed foreground
    // colour.
    ui::Label* marka = addLabel(Marka, QStringLiteral("Palmorin - Velquarin"), 0, 0, 0, 0, ui::layoutFont(6));
    ui::setForeColor(marka, ui::vbColor(0x400000));
    ui::setBackColor(marka, terv.markaFeher ? QColor(Qt::white) : ablakHatter);

    // The buttons stand side by side across the top edge from 11400, each 975 wide with 105
    // between (11400 + 975 = 12375, next at 12480); only their height comes from the design.
    ui::place(Command1, 11400, 0, 975, terv.gombMagassag);
    ui::place(Command2, 12480, 0, 975, terv.gombMagassag);
    ui::place(Command3, 13560, 0, 975, terv.gombMagassag);
    // Without colour bars the buttons keep whatever pictures they already have.
    if (terv.szinCsikok) {
        ui::kepFelett(Command1, ui::szinCsik(QColor(255, 255, 192)));
        ui::kepFelett(Command2, ui::szinCsik(Qt::black));
        ui::kepFelett(Command3, ui::szinCsik(QColor(255, 128, 0)));
    }
}
