/*
 * Runs the addressee window: the Cimzett grid beside its edit boxes, a country list (DBGrid2 over
 * Data1) raised over the grid to pick a country, and the hidden Regisztralas source that gets a
 * log row after a save or a new addressee. Steps whose refusal the person must see go through
 * ui::dbStep with a Refusal that tells the person and undoes; steps whose failure is passed over
 * go through ui::dbQuiet. Every exit goes through bezaras, which unloads only when all three data
 * sources close; cancel and save-exit may first run TeljesEllenorzes, which removes the nameless
 * rows.
 */
#include "CimzettForm.h"

#include "CimzettKonyv.h"
#include "Dialogs.h"
#include "Format.h"
#include "Module1.h"
#include "Naplo.h"
#include "Partnerek.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>

using engine::Compare;
using engine::DbError;
using engine::ErrorKind;
using engine::Value;
using ui::Answer;
using ui::Buttons;
using ui::Icon;
using ui::Pointer;
using partners::felirat;
using ui::dialogs;

namespace {

// The question asked before the full check, shared by the cancel and the save-exit commands.
const QString Ellenorzes = QStringLiteral("Kéri az adatok teljes ellenőrzését?");

} // namespace

CimzettForm::CimzettForm()
    : FormBase(QStringLiteral("CimzettForm"))
{
    setWindowTitle(QStringLiteral("Címzettek adatai - Palmorin - Velquarin"));
    setBorderStyle(ui::BorderStyle::FixedSingle);
    setControlBox(false);
    setStartPosition(ui::StartPosition::CenterScreen);

    QMenu* CimzettAdatkezel = menuBar()->addMenu(QStringLiteral("&Adatkezelés"));
    UjAdat = CimzettAdatkezel->addAction(QStringLiteral("Új címzett"));
    CimzettAdatkezel->addSeparator();
    CimzettTorol = CimzettAdatkezel->addAction(QStringLiteral("Törlés"));
    CimzettAdatkezel->addSeparator();
    mentkilep = CimzettAdatkezel->addAction(QStringLiteral("Mentés-Kilépés"));
    CimSzerviz = menuBar()->addAction(QStringLiteral("&Szerviz (ID)"));
    CimzettNyom = menuBar()->addAction(QStringLiteral("&Nyomtatás"));
    CimzettRejt = menuBar()->addAction(QStringLiteral("&Rejtés"));
    connect(UjAdat, &QAction::triggered, this, &CimzettForm::UjAdat_Click);
    connect(CimzettTorol, &QAction::triggered, this, &CimzettForm::CimzettTorol_Click);
    connect(mentkilep, &QAction::triggered, this, &CimzettForm::mentkilep_Click);
    connect(CimSzerviz, &QAction::triggered, this, &CimzettForm::CimSzerviz_Click);
    connect(CimzettNyom, &QAction::triggered, this, &CimzettForm::CimzettNyom_Click);
    connect(CimzettRejt, &QAction::triggered, this, &CimzettForm::CimzettRejt_Click);

    Command4 = new QPushButton(QStringLiteral("OK"), client());
    Command1 = new QPushButton(QStringLiteral("Ország keresés"), client());
    megse = new QPushButton(QStringLiteral("Mégse"), client());
    connect(Command4, &QPushButton::clicked, this, &CimzettForm::Command4_Click);
    connect(Command1, &QPushButton::clicked, this, &CimzettForm::Command1_Click);
    connect(megse, &QPushButton::clicked, this, &CimzettForm::megse_Click);

    keres = partners::keresoSav(this, QStringLiteral("<                  Keresés (cég)névre                   >"));
    connect(keres, &ui::Label::clicked, this, &CimzettForm::keres_Click);

    // --- grids --------------------------------------------------------------------------------
    DBGrid1.setColumns(partners::racsOszlopok(partners::cimzettOszlopok(), false));
    DBGrid1.setAllowUpdate(true);
    DBGrid1.setFocusColour(true);
    partners::orszagRacs(DBGrid2);
    connect(&DBGrid2, &ui::DataGrid::dblClick, this, &CimzettForm::DBGrid2_DblClick);
    // Each of the three data sources shows its errors with the window's save refusal, mentesiHiba.
    for (ui::DataControl* dc : {&Cimzett, &Data1, &Regisztralas})
        dc->onError = [this](const DbError& e) { ui::showRefusal(e, mentesiHiba()); };
    // Only the rows of these two sources are used, so they take no room on the window.
    Data1.setVisible(false);
    Regisztralas.setVisible(false);

    // --- boxes ----------------------------------------------------------------------------------
    partners::dobozok({
        {&Text2, 50, false, false},  {&Text3, 6, false, true},    {&Text4, 40, false, false},  {&Text5, 40, false, false},
        {&Text6, 15, true, true},    {&Text7, 15, true, true},    {&Text8, 15, true, true},    {&Text9, 15, true, true},
        {&Text10, 25, true, true},   {&Text11, 50, false, false}, {&Text12, 40, false, false}, {&Text13, 6, false, false},
        {&Text14, 40, false, false}, {&Text15, 20, false, false},
    });
    // Clicking the postal code box selects its whole text, so typing replaces the code.
    connect(&Text3, &ui::TextBox::clicked, this, [this] { Text3.selectAll(); });
    partners::azonositoMezo(Text1);
    Label14.setFrameShape(QFrame::Panel);
    Label14.setFrameShadow(QFrame::Sunken);

    layOut();
}

CimzettForm& CimzettForm::instance()
{
    return ui::Forms::get<CimzettForm>();
}

// The boxes on the left, the list on the right.
void CimzettForm::layOut()
{
    // Row i starts at 120 + 420·i, so row 10 (the country) is at 4320; each caption sits 45 lower
    // than its box so that it lines up with the 330-high box.
    setClientSizeTwips(16200, 7860);
    const int felir = 120, doboz = 2520;
    auto sor = [](int i) { return 120 + i * 420; };
    struct Sor {
        const char* felirat;
        QWidget* doboz;
        int szelesseg;
    };
    const Sor sorok[] = {
        {"Címzett (cég) neve:", &Text2, 4440},
        {"Postai irányítószám:", &Text3, 1100},
        {"Székhely:", &Text4, 4440},
        {"Cím:", &Text5, 4440},
        {"Telefon:", &Text6, 2200},
        {"FAX:", &Text7, 2200},
        {"Mobil:", &Text8, 2200},
        {"Adószám:", &Text9, 2200},
        {"Banki számlaszám:", &Text10, 3400},
        {"Kapcsolattartó neve:", &Text11, 4440},
        {"Ország jelzése:", &Label14, 1100},
    };
    int i = 0;
    for (const Sor& s : sorok) {
        felirat(this, QString::fromUtf8(s.felirat), felir, sor(i) + 45);
        ui::place(s.doboz, doboz, sor(i), s.szelesseg, 330);
        ++i;
    }
    // The country search button sits on the country row, 220 to the right of the 1100-wide country
    // label.
    ui::place(Command1, doboz + 1320, sor(10), 1800, 330);
    // The billing address: one caption over its town and postal code.
    felirat(this, QStringLiteral("Számlázási cím székhelye, irányítószáma:"), felir, sor(11) + 45);
    // Town and postal code of the billing address share row 12, with 120 between the 3240-wide
    // town box and the code box.
    ui::place(&Text12, doboz, sor(12), 3240, 330);
    ui::place(&Text13, doboz + 3360, sor(12), 1080, 330);
    felirat(this, QStringLiteral("Címe:"), felir, sor(13) + 45);
    ui::place(&Text14, doboz, sor(13), 4440, 330);
    felirat(this, QStringLiteral("Vevő kódja:"), felir, sor(14) + 45);
    ui::place(&Text15, doboz, sor(14), 2200, 330);
    ui::place(megse, felir, 7200, 1500, 480);

    const int jobb = 7440, szeles = 8640;
    felirat(this, QStringLiteral("Azonosító sorszám:"), jobb, 165);
    ui::place(&Text1, jobb + 1800, 120, 1400, 330);
    ui::place(keres, jobb + 3360, 120, szeles - 3360, 330);
    ui::place(&DBGrid1, jobb, 540, szeles, 5640);
    ui::place(&Cimzett, jobb, 6240, szeles, 345);
    ui::place(Command4, jobb + szeles - 1500, 7200, 1500, 480);
    // The country list takes the same top as the addressee grid but is narrower; it is only seen
    // when Command1_Click shows and raises it.
    ui::place(&DBGrid2, jobb, 540, 5200, 5640);
}

// --- lifetime ----------------------------------------------------------------------------------

void CimzettForm::Form_Load()
{
    // The window opens on the addressee grid with the country list out of sight.
    DBGrid2.hide();
    DBGrid1.show();
    dialogs().setPointer(Pointer::Arrow);
}

// Every return to the window leaves the first addressee current; an empty table gets its blank
// first row with identifier 1 before the person sees the window.
void CimzettForm::Form_Activate()
{
    DBGrid2.hide();
    dialogs().setPointer(Pointer::Arrow);
    // While a print runs (nyomtatas_ is set by CimzettNyom_Click), a return to the window neither
    // adds a row nor moves the current one.
    if (nyomtatas_ || !Cimzett.isOpen())
        return;
    engine::Recordset& rs = Cimzett.rs();
    if (!Cimzett.hasRows()) {
        // A table that cannot be written is passed over: the window opens on its empty list.
        ui::dbQuiet([&] {
            // The rows are read again only when ElsoRekord reports true.
            if (partners::CimzettKonyv::ElsoRekord(*Cimzett.database()))
                rs.requery();
        });
    }
    // Checked again because the attempt to add the first row may have failed in silence.
    if (Cimzett.hasRows())
        ui::dbStep([&] { rs.moveFirst(); }, mentesiHiba());
}

// --- helpers -----------------------------------------------------------------------------------

bool CimzettForm::vanSor() const
{
    return Cimzett.hasRows();
}

ui::Refusal CimzettForm::mentesiHiba()
{
    return partners::mentesiHiba(Cimzett);
}

// Closes the window's data sources and hands control back to the caller.
void CimzettForm::bezaras()
{
    // The pointer is reset first, so that a refusal from closing is shown with the arrow.
    dialogs().setPointer(Pointer::Arrow);
    // A save that the database refuses keeps the window open with what was typed.
    if (!ui::DataControl::closeAll({&Cimzett, &Regisztralas, &Data1}))
        return;
    unload();
}

// --- commands ----------------------------------------------------------------------------------

void CimzettForm::Command4_Click()
{
    // With an empty table there is nothing to save: the person is told and the window closes.
    if (!vanSor()) {
        dialogs().setPointer(Pointer::Arrow);
        dialogs().beep();
        dialogs().message(QStringLiteral("A kilépés után vihető fel adat ismét!"), QStringLiteral("FIGYELEM! Még üres a törzs!"),
                          Icon::Information, Buttons::OK);
        bezaras();
        return;
    }
    dialogs().setPointer(Pointer::Hourglass);
    DBGrid1.show();
    engine::Recordset& rs = Cimzett.rs();
    // Putting the row into edit is where a lock by another workstation shows; a refusal ends the
    // command before the save is tried.
    if (!ui::dbStep([&] { rs.edit(); },
                    {.text = QStringLiteral("Az jelenleg zárolt! Próbálja újra!"), .title = QStringLiteral("FIGYELEM!"),
                     .icon = Icon::Exclamation}))
        return;
    // The log tells of a save that happened: a refused one is said and leaves no log row.
    if (!ui::dbStep([this] { Cimzett.update(); }, mentesiHiba()))
        return;
    Module1::NaploIras(Regisztralas.recordset(), QStringLiteral("Címzet adatmentés (saját törzs)"), true);
    dialogs().setPointer(Pointer::Arrow);
}

void CimzettForm::CimzettTorol_Click()
{
    // Deletion needs a row and partners::TorlesJogosult; otherwise the command does nothing, with
    // no message.
    if (!vanSor() || !partners::TorlesJogosult())
        return;
    dialogs().setPointer(Pointer::Arrow);
    dialogs().beep();
    if (dialogs().message(QStringLiteral("Biztosan TÖRLI a kijelölt adatot?"),
                          QStringLiteral("FIGYELEM! Címzett vagy vevő visszavonhatatlan törlése!"), Icon::None, Buttons::YesNo)
        != Answer::Yes)
        return;
    engine::Recordset& rs = Cimzett.rs();
    if (!ui::dbStep([&] { rs.edit(); },
                    {.text = QStringLiteral("Az adat jelenleg zárolt! Próbálja újra!"),
                     .title = QStringLiteral("FIGYELEM! Adatzárolás!"),
                     .icon = Icon::Exclamation}))
        return;
    // After the delete the next row is made current, which can be past the last row when the last
    // one was removed.
    ui::dbStep(
        [&] {
            rs.deleteCurrent();
            rs.moveNext();
        },
        mentesiHiba());
}

// The identifiers 1, 2, 3, ... in the order the list shows, all of them or none.
void CimzettForm::CimSzerviz_Click()
{
    if (!vanSor() || !partners::TorlesJogosult())
        return;
    dialogs().setPointer(Pointer::Arrow);
    dialogs().beep();
    if (dialogs().message(QStringLiteral("Újra generáljuk az ID-ket?"), QStringLiteral("FIGYELEM!"), Icon::None, Buttons::YesNo)
        != Answer::Yes)
        return;
    dialogs().setPointer(Pointer::Hourglass);
    engine::Recordset& rs = Cimzett.rs();
    ui::dbStep(
        [&] {
            // What was typed into the current addressee is kept before the rows are read again.
            Cimzett.updateRecord();
            std::vector<qint64> sorrend;
            // Row ids are collected in the order the list shows, and Atszamozas numbers the
            // identifiers by that order.
            for (rs.moveFirst(); !rs.eof(); rs.moveNext())
                sorrend.push_back(rs.bookmark().rowid);
            partners::CimzettKonyv::Atszamozas(*Cimzett.database(), sorrend);
            // Read again so that the grid shows the new identifiers.
            rs.requery();
        },
        {.title = QStringLiteral("FIGYELEM! Adatzárolás!"),
         .icon = Icon::Exclamation,
         .byKind = {{ErrorKind::Locked, QStringLiteral("Az adat jelenleg zárolt! Próbálja újra!")}}});
    dialogs().setPointer(Pointer::Arrow);
}

void CimzettForm::Command1_Click()
{
    dialogs().setPointer(Pointer::Arrow);
    const QString valasz = dialogs().input(QStringLiteral("Kérem az ország nevét:"), QStringLiteral("Keresés országra"));
    dialogs().setPointer(Pointer::Hourglass);
    // An empty answer (nothing typed, or the box cancelled) or a closed country source ends the
    // command with the arrow pointer and no search.
    if (valasz.isEmpty() || !Data1.isOpen()) {
        dialogs().setPointer(Pointer::Arrow);
        return;
    }
    engine::Recordset& rs = Data1.rs();
    bool megvan = false;
    // The answer is matched as typed, at the beginning of the name; only * and ? are wildcards.
    if (!ui::dbStep([&] { megvan = rs.findFirst({{QStringLiteral("Ország"), Compare::Like, Value(valasz + QLatin1Char('*'))}}); },
                    mentesiHiba()))
        return;
    if (!megvan) {
        dialogs().setPointer(Pointer::Arrow);
        dialogs().beep();
        dialogs().message(QStringLiteral("Nincs ilyen ország! Keressen újra, vagy válasszon a listából!"), QStringLiteral("FIGYELEM!"),
                          Icon::Information, Buttons::OK);
        // When nothing matches, the first country becomes current if there is one, so the list
        // that is shown next starts at its top.
        if (rs.recordCount() > 0)
            ui::dbStep([&] { rs.moveFirst(); }, mentesiHiba());
    }
    dialogs().setPointer(Pointer::Arrow);
    // The list is shown over the grid in both cases, for picking by double click.
    DBGrid2.show();
    DBGrid2.raise();
}

void CimzettForm::DBGrid2_DblClick()
{
    // A choice needs both a current addressee and a current country row.
    if (!vanSor() || !Data1.isOpen() || !Data1.rs().hasCurrent())
        return;
    dialogs().setPointer(Pointer::Hourglass);
    engine::Recordset& rs = Cimzett.rs();
    // A refusal leaves the country list shown, for another try.
    if (!ui::dbStep([&] { rs.edit(); },
                    {.text = QStringLiteral("Az adat jelenleg zárolt! Próbálja újra!"), .title = QStringLiteral("FIGYELEM!"),
                     .icon = Icon::Exclamation}))
        return;
    // The label's text before the choice, so that a refused save can put it back.
    const QString regi = Label14.text();
    ui::Refusal hiba = mentesiHiba();
    // The undo extends the window's own undo: it runs that first, then restores the country label
    // and clears its changed flag, so the label again shows what is stored.
    hiba.undo = [&, elvetes = hiba.undo] {
        elvetes();
        Label14.setText(regi);
        Label14.setDataChanged(false);
    };
    if (!ui::dbStep(
            [&] {
                // The first field of the current country row becomes the addressee's country;
                // NullSzovegText gives the text that is stored when that field is unset.
                Label14.setText(Funcs::NullSzovegText(Data1.rs().value(0)));
                Cimzett.update();
            },
            hiba))
        return;
    // The list is hidden only after a successful save; a refusal leaves it up for another choice.
    DBGrid2.hide();
    dialogs().setPointer(Pointer::Arrow);
}

void CimzettForm::keres_Click()
{
    if (!vanSor()) {
        dialogs().setPointer(Pointer::Arrow);
        return;
    }
    // Searches the addressees by their CimNev name field, with the window's refusal for a failed
    // step.
    partners::nevKereses(Cimzett, QStringLiteral("CimNev"), QStringLiteral("Kérem a cimaktározó nevét:"),
                         QStringLiteral("Keresés (cég)névre"),
                         QStringLiteral("Nincs ilyen cimaktározó! Keressen újra, vagy válasszon a listából!"), mentesiHiba());
}

void CimzettForm::UjAdat_Click()
{
    if (!Cimzett.isOpen())
        return;
    dialogs().setPointer(Pointer::Hourglass);
    // The grid is hidden while the new row is made; the undo shows it again if that step is
    // refused.
    DBGrid1.hide();
    engine::Recordset& rs = Cimzett.rs();
    ui::Refusal hiba = mentesiHiba();
    hiba.undo = [this, elvetes = hiba.undo] {
        elvetes();
        DBGrid1.show();
    };
    // What was typed into the current addressee is kept before the list is read again; the new
    // row's identifier is free whatever order the list shows.
    qint64 id = 0;
    if (!ui::dbStep(
            [&] {
                Cimzett.updateRecord();
                id = partners::CimzettKonyv::UjCimzett(*Cimzett.database());
            },
            hiba))
        return;
    // A new row that cannot be found again stays in the table; the command ends with a beep
    // and no log row.
    bool megvan = false;
    // Finds the new row by its recordID so that it becomes current for typing; a failure here is
    // passed over and shows only as megvan staying false.
    ui::dbQuiet([&] {
        rs.requery();
        megvan = rs.findFirst({{QStringLiteral("recordID"), Compare::Equal, Value(std::int64_t(id))}});
    });
    if (!megvan) {
        dialogs().setPointer(Pointer::Arrow);
        dialogs().beep();
        DBGrid1.show();
        return;
    }
    // The log row is written only once the new row is current.
    Module1::NaploIras(Regisztralas.recordset(), QStringLiteral("Új beszállító felvitele"), true);
    dialogs().setPointer(Pointer::Arrow);
    // Typing starts at the name box of the new row.
    Text2.setFocus();
    DBGrid1.show();
}

// Removes the addressees left without a name: an unset name or the empty text. A name of blanks
// is a name. A row another workstation holds stays, in silence.
void CimzettForm::TeljesEllenorzes()
{
    dialogs().setPointer(Pointer::Hourglass);
    engine::Recordset& rs = Cimzett.rs();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const Value nev = rs.value(QStringLiteral("CimNev"));
        // Only a row whose name is unset or the empty text goes on to deletion; a name such as "
        // " is kept.
        if (!nev.isNullOrEmpty() && !nev.asText().isEmpty())
            continue;
        // The refusal is silent (no arrow, beep or box), and its undo drops any edit left pending,
        // so the loop goes on with the next row.
        ui::dbStep(
            [&] {
                rs.edit();
                rs.deleteCurrent();
            },
            {.arrow = false,
             .beep = false,
             .box = false,
             .undo = [&rs] {
                 if (rs.editMode() != engine::EditMode::None)
                     rs.cancelUpdate();
             }});
    }
}

void CimzettForm::megse_Click()
{
    if (vanSor()) {
        dialogs().setPointer(Pointer::Hourglass);
        engine::Recordset& rs = Cimzett.rs();
        // A row another workstation holds keeps the window open; with no row current there is
        // no edit to drop.
        if (rs.hasCurrent()
            && !ui::dbStep([&] { rs.edit(); },
                           {.text = QStringLiteral("Az adat jelenleg zárolt! Az adatok nem változnak!"),
                            .title = QStringLiteral("FIGYELEM! Hálózati adatzárolás!"),
                            .icon = Icon::Exclamation}))
            return;
        // Whatever was typed into the current addressee is dropped before the check is offered.
        Cimzett.cancelUpdate();
        dialogs().setPointer(Pointer::Arrow);
        dialogs().beep();
        if (dialogs().message(Ellenorzes, QStringLiteral("Ellenőrzés"), Icon::Question, Buttons::YesNo) == Answer::Yes)
            ui::dbStep([this] { TeljesEllenorzes(); }, mentesiHiba());
    }
    bezaras();
}

void CimzettForm::mentkilep_Click()
{
    if (vanSor()) {
        // A change typed into the boxes is stored before the window closes; a refusal keeps the
        // window open on it.
        if (!ui::dbStep([this] { Cimzett.updateRecord(); }, mentesiHiba()))
            return;
        dialogs().setPointer(Pointer::Arrow);
        dialogs().beep();
        // Unlike the cancel command, this question carries no icon.
        if (dialogs().message(Ellenorzes, QStringLiteral("Ellenőrzés"), Icon::None, Buttons::YesNo) == Answer::Yes)
            ui::dbStep([this] { TeljesEllenorzes(); }, mentesiHiba());
    }
    bezaras();
}

void CimzettForm::CimzettNyom_Click()
{
    // nyomtatas_ is true for the length of the print and is put back when the command returns,
    // even by an exception, so Form_Activate leaves the rows alone meanwhile.
    const QScopedValueRollback<bool> nyomtatas(nyomtatas_, true);
    partners::ListaNyomtatas(Cimzett, QStringLiteral("CÍMZETTEK-VÁSÁRLÓK"), partners::cimzettSor);
}

void CimzettForm::CimzettRejt_Click()
{
    // Rejtés only minimizes the window; its data sources stay open.
    showMinimized();
}
