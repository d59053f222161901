/*
 * Drives the goods-receipt entry window. It builds the menu, three grids, the entry and search
 * boxes, and lays them out in twips. It works on the receipt-line data control (BevetData), the
 * article control (AruData) and the supplier control (EladoData). Stocking goes through
 * receipts::stockReceiptLine as one transaction on both files, after which both rows are
 * refreshed; printing hands a BizNyomParancs filled with callbacks. Database steps run through
 * ui::dbStep with receipts::mozgasHiba, so a refusal shows its message and the command reports
 * failure. Module1::UjAdatMod is shared: the new-line command sets it to 1, a successful stocking
 * sets it to 0, and Form_Activate and Text5_Change read it.
 */
#include "UjVixFormX.h"

#include "BevBizNyomFormX.h"
#include "BevetbizonylatFormX.h"
#include "BizNyomParancs.h"
#include "MozgasLepesek.h"
#include "Dialogs.h"
#include "Format.h"
#include "Module1.h"
#include "Naplo.h"
#include "ReceiptBook.h"
#include "Schema.h"
#include "TypeAhead.h"

#include <QAction>
#include <QMenuBar>
#include <QTimer>
#include <algorithm>
#include <optional>

using engine::DbError;
using engine::Value;
using ui::Answer;
using ui::Buttons;
using ui::Icon;
using ui::dialogs;

namespace {

// Converts a field value to box text with Funcs::NullSzovegText.
QString szoveg(const Value& v)
{
    return Funcs::NullSzovegText(v);
}

// A number as the windows write it into a box: read with NullSzam (Null gives 0), then as text.
QString szam(const Value& v)
{
    return Funcs::NullSzovegText(Module1::NullSzam(v));
}

// Creates an auto-sized label at a position given in twips. kiemelt makes the text bold and
// underlined.
ui::Label* felirat(QWidget* form, const QString& text, int left, int top, bool kiemelt = false)
{
    auto* l = new ui::Label(form, text);
    l->move(ui::tw(left), ui::tw(top));
    if (kiemelt) {
        QFont f = l->font();
        f.setBold(true);
        f.setUnderline(true);
        l->setFont(f);
    }
    l->setAutoSize(true);
    return l;
}

// Light orange, the colour of the material-norm copies.
const QColor vilagosNarancs = ui::vbColor(0x80C0FF);

} // namespace

UjVixFormX::UjVixFormX()
    : FormBase(QStringLiteral("UjVixFormX"))
{
    setWindowTitle(QStringLiteral("Raktári bevét - Palmorin - Velquarin"));
    setStartPosition(ui::StartPosition::CenterScreen);

    // Each menu entry is a top-level menu bar action wired straight to its handler.
    BevetUj = menuBar()->addAction(QStringLiteral("&Új adat"));
    BevBizk = menuBar()->addAction(QStringLiteral("&Bevételi bizonylatok"));
    NyomtatasS = menuBar()->addAction(QStringLiteral("&Nyomtatás (bizonylat)"));
    BeTorol = menuBar()->addAction(QStringLiteral("&Törlés (bevétel tétel)"));
    Kilepes = menuBar()->addAction(QStringLiteral("&Kilépés"));
    connect(BevetUj, &QAction::triggered, this, &UjVixFormX::BevetUj_Click);
    connect(BevBizk, &QAction::triggered, this, &UjVixFormX::BevBizk_Click);
    connect(NyomtatasS, &QAction::triggered, this, &UjVixFormX::NyomtatasS_Click);
    connect(BeTorol, &QAction::triggered, this, &UjVixFormX::BeTorol_Click);
    connect(Kilepes, &QAction::triggered, this, &UjVixFormX::Kilepes_Click);

    Command1 = new QPushButton(QStringLiteral("OK - Készletezés"), client());
    QFont bold = Command1->font();
    bold.setBold(true);
    bold.setUnderline(true);
    Command1->setFont(bold);
    connect(Command1, &QPushButton::clicked, this, &UjVixFormX::Command1_Click);

    // layOut places Command1 by pointer, so it must run after the button is created above.
    layOut();

    // --- grids --------------------------------------------------------------------------------
    // The article grid shows the article table's columns in table order.
    std::vector<ui::GridColumn> cikkOszlopok;
    // When the table definition is not found, the article grid gets no columns. At most the first
    // 44 columns are shown.
    if (const data::TableDef* t = data::table(data::BetarolMdb, QStringLiteral("Cikkszám"))) {
        const QStringList names = t->columnNames();
        for (int i = 0; i < 44 && i < names.size(); ++i)
            cikkOszlopok.push_back({names[i], {}, 0, false});
    }
    DBGrid2.setColumns(cikkOszlopok);
    std::vector<ui::GridColumn> eladoOszlopok;
    for (const char* f : {"BerNev", "BerIrszam", "BerSzekhely", "BerCim", "BerTelefon", "BerFax", "BerMobil", "BerAdoszam",
                          "BerSzamlaszam", "recordID", "Kapcsolattartó", "BerOrszag", "UgyfelStatus"})
        eladoOszlopok.push_back({QString::fromUtf8(f), {}, 0, false});
    DBGrid3.setColumns(eladoOszlopok);
    std::vector<ui::GridColumn> bevetOszlopok;
    for (const char* f : {"MEGNEVEZES", "ARUKOD", "GKTIPUS", "MENNYISEG", "MENNY_EGYS", "NETTO", "AFA", "BRUTTO", "POLCSZAM",
                          "ITJ", "ELADONEV", "ELADOIRSZ", "ELADOSZEKH", "ELADOCIM", "ELADOADOSZ", "BESZERZAR", "OSSZBESZER",
                          "AFABESZ", "BEDATUM", "KészáruCikkszám", "Cikkszám", "SzukségesMenny", "BeépülöAnyag", "Készletezve"})
        bevetOszlopok.push_back({QString::fromUtf8(f), {}, 0, false});
    // Index 2 is GKTIPUS in the list above; only its caption changes, the field stays the same.
    bevetOszlopok[2].caption = QStringLiteral("TIPUS");
    DBGrid1.setColumns(bevetOszlopok);
    // The grids are for looking and picking: a header click does not reorder the lines, so that
    // "the last line" stays the last line appended.
    for (ui::DataGrid* g : {&DBGrid1, &DBGrid2, &DBGrid3})
        g->setHeaderSort(false);
    connect(&DBGrid2, &ui::DataGrid::dblClick, this, &UjVixFormX::DBGrid2_DblClick);
    connect(&DBGrid3, &ui::DataGrid::dblClick, this, &UjVixFormX::DBGrid3_DblClick);

    // Errors from the three visible data controls go to adatbazisHiba. BizData and RegisztData are
    // hidden and get no handler here.
    for (ui::DataControl* dc : {&BevetData, &AruData, &EladoData})
        dc->onError = [this](const DbError& e) { adatbazisHiba(e); };
    BizData.setVisible(false);
    RegisztData.setVisible(false);

    // --- entry boxes ----------------------------------------------------------------------------
    const ui::KeyFilter szamJel(QStringLiteral("-,"), true, true);   // digits, "-", ",", backspace
    // Each row of the table below sets one entry box up in the loop at 645.
    struct Doboz {
        ui::TextBox* box;
        int maxHossz;
        ui::KeyFilter szuro;
        bool kijelol;     // all text selected on getting the focus
        bool uresNulla;   // "" becomes "0" on leaving
    };
    // A maxHossz of 0 leaves the box's length unlimited, because the loop sets a maximum only
    // above 0.
    const Doboz dobozok[] = {
        {&Text26, 30, {}, false, false},
        {&Text4, 100, {}, false, false},
        {&Text5, 0, szamJel, true, false},
        {&Text6, 0, {}, false, false},
        {&Text7, 0, szamJel, true, true},
        {&Text8, 2, ui::KeyFilter::digits(), true, true},
        {&Text9, 0, szamJel, true, true},
        {&Text10, 2, szamJel, true, true},
        {&Text11, 0, {}, true, false},
        {&Text12, 20, {}, true, false},
        {&Text15, 10, ui::KeyFilter::digits(), true, false},
        {&Text23, 50, {}, true, false},
        {&Text16, 0, {}, true, false},
        {&Text17, 4, ui::KeyFilter::digits(), true, false},
        {&Text18, 0, {}, true, false},
        {&Text19, 0, {}, true, false},
        {&Text20, 0, {}, true, false},
    };
    // A number box that holds no number names itself in the message by what the person reads,
    // not by its column.
    Text5.setCaption(QStringLiteral("Mennyiség"));
    Text7.setCaption(QStringLiteral("Nettó egységára"));
    Text9.setCaption(QStringLiteral("Nettó beszerzési ára"));
    Text10.setCaption(QStringLiteral("ÁFA %"));
    Text22.setCaption(QStringLiteral("Készlet"));
    for (const Doboz& d : dobozok) {
        ui::TextBox* box = d.box;
        if (d.maxHossz > 0)
            box->setMaxLength(d.maxHossz);
        box->setKeyFilter(d.szuro);
        box->setFocusColour(true);
        // Boxes marked kijelol select all their text on focus, and again once the event loop has
        // run, in case a click moved the cursor after the first selection.
        if (d.kijelol)
            connect(box, &ui::TextBox::gotFocus, this, [box] {
                box->selectAll();
                // A click that brought the focus places the cursor after this; select again then.
                QTimer::singleShot(0, box, [box] {
                    if (box->hasFocus())
                        box->selectAll();
                });
            });
        // Boxes marked uresNulla turn an empty text into "0" when they lose focus, so a number box
        // is never left blank.
        if (d.uresNulla)
            connect(box, &ui::TextBox::lostFocus, this, [box] {
                if (box->text().isEmpty())
                    box->setText(QStringLiteral("0"));
            });
    }
    // The stock box takes a stock corrected by hand; it keeps the window colour.
    Text22.setKeyFilter(szamJel);
    // Text22 is outside the table, so it gets no focus colour and no select-all, but it keeps the
    // empty-to-"0" rule.
    connect(&Text22, &ui::TextBox::lostFocus, this, [this] {
        if (Text22.text().isEmpty())
            Text22.setText(QStringLiteral("0"));
    });
    // Text13 and Text14 only display values: they are disabled and cannot take focus.
    Text13.setEnabled(false);
    Text14.setEnabled(false);
    Text13.setFocusPolicy(Qt::NoFocus);
    Text14.setFocusPolicy(Qt::NoFocus);
    // These three handlers share mennyFigyelmeztetes_, which lets the quantity warning appear at
    // most once per visit to the box.
    connect(&Text5, &ui::TextBox::changed, this, &UjVixFormX::Text5_Change);
    connect(&Text5, &ui::TextBox::gotFocus, this, &UjVixFormX::Text5_GotFocus);
    connect(&Text5, &ui::TextBox::lostFocus, this, &UjVixFormX::Text5_LostFocus);

    // --- search boxes ---------------------------------------------------------------------------
    for (ui::TextBox* box : {&Text24, &Text3, &Text25, &Text21, &Text1, &Text2})
        ui::setBackColor(box, ui::vbColor(0xFFFF00));
    connect(&Text24, &ui::TextBox::changed, this, &UjVixFormX::Text24_Change);
    connect(&Text3, &ui::TextBox::changed, this, &UjVixFormX::Text3_Change);
    connect(&Text25, &ui::TextBox::changed, this, &UjVixFormX::Text25_Change);
    connect(&Text21, &ui::TextBox::changed, this, &UjVixFormX::Text21_Change);
    connect(&Text1, &ui::TextBox::changed, this, &UjVixFormX::Text1_Change);
    connect(&Text2, &ui::TextBox::changed, this, &UjVixFormX::Text2_Change);

    // --- read-only parts of the line ------------------------------------------------------------
    // The stocked flag, the component flag and the article's own flag are shown, never changed
    // by hand; they stay in full colour so that they can be read.
    for (QCheckBox* c : {static_cast<QCheckBox*>(&Check1), static_cast<QCheckBox*>(&Check2), static_cast<QCheckBox*>(&Check3)}) {
        // With mouse events passed through and no focus, the person cannot toggle the boxes. Code
        // can still set them, as CikkAtvetel does with Check2.
        c->setAttribute(Qt::WA_TransparentForMouseEvents);
        c->setFocusPolicy(Qt::NoFocus);
    }
    ui::setBackColor(&Check2, vilagosNarancs);
    for (ui::Label* l : {static_cast<ui::Label*>(&Label20), static_cast<ui::Label*>(&Label21)}) {
        ui::setBackColor(l, vilagosNarancs);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    Label20.setToolTip(QStringLiteral("Szükséges mennyiség"));
    ui::setBackColor(&Label22, Qt::white);
    // Drawn as the text boxes are: a sunken panel's light edges vanish on the white ground.
    Label22.setFrameShape(QFrame::StyledPanel);
    Label22.setFrameShadow(QFrame::Sunken);
    Label22.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label22.setToolTip(QStringLiteral("Bevételi bizonylat sorszáma"));

    useQuitFlag([this] { Kilepes_Click(); });
}

// The window is the single instance kept by ui::Forms.
UjVixFormX& UjVixFormX::instance()
{
    return ui::Forms::get<UjVixFormX>();
}

// The window in one place: the article grid and the supplier grid across the top, the current
// line on the left below them, the receipt lines on the right.
void UjVixFormX::layOut()
{
    // Every size and position here is in twips.
    setClientSizeTwips(21000, 12450);

    // Article and supplier grids with their search boxes.
    ui::place(&Text24, 60, 60, 1650, 330);
    Text24.setToolTip(QStringLiteral("Cikkszám"));
    ui::place(&Text3, 1770, 60, 3750, 330);
    Text3.setToolTip(QStringLiteral("Megnevezés"));
    felirat(this, QStringLiteral("Árukód:"), 5610, 105);
    ui::place(&Text25, 6450, 60, 1350, 330);
    ui::place(&Check3, 7950, 60, 1500, 330);
    ui::place(&DBGrid2, 60, 450, 12540, 4050);
    ui::place(&AruData, 60, 4530, 12540, 345);
    ui::place(&Text21, 12720, 60, 3750, 330);
    Text21.setToolTip(QStringLiteral("Eladó neve"));
    ui::place(&DBGrid3, 12720, 450, 8220, 4050);
    ui::place(&EladoData, 12720, 4530, 8220, 345);

    // The current line: captions in one column, boxes from x = 2970.
    const int felir = 60, doboz = 2970, teljes = 5370;
    // Row i of the current-line column sits at 5040 + 405·i: row 3 is at 6255 and row 16, the
    // button, at 11520. Captions sit 45 lower so they line up with the box text.
    auto sor = [](int i) { return 5040 + i * 405; };
    auto kozep = [&](int i) { return sor(i) + 45; };
    felirat(this, QStringLiteral("Készlet:"), felir, kozep(0));
    ui::place(&Text22, doboz, sor(0), 1800, 330);
    felirat(this, QStringLiteral("Cikkszám:"), felir, kozep(1));
    ui::place(&Text26, doboz, sor(1), teljes, 330);
    felirat(this, QStringLiteral("Megnevezés:"), felir, kozep(2));
    ui::place(&Text4, doboz, sor(2), teljes, 330);
    felirat(this, QStringLiteral("Bevétel és mértékegysége:"), felir, kozep(3), true);
    ui::place(&Text5, doboz, sor(3), 1800, 330);
    ui::place(&Text6, 4860, sor(3), 1050, 330);
    felirat(this, QStringLiteral("Nettó egységára:"), felir, kozep(4));
    ui::place(&Text7, doboz, sor(4), 1800, 330);
    felirat(this, QStringLiteral("ÁFA %:"), 4920, kozep(4));
    ui::place(&Text8, 5760, sor(4), 600, 330);
    felirat(this, QStringLiteral("Nettó beszerzési ára:"), felir, kozep(5));
    ui::place(&Text9, doboz, sor(5), 1800, 330);
    felirat(this, QStringLiteral("ÁFA %:"), 4920, kozep(5));
    ui::place(&Text10, 5760, sor(5), 600, 330);
    felirat(this, QStringLiteral("Áru kódja:"), felir, kozep(6));
    ui::place(&Text11, doboz, sor(6), 1800, 330);
    felirat(this, QStringLiteral("Tárolási helyek (1, 2, 3):"), felir, kozep(7));
    ui::place(&Text12, doboz, sor(7), 2550, 330);
    ui::place(&Text13, 5580, sor(7), 1350, 330);
    ui::place(&Text14, 6990, sor(7), 1350, 330);
    felirat(this, QStringLiteral("VTSZ száma:"), felir, kozep(8));
    ui::place(&Text15, doboz, sor(8), 1800, 330);
    felirat(this, QStringLiteral("Dátum:"), felir, kozep(9));
    ui::place(&DTPicker1, doboz, sor(9), 1800, 330);
    ui::Label* bizFelirat = felirat(this, QStringLiteral("Bizonylatszám:"), 4920, kozep(9));
    bizFelirat->setToolTip(QStringLiteral("Bevételi bizonylat sorszáma"));
    ui::place(&Label22, 6600, sor(9), 1740, 330);
    felirat(this, QStringLiteral("Típus:"), felir, kozep(10));
    ui::place(&Text23, doboz, sor(10), teljes, 330);
    felirat(this, QStringLiteral("Eladó neve:"), felir, kozep(11));
    ui::place(&Text16, doboz, sor(11), teljes, 330);
    felirat(this, QStringLiteral("Ir.sz, székhely:"), felir, kozep(12));
    ui::place(&Text17, doboz, sor(12), 750, 330);
    ui::place(&Text18, 3810, sor(12), 4530, 330);
    felirat(this, QStringLiteral("Cím:"), felir, kozep(13));
    ui::place(&Text19, doboz, sor(13), teljes, 330);
    felirat(this, QStringLiteral("Adószám:"), felir, kozep(14));
    ui::place(&Text20, doboz, sor(14), 2550, 330);
    ui::place(&Check1, felir, sor(15), 1700, 330);
    ui::place(&Check2, 1800, sor(15), 1140, 330);
    ui::place(&Label20, 3000, sor(15), 1500, 330);
    ui::place(&Label21, 4560, sor(15), 3780, 330);
    ui::place(Command1, doboz, sor(16), 3300, 480);

    // The receipt lines with their two search boxes.
    ui::place(&Text1, 8520, 5070, 3750, 330);
    Text1.setToolTip(QStringLiteral("Megnevezés"));
    ui::place(&Text2, 12330, 5070, 1650, 330);
    Text2.setToolTip(QStringLiteral("Árukód"));
    felirat(this, QStringLiteral("KERES"), 14070, 5115, true);
    ui::place(&DBGrid1, 8520, 5460, 12420, 6450);
    ui::place(&BevetData, 8520, 11970, 12420, 345);
    ui::place(&BizData, 60, 12000, 1500, 345);
    ui::place(&RegisztData, 1620, 12000, 1500, 345);
}

// --- lifetime ----------------------------------------------------------------------------------

void UjVixFormX::Form_Load()
{
    // Starts each load with the quantity warning armed and no exit pending.
    mennyFigyelmeztetes_ = 0;
    kilepesMegszakadt_ = false;
}

void UjVixFormX::Form_Activate()
{
    // After the new-line command the window appends another line without zeroing its boxes. With
    // no lines at all, it warns and closes instead.
    if (Module1::UjAdatMod == 1) {
        ujSor(false);
    } else if (!vanSor()) {
        uzenetElott();
        dialogs().message(QStringLiteral("Nincs bevét! Először vegyen fel új adatot!"), QStringLiteral("FIGYELEM! Nincs adat!"),
                          Icon::Exclamation);
        // With no lines, Keszletezes inside Kilepes_Click returns true at once, so the exit goes
        // straight to closing the controls.
        Kilepes_Click();
        return;
    }
    // The check is repeated because ujSor may have been refused and left no line.
    if (vanSor())
        ui::dbStep([this] { BevetData.rs().moveLast(); }, receipts::mozgasHiba());
}

void UjVixFormX::Form_QueryUnload(bool& cancel, ui::UnloadMode)
{
    // An exit routine that the database stopped keeps the window open.
    if (kilepesMegszakadt_) {
        kilepesMegszakadt_ = false;
        cancel = true;
    }
}

// --- helpers -----------------------------------------------------------------------------------

void UjVixFormX::uzenetElott()
{
    // Runs before every message box in this window so the person sees the arrow and hears the
    // beep.
    dialogs().setPointer(ui::Pointer::Arrow);
    dialogs().beep();
}

void UjVixFormX::adatbazisHiba(const DbError& e)
{
    ui::showRefusal(e, receipts::mozgasHiba());
}

bool UjVixFormX::vanSor() const
{
    return BevetData.hasRows();
}

qint64 UjVixFormX::aktualisSorAzonosito() const
{
    // Needs a current row; the rowid is what stockReceiptLine locks and marks.
    return BevetData.rs().bookmark().rowid;
}

// Appends a line dated today, saves it and makes it current. The new-line command also puts 0
// into the quantity and both prices.
bool UjVixFormX::ujSor(bool nullasErtekekkel)
{
    return ui::dbStep(
        [&] {
            // The new row gets today's date in BEDATUM before the save, so it is never stored
            // undated.
            BevetData.addNew();
            BevetData.rs().setValue(QStringLiteral("BEDATUM"), Value(QDate::currentDate()));
            if (nullasErtekekkel) {
                Text5.setText(QStringLiteral("0"));
                Text7.setText(QStringLiteral("0"));
                Text9.setText(QStringLiteral("0"));
            }
            BevetData.update();
            BevetData.rs().moveLast();
        },
        receipts::mozgasHiba([this] { BevetData.cancelUpdate(); }));
}

// --- stocking ------------------------------------------------------------------------------------

void UjVixFormX::Command1_Click()
{
    Keszletezes();
}

bool UjVixFormX::Keszletezes()
{
    // Nothing to stock counts as success, so Kilepes_Click goes on.
    if (!vanSor())
        return true;
    // A line already stocked skips every question and only goes to the last line.
    if (!Check1.isChecked()) {
        uzenetElott();
        const Answer a = dialogs().message(QStringLiteral("Készletezi az adatot?"),
                                           QStringLiteral("FIGYELEM! Készletezés a cikktörzsbe!"), Icon::Question, Buttons::YesNo);
        if (a == Answer::Yes) {
            // The figure comes from NullSzam, while the refusal check below reads the raw text. An
            // empty or non-numeric text is refused before this figure is used.
            const double mennyiseg = Module1::NullSzam(Text5.text()).asDouble();
            // No quantity (an empty box, a text that is no number, 0 or below) gets the window's
            // own words alone; a figure above zero beyond what a number holds exactly is named as such.
            const QString miert =
                ui::quantityRefusal(Text5.text(), QStringLiteral("Nulla a mennyiség, nem lehet készletezni!"), QStringLiteral("Mennyiség"));
            if (!miert.isEmpty()) {
                uzenetElott();
                dialogs().message(miert, QStringLiteral("FIGYELEM!"), Icon::Exclamation);
                Text5.setFocus();
                return true;
            }
            // Kesz goes on to Ujrapozicionalas. Megallt means a message was already shown and is
            // not a database refusal, so true is returned. Elutasitva returns false, which keeps
            // the window open on exit.
            switch (KeszletezesVegrehajtas(mennyiseg)) {
            case Vegrehajtas::Kesz: break;
            case Vegrehajtas::Megallt: return true;
            case Vegrehajtas::Elutasitva: return false;
            }
        } else {
            // Answering No to stocking offers deletion of the unstocked line; refusing that keeps
            // the line and returns true.
            uzenetElott();
            if (dialogs().message(QStringLiteral("Törli az adatot?"), QStringLiteral("FIGYELEM! Végleges törlés, ha nem készletez!"),
                                  Icon::Question, Buttons::YesNo)
                != Answer::Yes)
                return true;
            if (!receipts::aktualisSorTorlese(BevetData))
                return false;
            // When the deleted line was the last one, the person may ask for a new blank line.
            // Unlike ujSor, it gets no date here.
            if (!vanSor()) {
                uzenetElott();
                if (dialogs().message(QStringLiteral("Minden adat törölve (Deleted All)! Kér új adatot (New)?"),
                                      QStringLiteral("FIGYELEM!"), Icon::Exclamation, Buttons::YesNo)
                    == Answer::Yes) {
                    if (!ui::dbStep(
                            [this] {
                                BevetData.addNew();
                                BevetData.update();
                                BevetData.rs().moveLast();
                            },
                            receipts::mozgasHiba([this] { BevetData.cancelUpdate(); })))
                        return false;
                }
            }
        }
    }
    return Ujrapozicionalas();
}

// Adds the quantity to the article that the line names and marks the line stocked, in one
// operation on both files. The article grid moves to that article, so that its stock box shows
// the new figure.
UjVixFormX::Vegrehajtas UjVixFormX::KeszletezesVegrehajtas(double mennyiseg)
{
    // A stock corrected by hand and the line's own edits are saved first.
    if (!ui::dbStep(
            [this] {
                // The article row is saved first, so a stock corrected by hand is in the file
                // before changeStock reads the stored figure and adds to it.
                if (AruData.isOpen())
                    AruData.updateRecord();
                BevetData.updateRecord();
            },
            receipts::mozgasHiba()))
        return Vegrehajtas::Elutasitva;
    // Shared path for every "article not found" outcome: message, focus on the article number, and
    // Megallt.
    const auto nincsCikk = [this] {
        uzenetElott();
        dialogs().message(QStringLiteral("A tétel cikkszáma nem szerepel a cikktörzsben, nem lehet készletezni!"),
                          QStringLiteral("FIGYELEM!"), Icon::Exclamation);
        Text26.setFocus();
        return Vegrehajtas::Megallt;
    };
    const QString cikkszam = Text26.text();
    if (cikkszam.isEmpty() || !AruData.isOpen())
        return nincsCikk();
    std::optional<receipts::StockResult> eredmeny;
    if (!ui::dbStep(
            [&] {
                engine::Recordset& aru = AruData.rs();
                // The rows are matched on an equal article number. The current article row is kept
                // when it is among the matches; otherwise the first match is used. Its rowid is
                // the one stocked.
                const std::vector<int> talalatok =
                    aru.matchingRows({{QStringLiteral("cikkszám"), engine::Compare::Equal, Value(cikkszam)}});
                // No match leaves eredmeny empty, which ends in nincsCikk below.
                if (talalatok.empty())
                    return;
                if (std::find(talalatok.begin(), talalatok.end(), aru.absolutePosition()) == talalatok.end())
                    aru.setAbsolutePosition(talalatok.front());
                // A DbError thrown inside (Locked, or a lasting quantity or stock refusal) is
                // caught by dbStep and shown through mozgasHiba. The method then returns
                // Elutasitva.
                eredmeny = receipts::stockReceiptLine(BevetData.database(), AruData.database(),
                                                      aktualisSorAzonosito(), aru.bookmark().rowid, cikkszam,
                                                      mennyiseg);
            },
            receipts::mozgasHiba()))
        return Vegrehajtas::Elutasitva;
    if (!eredmeny)
        return nincsCikk();
    // AlreadyStocked leaves UjAdatMod as it was; only this window's own stocking resets it.
    if (eredmeny == receipts::StockResult::Stocked)
        Module1::UjAdatMod = 0;
    // Both rows as the files now hold them: the ticked flag, the new stock.
    ui::dbStep(
        [this] {
            // The refresh runs for every outcome, so AlreadyStocked also shows the flag another
            // workstation ticked. A refused refresh does not change the result.
            BevetData.rs().refresh();
            AruData.rs().refresh();
        },
        receipts::mozgasHiba());
    // Checked only after the refresh, so the message appears over the figures the files now hold.
    if (eredmeny == receipts::StockResult::ArticleMissing)
        return nincsCikk();
    return Vegrehajtas::Kesz;
}

// Saves the current line and makes the last line current.
bool UjVixFormX::Ujrapozicionalas()
{
    if (!vanSor()) {
        dialogs().beep();
        return true;
    }
    return ui::dbStep(
        [this] {
            // Saving before the move keeps edits to the current line from being lost.
            BevetData.updateRecord();
            BevetData.rs().moveLast();
        },
        receipts::mozgasHiba());
}

// --- commands ------------------------------------------------------------------------------------

void UjVixFormX::BevetUj_Click()
{
    // An unstocked line must go through Keszletezes first. Even when that stocks it, no new line
    // is made in this click.
    if (!Check1.isChecked()) {
        Keszletezes();
        return;
    }
    // UjAdatMod becomes 1 only when the line was really appended, which makes the next activation
    // append again.
    if (ujSor(true))
        Module1::UjAdatMod = 1;
}

void UjVixFormX::BevBizk_Click()
{
    BevetbizonylatFormX::instance().showModal(this);
}

void UjVixFormX::BeTorol_Click()
{
    // The deletion needs a current row, not just rows in the control.
    if (!vanSor() || !BevetData.rs().hasCurrent())
        return;
    uzenetElott();
    if (dialogs().message(QStringLiteral("Törli VÉGLEGESEN a kijelölt bevétel tételsort?"),
                          QStringLiteral("FIGYELEM! A készletet kézzel korrigálja a készlet mezőben!"), Icon::Question,
                          Buttons::YesNo)
        != Answer::Yes)
        return;
    // After the deletion the next row is current. If the deleted row was the last one, there is
    // none, and the step below moves to the last line.
    if (!receipts::aktualisSorTorlese(BevetData))
        return;
    if (!vanSor()) {
        uzenetElott();
        dialogs().message(QStringLiteral("Minden adat törölve (Deleted All)!"), QStringLiteral("FIGYELEM!"), Icon::Exclamation);
        Kilepes_Click();
        return;
    }
    if (!BevetData.rs().hasCurrent())
        ui::dbStep([this] { BevetData.rs().moveLast(); }, receipts::mozgasHiba());
    // Focus goes to the stock box, where the message asked the person to correct the stock.
    Text22.setFocus();
}

void UjVixFormX::Kilepes_Click()
{
    // megszakitas sets this to -1 when the database refuses a step.
    SetQui(0);
    kilepesMegszakadt_ = false;
    const auto megszakitas = [this] {
        // The database refused a step: the window stays open, and closing it again runs this again.
        SetQui(-1);
        kilepesMegszakadt_ = true;
    };
    // Keszletezes returns false only when the database refused a step. Questions answered No or a
    // stopped stocking still let the exit go on.
    if (!Keszletezes()) {
        megszakitas();
        return;
    }
    if (vanSor() && BevetData.rs().hasCurrent()) {
        // An empty box or a quantity shown as 0, such as "0" or "0,0", on an unstocked line leads
        // to that line being deleted.
        const Value mennyiseg = Module1::NullSzam(Text5.text());
        // A stocked line is never deleted here: its quantity is already in the stock.
        if ((mennyiseg.isEmpty() || ui::shownAsZero(mennyiseg.asDouble())) && !Check1.isChecked()) {
            if (!receipts::aktualisSorTorlese(BevetData)) {
                megszakitas();
                return;
            }
            uzenetElott();
            dialogs().message(QStringLiteral("Az adat törölve, mert nem volt mennyiség megadva!"),
                              QStringLiteral("FIGYELEM! Végleges törlés, mert nem készletezett!"), Icon::Exclamation);
        }
    }
    // Closing writes what the boxes still hold (the article's stock included); a save that the
    // database refuses keeps the window open with what was typed, after its message.
    if (!ui::DataControl::closeAll({&BizData, &RegisztData, &EladoData, &AruData, &BevetData})) {
        megszakitas();
        return;
    }
    // The window unloads only after every data control has closed.
    unload();
}

void UjVixFormX::DBGrid2_DblClick()
{
    if (!vanSor())
        return;
    // A line without article number or name, or one not yet stocked, takes the article at once. A
    // stocked line asks twice, and either No keeps the line unchanged.
    if (Text26.text().isEmpty() || Text4.text().isEmpty() || !Check1.isChecked()) {
        CikkAtvetel();
    } else {
        bool igen = true;
        for (const QString& kerdes : {QStringLiteral("A bevételt módosítja?"), QStringLiteral("Biztosan módosítja?")}) {
            uzenetElott();
            if (dialogs().message(kerdes, QStringLiteral("FIGYELEM! A készletezés felborulhat!"), Icon::Exclamation,
                                  Buttons::YesNo)
                != Answer::Yes) {
                igen = false;
                break;
            }
        }
        if (igen)
            CikkAtvetel();
    }
    // Focus goes to the quantity whatever the answers were.
    Text5.setFocus();
}

// Copies the current article into the line's boxes; a box with a maximum length keeps only that
// many characters. The values reach the line when it is next saved.
void UjVixFormX::CikkAtvetel()
{
    // Nothing is copied without an open article control that has a current row.
    if (!AruData.isOpen() || AruData.recordCount() == 0 || !AruData.rs().hasCurrent())
        return;
    const engine::Recordset& a = AruData.rs();
    Text26.setText(szoveg(a.value(QStringLiteral("Cikkszám"))));
    Text4.setText(szoveg(a.value(QStringLiteral("megnevezés"))));
    Text6.setText(szoveg(a.value(3)));   // mennyiségi egység, by its position
    // Numbers go through szam, so a null price or VAT is written as the text of 0.
    Text7.setText(szam(a.value("NETTO")));
    Text8.setText(szam(a.value("AFA")));
    Text9.setText(szam(a.value("BESZNETTO")));
    Text11.setText(szoveg(a.value("ARUKOD")));
    Text12.setText(szoveg(a.value(QStringLiteral("Tárhely1"))));
    Text15.setText(szoveg(a.value(QStringLiteral("vámtarifaszám"))));
    Text23.setText(szoveg(a.value(QStringLiteral("LiftAzonositó"))));
    Label21.setText(szoveg(a.value(QStringLiteral("KészáruCikkszám"))));
    Label20.setText(szoveg(a.value(QStringLiteral("SzukségesMenny"))));
    // The line's flag copies the article's own flag (Check3) as currently shown.
    Check2.setChecked(Check3.isChecked());
}

void UjVixFormX::DBGrid3_DblClick()
{
    if (!EladoData.isOpen() || EladoData.recordCount() == 0 || !EladoData.rs().hasCurrent())
        return;
    const engine::Recordset& e = EladoData.rs();
    // Only name, postal code, seat, address and tax number are copied; the grid's other supplier
    // columns stay out of the line.
    Text16.setText(szoveg(e.value("BerNev")));
    Text17.setText(szoveg(e.value("BerIrszam")));
    Text18.setText(szoveg(e.value("BerSzekhely")));
    Text19.setText(szoveg(e.value("BerCim")));
    Text20.setText(szoveg(e.value("BerAdoszam")));
}

// --- receipt documents ---------------------------------------------------------------------------

void UjVixFormX::NyomtatasS_Click()
{
    // The command is filled with this window's controls, texts and callbacks, then runs once
    // through futtat.
    BizNyomParancs p;
    p.ablak = this;
    p.sorok = &BevetData;
    p.bizData = &BizData;
    p.sorozat = &documents::receipts();
    p.lap = []() -> BizNyomLap& { return BevBizNyomFormX::instance(); };
    p.kiallitasKerdes = QStringLiteral("Kéri a bizonylat kiállítását?");
    p.kiallitasCim = QStringLiteral("FIGYELEM! A bevétről bizonylat készítése!");
    p.masolatCim = QStringLiteral("FIGYELEM! A bevétről már készült bizonylat!");
    p.naploSzoveg = QStringLiteral("Bevételi bizonylat készítése");
    // The line's document number is read from Label22's text and truncated through double.
    p.sorSzama = [this] { return qint64(Module1::NullSzam(Label22.text()).asDouble()); };
    // The copy is built from the boxes, not the stored row. The price is the net purchase price
    // (Text9) with its VAT box (Text10), and the person is Module1::FelhasznaloKod.
    p.masolat = [this] {
        documents::Copy doc;
        // A date picker without a date gives today's date.
        doc.lineDate = Funcs::NullDatum(Value(DTPicker1.dateOrToday()));
        doc.partner = {Text16.text(), Text17.text(), Text18.text(), Text19.text(), Text20.text()};
        doc.megnevezes = Text4.text();
        doc.arukod = Text11.text();
        doc.cikkszam = Text26.text();
        doc.mennyiseg = Module1::NullSzam(Text5.text());
        doc.mennyEgyseg = Text6.text();
        doc.ar = Module1::NullSzam(Text9.text());
        doc.afa = Module1::NullSzam(Text10.text());
        doc.szemely = Module1::FelhasznaloKod;
        return doc;
    };
    p.naplo = &RegisztData;
    p.naploModul = QStringLiteral("UjVixFormX");
    p.naploCimke = QStringLiteral("PQ");
    p.uzenetElott = [this] { uzenetElott(); };
    p.hiba = [this](const DbError& e) { adatbazisHiba(e); };
    p.futtat();
}

// --- boxes ---------------------------------------------------------------------------------------

void UjVixFormX::Text5_Change()
{
    const double mennyiseg = Module1::NullSzam(Text5.text()).asDouble();
    // The warning appears only for a line not just created by the new-line command (UjAdatMod 0)
    // and a non-zero quantity. It appears once per focus: typing "5" warns, and further typing
    // does not.
    if (mennyFigyelmeztetes_ == 0 && Module1::UjAdatMod == 0 && mennyiseg != 0) {
        uzenetElott();
        dialogs().message(QStringLiteral("Az adat átírásával kézzel korrigálja a készletet vagy futtassa a szervizt!"),
                          QStringLiteral("FIGYELEM!"), Icon::Exclamation);
        mennyFigyelmeztetes_ = 1;
    }
}

void UjVixFormX::Text5_GotFocus()
{
    // Arms the warning again for this visit to the box.
    mennyFigyelmeztetes_ = 0;
}

void UjVixFormX::Text5_LostFocus()
{
    // Disarms the warning, so changes that arrive while the box has no focus show no message.
    mennyFigyelmeztetes_ = 1;
}

void UjVixFormX::kereses(ui::TextBox& box, ui::DataControl& dc, const QString& field,
                         std::initializer_list<ui::TextBox*> siblings)
{
    // Every search box goes through the one kereso_, so its emptying_ guard stops the chain across
    // all sibling boxes of the window.
    kereso_.run(box, dc, field, siblings, [this](const DbError& e) { adatbazisHiba(e); });
}

void UjVixFormX::Text24_Change()
{
    // The three article search boxes empty one another: typing in one drops the text of the other
    // two.
    kereses(Text24, AruData, QStringLiteral("cikkszám"), {&Text25, &Text3});
}

void UjVixFormX::Text3_Change()
{
    kereses(Text3, AruData, QStringLiteral("megnevezés"), {&Text25, &Text24});
}

void UjVixFormX::Text25_Change()
{
    kereses(Text25, AruData, QStringLiteral("ARUKOD"), {&Text3, &Text24});
}

void UjVixFormX::Text21_Change()
{
    // The supplier search has no siblings, so nothing is emptied.
    kereses(Text21, EladoData, QStringLiteral("BerNev"), {});
}

void UjVixFormX::Text1_Change()
{
    // The two receipt-line search boxes empty each other.
    kereses(Text1, BevetData, QStringLiteral("MEGNEVEZES"), {&Text2});
}

void UjVixFormX::Text2_Change()
{
    kereses(Text2, BevetData, QStringLiteral("ARUKOD"), {&Text1});
}
