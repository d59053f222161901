/*
 * Builds and runs the article query window: the article list and its fields on the left, the
 * receipt (BEVET) and issue (KIVET) lists beside it, and rows of stock, profit, turnover and daily
 * figures below. Each command runs its database work through ui::dbStep with adatbazisHiba, and
 * most set the hourglass pointer first and the arrow after. The member AlapNezet is 1 while the
 * receipt and issue lists show every row, and 0 after a command filters them or fills the
 * valuation labels. A later grid click or key then restores the full lists through Alaphelyzet.
 * The frames and the grid have no click or key signals here, so eventFilter turns their mouse and
 * key events into the *_Click and *_KeyDown handlers.
 */
#include "CiksszamListaFormX.h"

#include "Ablakok.h"
#include "DbStep.h"
#include "Dialogs.h"
#include "Format.h"
#include "Module1.h"
#include "Report.h"
#include "StockBook.h"
#include "frmProgress.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTextLayout>
#include <cstdlib>

using engine::DbError;
using engine::Value;
using ui::Icon;
using ui::Pointer;

namespace {

// The unfiltered lists, in description order: TeljesListak puts the receipt and issue grids back
// on the first two, and Form_Activate re-reads the article list with the third.
const QString TeljesBevet = QStringLiteral("select * from BEVET order by MEGNEVEZES");
const QString TeljesKivet = QStringLiteral("select * from KIVET order by MEGNEVEZES");
const QString CikkForras = QStringLiteral("select * from Cikkszám order by megnevezés");
const QColor Kek = ui::vbColor(0xFF0000);

// A self-sizing label at (bal, felso) in the design units that ui::place also takes; callers that
// line something up after it read its width back from sizeHint.
ui::Label* cimke(QWidget* szulo, const QString& szoveg, int bal, int felso)
{
    auto* l = new ui::Label(szulo, szoveg);
    l->move(ui::tw(bal), ui::tw(felso));
    l->setAutoSize(true);
    return l;
}

// A button placed by ui::place in design units, owned by szulo.
QPushButton* gomb(QWidget* szulo, const QString& felirat, int bal, int felso, int szel, int mag)
{
    auto* b = new QPushButton(felirat, szulo);
    ui::place(b, bal, felso, szel, mag);
    return b;
}

// A group box placed in design units; kek colours only its title through a style sheet, not the
// controls inside it.
QGroupBox* keret(QWidget* szulo, const QString& felirat, int bal, int felso, int szel, int mag, bool kek)
{
    auto* k = new QGroupBox(felirat, szulo);
    ui::place(k, bal, felso, szel, mag);
    if (kek)
        k->setStyleSheet(QStringLiteral("QGroupBox::title { color: #0000FF; }"));
    return k;
}

// Every date picker of the window has the same size; only its corner is given.
ui::DatePicker* datum(QWidget* szulo, int bal, int felso)
{
    auto* d = new ui::DatePicker(szulo);
    ui::place(d, bal, felso, 1920, 315);
    return d;
}

// One grid column per field name, in the order given; the remaining members are the same for every
// column.
std::vector<ui::GridColumn> oszlopok(std::initializer_list<const char*> mezok)
{
    std::vector<ui::GridColumn> o;
    for (const char* m : mezok)
        o.push_back({QString::fromUtf8(m), {}, 0, true});
    return o;
}

// Every figure of the window goes through ui::numberText, so labels and totals share one format.
QString szam(double d) { return ui::numberText(d); }

// The tariff description runs up to 255 characters, longer than its place beside the
// description: it runs on to the lines the place holds, the last one cut with an ellipsis, and
// a cut text shows whole as the label's tooltip.
class TordeltCimke : public ui::BoundLabel {
public:
    using ui::BoundLabel::BoundLabel;

protected:
    // The text changes here, so the lines are broken again for the new value.
    void showValue(const engine::Value& v) override
    {
        ui::BoundLabel::showValue(v);
        frissit();
    }
    // The width decides where lines break and the height decides how many fit, so both are worked
    // out again on every resize.
    void resizeEvent(QResizeEvent* e) override
    {
        ui::BoundLabel::resizeEvent(e);
        frissit();
    }
    // Draws the lines that frissit kept as one block centred in the height. For example, a
    // contents height of 35 with a line spacing of 15 and two lines gives a top of (35 - 30) / 2 =
    // 2 pixels below the contents top.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        const QFontMetrics fm(font());
        const QRect r = contentsRect();
        int y = r.top() + (r.height() - int(sorok_.size()) * fm.lineSpacing()) / 2;
        for (const QString& sor : sorok_) {
            p.drawText(QRect(r.left(), y, r.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, sor);
            y += fm.lineSpacing();
        }
    }

private:
    // Breaks the text into at most helyek lines of width szel. When the last line that fits would
    // not reach the text's end, everything from that line's start is squeezed into one elided
    // line, and the loop stops. For example, a height of 35 and a spacing of 15 give helyek = 2:
    // the first line is kept whole and the second carries the rest with an ellipsis.
    void frissit()
    {
        sorok_.clear();
        const QString szoveg = text();
        const QFontMetrics fm(font());
        // The max calls keep the width and the line count at least 1, so a label not yet laid out
        // still produces a line rather than none or a division into nothing.
        const int szel = std::max(1, contentsRect().width());
        const int helyek = std::max(1, contentsRect().height() / fm.lineSpacing());
        QTextLayout tordeles(szoveg, font());
        tordeles.beginLayout();
        bool vagott = false;
        for (QTextLine sor = tordeles.createLine(); sor.isValid(); sor = tordeles.createLine()) {
            sor.setLineWidth(szel);
            // Only the last place may hold a cut line. A last line that happens to end exactly at
            // the text's end is kept whole, and no tooltip is set.
            if (int(sorok_.size()) == helyek - 1 && sor.textStart() + sor.textLength() < szoveg.size()) {
                const QString maradek = szoveg.mid(sor.textStart());
                sorok_.push_back(fm.elidedText(maradek, Qt::ElideRight, szel));
                vagott = true;
                break;
            }
            // trimmed drops the space left at the break, so a line does not start or end with a
            // visible gap.
            sorok_.push_back(szoveg.mid(sor.textStart(), sor.textLength()).trimmed());
        }
        tordeles.endLayout();
        // The tooltip is cleared on an uncut text, so a short value does not keep the tooltip of
        // the longer value shown before it.
        setToolTip(vagott ? szoveg : QString());
        update();
    }
    std::vector<QString> sorok_;
};

} // namespace

// layOut creates the buttons, menu actions and frames that the connects below and the event
// filters use, so it must run before them.
CiksszamListaFormX::CiksszamListaFormX()
    : FormBase(QStringLiteral("CiksszamListaFormX"))
{
    setWindowTitle(QStringLiteral("Egyszerűsített raktár lekérdezés-készletezés - Palmorin - Velquarin"));
    setClientSizeTwips(13695, 10455);
    setBorderStyle(ui::BorderStyle::FixedSingle);
    setMinButton(false);
    setStartPosition(ui::StartPosition::CenterScreen);
    layOut();
    useQuitFlag([this] { Kilepes_Click(); });

    connect(Command1, &QPushButton::clicked, this, &CiksszamListaFormX::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &CiksszamListaFormX::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &CiksszamListaFormX::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &CiksszamListaFormX::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &CiksszamListaFormX::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &CiksszamListaFormX::Command6_Click);
    connect(OsszKeszlet, &QAction::triggered, this, &CiksszamListaFormX::OsszKeszlet_Click);
    connect(ArukodKeszlet, &QAction::triggered, this, &CiksszamListaFormX::ArukodKeszlet_Click);
    connect(CikkNyomMindet, &QAction::triggered, this, &CiksszamListaFormX::CikkNyomMindet_Click);
    connect(Kilepes, &QAction::triggered, this, &CiksszamListaFormX::Kilepes_Click);
    connect(&DBGrid1, &ui::DataGrid::click, this, &CiksszamListaFormX::DBGrid1_Click);
    connect(&Text32, &ui::TextBox::changed, this, &CiksszamListaFormX::Text32_Change);
    connect(&Text33, &ui::TextBox::changed, this, &CiksszamListaFormX::Text33_Change);
    connect(&Text34, &ui::TextBox::changed, this, &CiksszamListaFormX::Text34_Change);
    // The three frames and the article grid's view report their mouse and key events to
    // eventFilter, which calls the matching handlers.
    for (QObject* o : std::initializer_list<QObject*>{Frame3, Frame4, Frame5, DBGrid1.view()})
        o->installEventFilter(this);
}

CiksszamListaFormX::~CiksszamListaFormX() = default;

CiksszamListaFormX& CiksszamListaFormX::instance()
{
    return ui::Forms::get<CiksszamListaFormX>();
}

// Coordinates given to ui::place, cimke, gomb and keret are design units. The window's own child
// widgets come first, then the frames, then the article's fields, then the daily figures and the
// menus.
void CiksszamListaFormX::layOut()
{
    QWidget* c = client();
    const QColor cian = ui::vbColor(0xFFFF00);
    // The three type-ahead boxes sit side by side; their changes go to BetuKereses, each with its
    // own field.
    ui::place(&Text32, 120, 120, 1800, 285);
    ui::place(&Text33, 2040, 120, 3000, 285);
    ui::place(&Text34, 5160, 120, 1200, 285);
    for (ui::TextBox* t : {&Text32, &Text33, &Text34})
        ui::setBackColor(t, cian);
    cimke(c, QStringLiteral("-árukód"), 6420, 150);

    // The article grid is read-only: rows can neither be edited nor deleted from it.
    ui::place(&DBGrid1, 120, 480, 6600, 3480);
    DBGrid1.setColumns(oszlopok({"cikkszám", "megnevezés", "vámtarifaszám", "mennyiségi egység", "hiba",
                                 "tarifális megnevezés", "flag", "NettoSuly", "ErzekenyAru", "ARUCSOPORT", "NETTO", "AFA",
                                 "MENNYISEG", "BRUTTO", "GYARISZAM", "GARANCIALE", "JOVEDEKADO", "FOGYASZTOA", "GONGYOLEG",
                                 "SZJ", "PENZNEM", "TAM", "BESZNETTO", "ARRESSZAZA", "MEGJEGYZES", "ARUKOD", "BruttoSuly",
                                 "KulonosMennyiseg", "KulonosMertekegys", "GaranciaKezd"}));
    DBGrid1.setAllowUpdate(false);
    DBGrid1.setAllowDelete(false);
    DBGrid1.setFocusColour(true);
    // The Cikkszam data control sits under the grid, and every article field box below is bound to
    // it.
    ui::place(&Cikkszam, 120, 3960, 6600, 300);

    // Receipts above and issues below, each with its data control and a quantity total. The total
    // shows "-" until Tortenet fills it for one article.
    ui::place(&DataGrid1, 6840, 120, 6735, 1680);
    DataGrid1.setColumns(oszlopok({"MEGNEVEZES", "ELADONEV", "ARUKOD", "GKTIPUS", "MENNYISEG", "MENNY_EGYS", "NETTO", "AFA",
                                   "BRUTTO", "POLCSZAM", "ITJ", "ELADONEV", "ELADOIRSZ", "ELADOSZEKH", "ELADOCIM",
                                   "ELADOADOSZ", "BESZERZAR", "OSSZBESZER", "AFABESZ", "BEDATUM"}));
    ui::place(&BevetAdodc, 6840, 1800, 6735, 300);
    cimke(c, QStringLiteral("Mennyiség össz.:"), 6840, 2160);
    Label29 = cimke(c, QStringLiteral("-"), 8760, 2160);
    ui::place(&DataGrid2, 6840, 2400, 6735, 1560);
    DataGrid2.setColumns(oszlopok({"MEGNEVEZES", "VEVONEV", "ARUKOD", "GKTIPUS", "MENNYISEG", "MENNY_EGYS", "NETTO", "AFA",
                                   "BRUTTO", "POLCSZAM", "ITJ", "VEVONEV", "VEVOIRSZ", "VEVOSZEKH", "VEVOCIM", "VEVOADOSZ",
                                   "BESZERZAR", "AFABESZ", "KIDATUM", "ARRES", "ENGEDMENY"}));
    ui::place(&KivetAdodc, 6840, 3960, 6735, 300);
    cimke(c, QStringLiteral("Mennyiség össz.:"), 6840, 4320);
    Label31 = cimke(c, QStringLiteral("-"), 8760, 4320);
    // Header sorting is off, so each list keeps the order its record source gives.
    for (ui::DataGrid* g : {&DataGrid1, &DataGrid2}) {
        g->setHeaderSort(false);
        g->setAllowUpdate(false);
    }

    // The middle row: valuation, searches, profit, turnover.
    Frame3 = keret(c, QStringLiteral("< Áru összes készlete (megnevezés) >"), 120, 4620, 3840, 1620, true);
    // Label6, Label19 and Label20 are filled by Frame3_Click and OsszKeszlet_Click and reset to
    // "-" by Alaphelyzet.
    Label6 = cimke(Frame3, QStringLiteral("Készlet:"), 120, 300);
    Label19 = cimke(Frame3, QStringLiteral("Nettó eladási érték:"), 120, 570);
    Label20 = cimke(Frame3, QStringLiteral("Nettó beszerzési ár:"), 120, 840);
    Command5 = gomb(Frame3, QStringLiteral("Megn."), 120, 1140, 1200, 360);
    Command6 = gomb(Frame3, QStringLiteral("Árukód"), 1440, 1140, 1200, 360);
    Frame1 = keret(c, QStringLiteral("Keresés az áruk- szolgáltatások között"), 4080, 4620, 3840, 1620, false);
    Command3 = gomb(Frame1, QStringLiteral("Vámtarifaszámra"), 120, 300, 1740, 480);
    Command1 = gomb(Frame1, QStringLiteral("Cikkszámra"), 1980, 300, 1740, 480);
    Command4 = gomb(Frame1, QStringLiteral("Megjegyzésre"), 120, 960, 1740, 480);
    Command2 = gomb(Frame1, QStringLiteral("Megnevezésre"), 1980, 960, 1740, 480);
    Frame4 = keret(c, QStringLiteral("< Nyereség-veszteség Ft >"), 8040, 4620, 2640, 1620, true);
    DTPicker3 = datum(Frame4, 120, 300);
    DTPicker4 = datum(Frame4, 120, 720);
    Label21 = cimke(Frame4, QStringLiteral("-"), 120, 1200);
    Frame5 = keret(c, QStringLiteral("< Mennyiség forgalom db >"), 10800, 4620, 2775, 1620, true);
    DTPicker5 = datum(Frame5, 120, 300);
    DTPicker6 = datum(Frame5, 120, 720);
    Label27 = cimke(Frame5, QStringLiteral("-"), 120, 1200);
    // The frames respond to clicks only through eventFilter, so the tooltip is the only hint that
    // they can be clicked.
    for (QGroupBox* k : {Frame3, Frame4, Frame5})
        k->setToolTip(QStringLiteral("Kattintson a keretre!"));

    cikkMezokElrendezese();

    // The day's figures.
    Label1 = cimke(c, QStringLiteral("Nullás készlet száma:"), 10080, 6360);
    Label22 = cimke(c, QStringLiteral("Mai napi bevét:"), 10080, 6660);
    Label23 = cimke(c, QStringLiteral("Mai napi  kivét:"), 10080, 6960);
    Label24 = cimke(c, QStringLiteral("Mai  napi   beszerzés:"), 10080, 7260);
    Label25 = cimke(c, QStringLiteral("Kivét beszerzési áron:"), 10080, 7560);

    // Both data controls stay hidden; RegisztParameterekData still feeds the pallet weight label,
    // and Kilepes_Click closes both with Cikkszam.
    RegisztParameterekData.hide();
    Regisztrálás.hide();

    QMenu* KeszletLekerdez = menuBar()->addMenu(QStringLiteral("&Készlet lekérdezések"));
    OsszKeszlet = KeszletLekerdez->addAction(QStringLiteral("Összes készlet"));
    ArukodKeszlet = KeszletLekerdez->addAction(QStringLiteral("Árukód szerinti készlet"));
    QMenu* CikkNyomtat = menuBar()->addMenu(QStringLiteral("&Nyomtatás"));
    CikkNyomMindet = CikkNyomtat->addAction(QStringLiteral("Minden adat"));
    // Vissza sits on the bar itself rather than in a menu, so choosing it triggers Kilepes_Click
    // at once.
    Kilepes = menuBar()->addAction(QStringLiteral("&Vissza"));
}

namespace {
// A bound control's design text: shown until its data control shows a row, and never taken for
// a change to write into the row.
template <class Kotott>
void tervezettSzoveg(Kotott* k, const QString& szoveg)
{
    k->setText(szoveg);
    // Reset after the text is set, so that setting the design text is not counted as an edit.
    k->setDataChanged(false);
}
} // namespace

// Lays out the current article's fields in two parts. Three lines of disabled display boxes come
// first, each box placed just after its caption's measured width. After them comes a disabled
// frame of boxes laid out on a fixed grid.
void CiksszamListaFormX::cikkMezokElrendezese()
{
    QWidget* c = client();
    // The current article's boxes are displays: the window writes nothing. Each line runs left
    // to right, a caption and its box.
    struct Doboz {
        const char* cimke;
        const char* mezo;
        // szel is the box width in design units; a maxHossz of 0 leaves the box's length
        // unlimited.
        int szel, maxHossz;
        ui::KeyFilter szuro;
        bool szin = true;                // the focus colour
        const char* tervezett = nullptr;  // shown until the data control shows the article
    };
    struct Sor {
        int felso;
        std::vector<Doboz> dobozok;
    };
    // The three lines, top to bottom; sorVege records where each one ends, for the labels placed
    // after them.
    const Sor fo[] = {
        {6360, {{"Cikkszám:", "cikkszám", 1560, 30, {}}, {"Mennyiségi egység:", "mennyiségi egység", 600, 5, {}},
                {"Nettó súlya:", "NettoSuly", 900, 0, ui::KeyFilter::decimal(), false},
                {"VTSZ:", "vámtarifaszám", 1200, 10, ui::KeyFilter::digits(), true, "nem jelölt"}}},
        {6780, {{"Megnevezés:", "megnevezés", 4560, 100, {}}}},
        {7200, {{"Érzékeny áru:", "ErzekenyAru", 1200, 12, {}}, {"Árucsoport:", "ARUCSOPORT", 900, 8, ui::KeyFilter::decimal()}}},
    };
    // The loop count matches the three entries of fo.
    int sorVege[3] = {};
    for (int i = 0; i < 3; ++i) {
        // bal counts in the same coordinates that move and sizeHint use, starting where cimke
        // would put 120.
        int bal = ui::tw(120);
        for (const Doboz& db : fo[i].dobozok) {
            ui::Label* l = cimke(c, QString::fromUtf8(db.cimke), 0, fo[i].felso + 30);
            l->move(bal, l->y());
            auto* t = new ui::BoundText(c, Cikkszam, QString::fromUtf8(db.mezo));
            // ui::place gives the box its top and size; its left is set next, because it depends
            // on the caption's measured width.
            ui::place(t, 0, fo[i].felso, db.szel, 285);
            // The box starts 60 units after the caption's text and the next caption 180 units
            // after the box. For example, a caption at x 8 that is 60 wide puts its box at 8 + 60
            // + tw(60).
            t->move(l->x() + l->sizeHint().width() + ui::tw(60), t->y());
            if (db.maxHossz)
                t->setMaxLength(db.maxHossz);
            t->setKeyFilter(db.szuro);
            t->setFocusColour(db.szin);
            if (db.tervezett)
                tervezettSzoveg(t, QString::fromUtf8(db.tervezett));
            // Disabled: these boxes only display the current row.
            t->setEnabled(false);
            cikkMezok.push_back(t);
            bal = t->geometry().right() + ui::tw(180);
        }
        // sorVege[1] is where the description line ends and sorVege[2] where the third line ends;
        // both anchor what follows.
        sorVege[i] = bal;
    }
    // Its place reaches from the line above to the line below, the text centred on the
    // description's line: a short text stands level with the description's caption.
    Label9 = new TordeltCimke(c, Cikkszam, QStringLiteral("tarifális megnevezés"));
    // Shown until Cikkszam shows an article, like VTSZ's "nem jelölt".
    tervezettSzoveg(Label9, QStringLiteral("Tarifális megnevezés"));
    // Its width runs from the end of the description line to 9600 units. A longer description
    // caption therefore leaves fewer characters per line, and more of the text is cut.
    Label9->setGeometry(sorVege[1], ui::tw(6660), ui::tw(9600) - sorVege[1], ui::tw(525));
    // The pallet weight caption follows the third line, wherever that line happened to end.
    ui::Label* raklap = cimke(c, QStringLiteral("Raklap súly (kg):"), 0, 7230);
    raklap->move(sorVege[2], raklap->y());
    Label18 = new ui::BoundLabel(c, RegisztParameterekData, QStringLiteral("RaklapSuly"));
    Label18->move(raklap->x() + raklap->sizeHint().width() + ui::tw(60), raklap->y());
    Label18->setAutoSize(true);
    // Not bound to any field and disabled, so it only shows its caption.
    auto* Check1 = new ui::CheckBox(c, QStringLiteral("Anyagnormás késztermék"));
    ui::place(Check1, 0, 7200, 3000, 285);
    // The offset is from Label18's left edge, while Label18 sizes itself to its text.
    Check1->move(Label18->x() + ui::tw(480), Check1->y());
    Check1->setEnabled(false);

    // The invoicing details, in a frame that takes no input.
    Frame2 = keret(c, QStringLiteral("Számlázáshoz a * -val jelölt adatokat is használja!"), 120, 7680, 13455, 2640, false);
    // Disabling the frame disables every box inside it, so even the enabled boxes below take no
    // input.
    Frame2->setEnabled(false);
    // Heading, field, width; a field of "" is the date pickers of the warranty.
    struct Keretdoboz {
        // An empty heading leaves the box without its own caption: KulonosMertekegys stands under
        // the previous box's caption and explains itself in its tooltip.
        const char* fej;
        const char* mezo;
        int szel;
        bool szam;
        // A box with lathato false is created and bound but hidden; here only BESZNETTO has one.
        bool lathato = true;
        const char* sugo = nullptr;
        bool nagybetu = false;   // upper-cases its text when it gets the focus
    };
    struct Dobozsor {
        int felso;
        std::vector<Keretdoboz> dobozok;
    };
    // Four lines of boxes; a field may appear in more than one box (ARRESSZAZA, and NettoSuly
    // above), and each box is bound on its own.
    const Dobozsor sorok[] = {
        {520, {{"Nettó egységár", "NETTO", 1440, true}, {"ÁFA %*", "AFA", 900, true}, {"TAM", "TAM", 600, false},
               {"Bruttó egységár", "BRUTTO", 1440, true}, {"Beszerzési nettó ár*", "BESZNETTO", 1440, true, false},
               {"Pénznem*", "PENZNEM", 900, false}, {"Mennyiség", "MENNYISEG", 1200, true},
               {"Árrés %", "ARRESSZAZA", 1000, true}, {"Árukód", "ARUKOD", 1200, false}}},
        {1120, {{"Gyári szám", "GYARISZAM", 1800, false}, {"Garanciaidő*", "", 3480, false},
                {"SZJ-VTSZ", "SZJ", 1300, false}, {"Nettó súly*", "NettoSuly", 1100, true},
                {"Bruttó súly*", "BruttoSuly", 1100, true}, {"Különös mennyiség-m.egys*", "KulonosMennyiseg", 1200, true},
                {"", "KulonosMertekegys", 900, false, true, "Különös mennyiség mértékegysége"}}},
        {1720, {{"Göngyöleg I/N", "GONGYOLEG", 1300, false}, {"Árrés %", "ARRESSZAZA", 1000, true},
                {"Megjegyzés", "MEGJEGYZES", 4200, false}, {"Származó I/N*", "Származó", 1300, false, true, nullptr, true}}},
        {2320, {{"Jövedéki adó", "JOVEDEKADO", 1500, true}, {"Fogyasztási adó", "FOGYASZTOA", 1500, true},
                {"Tárolási hely 1.", "Tárhely1", 1800, false}, {"Tárolási hely 2.", "Tárhely2", 1800, false},
                {"Tárolási hely 3.", "Tárhely3", 1800, false}}},
    };
    // Here bal counts in design units, because every box goes through ui::place; each box starts
    // 120 units after the one before.
    for (const Dobozsor& s : sorok) {
        int bal = 120;
        for (const Keretdoboz& k : s.dobozok) {
            if (!k.lathato) {
                // Kept with its field, never shown.
                auto* t = new ui::BoundText(Frame2, Cikkszam, QString::fromUtf8(k.mezo));
                t->hide();
                cikkMezok.push_back(t);
                continue;
            }
            // Headings stand 240 units above their box.
            if (*k.fej)
                cimke(Frame2, QString::fromUtf8(k.fej), bal, s.felso - 240);
            // The empty field fills its 3480 units with two pickers: 1680 units, a 120-unit gap,
            // then 1680 units (1680 + 120 + 1680 = 3480).
            if (!*k.mezo) {
                auto* DTPicker1 = new ui::BoundDate(Frame2, Cikkszam, QStringLiteral("GaranciaKezd"));
                ui::place(DTPicker1, bal, s.felso, 1680, 285);
                auto* DTPicker2 = new ui::BoundDate(Frame2, Cikkszam, QStringLiteral("GARANCIALE"));
                ui::place(DTPicker2, bal + 1800, s.felso, 1680, 285);
            } else {
                auto* t = new ui::BoundText(Frame2, Cikkszam, QString::fromUtf8(k.mezo));
                ui::place(t, bal, s.felso, k.szel, 285);
                if (k.szam)
                    t->setKeyFilter(ui::KeyFilter::decimal());
                t->setFocusColour(true);
                if (k.sugo)
                    t->setToolTip(QString::fromUtf8(k.sugo));
                if (k.nagybetu)
                    connect(t, &ui::TextBox::gotFocus, t, [t] { t->setText(t->text().toUpper()); });
                cikkMezok.push_back(t);
            }
            bal += k.szel + 120;
        }
    }
}

// --- lifetime -------------------------------------------------------------------------------------

void CiksszamListaFormX::Form_Load()
{
    // All four range pickers open on today.
    for (ui::DatePicker* d : {DTPicker3, DTPicker4, DTPicker5, DTPicker6})
        d->setDate(QDate::currentDate());
    // The lists start out complete, so the first grid click needs no reload.
    AlapNezet = 1;
    // Marks the lists as fresh, so the first Form_Activate skips reading them a second time.
    frissenBetoltve_ = true;
    ui::dialogs().setPointer(Pointer::Arrow);
}

// A closed data control counts as no article.
bool CiksszamListaFormX::vanCikk() const
{
    // Whether there is an article at all, without counting them all.
    return Cikkszam.isOpen() && Cikkszam.rs().rowsAtLeast(1) > 0;
}

// Gives an empty string when there is no article or no current row, so callers can filter on it
// without checking first.
QString CiksszamListaFormX::cikkMezo(const QString& mezo) const
{
    if (!vanCikk() || !Cikkszam.rs().hasCurrent())
        return {};
    return Funcs::NullSzovegText(Cikkszam.rs().value(mezo));
}

// The refusal shown when a database step fails: an exclamation box with no beep.
// ArukodKeszlet_Click adds an undo to a copy of it.
ui::Refusal CiksszamListaFormX::adatbazisHiba()
{
    return {.title = QStringLiteral("FIGYELEM! HIBA!"), .icon = Icon::Exclamation, .beep = false};
}

// Runs on every activation, so the daily figures and the zero-stock count are current whenever the
// window comes back into front.
void CiksszamListaFormX::Form_Activate()
{
    ui::Dialogs& d = ui::dialogs();
    // With no article nothing is read, and the figures keep what they showed before.
    if (!vanCikk()) {
        d.setPointer(Pointer::Arrow);
        return;
    }
    d.setPointer(Pointer::Hourglass);
    ui::dbStep([&] {
        auto betarol = Cikkszam.database();
        Label1->setText(QStringLiteral("Nullás készlet száma: ") + QString::number(queries::nullasKeszletSzama(*betarol)));
        // The lists return to every row in description order; right after the load they stand
        // there already, and reading a large table twice is what a user would wait for.
        const bool ujraOlvas = !frissenBetoltve_;
        frissenBetoltve_ = false;
        // After the first activation, the article list is re-read from its source and the receipt
        // and issue lists go back to all rows (TeljesListak), which also drops a filter left from
        // before.
        if (ujraOlvas) {
            Cikkszam.setRecordSource(CikkForras);
            Cikkszam.refresh();
        }
        // The profit range is reset to today on every activation, and the daily figures below read
        // that same single day.
        DTPicker3->setDate(QDate::currentDate());
        DTPicker4->setDate(QDate::currentDate());
        auto vixrakt = engine::Database::open(QStringLiteral("vixrakt.kmx"));
        // A day without lines shows 0, never the figure of an earlier activation.
        const queries::Mozgas be = queries::mozgas(
            *vixrakt, QStringLiteral("BEVET"), queries::napok(QStringLiteral("BEDATUM"), DTPicker3->date(), DTPicker4->date()));
        Label22->setText(QStringLiteral("Mai napi bevét: ") + szam(be.netto));
        Label24->setText(QStringLiteral("Mai  napi   beszerzés: ") + szam(be.beszerzes));
        const queries::Mozgas ki = queries::mozgas(
            *vixrakt, QStringLiteral("KIVET"), queries::napok(QStringLiteral("KIDATUM"), DTPicker3->date(), DTPicker4->date()));
        Label23->setText(QStringLiteral("Mai napi  kivét: ") + szam(ki.netto));
        Label25->setText(QStringLiteral("Kivét beszerzési áron: ") + szam(ki.beszerzes));
        // A full reload also clears the per-article quantity totals.
        if (ujraOlvas)
            TeljesListak();
        // Checked again: the refresh may have left the article list empty, and moveFirst needs a
        // row.
        if (vanCikk())
            Cikkszam.rs().moveFirst();
    }, adatbazisHiba());
    // Reached once dbStep has returned, so a refused step still ends with the arrow pointer.
    d.setPointer(Pointer::Arrow);
}

void CiksszamListaFormX::TeljesListak()
{
    BevetAdodc.setRecordSource(TeljesBevet);
    BevetAdodc.refresh();
    KivetAdodc.setRecordSource(TeljesKivet);
    KivetAdodc.refresh();
    // The totals belong to one article's history, so a full list shows "-".
    Label29->setText(QStringLiteral("-"));
    Label31->setText(QStringLiteral("-"));
}

void CiksszamListaFormX::Kilepes_Click()
{
    ui::dialogs().setPointer(Pointer::Arrow);
    // A save that the database refuses keeps the window open with what was typed.
    if (!ui::DataControl::closeAll({&RegisztParameterekData, &Regisztrálás, &Cikkszam}))
        return;
    SetQui(0);
    unload();
}

// Does nothing while an article exists. A closed data control ends the program.
void CiksszamListaFormX::CikkTorzsEllenorzes()
{
    if (vanCikk())
        return;
    ui::Dialogs& d = ui::dialogs();
    // An empty but open table closes the window instead.
    if (!Cikkszam.isOpen()) {
        d.beep();
        d.message(QStringLiteral("Lemezhiba, nem található az adatbázis! A program kilép!"),
                  QStringLiteral("FIGYELEM! SÚLYOS HIBA!"), Icon::Critical);
        d.endProgram(EXIT_FAILURE);
        // endProgram may return (the test double only records it), so this return keeps the window
        // from also being unloaded.
        return;
    }
    d.setPointer(Pointer::Arrow);
    d.beep();
    d.message(QStringLiteral("Törzsadat hiba! Nincs cikkszámtörzs felvéve!"), QStringLiteral("FIGYELEM! Hiba: cikkszám"),
              Icon::Exclamation);
    // Both recordsets are closed before unload, so the window leaves nothing open on the article
    // table.
    Regisztrálás.closeRecordset();
    Cikkszam.closeRecordset();
    unload();
}

// --- searches --------------------------------------------------------------------------------------

void CiksszamListaFormX::Kereses(const QString& mezo, const QString& kerdes, const QString& cim, const QString& nincs,
                                 const QString& nincsCim, bool sipol)
{
    ui::Dialogs& d = ui::dialogs();
    // The arrow pointer is set before the input box, so the box never shows the hourglass left by
    // another command.
    d.setPointer(Pointer::Arrow);
    if (!vanCikk())
        return;
    const QString valasz = d.input(kerdes, cim);
    // An empty answer stands for Cancel as well, so nothing is searched.
    if (valasz.isEmpty())
        return;
    d.setPointer(Pointer::Hourglass);
    ui::dbStep(
        [&] {
            engine::Recordset& rs = Cikkszam.rs();
            // The typed text is matched literally from its start; only * and ? stand for other letters.
            const bool talalt = !rs.eof() && rs.findNext({{mezo, engine::Compare::Like, valasz + QLatin1Char('*')}});
            // Only a miss moves the article: the list is read again and returns to its first row.
            if (!talalt) {
                d.setPointer(Pointer::Arrow);
                if (sipol)
                    d.beep();
                d.message(nincs, nincsCim, Icon::Information);
                // A failed search leaves the cursor at the end, so requery and moveFirst bring it
                // back to the first row.
                rs.requery();
                rs.moveFirst();
            }
        },
        adatbazisHiba());
    d.setPointer(Pointer::Arrow);
}

void CiksszamListaFormX::Command1_Click()
{
    Kereses(QStringLiteral("cikkszám"), QStringLiteral("Kérem a cikkszámot:"), QStringLiteral("Keresés cikkszámra"),
            QStringLiteral("Nincs ilyen cikkszám! Keressen újra, vagy tallózzon a listában!"),
            QStringLiteral("Eredménytelen keresés"), true);
}

void CiksszamListaFormX::Command2_Click()
{
    Kereses(QStringLiteral("megnevezés"), QStringLiteral("Kérem a megnevezést:"), QStringLiteral("Keresés az anyagokban"),
            QStringLiteral("Nincs ilyen megnevezés! Keressen újra, vagy tallózzon a listában!"),
            QStringLiteral("Eredménytelen keresés"), true);
}

// The only search that reports a miss without a beep.
void CiksszamListaFormX::Command3_Click()
{
    Kereses(QStringLiteral("vámtarifaszám"), QStringLiteral("Kérem a vámtarifaszámot:"),
            QStringLiteral("Keresés vámtarifaszámra"),
            QStringLiteral("Nincs ilyen vámtarifaszám! Keressen újra, vagy tallózzon a listában!"),
            QStringLiteral("Eredménytelen keresés"), false);
}

void CiksszamListaFormX::Command4_Click()
{
    Kereses(QStringLiteral("MEGJEGYZES"), QStringLiteral("Kérem a megjegyzést:"), QStringLiteral("Keresés az anyagokban"),
            QStringLiteral("Nincs ilyen megjegyzés! Keressen újra, vagy tallózzon a listában!"),
            QStringLiteral("FIGYELEM! Eredménytelen keresés!"), true);
}

// --- movement history and valuations -------------------------------------------------------------

void CiksszamListaFormX::Mozgasok(const QString& bevetFeltetel, const engine::Params& bevetErtekek,
                                  const QString& kivetFeltetel, const engine::Params& kivetErtekek)
{
    // The conditions are text from queries, and their values are passed separately as parameters;
    // each list gets its own pair.
    BevetAdodc.setRecordSource(QStringLiteral("select * from BEVET where ") + bevetFeltetel, bevetErtekek);
    BevetAdodc.refresh();
    KivetAdodc.setRecordSource(QStringLiteral("select * from KIVET where ") + kivetFeltetel, kivetErtekek);
    KivetAdodc.refresh();
}

// Filters both lists to rows whose mezo equals ertek and fills both quantity totals with the same
// filter. For example, Command6 with the article code of the current row lists only that article's
// receipts and issues.
void CiksszamListaFormX::Tortenet(const QString& mezo, const QString& ertek)
{
    ui::dbStep(
        [&] {
            const queries::Szures sz = queries::mezoEgyenlo(mezo, ertek);
            Mozgasok(sz.feltetel, sz.ertekek, sz.feltetel, sz.ertekek);
            auto vixrakt = engine::Database::open(QStringLiteral("vixrakt.kmx"));
            // An article without lines shows 0, never the figure of the article before.
            Label29->setText(szam(queries::mozgas(*vixrakt, QStringLiteral("BEVET"), sz).mennyiseg));
            Label31->setText(szam(queries::mozgas(*vixrakt, QStringLiteral("KIVET"), sz).mennyiseg));
        },
        adatbazisHiba());
}

// By description: every article that shares the description is counted together.
void CiksszamListaFormX::Command5_Click()
{
    if (!vanCikk())
        return;
    Tortenet(QStringLiteral("MEGNEVEZES"), cikkMezo(QStringLiteral("megnevezés")));
}

void CiksszamListaFormX::Command6_Click()
{
    if (!vanCikk())
        return;
    Tortenet(QStringLiteral("ARUKOD"), cikkMezo(QStringLiteral("ARUKOD")));
}

// The labels are set after dbStep whatever its outcome: with no article or a refused read they
// show k as it was declared.
void CiksszamListaFormX::Frame3_Click()
{
    ui::Dialogs& d = ui::dialogs();
    d.setPointer(Pointer::Hourglass);
    queries::Keszlet k;
    ui::dbStep(
        [&] {
            if (vanCikk())
                k = queries::megnevezesKeszlete(*Cikkszam.database(), cikkMezo(QStringLiteral("megnevezés")));
        },
        adatbazisHiba());
    Label6->setText(QStringLiteral("Készlet: ") + szam(k.mennyiseg));
    Label19->setText(QStringLiteral("Nettó eladási érték: ") + szam(k.netto));
    Label20->setText(QStringLiteral("Nettó beszerzési ár: ") + szam(k.beszerzes));
    // Set even when nothing was read, so the next grid click restores the full lists.
    AlapNezet = 0;
    d.setPointer(Pointer::Arrow);
}

void CiksszamListaFormX::OsszKeszlet_Click()
{
    ui::Dialogs& d = ui::dialogs();
    if (vanCikk()) {
        d.setPointer(Pointer::Hourglass);
        ui::dbStep(
            [this] {
                const queries::Keszlet k = queries::teljesKeszlet(*Cikkszam.database());
                Label6->setText(QStringLiteral("Készlet: ") + szam(k.mennyiseg));
                Label19->setText(QStringLiteral("Nettó eladási érték: ") + szam(k.netto));
                Label20->setText(QStringLiteral("Nettó beszerzési ár: ") + szam(k.beszerzes));
                // Set only when the totals were read; a refused step leaves the view as it was.
                AlapNezet = 0;
            },
            adatbazisHiba());
    }
    d.setPointer(Pointer::Arrow);
}

// --- dates ------------------------------------------------------------------------------------------

void CiksszamListaFormX::Frame4_Click()
{
    // The profit frame uses one range for both receipts and issues.
    const QDate tol = DTPicker3->date(), ig = DTPicker4->date();
    IdoszakMozgasai(tol, ig, tol, ig, [&](engine::Database& vixrakt) {
        Label21->setText(szam(queries::nyereseg(vixrakt, tol, ig)));
    });
}

void CiksszamListaFormX::Frame5_Click()
{
    // Each picker is one day: receipts of the upper, issues of the lower.
    const QDate be = DTPicker5->date(), ki = DTPicker6->date();
    IdoszakMozgasai(be, be, ki, ki, [&](engine::Database& vixrakt) {
        Label27->setText(szam(queries::mennyisegForgalom(vixrakt, be, ki)));
    });
}

// Filters the receipt list by BEDATUM between beTol and beIg and the issue list by KIDATUM between
// kiTol and kiIg. It then clears the per-article totals and lets osszeg fill its own figure.
void CiksszamListaFormX::IdoszakMozgasai(const QDate& beTol, const QDate& beIg, const QDate& kiTol, const QDate& kiIg,
                                         const std::function<void(engine::Database&)>& osszeg)
{
    ui::dbStep(
        [&] {
            const queries::Szures be = queries::napok(QStringLiteral("BEDATUM"), beTol, beIg);
            const queries::Szures ki = queries::napok(QStringLiteral("KIDATUM"), kiTol, kiIg);
            Mozgasok(be.feltetel, be.ertekek, ki.feltetel, ki.ertekek);
            Label29->setText(QStringLiteral("-"));
            Label31->setText(QStringLiteral("-"));
            // Each call opens vixrakt.kmx anew for the figure.
            osszeg(*engine::Database::open(QStringLiteral("vixrakt.kmx")));
        },
        adatbazisHiba());
    // Set even when the step was refused, so the next grid click reloads the full lists.
    AlapNezet = 0;
}

// --- report, data sheet, article grid ------------------------------------------------------------------

void CiksszamListaFormX::ArukodKeszlet_Click()
{
    // Prints the stock by article code, one line per row from arukodSzerintiKeszlet. The page
    // header, detail and footer positions are in report units.
    ui::Report r;
    r.title = QStringLiteral("KÉSZLET - ") + Module1::CegNev;
    r.previewCaption = r.title;
    r.pageHeader.height = 1000;
    r.pageHeader.label(QStringLiteral("Cim"), r.title, 0, 0, 10000, 400, Qt::AlignLeft, {.pointSize = 14, .bold = true});
    const ui::ReportFont fej{.bold = true};
    r.pageHeader.label(QStringLiteral("F1"), QStringLiteral("Árukód"), 0, 600, 1400, 300, Qt::AlignLeft, fej);
    r.pageHeader.label(QStringLiteral("F2"), QStringLiteral("Mennyiség"), 1500, 600, 1500, 300, Qt::AlignRight, fej);
    r.pageHeader.label(QStringLiteral("F3"), QStringLiteral("Megnevezés"), 3200, 600, 4800, 300, Qt::AlignLeft, fej);
    r.pageHeader.label(QStringLiteral("F4"), QStringLiteral("NettóÁr"), 8100, 600, 2200, 300, Qt::AlignRight, fej);
    r.pageHeader.line(0, 950, 10300, 950);
    r.detail.height = 300;
    r.detail.field(QStringLiteral("D1"), QStringLiteral("Árukód"), 0, 0, 1400, 280);
    r.detail.field(QStringLiteral("D2"), QStringLiteral("Mennyiség"), 1500, 0, 1500, 280, Qt::AlignRight, QStringLiteral("#,##0.##"));
    r.detail.field(QStringLiteral("D3"), QStringLiteral("Megnevezés"), 3200, 0, 4800, 280);
    r.detail.field(QStringLiteral("D4"), QStringLiteral("NettóÁr"), 8100, 0, 2200, 280, Qt::AlignRight, QStringLiteral("#,##0.00"));
    r.pageFooter.height = 400;
    r.pageFooter.pageNumbers(QStringLiteral("Oldal"), 0, 100, 10300, 280);
    // The grouping and the print of a large warehouse take a while: the progress window shows it
    // from the command on, as every long print does. The print lets events through: the window
    // closed meanwhile closes once it has ended.
    bool olvasva = false, nyomtatva = false;
    {
        // Busy lasts until the end of this block, so the failure message below is shown only once
        // it has ended.
        const Busy dolgozik(this);
        // One progress window is created on first use and kept for every later print.
        if (!folyamat_)
            folyamat_ = std::make_unique<queries::frmProgress>();
        const auto halad = [&](int kesz, int osszes) { folyamat_->Nyomtatas(r.title, kesz, osszes, this); };
        // Shows the progress window before reading starts, since grouping a large warehouse takes
        // time.
        halad(0, 0);
        std::vector<ui::ReportRow> sorok;
        ui::Refusal hiba = adatbazisHiba();
        // A refused read hides the progress window through undo; the refusal itself is the only
        // message then.
        hiba.undo = [this] { folyamat_->hideForm(); };
        olvasva = ui::dbStep(
            [&] {
                // Without a database, sorok stays empty and the report is printed with no lines.
                if (Cikkszam.database())
                    sorok = queries::arukodSzerintiKeszlet(*Cikkszam.database());
            },
            hiba);
        if (olvasva)
            nyomtatva = ui::printReport(r, ui::ReportData(std::move(sorok)), halad);
        folyamat_->hideForm();
    }
    // A refused read already has its message, so "printer not ready" appears only when the rows
    // were read but printing failed.
    if (olvasva && !nyomtatva) {
        ui::Dialogs& d = ui::dialogs();
        d.setPointer(Pointer::Arrow);
        d.message(QStringLiteral("A nyomtató nincs készenlétben!"), QStringLiteral("FIGYELEM! HIBA!"), Icon::Exclamation);
    }
}

// Opens the data sheet window modally over this one if Ablakok finds it; otherwise nothing
// happens.
void CiksszamListaFormX::CikkNyomMindet_Click()
{
    if (ui::FormBase* lap = ui::Ablakok::window(QStringLiteral("CikkNyomFormX")))
        lap->showModal(this);
}

// Clears the valuation and profit labels. Only a filtered or valued view (AlapNezet 0) reloads the
// full lists, so repeated clicks on the grid cost no database reads.
void CiksszamListaFormX::Alaphelyzet(bool mutato)
{
    if (mutato)
        ui::dialogs().setPointer(Pointer::Arrow);
    for (ui::Label* l : {Label6, Label19, Label20, Label21})
        l->setText(QStringLiteral("-"));
    if (AlapNezet == 0) {
        ui::dbStep([this] { TeljesListak(); }, adatbazisHiba());
    }
    AlapNezet = 1;
}

// Only the click sets the pointer; a key press leaves it as it is.
void CiksszamListaFormX::DBGrid1_Click() { Alaphelyzet(true); }
void CiksszamListaFormX::DBGrid1_KeyDown() { Alaphelyzet(false); }

// Turns frame releases into clicks and the grid view's key events into DBGrid1_KeyDown, then
// always passes the event on, so the grid still moves on its keys.
bool CiksszamListaFormX::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        if (watched == Frame3)
            Frame3_Click();
        else if (watched == Frame4)
            Frame4_Click();
        else if (watched == Frame5)
            Frame5_Click();
    } else if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && watched == DBGrid1.view()) {
        // Both the press and the release land here, so one keystroke calls Alaphelyzet twice; the
        // second finds AlapNezet at 1 and only clears the labels.
        DBGrid1_KeyDown();
    }
    return FormBase::eventFilter(watched, e);
}

// --- type-ahead --------------------------------------------------------------------------------------

void CiksszamListaFormX::BetuKereses(ui::TextBox& doboz, const QString& mezo)
{
    // Clearing the other boxes fires their change handlers, which land here again; this flag makes
    // those calls return at once.
    if (uritesKozben_)
        return;
    // At most one search box holds text; emptying the others searches nothing.
    uritesKozben_ = true;
    for (ui::TextBox* t : {&Text32, &Text33, &Text34})
        if (t != &doboz)
            t->clear();
    uritesKozben_ = false;
    // An emptied box searches nothing. For example, typing "A" into Text33 clears Text32 and
    // Text34 and then finds the first description matching "A*".
    if (doboz.text().isEmpty() || !vanCikk())
        return;
    ui::Dialogs& d = ui::dialogs();
    d.setPointer(Pointer::Hourglass);
    // A text the engine cannot match leaves the current article where it was.
    ui::dbQuiet([&] { Cikkszam.rs().findFirst({{mezo, engine::Compare::Like, doboz.text() + QLatin1Char('*')}}); });
    d.setPointer(Pointer::Arrow);
}

// Each box searches its own field: article number, description, article code.
void CiksszamListaFormX::Text32_Change() { BetuKereses(Text32, QStringLiteral("cikkszám")); }
void CiksszamListaFormX::Text33_Change() { BetuKereses(Text33, QStringLiteral("megnevezés")); }
void CiksszamListaFormX::Text34_Change() { BetuKereses(Text34, QStringLiteral("ARUKOD")); }
