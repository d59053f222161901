// The article window: layout, lifetime, OK with the computed prices, new article, save and
// exit, the component box and the product photo.
#include "cikkszamform.h"

#include "DbStep.h"
#include "Dialogs.h"
#include "Format.h"
#include "Module1.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <cstdlib>
#include <vector>

using engine::DbError;
using engine::ErrorKind;
using ui::Answer;
using ui::Buttons;
using ui::dialogs;
using ui::Icon;
using ui::Pointer;

namespace {

// The developers' support number, at the end of the fatal message's title; empty until the line has one.
const QString TamogatasTelefon;

// The article grid lists the table's first 44 columns, in table order.
const char* const CikkRacsOszlopok[] = {
    "cikkszám", "megnevezés", "vámtarifaszám", "mennyiségi egység", "hiba", "tarifális megnevezés", "flag",
    "NettoSuly", "ErzekenyAru", "ARUCSOPORT", "NETTO", "AFA", "MENNYISEG", "BRUTTO", "GYARISZAM", "GARANCIALE",
    "JOVEDEKADO", "FOGYASZTOA", "GONGYOLEG", "SZJ", "PENZNEM", "TAM", "BESZNETTO", "ARRESSZAZA", "MEGJEGYZES",
    "ARUKOD", "BruttoSuly", "KulonosMennyiseg", "KulonosMertekegys", "GaranciaKezd", "Származó",
    "KulonosMertekegyseg", "Tárhely1", "Tárhely2", "Tárhely3", "GarancialevélSzáma", "FotoPath", "VevoNeve",
    "VevoRecordID", "SzervizIntervallum", "LiftAzonositó", "KészáruCikkszám", "SzukségesMenny", "BeépülöAnyag",
};

QString szamSzoveg(const engine::Value& v)
{
    return v.isEmpty() ? QString() : ui::numberText(v.asDouble());
}

double szam(const QString& text)
{
    return Module1::NullSzam(text).asDouble();
}

} // namespace

cikkszamform& cikkszamform::instance()
{
    return ui::Forms::get<cikkszamform>();
}

cikkszamform::cikkszamform()
    : FormBase(QStringLiteral("cikkszamform"))
{
    setWindowTitle(QStringLiteral("Cikkszámtörzs készlettel - Palmorin - Velquarin"));
    setBorderStyle(ui::BorderStyle::FixedSingle);
    setStartPosition(ui::StartPosition::CenterOwner);
    setClientSizeTwips(18900, 11640);

    Label21 = new QLabel(QStringLiteral("Termékfotó:"), client());
    Image1 = new QLabel(client());
    Label20 = new QLabel(QStringLiteral("-"), client());
    Command5 = new QPushButton(QStringLiteral("Vámtarifa- szám keresés"), client());
    Command7 = new QPushButton(QStringLiteral("Készlettel ="), client());
    OKE = new QPushButton(QStringLiteral("OK"), client());
    Command6 = new QPushButton(QStringLiteral("Be-Ki átírás!"), client());
    Command1 = new QPushButton(QStringLiteral("Cikkszámra"), Frame1);
    Command2 = new QPushButton(QStringLiteral("Megnevezésre"), Frame1);
    Command3 = new QPushButton(QStringLiteral("Vámtarifaszámra"), Frame1);
    Command4 = new QPushButton(QStringLiteral("Megjegyzésre"), Frame1);
    ProgressBar1 = new QProgressBar(client());

    // Menus.
    QMenu* adat = menuBar()->addMenu(QStringLiteral("&Adatműveletek"));
    UjCikkC = adat->addAction(QStringLiteral("Új cikkszám"));
    UjVamC = adat->addAction(QStringLiteral("Új vámtarifaszám"));
    adat->addSeparator();
    CikkHibaC = adat->addAction(QStringLiteral("Hibára jelölés"));
    CikkTorlC = adat->addAction(QStringLiteral("Törlés"));
    adat->addSeparator();
    Kilepes = adat->addAction(QStringLiteral("Mentés-Kilépés"));
    QMenu* nyomtatas = menuBar()->addMenu(QStringLiteral("&Nyomtatás"));
    CikkNyomMindet = nyomtatas->addAction(QStringLiteral("Adatlap"));
    CikkNyomDatum = nyomtatas->addAction(QStringLiteral("Lista"));
    CikkKiadas = menuBar()->addAction(QStringLiteral("&Egyszerűsített raktár kivét (árukiadás)"));
    CikkKiadas->setEnabled(false);
    SegedletC = menuBar()->addAction(QStringLiteral("&Segédlet"));
    SegedletC->setEnabled(false);
    CiksszTRejt = menuBar()->addAction(QStringLiteral("&Rejtés"));

    layoutControls();

    // The data controls work unseen: the grid and the boxes are the window's face.
    for (ui::DataControl* dc : {&Cikkszam, &Vamtarifaszam, &Regisztrálás, &RegisztParameterekData, &BeData, &KiData})
        dc->hide();
    DBGrid1.setColumns([] {
        std::vector<ui::GridColumn> cols;
        for (const char* name : CikkRacsOszlopok)
            cols.push_back(ui::GridColumn{QString::fromUtf8(name), {}, 0, false});
        return cols;
    }());

    // The boxes take as many characters as their columns: the data control sets it.

    for (ui::TextBox* box : {&Text7, &Text8, &Text9, &Text11, &Text12, &Text14, &Text15, &Text19, &Text20, &Text21,
                             &Text24, &Text26, &Text27, &Text39, &Text40})
        box->setKeyFilter(ui::KeyFilter::decimal());
    // A refused figure is named by the caption the person reads beside its box, not by its column.
    for (const auto& [box, felirat] : SzamDobozok())
        box->setCaption(felirat);
    Text6.setKeyFilter(ui::KeyFilter::digits());
    Text36.setKeyFilter(ui::KeyFilter::digitsOnly());
    Text4.setKeyPress([this](int& key) { Text4_KeyPress(key); });
    // The stock value box takes 8 typed characters; a computed value is shown whole, so that
    // a large stock value is never stored cut short.
    Text40.setKeyPress([this](int& key) {
        if (key != 8 && Text40.text().size() - Text40.selectedText().size() >= 8)
            key = 0;
    });

    // Focus colours: the boxes that guard an empty table colour themselves only when the guard
    // passed; Text4 and the type-ahead boxes keep their colour.
    for (ui::TextBox* box : {&Text7, &Text8, &Text9, &Text10, &Text11, &Text12, &Text13, &Text14, &Text15, &Text16,
                             &Text17, &Text18, &Text19, &Text20, &Text21, &Text22, &Text23, &Text24, &Text25, &Text26,
                             &Text27, &Text28, &Text29, &Text30, &Text31, &Text35, &Text36, &Text37, &Text38, &Text39,
                             &Text40})
        box->setFocusColour(true);
    for (ui::TextBox* box : {&Text1, &Text2, &Text3, &Text5, &Text6, &Text28}) {
        box->installEventFilter(this);
        connect(box, &ui::TextBox::lostFocus, this, [this, box] {
            if (box != &Text28)
                FokuszSzin(*box, false);
        });
    }
    connect(&Text2, &ui::TextBox::clicked, this, &cikkszamform::Text2_Click);
    connect(&Text32, &ui::TextBox::changed, this, &cikkszamform::Text32_Change);
    connect(&Text33, &ui::TextBox::changed, this, &cikkszamform::Text33_Change);
    connect(&Text34, &ui::TextBox::changed, this, &cikkszamform::Text34_Change);
    connect(&Check1, &QCheckBox::stateChanged, this, &cikkszamform::Check1_Click);

    DBGrid1.setFocusColour(true);
    connect(&DBGrid1, &ui::DataGrid::click, this, &cikkszamform::DBGrid1_Click);
    connect(&DBGrid1, &ui::DataGrid::mouseDown, this, [this] {
        mentesHibaJelezve_ = false;
        FotoFrissites();
    });
    connect(&DBGrid1, &ui::DataGrid::gotFocus, this, &cikkszamform::FotoFrissites);
    connect(&DBGrid1, &ui::DataGrid::lostFocus, this, &cikkszamform::FotoFrissites);
    DBGrid2.setFocusColour(true);
    DBGrid2.setHeaderSort(false);
    connect(&DBGrid2, &ui::DataGrid::dblClick, this, &cikkszamform::DBGrid2_DblClick);

    // A refused save when the grid or a search leaves the row gets the window's own message;
    // a file or table that cannot be opened shows the engine's text.
    Cikkszam.onError = [this](const DbError& e) {
        if (e.kind() == ErrorKind::NotFound || e.kind() == ErrorKind::Io || e.kind() == ErrorKind::Syntax)
            dialogs().message(e.message(), {}, Icon::Exclamation);
        else
            ui::showRefusal(e, MentesiHiba());
    };

    connect(OKE, &QPushButton::clicked, this, &cikkszamform::OKE_Click);
    connect(Command1, &QPushButton::clicked, this, &cikkszamform::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &cikkszamform::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &cikkszamform::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &cikkszamform::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &cikkszamform::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &cikkszamform::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &cikkszamform::Command7_Click);
    connect(UjCikkC, &QAction::triggered, this, &cikkszamform::UjCikkC_Click);
    connect(UjVamC, &QAction::triggered, this, &cikkszamform::UjVamC_Click);
    connect(CikkHibaC, &QAction::triggered, this, &cikkszamform::CikkHibaC_Click);
    connect(CikkTorlC, &QAction::triggered, this, &cikkszamform::CikkTorlC_Click);
    connect(Kilepes, &QAction::triggered, this, &cikkszamform::Kilepes_Click);
    connect(CikkNyomMindet, &QAction::triggered, this, &cikkszamform::CikkNyomMindet_Click);
    connect(CikkNyomDatum, &QAction::triggered, this, &cikkszamform::CikkNyomDatum_Click);
    connect(CikkKiadas, &QAction::triggered, this, &cikkszamform::CikkKiadas_Click);
    connect(CiksszTRejt, &QAction::triggered, this, &cikkszamform::CiksszTRejt_Click);
}

// Places in twips, as the window was designed: the grid with the photo beside it, the editor
// under the grid, the search frame and the commands to the right, the frame of the fields that
// the sibling programs share along the bottom.
void cikkszamform::layoutControls()
{
    const auto cimke = [](QWidget* parent, const QString& text, int left, int top, int width) {
        auto* l = new ui::Label(parent, text);
        ui::place(l, left, top + 45, width, 285);
        return l;
    };
    const auto ertekKeret = [](QLabel* l) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setAutoFillBackground(true);
    };

    // The grid and its type-ahead boxes.
    ui::place(&Text32, 120, 90, 2550, 330);
    ui::place(&Text33, 2730, 90, 4800, 330);
    ui::place(&Text34, 7590, 90, 1500, 330);
    ui::place(&Label34, 9150, 135, 1200, 285);
    ui::place(&DBGrid1, 120, 480, 13080, 3540);

    // The photo, with the red box under it; the tariff picker opens over them.
    ui::place(Label21, 13380, 120, 3000, 270);
    ui::place(Image1, 13380, 420, 5400, 3180);
    Image1->setFrameShape(QFrame::Box);
    Image1->setScaledContents(true);
    Image1->setAlignment(Qt::AlignCenter);
    ui::place(Label20, 13380, 3660, 5400, 360);
    Label20->setFrameShape(QFrame::Box);
    Label20->setAlignment(Qt::AlignCenter);
    ui::setForeColor(Label20, Qt::red);
    ui::place(&DBGrid2, 13380, 120, 5400, 3900);
    DBGrid2.raise();

    // Article number, description, tariff, unit and the other fields of the article itself.
    cimke(client(), QStringLiteral("Cikkszám:"), 120, 4200, 1920);
    ui::place(&Text1, 2070, 4200, 3450, 330);
    auto* felkialto = new ui::Label(this, QStringLiteral("!"));
    ui::place(felkialto, 5610, 4080, 400, 540);
    QFont nagy = felkialto->font();
    nagy.setPointSize(20);
    nagy.setBold(true);
    felkialto->setFont(nagy);
    ui::setForeColor(felkialto, Qt::red);

    cimke(client(), QStringLiteral("Megnevezés:"), 120, 4620, 1920);
    ui::place(&Text2, 2070, 4620, 4500, 330);
    cimke(client(), QStringLiteral("Vámtarifaszám:"), 120, 5040, 1920);
    ui::place(&Text6, 2070, 5040, 1500, 330);
    ui::place(&Label6, 3630, 5040, 1500, 330);
    ertekKeret(&Label6);
    ui::place(Command5, 2070, 5430, 3300, 390);
    ui::place(&Label9, 120, 5910, 6450, 330);
    ertekKeret(&Label9);

    cimke(client(), QStringLiteral("Mennyiségi egység:"), 120, 6330, 1920);
    ui::place(&Text3, 2070, 6330, 1050, 330);
    cimke(client(), QStringLiteral("Érzékeny áru:"), 3240, 6330, 1440);
    ui::place(&Text5, 4710, 6330, 1860, 330);
    cimke(client(), QStringLiteral("Nettó súlya:"), 120, 6750, 1920);
    ui::place(&Text4, 2070, 6750, 1050, 330);
    cimke(client(), QStringLiteral("Árucsoport:"), 3240, 6750, 1440);
    ui::place(&Text7, 4710, 6750, 1860, 330);
    cimke(client(), QStringLiteral("Árukód"), 120, 7170, 1920);
    ui::place(&Text16, 2070, 7170, 1500, 330);
    cimke(client(), QStringLiteral("Megjegyzés"), 120, 7590, 1920);
    ui::place(&Text25, 2070, 7590, 4500, 330);
    cimke(client(), QStringLiteral("Fotó helye és neve kiterjesztéssel"), 120, 7980, 4500);
    ui::place(&Text35, 120, 8280, 6450, 330);

    // Prices and stock, service data and the material norm.
    cimke(client(), QStringLiteral("Nettó egységár"), 6780, 4200, 2550);
    ui::place(&Text8, 9360, 4200, 1800, 330);
    cimke(client(), QStringLiteral("Bruttó egységár"), 6780, 4620, 2550);
    ui::place(&Text11, 9360, 4620, 1800, 330);
    cimke(client(), QStringLiteral("Mennyiség-készlet"), 6780, 5040, 2550);
    ui::place(&Text14, 9360, 5040, 1800, 330);
    cimke(client(), QStringLiteral("Árrés %"), 6780, 5460, 2550);
    ui::place(&Text15, 9360, 5460, 1800, 330);
    cimke(client(), QStringLiteral("Gyári szám"), 6780, 5880, 2550);
    ui::place(&Text17, 9360, 5880, 3840, 330);
    cimke(client(), QStringLiteral("Szerviz intervallum (nap)"), 6780, 6300, 2550);
    ui::place(&Text36, 9360, 6300, 1800, 330);
    cimke(client(), QStringLiteral("Lift azonosító"), 6780, 6720, 2550);
    ui::place(&Text37, 9360, 6720, 3840, 330);

    ui::place(&Check1, 6780, 7170, 2550, 330);
    cimke(client(), QStringLiteral("Amibe beépül cikkszáma (késztermék):"), 6780, 7590, 3900);
    ui::place(&Text38, 10710, 7590, 2490, 330);
    cimke(client(), QStringLiteral("Szükséges mennyiség:"), 6780, 8010, 2550);
    ui::place(&Text39, 9360, 8010, 1800, 330);
    ui::place(Command7, 11250, 7980, 1950, 390);
    Command7->setToolTip(QStringLiteral("Szükséges mennyiséghez a készlet kell"));
    Text38.setEnabled(false);

    // Searches and commands beside the editor.
    ui::place(Frame1, 13380, 4140, 5400, 1740);
    ui::place(Command1, 150, 360, 2475, 540);
    ui::place(Command2, 2775, 360, 2475, 540);
    ui::place(Command3, 150, 1020, 2475, 540);
    ui::place(Command4, 2775, 1020, 2475, 540);
    ui::place(OKE, 13380, 6060, 2550, 600);
    ui::place(Command6, 16230, 6060, 2550, 600);
    Command6->setToolTip(QStringLiteral("Megnevezés átírása be- kivételekben!"));
    ui::place(&Label17, 13380, 6900, 1950, 285);
    ui::place(&Label18, 15360, 6840, 1500, 330);
    ertekKeret(&Label18);
    ui::place(ProgressBar1, 13380, 7440, 5400, 240);

    // The fields that the sibling programs read as well: label above box, each row filling the
    // frame's width in the proportions given.
    ui::place(Frame2, 120, 8760, 18660, 2760);
    struct Mezo {
        QWidget* box;
        const char* felirat;
        int width;
    };
    const std::vector<Mezo> sorok[] = {
        {{&Text9, "ÁFA %*", 1200}, {&Text12, "Beszerzési nettó ár*", 2100}, {&Text24, "Árrés %", 1200},
         {&Text13, "Pénznem*", 1200}, {&Text10, "TAM", 900}, {&Text40, "Készlet értéke:", 1800},
         {&Text26, "Jövedéki adó", 1800}, {&Text27, "Fogyasztási adó", 1800}, {&Text23, "Göngyöleg I/N", 1650},
         {&Text18, "SZJ-VTSZ", 1800}},
        {{&Text19, "Nettó súly*", 1500}, {&Text20, "Bruttó súly*", 1500},
         {&Text21, "Különös mennyiség-m.egys*", 2850}, {&Text22, "Különös mennyiség mértékegysége", 3300},
         {&Text28, "Származó I/N*", 1650}, {&DTPicker1, "Garanciaidő*", 1950}, {&DTPicker2, nullptr, 1950}},
        {{&Text29, "Tárolási hely 1.", 4500}, {&Text30, "Tárolási hely 2.", 4500}, {&Text31, "Tárolási hely 3.", 4500}},
    };
    const int szel = 18660 - 2 * 150, koz = 150;
    int top = 330;
    for (const auto& sor : sorok) {
        int osszes = 0;
        for (const Mezo& m : sor)
            osszes += m.width;
        const double arany = double(szel - koz * (int(sor.size()) - 1)) / osszes;
        int left = 150;
        for (const Mezo& m : sor) {
            const int width = int(m.width * arany);
            if (m.felirat)
                cimke(Frame2, QString::fromUtf8(m.felirat), left, top - 45, std::max(width, 2400));
            ui::place(m.box, left, top + 285, width, 330);
            left += width + koz;
        }
        top += 750;
    }
}

// --- lifetime ---------------------------------------------------------------------------------

void cikkszamform::Form_Initialize()
{
    useQuitFlag([this] { Kilepes_Click(); });
    DBGrid2.hide();
    CikkTorzsEllenorzes();
    dialogs().setPointer(Pointer::Arrow);
}

void cikkszamform::CikkTorzsEllenorzes()
{
    // The check reads the article recordset, which the window's loading opens.
    load();
    if (!Cikkszam.isOpen()) {
        dialogs().beep();
        dialogs().message(QStringLiteral("Lemezhiba, nem található az adatbázis! A program kilép!"),
                          QStringLiteral("SÚLYOS HIBA! Értesítse a fejlesztőket! Tel-FAX: ") + TamogatasTelefon,
                          Icon::Critical);
        dialogs().endProgram(EXIT_FAILURE);
        return;
    }
    if (vanCikk())
        return;
    // An empty table: after the warning the window opens on a new blank article, so that the
    // first article can be entered at once.
    dialogs().setPointer(Pointer::Arrow);
    dialogs().beep();
    dialogs().message(QStringLiteral("Törzsadat hiba! Nincs cikkszámtörzs felvéve!"),
                      QStringLiteral("FIGYELEM! Hiba: cikkszám"), Icon::Exclamation);
    Regisztrálás.closeRecordset();
    Cikkszam.closeRecordset();
    Vamtarifaszam.closeRecordset();
    unload();
}

void cikkszamform::Form_Load()
{
    CikkNyomDatum->setText(QStringLiteral("Engedélyezendő cikkszámok"));
    CikkKiadas->setEnabled(false);
    DBGrid2.hide();
    ProgressBar1->hide();
    dialogs().setPointer(Pointer::Arrow);
}

void cikkszamform::Form_Activate()
{
    Label20->setText(QStringLiteral("-"));
    RegiMegnevezes = Text2.text();
    RegiArukod = Text16.text();
    if (!vanCikk())
        UjCikkC_Click();
    else
        FotoFrissites();
    if (Text1.isVisible() && Text1.isEnabled())
        Text1.setFocus();
}

bool cikkszamform::eventFilter(QObject* watched, QEvent* e)
{
    // Focus entry of the guarding boxes and of the origin flag. A box that gets the focus back
    // because the window became active again (after a message box, say) is no new entry.
    if (e->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        const bool visszater = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        auto* box = qobject_cast<ui::TextBox*>(watched);
        if (box && visszater) {
            if (box != &Text28)
                FokuszSzin(*box, true);
        } else if (watched == &Text1) {
            Text1_GotFocus();
        } else if (watched == &Text2) {
            Text2_GotFocus();
        } else if (watched == &Text3) {
            Text3_GotFocus();
        } else if (watched == &Text5) {
            Text5_GotFocus();
        } else if (watched == &Text6) {
            Text6_GotFocus();
        } else if (watched == &Text28) {
            // The box colours itself first; the upper-casing follows once it has the focus.
            QMetaObject::invokeMethod(this, &cikkszamform::Text28_GotFocus, Qt::QueuedConnection);
        }
    }
    return FormBase::eventFilter(watched, e);
}

// --- OK, new article, save and exit ----------------------------------------------------------

void cikkszamform::OKE_Click()
{
    dialogs().setPointer(Pointer::Hourglass);
    if (!vanCikk()) {
        UresSorVedelem({QStringLiteral("Az ADDNEW hibáról kérem értesítse a fejlesztőket!"),
                        QStringLiteral("A rekord még nem menthető! Valószínűleg nem volt frissítve a táblastruktúra!"),
                        QStringLiteral("FIGYELEM! (Cikkszam update HIBA)"),
                        QStringLiteral("A tábla jelenleg zárolt! Lépjen vissza és próbálja újra!"), true});
        dialogs().setPointer(Pointer::Arrow);
        return;
    }
    engine::Recordset& rs = Cikkszam.rs();
    // Standing past the last article (a printout walked the table) there is no article whose
    // boxes could be incomplete, and nothing to save.
    if (!rs.hasCurrent() && rs.editMode() == engine::EditMode::None) {
        dialogs().setPointer(Pointer::Arrow);
        return;
    }
    if (!BeirtSzamokTarolhatok())
        return;
    engine::Bookmark hely;
    if (rs.hasCurrent())
        hely = rs.bookmark();

    RegiMegnevezes = Text2.text();
    RegiArukod = Text16.text();

    const double netto = szam(Text8.text());
    const double afa = szam(Text9.text());
    const double brutto = netto * (afa / 100 + 1);
    if (!SzamoltErtekTarolhato(brutto, QStringLiteral("Bruttó egységár"), QStringLiteral("nettó egységár × (1 + ÁFA % / 100)")))
        return;
    Text11.setText(ui::numberText(brutto));

    if (Text1.text().isEmpty() || Text2.text().isEmpty() || Text3.text().isEmpty()) {
        dialogs().setPointer(Pointer::Arrow);
        dialogs().beep();
        dialogs().message(QStringLiteral("Hiányos adat kitöltés!"), QStringLiteral("HIBA!"), Icon::Exclamation);
        return;
    }

    const double keszletErtek = szam(Text11.text()) * szam(Text14.text());
    if (!SzamoltErtekTarolhato(keszletErtek, QStringLiteral("Készlet értéke"), QStringLiteral("bruttó egységár × mennyiség-készlet")))
        return;
    Text40.setText(ui::numberText(keszletErtek));

    // Leaving the row saves it, the two computed boxes with the rest.
    DBGrid1.refreshGrid();
    if (!ui::dbStep(
            [&] {
                rs.moveFirst();
                rs.moveLast();
            },
            MentesiHiba()))
        return;
    // Back to the row the person was on; where it is gone, a beep and the last row.
    if (!hely.valid() || !ui::dbQuiet([&] { rs.setBookmark(hely); })) {
        dialogs().beep();
        if (rs.recordCount() == 0)
            return;
        ui::dbQuiet([&] { rs.moveLast(); });   // a refusal leaves the position where it is
    }
    FotoFrissites();
    dialogs().setPointer(Pointer::Arrow);
}

void cikkszamform::UjCikkC_Click()
{
    dialogs().setPointer(Pointer::Arrow);
    if (!ui::dbStep([this] { Cikkszam.addNew(); },
                    {.text = QStringLiteral("A tábla jelenleg zárolt! Lépjen vissza és próbálja újra!"),
                     .title = QStringLiteral("Az ADDNEW hibáról kérem értesítse a fejlesztőket!"),
                     .arrow = false}))
        return;
    const QDate ma = QDate::currentDate();
    for (ui::BoundDate* d : {&DTPicker1, &DTPicker2}) {
        d->setDate(ma);
        d->setDataChanged(true);
    }
    if (!ui::dbStep([this] { Cikkszam.update(); },
                    {.text = QStringLiteral("A rekord még nem menthető! Próbálja újra!"),
                     .title = QStringLiteral("UPDATE hiba! Valószínűleg futtatni kell a Dorvalin programot!")}))
        return;
    ui::dbQuiet([this] { Cikkszam.rs().moveLast(); });   // the new row is saved wherever the grid stands
    if (!vanCikk())
        return;
    FotoFrissites();
}

void cikkszamform::Kilepes_Click()
{
    // A save that the database refuses keeps the window open with what was typed, after its
    // message: the person tries again once the row is free. Any other finding of OK closes.
    mentesHibaJelezve_ = false;
    OKE_Click();
    if (mentesHibaJelezve_)
        return;
    // The re-read's outcome does not stop the closing; a refused save does.
    ui::dbQuiet([this] {
        if (Cikkszam.isOpen())
            Cikkszam.rs().requery();
    });
    if (!ui::DataControl::closeAll({&Regisztrálás, &Cikkszam, &Vamtarifaszam, &BeData, &KiData}))
        return;
    SetQui(0);
    unload();
    dialogs().setPointer(Pointer::Arrow);
}

// --- the component box ---------------------------------------------------------------------

void cikkszamform::Check1_Click()
{
    dialogs().setPointer(Pointer::Hourglass);
    if (vanCikk()) {
        const bool be = Check1.isChecked();
        Text38.setEnabled(be);
        Text39.setEnabled(be);
        Command7->setEnabled(be);
    } else {
        // The blank row shows an unticked box; the three controls keep their state.
        const QSignalBlocker csend(Check1);
        UresSorVedelem({QStringLiteral("Az ADDNEW hibáról kérem értesítse a fejlesztőket!"),
                        QStringLiteral("A rekord még nem menthető! Próbálja újra!"),
                        QStringLiteral("UPDATE hiba! Valószínűleg futtatni kell a Dorvalin programot!"),
                        QStringLiteral("A tábla jelenleg zárolt vagy sérült! Lépjen vissza és próbálja újra!")});
    }
    dialogs().setPointer(Pointer::Arrow);
}

void cikkszamform::Command7_Click()
{
    Text39.setText(szamSzoveg(Module1::NullSzam(Text14.text())));
}

// --- shared steps --------------------------------------------------------------------------

cikkszamform::Vedelem cikkszamform::UresSorVedelem(const VedelemUzenetek& u)
{
    if (vanCikk())
        return Vedelem::NemKellett;
    if (!ui::dbStep([this] { Cikkszam.addNew(); },
                    {.text = u.hozzaadasSzoveg, .title = u.hozzaadasCim, .arrow = u.nyilHozzaadasHibanal}))
        return Vedelem::HozzaadasHiba;
    if (!ui::dbStep([this] { Cikkszam.update(); }, {.text = u.mentesSzoveg, .title = u.mentesCim}))
        return Vedelem::MentesHiba;
    ui::dbQuiet([this] { Cikkszam.rs().moveLast(); });   // the blank row is saved wherever the grid stands
    return Vedelem::Hozzaadva;
}

// A box that OK computes takes its figure only within an amount's range, as a typed one does:
// beyond it the row could never be saved, so the box is named with the figures it comes from, and
// nothing is saved until they are mended. Retrying would not help.
bool cikkszamform::SzamoltErtekTarolhato(double ertek, const QString& doboz, const QString& keplet)
{
    if (ui::amountHeld(ertek))
        return true;
    mentesHibaJelezve_ = true;
    dialogs().setPointer(Pointer::Arrow);
    dialogs().beep();
    dialogs().message(QStringLiteral("A(z) %1 mező számolt értéke (%2) abszolút értékben túl nagy, nem tárolható pontosan! "
                                     "Legfeljebb 1 000 000 000 000 abszolút értékű lehet: javítsa az adatokat, "
                                     "amelyekből számolódik!")
                          .arg(doboz, keplet),
                      QStringLiteral("HIBA!"), Icon::Exclamation);
    return false;
}

// A typed figure that its column would not hold as typed is named before anything is computed
// from it: the save would refuse it every time, so asking to try again would not help.
bool cikkszamform::BeirtSzamokTarolhatok()
{
    for (const auto& [doboz, felirat] : SzamDobozok()) {
        if (!doboz->dataChanged() || ui::heldExactly(doboz->text()))
            continue;
        mentesHibaJelezve_ = true;
        dialogs().setPointer(Pointer::Arrow);
        dialogs().beep();
        dialogs().message(ui::notHeldExactlyMessage(felirat), QStringLiteral("HIBA!"), Icon::Exclamation);
        doboz->setFocus();
        return false;
    }
    return true;
}

std::vector<std::pair<ui::BoundText*, QString>> cikkszamform::SzamDobozok()
{
    return {{&Text4, QStringLiteral("Nettó súlya")},
            {&Text8, QStringLiteral("Nettó egységár")},
            {&Text11, QStringLiteral("Bruttó egységár")},
            {&Text14, QStringLiteral("Mennyiség-készlet")},
            {&Text15, QStringLiteral("Árrés %")},
            {&Text36, QStringLiteral("Szerviz intervallum (nap)")},
            {&Text39, QStringLiteral("Szükséges mennyiség")},
            {&Text9, QStringLiteral("ÁFA %")},
            {&Text12, QStringLiteral("Beszerzési nettó ár")},
            {&Text24, QStringLiteral("Árrés %")},
            {&Text40, QStringLiteral("Készlet értéke")},
            {&Text26, QStringLiteral("Jövedéki adó")},
            {&Text27, QStringLiteral("Fogyasztási adó")},
            {&Text19, QStringLiteral("Nettó súly")},
            {&Text20, QStringLiteral("Bruttó súly")},
            {&Text21, QStringLiteral("Különös mennyiség-m.egys")}};
}

ui::Refusal cikkszamform::MentesiHiba()
{
    return {.text = QStringLiteral("A rekord még nem menthető! Próbálja újra!"),
            .title = QStringLiteral("UPDATE hiba! Valószínűleg futtatni kell a Dorvalin programot!"),
            .undo = [this] {
                mentesHibaJelezve_ = true;
                // The row lock goes; the boxes keep what was typed, to be saved at the next try.
                if (Cikkszam.isOpen() && Cikkszam.rs().editMode() != engine::EditMode::None)
                    Cikkszam.rs().cancelUpdate();
            }};
}

void cikkszamform::FotoFrissites()
{
    if (!vanCikk())
        return;
    // A photo that cannot be read leaves the frame empty rather than showing another
    // article's photo as if it were this one's.
    QPixmap kep;
    const QString utvonal = Text35.text();
    if (utvonal.isEmpty() || !kep.load(utvonal))
        Image1->clear();
    else
        Image1->setPixmap(kep);
    Image1->update();
}

void cikkszamform::AblakBezaras()
{
    Regisztrálás.closeRecordset();
    Cikkszam.closeRecordset();
    Vamtarifaszam.closeRecordset();
    unload();
}
