/*
 * The main window is built in the constructor: a drawn background, a menu bar and a five-button
 * toolbar, whose entries are wired to click handlers. Most handlers go through Megnyit, which
 * looks a window up by name in the Ablakok registry and hands it to Mutat for a modal show with a
 * chosen owner behaviour. Form_Initialize runs the warehouse checks and table attaching inside
 * ui::dbStep and turns any failure into the inditasiHiba_ message, which Inditas reads to choose
 * between a failure status and showing the window. BettorzsData feeds the firm name into Label6
 * through CegNevBeallitas, and Kilepes_Click ends the program after giving an open inventory
 * window the chance to refuse.
 */
#include "PalmorinFormX.h"

#include "Database.h"
#include "DbStep.h"
#include "Dialogs.h"
#include "Format.h"
#include "Kepek.h"
#include "Module1.h"
#include "PalmorinFelhasznaloiKezikonyvForm.h"
#include "SzamlaAllapotFormX.h"
#include "SzervizFormX.h"
#include "UzemeltetokForm.h"
#include "WarehouseCheck.h"
#include "WarehouseLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTextStream>
#include <QToolButton>
#include <cmath>

using ui::OwnerDuring;

// The page KTARIC_Click hands to ui::dialogs().openUrl; KeszitoCim below is the one Label3_Click
// opens.
const QUrl PalmorinFormX::TaricCim(
    QStringLiteral("https://ec.europa.eu/comm/taxation_customs/dds/cgi-bin/tarchap?Lang=HU"));
const QUrl PalmorinFormX::KeszitoCim(QStringLiteral("https://www.velquarin.hu"));

namespace {

// Used both for the client size and for the background label, so the picture covers the whole
// client area; every position and size given to ui::place below is in the same twip units.
constexpr int Szelesseg = 15150;   // client area in twips, under the menu bar
constexpr int Magassag = 9780;

// The picture behind the window: a dark hall with the outline of a lift shaft.
QPixmap hatterKep(QSize size)
{
    // The gradient fill below covers the whole rectangle, so the pixmap's uninitialised content
    // never shows.
    QPixmap kep(size);
    QPainter p(&kep);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0, 0, 0));
    g.setColorAt(0.7, QColor(8, 16, 40));
    g.setColorAt(1, QColor(20, 32, 64));
    p.fillRect(kep.rect(), g);

    const int w = size.width(), h = size.height();
    // The shaft is placed by fractions of the picture: for a 1000 x 650 picture it starts at (620,
    // 78) and is 160 wide and 494 high.
    const QRect akna(int(w * 0.62), int(h * 0.12), int(w * 0.16), int(h * 0.76));
    p.setPen(QPen(QColor(70, 90, 130), 2));
    p.drawRect(akna);
    // Horizontal rungs every 60 pixels, the first 40 below the shaft's top, stopping before its
    // bottom edge.
    for (int y = akna.top() + 40; y < akna.bottom(); y += 60)
        p.drawLine(akna.left(), y, akna.right(), y);
    // The car is inset 12 pixels on each side, starts 45% of the way down the shaft and is a fifth
    // of its height: with the 494-high shaft above, its top is at 78 + 222 = 300 and it is 98
    // high.
    const QRect kabin(akna.left() + 12, akna.top() + int(akna.height() * 0.45), akna.width() - 24, int(akna.height() * 0.2));
    p.fillRect(kabin, QColor(30, 50, 90));
    p.setPen(QPen(QColor(150, 170, 210), 2));
    p.drawRect(kabin);
    // The first line splits the car down its middle; the second runs from the shaft's top down to
    // the car, over the same x.
    p.drawLine(kabin.center().x(), kabin.top(), kabin.center().x(), kabin.bottom());
    p.drawLine(kabin.center().x(), akna.top(), kabin.center().x(), kabin.top());

    QFont f(QStringLiteral("DejaVu Sans"));
    // The title scales with the picture's height: 650 / 9 gives 72-pixel letters, and the subtitle
    // below gets 650 / 30 = 21.
    f.setPixelSize(h / 9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(60, 80, 120));
    // The title sits in the left 55% of the picture, in a band starting at 35% of the height and
    // one sixth of it high, so it stays clear of the shaft at 62%.
    p.drawText(QRect(int(w * 0.05), int(h * 0.35), int(w * 0.55), h / 6), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Palmorin"));
    f.setPixelSize(h / 30);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(110, 130, 170));
    p.drawText(QRect(int(w * 0.05), int(h * 0.51), int(w * 0.55), h / 12), Qt::AlignLeft | Qt::AlignTop,
               QString::fromUtf8("Készletnyilvántartás anyagnormával"));
    return kep;
}

// The toolbar's pictures, drawn on white.
QIcon gombKep(int sorszam)
{
    // Every icon starts as a white 22 x 22 square, which is also all that is drawn for a number
    // outside 1 to 5, since the switch has no default.
    QPixmap kep(22, 22);
    kep.fill(Qt::white);
    QPainter p(&kep);
    p.setRenderHint(QPainter::Antialiasing);
    // Fixes the last two arguments of ui::nyil, so every toolbar arrow is drawn with the same
    // stroke and head.
    const auto nyil = [&](QPointF a, QPointF b, const QColor& c) { ui::nyil(p, a, b, c, 2.4, 4); };
    switch (sorszam) {
    case 1:   // article master: a card with lines
        p.setPen(QPen(QColor(40, 60, 120), 1.5));
        p.drawRect(QRectF(3.5, 2.5, 15, 17));
        for (int y = 7; y <= 16; y += 3)
            p.drawLine(QPointF(6, y), QPointF(16, y));
        break;
    case 2:   // receipt: into the tray
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
        // Receipt and issue share the same open tray; only the arrow differs, pointing down into
        // it in green here and up out of it in red below.
        p.drawPolyline(QPolygonF({QPointF(3, 13), QPointF(3, 19), QPointF(19, 19), QPointF(19, 13)}));
        nyil(QPointF(11, 2), QPointF(11, 12), QColor(0, 130, 0));
        break;
    case 3:   // issue: out of the tray
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
        p.drawPolyline(QPolygonF({QPointF(3, 13), QPointF(3, 19), QPointF(19, 19), QPointF(19, 13)}));
        nyil(QPointF(11, 15), QPointF(11, 5), QColor(190, 0, 0));
        break;
    case 4:   // stock: stacked boxes
        p.setPen(QPen(QColor(120, 80, 20), 1.3));
        p.setBrush(QColor(230, 190, 120));
        p.drawRect(QRectF(2.5, 12.5, 8, 7));
        p.drawRect(QRectF(11.5, 12.5, 8, 7));
        p.drawRect(QRectF(7, 4.5, 8, 7));
        break;
    case 5:   // exit: a door and an arrow
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
        p.drawRect(QRectF(3.5, 2.5, 9, 17));
        nyil(QPointF(9, 11), QPointF(18, 11), QColor(190, 0, 0));
        break;
    }
    return QIcon(kep);
}

QPixmap logoKep()
{
    // Transparent, so only the circle and letter show; the same pixmap is the window icon and the
    // picture in Picture2.
    QPixmap kep(52, 52);
    kep.fill(Qt::transparent);
    QPainter p(&kep);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(230, 236, 248));
    p.setPen(QPen(QColor(40, 70, 140), 3));
    p.drawEllipse(QRectF(3, 3, 46, 46));
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.drawText(kep.rect(), Qt::AlignCenter, QStringLiteral("V"));
    return kep;
}

// The root of the drive (file system) that holds the working folder.
QString meghajtoGyoker()
{
    // Climbs one level at a time until the folder is a root, or until cdUp fails, which also ends
    // the loop; from a working folder three levels deep it steps up three times and returns the
    // root path.
    QDir d(QDir::currentPath());
    while (!d.isRoot() && d.cdUp()) {
    }
    return d.absolutePath();
}

} // namespace

PalmorinFormX::PalmorinFormX()
    : FormBase(QStringLiteral("PalmorinFormX"))
{
    setWindowTitle(QString::fromUtf8("Palmorin  V.2.0  2013. - Velquarin"));
    // Sets the client area, under the menu bar, to the same twip size as the background label
    // below.
    setClientSizeTwips(Szelesseg, Magassag);
    setWindowIcon(QIcon(logoKep()));
    ui::setBackColor(client(), Qt::black);

    // Created before every other child of the client area, so the toolbar buttons and separator
    // lines made later are stacked above it.
    auto* hatter = new QLabel(client());
    hatter->setObjectName(QStringLiteral("Hatter"));
    ui::place(hatter, 0, 0, Szelesseg, Magassag);
    // The pixmap is drawn only after ui::place has sized the label, so hatterKep receives the
    // placed size and not the label's default one.
    hatter->setPixmap(hatterKep(hatter->size()));

    // --- menu bar -------------------------------------------------------------------------
    QMenuBar* mb = menuBar();
    QMenu* VixTorzs = mb->addMenu(QString::fromUtf8("&Törzsadatok"));
    VixTorzs->setObjectName(QStringLiteral("VixTorzs"));
    Menupont(VixTorzs, "KCikkt", QString::fromUtf8("Cikktörzs (készlet)"), &PalmorinFormX::KCikkt_Click);
    VixTorzs->addSeparator();
    Menupont(VixTorzs, "VixBeszallito", QString::fromUtf8("Beszállítók (eladók)"), &PalmorinFormX::VixBeszallito_Click);
    Menupont(VixTorzs, "VixCimzett", QString::fromUtf8("Címzettek (vevők)"), &PalmorinFormX::VixCimzett_Click);
    VixTorzs->addSeparator();
    QMenu* KVTSZ = VixTorzs->addMenu(QString::fromUtf8("Vámtarifaszám"));
    KVTSZ->setObjectName(QStringLiteral("KVTSZ"));
    // The submenu's entry in its parent menu gets the same object name as the popup itself, so the
    // entry carries the name too; the same is done for UjAdat below.
    KVTSZ->menuAction()->setObjectName(QStringLiteral("KVTSZ"));
    Menupont(KVTSZ, "VTSZSajat", QString::fromUtf8("Saját törzs"), &PalmorinFormX::VTSZSajat_Click);
    Menupont(KVTSZ, "KTARIC", QStringLiteral("TARIC"), &PalmorinFormX::KTARIC_Click);
    VixTorzs->addSeparator();
    Menupont(VixTorzs, "VixArfolyam", QString::fromUtf8("Árfolyam"), &PalmorinFormX::VixArfolyam_Click);

    QMenu* VixRaktar = mb->addMenu(QString::fromUtf8("&Raktárkezelés"));
    VixRaktar->setObjectName(QStringLiteral("VixRaktar"));
    QMenu* UjAdat = VixRaktar->addMenu(QString::fromUtf8("Új adat"));
    UjAdat->setObjectName(QStringLiteral("UjAdat"));
    UjAdat->menuAction()->setObjectName(QStringLiteral("UjAdat"));
    Menupont(UjAdat, "VixBe", QString::fromUtf8("Bevétel"), &PalmorinFormX::VixBe_Click);
    UjAdat->addSeparator();
    Menupont(UjAdat, "Gyartas", QString::fromUtf8("Gyártás (késztermék bevétel anyag kiadással)"), &PalmorinFormX::Gyartas_Click);
    UjAdat->addSeparator();
    Menupont(UjAdat, "VixKiadas", QString::fromUtf8("Kiadás (Kivét)"), &PalmorinFormX::VixKiadas_Click);
    VixRaktar->addSeparator();
    Menupont(VixRaktar, "BevetekLista", QString::fromUtf8("Bevétek"), &PalmorinFormX::BevetekLista_Click);
    VixRaktar->addSeparator();
    Menupont(VixRaktar, "KivetLista", QString::fromUtf8("Kivétek"), &PalmorinFormX::KivetLista_Click);

    QMenu* BizonylatoK = mb->addMenu(QString::fromUtf8("&Bizonylatok"));
    BizonylatoK->setObjectName(QStringLiteral("BizonylatoK"));
    Menupont(BizonylatoK, "BevBiz", QString::fromUtf8("Bevételi bizonylat"), &PalmorinFormX::BevBiz_Click);
    BizonylatoK->addSeparator();
    Menupont(BizonylatoK, "KivBiz", QString::fromUtf8("Kivételi bizonylat"), &PalmorinFormX::KivBiz_Click);

    QMenu* VixLekerdez = mb->addMenu(QString::fromUtf8("&Lekérdezés"));
    VixLekerdez->setObjectName(QStringLiteral("VixLekerdez"));
    Menupont(VixLekerdez, "VixKeszlet", QString::fromUtf8("Készlet"), &PalmorinFormX::VixKeszlet_Click);
    VixLekerdez->addSeparator();
    Menupont(VixLekerdez, "UgyfelOssz", QString::fromUtf8("Ügyfél összesítő (vevő)"), &PalmorinFormX::UgyfelOssz_Click);
    Menupont(VixLekerdez, "BeszKesz", QString::fromUtf8("Beszállítóktól készlet (eladó)"), &PalmorinFormX::BeszKesz_Click);
    VixLekerdez->addSeparator();
    Menupont(VixLekerdez, "Leltar", QString::fromUtf8("Leltár"), &PalmorinFormX::Leltar_Click);
    VixLekerdez->addSeparator();
    // Given no handler and then disabled, so the entry shows but cannot be chosen.
    Menupont(VixLekerdez, "LiftBeepulo", QString::fromUtf8("Liftek beépülő alkatrészei"), nullptr)->setEnabled(false);
    VixLekerdez->addSeparator();
    Menupont(VixLekerdez, "SzamlaAllapot", QString::fromUtf8("Számlázás állapota"), &PalmorinFormX::SzamlaAllapot_Click);

    QMenu* Adatkapcsolat = mb->addMenu(QString::fromUtf8("&Adatkapcsolatok"));
    Adatkapcsolat->setObjectName(QStringLiteral("Adatkapcsolat"));
    Menupont(Adatkapcsolat, "Szamlazas", QString::fromUtf8("Számlázás (LedrinaW)"), &PalmorinFormX::Szamlazas_Click);
    Adatkapcsolat->addSeparator();
    Menupont(Adatkapcsolat, "TartozasNyt", QString::fromUtf8("Tartozásnyilvántartó (Tollimar)"), &PalmorinFormX::TartozasNyt_Click);
    Adatkapcsolat->addSeparator();
    Menupont(Adatkapcsolat, "HaziPenztar", QString::fromUtf8("Házipénztár (Zimbrela)"), &PalmorinFormX::HaziPenztar_Click);
    Adatkapcsolat->addSeparator();
    Menupont(Adatkapcsolat, "Munkalap", QString::fromUtf8("Munkalap (Quendral)"), &PalmorinFormX::Munkalap_Click);
    Adatkapcsolat->addSeparator();
    Menupont(Adatkapcsolat, "Excel", QStringLiteral("MS Excel"), nullptr);

    QMenu* VixKalk = mb->addMenu(QString::fromUtf8("&Kalkulátor"));
    VixKalk->setObjectName(QStringLiteral("VixKalk"));
    Menupont(VixKalk, "VixValValt", QString::fromUtf8("Valutaváltó"), &PalmorinFormX::VixValValt_Click);

    QMenu* Szerviz = mb->addMenu(QString::fromUtf8("S&zerviz"));
    Szerviz->setObjectName(QStringLiteral("Szerviz"));
    Menupont(Szerviz, "Adatbazis", QString::fromUtf8("Adatbázisok"), &PalmorinFormX::Adatbazis_Click);
    Szerviz->addSeparator();
    Menupont(Szerviz, "Parameter", QString::fromUtf8("Paraméterek"), nullptr);

    QMenu* Segedlet = mb->addMenu(QString::fromUtf8("&Segédlet"));
    Segedlet->setObjectName(QStringLiteral("Segedlet"));
    Menupont(Segedlet, "FelKezik", QString::fromUtf8("Felhasználói kézikönyv"), &PalmorinFormX::FelKezik_Click);

    QMenu* Regisztracio = mb->addMenu(QString::fromUtf8("&Regisztráció"));
    Regisztracio->setObjectName(QStringLiteral("Regisztracio"));
    Menupont(Regisztracio, "Uzemelteto", QString::fromUtf8("Felhasználó adatai"), &PalmorinFormX::Uzemelteto_Click);

    // Added straight to the menu bar rather than into a menu, so one click runs the exit routine
    // without opening a drop-down.
    QAction* Kilepes = mb->addAction(QString::fromUtf8("&Kilépés"));
    Kilepes->setObjectName(QStringLiteral("Kilepes"));
    connect(Kilepes, &QAction::triggered, this, &PalmorinFormX::Kilepes_Click);

    // --- toolbar: five buttons 600 twips apart, thin white lines between them --------------------
    Gomb("Command1", QString::fromUtf8("Cikktörzs"), 120, gombKep(1), &PalmorinFormX::KCikkt_Click);
    // This button opens the receipts list (UjVixFormX with mode 0), not a new receipt.
    Gomb("Command2", QString::fromUtf8("Bevét"), 720, gombKep(2), &PalmorinFormX::BevetekLista_Click);
    // "Kivét" has no action: new issue lines come from manufacturing.
    Gomb("Command3", QString::fromUtf8("Kivét"), 1320, gombKep(3), nullptr);
    Gomb("Command4", QString::fromUtf8("Készlet"), 1920, gombKep(4), &PalmorinFormX::VixKeszlet_Click);
    Gomb("Command5", QString::fromUtf8("Kilépés"), 2520, gombKep(5), &PalmorinFormX::Kilepes_Click);
    // Four lines for five buttons: the buttons start at 120, 720, 1320, 1920 and 2520 and are 375
    // wide, so the first ends at 495 and the line at 607 falls in the gap before 720, and likewise
    // at 1207, 1807 and 2407.
    for (int x = 607; x <= 2407; x += 600) {
        auto* vonal = new QFrame(client());
        vonal->setFrameShape(QFrame::NoFrame);
        ui::setBackColor(vonal, Qt::white);
        ui::place(vonal, x, 90, 15, 435);
    }

    // --- labels and pictures ----------------------------------------------------------------
    Label5 = new ui::Label(this, QStringLiteral("9"));
    Label5->setObjectName(QStringLiteral("Label5"));
    ui::place(Label5, 120, 9000, 300, 255);
    // Hidden, yet its text is what Form_Load copies into Module1::VerzioJel.
    Label5->hide();

    // The dash stays until CegNevBeallitas finds a firm name, and comes back whenever the name is
    // empty.
    Label6 = new ui::Label(this, QStringLiteral("-"));
    Label6->setObjectName(QStringLiteral("Label6"));
    ui::place(Label6, 120, 720, 300, 285);
    ui::setBackColor(Label6, ui::vbColor(0x808080));
    ui::setForeColor(Label6, ui::vbColor(0xFF0000));
    QFont cegBetu = Label6->font();
    // Two points larger than the label's own font and bold; with auto-size on, a long firm name
    // widens the label instead of being cut off.
    cegBetu.setPointSizeF(cegBetu.pointSizeF() + 2);
    cegBetu.setBold(true);
    Label6->setFont(cegBetu);
    Label6->setMargin(3);
    Label6->setAutoSize(true);
    Label6->setToolTip(QString::fromUtf8("Programmód vagy felhasználó neve"));

    auto* jogok = new ui::Label(this, QString::fromUtf8("© Velquarin – minden jog fenntartva"));
    jogok->setObjectName(QStringLiteral("Jogok"));
    ui::place(jogok, 120, 9420, 6000, 255);
    ui::setForeColor(jogok, QColor(150, 160, 190));
    jogok->setAutoSize(true);

    Label3 = new ui::Label(this, QString::fromUtf8("Velquarin programcsalád – www.velquarin.hu"));
    Label3->setObjectName(QStringLiteral("Label3"));
    ui::place(Label3, 9600, 9420, 4000, 255);
    ui::setForeColor(Label3, QColor(150, 180, 240));
    Label3->setCursor(Qt::PointingHandCursor);
    Label3->setAutoSize(true);
    // A click opens KeszitoCim in the browser.
    connect(Label3, &ui::Label::clicked, this, &PalmorinFormX::Label3_Click);

    auto* marka = new ui::Label(this, QStringLiteral("Velquarin"));
    marka->setObjectName(QStringLiteral("Marka"));
    QFont markaBetu(QStringLiteral("DejaVu Serif"));
    markaBetu.setPointSize(20);
    markaBetu.setItalic(true);
    marka->setFont(markaBetu);
    ui::setForeColor(marka, QColor(200, 210, 235));
    ui::place(marka, 11400, 8700, 2300, 600);
    marka->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    marka->setToolTip(QString::fromUtf8("Velquarin – a Palmorin készítője"));

    Picture2 = new ui::Label(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setPixmap(logoKep());
    ui::place(Picture2, 13860, 8580, 840, 840);
    Picture2->setToolTip(QString::fromUtf8("Programtulajdonos adatai, elérhetőségek (Click Adress, Phones, E-Mail)"));
    Picture2->setCursor(Qt::PointingHandCursor);
    // A click shows the maker's details in an information box.
    connect(Picture2, &ui::Label::clicked, this, &PalmorinFormX::Picture2_Click);

    BettorzsData.setObjectName(QStringLiteral("BettorzsData"));
    BettorzsData.hide();
    // Each time the control's recordset is replaced, CegNevBeallitas re-reads the firm name from
    // it.
    connect(&BettorzsData, &ui::DataControl::recordsetReplaced, this, &PalmorinFormX::CegNevBeallitas);

    // Hands FormBase the exit routine as this form's quit action.
    useQuitFlag([this] { Kilepes_Click(); });
}

PalmorinFormX& PalmorinFormX::instance()
{
    // The one main window, fetched from the ui::Forms store; Inditas and the start-up code go
    // through this.
    return ui::Forms::get<PalmorinFormX>();
}

// Adds one entry whose object name is the Latin-1 name given; without a handler the entry stays
// unconnected, and it is returned so the caller can disable it.
QAction* PalmorinFormX::Menupont(QMenu* menu, const char* name, const QString& caption, void (PalmorinFormX::*handler)())
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (handler)
        connect(a, &QAction::triggered, this, handler);
    return a;
}

// Makes one toolbar button at the given left edge in twips: always 120 from the top and 375
// square, with a 330-twip icon converted by ui::tw, white with a grey border and a bluish pressed
// state.
QToolButton* PalmorinFormX::Gomb(const char* name, const QString& toolTip, int left, const QIcon& icon,
                                 void (PalmorinFormX::*handler)())
{
    auto* b = new QToolButton(client());
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(toolTip);
    b->setIcon(icon);
    b->setIconSize(QSize(ui::tw(330), ui::tw(330)));
    b->setAutoRaise(false);
    ui::setBackColor(b, Qt::white);
    b->setStyleSheet(QStringLiteral("QToolButton { background: white; border: 1px solid #c0c0c0; }"
                                    "QToolButton:pressed { background: #d0d8e8; }"));
    ui::place(b, left, 120, 375, 375);
    if (handler)
        connect(b, &QToolButton::clicked, this, handler);
    return b;
}

// --- start-up ------------------------------------------------------------------------------

void PalmorinFormX::Form_Initialize()
{
    // A warehouse that cannot be opened: the message says which file is missing or unusable and
    // why, and is kept so that the start-up can end the program.
    QString hibasFajl;
    // Everything is done inside ui::dbStep: a DbError thrown in the first lambda, including the
    // two thrown here, reaches the report callback. The order is to check the files, remove stale
    // super-journals, attach the tables, check the main database for damage, then remove
    // super-journals again.
    ui::dbStep(
        [&hibasFajl] {
            // During a maintenance run the files are neither looked at nor touched, and no run
            // starts while the start-up looks at them.
            const engine::WarehouseUse raktar(QDir::currentPath(), engine::WarehouseUse::LockFileMissing::HoldNothing);
            // Nothing is written into the warehouse unless every database file of it is the
            // warehouse's, whole and writable: a damaged, foreign, empty or read-only file is
            // named with its cause here, not met later as a missing table or a refused save.
            const QString fo = engine::Database::resolvePath(QStringLiteral("vixrakt.kmx"));
            // The per-file checks and the first clean-up run only when the main database exists;
            // the attaching and the damage check below run either way.
            if (QFileInfo::exists(fo)) {
                // Every page is read only after a workstation stopped in the middle of a change.
                const bool mindenLap = data::leftMidChange(QFileInfo(fo).absolutePath());
                for (const QString& nev : data::startUpFiles()) {
                    // A missing master file is no start-up failure: the windows that read it say so.
                    const QString utvonal = engine::Database::resolvePath(nev);
                    if (!QFileInfo::exists(utvonal))
                        continue;
                    // A non-empty result is the description of the file's problem: the first such
                    // file ends the loop, and its name is kept in hibasFajl so the report can name
                    // it.
                    const QString ok = data::warehouseFileProblem(utvonal, nev, mindenLap);
                    if (!ok.isEmpty()) {
                        hibasFajl = nev;
                        throw engine::DbError(engine::ErrorKind::Io, ok);
                    }
                }
                // A change over several files that was killed while it committed may have left a
                // super-journal that nothing else would ever remove, or one private to another
                // account that the opening would stumble on.
                engine::Database::removeStaleSuperJournals(QFileInfo(fo).absolutePath());
            }
            // Runs after the first clean-up, so the openings it makes do not meet super-journals
            // already known to be stale.
            Module1::TablakCsatolasa();
            // Links that had to be re-pointed (a new warehouse, or the folder moved) are written
            // only into a main database found whole. A damaged one is left as it is and ends the
            // start, as a missing one does: no window is opened on it.
            if (const QString serult = data::foundDamaged(fo); !serult.isEmpty()) {
                hibasFajl = QStringLiteral("vixrakt.kmx");
                throw engine::DbError(engine::ErrorKind::Io, serult);
            }
            // The openings have rolled back what such a change left in the files; the
            // super-journals that only their journals listed are no longer needed.
            if (QFileInfo::exists(fo))
                engine::Database::removeStaleSuperJournals(QFileInfo(fo).absolutePath());
        },
        {.arrow = false, .beep = false, .report = [this, &hibasFajl](const engine::DbError& e) {
             // The message is chosen in order: a maintenance run, then a missing main database,
             // then a failure of the main database itself (or one where no file was named, as when
             // the attaching throws), else the named file. If the second file from
             // data::startUpFiles is unusable, hibasFajl holds its name and the last branch names
             // it.
             const QString folder = QDir::toNativeSeparators(QDir::currentPath());
             const bool hianyzik = !QFileInfo::exists(engine::Database::resolvePath(QStringLiteral("vixrakt.kmx")));
             // The error's dynamic type picks out a maintenance run, whose own message is kept and
             // only the exit line added.
             if (dynamic_cast<const engine::MaintenanceRunning*>(&e))
                 inditasiHiba_ = e.message() + QString::fromUtf8("\n\nA program kilép.");
             else if (hianyzik)
                 inditasiHiba_ = QString::fromUtf8("A munkakönyvtárban nem található a fő adatbázis: vixrakt.kmx\n\n"
                                                   "Munkakönyvtár: %1\n\nA programot a raktár mappájából kell "
                                                   "indítani. A program kilép.")
                                     .arg(folder);
             else if (hibasFajl.isEmpty() || hibasFajl == QLatin1String("vixrakt.kmx"))
                 inditasiHiba_ = QString::fromUtf8("A fő adatbázis (vixrakt.kmx) nem nyitható meg!\n\n%1\n\n"
                                                   "Munkakönyvtár: %2\n\nA program kilép.")
                                     .arg(e.message(), folder);
             else
                 inditasiHiba_ = QString::fromUtf8("A(z) %1 adatbázis nem nyitható meg!\n\n%2\n\n"
                                                   "Munkakönyvtár: %3\n\nA program kilép.")
                                     .arg(hibasFajl, e.message(), folder);
             // After this inditasiHiba_ is non-empty, which is what makes Elindult false and
             // Inditas return 1.
             ui::dialogs().message(inditasiHiba_, QString::fromUtf8("Kritikus Hiba!"), ui::Icon::Critical);
         }});
}

// Creating the window through instance() runs the start-up, so by the time Elindult is asked the
// checks are done.
int PalmorinFormX::Inditas()
{
    PalmorinFormX& foablak = instance();
    if (!foablak.Elindult()) {
        // Also written to standard error, beside the dialog already shown by the report callback.
        QTextStream(stderr) << foablak.InditasiHiba() << '\n';
        return 1;
    }
    foablak.showModeless();
    return 0;
}

void PalmorinFormX::Form_Load()
{
    // Program-wide settings for this mode; the edition mark is read from the hidden Label5, so the
    // constructor must have made it before loading.
    Module1::JogosultsagSzint = QStringLiteral("0");
    Module1::ProgramMod = Module1::PalmorinMod;
    Module1::VerzioJel = Label5->text();
}

void PalmorinFormX::CegNevBeallitas()
{
    // The exit routine sets the quit flag to 0 before it closes the recordset, so the close does
    // not rewrite the firm name or Label6 on the way out.
    if (quitFlag() == 0)
        return;   // the exit routine is closing the record
    const engine::Recordset* rs = BettorzsData.recordset();
    // An empty name when there is no recordset, it is closed, or it has no current row; otherwise
    // the UzNev field goes through Funcs::NullSzovegText.
    Module1::CegNev = rs && rs->isOpen() && rs->hasCurrent() ? Funcs::NullSzovegText(rs->value(QStringLiteral("UzNev"))) : QString();
    Label6->setText(Module1::CegNev.isEmpty() ? QStringLiteral("-") : Module1::CegNev);
}

// --- opening the other windows ----------------------------------------------------------------

void PalmorinFormX::Megnyit(const QString& ablakNev, OwnerDuring kozben, int ujAdatMod)
{
    // The registry lookup may throw, which is shown as an error; a null result means the program
    // has no such window and returns without a word.
    ui::FormBase* ablak = nullptr;
    try {
        ablak = ui::Ablakok::window(ablakNev);
    } catch (const std::exception& e) {
        ui::dialogs().message(QString::fromUtf8(e.what()), QStringLiteral("HIBA!"), ui::Icon::Critical);
        return;
    }
    if (!ablak)
        return;
    // The default of -1 leaves Module1::UjAdatMod as it was; 0 or 1 is set before the show so the
    // opened window can read it. VixBe_Click sets 1 and BevetekLista_Click 0, both opening
    // UjVixFormX.
    if (ujAdatMod >= 0)
        Module1::UjAdatMod = std::int16_t(ujAdatMod);
    Mutat(*ablak, kozben);
}

void PalmorinFormX::Mutat(ui::FormBase& ablak, OwnerDuring kozben)
{
    try {
        // The owner behaviour may already have disabled or hidden the main window when the show
        // throws, hence the restoring below.
        ablak.showModal(this, kozben);
    } catch (const std::exception& e) {
        // The window could not start: the main window comes back as it was before the show.
        setEnabled(true);
        // Shown again only when it is still loaded and was hidden, so a window already unloaded is
        // not brought back.
        if (isLoaded() && !isVisible())
            showModeless();
        ui::dialogs().message(QString::fromUtf8(e.what()), QStringLiteral("HIBA!"), ui::Icon::Critical);
    }
}

// The article master and the issue entry open the same window, the first with the main window
// disabled, the second with it left as it is.
void PalmorinFormX::KCikkt_Click() { Megnyit(QStringLiteral("cikkszamform"), OwnerDuring::Disabled); }
void PalmorinFormX::VixBeszallito_Click() { Megnyit(QStringLiteral("BeraktarozokFormX"), OwnerDuring::Unchanged); }
void PalmorinFormX::VixCimzett_Click() { Megnyit(QStringLiteral("CimzettForm"), OwnerDuring::Unchanged); }
void PalmorinFormX::VTSZSajat_Click() { Megnyit(QStringLiteral("VamtarifaszamFormX"), OwnerDuring::Disabled); }
void PalmorinFormX::VixArfolyam_Click() { Megnyit(QStringLiteral("ValutaArfolyamFormX"), OwnerDuring::Disabled); }
void PalmorinFormX::VixBe_Click() { Megnyit(QStringLiteral("UjVixFormX"), OwnerDuring::Unchanged, 1); }
void PalmorinFormX::Gyartas_Click() { Megnyit(QStringLiteral("GyartasFormX"), OwnerDuring::Unchanged); }
void PalmorinFormX::VixKiadas_Click() { Megnyit(QStringLiteral("cikkszamform"), OwnerDuring::Unchanged); }
void PalmorinFormX::BevetekLista_Click() { Megnyit(QStringLiteral("UjVixFormX"), OwnerDuring::Unchanged, 0); }
void PalmorinFormX::KivetLista_Click() { Megnyit(QStringLiteral("KivetFormX"), OwnerDuring::Unchanged, 0); }
void PalmorinFormX::BevBiz_Click() { Megnyit(QStringLiteral("BevetbizonylatFormX"), OwnerDuring::Hidden); }
void PalmorinFormX::KivBiz_Click() { Megnyit(QStringLiteral("KivetbizonylatFormX"), OwnerDuring::Hidden); }
void PalmorinFormX::VixKeszlet_Click() { Megnyit(QStringLiteral("CiksszamListaFormX"), OwnerDuring::Unchanged); }
void PalmorinFormX::UgyfelOssz_Click() { Megnyit(QStringLiteral("CimzettOsszesitoForm"), OwnerDuring::Disabled); }
void PalmorinFormX::BeszKesz_Click() { Megnyit(QStringLiteral("ArutulajOsszesitoForm"), OwnerDuring::Hidden); }
void PalmorinFormX::VixValValt_Click() { Megnyit(QStringLiteral("ValutavaltoFormX"), OwnerDuring::Disabled); }
void PalmorinFormX::LiftekMutat() { Megnyit(QStringLiteral("LiftekFormX"), OwnerDuring::Hidden); }

// These four windows are reached through their own instance(), not the registry, so there is no
// lookup failure to handle; only a throwing show is caught, in Mutat.
void PalmorinFormX::SzamlaAllapot_Click() { Mutat(SzamlaAllapotFormX::instance(), OwnerDuring::Unchanged); }
void PalmorinFormX::Adatbazis_Click() { Mutat(SzervizFormX::instance(), OwnerDuring::Unchanged); }
void PalmorinFormX::FelKezik_Click() { Mutat(PalmorinFelhasznaloiKezikonyvForm::instance(), OwnerDuring::Hidden); }
void PalmorinFormX::Uzemelteto_Click() { Mutat(UzemeltetokForm::instance(), OwnerDuring::Hidden); }

void PalmorinFormX::Leltar_Click()
{
    // Leaves silently when the window is neither made yet nor registered.
    if (!TLeltar && !ui::Ablakok::has(QStringLiteral("frmLeltar")))
        return;   // the inventory window is not part of this build
    ui::dialogs().setPointer(ui::Pointer::Hourglass);
    try {
        // Made once and kept; being a QPointer, TLeltar turns null when the window object is
        // destroyed, and the next choice makes a new one.
        if (!TLeltar)
            TLeltar = ui::Ablakok::window(QStringLiteral("frmLeltar"));
        // Modeless: the menu stays usable while the inventory window is open.
        if (TLeltar)
            TLeltar->showModeless(this);
        ui::dialogs().setPointer(ui::Pointer::Default);
    } catch (const std::exception&) {
        // A fixed message with no detail from the exception; the pointer is reset on this path
        // too.
        ui::dialogs().message(QString::fromUtf8("Hiba a modul indítáaskor!"), {}, ui::Icon::Critical);
        ui::dialogs().setPointer(ui::Pointer::Default);
    }
}

// --- companion programs and web pages -------------------------------------------------------------

void PalmorinFormX::KulsoProgram(const QString& mappa, const QString& programFajl)
{
    // By full path with an argument list, never through a command line; a program that is
    // missing or cannot start gives no message of this program's own.
    const QDir gyoker(meghajtoGyoker());
    // A folder directly under the drive's root: for the folder name X, the program started is
    // X/X.exe under the root, with X as its working folder.
    const QString munkaMappa = gyoker.filePath(mappa);
    // Started with an empty argument list.
    ui::dialogs().startProgram(QDir(munkaMappa).filePath(programFajl), {}, munkaMappa);
}

// Each companion program is expected in a root-level folder of the same name as the program.
void PalmorinFormX::Szamlazas_Click() { KulsoProgram(QStringLiteral("LEDRINA"), QStringLiteral("LEDRINA.exe")); }
void PalmorinFormX::TartozasNyt_Click() { KulsoProgram(QStringLiteral("TOLLIMAR"), QStringLiteral("TOLLIMAR.exe")); }
void PalmorinFormX::HaziPenztar_Click() { KulsoProgram(QStringLiteral("ZIMBRELA"), QStringLiteral("ZIMBRELA.exe")); }
void PalmorinFormX::Munkalap_Click() { KulsoProgram(QStringLiteral("QUENDRAL"), QStringLiteral("QUENDRAL.exe")); }

void PalmorinFormX::KTARIC_Click() { ui::dialogs().openUrl(TaricCim); }
void PalmorinFormX::Label3_Click() { ui::dialogs().openUrl(KeszitoCim); }

void PalmorinFormX::Picture2_Click()
{
    ui::dialogs().message(QString::fromUtf8("Velquarin\n"
                                            "a Palmorin program tulajdonosa és készítője\n\n"
                                            "Web: www.velquarin.hu\n"
                                            "E-mail: info@velquarin.hu"),
                          {}, ui::Icon::Information);
}

// --- exit --------------------------------------------------------------------------------------

void PalmorinFormX::Kilepes_Click()
{
    // The inventory window is closed as a window, so that its own closing steps run before the
    // program ends; "Mégse" in its question keeps it, the main window and the program running.
    if (TLeltar && TLeltar->isLoaded() && !TLeltar->unload())
        return;
    // Must come before closeRecordset: with the quit flag at 0, the recordset change does not send
    // CegNevBeallitas to rewrite the firm name.
    SetQui(0);
    BettorzsData.closeRecordset();
    unload();
    // Ends the program with exit status 0 after the main window is unloaded.
    ui::dialogs().endProgram(0);
}
