#include "ValutavaltoFormX.h"

#include "DbStep.h"
#include "Dialogs.h"
#include "Elrendezes.h"
#include "Format.h"
#include "Module1.h"
#include "RateBook.h"
#include "SerultFajl.h"
#include "ValutaArfolyamFormX.h"
#include "WarehouseCheck.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <cmath>
#include <limits>

using engine::DbError;
using engine::Value;
using ui::Answer;
using ui::Buttons;
using ui::Icon;
using ui::Pointer;

namespace {

using rates::cimke;
using rates::gomb;

const QString Forint = QStringLiteral("HUF");
const QString HetiHibaCim = QStringLiteral("FIGYELEM HIBA! Ellenőrizze az árfolyamot!");
const QString NapiHibaCim = QStringLiteral("FIGYELEM! HIBA! Ellenőrizze az árfolyamot!");
const QString VegyenFelCim = QStringLiteral("FIGYELEM HIBA! Vegyen fel árfolyamot!");
// A result is a rate too: one that is no rate would show as 0, as hundreds of digits or not at all.
const QString EredmenyNemArfolyam = QStringLiteral(
    "Az átváltás eredménye nem árfolyam: nulla, negatív vagy túl nagy, nem jeleníthető meg pontosan! "
    "Ellenőrizze az árfolyamokat és az egységeket!");

const QString TaroltNemArfolyam = QStringLiteral(
    "A(z) %1 tárolt árfolyama nem árfolyam: negatív, nullához túl közeli vagy túl nagy, nem számítható vele átváltás!");

// A rate and its unit as the formula takes them; the forint needs no row.
struct Oldal {
    double arfolyam = 0;
    double egyseg = 0;
};
// Nothing when the row's rate is empty or no number: that is no rate of 0.
std::optional<Oldal> oldal(const rates::ArfolyamSor& s)
{
    const Value a = Module1::NullSzam(s.arfolyam);
    const Value e = Module1::NullSzam(s.egyseg);
    if (s.arfolyam.isNullOrEmpty() || !a.isNumber())
        return std::nullopt;
    return Oldal{a.asDouble(), e.isNumber() ? double(qint16(e.asDouble())) : 0};
}

QString hetSzoveg(const ui::YearWeek& h)
{
    return QStringLiteral("%1. %2. hét").arg(h.year).arg(h.week);
}

// "Felhasznált hét: 2026. 11. hét", or with both codes when the two came from different periods.
QString felhasznalt(const QString& mi, const QString& mit, const std::optional<QString>& mitIdo, const QString& mire,
                    const std::optional<QString>& mireIdo)
{
    QString s = QStringLiteral("Felhasznált %1: ").arg(mi);
    if (mitIdo && mireIdo && *mitIdo != *mireIdo)
        return s + mit + QLatin1Char(' ') + *mitIdo + QStringLiteral(", ") + mire + QLatin1Char(' ') + *mireIdo;
    return s + (mitIdo ? *mitIdo : mireIdo ? *mireIdo : QString());
}

// True for a manual box that gives the conversion nothing to start from: empty, no number, or 0.
bool keziNincsSzam(const ui::TextBox& box)
{
    double x = 0;
    return !ui::parseNumber(box.text(), x) || x == 0;
}

// Why a manual figure, a number other than 0, is none the conversion takes; empty when it is one.
// A rate must be a rate as the rate tables hold it, a unit a whole number of 16 bits.
QString keziHiba(const ui::TextBox& box, const QString& felirat, bool egyseg)
{
    if (!egyseg) {
        // Held exactly: another figure would give a result that is not the typed one's.
        return ui::heldExactly(box.text(), ui::Figure::Rate) ? QString()
                                                             : ui::notHeldExactlyMessage(felirat, ui::Figure::Rate);
    }
    if (std::abs(Module1::NullSzam(box.text()).asDouble()) > std::numeric_limits<qint16>::max())
        return QStringLiteral("A(z) %1 mezőbe írt egység túl nagy: legfeljebb %2 lehet!")
            .arg(felirat)
            .arg(std::numeric_limits<qint16>::max());
    return {};
}

} // namespace

ValutavaltoFormX::ValutavaltoFormX()
    : FormBase(QStringLiteral("ValutavaltoFormX"))
{
    setWindowTitle(QStringLiteral("Valuta átváltása forint alapon egységre számítva - Palmorin"));
    setClientSizeTwips(11040, 5400);
    setBorderStyle(ui::BorderStyle::FixedSingle);
    setControlBox(false);
    setStartPosition(ui::StartPosition::CenterScreen);
    layOut();

    connect(&DBGrid1, &ui::DataGrid::click, this, &ValutavaltoFormX::DBGrid1_Click);
    DBGrid1.setKeyPress([this](int& key) { DBGrid1_KeyPress(key); });
    connect(Command1, &QPushButton::clicked, this, &ValutavaltoFormX::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &ValutavaltoFormX::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &ValutavaltoFormX::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &ValutavaltoFormX::Command4_Click);
    connect(ValUjSor, &QAction::triggered, this, &ValutavaltoFormX::ValUjSor_Click);
    connect(ValTorol, &QAction::triggered, this, &ValutavaltoFormX::ValTorol_Click);
    connect(ArfolyamValt, &QAction::triggered, this, &ValutavaltoFormX::ArfolyamValt_Click);
    connect(ValRejt, &QAction::triggered, this, &ValutavaltoFormX::ValRejt_Click);
    connect(ValKilep, &QAction::triggered, this, &ValutavaltoFormX::ValKilep_Click);
}

ValutavaltoFormX& ValutavaltoFormX::instance()
{
    return ui::Forms::get<ValutavaltoFormX>();
}

void ValutavaltoFormX::layOut()
{
    QWidget* c = client();
    // The pair list: cells are edited in place, rows come and go through the menu only.
    ui::place(&DBGrid1, 120, 120, 5400, 4200);
    DBGrid1.setColumns({{QStringLiteral("Mit"), QStringLiteral("Mit"), 2100, false},
                        {QStringLiteral("Mire"), QStringLiteral("Mire"), 2100, false}});
    DBGrid1.setAllowUpdate(true);
    DBGrid1.setAllowDelete(false);
    DBGrid1.setHeaderSort(false);
    ui::place(&ValutavaltData, 120, 4380, 5400, 300);
    Command1 = gomb(c, QStringLiteral("OK"), 120, 4800, 1215, 375);
    Command1->setToolTip(QStringLiteral("Sor mentése"));

    Label1 = cimke(c, QStringLiteral("Árfolyam dátuma - heti vagy napi:"), 5760, 120);
    ui::place(&DTPicker1, 5760, 360, 1800, 315);
    MonthView1.hide();
    Label2 = cimke(c, QStringLiteral("Átváltás ,-ról ,-ra"), 5760, 780, true);

    Label4 = cimke(c, QStringLiteral("HETI ÁRFOLYAM SZERINTI VÁLTÁS"), 5760, 1140, true);
    Command2 = gomb(c, QStringLiteral("Átváltás"), 5760, 1380, 1215, 375);
    Label3 = cimke(c, QStringLiteral("Eredmény"), 7200, 1440, true);
    Label11 = cimke(c, QString(), 5760, 1800);

    Label5 = cimke(c, QStringLiteral("NAPI ÁRFOLYAM SZERINTI VÁLTÁS"), 5760, 2220, true);
    Command3 = gomb(c, QStringLiteral("Átváltás"), 5760, 2460, 1215, 375);
    Label6 = cimke(c, QStringLiteral("Eredmény"), 7200, 2520, true);
    Label12 = cimke(c, QString(), 5760, 2880);

    Label7 = cimke(c, QStringLiteral("KÉZI ÁRFOLYAM SZERINTI VÁLTÁS"), 5760, 3300, true);
    Label9 = cimke(c, QStringLiteral("Árfolyam érték - mit           mire:"), 5760, 3540);
    ui::place(&Text1, 5760, 3780, 1215, 285);
    ui::place(&Text2, 7080, 3780, 1215, 285);
    Label10 = cimke(c, QStringLiteral("Egység:"), 8400, 3810);
    ui::place(&Text3, 9120, 3780, 615, 285);
    ui::place(&Text4, 9840, 3780, 615, 285);
    const int label10Vege = Label10->x() + Label10->sizeHint().width() + ui::tw(60);
    if (Text3.x() < label10Vege) {
        Text3.move(label10Vege, Text3.y());
        Text4.move(label10Vege + Text3.width() + ui::tw(90), Text4.y());
    }
    Command4 = gomb(c, QStringLiteral("Átváltás"), 5760, 4200, 1215, 375);
    Label8 = cimke(c, QStringLiteral("Eredmény"), 7200, 4260, true);

    ValAdatm = menuBar()->addMenu(QStringLiteral("&Adatműveletek"));
    ValUjSor = ValAdatm->addAction(QStringLiteral("Új sor"));
    ValAdatm->addSeparator();
    ValTorol = ValAdatm->addAction(QStringLiteral("Törlés (sor)"));
    ArfolyamValt = menuBar()->addAction(QStringLiteral("&Árfolyam"));
    ValRejt = menuBar()->addAction(QStringLiteral("&Rejtés"));
    ValKilep = menuBar()->addAction(QStringLiteral("&Kilépés"));
}

void ValutavaltoFormX::Form_Load()
{
    // The pairs are read from parameter.kmx. A damaged one is said here, naming it: the pair table
    // stays closed and its commands disabled, so that nothing is read from or written into it,
    // while the manual conversion, which needs neither the pairs nor a rate table, works on.
    const QString serules =
        data::damageOf(engine::Database::resolvePath(QStringLiteral("parameter.kmx")), QStringLiteral("Valutavalto"));
    const bool parok = serules.isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{&DBGrid1, &ValutavaltData, Command1, Command2, Command3})
        w->setEnabled(parok);
    ValAdatm->setEnabled(parok);
    if (!parok) {
        ValutavaltData.keepClosed();
        Module1::SerultFajlUzenet(QStringLiteral("parameter.kmx"),
                                  serules + QStringLiteral("\n\nAz átváltó a valutapárok nélkül nyílik meg: a heti és a "
                                                           "napi átváltás és a párok szerkesztése nem használható, a kézi "
                                                           "átváltás igen."));
    }
    DTPicker1.setDate(QDate::currentDate());
    Text1.setText(QStringLiteral("0"));
    Text2.setText(QStringLiteral("0"));
    Text3.setText(QStringLiteral("1"));
    Text4.setText(QStringLiteral("1"));
}

void ValutavaltoFormX::Form_QueryUnload(bool& cancel, ui::UnloadMode mode)
{
    // No control box: "Kilépés" is the way out.
    if (mode == ui::UnloadMode::Frame)
        cancel = true;
}

// --- the pair list ---------------------------------------------------------------------------

bool ValutavaltoFormX::vanPar() const
{
    return ValutavaltData.isOpen() && ValutavaltData.recordCount() > 0;
}

bool ValutavaltoFormX::parSor(QString& mit, QString& mire) const
{
    if (!vanPar() || !ValutavaltData.rs().hasCurrent())
        return false;
    mit = Funcs::NullSzovegText(ValutavaltData.rs().value(0));
    mire = Funcs::NullSzovegText(ValutavaltData.rs().value(1));
    return true;
}

void ValutavaltoFormX::DBGrid1_Click()
{
    QString mit, mire;
    parSor(mit, mire);
    Label2->setText(QStringLiteral("Átváltás ") + mit + QStringLiteral(" -ról ") + mire + QStringLiteral(" - ra"));
}

void ValutavaltoFormX::DBGrid1_KeyPress(int& key)
{
    // A currency code has three characters: beyond that only backspace passes.
    if (DBGrid1.currentCellText().size() >= 3 && key != 8) {
        key = 0;
        ui::dialogs().beep();
    }
}

ui::Refusal ValutavaltoFormX::mentesHiba(std::function<void()> undo)
{
    return {.text = QStringLiteral("Az adat nem menthető!"),
            .title = QStringLiteral("FIGYELEM! Adatzárolás (rekord lock) vagy nem kért új sort - ValutavaltData"),
            .icon = Icon::Exclamation,
            .arrow = false,
            .undo = std::move(undo)};
}

void ValutavaltoFormX::Command1_Click()
{
    DBGrid1.commitEdit();
    if (!vanPar() || !ValutavaltData.rs().hasCurrent()) {
        ui::showRefusal(DbError(engine::ErrorKind::NoCurrentRecord, {}), mentesHiba());
        return;
    }
    ui::dbStep([this] { ValutavaltData.update(); }, mentesHiba([this] { ValutavaltData.cancelUpdate(); }));
}

void ValutavaltoFormX::ValUjSor_Click()
{
    if (!ValutavaltData.isOpen())
        return;
    DBGrid1.commitEdit();
    ui::dbStep(
        [this] {
            ValutavaltData.addNew();
            ValutavaltData.update();
            ValutavaltData.rs().moveLast();
        },
        mentesHiba([this] { ValutavaltData.cancelUpdate(); }));
}

void ValutavaltoFormX::ValTorol_Click()
{
    if (!vanPar() || !ValutavaltData.rs().hasCurrent())
        return;
    ui::Dialogs& d = ui::dialogs();
    d.beep();
    if (d.message(QStringLiteral("Biztosan törli a sort?"), QStringLiteral("FIGYELEM! TÖRLÉS!"), Icon::None, Buttons::YesNo) !=
        Answer::Yes)
        return;
    engine::Recordset& rs = ValutavaltData.rs();
    // Learns whether another user holds the row.
    if (!ui::dbStep(
            [&rs] {
                rs.edit();
                rs.cancelUpdate();
            },
            {.text = QStringLiteral("Az adat jelenleg zárolt, nem törölhető!"),
             .title = QStringLiteral("FIGYELEM! Adatzárolás (rekord lock) ValutavaltData"),
             .icon = Icon::Exclamation,
             .arrow = false}))
        return;
    // A row that goes meanwhile leaves nothing to delete; the grid stays where it is.
    ui::dbQuiet([&rs] {
        rs.deleteCurrent();
        rs.moveNext();
        if (rs.eof() && rs.recordCount() > 0)
            rs.moveLast();
    });
}

// --- conversions ------------------------------------------------------------------------------

void ValutavaltoFormX::ArfolyamAblakMegnyitasa()
{
    ValutaArfolyamFormX::instance().showModal(this, ui::OwnerDuring::Unchanged);
}

void ValutavaltoFormX::hianyzoArfolyam(const QString& kerdes, const QString& nemUzenet)
{
    ui::Dialogs& d = ui::dialogs();
    d.setPointer(Pointer::Arrow);
    d.beep();
    if (d.message(kerdes, QStringLiteral("HIBA!"), Icon::None, Buttons::YesNo) == Answer::Yes) {
        Module1::HivoForm = QStringLiteral("ValutavaltoFormX");
        d.setPointer(Pointer::Arrow);
        ArfolyamAblakMegnyitasa();
        d.setPointer(Pointer::Arrow);
        return;
    }
    d.setPointer(Pointer::Arrow);
    d.beep();
    d.message(nemUzenet, VegyenFelCim, Icon::Information);
}

void ValutavaltoFormX::nemSzamithato(const QString& uzenet, const QString& cim)
{
    ui::Dialogs& d = ui::dialogs();
    d.setPointer(Pointer::Arrow);
    d.beep();
    d.message(uzenet, cim, Icon::Information);
}

void ValutavaltoFormX::Atvaltas(const Arfolyamok& a)
{
    QString mit, mire;
    if (!parSor(mit, mire))
        return;
    a.eredmeny->setText(QStringLiteral("Eredmény"));
    a.felhasznalt->setText(QString());
    ui::Dialogs& d = ui::dialogs();
    ui::dbStep([&] {
        auto db = engine::Database::open(QStringLiteral("betarol.mdb"));
        if (db->recordCount(a.tabla) == 0)
            return;
        if (!a.vanIdoszak(*db)) {
            hianyzoArfolyam(a.hianyKerdes, a.hianyUzenet);
            return;
        }
        // The forint is 1 forint a unit: it needs no row.
        std::optional<rates::ArfolyamSor> mitSor, mireSor;
        if (mit != Forint && !(mitSor = a.keres(*db, mit))) {
            d.setPointer(Pointer::Arrow);
            d.beep();
            d.message(a.mitHianyzik, a.hibaCim, a.hibaIkon);
            return;
        }
        if (mire != Forint && !(mireSor = a.keres(*db, mire))) {
            d.setPointer(Pointer::Arrow);
            d.beep();
            d.message(a.mireHianyzik, a.hibaCim, a.hibaIkon);
            return;
        }
        const std::optional<Oldal> x = mitSor ? oldal(*mitSor) : Oldal{1, 1};
        const std::optional<Oldal> y = mireSor ? oldal(*mireSor) : Oldal{1, 1};
        // A stored rate that is empty or no number gives no result, and nothing to say: "Eredmény"
        // stays.
        if (!x || !y)
            return;
        // A stored figure that is no rate (below zero, shown as 0, beyond the range; written by
        // another program or kept from an old file) converts nothing, and the currency is named; a
        // rate of 0 is a rate.
        for (const auto& [kod, o] : {std::pair{mit, *x}, std::pair{mire, *y}}) {
            if (!ui::rateHeld(o.arfolyam)) {
                nemSzamithato(TaroltNemArfolyam.arg(kod), a.hibaCim);
                return;
            }
        }
        // A unit of 0 or a rate of Mire of 0 gives no result, and nothing to say: "Eredmény" stays.
        const auto eredmeny = rates::atvaltas(x->arfolyam, x->egyseg, y->arfolyam, y->egyseg);
        if (!eredmeny)
            return;
        if (!ui::rateHeld(*eredmeny)) {
            nemSzamithato(EredmenyNemArfolyam, a.hibaCim);
            return;
        }
        a.eredmeny->setText(ui::numberText(*eredmeny));
        auto ido = [&](const std::optional<rates::ArfolyamSor>& s) {
            return s ? std::optional<QString>(a.ido(*s)) : std::nullopt;
        };
        a.felhasznalt->setText(felhasznalt(a.idoszak, mit, ido(mitSor), mire, ido(mireSor)));
    }, {.title = a.hibaCim, .icon = Icon::Exclamation, .beep = false});
}

void ValutavaltoFormX::Command2_Click()
{
    if (!vanPar())
        return;
    MonthView1.setValue(DTPicker1.date());
    const ui::YearWeek het{MonthView1.year(), MonthView1.week()};
    Atvaltas({Label3, Label11, rates::VamTabla, QStringLiteral("hét"),
              [&](engine::Database& db) { return rates::vanHet(db, het); },
              [&](engine::Database& db, const QString& kod) { return rates::hetiArfolyam(db, het, kod); },
              [](const rates::ArfolyamSor& s) { return hetSzoveg(s.het); },
              QStringLiteral("Nincs felvéve erre a hétre árfolyam! Felvesz adatokat?"),
              QStringLiteral("Nem számítható adat érvényes árfolyam nélkül!"),
              QStringLiteral("HIBA! Az árfolyam adattörzsben a megadott devizanem nem szerepel (mit)!"),
              QStringLiteral("HIBA! Az árfolyam adattörzsben a megadott devizanem nem szerepel (mire)!"), HetiHibaCim,
              Icon::Exclamation});
}

void ValutavaltoFormX::Command3_Click()
{
    if (!vanPar())
        return;
    const QDate nap = DTPicker1.date();
    Atvaltas({Label6, Label12, rates::KereskTabla, QStringLiteral("nap"),
              [&](engine::Database& db) { return rates::vanNapIg(db, nap); },
              [&](engine::Database& db, const QString& kod) { return rates::napiArfolyam(db, nap, kod); },
              [](const rates::ArfolyamSor& s) { return ui::dateText(s.nap); },
              QStringLiteral("Nincs felvéve erre a napra kereskedelmi árfolyam! Felvesz adatokat?"),
              QStringLiteral("Nem számítható adat érvényes napi árfolyam nélkül!"),
              QStringLiteral("HIBA! A napi árfolyam adattörzsben a megadott devizanem nem szerepel (mit)!"),
              QStringLiteral("HIBA! A napi árfolyam adattörzsben a megadott devizanem nem szerepel (mire)!"), NapiHibaCim,
              Icon::Information});
}

void ValutavaltoFormX::Command4_Click()
{
    Label8->setText(QStringLiteral("Eredmény"));
    const struct {
        ui::TextBox* box;
        QString felirat;
        bool egyseg;
    } dobozok[] = {{&Text1, QStringLiteral("Árfolyam érték - mit"), false},
                   {&Text2, QStringLiteral("Árfolyam érték - mire"), false},
                   {&Text3, QStringLiteral("Egység - mit"), true},
                   {&Text4, QStringLiteral("Egység - mire"), true}};
    // An empty box, one that is no number or 0 only beeps: there is nothing to say.
    for (const auto& d : dobozok) {
        if (keziNincsSzam(*d.box)) {
            ui::dialogs().beep();
            return;
        }
    }
    for (const auto& d : dobozok) {
        const QString hiba = keziHiba(*d.box, d.felirat, d.egyseg);
        if (!hiba.isEmpty()) {
            ui::dialogs().beep();
            ui::dialogs().message(hiba, QStringLiteral("FIGYELEM!"), Icon::Exclamation);
            d.box->setFocus();
            return;
        }
    }
    const double mitArf = Module1::NullSzam(Text1.text()).asDouble(), mireArf = Module1::NullSzam(Text2.text()).asDouble();
    // Units are whole numbers: the nearest one, a half going to the even neighbour. One that comes
    // to 0 gives no result, and nothing to say: "Eredmény" stays.
    const double a = std::nearbyint(Module1::NullSzam(Text3.text()).asDouble());
    const double b = std::nearbyint(Module1::NullSzam(Text4.text()).asDouble());
    const auto eredmeny = rates::atvaltas(mitArf, a, mireArf, b);
    if (!eredmeny)
        return;
    if (!ui::rateHeld(*eredmeny)) {
        nemSzamithato(EredmenyNemArfolyam, HetiHibaCim);
        return;
    }
    Label8->setText(ui::numberText(*eredmeny));
}

// --- menu ---------------------------------------------------------------------------------------

void ValutavaltoFormX::ArfolyamValt_Click()
{
    ArfolyamAblakMegnyitasa();
}

void ValutavaltoFormX::ValRejt_Click()
{
    showMinimized();
}

void ValutavaltoFormX::ValKilep_Click()
{
    DBGrid1.commitEdit();
    // A save that the database refuses keeps the window open with what was typed.
    if (!ui::DataControl::closeAll({&ValutavaltData}))
        return;
    unload();
}
