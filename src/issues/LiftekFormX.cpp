/*
 * Edits the finished products held as rows of an article table, with their identifier, owner,
 * location, warranty and dates, and lists the components recorded against the current row.
 * Form_Activate makes a row current, appending a blank one to an empty table and keeping its row
 * id in ujSor_. It then copies that row's identifier into Module1::AktLiftAzonosito and fills the
 * owner list and the component grid. The component query binds that shared identifier, and Text1
 * is copied into it again before the new-component window opens. Kilepes_Click may drop only the
 * row kept in ujSor_, then closes all three data sources before unloading.
 */
#include "LiftekFormX.h"

#include "Ablakok.h"
#include "DbStep.h"
#include "Dialogs.h"
#include "Format.h"
#include "Module1.h"
#include "Oszlopok.h"
#include "Schema.h"
#include "UjBeepuloFormX.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

using engine::DbError;
using engine::Value;
using ui::Answer;
using ui::Buttons;
using ui::Icon;
using ui::dialogs;

namespace {

// Creates a caption whose position is given in twips and converted by ui::tw, and lets it size
// itself to its text. piros turns the text red, and a non-empty tipp becomes its tooltip.
ui::Label* felirat(QWidget* form, const QString& text, int left, int top, bool piros = false, const QString& tipp = {})
{
    auto* l = new ui::Label(form, text);
    l->move(ui::tw(left), ui::tw(top));
    l->setAutoSize(true);
    if (piros)
        ui::setForeColor(l, Qt::red);
    if (!tipp.isEmpty())
        l->setToolTip(tipp);
    return l;
}

} // namespace

LiftekFormX::LiftekFormX()
    : FormBase(QStringLiteral("LiftekFormX"))
{
    setWindowTitle(QStringLiteral("Gyártás - késztermékek adatai és beépülő anyagai - Palmorin"));
    setMinButton(false);
    setStartPosition(ui::StartPosition::CenterScreen);

    QMenu* torzsadatok = menuBar()->addMenu(QStringLiteral("Törzsadatok"));
    torzsadatok->setObjectName(QStringLiteral("Torzsadatok"));
    VevoTorzs = torzsadatok->addAction(QStringLiteral("Vevő (tulajdonos) törzs"));
    CikkszamTorzs = torzsadatok->addAction(QStringLiteral("Cikkszám (készlet) törzs"));
    AzonosGen = menuBar()->addAction(QStringLiteral("&Azonosító generálása"));
    Nyomtatas = menuBar()->addAction(QStringLiteral("&Nyomtatás"));
    Nyomtatas->setEnabled(false);
    Kilepes = menuBar()->addAction(QStringLiteral("&Kilépés"));
    connect(VevoTorzs, &QAction::triggered, this, &LiftekFormX::VevoTorzs_Click);
    connect(CikkszamTorzs, &QAction::triggered, this, &LiftekFormX::CikkszamTorzs_Click);
    connect(AzonosGen, &QAction::triggered, this, &LiftekFormX::AzonosGen_Click);
    connect(Kilepes, &QAction::triggered, this, &LiftekFormX::Kilepes_Click);

    layOut();

    // Both grids take their columns as tablaOszlopai describes the Cikkszám and BeepuloAnyagok
    // tables, and header sorting is switched off on both.
    DBGrid1.setColumns(issues::tablaOszlopai(data::BetarolMdb, QStringLiteral("Cikkszám"), 44));
    DBGrid2.setColumns(issues::tablaOszlopai(data::LiftekKmx, QStringLiteral("BeepuloAnyagok")));
    for (ui::DataGrid* g : {&DBGrid1, &DBGrid2})
        g->setHeaderSort(false);
    for (ui::DataControl* dc : {&LiftekData, &BeepuloData})
        if (auto* f = dc->findChild<QLabel*>())
            f->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    VevoTulajData.setVisible(false);
    // A missing customer file is told once, in this window's own words, when it activates.
    VevoTulajData.onError = [](const DbError& e) {
        if (e.kind() != engine::ErrorKind::NotFound)
            dialogs().message(e.message(), {}, Icon::Exclamation);
    };

    // One entry per plain input box. A positive maxHossz caps the length, and 0 leaves the box's
    // own limit. szuro restricts the keys, with {} being a default filter. Traced through the
    // table, Text5 takes at most four digits, Text9 takes one character through the yes/no filter,
    // and Text10 and Text12 take digits with no cap.
    struct Doboz {
        ui::TextBox* box;
        int maxHossz;
        ui::KeyFilter szuro;
    };
    const Doboz dobozok[] = {
        {&Text1, 50, {}}, {&Text2, 50, {}}, {&Text3, 50, {}}, {&Text4, 2, {}},
        {&Text5, 4, ui::KeyFilter::digits()}, {&Text6, 50, {}}, {&Text7, 50, {}}, {&Text8, 50, {}},
        {&Text9, 1, ui::KeyFilter::yesNo()}, {&Text10, 0, ui::KeyFilter::digits()}, {&Text11, 0, ui::KeyFilter::decimal()},
        {&Text12, 0, ui::KeyFilter::digits()},
    };
    for (const Doboz& d : dobozok) {
        if (d.maxHossz > 0)
            d.box->setMaxLength(d.maxHossz);
        d.box->setKeyFilter(d.szuro);
        d.box->setFocusColour(true);
    }
    // The four location boxes share one caption above them, so each names its part in a tooltip.
    Text4.setToolTip(QStringLiteral("Ország kódja"));
    Text5.setToolTip(QStringLiteral("Postai irányítószám"));
    Text6.setToolTip(QStringLiteral("Székhely"));
    Text7.setToolTip(QStringLiteral("Cím"));
    ui::setBackColor(&Combo1, ui::vbColor(0xFFC0C0));
    connect(&Combo1, &ui::ComboBox::clicked, this, &LiftekFormX::Combo1_Click);

    // The callable handed to the base runs Kilepes_Click, so the same blank-row check and closing
    // apply there.
    useQuitFlag([this] { Kilepes_Click(); });
}

LiftekFormX& LiftekFormX::instance()
{
    return ui::Forms::get<LiftekFormX>();
}

// The articles across the top; the components of the lift in the frame at the lower left; the
// lift's data at the lower right.
void LiftekFormX::layOut()
{
    setClientSizeTwips(14400, 9420);
    ui::place(&DBGrid1, 60, 60, 14280, 2820);
    ui::place(&LiftekData, 60, 2880, 14280, 345);

    Frame1 = new QGroupBox(QStringLiteral("Beépülő anyagok"), client());
    ui::place(Frame1, 60, 3300, 6420, 6060);
    // Lowered so the frame stays behind the component grid, navigator and buttons placed over its
    // area.
    Frame1->lower();
    ui::place(&DBGrid2, 180, 3600, 6180, 4980);
    ui::place(&BeepuloData, 180, 8580, 6180, 345);
    Command1 = new QPushButton(QStringLiteral("Új anyag"), client());
    Command2 = new QPushButton(QStringLiteral("Törlés"), client());
    Command2->setEnabled(false);
    ui::place(Command1, 180, 8955, 1500, 345);
    ui::place(Command2, 1800, 8955, 1500, 345);
    connect(Command1, &QPushButton::clicked, this, &LiftekFormX::Command1_Click);

    auto* cim = new ui::Label(this, QStringLiteral("KÉSZTERMÉK ADATAINAK FELVITELE"));
    QFont f = cim->font();
    f.setBold(true);
    f.setPointSizeF(12);
    cim->setFont(f);
    cim->setAutoSize(true);
    cim->move(ui::tw(6660), ui::tw(3330));

    // x0 is the caption column, doboz the input column and szeles its width. sor spaces rows 360
    // twips apart, so sor(0) is 3720 and sor(4) is 5160. Row 4 holds the location boxes from x0
    // on; the last one ends at 6660 + 3690 + 3990 = 14340, the grid's right edge.
    const int x0 = 6660, doboz = 9840, szeles = 4500;
    auto sor = [](int i) { return 3720 + i * 360; };
    ui::Label* azon = felirat(this, QStringLiteral("Egyedi azonosító (!):"), x0, sor(0) + 45, true,
                              QStringLiteral("Kötelező adat! Az azonosítónak egyedinek kell lennie!"));
    QFont vastag = azon->font();
    vastag.setBold(true);
    azon->setFont(vastag);
    ui::place(&Text1, doboz, sor(0), szeles, 330);
    felirat(this, QStringLiteral("Megnevezése:"), x0, sor(1) + 45);
    ui::place(&Text2, doboz, sor(1), szeles, 330);
    felirat(this, QStringLiteral("Típusa:"), x0, sor(2) + 45);
    ui::place(&Text3, doboz, sor(2), szeles, 330);
    felirat(this, QStringLiteral("Helye (ország kódja, irányítószám, székhely, cím):"), x0, sor(3) + 45);
    ui::place(&Text4, x0, sor(4), 450, 330);
    ui::place(&Text5, x0 + 510, sor(4), 660, 330);
    ui::place(&Text6, x0 + 1230, sor(4), 2400, 330);
    ui::place(&Text7, x0 + 3690, sor(4), 3990, 330);
    felirat(this, QStringLiteral("Tulajdonos (vevő) neve:"), x0, sor(5) + 45, true, QStringLiteral("Válasszon a legördülő törzsből!"));
    ui::place(&Text8, doboz, sor(5), szeles, 330);
    ui::place(&Combo1, doboz, sor(6), szeles, 330);
    felirat(this, QStringLiteral("Garancia (V)an - (N)incs:"), x0, sor(7) + 45, true, QStringLiteral("V=van, N=nincs"));
    ui::place(&Text9, doboz, sor(7), 450, 330);
    felirat(this, QStringLiteral("Szervízintervallum (hónap):"), x0, sor(8) + 45);
    ui::place(&Text10, doboz, sor(8), 1500, 330);
    felirat(this, QStringLiteral("Teherbírás:"), x0, sor(9) + 45);
    ui::place(&Text11, doboz, sor(9), 1500, 330);
    felirat(this, QStringLiteral("Megállók száma:"), x0, sor(10) + 45);
    ui::place(&Text12, doboz, sor(10), 1500, 330);
    // The captions hold accented letters, so they are converted with fromUtf8. They fill rows 11
    // to 15, starting at sor(11) = 7680.
    const struct {
        ui::BoundDate* picker;
        const char* caption;
        bool piros;
    } datumok[] = {{&DTPicker1, "Nyilvántartásba vétel dátuma:", true},
                   {&DTPicker2, "Használatba vétel dátuma:", true},
                   {&DTPicker3, "Garancia kezdete (dátum):", false},
                   {&DTPicker4, "Garancia vége (dátum):", false},
                   {&DTPicker5, "Utolsó szerviz dátuma:", false}};
    int i = 11;
    for (const auto& d : datumok) {
        felirat(this, QString::fromUtf8(d.caption), x0, sor(i) + 45, d.piros);
        ui::place(d.picker, doboz, sor(i), 1800, 330);
        ++i;
    }
    VevoTulajData.move(0, 0);
}

void LiftekFormX::Form_Load()
{
    // Cleared on each load, so Kilepes_Click never takes a row appended in an earlier opening for
    // this opening's own blank row.
    ujSor_ = 0;
}

void LiftekFormX::Form_Activate()
{
    // A refusal here leaves the window working on with what it shows.
    ui::dbQuiet([this] {
        // addNew and update write the blank row, and moving to lastModified makes that row
        // current, so the boxes edit it and its rowid can be matched on exit. The five dates start
        // at today and are marked as changed data.
        if (!LiftekData.hasRows()) {
            // An empty article table gets one blank row to hold the first lift.
            LiftekData.addNew();
            LiftekData.update();
            const engine::Bookmark uj = LiftekData.rs().lastModified();
            LiftekData.rs().setBookmark(uj);
            ujSor_ = uj.rowid;
            for (ui::BoundDate* d : {&DTPicker1, &DTPicker2, &DTPicker3, &DTPicker4, &DTPicker5}) {
                d->setDate(QDate::currentDate());
                d->setDataChanged(true);
            }
        } else {
            LiftekData.rs().moveFirst();
        }
    });
    // Taken once the current row is settled, so the component query uses that row's identifier; an
    // empty box gives an empty identifier.
    Module1::AktLiftAzonosito = Text1.text();
    if (!VevoTulajData.isOpen()) {
        dialogs().beep();
        dialogs().message(QStringLiteral("Ebben a könyvtárban nincsenek adatbázisok!"), QStringLiteral("FIGYELEM! SÚLYOS HIBA!"),
                          Icon::Critical);
        SetQui(0);
        unload();
        return;
    }
    tulajdonosLista();
    beepuloLekerdezes(false);
}

// The owner list: every addressee's name, in table order.
void LiftekFormX::tulajdonosLista()
{
    // An empty customer table returns before the clear, so the list keeps the names it held.
    // Otherwise the list is cleared first, so a refill after the customer master does not repeat
    // names.
    if (VevoTulajData.recordCount() == 0) {
        dialogs().setPointer(ui::Pointer::Arrow);
        dialogs().beep();
        dialogs().message(QStringLiteral("Nincs felvéve vevő (tulajdonos) törzs!"), QStringLiteral("FIGYELEM! TÖRZSADAT HIBA!"),
                          Icon::Exclamation);
        return;
    }
    Combo1.clear();
    const engine::Recordset& v = VevoTulajData.rs();
    const int nev = v.fieldIndex(QStringLiteral("CimNev"));
    for (int i = 0; i < v.recordCount(); ++i)
        Combo1.addItem(Funcs::NullSzovegText(v.valueAt(i, nev)));
}

// The components recorded for the lift being worked on; the identifier is bound, so any text works.
void LiftekFormX::beepuloLekerdezes(bool utolsora)
{
    // If the refresh fails, the grid is left as it was. With utolsora true, the grid ends on the
    // last component, which Command1_Click asks for; otherwise it ends on the first.
    BeepuloData.setRecordSource(QStringLiteral("select * from BeepuloAnyagok where LiftAzonosito = ?"),
                                {Value(Module1::AktLiftAzonosito)});
    if (!BeepuloData.refresh(false))
        return;
    // Where the grid stands is secondary: the components are listed either way.
    ui::dbQuiet([&] {
        if (BeepuloData.recordCount() > 0) {
            BeepuloData.rs().moveLast();
            if (!utolsora)
                BeepuloData.rs().moveFirst();
        }
    });
    DBGrid2.refreshGrid();
}

// Year, month and day are joined without padding, followed by the seconds since midnight to at
// most seven significant digits; for example, 36930.25 seconds adds 36930.25. Unpadded parts can
// collide: month 1 day 12 and month 11 day 2 both give 112. While a candidate is counted in the
// Cikkszám table, the next candidate is the base plus -2, then -3, and so on.
QString LiftekFormX::ujAzonosito(const QDateTime& most, engine::Database& cikkTorzs)
{
    const QDate d = most.date();
    const float masodperc = float(most.time().msecsSinceStartOfDay()) / 1000.0f;
    QString azonosito = QString::number(d.year()) + QString::number(d.month()) + QString::number(d.day())
                        + QString::number(double(masodperc), 'g', 7);
    // Two identifiers made within the same moment, or on days whose digits run alike, would be
    // equal: a stored one gets a suffix.
    const QString alap = azonosito;
    for (int n = 2; !cikkTorzs.scalar(QStringLiteral("SELECT Count(*) FROM [Cikkszám] WHERE [LiftAzonositó] = ?"),
                                       {Value(azonosito)})
                            .asInt()
                        == 0;
         ++n)
        azonosito = alap + QStringLiteral("-%1").arg(n);
    return azonosito;
}

void LiftekFormX::AzonosGen_Click()
{
    // Confirmation is asked only when the box already holds an identifier; No leaves it unchanged.
    if (!Text1.text().isEmpty()) {
        dialogs().setPointer(ui::Pointer::Arrow);
        dialogs().beep();
        if (dialogs().message(QStringLiteral("Megváltoztatja a jelenlegi egyedi azonosítót?"),
                              QStringLiteral("FIGYELEM! A változtatás hibát is okozhat a nyilvántartásban!"), Icon::Exclamation,
                              Buttons::YesNo)
            != Answer::Yes)
            return;
    }
    // An identifier that cannot be made leaves the box as it is.
    if (!ui::dbQuiet([this] { Module1::AktLiftAzonosito = ujAzonosito(QDateTime::currentDateTime(), *LiftekData.database()); }))
        return;
    Text1.setText(Module1::AktLiftAzonosito);
}

void LiftekFormX::Combo1_Click()
{
    // The owner is kept as the chosen name's text in Text8.
    Text8.setText(Combo1.currentText());
}

void LiftekFormX::Command1_Click()
{
    // Published first so the component window opens on this lift's identifier; afterwards the list
    // is requeried and left on its last row.
    Module1::AktLiftAzonosito = Text1.text();
    setEnabled(false);
    UjBeepuloFormX::instance().showModal(this);
    setEnabled(true);
    beepuloLekerdezes(true);
}

void LiftekFormX::VevoTorzs_Click()
{
    ui::FormBase* cimzettek = ui::Ablakok::window(QStringLiteral("CimzettForm"));
    if (!cimzettek)
        return;   // the customer master is not part of this build
    cimzettek->showModal(this);
    // The owners offered are the customer master's rows as that window left them.
    VevoTulajData.refresh();
    tulajdonosLista();
}

void LiftekFormX::CikkszamTorzs_Click()
{
    if (ui::FormBase* cikkek = ui::Ablakok::window(QStringLiteral("cikkszamform")))
        cikkek->showModal(this);
}

void LiftekFormX::Kilepes_Click()
{
    // Only the blank row that this window appended can go: an existing article is never deleted here.
    if (LiftekData.recordCount() > 0 && Text1.text().isEmpty() && ujSor_ != 0 && LiftekData.rs().hasCurrent()
        && LiftekData.rs().bookmark().rowid == ujSor_) {
        dialogs().setPointer(ui::Pointer::Arrow);
        dialogs().beep();
        if (dialogs().message(QStringLiteral("Egyedi azonosító nélkül nem vehető nyilvántartásba! Törölhető a lap?"),
                              QStringLiteral("FIGYELEM!"), Icon::Exclamation, Buttons::YesNo)
            == Answer::Yes) {
            // A row another user holds stays.
            ui::dbQuiet([this] {
                LiftekData.rs().deleteCurrent();
                // Cleared only after deleteCurrent returns, so a refused delete leaves the row
                // still recognised.
                ujSor_ = 0;
            });
        }
    }
    // A save that the database refuses keeps the window open with what was typed.
    if (!ui::DataControl::closeAll({&LiftekData, &BeepuloData, &VevoTulajData}))
        return;
    SetQui(0);
    unload();
}
