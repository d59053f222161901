/*
 * Runs the manufacturing window: picking a product in the upper grid loads its components into the
 * lower grid, and the button makes the typed quantity of that product. Command1_Click reloads the
 * components, checks the quantity, and checks each component's shown stock against the quantity
 * times its need. After a Yes it hands the product number and quantity to issues::manufacture on
 * vixrakt.kmx and betarol.mdb, then reloads the shown data. Vege and hianyzoAnyag end a run, one
 * resetting the quantity, the other keeping it for correcting.
 */
#include "GyartasFormX.h"

#include "Dialogs.h"
#include "Format.h"
#include "IssueBook.h"
#include "Kepek.h"
#include "Module1.h"
#include "MozgasLepesek.h"
#include "Oszlopok.h"
#include "Schema.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>

using engine::DbError;
using engine::Value;
using ui::Answer;
using ui::Buttons;
using ui::Icon;
using ui::dialogs;

GyartasFormX::GyartasFormX()
    : FormBase(QStringLiteral("GyartasFormX"))
{
    setWindowTitle(QStringLiteral("Gyártás - késztermék bevételezése anyagnormával anyagkiadással - Palmorin"));
    setStartPosition(ui::StartPosition::CenterScreen);

    Kilepes = menuBar()->addAction(QStringLiteral("&Vissza"));
    connect(Kilepes, &QAction::triggered, this, &GyartasFormX::Kilepes_Click);

    Command1 = new QPushButton(QStringLiteral("3. Gyártás - alapanyagok készlet leemelése"), client());
    QFont betu = Command1->font();
    betu.setPointSizeF(9.75);
    betu.setBold(true);
    // Label2 takes the font before the underline is added, so only the button's caption is
    // underlined; both are bold at 9.75 points.
    Label2.setFont(betu);
    betu.setUnderline(true);
    Command1->setFont(betu);
    ui::setBackColor(Command1, ui::vbColor(0x80C0FF));
    connect(Command1, &QPushButton::clicked, this, &GyartasFormX::Command1_Click);

    // The controls are sized first because the background image is made at the client area's size.
    layOut();
    ui::hatterKep(client(), ui::gyartasHatter(client()->size()));
    ui::kepFelett(Command1, ui::kep(ui::Kep::Gyartas, 24));

    // Both grids show the article table's 44 columns in table order; they are for picking only.
    for (ui::DataGrid* g : {&DBGrid1, &DBGrid2}) {
        g->setColumns(issues::tablaOszlopai(data::BetarolMdb, QStringLiteral("Cikkszám"), 44, false));
        g->setHeaderSort(false);
    }
    ui::setBackColor(DBGrid1.view(), ui::vbColor(0xC0FFFF));
    ui::setBackColor(DBGrid2.view(), ui::vbColor(0x80C0FF));
    connect(&DBGrid1, &ui::DataGrid::click, this, &GyartasFormX::DBGrid1_Click);
    connect(&DBGrid1, &ui::DataGrid::dblClick, this, &GyartasFormX::DBGrid1_DblClick);
    // Any database error a data control meets is shown as a refusal with the stock-movement
    // message.
    for (ui::DataControl* dc : {&KesztermekData, &BeepulData, &KivetData, &BevetData})
        dc->onError = [this](const DbError& e) { adatbazisHiba(e); };
    // The captions lead with blanks; at the right end of their bars the words stay whole.
    for (ui::DataControl* dc : {&KesztermekData, &BeepulData})
        if (auto* felirat = dc->findChild<QLabel*>())
            felirat->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // These controls are kept for their recordsets only: after a run the issue and receipt lists
    // are requeried, and every control is closed on exit.
    for (ui::DataControl* dc : {&KivetData, &BevetData, &Regisztralas})
        dc->setVisible(false);

    for (ui::Label* l : {static_cast<ui::Label*>(&Label3), static_cast<ui::Label*>(&Label1),
                         static_cast<ui::Label*>(&Label22)}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
    }
    ui::setBackColor(&Label3, ui::vbColor(0xC0FFFF));
    ui::setBackColor(&Label1, ui::vbColor(0x80C0FF));
    ui::setBackColor(&Label22, ui::vbColor(0x80C0FF));
    Label3.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label22.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1.setText(QStringLiteral("Késztermék cikkszáma"));

    // The quantity box accepts a decimal number, with a minus sign.
    Text1.setKeyFilter(ui::KeyFilter::decimalMinus());
    Text1.setFocusColour(true);
    connect(&Text1, &ui::TextBox::gotFocus, this, [this] {
        Text1.selectAll();
        // Selects again on the next event-loop turn, after the events that brought the focus are
        // handled, if the box still has it.
        QTimer::singleShot(0, &Text1, [this] {
            if (Text1.hasFocus())
                Text1.selectAll();
        });
    });

    // A quit request takes the same exit route, so the data controls are closed and saved as on
    // "Vissza".
    useQuitFlag([this] { Kilepes_Click(); });
}

GyartasFormX& GyartasFormX::instance()
{
    return ui::Forms::get<GyartasFormX>();
}

// The products across the top, the components below on the left, the quantity and the button in
// the right-hand column.
void GyartasFormX::layOut()
{
    // With left, top, width and height in twips, a 60-twip margin is left: 60 + 14280 + 60 = 14400
    // across.
    setClientSizeTwips(14400, 6600);
    ui::place(&DBGrid1, 60, 60, 14280, 2850);
    ui::place(&KesztermekData, 60, 2910, 14280, 345);
    ui::place(&Label1, 60, 3360, 3000, 330);
    ui::place(&DBGrid2, 60, 3780, 8400, 2370);
    ui::place(&BeepulData, 60, 6150, 8400, 345);
    ui::place(&Label5, 3240, 3405, 900, 330);
    ui::place(&Label22, 4200, 3360, 1500, 330);

    auto* Line1 = new QFrame(client());
    Line1->setFrameShape(QFrame::VLine);
    Line1->setFrameShadow(QFrame::Sunken);
    // The vertical line sits between the component grid (ending at 60 + 8400 = 8460) and the
    // right-hand column at 8760.
    ui::place(Line1, 8580, 3360, 60, 3135);
    ui::place(&Label4, 8760, 3405, 900, 330);
    ui::place(&Label3, 9720, 3360, 4620, 330);
    ui::place(&Label2, 8760, 3960, 5580, 330);
    ui::place(&Text1, 8760, 4380, 5580, 360);
    ui::place(Command1, 8760, 5040, 5580, 900);
    // The hidden controls get a 60-twip square in the bottom-left corner.
    for (ui::DataControl* dc : {&KivetData, &BevetData, &Regisztralas})
        ui::place(dc, 0, 6540, 60, 60);
}

void GyartasFormX::uzenetElott()
{
    // Every message is preceded by this, so an hourglass set for a long step never stays over a
    // dialog.
    dialogs().setPointer(ui::Pointer::Arrow);
    dialogs().beep();
}

void GyartasFormX::adatbazisHiba(const DbError& e)
{
    ui::showRefusal(e, receipts::mozgasHiba());
}

// The components of the product current in the product list.
void GyartasFormX::BeepuloFrissit()
{
    dialogs().setPointer(ui::Pointer::Hourglass);
    // Label1 shows the current product's cikkszám, so the list holds the component rows whose
    // KészáruCikkszám is that number.
    BeepulData.setRecordSource(QStringLiteral("select * from Cikkszám where  BeépülöAnyag = True and KészáruCikkszám = ?"),
                               {Value(Label1.text())});
    BeepulData.refresh();
    // The grid is redrawn only after the new rows are loaded.
    DBGrid2.refreshGrid();
    dialogs().setPointer(ui::Pointer::Arrow);
}

void GyartasFormX::DBGrid1_Click()
{
    BeepuloFrissit();
}

void GyartasFormX::DBGrid1_DblClick()
{
    BeepuloFrissit();
    // A double click also starts a new entry: the quantity is reset to 0 and focused.
    Text1.setText(QStringLiteral("0"));
    Text1.setFocus();
}

// A short component: said, the component list standing on it, the quantity to correct.
void GyartasFormX::hianyzoAnyag(const QString& cikkszam)
{
    // The list standing on the component is a pointer; the message says it all.
    ui::dbQuiet([&] { BeepulData.rs().findFirst({{QStringLiteral("cikkszám"), engine::Compare::Equal, Value(cikkszam)}}); });
    // Vege is not called: the quantity stays for correcting and the pointer returns to the arrow
    // here.
    uzenetElott();
    dialogs().message(QStringLiteral("Nincs elegendő alapanyag a raktári anyagnormás kivételhez!"),
                      QStringLiteral("FIGYELEM! Ellenőrizze az alapanyagok készletét!"), Icon::Critical);
    Text1.setFocus();
}

void GyartasFormX::Command1_Click()
{
    // The components are those of the product current now, however the list was reached.
    if (KesztermekData.isOpen() && KesztermekData.rs().hasCurrent())
        BeepuloFrissit();
    // No component rows means no norm for the product, or no product picked yet.
    if (BeepulData.recordCount() == 0) {
        uzenetElott();
        dialogs().message(QStringLiteral("Nincs készleten beépülő anyag vagy nincs receptura megadva!"),
                          QStringLiteral("FIGYELEM! Ellenőrizze a törzset!"), Icon::Exclamation);
        Vege();
        return;
    }
    // An empty answer means the text is an acceptable quantity; otherwise it is the sentence to
    // show.
    const QString miert = ui::quantityRefusal(Text1.text(), QStringLiteral("Nem adott meg mennyiséget a gyártáshoz!"),
                                              QStringLiteral("Gyártandó mennyiség"));
    if (!miert.isEmpty()) {
        uzenetElott();
        dialogs().message(miert, QStringLiteral("FIGYELEM!"), Icon::Exclamation);
        Text1.setFocus();
        return;
    }
    const double q = Module1::NullSzam(Text1.text()).asDouble();
    dialogs().setPointer(ui::Pointer::Hourglass);
    // The check pass on the figures shown; the run checks again on the figures stored.
    engine::Recordset& anyagok = BeepulData.rs();
    // Example: quantity 5 and need 2 require 10; with 8 in stock the first such component stops
    // the run before anything is written.
    for (anyagok.moveFirst(); !anyagok.eof(); anyagok.moveNext()) {
        const double szukseges = Module1::NullSzam(anyagok.value(QStringLiteral("SzukségesMenny"))).asDouble();
        if (q * szukseges > Module1::NullSzam(anyagok.value(QStringLiteral("MENNYISEG"))).asDouble()) {
            hianyzoAnyag(Funcs::NullSzovegText(anyagok.value(QStringLiteral("cikkszám"))));
            return;
        }
    }
    uzenetElott();
    // Answering No also resets the quantity to 0.
    if (dialogs().message(QStringLiteral("Gyártás! Leemelhető az alapanyag készlete és a késztermék bevételezhető?"),
                          QStringLiteral("FIGYELEM! Gyártás készletezéssel!"), Icon::Exclamation, Buttons::YesNo)
        != Answer::Yes) {
        Vege();
        return;
    }
    dialogs().setPointer(ui::Pointer::Hourglass);
    issues::StockOutcome eredmeny;
    // dbStep returns false when the database refuses the run, after showing the refusal.
    if (!ui::dbStep(
            [&] {
                eredmeny = issues::manufacture(engine::Database::open(data::VixraktKmx),
                                               engine::Database::open(data::BetarolMdb), Label1.text(), q);
            },
            receipts::mozgasHiba())) {
        Vege();
        return;
    }
    // Only Stocked goes on; Short names the component the stored figures lacked, and any other
    // result is reported as a missing norm or stock.
    switch (eredmeny.result) {
    case issues::StockResult::Stocked:
        break;
    case issues::StockResult::Short:
        hianyzoAnyag(eredmeny.shortComponent);
        return;
    default:
        uzenetElott();
        dialogs().message(QStringLiteral("Nincs készleten beépülő anyag vagy nincs receptura megadva!"),
                          QStringLiteral("FIGYELEM! Ellenőrizze a törzset!"), Icon::Exclamation);
        Vege();
        return;
    }
    // The stocks and the new lines as the files now hold them.
    ui::dbStep(
        [this] {
            // The product's stock, its components, and the newest issue and receipt lines are
            // reloaded, moving to the last line of each non-empty list.
            KesztermekData.rs().refresh();
            BeepuloFrissit();
            for (ui::DataControl* dc : {&KivetData, &BevetData}) {
                dc->rs().requery();
                if (dc->recordCount() > 0)
                    dc->rs().moveLast();
            }
        },
        receipts::mozgasHiba());
    uzenetElott();
    dialogs().message(QStringLiteral("Gyártás alapanyagok készletezésével és a késztermék bevételével kész!"),
                      QStringLiteral("FIGYELEM! A raktáron belüli mozgás és gyártás kész!"), Icon::Information);
    // The run ends with the quantity back at 0 and focus on the product list.
    Vege();
}

void GyartasFormX::Vege()
{
    // Resets the window for a new pick: quantity 0, focus on the product grid, arrow pointer.
    Text1.setText(QStringLiteral("0"));
    DBGrid1.setFocus();
    dialogs().setPointer(ui::Pointer::Arrow);
}

void GyartasFormX::Kilepes_Click()
{
    // A save that the database refuses keeps the window open with what was typed.
    if (!ui::DataControl::closeAll({&Regisztralas, &KesztermekData, &BeepulData, &BevetData, &KivetData}))
        return;
    SetQui(0);
    unload();
}
