/*
 * Shows the customer list read-only beside the chosen customer's issue lines and its
 * per-description turnover, both read from the KIVET table. A double-click takes the name from the
 * customer's card, binds that name into the lines query and the turnover query, sums the net
 * turnover over the lines and writes it into the bold label. A single click or a key move resets
 * that label to the bare caption. Each activation rewinds the customer list unless a print is
 * running, and the print command marks that flag for as long as it runs. Leaving first closes the
 * customer and registration sources, and the window stays open if either refuses.
 */
#include "CimzettOsszesitoForm.h"

#include "CimzettKonyv.h"
#include "DbStep.h"
#include "Dialogs.h"
#include "Format.h"
#include "Partnerek.h"

#include <QAction>
#include <QMenuBar>
#include <QScopedValueRollback>

using engine::DbError;
using engine::Value;
using ui::Icon;
using ui::Pointer;
using partners::felirat;
using ui::dialogs;

namespace {

// The customer's issue lines, and the quantities and purchase values per description; the
// customer's name goes in as a bound value. The purchase value is price times quantity, so that
// two lines of one article sum to what was bought, not to two unit prices.
// Lines of one name come in the order they were entered, whichever index finds them.
const QString Tetelek = QStringLiteral("select * from KIVET where VEVONEV = ? order by VEVONEV, rowid");
// The unfiltered turnover covers every customer at once, so the eladonév column shows only one of
// the names in each description group.
const QString MindenForgalom = QStringLiteral(
    "SELECT megnevezes, sum(MENNYISEG) AS készletben, sum(beszerzar * MENNYISEG) AS beszerzés, last(vevonev) as eladonév "
    "FROM kivet GROUP BY megnevezes ORDER BY megnevezes");
// Grouping also by vevonev adds no groups here, because the where clause leaves a single name.
const QString VevoForgalma = QStringLiteral(
    "SELECT megnevezes, sum(MENNYISEG) AS készletben, sum(beszerzar * MENNYISEG) AS beszerzés, last(vevonev) as eladonév "
    "FROM kivet where VEVONEV = ? GROUP BY megnevezes, vevonev ORDER BY megnevezes");

const QString NettoFelirat = QStringLiteral("Nettó forgalom mindösszesen:");

// A read the database refused: its own words, under the window's title for it.
const ui::Refusal AdatbazisHiba{.title = QStringLiteral("FIGYELEM! Adatbázis hiba!"), .icon = Icon::Exclamation};

} // namespace

// The quit flag routes the frame's close through Kilepes_Click, so closing the window takes the
// same save-then-unload path as "&Vissza".
CimzettOsszesitoForm::CimzettOsszesitoForm()
    : FormBase(QStringLiteral("CimzettOsszesitoForm"))
{
    setWindowTitle(QStringLiteral("Címzettek adatai - Palmorin - Velquarin"));
    setBorderStyle(ui::BorderStyle::FixedSingle);
    setStartPosition(ui::StartPosition::CenterScreen);
    useQuitFlag([this] { Kilepes_Click(); });

    Kilepes = menuBar()->addAction(QStringLiteral("&Vissza"));
    CimzettNyom = menuBar()->addAction(QStringLiteral("&Nyomtatás"));
    connect(Kilepes, &QAction::triggered, this, &CimzettOsszesitoForm::Kilepes_Click);
    connect(CimzettNyom, &QAction::triggered, this, &CimzettOsszesitoForm::CimzettNyom_Click);

    // Until the first double-click, the lines query is bound to the fixed name "***", so the grid
    // holds only lines stored under exactly that name.
    CegKivetAdodc.setRecordSource(Tetelek, {Value(QStringLiteral("***"))});
    KeszletAdodc.setRecordSource(MindenForgalom);
    // The lines are opened as a snapshot so that recordCount is known before the sum and the grid
    // walk them.
    CegKivetAdodc.setOpenMode(engine::OpenMode::Snapshot);
    // The turnover shows its first descriptions at once, through the description index, and
    // reads the others as they are scrolled to.
    KeszletAdodc.setOpenMode(engine::OpenMode::Streamed);
    // A refused read on any of the four sources shows the database's message under the shared
    // title instead of propagating.
    for (ui::DataControl* dc : {&Cimzett, &CegKivetAdodc, &KeszletAdodc, &Regisztralas})
        dc->onError = [](const DbError& e) { ui::showRefusal(e, AdatbazisHiba); };
    Regisztralas.setVisible(false);

    DBGrid1.setColumns(partners::racsOszlopok(partners::cimzettOszlopok(), true));
    DBGrid1.setFocusColour(true);
    DBGrid1.view()->setToolTip(QStringLiteral("Kétszer kattintson a sorra!"));
    std::vector<QString> tetelMezok;
    for (const char* f : {"MEGNEVEZES", "ARUKOD", "GKTIPUS", "MENNYISEG", "MENNY_EGYS", "NETTO", "AFA", "BRUTTO", "POLCSZAM", "ITJ",
                          "VEVONEV", "VEVOIRSZ", "VEVOSZEKH", "VEVOCIM", "VEVOADOSZ", "BESZERZAR", "AFABESZ", "KIDATUM", "ARRES",
                          "ENGEDMENY"})
        tetelMezok.push_back(QString::fromUtf8(f));
    DataGrid1.setColumns(partners::racsOszlopok(tetelMezok, true));
    connect(&DBGrid1, &ui::DataGrid::click, this, &CimzettOsszesitoForm::DBGrid1_Click);
    connect(&DBGrid1, &ui::DataGrid::dblClick, this, &CimzettOsszesitoForm::DBGrid1_DblClick);
    // Key presses in the customer grid also reset the amount label, so a total never stays beside
    // a customer reached with the keyboard.
    partners::billentyukre(DBGrid1.view(), [this] { DBGrid1_Click(); });

    Frame1 = new QGroupBox(QStringLiteral("Ügyfél forgalma"), client());
    // The frame is pushed behind its siblings so that the label and turnover grid placed over it
    // stay visible.
    Frame1->lower();
    DataGrid2 = new ui::DataGrid(this, KeszletAdodc);
    // The lines and the turnover are for viewing; only the customer list sorts by its heads.
    for (ui::DataGrid* g : {&DataGrid1, DataGrid2})
        g->setHeaderSort(false);

    keres = partners::keresoSav(this, QStringLiteral("<                  Keresés (cég)névre                   >"));
    connect(keres, &ui::Label::clicked, this, &CimzettOsszesitoForm::keres_Click);

    // The card only shows the current customer.
    for (ui::BoundText* t : {&Text2, &Text3, &Text4, &Text5, &Text6, &Text7, &Text8, &Text9, &Text10, &Text11, &Text12, &Text13,
                             &Text14, &Text15})
        partners::csakMutat(*t);
    partners::azonositoMezo(Text1);
    ui::setBackColor(&Text1, ui::vbColor(0x00FFFF));
    Label14.setFrameShape(QFrame::Panel);
    Label14.setFrameShadow(QFrame::Sunken);

    // The opening caption differs from NettoFelirat. The first click or double-click replaces it,
    // and it does not come back.
    Label12 = new ui::Label(this, QStringLiteral("Nettó forgalom (vásárlás) mindösszesen:"));
    QFont osszegBetu = Label12->font();
    osszegBetu.setBold(true);
    Label12->setFont(osszegBetu);

    layOut();
}

CimzettOsszesitoForm& CimzettOsszesitoForm::instance()
{
    return ui::Forms::get<CimzettOsszesitoForm>();
}

// The customer list and its card on the left; its purchases and turnover on the right.
void CimzettOsszesitoForm::layOut()
{
    // All positions and sizes below are in twips.
    setClientSizeTwips(19200, 10560);
    const int bal = 120, szeles = 9600;
    ui::place(keres, bal, 120, szeles, 330);
    ui::place(&DBGrid1, bal, 540, szeles, 4200);
    ui::place(&Cimzett, bal, 4800, szeles, 345);

    // The card: two columns of captions and boxes.
    struct Sor {
        const char* felirat;
        QWidget* doboz;
        int szelesseg;
    };
    const int felsoSor = 5340, sorKoz = 390;
    const Sor balOszlop[] = {
        {"Azonosító sorszám:", &Text1, 1000},  {"Címzett (cég) neve:", &Text2, 2600}, {"Postai irányítószám:", &Text3, 900},
        {"Székhely:", &Text4, 2600},           {"Cím:", &Text5, 2600},                {"Telefon:", &Text6, 1800},
        {"FAX:", &Text7, 1800},                {"Mobil:", &Text8, 1800},
    };
    const Sor jobbOszlop[] = {
        {"Adószám:", &Text9, 1800},         {"Banki számlaszám:", &Text10, 2880}, {"Kapcsolattartó neve:", &Text11, 2700},
        {"Ország jelzése:", &Label14, 900}, {nullptr, nullptr, 0},             {nullptr, nullptr, 0},
        {"Címe:", &Text14, 2700},           {"Vevő kódja:", &Text15, 1800},
    };
    // Left boxes start at 2040, right captions at 4800 and right boxes at 6840. The fourth row (i
    // = 3) sits at y = 5340 + 3 × 390 = 6510.
    const int balDoboz = bal + 1920, jobbFelirat = bal + 4680, jobbDoboz = jobbFelirat + 2040;
    for (int i = 0; i < 8; ++i) {
        const int y = felsoSor + i * sorKoz;
        felirat(this, QString::fromUtf8(balOszlop[i].felirat), bal, y + 45);
        ui::place(balOszlop[i].doboz, balDoboz, y, balOszlop[i].szelesseg, 330);
        // Right-column rows 4 and 5 are left empty here, because the billing caption and its two
        // boxes are placed there just below.
        if (jobbOszlop[i].doboz) {
            felirat(this, QString::fromUtf8(jobbOszlop[i].felirat), jobbFelirat, y + 45);
            ui::place(jobbOszlop[i].doboz, jobbDoboz, y, jobbOszlop[i].szelesseg, 330);
        }
    }
    // The billing address: one caption over its town and postal code.
    felirat(this, QStringLiteral("Számlázási cím székhelye, irányítószáma:"), jobbFelirat, felsoSor + 4 * sorKoz + 45);
    // The billing town and postal code share row 5, at y = 5340 + 5 × 390 = 7290.
    ui::place(&Text12, jobbFelirat, felsoSor + 5 * sorKoz, 3720, 330);
    ui::place(&Text13, jobbFelirat + 3840, felsoSor + 5 * sorKoz, 900, 330);

    auto* vonal = new QFrame(client());
    vonal->setFrameShape(QFrame::VLine);
    vonal->setFrameShadow(QFrame::Sunken);
    // The divider sits at 9840, between the left column's end at 9720 and the right column's start
    // at 10080.
    ui::place(vonal, 9840, 120, 90, 10320);

    const int jobb = 10080, jSzeles = 9000;
    ui::place(&DataGrid1, jobb, 120, jSzeles, 4680);
    ui::place(&CegKivetAdodc, jobb, 4800, jSzeles, 345);
    ui::place(Frame1, jobb, 5220, jSzeles, 5280);
    const int belso = jobb + 120, bSzeles = jSzeles - 240;
    ui::place(Label12, belso, 5520, bSzeles, 330);
    ui::place(DataGrid2, belso, 5940, bSzeles, 4020);
    ui::place(&KeszletAdodc, belso, 10020, bSzeles, 345);
}

// --- lifetime ----------------------------------------------------------------------------------

void CimzettOsszesitoForm::Form_Load()
{
    // A fresh load carries over no amount from an earlier customer.
    osszeg_ = 0;
    dialogs().setPointer(Pointer::Arrow);
}

void CimzettOsszesitoForm::Form_Activate()
{
    dialogs().setPointer(Pointer::Arrow);
    // The rewind is skipped while a print runs, because a closed print page activates the window
    // again and would move the list under the print.
    if (!nyomtatas_ && vanCimzett())
        ui::dbStep([this] { Cimzett.rs().moveFirst(); }, AdatbazisHiba);
}

bool CimzettOsszesitoForm::vanCimzett() const
{
    return Cimzett.hasRows();
}

// --- commands ----------------------------------------------------------------------------------

void CimzettOsszesitoForm::DBGrid1_Click()
{
    // Every click or key move drops the amount, leaving only the caption until the next
    // double-click.
    Label12->setText(NettoFelirat);
}

void CimzettOsszesitoForm::DBGrid1_DblClick()
{
    if (!vanCimzett())
        return;
    DBGrid1_Click();
    // The name comes from the card's name box, and the lines query and the turnover query share
    // it.
    const engine::Params nev{Value(Text2.text())};
    CegKivetAdodc.setRecordSource(Tetelek, nev);
    // If the refresh fails or there are no lines, no sum is made and the label keeps the bare
    // caption set just above. The turnover grid below is rebound either way.
    if (CegKivetAdodc.refresh() && CegKivetAdodc.recordCount() > 0) {
        DataGrid1.hide();
        // Zeroing first means a refused sum cannot leave the previous customer's amount in
        // osszeg_.
        osszeg_ = 0;
        const bool osszegezve = ui::dbStep([this] { osszeg_ = partners::nettoForgalom(CegKivetAdodc.rs()); }, AdatbazisHiba);
        // The grid is shown again whether the sum succeeded or was refused.
        DataGrid1.show();
        // The amount is written only when the whole walk succeeded.
        if (osszegezve)
            Label12->setText(NettoFelirat + QLatin1Char(' ') + ui::numberText(osszeg_));
    }
    KeszletAdodc.setRecordSource(VevoForgalma, nev);
    // The refresh's result is not checked here; a refusal is shown through the control's onError.
    KeszletAdodc.refresh();
}

void CimzettOsszesitoForm::keres_Click()
{
    if (!vanCimzett())
        return;
    // The search looks in CimNev, the same field the card's name box is bound to.
    partners::nevKereses(Cimzett, QStringLiteral("CimNev"), QStringLiteral("Kérem a cimaktározó nevét:"),
                         QStringLiteral("Keresés (cég)névre"),
                         QStringLiteral("Nincs ilyen cimaktározó! Keressen újra, vagy válasszon a listából!"), AdatbazisHiba);
}

void CimzettOsszesitoForm::Kilepes_Click()
{
    dialogs().setPointer(Pointer::Arrow);
    // A save that the database refuses keeps the window open with what was typed.
    if (!ui::DataControl::closeAll({&Cimzett, &Regisztralas}))
        return;
    // SetQui and unload run only after both sources have closed.
    SetQui(0);
    unload();
}

void CimzettOsszesitoForm::CimzettNyom_Click()
{
    // The rollback restores the previous flag on every exit from this method, including an
    // exception thrown by the print.
    const QScopedValueRollback<bool> nyomtatas(nyomtatas_, true);
    // Each printed row of the customer list is built by cimzettSor from the current record.
    partners::ListaNyomtatas(Cimzett, QStringLiteral("CÍMZETTEK-VÁSÁRLÓK"), partners::cimzettSor);
}
