/*
 * Builds a window split into two equal halves, each a read-only grid over one query on KIVET. Each
 * half has a caption label above its grid and the grid's data control bar below it. Both grids
 * take the same column list from oszlopok, so the two halves line up field by field. Kilepes_Click
 * is the one exit path, reached from the menu action and through useQuitFlag. It closes both data
 * controls first and unloads only if that succeeds.
 */
#include "SzamlaAllapotFormX.h"

#include "Format.h"

#include <QMenuBar>
#include <QTableView>

namespace {
// Sizes in twips: the window width and height, the height of a data control bar, and the gap left
// above each grid for its label.
constexpr int Szelesseg = 15000, Magassag = 9600, Sav = 345, Cimke = 300;

// The fields of an issue line in the order both grids show them.
std::vector<ui::GridColumn> oszlopok()
{
    const char* const mezok[] = {"MEGNEVEZES", "ARUKOD", "GKTIPUS", "MENNYISEG", "MENNY_EGYS", "NETTO", "AFA", "BRUTTO",
                                 "POLCSZAM", "ITJ", "VEVONEV", "VEVOIRSZ", "VEVOSZEKH", "VEVOCIM", "VEVOADOSZ",
                                 "BESZERZAR", "AFABESZ", "KIDATUM", "ARRES", "ENGEDMENY", "SZAMLAZVA", "CIKKSZAM",
                                 "GaranciaKezdete", "GaranciaVége", "SzervizIntervallumNap", "LiftAzonosito",
                                 "SzámlaSzám", "KészáruCikkszám", "Cikkszám", "SzukségesMenny", "BeépülöAnyag",
                                 "Készletezve"};
    std::vector<ui::GridColumn> out;
    for (const char* m : mezok) {
        const QString mezo = QString::fromUtf8(m);
        // Each field is its own caption except GKTIPUS, which is shown as TIPUS; the 0 and true
        // are the same for every column.
        out.push_back(ui::GridColumn{mezo, mezo == QLatin1String("GKTIPUS") ? QStringLiteral("TIPUS") : mezo, 0, true});
    }
    return out;
}
} // namespace

SzamlaAllapotFormX::SzamlaAllapotFormX()
    : FormBase(QStringLiteral("SzamlaAllapotFormX"))
{
    setWindowTitle(QString::fromUtf8("Számlázás állapota a raktári kivétekben (kiadásokban) - Palmorin"));
    setClientSizeTwips(Szelesseg, Magassag);

    // With a height of 9600 each half is 4800. The grid starts at 300 and is 4800-345-300 = 4155
    // high, so it ends at 4455, where the bar begins and fills the rest of the half.
    const int fel = Magassag / 2;
    ui::place(&DBGrid1, 0, Cimke, Szelesseg, fel - Sav - Cimke);
    ui::place(&SzamlazvaNincsData, 0, fel - Sav, Szelesseg, Sav);
    // The lower half repeats this offset by 4800: the grid runs from 5100 and the bar from 9255 to
    // the bottom edge.
    ui::place(&DBGrid2, 0, fel + Cimke, Szelesseg, fel - Sav - Cimke);
    ui::place(&SzamlazvaData, 0, Magassag - Sav, Szelesseg, Sav);

    // Both grids are view-only, with no editing, no row deletion and no sorting by header click.
    for (ui::DataGrid* g : {&DBGrid1, &DBGrid2}) {
        g->setColumns(oszlopok());
        g->setAllowUpdate(false);
        g->setAllowDelete(false);
        g->setHeaderSort(false);
        QPalette p = g->view()->palette();
        p.setColor(QPalette::Base, ui::vbColor(0xC0FFFF));
        g->view()->setPalette(p);
    }
    for (ui::BoundLabel* l : {&Label1, &Label2}) {
        l->setText(QString::fromUtf8("cikkszám"));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ui::setBackColor(l, ui::vbColor(0xFFC0C0));
        l->setAutoFillBackground(true);
        l->setMargin(2);
        l->setAutoSize(true);
    }
    // Sized to their text, they keep their right edge at the right end above their grid.
    ui::place(&Label1, Szelesseg - 2000, 30, 1900, 255);
    ui::place(&Label2, Szelesseg - 2000, fel + 30, 1900, 255);
    DBGrid1.setObjectName(QStringLiteral("DBGrid1"));
    DBGrid2.setObjectName(QStringLiteral("DBGrid2"));
    Label1.setObjectName(QStringLiteral("Label1"));
    Label2.setObjectName(QStringLiteral("Label2"));

    Kilepes = menuBar()->addAction(QString::fromUtf8("&Vissza"));
    Kilepes->setObjectName(QStringLiteral("Kilepes"));
    connect(Kilepes, &QAction::triggered, this, &SzamlaAllapotFormX::Kilepes_Click);

    // The quit flag runs the same exit routine as the menu item, so that route also goes through
    // closeAll.
    useQuitFlag([this] { Kilepes_Click(); });
}

SzamlaAllapotFormX& SzamlaAllapotFormX::instance()
{
    // One shared window, handed out by ui::Forms.
    return ui::Forms::get<SzamlaAllapotFormX>();
}

void SzamlaAllapotFormX::Kilepes_Click()
{
    // A save that the database refuses keeps the window open with what was typed.
    if (!ui::DataControl::closeAll({&SzamlazvaNincsData, &SzamlazvaData}))
        return;
    SetQui(0);
    unload();
}
