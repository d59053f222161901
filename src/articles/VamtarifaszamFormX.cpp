#include "VamtarifaszamFormX.h"

#include "DbStep.h"
#include "Dialogs.h"
#include "Format.h"
#include "Module1.h"
#include "Naplo.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>

using engine::DbError;
using ui::Answer;
using ui::Buttons;
using ui::Icon;
using ui::Pointer;

namespace {

const QString Szam = QStringLiteral("Vámtarifaszám");
constexpr int SzamHossz = 10;

// The window's clean-up steps run with errors ignored: a refusal leaves that step undone and
// the next one goes on. False when the step was refused.
bool hibaNelkul(const std::function<void()>& lepes)
{
    return ui::dbQuiet(lepes);
}

} // namespace

VamtarifaszamFormX::VamtarifaszamFormX()
    : FormBase(QStringLiteral("VamtarifaszamFormX"))
{
    setWindowTitle(QStringLiteral("Vámtarifaszám törzs (saját) - Palmorin"));
    setClientSizeTwips(6615, 7815);
    setBorderStyle(ui::BorderStyle::FixedSingle);
    setControlBox(false);
    setStartPosition(ui::StartPosition::CenterScreen);

    // Every column in table order, headed by its field name; cells are edited in place, rows
    // are neither added nor deleted in the grid.
    ui::place(&DBGrid1, 120, 120, 6375, 4695);
    DBGrid1.setAllowUpdate(true);
    DBGrid1.setAllowDelete(false);
    ui::place(&Vamtarifaszam, 120, 4800, 6375, 345);

    ui::place(&Text1, 120, 5280, 1455, 285);
    Text1.setMaxLength(SzamHossz);
    Text1.setKeyFilter(ui::KeyFilter::digits());
    Label2 = new ui::Label(client(), QStringLiteral("10 karakter megadása!"));
    Label2->move(ui::tw(1800), ui::tw(5280));
    Label2->setAutoSize(true);
    Label7 = new ui::Label(client(), QStringLiteral("Tarifális megnevezés:"));
    Label7->move(ui::tw(120), ui::tw(5640));
    Label7->setAutoSize(true);
    ui::place(&Text2, 120, 5880, 6375, 375);
    Text2.setMaxLength(255);
    Label1 = new ui::Label(client(), QStringLiteral("-"));
    Label1->move(ui::tw(120), ui::tw(6360));
    Label1->setAutoSize(true);
    Label8 = new ui::Label(client(), QStringLiteral("Különös mértékegység:"));
    Label8->move(ui::tw(120), ui::tw(6720));
    Label8->setAutoSize(true);
    ui::place(&Text3, 1920, 6720, 615, 285);
    Text3.setMaxLength(3);
    // The label's caption is wider in this font than in the one the window was drawn with:
    // the box moves right rather than cover it.
    const int label8Vege = Label8->x() + Label8->sizeHint().width() + ui::tw(60);
    if (Text3.x() < label8Vege)
        Text3.move(label8Vege, Text3.y());

    auto* Line1 = new QFrame(client());
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Plain);
    Line1->setGeometry(ui::tw(120), ui::tw(7080), ui::tw(6480 - 120), 1);

    OKE = new QPushButton(QStringLiteral("OK"), client());
    ui::place(OKE, 120, 7200, 1335, 495);
    megse = new QPushButton(QStringLiteral("Mégse"), client());
    ui::place(megse, 5160, 7200, 1335, 495);

    // The activity log's data control; the person does not work with it.
    ui::place(&Regisztrálás, 0, 0, 1935, 345);
    Regisztrálás.hide();

    vt01 = menuBar()->addMenu(QStringLiteral("&Adatkezelés"));
    vt02 = vt01->addAction(QStringLiteral("Új vámtarifaszám"));
    vt01->addSeparator();
    vt05 = vt01->addAction(QStringLiteral("Törlés"));
    vt01->addSeparator();
    vt07 = vt01->addAction(QStringLiteral("Ellenőrzés-Kilépés"));
    vt08 = menuBar()->addMenu(QStringLiteral("&Keresés"));
    vt09 = vt08->addAction(QStringLiteral("Vámtarifaszámra"));
    vt10 = vt08->addAction(QStringLiteral("Keresés megnevezésre"));
    // Help has no topic for this window: the menu stays disabled.
    VamtSeg = menuBar()->addMenu(QStringLiteral("&Segédlet"));
    VamtSeg->menuAction()->setEnabled(false);
    VTRejt = menuBar()->addAction(QStringLiteral("&Rejtés"));

    connect(vt02, &QAction::triggered, this, &VamtarifaszamFormX::vt02_Click);
    connect(vt05, &QAction::triggered, this, &VamtarifaszamFormX::vt05_Click);
    connect(vt07, &QAction::triggered, this, &VamtarifaszamFormX::vt07_Click);
    connect(vt09, &QAction::triggered, this, &VamtarifaszamFormX::vt09_Click);
    connect(vt10, &QAction::triggered, this, &VamtarifaszamFormX::vt10_Click);
    connect(VTRejt, &QAction::triggered, this, &VamtarifaszamFormX::VTRejt_Click);
    connect(OKE, &QPushButton::clicked, this, &VamtarifaszamFormX::OKE_Click);
    connect(megse, &QPushButton::clicked, this, &VamtarifaszamFormX::megse_Click);
    connect(&DBGrid1, &ui::DataGrid::click, this, &VamtarifaszamFormX::DBGrid1_Click);
    DBGrid1.setKeyPress([this](int& key) { DBGrid1_KeyPress(key); });
}

VamtarifaszamFormX& VamtarifaszamFormX::instance()
{
    return ui::Forms::get<VamtarifaszamFormX>();
}

// --- lifetime --------------------------------------------------------------------------------

void VamtarifaszamFormX::Form_Initialize()
{
    ui::dialogs().setPointer(Pointer::Arrow);
    // Only the first opening in a run stands on the last row: reaching the recordset here
    // loads the window.
    load();
    UtolsoSorJelol();
}

void VamtarifaszamFormX::UtolsoSorJelol()
{
    if (Vamtarifaszam.recordCount() > 0)
        hibaNelkul([this] { Vamtarifaszam.rs().moveLast(); });
}

void VamtarifaszamFormX::Form_Load()
{
    ui::dialogs().setPointer(Pointer::Arrow);
}

void VamtarifaszamFormX::Form_QueryUnload(bool& cancel, ui::UnloadMode mode)
{
    // No control box: the window closes only through Mégse or "Ellenőrzés-Kilépés".
    if (mode == ui::UnloadMode::Frame)
        cancel = true;
}

void VamtarifaszamFormX::Form_Unload(bool&)
{
    RacsSzerkesztesLezarasa();
}

bool VamtarifaszamFormX::vanAktualisSor() const
{
    return Vamtarifaszam.isOpen() && Vamtarifaszam.rs().recordCount() > 0 && Vamtarifaszam.rs().hasCurrent();
}

void VamtarifaszamFormX::RacsSzerkesztesLezarasa()
{
    // A cell still being typed into is stored, not dropped, when the window closes: a menu
    // command does not take the focus from the cell as a button does.
    QTableView* v = DBGrid1.view();
    QWidget* szerkeszto = v->indexWidget(v->currentIndex());
    if (!szerkeszto || !Vamtarifaszam.isOpen())
        return;
    QMetaObject::invokeMethod(v, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, szerkeszto));
    QMetaObject::invokeMethod(v, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, szerkeszto),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

// --- grid ------------------------------------------------------------------------------------

void VamtarifaszamFormX::DBGrid1_Click()
{
    Label1->setText(QStringLiteral("Javítás"));
}

void VamtarifaszamFormX::DBGrid1_KeyPress(int& key)
{
    ui::Dialogs& d = ui::dialogs();
    d.setPointer(Pointer::Arrow);
    // Every key typed into the grid is logged, the refused ones too.
    if (!Module1::NaploIras(Regisztrálás.recordset(), QStringLiteral("Vámtarifaszám fajtakód törzs javítás"), true))
        d.beep();
    key = ui::KeyFilter::decimal().apply(key);
    d.setPointer(Pointer::Arrow);
}

// --- Adatkezelés ---------------------------------------------------------------------------

bool VamtarifaszamFormX::UresSorFelvetele()
{
    if (!ui::dbStep([this] { Vamtarifaszam.addNew(); },
                    {.text = QStringLiteral("A VTSZ tábla jelenleg zárolt! Lépjen vissza és próbálja újra!"),
                     .title = QStringLiteral("Az ADDNEW hibáról kérem értesítse a fejlesztőket!")}))
        return false;
    if (!ui::dbStep([this] { Vamtarifaszam.update(); },
                    {.text = QStringLiteral("A rekord még nem menthető! Valószínűleg nem volt frissítve az adatbázis!"),
                     .title = QStringLiteral("FIGYELEM! Vamtarifaszam UPDATE HIBA!"),
                     .undo = [this] { hibaNelkul([this] { Vamtarifaszam.cancelUpdate(); }); }}))
        return false;
    hibaNelkul([this] { Vamtarifaszam.rs().moveLast(); });
    return true;
}

void VamtarifaszamFormX::vt02_Click()
{
    // The window's own "new number" has no messages of its own: a refusal is reported in the
    // engine's words, and a row that could not be stored is not left half added.
    ui::Refusal felvetelHiba = ui::reportedBy(Vamtarifaszam, true);
    if (ui::dbStep([this] { Vamtarifaszam.addNew(); }, felvetelHiba)) {
        felvetelHiba.undo = [this] { hibaNelkul([this] { Vamtarifaszam.cancelUpdate(); }); };
        if (ui::dbStep([this] { Vamtarifaszam.update(); }, felvetelHiba))
            hibaNelkul([this] { Vamtarifaszam.rs().moveLast(); });
    }
    ui::dialogs().setPointer(Pointer::Arrow);
}

void VamtarifaszamFormX::vt05_Click()
{
    if (!vanAktualisSor())
        return;
    ui::Dialogs& d = ui::dialogs();
    d.setPointer(Pointer::Arrow);
    d.beep();
    if (d.message(QStringLiteral("Biztosan törli a kijelölt sort?"), QStringLiteral("FIGYELEM! Törlés!"), Icon::None,
                  Buttons::YesNo)
        == Answer::Yes) {
        engine::Recordset& rs = Vamtarifaszam.rs();
        // Lock test: another workstation editing the row keeps it.
        if (!ui::dbStep([&] { rs.edit(); },
                        {.text = QStringLiteral("Az adat jelenleg zárolt, nem törölhető! Próbálja újra!"),
                         .title = QStringLiteral("FIGYELEM! Adatzárolás (rekord lock)")}))
            return;
        hibaNelkul([&] { rs.deleteCurrent(); });
        hibaNelkul([&] { rs.moveNext(); });
        hibaNelkul([&] { rs.requery(); });
        DBGrid1.refreshGrid();
        hibaNelkul([&] {
            rs.moveFirst();
            if (rs.hasCurrent())
                Module1::VtszKonyvjelzo = rs.bookmark();
        });
    }
    d.setPointer(Pointer::Arrow);
}

void VamtarifaszamFormX::HosszHiba()
{
    ui::Dialogs& d = ui::dialogs();
    d.setPointer(Pointer::Arrow);
    d.beep();
    d.message(QStringLiteral("A vámtarifaszám kizárólag 10 jegyű lehet!"), QStringLiteral("FIGYELEM HIBA!"),
              Icon::Exclamation, Buttons::OK);
    Text1.setFocus();
}

void VamtarifaszamFormX::Bezaras()
{
    hibaNelkul([this] { Vamtarifaszam.closeRecordset(); });
    hibaNelkul([this] { Regisztrálás.closeRecordset(); });
    ui::dialogs().setPointer(Pointer::Arrow);
    unload();
}

void VamtarifaszamFormX::vt07_Click()
{
    if (vanAktualisSor() && Text1.text().size() < SzamHossz) {
        HosszHiba();
        return;
    }
    // What is still typed in a cell or the boxes is stored before the window closes; a store
    // that the database refuses keeps the window open with the text, after the message.
    RacsSzerkesztesLezarasa();
    if (!Vamtarifaszam.writeChanges())
        return;
    Bezaras();
}

// --- Keresés ---------------------------------------------------------------------------------

void VamtarifaszamFormX::Kereses(const QString& mezo, const QString& kerdes, const QString& cim, const QString& nincs,
                                 const QString& nincsCim)
{
    if (!vanAktualisSor())
        return;
    ui::Dialogs& d = ui::dialogs();
    d.setPointer(Pointer::Arrow);
    const QString valasz = d.input(kerdes, cim);
    if (valasz.isEmpty())
        return;
    d.setPointer(Pointer::Hourglass);
    // A prefix match on the typed text as it stands: only * and ? work as wildcards, a quote
    // or a bracket is just a character.
    const engine::Criteria feltetel{{mezo, engine::Compare::Like, engine::Value(valasz + QLatin1Char('*'))}};
    ui::dbStep(
        [&] {
            engine::Recordset& rs = Vamtarifaszam.rs();
            if (!rs.findFirst(feltetel)) {
                d.setPointer(Pointer::Arrow);
                d.beep();
                d.message(nincs, nincsCim, Icon::Information, Buttons::OK);
                rs.requery();
            }
        },
        ui::reportedBy(Vamtarifaszam, true));
    d.setPointer(Pointer::Arrow);
}

void VamtarifaszamFormX::vt09_Click()
{
    Kereses(QStringLiteral("vámtarifaszám"), QStringLiteral("Kérem a vámtarifaszámot:"),
            QStringLiteral("Keresés vámtarifaszámra"),
            QStringLiteral("Nincs ilyen vámtarifaszám! Keressen újra, vagy tallózzon a listában!"),
            QStringLiteral("FIGYELEM! Keresés vámtarifaszámra"));
}

void VamtarifaszamFormX::vt10_Click()
{
    Kereses(QStringLiteral("Tarifális megnevezés"), QStringLiteral("Kérem a tarifális megnevezést:"),
            QStringLiteral("Keresés megnevezésre"),
            QStringLiteral("Nincs ilyen tarifális megnevezés! Keressen újra, vagy tallózzon a listában!"),
            QStringLiteral("FIGYELEM! Keresés tarifális megnevezésre"));
}

// --- buttons ---------------------------------------------------------------------------------

void VamtarifaszamFormX::OKE_Click()
{
    if (!vanAktualisSor())
        return;
    ui::Dialogs& d = ui::dialogs();
    d.setPointer(Pointer::Hourglass);
    engine::Recordset& rs = Vamtarifaszam.rs();
    Module1::VtszKonyvjelzo = rs.bookmark();
    if (Text1.text().size() == SzamHossz) {
        // Leaving the row stores the boxes; coming back shows what was stored.
        ui::dbStep(
            [&] {
                rs.moveFirst();
                rs.setBookmark(Module1::VtszKonyvjelzo);
                VTSZ = Funcs::NullSzovegText(rs.value(Szam));
            },
            ui::reportedBy(Vamtarifaszam, true));
    } else {
        HosszHiba();
    }
    d.setPointer(Pointer::Arrow);
}

void VamtarifaszamFormX::megse_Click()
{
    ui::Dialogs& d = ui::dialogs();
    RacsSzerkesztesLezarasa();
    // Mégse stores what was typed before it tidies; a refused store keeps the window open.
    if (!Vamtarifaszam.writeChanges())
        return;
    if (vanAktualisSor()) {
        engine::Recordset& rs = Vamtarifaszam.rs();
        Module1::VtszKonyvjelzo = rs.bookmark();
        // Storing what was typed, then the first row's check; a row another workstation holds
        // skips the check.
        hibaNelkul([&] { rs.moveFirst(); });
        if (hibaNelkul([&] { rs.edit(); })) {
            hibaNelkul([&] { rs.cancelUpdate(); });
            hibaNelkul([&] {
                const engine::Value szam = rs.value(Szam);
                if (!szam.isNullOrEmpty() && szam.asText().size() != SzamHossz) {
                    hibaNelkul([&] { rs.deleteCurrent(); });
                    rs.moveNext();
                }
            });
            hibaNelkul([&] {
                if (rs.hasCurrent())
                    Module1::VtszKonyvjelzo = rs.bookmark();
            });
        }
    }

    d.setPointer(Pointer::Arrow);
    d.beep();
    if (d.message(QStringLiteral("Kéri az adatok teljeskörű ellenőrzését?"), QStringLiteral("Ellenőrzés..."),
                  Icon::None, Buttons::YesNo)
        == Answer::Yes) {
        d.setPointer(Pointer::Hourglass);
        Label1->setText(QStringLiteral("Ellenőrzés..."));
        if (vanAktualisSor()) {
            engine::Recordset& rs = Vamtarifaszam.rs();
            hibaNelkul([&] {
                rs.moveFirst();
                const engine::Value szam = rs.value(Szam);
                if (szam.isNullOrEmpty() || szam.asText().size() == SzamHossz)
                    rs.setBookmark(Module1::VtszKonyvjelzo);
            });
            // Only the position label is redrawn while the table is walked.
            Text2.hide();
            DBGrid1.hide();
            while (!rs.eof()) {
                Label7->repaint();
                hibaNelkul([&] {
                    const engine::Value szam = rs.value(Szam);
                    if (szam.isText() && szam.textRef().isEmpty())
                        rs.deleteCurrent();
                });
                if (!hibaNelkul([&] { rs.moveNext(); }))
                    break;
                Label7->setText(QString::number(rs.absolutePosition()));
            }
            hibaNelkul([&] { rs.requery(); });
        }
    }
    Bezaras();
}

void VamtarifaszamFormX::VTRejt_Click()
{
    showMinimized();
}

// --- the article window's "Új vámtarifaszám" -------------------------------------------------

bool VamtarifaszamFormX::UjVamC(QWidget* owner)
{
    VamtarifaszamFormX& f = instance();
    f.load();
    f.VTSZ.clear();
    if (f.Vamtarifaszam.recordCount() > 0) {
        ui::dbStep(
            [&f] {
                f.Vamtarifaszam.rs().requery();
                f.Vamtarifaszam.rs().moveFirst();
            },
            ui::reportedBy(f.Vamtarifaszam));
    } else if (!f.UresSorFelvetele()) {
        return false;
    }
    ui::dialogs().setPointer(Pointer::Arrow);
    auto* tulajdonos = qobject_cast<ui::FormBase*>(owner);
    if (!tulajdonos && owner)
        tulajdonos = qobject_cast<ui::FormBase*>(owner->window());
    f.showModal(tulajdonos);
    return true;
}
