#include "ArutulajOsszesitoForm.h"

#include "ArutulajOsszNyomFormX.h"
#include "DbStep.h"
#include "Dialogs.h"
#include "Format.h"
#include "Kepek.h"
#include "Module1.h"
#include "Partnerek.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>

using engine::DbError;
using engine::Value;
using ui::Buttons;
using ui::Icon;
using ui::Pointer;
using partners::felirat;
using ui::dialogs;

namespace {

// The summaries. Each of the two queries of a summary gives the same three columns, so that its
// grid always fits; the owner's name goes in as a bound value.
const QString OsszesBevet = QStringLiteral(
    "select sum(MENNYISEG) as Mennyiség, ELADONEV as Árutulajdonos, MEGNEVEZES as Megnevezés from BEVET "
    "group by ELADONEV, MEGNEVEZES order by ELADONEV, MEGNEVEZES");
const QString TulajdonosBevet = QStringLiteral(
    "select sum(MENNYISEG) as Mennyiség, ELADONEV as Árutulajdonos, MEGNEVEZES as Megnevezés from BEVET where ELADONEV = ? "
    "group by ELADONEV, MEGNEVEZES order by ELADONEV, MEGNEVEZES");
const QString OsszesKivet = QStringLiteral(
    "select sum(MENNYISEG) as Mennyiség, VEVONEV as Kiszállító, MEGNEVEZES as Megnevezés from KIVET "
    "group by VEVONEV, MEGNEVEZES order by VEVONEV, MEGNEVEZES");
const QString TulajdonosKivet = QStringLiteral(
    "select sum(MENNYISEG) as Mennyiség, VEVONEV as Kiszállító, MEGNEVEZES as Megnevezés from KIVET where VEVONEV = ? "
    "group by VEVONEV, MEGNEVEZES order by VEVONEV, MEGNEVEZES");
// What was received from a name under a description, less what was issued to the same name
// under the same description. The groups come in the order of the index on name and
// description, which also finds each group's issues, so that the first groups are shown without
// computing the others.
const QString KeszletAlap = QStringLiteral(
    "select sum(MENNYISEG) - (select iif(isnull(sum(KIVET.MENNYISEG)), 0, sum(KIVET.MENNYISEG)) from KIVET "
    "where KIVET.VEVONEV = BEVET.ELADONEV and KIVET.MEGNEVEZES = BEVET.MEGNEVEZES) as Mennyiség, ELADONEV, MEGNEVEZES from BEVET ");
const QString OsszesKeszlet = KeszletAlap + QStringLiteral("group by ELADONEV, MEGNEVEZES order by ELADONEV, MEGNEVEZES");
const QString TulajdonosKeszlet =
    KeszletAlap + QStringLiteral("where ELADONEV = ? group by ELADONEV, MEGNEVEZES order by ELADONEV, MEGNEVEZES");
// Lines of one name come in the order they were entered, whichever index finds them.
const QString Tetelek = QStringLiteral("select * from BEVET where ELADONEV = ? order by ELADONEV, rowid");

const QString NettoFelirat = QStringLiteral("Nettó forgalom mindösszesen:");

// A read the database refused: its own words, under the window's title for it.
const ui::Refusal AdatbazisHiba{.title = QStringLiteral("FIGYELEM! Adatbázis hiba!"), .icon = Icon::Exclamation};

} // namespace

ArutulajOsszesitoForm::ArutulajOsszesitoForm()
    : FormBase(QStringLiteral("ArutulajOsszesitoForm"))
{
    setWindowTitle(QStringLiteral("Palmorin - Beszállítók (eladók) összesített adatai"));
    setBorderStyle(ui::BorderStyle::FixedSingle);
    setControlBox(false);
    setStartPosition(ui::StartPosition::CenterScreen);

    mentkilep = menuBar()->addAction(QStringLiteral("&Vissza"));
    QMenu* Nyom = menuBar()->addMenu(QStringLiteral("&Nyomtatás"));
    CimzettNyom = Nyom->addAction(QStringLiteral("Árumozgás, készlet"));
    CimzettRejt = menuBar()->addAction(QStringLiteral("&Rejtés"));
    connect(mentkilep, &QAction::triggered, this, &ArutulajOsszesitoForm::mentkilep_Click);
    connect(CimzettNyom, &QAction::triggered, this, &ArutulajOsszesitoForm::CimzettNyom_Click);
    connect(CimzettRejt, &QAction::triggered, this, &ArutulajOsszesitoForm::CimzettRejt_Click);

    CegKivetAdodc.setRecordSource(Tetelek, {Value(QStringLiteral("***"))});
    BevetAdodc.setRecordSource(OsszesBevet);
    KivetAdodc.setRecordSource(OsszesKivet);
    KeszletAdodc.setRecordSource(OsszesKeszlet);
    CegKivetAdodc.setOpenMode(engine::OpenMode::Snapshot);
    // The summaries show their first groups at once and read the others as they are scrolled to.
    for (ui::DataControl* dc : {&BevetAdodc, &KivetAdodc, &KeszletAdodc})
        dc->setOpenMode(engine::OpenMode::Streamed);
    for (ui::DataControl* dc : {&Cimzett, &CegKivetAdodc, &BevetAdodc, &KivetAdodc, &KeszletAdodc, &Regisztralas})
        dc->onError = [](const DbError& e) { ui::showRefusal(e, AdatbazisHiba); };
    Regisztralas.setVisible(false);

    Frame1 = new QGroupBox(QStringLiteral("Beszállító áruinak készlete"), client());
    ui::setForeColor(Frame1, ui::vbColor(0x404080));
    Frame1->lower();
    DataGrid2 = new ui::DataGrid(this, BevetAdodc, QStringLiteral("Összesített beszállítások"));
    DataGrid3 = new ui::DataGrid(this, KivetAdodc, QStringLiteral("Összesített kiszállítások"));
    DataGrid4 = new ui::DataGrid(this, KeszletAdodc, QStringLiteral("Árutulajdonosonkénti készlet"));

    DBGrid1.setColumns(partners::racsOszlopok(partners::beszallitoOszlopok(), true));
    DBGrid1.setFocusColour(true);
    DBGrid1.view()->setToolTip(QStringLiteral("Kétszer kattintson a sorra!"));
    std::vector<QString> tetelMezok;
    for (const char* f : {"MEGNEVEZES", "ARUKOD", "GKTIPUS", "MENNYISEG", "MENNY_EGYS", "NETTO", "AFA", "BRUTTO", "POLCSZAM", "ITJ",
                          "ELADONEV", "ELADOIRSZ", "ELADOSZEKH", "ELADOCIM", "ELADOADOSZ", "BESZERZAR", "OSSZBESZER", "AFABESZ",
                          "BEDATUM", "RECORDID", "RAKTARISZAM", "ELADOEUADOSZAM", "SZAMLASZAM", "EVSZAM", "PENZNEM",
                          "ELADOORSZAG", "BANKSZAMLASZAM"})
        tetelMezok.push_back(QString::fromUtf8(f));
    DataGrid1.setColumns(partners::racsOszlopok(tetelMezok, true));
    // The lines and the summaries are for viewing; only the owner list sorts by its heads.
    for (ui::DataGrid* g : {&DataGrid1, DataGrid2, DataGrid3, DataGrid4})
        g->setHeaderSort(false);
    connect(&DBGrid1, &ui::DataGrid::click, this, &ArutulajOsszesitoForm::DBGrid1_Click);
    connect(&DBGrid1, &ui::DataGrid::dblClick, this, &ArutulajOsszesitoForm::DBGrid1_DblClick);
    partners::billentyukre(DBGrid1.view(), [this] { DBGrid1_Click(); });

    keres = partners::keresoSav(this, QStringLiteral("<                  Keresés (cég)névre                   >"));
    connect(keres, &ui::Label::clicked, this, &ArutulajOsszesitoForm::keres_Click);

    partners::azonositoMezo(Text1);
    partners::csakMutat(Text2);
    Text2.setMaxLength(50);

    Label12 = new ui::Label(this, NettoFelirat);
    QFont osszegBetu = Label12->font();
    osszegBetu.setBold(true);
    Label12->setFont(osszegBetu);
    Command1 = new QPushButton(QStringLiteral("Minden adatra készlet"), client());
    Command2 = new QPushButton(QStringLiteral("Kijelölt adatra készlet"), client());
    connect(Command1, &QPushButton::clicked, this, &ArutulajOsszesitoForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &ArutulajOsszesitoForm::Command2_Click);

    layOut();
    ui::hatterKep(client(), ui::arutulajHatter(client()->size()));
    ui::kepFelett(Command1, ui::kep(ui::Kep::KeszletMind, 22));
    ui::kepFelett(Command2, ui::kep(ui::Kep::KeszletEgy, 22));
}

ArutulajOsszesitoForm& ArutulajOsszesitoForm::instance()
{
    return ui::Forms::get<ArutulajOsszesitoForm>();
}

// The owner and its receipt lines on the left; the frame of the three summaries on the right.
void ArutulajOsszesitoForm::layOut()
{
    setClientSizeTwips(19200, 10800);
    const int bal = 120, szeles = 9000;
    ui::place(keres, bal, 120, szeles, 330);
    ui::place(&DBGrid1, bal, 540, szeles, 3300);
    ui::place(&Cimzett, bal, 3900, szeles, 345);
    felirat(this, QStringLiteral("Azonosító sorszám:"), bal, 4380);
    ui::place(&Text1, bal + 1800, 4335, 1200, 330);
    felirat(this, QStringLiteral("Beszállító-árutulajdonos:"), bal + 3240, 4380);
    ui::place(&Text2, bal + 5760, 4335, szeles - 5760, 330);
    ui::place(&DataGrid1, bal, 4800, szeles, 5400);
    ui::place(&CegKivetAdodc, bal, 10260, szeles, 345);

    auto* vonal = new QFrame(client());
    vonal->setFrameShape(QFrame::VLine);
    vonal->setFrameShadow(QFrame::Sunken);
    ui::place(vonal, 9240, 120, 90, 10500);

    const int jobb = 9480, jSzeles = 9600;
    ui::place(Frame1, jobb, 60, jSzeles, 10680);
    const int belso = jobb + 120, bSzeles = jSzeles - 240;
    ui::place(Label12, belso, 360, bSzeles, 330);
    ui::place(DataGrid2, belso, 780, bSzeles, 2520);
    ui::place(&BevetAdodc, belso, 3330, bSzeles, 345);
    ui::place(DataGrid3, belso, 3780, bSzeles, 2520);
    ui::place(&KivetAdodc, belso, 6330, bSzeles, 345);
    ui::place(DataGrid4, belso, 6780, bSzeles, 2520);
    ui::place(&KeszletAdodc, belso, 9330, bSzeles, 345);
    ui::place(Command1, belso, 9780, bSzeles / 2 - 60, 840);
    ui::place(Command2, belso + bSzeles / 2 + 60, 9780, bSzeles / 2 - 60, 840);
}

// --- lifetime ----------------------------------------------------------------------------------

void ArutulajOsszesitoForm::Form_Load()
{
    osszeg_ = 0;
    betoltottTulajdonos_.reset();
    dialogs().setPointer(Pointer::Arrow);
}

void ArutulajOsszesitoForm::Form_Activate()
{
    dialogs().setPointer(Pointer::Arrow);
    if (vanTulajdonos()) {
        dialogs().setPointer(Pointer::Hourglass);
        ui::dbStep([this] { Cimzett.rs().moveFirst(); }, AdatbazisHiba);
        dialogs().setPointer(Pointer::Arrow);
    } else {
        dialogs().beep();
        dialogs().message(QStringLiteral("Nincs felvéve beraktározó-árutulajdonos!"), {}, Icon::None, Buttons::OK);
    }
}

// --- helpers -----------------------------------------------------------------------------------

bool ArutulajOsszesitoForm::vanTulajdonos() const
{
    return Cimzett.hasRows();
}

// --- commands ----------------------------------------------------------------------------------

void ArutulajOsszesitoForm::DBGrid1_Click()
{
    Label12->setText(NettoFelirat);
}

void ArutulajOsszesitoForm::DBGrid1_DblClick()
{
    if (!vanTulajdonos())
        return;
    DBGrid1_Click();
    CegKivetAdodc.setRecordSource(Tetelek, {Value(Text2.text())});
    if (!CegKivetAdodc.refresh())
        return;
    betoltottTulajdonos_ = Cimzett.rs().hasCurrent() ? std::optional(partners::beszallitoSor(Cimzett.rs())) : std::nullopt;
    if (CegKivetAdodc.recordCount() == 0)
        return;
    // The turnover: net unit price times quantity over the owner's lines, a Null counting 0.
    DataGrid1.hide();
    osszeg_ = 0;
    const bool osszegezve = ui::dbStep([this] { osszeg_ = partners::nettoForgalom(CegKivetAdodc.rs()); }, AdatbazisHiba);
    DataGrid1.show();
    if (!osszegezve)
        return;
    Label12->setText(NettoFelirat + QLatin1Char(' ') + ui::numberText(osszeg_));
}

void ArutulajOsszesitoForm::keres_Click()
{
    if (!vanTulajdonos()) {
        dialogs().setPointer(Pointer::Arrow);
        return;
    }
    partners::nevKereses(Cimzett, QStringLiteral("BerNev"), QStringLiteral("Kérem a cimaktározó nevét:"),
                         QStringLiteral("Keresés (cég)névre"),
                         QStringLiteral("Nincs ilyen beraktározó-árutulajdonos! Keressen újra, vagy válasszon a listából!"),
                         AdatbazisHiba);
}

void ArutulajOsszesitoForm::osszesitesek(bool kijelolt)
{
    dialogs().setPointer(Pointer::Hourglass);
    const engine::Params nev = kijelolt ? engine::Params{Value(Text2.text())} : engine::Params{};
    BevetAdodc.setRecordSource(kijelolt ? TulajdonosBevet : OsszesBevet, nev);
    KivetAdodc.setRecordSource(kijelolt ? TulajdonosKivet : OsszesKivet, nev);
    KeszletAdodc.setRecordSource(kijelolt ? TulajdonosKeszlet : OsszesKeszlet, nev);
    for (ui::DataControl* dc : {&BevetAdodc, &KivetAdodc, &KeszletAdodc})
        dc->refresh();
    dialogs().setPointer(Pointer::Arrow);
}

void ArutulajOsszesitoForm::Command1_Click()
{
    osszesitesek(false);
}

void ArutulajOsszesitoForm::Command2_Click()
{
    osszesitesek(true);
}

void ArutulajOsszesitoForm::mentkilep_Click()
{
    dialogs().setPointer(Pointer::Arrow);
    // A save that the database refuses keeps the window open with what was typed.
    if (!ui::DataControl::closeAll({&Cimzett, &Regisztralas}))
        return;
    unload();
}

void ArutulajOsszesitoForm::CimzettRejt_Click()
{
    showMinimized();
}

// --- the movement sheet ------------------------------------------------------------------------

partners::ListaSor ArutulajOsszesitoForm::tetelSor(const engine::Recordset& rs)
{
    const auto szoveg = [&rs](const char* mezo) { return Funcs::NullSzovegText(rs.value(QString::fromUtf8(mezo))); };
    const auto szam = [&rs](const char* mezo) {
        return Funcs::NullSzovegText(Module1::NullSzam(rs.value(QString::fromUtf8(mezo))));
    };
    // A line without a receipt date prints no date: today's would be a false one.
    return {szoveg("MEGNEVEZES"), szam("MENNYISEG"), szoveg("MENNY_EGYS"), szam("BESZERZAR"), szoveg("PENZNEM"),
            szoveg("BEDATUM") + QLatin1Char('/') + szoveg("SZAMLASZAM")};
}

void ArutulajOsszesitoForm::CimzettNyom_Click()
{
    dialogs().setPointer(Pointer::Hourglass);
    partners::ListaLapok lapok(ArutulajOsszNyomFormX::instance(), QStringLiteral("ÁRUTULAJDONOS-BESZÁLLÍTÓ"));
    if (!vanTulajdonos()) {
        partners::NincsNyomtatando();
        lapok.zaras();
        return;
    }
    // The sheet is the owner's whose lines the grid holds; before any is loaded, the selected
    // owner's. The owner's row comes first, then the lines.
    partners::ListaSor tulajdonos;
    const bool vanTetel = CegKivetAdodc.isOpen() && CegKivetAdodc.recordCount() > 0;
    double osszesen = 0;
    if (!ui::dbStep(
            [&] {
                tulajdonos = betoltottTulajdonos_ ? *betoltottTulajdonos_ : partners::beszallitoSor(Cimzett.rs());
                if (vanTetel)
                    osszesen = partners::nettoForgalom(CegKivetAdodc.rs());   // leaves the lines on their first
            },
            AdatbazisHiba))
        return;
    // The lines are a snapshot: their count, and so the last page, is known before the run.
    const int sorok = 1 + (vanTetel ? CegKivetAdodc.recordCount() : 0);
    const int utolsoLap = sorok / ListaNyomLayout::Sorok + 1;
    bool tulajdonosKint = false;
    ui::PagedPrint run = lapok.futas();
    run.startPage = [&](int lapszam) {
        lapok.ListaNyomTorol(lapszam);
        if (vanTetel && lapszam == utolsoLap)
            lapok.lap().setLabel(ListaNyomLayout::Kiadva, partners::ListaLapok::kiadva()
                                                               + QStringLiteral("   Összesen nettó beszerzés: ")
                                                               + ui::numberText(osszesen) + QStringLiteral(" .-"));
    };
    run.atEnd = [&] { return tulajdonosKint && (!vanTetel || CegKivetAdodc.rs().eof()); };
    run.fillRow = [&](int sor) { lapok.ListaNyomKitolt(sor, tulajdonosKint ? tetelSor(CegKivetAdodc.rs()) : tulajdonos); };
    run.nextRow = [&] {
        if (tulajdonosKint)
            CegKivetAdodc.rs().moveNext();
        tulajdonosKint = true;
    };
    run.afterLast = [&] {
        lapok.zaras();
        // The item grid comes back to the owner's first line, the owner list to its last owner.
        if (vanTetel)
            CegKivetAdodc.rs().moveFirst();
        engine::Recordset& tulajdonosok = Cimzett.rs();
        if (tulajdonosok.recordCount() > 0 && tulajdonosok.eof())
            tulajdonosok.moveLast();
    };
    run.onRefusal = [](const DbError& e) { ui::showRefusal(e, AdatbazisHiba); };
    run.run();
}
