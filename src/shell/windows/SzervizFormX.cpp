/*
 * Builds the service window, with receipts on top and issues below, each in an editable grid with
 * its data control bar, plus a hidden control for the article table. Form_Activate enables each
 * delete command only when its table shows a row. BevetTorl_Click and KivetTorl_Click share
 * MindenSorTorlese, which asks for confirmation and then deletes row by row. Keszletezes_Click
 * checks its preconditions and walks the receipt lines. Kilepes_Click closes all three data
 * controls and unloads only if that succeeds.
 */
#include "SzervizFormX.h"

#include "DbStep.h"
#include "Dialogs.h"
#include "Format.h"

#include <QMenu>
#include <QMenuBar>

using engine::DbError;

namespace {
// Twips: the window width and height, and the height of a data control bar.
constexpr int Szelesseg = 15000, Magassag = 9900, Sav = 345;
const char GridFelirat[] = "Sortörlés Del gombbal lehet - Sorbarendezés oszlopnévre kattintva";
} // namespace

SzervizFormX::SzervizFormX()
    : FormBase(QStringLiteral("SzervizFormX"))
{
    setWindowTitle(QString::fromUtf8("Adatbázisok szervize - Palmorin"));
    setClientSizeTwips(Szelesseg, Magassag);

    // Each half is 4950 high: a grid of 4605 from its top, then the 345 bar. The lower half runs
    // from 4950 and ends at 9900.
    const int fel = Magassag / 2;
    ui::place(&DBGrid1, 0, 0, Szelesseg, fel - Sav);
    ui::place(&BevetData, 0, fel - Sav, Szelesseg, Sav);
    ui::place(&DBGrid2, 0, fel, Szelesseg, fel - Sav);
    ui::place(&KivetData, 0, Magassag - Sav, Szelesseg, Sav);
    // Has no grid; it is used only by Keszletezes_Click and closed on exit.
    CikkData.hide();
    // Both grids allow editing and row deletion, and their caption tells the user how.
    for (ui::DataGrid* g : {&DBGrid1, &DBGrid2}) {
        g->setCaption(QString::fromUtf8(GridFelirat));
        g->setAllowUpdate(true);
        g->setAllowDelete(true);
    }
    DBGrid1.setObjectName(QStringLiteral("DBGrid1"));
    DBGrid2.setObjectName(QStringLiteral("DBGrid2"));
    BevetData.setObjectName(QStringLiteral("BevetData"));
    KivetData.setObjectName(QStringLiteral("KivetData"));
    CikkData.setObjectName(QStringLiteral("CikkData"));

    QMenuBar* mb = menuBar();
    Keszletezes = mb->addAction(QString::fromUtf8("&Készletezés (minden adatra)"));
    Keszletezes->setObjectName(QStringLiteral("Keszletezes"));
    connect(Keszletezes, &QAction::triggered, this, &SzervizFormX::Keszletezes_Click);
    QMenu* Torles = mb->addMenu(QString::fromUtf8("&Törlés (minden adat)"));
    Torles->setObjectName(QStringLiteral("Torles"));
    BevetTorl = Torles->addAction(QString::fromUtf8("Bevétek"));
    BevetTorl->setObjectName(QStringLiteral("BevetTorl"));
    connect(BevetTorl, &QAction::triggered, this, &SzervizFormX::BevetTorl_Click);
    KivetTorl = Torles->addAction(QString::fromUtf8("Kivétek"));
    KivetTorl->setObjectName(QStringLiteral("KivetTorl"));
    connect(KivetTorl, &QAction::triggered, this, &SzervizFormX::KivetTorl_Click);
    Kilepes = mb->addAction(QString::fromUtf8("&Vissza"));
    Kilepes->setObjectName(QStringLiteral("Kilepes"));
    connect(Kilepes, &QAction::triggered, this, &SzervizFormX::Kilepes_Click);

    useQuitFlag([this] { Kilepes_Click(); });
}

SzervizFormX& SzervizFormX::instance()
{
    return ui::Forms::get<SzervizFormX>();
}

void SzervizFormX::Form_Activate()
{
    // Whether there is anything to delete: the first line tells, the tables are not counted.
    BevetTorl->setEnabled(BevetData.hasRows());
    KivetTorl->setEnabled(KivetData.hasRows());
}

void SzervizFormX::BevetTorl_Click()
{
    MindenSorTorlese(BevetData, BevetTorl, QString::fromUtf8("Biztosan töröl minden bevételi adatot?"));
}

void SzervizFormX::KivetTorl_Click()
{
    MindenSorTorlese(KivetData, KivetTorl, QString::fromUtf8("Biztosan töröl minden kivételi adatot?"));
}

void SzervizFormX::MindenSorTorlese(ui::DataControl& adatok, QAction* menupont, const QString& kerdes)
{
    // An empty table only disables its command; no question is asked.
    if (adatok.recordCount() == 0) {
        menupont->setEnabled(false);
        return;
    }
    // Arrow for the question; the pointer goes back to the arrow at the end whatever the answer,
    // which also ends the hourglass of a confirmed run.
    ui::dialogs().setPointer(ui::Pointer::Arrow);
    ui::dialogs().beep();
    const ui::Answer valasz = ui::dialogs().message(kerdes, QString::fromUtf8("FIGYELEM! Tábla végleges törlése! Minden adat elvész!"),
                                                    ui::Icon::Exclamation, ui::Buttons::YesNo);
    if (valasz == ui::Answer::Yes) {
        ui::dialogs().setPointer(ui::Pointer::Hourglass);
        engine::Recordset& rs = adatok.rs();
        int torolve = 0;
        // A row that another workstation holds stops the run there: the rows before it are
        // gone, the rest stay, and the user is told how far it got.
        ui::dbStep(
            [&] {
                rs.moveFirst();
                while (!rs.eof()) {
                    // torolve grows only after deleteCurrent returns, so a row that fails is not
                    // counted. For example, if the fourth of ten rows is locked, the message
                    // reports 3 deleted.
                    rs.deleteCurrent();
                    ++torolve;
                    rs.moveNext();
                }
                // Reached only when the walk ends without an error; a stopped run leaves the
                // command enabled so the rest can be tried again.
                menupont->setEnabled(false);
            },
            {.report = [&](const DbError&) {
                ui::dialogs().message(QString::fromUtf8("Egy sor nem törölhető (más felhasználó zárolta), a törlés megállt!\n"
                                                        "Törölt sorok: %1\nMegmaradt sorok: %2")
                                          .arg(torolve)
                                          .arg(rs.recordCount()),
                                      QString::fromUtf8("FIGYELEM! Adatzárolás (lock)!"), ui::Icon::Exclamation);
            }});
    }
    ui::dialogs().setPointer(ui::Pointer::Arrow);
}

void SzervizFormX::Keszletezes_Click()
{
    // Stocking every receipt line into an empty article table was never settled: the command
    // walks the lines and changes nothing.
    if (BevetData.recordCount() == 0 || KivetData.recordCount() != 0)
        return;
    // The hidden control is pointed at the article table, ordered by article number, and reloaded.
    // A failed reload, or any article row already there, ends the command.
    CikkData.setRecordSource(QString::fromUtf8("select * from Cikkszám order by cikkszám"));
    if (!CikkData.refresh() || CikkData.recordCount() > 0)
        return;
    ui::dbStep(
        [this] {
            // The loop body is empty, so the walk only moves through the rows. A database error on
            // the way is reported through BevetData.
            engine::Recordset& rs = BevetData.rs();
            for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            }
        },
        ui::reportedBy(BevetData));
}

void SzervizFormX::Kilepes_Click()
{
    // A save that the database refuses keeps the window open with what was typed.
    if (!ui::DataControl::closeAll({&CikkData, &BevetData, &KivetData}))
        return;
    SetQui(0);
    unload();
}
