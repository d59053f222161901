#include "KivetFormX.h"

#include "Ablakok.h"
#include "BizNyomParancs.h"
#include "DbStep.h"
#include "Dialogs.h"
#include "DocumentBook.h"
#include "Format.h"
#include "IssueBook.h"
#include "KivBizNyomFormX.h"
#include "Module1.h"
#include "MozgasLepesek.h"
#include "Naplo.h"
#include "Oszlopok.h"
#include "Schema.h"
#include "TypeAhead.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTimer>

using engine::DbError;
using engine::Value;
using ui::Answer;
using ui::Buttons;
using ui::Icon;
using ui::dialogs;

namespace {

QString szoveg(const Value& v)
{
    return Funcs::NullSzovegText(v);
}

// Whether the article master has any row: the first row tells, no count of the table.
bool vanCikktorzs()
{
    return engine::Database::open(data::BetarolMdb)->scalar(QStringLiteral("select exists (select 1 from [Cikkszám])")).asInt() != 0;
}

// A number as the window writes it into a box or a label: no fixed decimals, decimal comma.
QString szam(double d)
{
    return ui::numberText(d);
}

ui::Label* felirat(QWidget* form, const QString& text, int left, int top, bool kiemelt = false)
{
    auto* l = new ui::Label(form, text);
    l->move(ui::tw(left), ui::tw(top));
    if (kiemelt) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    l->setAutoSize(true);
    return l;
}

const QColor zold = ui::vbColor(0x00FF00);
const QColor feher = ui::vbColor(0xFFFFFF);

} // namespace

KivetFormX::KivetFormX()
    : FormBase(QStringLiteral("KivetFormX"))
{
    setWindowTitle(QStringLiteral("Raktári kivét - Palmorin - Velquarin"));
    setStartPosition(ui::StartPosition::CenterScreen);
    ui::setBackColor(this, ui::vbColor(0xE0E0E0));

    QMenu* torzsek = menuBar()->addMenu(QStringLiteral("&Törzsek"));
    torzsek->setObjectName(QStringLiteral("Torzsek"));
    VevoTorzs = torzsek->addAction(QStringLiteral("Vevők (címzettek)"));
    KivetTorol = menuBar()->addAction(QStringLiteral("&Tétel törlése"));
    BizNyom = menuBar()->addAction(QStringLiteral("&Bizonylat nyomtatása"));
    Kilepes = menuBar()->addAction(QStringLiteral("&Vissza"));
    connect(VevoTorzs, &QAction::triggered, this, &KivetFormX::VevoTorzs_Click);
    connect(KivetTorol, &QAction::triggered, this, &KivetFormX::KivetTorol_Click);
    connect(BizNyom, &QAction::triggered, this, &KivetFormX::BizNyom_Click);
    connect(Kilepes, &QAction::triggered, this, &KivetFormX::Kilepes_Click);

    Command2 = new QPushButton(QStringLiteral("Mégse - Nincs kivét"), client());
    Command1 = new QPushButton(QStringLiteral("OK - Kivét készletezéssel"), client());
    QFont felkover = Command2->font();
    felkover.setBold(true);
    Command2->setFont(felkover);
    felkover.setUnderline(true);
    Command1->setFont(felkover);
    for (QPushButton* b : {Command1, Command2})
        ui::setBackColor(b, feher);
    connect(Command1, &QPushButton::clicked, this, &KivetFormX::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &KivetFormX::Command2_Click);

    layOut();

    // --- grids --------------------------------------------------------------------------------
    std::vector<ui::GridColumn> kivetOszlopok = issues::tablaOszlopai(data::VixraktKmx, QStringLiteral("KIVET"), 32, false);
    if (kivetOszlopok.size() > 2)
        kivetOszlopok[2].caption = QStringLiteral("TIPUS");
    DBGrid1.setColumns(kivetOszlopok);
    std::vector<ui::GridColumn> vevoOszlopok;
    for (const char* f : {"CimNev", "CimIrszam", "CimSzekhely", "CimCim", "CimTelefon", "CimFax", "CimMobil", "CimAdoszam",
                          "CimSzamlaszam", "recordID", "Kapcsolattartó", "CimOrszag", "SzamlazasSzekhelye", "SzamlazasIrszama",
                          "SzamlazasCime", "VevoKodja", "JOVEDEKENG", "ETK_SZAM"})
        vevoOszlopok.push_back({QString::fromUtf8(f), {}, 0, false});
    DBGrid2.setColumns(vevoOszlopok);
    // The grids are for looking and picking; the lines are changed through the boxes only, so
    // that the stocked-state lock cannot be passed by in a grid cell.
    for (ui::DataGrid* g : {&DBGrid1, &DBGrid2, &DBGrid3})
        g->setHeaderSort(false);
    connect(&DBGrid1, &ui::DataGrid::click, this, &KivetFormX::DBGrid1_Click);
    connect(&DBGrid1, &ui::DataGrid::dblClick, this, &KivetFormX::DBGrid1_Click);
    connect(&DBGrid2, &ui::DataGrid::dblClick, this, &KivetFormX::DBGrid2_DblClick);
    connect(&DBGrid3, &ui::DataGrid::click, this, &KivetFormX::DBGrid3_Click);
    connect(&DBGrid3, &ui::DataGrid::dblClick, this, &KivetFormX::DBGrid3_Click);
    KivetData.setToolTip(QStringLiteral("Mozgás a táblában - Kivétek"));
    VevoData.setToolTip(QStringLiteral("Mozgás a táblában - Vevők (címzettek)"));
    CikkBeepulData.setToolTip(QStringLiteral("Beépülő anyagok"));
    for (ui::DataControl* dc : {&KivetData, &VevoData, &CikkBeepulData})
        dc->onError = [this](const DbError& e) { adatbazisHiba(e); };
    BizData.setVisible(false);
    RegisztData.setVisible(false);
    // The component list's caption leads with blanks; at the right end of its narrow bar the words
    // stay whole.
    if (auto* felirat = CikkBeepulData.findChild<QLabel*>())
        felirat->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // --- entry boxes ----------------------------------------------------------------------------
    struct Doboz {
        ui::TextBox* box;
        int maxHossz;
        ui::KeyFilter szuro;
        bool engedelyezett;
        bool kijelol;   // the whole text selected on getting the focus
    };
    const Doboz dobozok[] = {
        {&Text1, 100, {}, false, false},
        {&Text2, 0, ui::KeyFilter::decimal(), true, false},
        {&Text3, 5, {}, false, false},
        {&Text4, 0, ui::KeyFilter::decimalMinus(), true, true},
        {&Text5, 2, ui::KeyFilter::decimal(), true, true},
        {&Text6, 2, ui::KeyFilter::decimal(), true, true},
        {&Text7, 8, {}, false, false},
        {&Text8, 20, {}, false, false},
        {&Text9, 20, {}, false, false},
        {&Text10, 20, {}, false, false},
        {&Text11, 10, ui::KeyFilter::digits(), false, false},
        {&Text13, 60, {}, true, false},
        {&Text14, 4, {}, true, false},
        {&Text15, 30, {}, true, false},
        {&Text16, 30, {}, true, false},
        {&Text17, 25, ui::KeyFilter::digits(), true, false},
        {&Text20, 50, {}, true, false},
        {&Text21, 1, ui::KeyFilter::yesNo(), true, false},
    };
    for (const Doboz& d : dobozok) {
        ui::TextBox* box = d.box;
        if (d.maxHossz > 0)
            box->setMaxLength(d.maxHossz);
        box->setKeyFilter(d.szuro);
        box->setFocusColour(true);
        box->setEnabled(d.engedelyezett);
        if (d.kijelol)
            connect(box, &ui::TextBox::gotFocus, this, [box] {
                box->selectAll();
                // A click that brought the focus places the cursor after this; select again then.
                QTimer::singleShot(0, box, [box] {
                    if (box->hasFocus())
                        box->selectAll();
                });
            });
    }
    // The invoiced flag holds "I", "N" or nothing: what was typed is upper-cased on leaving.
    connect(&Text21, &ui::TextBox::lostFocus, this, [this] { Text21.setText(Text21.text().toUpper()); });

    // --- quick searches -------------------------------------------------------------------------
    for (ui::TextBox* box : {&Text12, &Text18, &Text19})
        ui::setBackColor(box, ui::vbColor(0xFFFF00));
    Text18.setToolTip(QStringLiteral("Megnevezés gyorskereső"));
    Text19.setToolTip(QStringLiteral("Cikkszám gyorskereső"));
    connect(&Text12, &ui::TextBox::changed, this, &KivetFormX::Text12_Change);
    connect(&Text18, &ui::TextBox::changed, this, &KivetFormX::Text18_Change);
    connect(&Text19, &ui::TextBox::changed, this, &KivetFormX::Text19_Change);

    // --- check boxes and labels -------------------------------------------------------------------
    ui::setBackColor(&Check1, ui::vbColor(0xC0FFFF));
    // The bound flags are shown, never ticked by hand.
    for (QCheckBox* c : {static_cast<QCheckBox*>(&Check2), static_cast<QCheckBox*>(&Check3), static_cast<QCheckBox*>(&Check4)})
        c->setEnabled(false);
    connect(&Check2, &QCheckBox::toggled, this, &KivetFormX::Check2_Click);

    QFont banner(QStringLiteral("Arial"));
    banner.setPointSizeF(21.75);
    banner.setBold(true);
    banner.setUnderline(true);
    Label18.setFont(banner);
    ui::setBackColor(&Label18, ui::vbColor(0x00FFFF));
    Label18.setAlignment(Qt::AlignCenter);
    Label18.setVisible(false);
    for (ui::Label* l : {static_cast<ui::Label*>(&Label20), static_cast<ui::Label*>(&Label23),
                         static_cast<ui::Label*>(&Label22), static_cast<ui::Label*>(&Label24)}) {
        ui::setBackColor(l, Qt::white);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
    }
    Label22.setText(QStringLiteral("-"));
    Label24.setText(QStringLiteral("-"));
    Label22.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label24.setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    useQuitFlag([this] { Kilepes_Click(); });
}

KivetFormX& KivetFormX::instance()
{
    return ui::Forms::get<KivetFormX>();
}

// The window in one place: the line's article at the top left, the frame "Kivétel" below it
// with the line's figures, its customer and the customer and component grids, the issue lines
// on the right, the two buttons along the bottom edge.
void KivetFormX::layOut()
{
    setClientSizeTwips(15000, 10080);

    felirat(this, QStringLiteral("Megnevezés:"), 120, 165);
    ui::place(&Text1, 3000, 120, 4920, 330);
    felirat(this, QStringLiteral("Kivétel és mértékegysége:"), 120, 570, true);
    ui::place(&Text2, 3000, 525, 1200, 330);
    ui::place(&Text3, 4260, 525, 780, 330);
    ui::place(&Label2, 5220, 525, 2700, 330);
    Label2.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    felirat(this, QStringLiteral("Cikkszám:"), 120, 975);
    ui::place(&Label20, 3000, 930, 2040, 330);
    ui::place(&Check1, 5220, 930, 2700, 330);
    ui::place(&Check3, 5220, 1320, 2700, 330);
    ui::place(&Label18, 120, 1320, 4920, 450);

    Frame1 = new QGroupBox(QStringLiteral("Kivétel"), client());
    QFont keretBetu = Frame1->font();
    keretBetu.setBold(true);
    Frame1->setFont(keretBetu);
    ui::setForeColor(Frame1, ui::vbColor(0x008000));
    ui::place(Frame1, 60, 1800, 7860, 7680);
    Frame1->lower();

    const int x0 = 180, doboz = 2580;
    auto sor = [](int i) { return 2100 + i * 375; };
    auto kozep = [&](int i) { return sor(i) + 45; };
    felirat(this, QStringLiteral("Nettó eladási ára:"), x0, kozep(0));
    ui::place(&Text4, doboz, sor(0), 1380, 330);
    felirat(this, QStringLiteral("ÁFA %:"), 4080, kozep(0));
    ui::place(&Text5, 4800, sor(0), 480, 330);
    felirat(this, QStringLiteral("Engedmény %:"), 5400, kozep(0));
    ui::place(&Text6, 6900, sor(0), 480, 330);
    ui::place(&Label15, x0, sor(1), 5000, 330);
    ui::place(&Check4, 6720, sor(1), 1100, 330);
    felirat(this, QStringLiteral("Árukód:"), x0, kozep(2));
    ui::place(&Text7, doboz, sor(2), 1380, 330);
    felirat(this, QStringLiteral("VTSZ:"), 4080, kozep(2));
    ui::place(&Text11, 4800, sor(2), 1680, 330);
    felirat(this, QStringLiteral("Tárhelyek 1, 2, 3:"), x0, kozep(3));
    ui::place(&Text8, doboz, sor(3), 1680, 330);
    ui::place(&Text9, 4320, sor(3), 1680, 330);
    ui::place(&Text10, 6060, sor(3), 1680, 330);
    felirat(this, QStringLiteral("Dátum:"), x0, kozep(4));
    ui::place(&DTPicker1, doboz, sor(4), 1680, 330);
    felirat(this, QStringLiteral("Számlázva I/N:"), 4380, kozep(4));
    ui::place(&Text21, 5760, sor(4), 360, 330);
    ui::place(&Check2, 6300, sor(4), 1500, 330);
    felirat(this, QStringLiteral("Kiadási bizonylat száma:"), x0, kozep(5));
    ui::place(&Label24, doboz, sor(5), 1380, 330);
    felirat(this, QStringLiteral("Típus:"), 4080, kozep(5));
    ui::place(&Text20, 4800, sor(5), 2940, 330);
    felirat(this, QStringLiteral("Vevő neve:"), x0, kozep(6));
    ui::place(&Text13, doboz, sor(6), 5160, 330);
    felirat(this, QStringLiteral("Irányítószám, székhely:"), x0, kozep(7));
    ui::place(&Text14, doboz, sor(7), 720, 330);
    ui::place(&Text15, 3360, sor(7), 4380, 330);
    felirat(this, QStringLiteral("Cím:"), x0, kozep(8));
    ui::place(&Text16, doboz, sor(8), 2580, 330);
    felirat(this, QStringLiteral("Adószám:"), 5280, kozep(8));
    ui::place(&Text17, 6300, sor(8), 1440, 330);

    // The customers with their quick search, then the components of the line's article.
    ui::place(&Text12, x0, 5550, 2400, 330);
    ui::place(&DBGrid2, x0, 5910, 7560, 1380);
    ui::place(&VevoData, x0, 7290, 7560, 345);
    felirat(this, QStringLiteral("A beépülő cikkszám készlete:"), x0, 7740);
    ui::place(&Label22, 3000, 7695, 1380, 330);
    ui::place(&DBGrid3, x0, 8055, 7560, 1035);
    ui::place(&CikkBeepulData, x0, 9090, 7560, 345);

    ui::place(Command2, 60, 9570, 3300, 450);
    ui::place(Command1, 4620, 9570, 3300, 450);

    // The issue lines with the line's second article number and the two quick searches.
    felirat(this, QStringLiteral("Cikkszám:"), 8100, 165);
    ui::place(&Label23, 9120, 120, 3000, 330);
    ui::place(&Text18, 8100, 525, 3900, 330);
    ui::place(&Text19, 12060, 525, 2880, 330);
    ui::place(&DBGrid1, 8100, 930, 6840, 8640);
    ui::place(&KivetData, 8100, 9570, 6840, 345);
    ui::place(&BizData, 60, 10000, 60, 60);
    ui::place(&RegisztData, 60, 10000, 60, 60);
}

// --- lifetime ----------------------------------------------------------------------------------

void KivetFormX::Form_Load()
{
    ujSor_ = 0;
}

void KivetFormX::Form_Activate()
{
    dialogs().setPointer(ui::Pointer::Hourglass);
    if (!VevoData.hasRows()) {
        uzenetElott();
        dialogs().message(QStringLiteral("Nincs vevő a törzsben! Az adat kötelező a kivéthez!"),
                          QStringLiteral("FIGYELEM! Hiányos adat a raktári kivéthez!"), Icon::Critical);
    }
    const bool ujAdat = Module1::UjAdatMod == 1;
    // On the hand-off the window appends its line even to an empty table.
    if (!ujAdat && !vanSor()) {
        uzenetElott();
        dialogs().message(QStringLiteral("Nincs kivét adat!"), QStringLiteral("FIGYELEM!"), Icon::Information);
        Kilepes_Click();
        return;
    }
    if (ujAdat) {
        // One line per hand-off: coming back from a page or the customer master appends nothing.
        if (ujSor_ == 0) {
            Check1.setChecked(Module1::AnyagnormasAlap != 0);
            if (ujSor()) {
                Label18.setVisible(true);
                Command2->setEnabled(true);
            }
        }
    } else {
        Label18.setVisible(false);
        Command1->setEnabled(false);
        uzenetElott();
        dialogs().message(QStringLiteral("Kivétek megtekintése funkció!"), QStringLiteral("FIGYELEM! Csak adatjavítás lehetséges!"),
                          Icon::Information);
    }
    BeepuloFrissit();
    Label2.setText(QStringLiteral("Készlet: ") + szam(Module1::KivetKeszlet));
    if (!Module1::UtolsoVevo.isEmpty() && VevoData.isOpen()) {
        ui::dbStep(
            [this] {
                if (!VevoData.rs().findFirst(
                        {{QStringLiteral("CimNev"), engine::Compare::Equal, Value(Module1::UtolsoVevo)}})) {
                    dialogs().beep();
                    dialogs().setPointer(ui::Pointer::Arrow);
                    dialogs().message(QStringLiteral("Nincs ilyen vevő"), QStringLiteral("FIGYELEM!"), Icon::Exclamation);
                    if (VevoData.hasRows())
                        VevoData.rs().moveFirst();
                }
            },
            receipts::mozgasHiba());
    }
    dialogs().setPointer(ui::Pointer::Arrow);
}

// --- helpers -----------------------------------------------------------------------------------

void KivetFormX::uzenetElott()
{
    dialogs().setPointer(ui::Pointer::Arrow);
    dialogs().beep();
}

void KivetFormX::adatbazisHiba(const DbError& e)
{
    ui::showRefusal(e, receipts::mozgasHiba());
}

bool KivetFormX::vanSor() const
{
    return KivetData.hasRows();
}

qint64 KivetFormX::aktualisSor() const
{
    return KivetData.rs().bookmark().rowid;
}

// The hand-off's line: the handed-over article, quantity 0, dated today, not invoiced; saved at
// once and made current.
bool KivetFormX::ujSor()
{
    return ui::dbStep(
        [this] {
            KivetData.addNew();
            Text2.setText(QStringLiteral("0"));
            DTPicker1.setDate(QDate::currentDate());
            DTPicker1.setDataChanged(true);
            Text1.setText(Module1::KivetMegnevezes);
            Label20.setText(Module1::KivetCikkszam);
            Text4.setText(szam(Module1::KivetNetto));
            Text5.setText(szam(Module1::KivetAfa));
            Text7.setText(Module1::KivetArukod);
            Text11.setText(Module1::AlapVtsz);
            Text21.setText(QStringLiteral("N"));
            KivetData.update();
            const engine::Bookmark uj = KivetData.rs().lastModified();
            KivetData.rs().setBookmark(uj);
            ujSor_ = uj.rowid;
        },
        receipts::mozgasHiba([this] { KivetData.cancelUpdate(); }));
}

// The components of the line's article, by its material norm.
void KivetFormX::BeepuloFrissit()
{
    bool vanCikk = false;
    if (!ui::dbStep([&] { vanCikk = vanCikktorzs(); },
                    receipts::mozgasHiba())
        || !vanCikk)
        return;
    CikkBeepulData.setRecordSource(issues::componentSource(), {Value(Label20.text())});
    CikkBeepulData.refresh();
    DBGrid3.refreshGrid();
    if (CikkBeepulData.recordCount() > 0) {
        ui::dbStep(
            [this] {
                CikkBeepulData.rs().moveLast();
                CikkBeepulData.rs().moveFirst();
            },
            receipts::mozgasHiba());
    }
}

// --- the stocked-state lock and the buttons -------------------------------------------------------

void KivetFormX::Check2_Click()
{
    const bool szabad = !Check2.isChecked();
    Text2.setEnabled(szabad);
    Command1->setEnabled(szabad);
    Command2->setEnabled(szabad);
}

void KivetFormX::Command1_Click()
{
    ui::setBackColor(Command1, zold);
    const auto vege = qScopeGuard([this] { ui::setBackColor(Command1, feher); });
    // No quantity (an empty box, a text that is no number, 0 or below) gets the window's own words alone.
    if (ui::noQuantity(Text2.text())) {
        uzenetElott();
        dialogs().message(QStringLiteral("Adja meg a kivét mennyiségét!"), QStringLiteral("FIGYELEM! Kezelői hiba!"),
                          Icon::Exclamation);
        Text2.setFocus();
        return;
    }
    // The figures as the line holds them, typed or stored by another program: one that a number
    // cannot hold exactly would take the article's stock with it.
    for (const auto& [box, felirat] : {std::pair<ui::BoundText*, QString>{&Text2, QStringLiteral("Kivétel")},
                                       {&Text4, QStringLiteral("Nettó eladási ára")}}) {
        if (!ui::heldExactly(box->text())) {
            uzenetElott();
            dialogs().message(ui::notHeldExactlyMessage(felirat), QStringLiteral("FIGYELEM!"), Icon::Exclamation);
            box->setFocus();
            return;
        }
    }
    const Value q = Module1::NullSzam(Text2.text());
    Module1::KiadottMennyiseg = q.asDouble();
    if (!Check1.isChecked()) {
        KivetLezar(false);
        return;
    }
    uzenetElott();
    if (dialogs().message(QStringLiteral("A beépülő anyagokat is kiveszi a raktárból és készletezi?"), QStringLiteral("FIGYELEM!"),
                          Icon::Question, Buttons::YesNo)
        != Answer::Yes) {
        KivetLezar(false);
        return;
    }
    if (!vanCikktorzs()) {
        uzenetElott();
        dialogs().message(QStringLiteral("NINCS CIKKTÖRZS!"), QStringLiteral("FIGYELEM! SÚLYOS KEZELŐI HIBA!"), Icon::Critical);
        Kilepes_Click();
        return;
    }
    BeepuloFrissit();
    if (CikkBeepulData.recordCount() == 0) {
        uzenetElott();
        dialogs().message(QStringLiteral("Nem találtam felvéve beépülő anyagot!"),
                          QStringLiteral("FIGYELEM! NINCS RECEPTÚRA MEGADVA A CIKKSZÁMHOZ!"), Icon::Critical);
        return;
    }
    if (KivetLezar(true)) {
        ui::dbQuiet([this] { CikkBeepulData.rs().moveFirst(); });   // the line is stocked; only the grid's place is left
        Command1->setEnabled(false);
        Command2->setEnabled(false);
    }
}

// Stocks the current line out: the line is marked stocked and takes its final figures, the
// article's stock goes down by the quantity and, with the material norm, each component's stock
// by the quantity times its need, with one issue line per component; all of it or nothing.
bool KivetFormX::KivetLezar(bool anyagnormaval)
{
    const double q = Module1::NullSzam(Text2.text()).asDouble();
    issues::Stocking s;
    s.quantity = q;
    s.components = anyagnormaval;
    s.szamlazva = Text21.text().toUpper();
    issues::StockOutcome eredmeny;
    const bool kesz = ui::dbStep([&] {
        // The line's own edits go first, without the stocked flag, which only the stocking sets.
        KivetData.updateRecord();
        s.lineRowid = aktualisSor();
        // The hand-off's figures belong to the line it made; any other line keeps its own.
        if (Module1::UjAdatMod == 1 && s.lineRowid == ujSor_)
            s.handedOver = issues::HandedOver{Value(Module1::KivetAfa), Module1::KivetMennyEgys.left(Text3.maxLength()),
                                              Value(Module1::KivetNetto), Module1::KivetArukod.left(Text7.maxLength()),
                                              QString()};   // the hand-off carries no storage place
        eredmeny = issues::stockIssueLine(KivetData.database(), CikkBeepulData.database()
                                                                    ? CikkBeepulData.database()
                                                                    : engine::Database::open(data::BetarolMdb),
                                          s);
    }, receipts::mozgasHiba([] { Module1::KiadottMennyiseg = 0; }));
    if (!kesz)
        return false;
    switch (eredmeny.result) {
    case issues::StockResult::Stocked:
        break;
    case issues::StockResult::Short: {
        Module1::KiadottMennyiseg = 0;
        // The grid standing on the short component is a pointer; the message below says it all.
        ui::dbQuiet([&] {
            CikkBeepulData.rs().requery();
            CikkBeepulData.rs().findFirst({{QStringLiteral("cikkszám"), engine::Compare::Equal, Value(eredmeny.shortComponent)}});
        });
        uzenetElott();
        dialogs().message(QStringLiteral("Nincs elegendő alapanyag a raktári anyagnormás kivételhez!"),
                          QStringLiteral("FIGYELEM! Ellenőrizze az alapanyagok készletét!"), Icon::Critical);
        DBGrid3.setFocus();
        return false;
    }
    case issues::StockResult::NoComponents:
        uzenetElott();
        dialogs().message(QStringLiteral("Nem találtam felvéve beépülő anyagot!"),
                          QStringLiteral("FIGYELEM! NINCS RECEPTÚRA MEGADVA A CIKKSZÁMHOZ!"), Icon::Critical);
        return false;
    case issues::StockResult::ArticleMissing:
        Module1::KiadottMennyiseg = 0;
        uzenetElott();
        dialogs().message(QStringLiteral("A tétel cikkszáma nem szerepel a cikktörzsben, nem lehet készletezni!"),
                          QStringLiteral("FIGYELEM!"), Icon::Exclamation);
        return false;
    case issues::StockResult::AlreadyStocked:
        // Another workstation stocked the line a moment ago: it is shown as the file holds it.
        Module1::KiadottMennyiseg = 0;
        ui::dbQuiet([this] { KivetData.rs().refresh(); });   // nothing changed here; a stale row shows until the next read
        return false;
    }

    // The line, the stocks and the component lines as the files now hold them.
    ui::dbStep(
        [&] {
            if (eredmeny.lastComponentLine != 0) {
                KivetData.rs().requery();
                KivetData.rs().setBookmark({KivetData.rs().bookmark().table, eredmeny.lastComponentLine});
            } else {
                KivetData.rs().refresh();
            }
            if (CikkBeepulData.isOpen())
                CikkBeepulData.rs().refresh();
        },
        receipts::mozgasHiba());
    const double netto = Module1::NullSzam(Text4.text()).asDouble();
    const double afa = Module1::NullSzam(Text5.text()).asDouble();
    Label15.setText(QStringLiteral("Bruttó eladási ár: ") + szam(netto * ((afa + 100) / 100)));
    Module1::KiadottMennyiseg = q;
    Text2.setEnabled(false);
    Command1->setEnabled(false);
    Command2->setEnabled(false);
    Label18.setText(QStringLiteral("KIADVA!"));
    return true;
}

void KivetFormX::Command2_Click()
{
    ui::setBackColor(Command2, zold);
    Module1::KiadottMennyiseg = 0;
    KivetTorol_Click();
    ui::setBackColor(Command2, feher);
}

// --- delete, exit, customers -------------------------------------------------------------------------

void KivetFormX::KivetTorol_Click()
{
    if (!vanSor() || !KivetData.rs().hasCurrent())
        return;
    uzenetElott();
    if (dialogs().message(QStringLiteral("Törölhető ez a kivét?"), QStringLiteral("FIGYELEM! Végleges törlése az adatsornak!"),
                          Icon::Exclamation, Buttons::YesNo)
        != Answer::Yes)
        return;
    if (Check2.isChecked()) {
        uzenetElott();
        if (dialogs().message(QStringLiteral("Ez a kivét már készletezésre került! Mégis törli?"),
                              QStringLiteral("FIGYELEM! Törlés esetén szervizt kell futtatni!"), Icon::Exclamation, Buttons::YesNo)
            != Answer::Yes)
            return;
    }
    if (!receipts::aktualisSorTorlese(KivetData))
        return;
    Module1::KiadottMennyiseg = 0;
    if (!vanSor()) {
        uzenetElott();
        dialogs().message(QStringLiteral("Minden adat törölve (Deleted All)!"), QStringLiteral("FIGYELEM!"), Icon::Exclamation);
        Kilepes_Click();
        return;
    }
    if (!KivetData.rs().hasCurrent())
        ui::dbStep([this] { KivetData.rs().moveLast(); }, receipts::mozgasHiba());
}

void KivetFormX::Kilepes_Click()
{
    if (vanSor() && KivetData.rs().hasCurrent()) {
        const Value mennyiseg = Module1::NullSzam(Text2.text());
        if (!Check2.isChecked() || mennyiseg.asDouble() == 0) {
            Module1::KiadottMennyiseg = 0;
            KivetTorol_Click();
            if (!isLoaded())
                return;   // the delete emptied the table and closed the window already
        }
    }
    // A save that the database refuses keeps the window open with what was typed.
    if (!ui::DataControl::closeAll({&RegisztData, &BizData, &CikkBeepulData, &KivetData, &VevoData}))
        return;
    SetQui(0);
    unload();
}

void KivetFormX::VevoTorzs_Click()
{
    ui::FormBase* cimzettek = ui::Ablakok::window(QStringLiteral("CimzettForm"));
    if (!cimzettek)
        return;   // the customer master is not part of this build
    cimzettek->showModal(this);
    // The customer master may have added, renamed or removed customers.
    VevoData.refresh();
    DBGrid2.refreshGrid();
    if (VevoData.recordCount() == 0) {
        uzenetElott();
        dialogs().message(QStringLiteral("Nincs vevő a törzsben! Az adat kötelező a kivéthez!"),
                          QStringLiteral("FIGYELEM! Hiányos adat a raktári kivéthez!"), Icon::Critical);
        return;
    }
    ui::dbStep([this] { VevoData.rs().moveLast(); }, receipts::mozgasHiba());
}

void KivetFormX::DBGrid1_Click()
{
    BeepuloFrissit();
}

void KivetFormX::DBGrid3_Click()
{
    BeepuloFrissit();
}

// Copies the current customer into the line's boxes; a box with a maximum length keeps only that
// many characters. The values reach the line when it is next saved.
void KivetFormX::DBGrid2_DblClick()
{
    if (!VevoData.isOpen() || VevoData.recordCount() == 0 || !VevoData.rs().hasCurrent())
        return;
    const engine::Recordset& v = VevoData.rs();
    Text13.setText(szoveg(v.value("CimNev")));
    Text14.setText(szoveg(v.value("CimIrszam")));
    Text15.setText(szoveg(v.value("CimSzekhely")));
    Text16.setText(szoveg(v.value("CimCim")));
    Text17.setText(szoveg(v.value("CimAdoszam")));
    Text21.setText(QStringLiteral("N"));
    Module1::UtolsoVevo = Text13.text();
}

// --- issue documents ---------------------------------------------------------------------------

void KivetFormX::BizNyom_Click()
{
    BizNyomParancs p;
    p.ablak = this;
    p.sorok = &KivetData;
    p.bizData = &BizData;
    p.sorozat = &documents::issues();
    p.lap = []() -> BizNyomLap& { return KivBizNyomFormX::instance(); };
    p.kiallitasKerdes = QStringLiteral("Kéri a kiadási bizonylat kiállítását?");
    p.kiallitasCim = QStringLiteral("FIGYELEM! A kiadásról raktári bizonylat készítése!");
    p.masolatCim = QStringLiteral("FIGYELEM! A kiadásról már készült bizonylat!");
    p.naploSzoveg = QStringLiteral("Kiadási bizonylat készítése");
    p.sorSzama = [this] { return qint64(Module1::NullSzam(Label24.text()).asDouble()); };
    p.masolat = [this] {
        documents::Copy doc;
        doc.lineDate = Funcs::NullDatum(Value(DTPicker1.dateOrToday()));
        doc.partner = {Text13.text(), Text14.text(), Text15.text(), Text16.text(), Text17.text()};
        doc.megnevezes = Text1.text();
        doc.arukod = Text7.text();
        doc.cikkszam = Label20.text();
        doc.mennyiseg = Module1::NullSzam(Text2.text());
        doc.mennyEgyseg = Text3.text();
        doc.ar = Module1::NullSzam(Text4.text());
        doc.afa = Module1::NullSzam(Text5.text());
        doc.szemely = Module1::FelhasznaloKod;
        return doc;
    };
    p.naplo = &RegisztData;
    p.naploModul = QStringLiteral("KivetFormX");
    p.naploCimke = QStringLiteral("PQ");
    p.uzenetElott = [this] { uzenetElott(); };
    p.hiba = [this](const DbError& e) { adatbazisHiba(e); };
    p.futtat();
}

// --- quick searches ------------------------------------------------------------------------------

void KivetFormX::kereses(ui::TextBox& box, ui::DataControl& dc, const QString& field,
                         std::initializer_list<ui::TextBox*> siblings)
{
    kereso_.run(box, dc, field, siblings, [this](const DbError& e) { adatbazisHiba(e); });
}

void KivetFormX::Text12_Change()
{
    kereses(Text12, VevoData, QStringLiteral("CimNev"), {});
}

void KivetFormX::Text18_Change()
{
    kereses(Text18, KivetData, QStringLiteral("MEGNEVEZES"), {&Text19});
}

void KivetFormX::Text19_Change()
{
    kereses(Text19, KivetData, QStringLiteral("Cikkszám"), {&Text18});
}
