#include "BeraktarozokFormX.h"

#include "DbStep.h"
#include "Dialogs.h"
#include "Format.h"
#include "ListaNyomtatas.h"
#include "Module1.h"
#include "Naplo.h"
#include "Partnerek.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

using engine::Compare;
using engine::DbError;
using engine::Value;
using ui::Answer;
using ui::Buttons;
using ui::Icon;
using ui::Pointer;
using partners::felirat;
using ui::dialogs;

namespace {

// A row another workstation holds when the window opens an edit on it.
const ui::Refusal Zarolt{.text = QStringLiteral("Az adat jelenleg zárolt! Próbálja újra!"),
                         .title = QStringLiteral("FIGYELEM! Adatzárolás!"),
                         .icon = Icon::Exclamation};

// A window standing past the last supplier (a list print walked the table) has no supplier to
// act on; that is no lock, and the person is told so.
bool kijeloltSor(ui::DataControl& dc)
{
    if (dc.rs().hasCurrent() || dc.rs().editMode() != engine::EditMode::None)
        return true;
    dialogs().setPointer(Pointer::Arrow);
    dialogs().beep();
    dialogs().message(QStringLiteral("Nincs kijelölt beszállító! Válasszon egyet a listából!"), QStringLiteral("FIGYELEM!"),
                      Icon::Exclamation);
    return false;
}

} // namespace


BeraktarozokFormX::BeraktarozokFormX()
    : FormBase(QStringLiteral("BeraktarozokFormX"))
{
    setWindowTitle(QStringLiteral("Beszállítók adatai - Palmorin"));
    setBorderStyle(ui::BorderStyle::FixedSingle);
    setControlBox(false);
    setStartPosition(ui::StartPosition::CenterScreen);

    QMenu* BeszAdatkez = menuBar()->addMenu(QStringLiteral("&Adatkezelés"));
    UjAdat = BeszAdatkez->addAction(QStringLiteral("Új beszállító"));
    BeszAdatkez->addSeparator();
    BeszallTorol = BeszAdatkez->addAction(QStringLiteral("Törlés"));
    BeszAdatkez->addSeparator();
    mentkilep = BeszAdatkez->addAction(QStringLiteral("Mentés-Kilépés"));
    BeszNyom = menuBar()->addAction(QStringLiteral("&Nyomtatás"));
    UBRejtes = menuBar()->addAction(QStringLiteral("&Rejtés"));
    connect(UjAdat, &QAction::triggered, this, &BeraktarozokFormX::UjAdat_Click);
    connect(BeszallTorol, &QAction::triggered, this, &BeraktarozokFormX::BeszallTorol_Click);
    connect(mentkilep, &QAction::triggered, this, &BeraktarozokFormX::mentkilep_Click);
    connect(BeszNyom, &QAction::triggered, this, &BeraktarozokFormX::BeszNyom_Click);
    connect(UBRejtes, &QAction::triggered, this, &BeraktarozokFormX::UBRejtes_Click);

    Command4 = new QPushButton(QStringLiteral("OK"), client());
    Command1 = new QPushButton(QStringLiteral("Ország kereső"), client());
    megse = new QPushButton(QStringLiteral("Mégse"), client());
    connect(Command4, &QPushButton::clicked, this, &BeraktarozokFormX::Command4_Click);
    connect(Command1, &QPushButton::clicked, this, &BeraktarozokFormX::Command1_Click);
    connect(megse, &QPushButton::clicked, this, &BeraktarozokFormX::megse_Click);

    keres = partners::keresoSav(this, QStringLiteral("<      Keresés (cég)névre     >"));
    connect(keres, &ui::Label::clicked, this, &BeraktarozokFormX::keres_Click);

    RichTextBox1 = new ui::Label(this, QStringLiteral("0=Nincs minősítés; 1=ISO; 2=Kiemelt; 3=Figyelendő; 4=Tiltott"));
    ProgressBar1 = new QProgressBar(client());
    ProgressBar1->setTextVisible(false);

    // --- grids --------------------------------------------------------------------------------
    DBGrid1.setColumns(partners::racsOszlopok(partners::beszallitoOszlopok(), false));
    DBGrid1.setAllowUpdate(true);
    DBGrid1.setFocusColour(true);
    partners::orszagRacs(DBGrid2);
    connect(&DBGrid2, &ui::DataGrid::dblClick, this, &BeraktarozokFormX::DBGrid2_DblClick);
    for (ui::DataControl* dc : {&Beraktarozok, &Data1, &Regisztralas})
        dc->onError = [this](const DbError& e) { ui::showRefusal(e, mentesiHiba()); };
    Data1.setVisible(false);
    Regisztralas.setVisible(false);

    // --- boxes ----------------------------------------------------------------------------------
    partners::dobozok({
        {&Text2, 50, false, false},  {&Text3, 7, true, true},     {&Text4, 40, false, false}, {&Text5, 40, false, false},
        {&Text6, 15, true, true},    {&Text7, 15, true, true},    {&Text8, 15, true, true},   {&Text9, 15, true, true},
        {&Text10, 25, true, true},   {&Text11, 50, false, false}, {&Text12, 1, true, false},
    });
    connect(&Text3, &ui::TextBox::clicked, this, [this] { Text3.selectAll(); });
    partners::azonositoMezo(Text1);
    Text1.setText(QStringLiteral("-"));
    Label14.setText(QStringLiteral("Ország jele"));
    Label14.setFrameShape(QFrame::Panel);
    Label14.setFrameShadow(QFrame::Sunken);

    layOut();
}

BeraktarozokFormX& BeraktarozokFormX::instance()
{
    return ui::Forms::get<BeraktarozokFormX>();
}

// The boxes on the left, the list on the right.
void BeraktarozokFormX::layOut()
{
    setClientSizeTwips(16200, 7800);
    const int felir = 120, doboz = 2520;
    auto sor = [](int i) { return 180 + i * 420; };
    struct Sor {
        const char* felirat;
        QWidget* doboz;
        int szelesseg;
        bool alahuzott;
    };
    const Sor sorok[] = {
        {"Beszállító (cég) neve:", &Text2, 4200, true},
        {"Postai irányítószám:", &Text3, 1100, false},
        {"Székhely:", &Text4, 4200, true},
        {"Cím:", &Text5, 4200, false},
        {"Telefon:", &Text6, 2200, false},
        {"FAX:", &Text7, 2200, false},
        {"Mobil:", &Text8, 2200, false},
        {"Adószám:", &Text9, 2200, false},
        {"Banki számlaszám:", &Text10, 3400, false},
        {"Kapcsolattartó neve:", &Text11, 4200, false},
        {"Ország jelzése:", &Label14, 1100, false},
        {"Ügyféli státusz:", &Text12, 400, false},
    };
    int i = 0;
    for (const Sor& s : sorok) {
        felirat(this, QString::fromUtf8(s.felirat), felir, sor(i) + 45, s.alahuzott);
        ui::place(s.doboz, doboz, sor(i), s.szelesseg, 330);
        ++i;
    }
    ui::place(Command1, doboz + 1200, sor(10), 1800, 330);
    // The legend of the status digits has a line of its own: beside the box it would run under the list.
    ui::place(RichTextBox1, felir, sor(12), 7440 - 2 * felir, 300);
    ui::place(megse, felir, 7080, 1500, 480);

    const int jobb = 7440, szeles = 8640;
    felirat(this, QStringLiteral("Azonosító sorszám:"), jobb, 225);
    ui::place(&Text1, jobb + 1800, 180, 1400, 330);
    ui::place(keres, jobb + 3360, 180, szeles - 3360, 330);
    ui::place(&DBGrid1, jobb, 600, szeles, 4800);
    felirat(this, QStringLiteral("(Adatbeviteli sorrendben)"), jobb, 5430);
    ui::place(&Beraktarozok, jobb, 5700, szeles, 345);
    ui::place(ProgressBar1, jobb, 6120, szeles, 240);
    ui::place(Command4, jobb + szeles - 1500, 6450, 1500, 480);
    ui::place(&DBGrid2, jobb, 600, 5200, 4800);
}

// --- lifetime ----------------------------------------------------------------------------------

void BeraktarozokFormX::Form_Initialize()
{
    UresTorzsElsoRekord();
    dialogs().setPointer(Pointer::Arrow);
}

// An empty supplier table gets one blank row at the window's first opening in a run, so that
// the boxes have a row to edit.
void BeraktarozokFormX::UresTorzsElsoRekord()
{
    // A failure is passed over: the window opens all the same, and its data control tells what
    // is wrong with the file.
    ui::dbQuiet([this] {
        auto db = engine::Database::open(Beraktarozok.databaseName());
        db->transaction([&] {
            if (db->scalar(QStringLiteral("select exists (select 1 from beraktar)")).asInt() == 0)
                db->execute(QStringLiteral("insert into beraktar (recordID, BerNev) values (?, ?)"), {Value(1), Value(QString(""))});
        });
    });
}

void BeraktarozokFormX::Form_Load()
{
    ProgressBar1->hide();
    DBGrid2.hide();
    DBGrid1.show();
    DBGrid1.setEnabled(true);
}

// --- helpers -----------------------------------------------------------------------------------

bool BeraktarozokFormX::vanSor() const
{
    return Beraktarozok.hasRows();
}

ui::Refusal BeraktarozokFormX::mentesiHiba()
{
    return partners::mentesiHiba(Beraktarozok);
}

bool BeraktarozokFormX::mentes()
{
    engine::Recordset& rs = Beraktarozok.rs();
    return ui::dbStep([&] { rs.edit(); }, Zarolt) && ui::dbStep([this] { Beraktarozok.update(); }, mentesiHiba());
}

// --- commands ----------------------------------------------------------------------------------

void BeraktarozokFormX::Command4_Click()
{
    if (!vanSor() || !kijeloltSor(Beraktarozok))
        return;
    mentes();
}

void BeraktarozokFormX::BeszallTorol_Click()
{
    if (!vanSor() || !kijeloltSor(Beraktarozok))
        return;
    if (!partners::TorlesJogosult())
        return;
    dialogs().beep();
    if (dialogs().message(QStringLiteral("Biztosan törli?"),
                          QStringLiteral("FIGYELEM! Egyes betárolások a törlés után helytelenül maradhatnak a rendszerben!"),
                          Icon::None, Buttons::YesNo)
        != Answer::Yes)
        return;
    engine::Recordset& rs = Beraktarozok.rs();
    if (!ui::dbStep([&] { rs.edit(); }, Zarolt))
        return;
    ui::dbStep(
        [&] {
            rs.deleteCurrent();
            rs.moveNext();
        },
        mentesiHiba());
}

void BeraktarozokFormX::Command1_Click()
{
    dialogs().beep();
    const QString valasz = dialogs().input(QStringLiteral("Kérem az ország nevét:"), QStringLiteral("Keresés országra"));
    if (valasz.isEmpty())
        return;
    if (Data1.isOpen()) {
        engine::Recordset& rs = Data1.rs();
        // The answer is matched as typed, at the beginning of the name; only * and ? are wildcards.
        if (!rs.findFirst({{QStringLiteral("Ország"), Compare::Like, Value(valasz + QLatin1Char('*'))}})) {
            dialogs().beep();
            dialogs().message(QStringLiteral("Nincs ilyen ország! Keressen újra, vagy válasszon a listából!"), {}, Icon::None,
                              Buttons::OK);
            if (rs.recordCount() > 0)
                rs.moveFirst();
        }
    }
    DBGrid2.show();
    DBGrid2.raise();
}

void BeraktarozokFormX::DBGrid2_DblClick()
{
    if (!vanSor() || !kijeloltSor(Beraktarozok))
        return;
    if (Data1.isOpen() && Data1.rs().hasCurrent()) {
        engine::Recordset& rs = Beraktarozok.rs();
        const QString regi = Label14.text();
        ui::Refusal hiba = mentesiHiba();
        hiba.undo = [&, elvetes = hiba.undo] {
            elvetes();
            Label14.setText(regi);
            Label14.setDataChanged(false);
        };
        ui::dbStep(
            [&] {
                rs.edit();
                Label14.setText(Funcs::NullSzovegText(Data1.rs().value(0)));
                Beraktarozok.update();
            },
            hiba);
    }
    DBGrid2.hide();
}

void BeraktarozokFormX::keres_Click()
{
    dialogs().beep();
    const QString valasz = dialogs().input(QStringLiteral("Kérem a beraktározó nevét:"), QStringLiteral("Keresés (cég)névre"));
    if (valasz.isEmpty() || !Beraktarozok.isOpen())
        return;
    engine::Recordset& rs = Beraktarozok.rs();
    bool megvan = false;
    if (!ui::dbStep([&] { megvan = rs.findFirst({{QStringLiteral("BerNev"), Compare::Like, Value(valasz + QLatin1Char('*'))}}); },
                    mentesiHiba()))
        return;
    if (!megvan) {
        dialogs().beep();
        dialogs().message(QStringLiteral("Nincs ilyen beraktározó! Keressen újra, vagy válasszon a listából!"), {}, Icon::None,
                          Buttons::OK);
        if (rs.recordCount() > 0)
            ui::dbStep([&] { rs.moveFirst(); }, mentesiHiba());
    }
}

void BeraktarozokFormX::UjAdat_Click()
{
    if (!Beraktarozok.isOpen())
        return;
    engine::Recordset& rs = Beraktarozok.rs();
    // What was typed into the current supplier is kept before the list is read again.
    if (!ui::dbStep([this] { Beraktarozok.updateRecord(); }, mentesiHiba()))
        return;
    // The identifier is one above the highest stored one, taken under the write lock: unique
    // whatever order the list shows and whatever another workstation adds meanwhile. A row
    // that cannot be added or found again ends the command with a beep alone.
    std::int64_t id = 0;
    bool megvan = false;
    ui::dbQuiet([&] {
        auto db = Beraktarozok.database();
        db->transaction([&] {
            id = db->scalar(QStringLiteral("select max(recordID) from beraktar")).asInt() + 1;
            db->execute(QStringLiteral("insert into beraktar (recordID) values (?)"), {Value(id)});
        });
        rs.requery();
        megvan = rs.findFirst({{QStringLiteral("recordID"), Compare::Equal, Value(id)}});
    });
    if (!megvan) {
        dialogs().setPointer(Pointer::Arrow);
        dialogs().beep();
        return;
    }
    ProgressBar1->hide();
    Text2.setFocus();
    Module1::NaploIras(Regisztralas.recordset(), QStringLiteral("Új beszállító felvitele"), true);
    dialogs().setPointer(Pointer::Arrow);
}

// Removes the suppliers left without a name. From "Mégse" a name never typed counts as missing
// too, and a row held by another workstation beeps; from "Mentés-Kilépés" only the empty name
// counts, and a held row is passed over in silence.
void BeraktarozokFormX::TeljesEllenorzes(bool megsebol)
{
    engine::Recordset& rs = Beraktarozok.rs();
    ProgressBar1->setRange(0, rs.recordCount());
    if (megsebol) {
        if (!ui::dbStep([&] { rs.moveFirst(); },
                        {.text = QStringLiteral("Az adatok ellenőrzése nem végezhető el mezőhiba miatt!"),
                         .title = QStringLiteral("FIGYELEM! Később javítsa vagy törölje a hibás tétel sorát!")}))
            return;
    } else {
        rs.moveFirst();
        ProgressBar1->repaint();
    }
    int szamlalo = 1;
    while (!rs.eof()) {
        if (megsebol)
            ProgressBar1->setValue(std::min(szamlalo, ProgressBar1->maximum()));
        const Value nev = rs.value(QStringLiteral("BerNev"));
        const bool nevtelen = megsebol ? (nev.isNullOrEmpty() || nev.asText().isEmpty()) : (nev.isText() && nev.asText().isEmpty());
        // A row another workstation holds stays: "Mégse" beeps for it, "Mentés-Kilépés" passes
        // it over in silence.
        if (nevtelen)
            ui::dbStep(
                [&] {
                    rs.edit();
                    rs.deleteCurrent();
                },
                {.arrow = false,
                 .beep = megsebol,
                 .box = false,
                 .undo = [&rs] {
                     if (rs.editMode() != engine::EditMode::None)
                         rs.cancelUpdate();
                 }});
        rs.moveNext();
        if (!megsebol)
            ProgressBar1->setValue(std::min(szamlalo, ProgressBar1->maximum()));
        ++szamlalo;
    }
}

void BeraktarozokFormX::megse_Click()
{
    if (vanSor()) {
        dialogs().setPointer(Pointer::Arrow);
        dialogs().beep();
        if (dialogs().message(QStringLiteral("Kéri az adatok teljes ellenőrzését?"), QStringLiteral("Ellenőrzés"), Icon::None,
                              Buttons::YesNo)
            == Answer::Yes) {
            dialogs().setPointer(Pointer::Hourglass);
            DBGrid1.setEnabled(false);
            ProgressBar1->show();
            ui::dbStep([this] { TeljesEllenorzes(true); }, mentesiHiba());
        }
    }
    dialogs().setPointer(Pointer::Arrow);
    // A save that the database refuses keeps the window open with what was typed.
    if (!ui::DataControl::closeAll({&Beraktarozok, &Regisztralas}))
        return;
    unload();
}

void BeraktarozokFormX::mentkilep_Click()
{
    if (vanSor()) {
        dialogs().setPointer(Pointer::Hourglass);
        ProgressBar1->setMinimum(0);
        ProgressBar1->show();
        // A change typed into the boxes is stored before the table is read again; a refusal
        // keeps the window open on it.
        ui::Refusal hiba = mentesiHiba();
        hiba.undo = [this, elvetes = hiba.undo] {
            elvetes();
            ProgressBar1->hide();
        };
        if (!ui::dbStep([this] { Beraktarozok.updateRecord(); }, hiba))
            return;
        if (!Beraktarozok.reopen()) {
            dialogs().setPointer(Pointer::Arrow);
            dialogs().beep();
            dialogs().message(QStringLiteral("Lépjen ki a MÉGSE gombbal a főmenüre!"), QStringLiteral("FIGYELEM! HIBA!"),
                              Icon::Critical, Buttons::OK);
            return;
        }
        // Only where the check starts from; it moves to the first row itself.
        ui::dbQuiet([this] { Beraktarozok.rs().moveLast(); });
        DBGrid1.hide();
        dialogs().beep();
        if (dialogs().message(QStringLiteral("Kéri az adatok teljes ellenőrzését?"), QStringLiteral("Ellenőrzés"), Icon::None,
                              Buttons::YesNo)
            == Answer::Yes) {
            ui::dbStep([this] { TeljesEllenorzes(false); }, mentesiHiba());
        }
    }
    ProgressBar1->hide();
    dialogs().setPointer(Pointer::Arrow);
    // A save that the database refuses keeps the window open with what was typed.
    if (!ui::DataControl::closeAll({&Beraktarozok, &Regisztralas}))
        return;
    unload();
}

void BeraktarozokFormX::BeszNyom_Click()
{
    partners::ListaNyomtatas(Beraktarozok, QStringLiteral("BESZÁLLÍTÓK-BERAKTÁROZÓK"), partners::beszallitoSor);
}

void BeraktarozokFormX::UBRejtes_Click()
{
    showMinimized();
}
