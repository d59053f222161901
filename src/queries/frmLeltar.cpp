#include "frmLeltar.h"

#include "Database.h"
#include "DbStep.h"
#include "Dialogs.h"
#include "Format.h"
#include "KeyRouterPlatform.h"
#include "LeltarKeszlet.h"
#include "Module1.h"
#include "frmChLeltar.h"
#include "frmProgress.h"
#include "rptLeltar.h"

#include <QApplication>
#include <QWindow>
#include <optional>

namespace queries {

namespace {
const QString CRLF = QStringLiteral("\r\n");
const QString NapSorai = QStringLiteral("SELECT * FROM LELTAR WHERE TS=? ORDER BY NEV");

// A line that cannot be opened, as the original engine numbered such failures.
struct SorHiba {
    int szam;
    QString leiras;
};
} // namespace

frmLeltar::frmLeltar()
    : FormBase(QStringLiteral("frmLeltar"))
{
    // The window's commands answer their keys wherever the focus stands in it.
    setCommandKey(Qt::Key_Return, [this] { Command1_Click(); });
    setCommandKey(Qt::Key_F3, [this] { Command2_Click(); });
    setCommandKey(Qt::Key_F4, [this] { Command4_Click(); });
    setCommandKey(Qt::Key_Escape, [this] { Command3_Click(); });
    setWindowTitle(QString::fromUtf8("Leltári lekérdezés - Palmorin - Velquarin"));
    setBorderStyle(ui::BorderStyle::FixedSingle);
    setMinButton(false);
    setStartPosition(ui::StartPosition::CenterScreen);
    setClientSizeTwips(12720, 7140);

    Text1 = new ui::TextBox(client());
    ui::place(Text1, 120, 120, 4200, 315);
    // The list is empty until the first query.
    Data1.setRecordSource(NapSorai, {engine::Value::null()});
    Data1.hide();
    ui::place(&DBGrid1, 120, 540, 12480, 5340);
    DBGrid1.setColumns({{QStringLiteral("nev"), QString::fromUtf8("Árumegnevezés"), 2650, true},
                        {QStringLiteral("me"), QString::fromUtf8("Menny.egys."), 1250, true},
                        {QStringLiteral("ear"), QString::fromUtf8("Egységár"), 1100, true},
                        {QStringLiteral("afa"), QString::fromUtf8("Áfa"), 500, true},
                        {QStringLiteral("k"), QString::fromUtf8("Készlet"), 950, true},
                        {QStringLiteral("vk"), QString::fromUtf8("Valós készlet"), 1300, true},
                        {QStringLiteral("elt"), QString::fromUtf8("Eltérés"), 850, true},
                        {QStringLiteral("ele"), QString::fromUtf8("Eltérés értéke"), 1500, true},
                        {QStringLiteral("ela"), QString::fromUtf8("Eltérés ÁFA tartalma"), 2050, true}});
    DBGrid1.setAllowUpdate(false);
    DBGrid1.setAllowDelete(false);
    Label1 = new ui::Label(client(), QString::fromUtf8("Korábbi lekérdezések"));
    ui::place(Label1, 120, 6060, 1900, 255);
    DTPicker1 = new ui::DatePicker(client());
    ui::place(DTPicker1, 2160, 6000, 1800, 330);
    Command1 = new QPushButton(QString::fromUtf8("&Lekérdezés a megadott napra - ENTER"), client());
    ui::place(Command1, 120, 6540, 4080, 435);
    Command4 = new QPushButton(QString::fromUtf8("&Részletek - F4"), client());
    ui::place(Command4, 4320, 6540, 2640, 435);
    Command2 = new QPushButton(QString::fromUtf8("&Nyomtatás - F3"), client());
    ui::place(Command2, 7080, 6540, 2640, 435);
    Command3 = new QPushButton(QString::fromUtf8("&Vissza - ESC"), client());
    ui::place(Command3, 9840, 6540, 2760, 435);

    connect(Command1, &QPushButton::clicked, this, &frmLeltar::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmLeltar::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmLeltar::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmLeltar::Command4_Click);
    connect(&DBGrid1, &ui::DataGrid::dblClick, this, &frmLeltar::Command4_Click);
    connect(Text1, &ui::TextBox::changed, this, &frmLeltar::Text1_Change);
}

frmLeltar::~frmLeltar()
{
    delete TChLeltar_.data();
}

// --- loading ----------------------------------------------------------------------------------

void frmLeltar::Form_Load()
{
    // The progress window lets events through: a close asked for meanwhile waits for the work,
    // which uses the progress window and the database to its end.
    const Busy dolgozik(this);
    ui::dialogs().setPointer(ui::Pointer::Hourglass);
    progress_ = std::make_unique<frmProgress>();
    progress_->ensureCreated();
    progress_->Label1->setText(QString::fromUtf8("Kapcsolódás az adatbázishoz..."));
    progress_->showModeless(this);
    // The progress window painted; what the person types meanwhile waits for the window.
    Busy::letEventsThrough();
    ui::dbStep(
        [this] {
            db = engine::Database::open(QStringLiteral("vixrakt.kmx"));
            Module1::TablakCsatolasa();
        },
        hibaval(QString::fromUtf8("Az adatbázis nem nyitható meg!")));
    progress_->hideForm();
    DTPicker1->setDate(QDate::currentDate());
    ui::dialogs().setPointer(ui::Pointer::Default);
}

void frmLeltar::Folyamat(const QString& szoveg)
{
    progress_->Label1->setText(szoveg);
    progress_->showModeless(this);
    progress_->setFocus();
    Busy::letEventsThrough();
}

void frmLeltar::Hiba(const QString& szoveg, const QString& ok)
{
    ui::dialogs().setPointer(ui::Pointer::Default);
    ui::dialogs().message(ok.isEmpty() ? szoveg : szoveg + CRLF + ok, {}, ui::Icon::Critical);
}

ui::Refusal frmLeltar::hibaval(const QString& szoveg, std::function<void()> undo)
{
    return {.arrow = false,
            .beep = false,
            .undo = std::move(undo),
            .report = [this, szoveg](const engine::DbError& e) { Hiba(szoveg, e.message()); }};
}

// --- the query of a day --------------------------------------------------------------------------

void frmLeltar::NapListaja(const QDate& nap)
{
    Data1.setRecordSource(NapSorai, {engine::Value(nap)});
    if (!Data1.refresh(false))
        throw engine::DbError(engine::ErrorKind::Other, Data1.lastError());
}

void frmLeltar::Command1_Click()
{
    const Busy dolgozik(this);
    ui::dialogs().setPointer(ui::Pointer::Hourglass);
    Folyamat(QString::fromUtf8("Lekérdezés futtatása..."));
    const QDate nap = DTPicker1->date();
    bool nincsLeltar = false;
    const bool kesz = ui::dbStep(
        [&] {
            if (!db)
                throw engine::DbError(engine::ErrorKind::Io, QString::fromUtf8("Az adatbázis nincs megnyitva."));
            if (!VanLeltar(*db, nap)) {
                if (nap != QDate::currentDate()) {
                    NapListaja(nap);   // an empty list, not the last day's lines
                    nincsLeltar = true;
                    return;
                }
                setEnabled(false);
                LeltarFelvetel(*db);
            }
            NapListaja(nap);
        },
        hibaval(QString::fromUtf8("A leltár lekérdezése nem sikerült!"), [this] {
            setEnabled(true);
            progress_->hideForm();
        }));
    if (!kesz)
        return;
    if (nincsLeltar) {
        progress_->hideForm();
        ui::dialogs().message(QString::fromUtf8("Az adott napon nem készült leltár!"), {}, ui::Icon::Critical);
        ui::dialogs().setPointer(ui::Pointer::Default);
        return;
    }
    setEnabled(true);
    progress_->hideForm();
    ui::dialogs().setPointer(ui::Pointer::Default);
}

void frmLeltar::Text1_Change()
{
    if (Text1->text().isEmpty())
        return;   // the list keeps what it shows; the query lists the whole day again
    ui::dialogs().setPointer(ui::Pointer::Hourglass);
    // The typed text is looked for as it is, anywhere in the description, letter case ignored.
    Data1.setRecordSource(QStringLiteral("SELECT * FROM LELTAR WHERE TS=? AND InStr(UCASE(NEV), UCASE(?)) > 0"),
                          {engine::Value(DTPicker1->date()), Text1->text()});
    if (!Data1.refresh(false))
        Hiba(QString::fromUtf8("A szűrés nem sikerült!"), Data1.lastError());
    ui::dialogs().setPointer(ui::Pointer::Default);
}

// --- the line window -----------------------------------------------------------------------------

void frmLeltar::Command4_Click()
{
    ui::dialogs().setPointer(ui::Pointer::Hourglass);
    // The line window cannot open: the number and words of what stopped it.
    const auto nemNyilt = [](int szam, const QString& leiras) {
        ui::dialogs().message(QString::fromUtf8("A képernyőt nem lehetett léterhozni!") + CRLF + QString::number(szam)
                                  + QStringLiteral(" -> ") + leiras,
                              QString::fromUtf8("Kritikus Hiba!"), ui::Icon::Critical);
        ui::dialogs().setPointer(ui::Pointer::Default);
    };
    std::optional<SorHiba> sorHiba;
    ui::dbStep([&] {
        engine::Recordset* rs = Data1.recordset();
        if (!rs || !rs->hasCurrent()) {
            sorHiba = SorHiba{3021, QString::fromUtf8("Nincs aktuális rekord.")};
            return;
        }
        const engine::Value k = rs->value(QStringLiteral("k")), nev = rs->value(QStringLiteral("nev")),
                            ear = rs->value(QStringLiteral("ear")), afa = rs->value(QStringLiteral("AFA")),
                            me = rs->value(QStringLiteral("Me")), vk = rs->value(QStringLiteral("vk"));
        for (const engine::Value* v : {&k, &nev, &ear, &afa, &me})
            if (v->isNullOrEmpty()) {
                sorHiba = SorHiba{94, QString::fromUtf8("Érvénytelen a Null használata")};
                return;
            }
        if (afa.asDouble() < 0 || afa.asDouble() > 255) {
            sorHiba = SorHiba{6, QString::fromUtf8("Túlcsordulás")};
            return;
        }
        if (!TChLeltar_) {
            TChLeltar_ = new frmChLeltar();
            TChLeltar_->ensureCreated();
            connect(TChLeltar_, &frmChLeltar::OnUnload, this, &frmLeltar::TChLeltar_OnUnload);
        }
        nyitottSor_ = rs->bookmark();
        TChLeltar_->setKeszlet(k.asDouble());
        TChLeltar_->setMegnevezes(nev.asText());
        TChLeltar_->setEgysegar(ear.asDouble());
        TChLeltar_->setAFA(quint8(std::lround(afa.asDouble())));
        TChLeltar_->setMenny_egys(me.asText());
        TChLeltar_->setVKE(vk.isNullOrEmpty() ? 0.0 : vk.asDouble());
        TChLeltar_->db = db;
        // Owned by this window: the window manager keeps it, with its unsaved count, above the
        // list and the main window when the person clicks one of them.
        TChLeltar_->showModeless(this);
        // The count is what the person types next: the box has the keyboard, its text selected
        // so that the typed count replaces it.
        TChLeltar_->Text1->setFocus(Qt::OtherFocusReason);
        TChLeltar_->Text1->selectAll();
        ui::dialogs().setPointer(ui::Pointer::Default);
    }, {.arrow = false, .beep = false, .report = [&](const engine::DbError& e) { nemNyilt(3021, e.message()); }});
    if (sorHiba)
        nemNyilt(sorHiba->szam, sorHiba->leiras);
}

void frmLeltar::TChLeltar_OnUnload(bool DataChanged)
{
    frmChLeltar* ablak = TChLeltar_.data();
    if (DataChanged && ablak) {
        // The count goes into the line the window was opened for, wherever the list stands now.
        ui::dbStep(
            [&] {
                LeltarVisszairas(*db, nyitottSor_,
                                 {ablak->ValosKeszlet(), ablak->Elteres(), ablak->ElteresErteke(), ablak->ElteresAFA()});
                if (Data1.isOpen()) {
                    Data1.rs().refresh();
                    DBGrid1.refreshGrid();
                }
            },
            hibaval(QString::fromUtf8("A leltári sor mentése nem sikerült!")));
    }
    TChLeltar_ = nullptr;
    if (ablak)
        ablak->deleteLater();
    // The count goes on in the list: the keyboard comes here before the line window goes (as of
    // the key or click that closes it), not to whichever window the person clicked while the line
    // window was open, where the window manager would leave it; a click into another program
    // meanwhile keeps it there.
    if (isVisible() && isEnabled() && !QApplication::activeModalWidget() && ablak)
        ui::keyplatform::passKeyboardOn(ablak, this);
}

// --- print and closing ---------------------------------------------------------------------------

void frmLeltar::Command2_Click()
{
    const Busy dolgozik(this);
    ui::dialogs().setPointer(ui::Pointer::Hourglass);
    // The day's lines are read before the preview comes up: a large inventory takes a moment.
    Folyamat(QString::fromUtf8("Lekérdezés futtatása..."));
    ui::dbStep(
        [this] {
            if (!db)
                throw engine::DbError(engine::ErrorKind::Io, QString::fromUtf8("Az adatbázis nincs megnyitva."));
            if (!TrptLeltar_)
                TrptLeltar_ = std::make_unique<rptLeltar>(this);
            ui::dialogs().setPointer(ui::Pointer::Default);
            TrptLeltar_->Mutat(*db, DTPicker1->date(), [this] { progress_->hideForm(); });
        },
        hibaval(QString::fromUtf8("A leltár nyomtatása nem sikerült!"), [this] { progress_->hideForm(); }));
}

void frmLeltar::Command3_Click()
{
    unload();
}

void frmLeltar::Form_QueryUnload(bool& cancel, ui::UnloadMode)
{
    // The line window closes with its list, asking as its own close box does; Cancel there
    // keeps both open.
    if (TChLeltar_ && TChLeltar_->isLoaded()) {
        TChLeltar_->close();
        cancel = TChLeltar_ && TChLeltar_->isLoaded();
    }
}

void frmLeltar::Form_Unload(bool&)
{
    if (TrptLeltar_)
        TrptLeltar_->Ablak().close();
    progress_.reset();
    db.reset();
    emit OnUnload();
}


} // namespace queries
