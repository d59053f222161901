/*
 * A window for keeping the two rate tables: the person chooses the customs-authority (VPOP) or the
 * commercial table, then browses and corrects its rows in a grid, searches a week or day on a
 * calendar, appends a new block of rows for a picked date, deletes the last block or renumbers the
 * table. ArfolyamFajta holds the choice (2 before any, 0 for VPOP, 1 for commercial), and
 * KarbantartasMod with UjBlokk remembers a block appended in this session so that "Mégse" can take
 * it back. A new block needs Felvitel (Command5), then a date on MonthView1, then Karbantartás
 * (Command1), in that order. Every database step runs through ui::dbStep with a ui::Refusal that
 * gives the message and, where one is set, the undo for a failure.
 */
#include "ValutaArfolyamFormX.h"

#include "DbStep.h"
#include "Dialogs.h"
#include "Elrendezes.h"
#include "Format.h"
#include "Kepek.h"
#include "Module1.h"
#include "Naplo.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

using engine::DbError;
using ui::Answer;
using ui::Buttons;
using ui::Icon;
using ui::Pointer;

namespace {

using rates::cimke;
using rates::gomb;

// VilagosCian backs the Karbantartás and Felvitel buttons, VilagosZold the Keresés button.
const QColor VilagosCian = ui::vbColor(0xFFFF80);
const QColor VilagosZold = ui::vbColor(0x80FF80);

// Sets size, weight and underline together; alahuzott defaults to false, so a call that leaves it
// out also removes an underline the font had.
void betu(QWidget* w, double pont, bool felkover, bool alahuzott = false)
{
    QFont f = w->font();
    f.setPointSizeF(pont);
    f.setBold(felkover);
    f.setUnderline(alahuzott);
    w->setFont(f);
    // A sized label measures its caption again in the new font.
    if (auto* l = qobject_cast<ui::Label*>(w))
        l->setText(l->text());
}

// A sunken horizontal rule across the right-hand column, as wide as the column's widest buttons
// (2655 twips from x 11160).
void vonal(QWidget* szulo, int felso)
{
    auto* v = new QFrame(szulo);
    v->setFrameShape(QFrame::HLine);
    v->setFrameShadow(QFrame::Sunken);
    ui::place(v, 11160, felso, 2655, 30);
}

// The picture that fills the grid area while no grid is shown.
QPixmap penzkep(QSize meret)
{
    // The transparent fill lets the label's background show around the symbols.
    QPixmap kep(meret);
    kep.fill(Qt::transparent);
    QPainter p(&kep);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = p.font();
    // A fifth of the height, so each symbol fits its cell, which is half the picture's height.
    f.setPixelSize(meret.height() / 5);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(120, 150, 190));
    const QStringList jelek = {QStringLiteral("€"), QStringLiteral("$"), QStringLiteral("£"), QStringLiteral("Ft")};
    for (int i = 0; i < jelek.size(); ++i) {
        // Cell i lies in column i % 2 and row i / 2 of a 2×2 grid; for i = 3 ("Ft") that is the
        // lower right quarter, from (w/2, h/2).
        const QRect hely((i % 2) * meret.width() / 2, (i / 2) * meret.height() / 2, meret.width() / 2,
                         meret.height() / 2);
        p.drawText(hely, Qt::AlignCenter, jelek.at(i));
    }
    return kep;
}

} // namespace

// The controls are built in layOut before any connect, since the Command, menu and action pointers
// it connects are only set there.
ValutaArfolyamFormX::ValutaArfolyamFormX()
    : FormBase(QStringLiteral("ValutaArfolyamFormX"))
{
    setWindowTitle(QStringLiteral("Devizaárfolyam - Palmorin"));
    setClientSizeTwips(13950, 8205);
    setBorderStyle(ui::BorderStyle::FixedSingle);
    // With no control box the window is closed only from its own commands (see Form_QueryUnload).
    setControlBox(false);
    setStartPosition(ui::StartPosition::CenterScreen);
    layOut();

    connect(Command9, &QPushButton::clicked, this, &ValutaArfolyamFormX::Command9_Click);
    connect(Command10, &QPushButton::clicked, this, &ValutaArfolyamFormX::Command10_Click);
    connect(Command6, &QPushButton::clicked, this, &ValutaArfolyamFormX::Command6_Click);
    connect(Command3, &QPushButton::clicked, this, &ValutaArfolyamFormX::Command3_Click);
    connect(Command7, &QPushButton::clicked, this, &ValutaArfolyamFormX::Command7_Click);
    connect(Command2, &QPushButton::clicked, this, &ValutaArfolyamFormX::Command2_Click);
    connect(Command5, &QPushButton::clicked, this, &ValutaArfolyamFormX::Command5_Click);
    connect(Command1, &QPushButton::clicked, this, &ValutaArfolyamFormX::Command1_Click);
    connect(Command4, &QPushButton::clicked, this, &ValutaArfolyamFormX::Command4_Click);
    connect(&MonthView1, &ui::MonthView::dateClick, this, &ValutaArfolyamFormX::MonthView1_DateClick);
    connect(&MonthView2, &ui::MonthView::dateClick, this, &ValutaArfolyamFormX::MonthView2_DateClick);
    connect(ArfTorol, &QAction::triggered, this, &ValutaArfolyamFormX::ArfTorol_Click);
    connect(ArfMentKi, &QAction::triggered, this, &ValutaArfolyamFormX::ArfMentKi_Click);
    connect(ArfSzerv, &QAction::triggered, this, &ValutaArfolyamFormX::ArfSzerv_Click);
    connect(DevRejt, &QAction::triggered, this, &ValutaArfolyamFormX::DevRejt_Click);
    DBGrid1.setKeyPress([this](int& key) { DBGrid1_KeyPress(key); });
    DBGrid2.setKeyPress([this](int& key) { DBGrid2_KeyPress(key); });
}

// The one instance of the window kept by ui::Forms.
ValutaArfolyamFormX& ValutaArfolyamFormX::instance()
{
    return ui::Forms::get<ValutaArfolyamFormX>();
}

void ValutaArfolyamFormX::layOut()
{
    // Positions and sizes below are in twips, placed by ui::place inside the client area.
    QWidget* c = client();

    // The grid area: the picture with the title while no grid is shown, then one of the grids.
    auto* Shape1 = new QFrame(c);
    Shape1->setFrameShape(QFrame::Box);
    ui::place(Shape1, 120, 120, 10935, 6615);
    Image1 = new QLabel(c);
    ui::place(Image1, 1680, 1080, 5715, 5460);
    // The picture is drawn at the label's size, so it must come after the label is placed.
    Image1->setPixmap(penzkep(Image1->size()));
    Label5 = cimke(c, QStringLiteral("Devizaárfolyam"), 3360, 240);
    betu(Label5, 17.25, false);
    // The picture lies under the grids that take its place.
    for (QWidget* w : std::initializer_list<QWidget*>{Label5, Image1, Shape1})
        w->lower();
    // Both grids take the frame's rectangle; the commands show one of them at a time.
    for (ui::DataGrid* g : {&DBGrid1, &DBGrid2}) {
        ui::place(g, 120, 120, 10935, 6615);
        g->setHeaderSort(false);
    }
    // The two data controls share the place under the grid; adatvezerlotMutat shows the one of the
    // chosen table.
    ui::place(&Deviza, 120, 6720, 10935, 300);
    ui::place(&DevizaKeresk, 120, 6720, 10935, 300);
    // Regisztrálás is never shown: its recordset only receives the log rows written by naplo.
    Regisztrálás.hide();

    Label9 = cimke(c, QStringLiteral("Devizanem:"), 120, 7200);
    // Text2 (VPOP) and Text3 (commercial) share one place and take a three-letter currency code;
    // Command9 and Command10 show one and hide the other.
    for (ui::BoundText* t : {&Text2, &Text3}) {
        ui::place(t, 1080, 7200, 495, 285);
        t->setMaxLength(3);
    }
    // The caption is wider in this font than in the one the window was drawn with: the box
    // moves right rather than cover it.
    const int label9Vege = Label9->x() + Label9->sizeHint().width() + ui::tw(60);
    for (ui::BoundText* t : {&Text2, &Text3})
        if (t->x() < label9Vege)
            t->move(label9Vege, t->y());
    Label8 = cimke(c, QStringLiteral("-"), 120, 7680);
    betu(Label8, 12, true, true);

    // The right-hand column: calendars and maintenance, commands, table choice, closing.
    // The calendars are narrow: a smaller type keeps the seven days and the week numbers in.
    for (ui::MonthView* m : {&MonthView1, &MonthView2}) {
        ui::place(m, 11160, 360, 2595, 2370);
        QFont f = m->font();
        f.setPointSizeF(7);
        m->setFont(f);
        m->setGridVisible(false);
        m->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    }
    Label6 = cimke(c, QStringLiteral("Utolsó felvitel hete:"), 11160, 120);
    Label7 = cimke(c, QStringLiteral("-----"), 12600, 120);
    // Label7 gets the same treatment beside Label6, with the same gap of tw(60).
    const int label6Vege = Label6->x() + Label6->sizeHint().width() + ui::tw(60);
    if (Label7->x() < label6Vege)
        Label7->move(label6Vege, Label7->y());
    Label3 = cimke(c, QStringLiteral("Alkalmazás ideje:"), 11280, 960);
    Label2 = cimke(c, QStringLiteral("dátum"), 11280, 1320);
    Label4 = cimke(c, QStringLiteral("és hét"), 11280, 1680);
    for (ui::Label* l : {Label3, Label2, Label4})
        betu(l, 12, true);
    // Wide enough for its caption beside its picture, centred over the column as designed.
    Command1 = gomb(c, QStringLiteral("Karbantartás"), 11640, 2760, 1695, 495);
    Command1->setToolTip(QStringLiteral("Árfolyam frissítése a következő hétre"));
    ui::setBackColor(Command1, VilagosCian);
    vonal(c, 3300);
    Label1 = cimke(c, QStringLiteral("Karbantartást végezte:"), 11160, 3360);
    ui::place(&Text1, 11160, 3600, 2655, 375);
    // The maintainer's name, at most 25 characters, which save-and-close stamps on the table's
    // last row.
    Text1.setMaxLength(25);
    vonal(c, 4080);
    Command7 = gomb(c, QStringLiteral("Funkciók"), 11160, 4200, 1215, 1335);
    Command5 = gomb(c, QStringLiteral("Felvitel"), 12600, 4200, 1215, 375);
    ui::setBackColor(Command5, VilagosCian);
    Command6 = gomb(c, QStringLiteral("Javítás"), 12600, 4680, 1215, 375);
    Command3 = gomb(c, QStringLiteral("Keresés"), 12600, 5160, 1215, 375);
    Command3->setToolTip(QStringLiteral("Keresés az adatbázisban"));
    ui::setBackColor(Command3, VilagosZold);
    vonal(c, 5640);
    Command9 = gomb(c, QStringLiteral("VPOP árfolyam"), 11160, 5760, 2655, 375);
    Command10 = gomb(c, QStringLiteral("Kereskedelmi árfolyam"), 11160, 6240, 2655, 375);
    vonal(c, 6720);
    Command4 = gomb(c, QStringLiteral("Mégse"), 11160, 6840, 2655, 615);
    Command2 = gomb(c, QStringLiteral("OK"), 11160, 7560, 2655, 615);
    // OK keeps its current size and only becomes bold and underlined.
    betu(Command2, Command2->font().pointSizeF(), true, true);
    // The buttons' small pictures: above the caption where the button is tall enough.
    for (auto [b, k] : {std::pair{Command1, ui::Kep::Karbantartas}, {Command5, ui::Kep::Felvitel},
                             {Command6, ui::Kep::Javitas}, {Command3, ui::Kep::Kereses}, {Command9, ui::Kep::Vam},
                             {Command10, ui::Kep::Kereskedelmi}})
        ui::kepMellett(b, ui::kep(k, 16));
    ui::kepFelett(Command7, ui::kep(ui::Kep::Funkciok, 22));
    ui::kepFelett(Command4, ui::kep(ui::Kep::Megse, 17));
    ui::kepFelett(Command2, ui::kep(ui::Kep::Ok, 18));

    // Adatkezelés is a drop-down menu, while Szervíz and Rejtés are actions placed directly on the
    // menu bar.
    ArfAdatk = menuBar()->addMenu(QStringLiteral("&Adatkezelés"));
    ArfTorol = ArfAdatk->addAction(QStringLiteral("Utolsó árfolyamok törlése"));
    ArfAdatk->addSeparator();
    ArfMentKi = ArfAdatk->addAction(QStringLiteral("Mentés-Kilépés"));
    ArfSzerv = menuBar()->addAction(QStringLiteral("&Szervíz"));
    DevRejt = menuBar()->addAction(QStringLiteral("&Rejtés"));
}

// --- lifetime ---------------------------------------------------------------------------------

void ValutaArfolyamFormX::Form_Load()
{
    // Only the table choice, OK, Mégse, the picture and the captions stay visible at start.
    for (QWidget* w : std::initializer_list<QWidget*>{&Text2, &Text3, Label2, Label3, Label4, Label6, Label7, Label1, &Text1})
        w->hide();
    // With KarbantartasMod 0 and an empty UjBlokk, Mégse removes nothing.
    KarbantartasMod = 0;
    UjBlokk = {};
    MonthView1.setValue(QDate::currentDate());
    MonthView2.setValue(QDate::currentDate());
    for (QWidget* w : std::initializer_list<QWidget*>{&MonthView1, &DBGrid1, &DBGrid2, &Deviza, &DevizaKeresk})
        w->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{Command1, Command3, Command5, Command6, Command7, &MonthView2})
        w->hide();
    // 2 means no table chosen yet; deleting the last block stays disabled until a choice is made.
    ArfolyamFajta = 2;
    ArfTorol->setEnabled(false);
}

void ValutaArfolyamFormX::Form_QueryUnload(bool& cancel, ui::UnloadMode mode)
{
    // No control box: "Mentés-Kilépés" and "Mégse" close the window.
    if (mode == ui::UnloadMode::Frame)
        cancel = true;
}

bool ValutaArfolyamFormX::vanSor(ui::DataControl& dc) const
{
    // A control that is not open counts as empty, and the short-circuit keeps recordCount from
    // being asked of it.
    return dc.isOpen() && dc.recordCount() > 0;
}

void ValutaArfolyamFormX::adatvezerlotMutat()
{
    // Exactly one of the two data controls is visible afterwards.
    Deviza.setVisible(vamTabla());
    DevizaKeresk.setVisible(!vamTabla());
}

void ValutaArfolyamFormX::valasztoGombok(bool lathato)
{
    Command9->setVisible(lathato);
    Command10->setVisible(lathato);
}

void ValutaArfolyamFormX::naplo(const QString& tevekenyseg)
{
    // A failed log row is dropped: the work goes on.
    Module1::NaploIras(Regisztrálás.recordset(), tevekenyseg, false);
}

// Returns false only when dbStep reports a failure; with no database u stays empty (van false) and
// true is returned, so callers treat that as an empty table.
bool ValutaArfolyamFormX::utolsoSor(ui::DataControl& dc, rates::UtolsoSor& u)
{
    u = {};
    if (!dc.database())
        return true;
    return ui::dbStep([&] { u = rates::utolsoSor(*dc.database(), tablaNev()); }, ui::reportedBy(dc));
}

// The requery brings in rows other workstations appended; moveLast is skipped on an empty table,
// which has no row to go to.
void ValutaArfolyamFormX::ujraOlvas(ui::DataControl& dc)
{
    if (!dc.isOpen())
        return;
    ui::dbStep(
        [&dc] {
            dc.rs().requery();
            if (dc.recordCount() > 0)
                dc.rs().moveLast();
        },
        ui::reportedBy(dc));
}

// --- table choice -------------------------------------------------------------------------------

void ValutaArfolyamFormX::Command9_Click()
{
    ArfTorol->setEnabled(true);
    // The VPOP table needs the permission JogosultsagAlatt(6) checks; on refusal ArfolyamFajta and
    // the visible controls stay as they were.
    if (!Module1::JogosultsagAlatt(6)) {
        ui::Dialogs& d = ui::dialogs();
        d.setPointer(Pointer::Arrow);
        d.beep();
        d.message(QStringLiteral("Erre a funkcióra Önnek nincs jogosultsága!"),
                  QStringLiteral("FIGYELEM! Az Ön jogosultsági szintje: ") + Module1::JogosultsagSzint, Icon::Information);
        return;
    }
    Text2.setVisible(true);
    Text3.hide();
    Label8->setText(QStringLiteral("VPOP ÁRFOLYAM"));
    for (QWidget* w : {Command3, Command5, Command6, Command7})
        w->show();
    Command9->hide();
    // Command10 stays visible so that the person can switch to the other table.
    Command10->show();
    ArfolyamFajta = 0;
}

// The commercial table is chosen without a permission check, and Command9 is shown so that VPOP
// can still be chosen.
void ValutaArfolyamFormX::Command10_Click()
{
    Text2.hide();
    Text3.setVisible(true);
    ArfTorol->setEnabled(true);
    Label8->setText(QStringLiteral("KERESKEDELMI ÁRFOLYAM"));
    for (QWidget* w : {Command3, Command5, Command6, Command7, Command9})
        w->show();
    Command10->hide();
    ArfolyamFajta = 1;
}

// --- browsing and correcting ------------------------------------------------------------------

void ValutaArfolyamFormX::Command6_Click()
{
    // Correcting rereads the table first; an empty table shows no grid and nothing else changes
    // after the reread.
    valasztoGombok(false);
    adatvezerlotMutat();
    ui::DataControl& dc = valasztott();
    ujraOlvas(dc);
    if (!vanSor(dc))
        return;
    // The calendar, Karbantartás and Mégse are hidden while the grid is open for editing.
    MonthView1.hide();
    Command1->hide();
    Command4->hide();
    ui::DataGrid& g = valasztottRacs();
    g.show();
    g.setAllowUpdate(true);
    g.setEnabled(true);
}

void ValutaArfolyamFormX::racsKey(int& key)
{
    // Every key is logged, the refused ones too, before it is judged.
    naplo(QStringLiteral("Valutaárfolyam javítás"));
    // The filtered key replaces the one typed, so the grid receives only what KeyFilter::decimal
    // lets through.
    key = ui::KeyFilter::decimal().apply(key);
}

void ValutaArfolyamFormX::DBGrid1_KeyPress(int& key) { racsKey(key); }
void ValutaArfolyamFormX::DBGrid2_KeyPress(int& key) { racsKey(key); }

void ValutaArfolyamFormX::Command2_Click()
{
    // Before a choice the commercial table is meant, as every command but the save-and-close takes it.
    ui::DataControl& dc = vamTabla() ? Deviza : DevizaKeresk;
    ui::DataGrid& g = vamTabla() ? DBGrid1 : DBGrid2;
    if (!vanSor(dc) || !dc.rs().hasCurrent())
        return;
    // The pending cell edit reaches the recordset before update; a locked row gets the zaroltSor
    // refusal, whose undo cancels the edit.
    g.commitEdit();
    ui::dbStep([&dc] { dc.update(); }, zaroltSor(dc));
}

// --- search ---------------------------------------------------------------------------------------

void ValutaArfolyamFormX::Command3_Click()
{
    // Searching hides Felvitel and Javítás and shows the grid enabled but read-only, with
    // MonthView2 to pick the date.
    valasztoGombok(false);
    MonthView2.show();
    Command5->hide();
    Command6->hide();
    Command7->setFocus();
    adatvezerlotMutat();
    ui::DataGrid& g = valasztottRacs();
    g.setAllowUpdate(false);
    g.setEnabled(true);
    g.show();
}

// The clicked date is not used: week, year and value are read from MonthView2 itself.
void ValutaArfolyamFormX::MonthView2_DateClick(const QDate&)
{
    ui::Dialogs& d = ui::dialogs();
    d.setPointer(Pointer::Hourglass);
    valasztoGombok(false);
    adatvezerlotMutat();
    ui::DataControl& dc = valasztott();
    ui::DataGrid& g = valasztottRacs();
    g.setAllowUpdate(false);
    g.setEnabled(true);
    // An empty table skips the search and shows no message.
    if (vanSor(dc)) {
        ui::dbStep(
            [&] {
                engine::Recordset& rs = dc.rs();
                bool talalt = false;
                if (vamTabla()) {
                    // The first row of the week, by the week the calendar gives and the year it belongs to.
                    talalt = rs.findFirst({{QStringLiteral("Alkalmazás hete"), engine::Compare::Equal, MonthView2.week()},
                                           {QStringLiteral("AlkalmazasEve"), engine::Compare::Equal, MonthView2.year()}});
                } else {
                    // The last row of the day: the block entered last.
                    talalt = rs.findLast({{QStringLiteral("Alkalmazás ideje"), engine::Compare::Equal, MonthView2.value()}});
                }
                if (!talalt) {
                    // The reread puts the grid on the last row before the message, rather than
                    // leaving it where the failed search left it.
                    ujraOlvas(dc);
                    d.setPointer(Pointer::Arrow);
                    d.beep();
                    d.message(vamTabla() ? QStringLiteral("Nincs ilyen hét! Keressen újra!")
                                         : QStringLiteral("Nincs ilyen nap! Keressen újra!"),
                              QStringLiteral("FIGYELEM! Hiba!"), Icon::Information);
                }
            },
            ui::reportedBy(dc));
    }
    // The grid ends editable whichever mode opened it.
    g.setAllowUpdate(true);
    g.setEnabled(true);
    Command7->setFocus();
    d.setPointer(Pointer::Arrow);
}

void ValutaArfolyamFormX::Command7_Click()
{
    Label8->setText(QStringLiteral(" "));
    // Going back to the table choice clears KarbantartasMod, so a block appended before this is no
    // longer taken back by Mégse.
    KarbantartasMod = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, Label3, Label4, Command1, Command3, Command5, Command6,
                                                      &MonthView1, &MonthView2, &DBGrid1, &DBGrid2})
        w->hide();
    Command4->show();
    valasztoGombok(true);
}

void ValutaArfolyamFormX::DevRejt_Click()
{
    ui::dialogs().setPointer(Pointer::Arrow);
    // Hiding only minimises the window; nothing is saved or closed.
    showMinimized();
}

// --- a new week or day ----------------------------------------------------------------------------

void ValutaArfolyamFormX::Command5_Click()
{
    valasztoGombok(false);
    adatvezerlotMutat();
    ui::DataControl& dc = valasztott();
    rates::UtolsoSor u;
    if (!utolsoSor(dc, u))
        return;
    // An empty table, or one without a database, skips the last-row data and opens the calendar on
    // today.
    if (u.van) {
        if (dc.isOpen() && dc.recordCount() > 0)
            dc.rs().moveLast();
        Funcs::UtolsoHet = Module1::NullSzam(u.hete).asDouble();
        // The year is the row's AlkalmazasEve, else the ISO-week year of its date (a date in the
        // first days of January can belong to the last week of the year before), else the current
        // year.
        const int ev = !u.eve.isNullOrEmpty() ? int(u.eve.asInt())
                       : u.ideje.isDate()     ? ui::isoWeek(u.ideje.asDateTime().date()).year
                                              : QDate::currentDate().year();
        // The calendar opens on the week of the last block, where the table knows it.
        if (!MonthView1.setYearWeek(ev, int(Funcs::UtolsoHet)))
            MonthView1.setValue(u.ideje.isDate() ? u.ideje.asDateTime().date() : QDate::currentDate());
        Label7->setText(ui::displayText(u.hete));
    } else {
        MonthView1.setValue(QDate::currentDate());
    }
    naplo(QStringLiteral("Valutaárfolyam felvitel"));
    Label6->show();
    Label7->show();
    // The grid stays disabled while a date is being picked.
    valasztottRacs().setEnabled(false);
    MonthView1.show();
    ui::dialogs().setPointer(Pointer::Arrow);
}

void ValutaArfolyamFormX::MonthView1_DateClick(const QDate&)
{
    ui::Dialogs& d = ui::dialogs();
    adatvezerlotMutat();
    ui::DataControl& dc = valasztott();
    // Rereading first makes the last row include blocks other workstations appended since
    // Felvitel.
    ujraOlvas(dc);
    rates::UtolsoSor u;
    if (!utolsoSor(dc, u))
        return;
    UtolsoHet = u.van ? qint32(Module1::NullSzam(u.hete).asDouble()) : 0;
    // Only the VPOP table has a week rule: after week 52 week 1 is accepted and week 2 refused,
    // and an empty table takes any week; the commercial table accepts any day.
    if (vamTabla() && !rates::hetElfogadhato(u, MonthView1.week())) {
        d.beep();
        d.setPointer(Pointer::Arrow);
        d.message(QStringLiteral("Nem lehet megadni ilyen dátumot! Válasszon újra!"), QStringLiteral("FIGYELEM! Hiba!"),
                  Icon::Exclamation);
        // On refusal the calendar stays shown for another pick.
        Command7->setFocus();
        return;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, Label3, Label4, Command1, Command4})
        w->show();
    Label2->setText(ui::dateText(MonthView1.value()));
    Label4->setText(QString::number(MonthView1.week()));
    ui::DataGrid& g = valasztottRacs();
    g.show();
    // The grid is shown but stays disabled until the block has been appended.
    g.setEnabled(false);
    MonthView1.hide();
    Command1->setFocus();
    d.setPointer(Pointer::Arrow);
}

void ValutaArfolyamFormX::Command1_Click()
{
    ui::Dialogs& d = ui::dialogs();
    // Set before the write; the undo passed to irasHiba sets it back to 0 and shows Felvitel again
    // when the file refuses the block.
    KarbantartasMod = 1;
    for (QWidget* w : {Command1, Command3, Command5})
        w->hide();
    Text1.show();
    Label1->show();
    valasztoGombok(false);
    adatvezerlotMutat();

    ui::DataControl& dc = valasztott();
    ui::DataGrid& g = valasztottRacs();
    if (!dc.database())
        return;
    rates::Blokk blokk;
    rates::BlokkEredmeny eredmeny;
    if (!ui::dbStep([&] { eredmeny = rates::ujBlokk(*dc.database(), tablaNev(), MonthView1.value(), blokk); },
                    irasHiba(tablaNev(), [this] {
                        KarbantartasMod = 0;
                        Command5->show();
                    })))
        return;
    // ujBlokk checks the week again inside its transaction, so this case arises even after
    // MonthView1_DateClick accepted the date.
    if (eredmeny == rates::BlokkEredmeny::HetElutasitva) {
        // Another workstation entered a week meanwhile: the picked date no longer follows it.
        KarbantartasMod = 0;
        Command5->show();
        d.beep();
        d.setPointer(Pointer::Arrow);
        d.message(QStringLiteral("Nem lehet megadni ilyen dátumot! Válasszon újra!"), QStringLiteral("FIGYELEM! Hiba!"),
                  Icon::Exclamation);
        return;
    }
    // UjBlokk is what Mégse deletes later; RecordIDSzamlalo becomes the block's last RecordID, for
    // a first of 101 that is 101 + 24 − 1 = 124.
    UjBlokk = blokk;
    ElsoUjRecordID = blokk.elsoRecordId;
    RecordIDSzamlalo = blokk.elsoRecordId + rates::BlokkMeret - 1;

    // The person types the rates from the block's first row on.
    ujraOlvas(dc);
    if (dc.isOpen() && dc.recordCount() > 0) {
        // A copy of the current bookmark with only its rowid changed to the block's first row.
        engine::Bookmark b = dc.rs().bookmark();
        b.rowid = blokk.rowids.front();
        ui::dbQuiet([&] { dc.rs().setBookmark(b); });   // the block is stored; the grid stays on its last row
    }
    MonthView1.setEnabled(true);
    g.setAllowUpdate(true);
    g.setEnabled(true);
    if (vamTabla())
        Deviza.show();
    g.show();
    d.setPointer(Pointer::Arrow);
}

// --- finishing ------------------------------------------------------------------------------------

ui::Refusal ValutaArfolyamFormX::irasHiba(const QString& tabla, std::function<void()> undo)
{
    return {.text = QStringLiteral("A rekord nem menthető!"), .title = QStringLiteral("FIGYELEM HIBA! ") + tabla,
            .undo = std::move(undo)};
}

// The refusal for a deletion stopped by a locked row; it has no undo.
ui::Refusal ValutaArfolyamFormX::torlesHiba(const QString& tabla)
{
    return {.text = QStringLiteral("Az egyik adatsor zárolt, nem törölhető! Próbálja újra!"),
            .title = QStringLiteral("FIGYELEM! Törlés megszakadt! - ") + tabla,
            .icon = Icon::Exclamation};
}

// The undo holds dc by reference and cancels its pending edit, so the refusal must not outlive the
// data control.
ui::Refusal ValutaArfolyamFormX::zaroltSor(ui::DataControl& dc) const
{
    return {.text = QStringLiteral("Az aktuális adat jelenleg zárolt! Később javíthatja!"),
            .title = QStringLiteral("FIGYELEM! Adatzárolás (rekord lock) ") + tablaNev(),
            .icon = Icon::Exclamation,
            .undo = [&dc] { dc.cancelUpdate(); }};
}

void ValutaArfolyamFormX::bezaras()
{
    ui::dialogs().setPointer(Pointer::Arrow);
    // A save that the database refuses keeps the window open with what was typed.
    if (!ui::DataControl::closeAll({&Regisztrálás, &Deviza, &DevizaKeresk}))
        return;
    unload();
}

void ValutaArfolyamFormX::ArfMentKi_Click()
{
    ui::Dialogs& d = ui::dialogs();
    // Before a table is chosen nothing is stored or stamped: the window only closes.
    if (ArfolyamFajta == 0 || ArfolyamFajta == 1) {
        adatvezerlotMutat();
        ui::DataControl& dc = valasztott();
        if (vanSor(dc) && dc.database()) {
            d.setPointer(Pointer::Hourglass);
            // What is typed in the grid and the currency box is stored first: the current row and
            // every row after it, each on its own; a row another workstation holds is told and
            // left as it is, and the rows after it are still saved. Then the stamp.
            valasztottRacs().commitEdit();
            bool tovabb = dc.rs().hasCurrent();
            while (tovabb) {
                d.setPointer(Pointer::Hourglass);
                ui::dbStep([&dc] { dc.update(); }, zaroltSor(dc));
                // The loop ends when moveNext fails or passes the last row; a refused update does
                // not stop it.
                tovabb = ui::dbStep([&dc] { dc.rs().moveNext(); }, ui::reportedBy(dc)) && dc.rs().hasCurrent();
            }
            // The stamp goes on the table's last row, whichever row the loop ended on.
            switch (rates::karbantartoBelyegzese(*dc.database(), tablaNev(), Text1.text(), QDateTime::currentDateTime())) {
            case rates::BelyegEredmeny::Zarolt:
                d.setPointer(Pointer::Arrow);
                d.beep();
                d.message(vamTabla() ? QStringLiteral("Az aktuális adat jelenleg zárolt!")
                                     : QStringLiteral("Az aktuális adat jelenleg zárolt! Később javíthatja!"),
                          QStringLiteral("FIGYELEM! Adatzárolás (rekord lock) ") + tablaNev(), Icon::Exclamation);
                break;
            case rates::BelyegEredmeny::NemMentheto:
                // A DbError of kind CannotSave is built here so that the message matches a refused
                // write.
                ui::showRefusal(DbError(engine::ErrorKind::CannotSave, {}), irasHiba(tablaNev()));
                break;
            case rates::BelyegEredmeny::Mentve:
            case rates::BelyegEredmeny::Ures:
                break;
            }
        }
    }
    // The window closes even after a stamp was refused.
    bezaras();
}

void ValutaArfolyamFormX::Command4_Click()
{
    ui::Dialogs& d = ui::dialogs();
    adatvezerlotMutat();
    d.setPointer(Pointer::Hourglass);
    ui::DataControl& dc = valasztott();
    // Only a block appended in this session, while still in maintenance mode, is taken back.
    if (KarbantartasMod == 1 && !UjBlokk.rowids.empty() && dc.database()) {
        // What was typed into the block's rows goes with them.
        dc.cancelUpdate();
        // On failure the window stays open and UjBlokk is kept, so Mégse can be tried again; the
        // count of deleted rows is not used, and rows locked elsewhere are left in place.
        if (!ui::dbStep([&dc, this] { rates::blokkTorlese(*dc.database(), UjBlokk); }, torlesHiba(UjBlokk.tabla)))
            return;
        UjBlokk = {};
    }
    bezaras();
}

void ValutaArfolyamFormX::ArfTorol_Click()
{
    ui::Dialogs& d = ui::dialogs();
    d.beep();
    const Answer valasz =
        vamTabla() ? d.message(QStringLiteral("Törli az utolsó hét összes adatát?"),
                               QStringLiteral("FIGYELEM! VPOP árfolyam utolsó bevitt hét törlése!"), Icon::None, Buttons::YesNo)
                   : d.message(QStringLiteral("Törli az utolsó nap összes adatát?"), QStringLiteral("FIGYELEM! Törlés!"),
                               Icon::None, Buttons::YesNo);
    if (valasz != Answer::Yes)
        return;
    adatvezerlotMutat();
    ui::DataControl& dc = valasztott();
    if (!dc.database())
        return;
    // Starts as Zarolt, and is replaced only when the deletion runs through.
    rates::TorlesEredmeny eredmeny = rates::TorlesEredmeny::Zarolt;
    const ui::Refusal megszakadt = torlesHiba(tablaNev());
    if (!ui::dbStep(
            [&] {
                // A pending edit is dropped first, whether or not it belongs to the rows being
                // deleted.
                if (dc.isOpen())
                    dc.cancelUpdate();
                eredmeny = rates::utolsoBlokkTorlese(*dc.database(), tablaNev());
            },
            megszakadt))
        return;
    if (eredmeny == rates::TorlesEredmeny::Zarolt) {
        // A Locked DbError is built here so that the message matches a locked row met in any other
        // write.
        ui::showRefusal(DbError(engine::ErrorKind::Locked, {}), megszakadt);
        return;
    }
    if (eredmeny == rates::TorlesEredmeny::Torolve && UjBlokk.tabla == tablaNev())
        UjBlokk = {};   // the new block may have been the last one: nothing is left for "Mégse"
    // An empty table (Ures) also comes here and is just reread.
    ujraOlvas(dc);
}

void ValutaArfolyamFormX::ArfSzerv_Click()
{
    ui::Dialogs& d = ui::dialogs();
    // One run per table: its data control, its grid, the grid to hide, and its table name.
    struct Futas {
        ui::DataControl& dc;
        ui::DataGrid& racs;
        ui::DataGrid& masik;
        const QString& tabla;
        QString allapot;
    };
    const Futas futasok[] = {
        {Deviza, DBGrid1, DBGrid2, rates::VamTabla, QStringLiteral("Adatok feldolgozása... VPOP árfolyam")},
        {DevizaKeresk, DBGrid2, DBGrid1, rates::KereskTabla, QStringLiteral("Adatok feldolgozása... Kereskedelmi árfolyam")},
    };
    for (const Futas& f : futasok) {
        // A table with no rows or no database is skipped.
        if (!vanSor(f.dc) || !f.dc.database())
            continue;
        d.setPointer(Pointer::Hourglass);
        Label8->setText(f.allapot);
        f.masik.hide();
        f.racs.show();
        // The data control of the table being processed is shown, the other hidden.
        Deviza.setVisible(&f.dc == &Deviza);
        DevizaKeresk.setVisible(&f.dc == &DevizaKeresk);
        ui::dbStep(
            [&f] {
                f.dc.cancelUpdate();
                // The number of rows skipped as locked is not used here.
                rates::szerviz(*f.dc.database(), f.tabla);
            },
            irasHiba(f.tabla));
        ujraOlvas(f.dc);
        f.racs.refreshGrid();
    }
    // Both grids are hidden afterwards; the data control last shown stays visible.
    DBGrid1.hide();
    DBGrid2.hide();
    Label8->setText(QString());
    d.setPointer(Pointer::Arrow);
}
