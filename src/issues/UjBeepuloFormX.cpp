/*
 * A window for adding components to the lift whose identifier Form_Load shows in Label1. The upper
 * grid lists article rows as read-only columns, and the three framed labels beside the lower grid
 * follow the article row that is current in CikkData. The lower grid edits BeepuloAnyagok rows.
 * UjAnyag_Click saves a new row tagged with the lift. Kilepes_Click first closes both data
 * controls, then unloads the window.
 */
#include "UjBeepuloFormX.h"

#include "DbStep.h"
#include "Dialogs.h"
#include "Format.h"
#include "Module1.h"
#include "Oszlopok.h"
#include "Schema.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>

using engine::DbError;
using engine::Value;

UjBeepuloFormX::UjBeepuloFormX()
    : FormBase(QStringLiteral("UjBeepuloFormX"))
{
    setWindowTitle(QStringLiteral("Új beépülő anyag felvitele - Palmorin"));
    setStartPosition(ui::StartPosition::CenterScreen);
    UjAnyag = menuBar()->addAction(QStringLiteral("Ú&j anyag"));
    Kilepes = menuBar()->addAction(QStringLiteral("&Vissza"));
    connect(UjAnyag, &QAction::triggered, this, &UjBeepuloFormX::UjAnyag_Click);
    connect(Kilepes, &QAction::triggered, this, &UjBeepuloFormX::Kilepes_Click);
    Command1 = new QPushButton(QStringLiteral("Kiadás a raktárból"), client());
    QFont f = Command1->font();
    f.setBold(true);
    f.setPointSizeF(12);
    Command1->setFont(f);
    f.setPointSizeF(9.75);
    Label1.setFont(f);
    ui::setBackColor(&Text1, ui::vbColor(0xFFC0C0));

    layOut();

    // The articles are for looking only: a component row copies nothing from them.
    DBGrid1.setColumns(issues::tablaOszlopai(data::BetarolMdb, QStringLiteral("Cikkszám"), 44));
    // Count 0 gives every field of BeepuloAnyagok, and readOnly false together with setAllowUpdate
    // lets the component rows be edited in the grid.
    DBGrid2.setColumns(issues::tablaOszlopai(data::LiftekKmx, QStringLiteral("BeepuloAnyagok"), 0, false));
    DBGrid2.setAllowUpdate(true);
    for (ui::DataGrid* g : {&DBGrid1, &DBGrid2})
        g->setHeaderSort(false);
    // Only the first QLabel found inside each data control is right-aligned; a control with no
    // label is left as it is.
    for (ui::DataControl* dc : {&CikkData, &BeData})
        if (auto* l = dc->findChild<QLabel*>())
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Quitting through the quit flag runs the same close path as Vissza, so a refused save also
    // keeps the window open then.
    useQuitFlag([this] { Kilepes_Click(); });
}

UjBeepuloFormX& UjBeepuloFormX::instance()
{
    return ui::Forms::get<UjBeepuloFormX>();
}

void UjBeepuloFormX::layOut()
{
    setClientSizeTwips(12600, 8400);
    ui::place(&Text1, 60, 60, 2400, 330);
    ui::place(&DBGrid1, 60, 450, 12480, 3450);
    ui::place(&CikkData, 60, 3900, 12480, 345);
    ui::place(&Label1, 60, 4350, 8000, 330);
    ui::place(&DBGrid2, 60, 4740, 8400, 3180);
    ui::place(&BeData, 60, 7920, 8400, 345);
    const int x0 = 8640, x1 = 9960;
    const char* feliratok[] = {"Cikkszám:", "Megnevezés:", "Mennyiség:"};
    ui::BoundLabel* cimkek[] = {&Label3, &Label5, &Label7};
    // Three caption and value pairs, 450 apart: for i = 2 the caption is at 5700 and its sunken
    // value label at 5655, 45 higher, with the value labels all starting at x1.
    for (int i = 0; i < 3; ++i) {
        auto* l = new ui::Label(this, QString::fromUtf8(feliratok[i]));
        l->move(ui::tw(x0), ui::tw(4800 + i * 450));
        l->setAutoSize(true);
        ui::place(cimkek[i], x1, 4755 + i * 450, 2580, 330);
        cimkek[i]->setFrameShape(QFrame::Panel);
        cimkek[i]->setFrameShadow(QFrame::Sunken);
    }
    ui::place(Command1, x0, 7380, 3900, 600);
}

void UjBeepuloFormX::Form_Load()
{
    // The identifier is read once, when the window loads, so a later change to AktLiftAzonosito
    // does not show until the next load.
    Label1.setText(QStringLiteral("Lift egyedi azonosítója: ") + Module1::AktLiftAzonosito);
}

void UjBeepuloFormX::UjAnyag_Click()
{
    // The new row belongs to the lift at once, so that no component row is left without a lift.
    ui::dbStep(
        [this] {
            // The row is added, tagged and saved in one step. If the save is refused as locked or
            // unsaveable, the message is shown and cancelUpdate drops the unsaved row.
            BeData.addNew();
            BeData.rs().setValue(QStringLiteral("LiftAzonosito"), Value(Module1::AktLiftAzonosito));
            BeData.update();
            // The bookmark moves to the just-saved row so that it becomes the current row in the
            // lower grid.
            BeData.rs().setBookmark(BeData.rs().lastModified());
        },
        {.title = QStringLiteral("FIGYELEM!"),
         .byKind = {{engine::ErrorKind::Locked, QStringLiteral("Az adat jelenleg zárolt! Próbálja újra!")},
                    {engine::ErrorKind::CannotSave, QStringLiteral("Az adat jelenleg zárolt! Próbálja újra!")}},
         .arrow = false,
         .undo = [this] { BeData.cancelUpdate(); }});
}

void UjBeepuloFormX::Kilepes_Click()
{
    // A save that the database refuses keeps the window open with what was typed.
    if (!ui::DataControl::closeAll({&BeData, &CikkData}))
        return;
    SetQui(0);
    unload();
}
