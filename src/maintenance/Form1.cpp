/*
 * Builds Dorvalin's window in code: its pictures are drawn at run time, the two framed labels and
 * two progress bars are laid out one under the other, and the start and exit buttons are wired to
 * Command1_Click and Command2_Click. The start button takes a fresh file list from
 * AdatbazisFrissito and hands control to AdatbazisFrissites, and the unload handler refuses to
 * close while foglalt_ is set. Before a run, the template folder (by default "Data" beside the
 * program, always kept with a trailing slash) and the clock that stamps the backup folder can both
 * be replaced.
 */
#include "Form1.h"

#include "Controls.h"
#include "Format.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <QToolButton>

namespace {

// --- the window's pictures, drawn rather than shipped as files -----------------------------

// A database drum: the window's icon and the start button's picture.
QPixmap dobKep(int size, const QColor& szin, bool nyillal)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Proportions of the drum: w and h are its body's width and height, x and y its top-left
    // offset, e the height of the ellipses that form its top and bottom; at size 32 this gives w
    // 19.84, h 24.96, x 1.92, y 3.2 and e 6.4.
    const qreal w = size * 0.62, h = size * 0.78, x = size * 0.06, y = size * 0.1, e = size * 0.2;
    // The outline runs down the left side, round the bottom half-ellipse, up the right side and
    // back along the top ellipse; the lighter ellipse drawn after it covers the top as the drum's
    // lid.
    QPainterPath test;
    test.moveTo(x, y + e / 2);
    test.lineTo(x, y + h - e / 2);
    test.arcTo(x, y + h - e, w, e, 180, 180);
    test.lineTo(x + w, y + e / 2);
    test.arcTo(x, y, w, e, 0, -180);
    p.setPen(QPen(szin.darker(170), size / 18.0));
    p.setBrush(szin);
    p.drawPath(test);
    p.setBrush(szin.lighter(140));
    p.drawEllipse(QRectF(x, y, w, e));
    if (nyillal) {
        // A green arrow: the data carried over.
        const qreal s = size / 18.0;
        QPainterPath nyil;
        nyil.moveTo(9 * s, 10 * s);
        nyil.lineTo(13 * s, 10 * s);
        nyil.lineTo(13 * s, 7 * s);
        nyil.lineTo(17.5 * s, 12 * s);
        nyil.lineTo(13 * s, 17 * s);
        nyil.lineTo(13 * s, 14 * s);
        nyil.lineTo(9 * s, 14 * s);
        nyil.closeSubpath();
        p.setPen(QPen(QColor(0, 90, 0), s * 0.8));
        p.setBrush(QColor(40, 170, 40));
        p.drawPath(nyil);
    }
    return pm;
}

// A door with an arrow leaving it: the exit button's picture.
QPixmap kilepesKep()
{
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 50, 20), 1));
    p.setBrush(QColor(170, 110, 60));
    p.drawRect(QRectF(2.5, 1.5, 8, 15));
    p.setBrush(QColor(250, 220, 90));
    p.drawEllipse(QPointF(8.5, 9.5), 1, 1);
    p.setPen(QPen(QColor(180, 20, 20), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(11, 9), QPointF(17, 9));
    p.drawLine(QPointF(14.5, 6.5), QPointF(17, 9));
    p.drawLine(QPointF(14.5, 11.5), QPointF(17, 9));
    return pm;
}

// The thin strip along the top of the window.
QPixmap csikKep()
{
    // The width matches Kep1's geometry in the constructor; no transparent fill is needed because
    // the gradient covers every pixel.
    QPixmap pm(576, 5);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 576, 0);
    g.setColorAt(0, QColor(0, 0, 128));
    g.setColorAt(0.5, QColor(64, 128, 255));
    g.setColorAt(1, QColor(192, 192, 192));
    p.fillRect(pm.rect(), g);
    return pm;
}

// Tool button with its picture above its caption; the 18 by 18 icon size matches the pictures
// drawn above, and StrongFocus lets it take focus by tab and by click.
QToolButton* gomb(QWidget* parent, const QString& felirat, const QString& tipp, const QPixmap& kep)
{
    auto* b = new QToolButton(parent);
    b->setText(felirat);
    b->setToolTip(tipp);
    b->setIcon(QIcon(kep));
    b->setIconSize(QSize(18, 18));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFocusPolicy(Qt::StrongFocus);
    ui::setBackColor(b, ui::vbColor(0xC0FFFF));
    return b;
}

ui::Label* keretesFelirat(QWidget* parent)
{
    auto* l = new ui::Label(parent);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setLineWidth(1);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Starts empty on a 0 to 100 scale with no percentage text.
QProgressBar* folyamatjelzo(QWidget* parent)
{
    auto* pb = new QProgressBar(parent);
    pb->setTextVisible(false);
    pb->setRange(0, 100);
    pb->setValue(0);
    return pb;
}

} // namespace

Form1::Form1()
    : FormBase(QStringLiteral("Form1"))
{
    setWindowTitle(QStringLiteral("Dorvalin Adatbázis frissítése/javítása - Palmorin - Velquarin"));
    setWindowIcon(QIcon(dobKep(32, QColor(70, 110, 190), true)));
    setBorderStyle(ui::BorderStyle::FixedSingle);
    setStartPosition(ui::StartPosition::CenterScreen);
    setClientSizeTwips(6390, 2550);
    ui::setBackColor(client(), ui::vbColor(0xC0C0C0));

    QWidget* c = client();
    Kep1 = new QLabel(c);
    Kep1->setPixmap(csikKep());
    Kep1->setGeometry(0, 0, 576, 5);
    Kep1->setObjectName(QStringLiteral("Kep1"));

    l1 = keretesFelirat(c);
    ui::place(l1, 0, 120, 6375, 255);
    l1->setObjectName(QStringLiteral("l1"));
    pb1 = folyamatjelzo(c);
    ui::place(pb1, 0, 480, 6375, 375);
    pb1->setObjectName(QStringLiteral("pb1"));
    l2 = keretesFelirat(c);
    ui::place(l2, 0, 960, 6375, 255);
    l2->setObjectName(QStringLiteral("l2"));
    pb2 = folyamatjelzo(c);
    ui::place(pb2, 0, 1320, 6375, 375);
    pb2->setObjectName(QStringLiteral("pb2"));

    Command1 = gomb(c, QStringLiteral("&Szerver"), QStringLiteral("Frissítés indítása"),
                    dobKep(18, QColor(70, 110, 190), true));
    QFont vastag(QStringLiteral("MS Sans Serif"));
    vastag.setPointSizeF(8.25);
    vastag.setBold(true);
    Command1->setFont(vastag);
    ui::place(Command1, 120, 1800, 975, 615);
    Command1->setObjectName(QStringLiteral("Command1"));

    Label1 = new ui::Label(c);
    ui::place(Label1, 2280, 1800, 2895, 255);
    Label1->setObjectName(QStringLiteral("Label1"));

    Command2 = gomb(c, QStringLiteral("Kilép - ESC"), QStringLiteral("Kilépés"), kilepesKep());
    QFont normal(QStringLiteral("MS Sans Serif"));
    normal.setPointSizeF(8.25);
    Command2->setFont(normal);
    ui::place(Command2, 5280, 1800, 975, 615);
    Command2->setObjectName(QStringLiteral("Command2"));

    // Enter starts the run from the default button; the exit button is the cancel button, as the
    // ESC in its caption says.
    setTabOrder(Command1, Command2);
    setDefaultButton(Command1);
    setCancelButton(Command2);
    connect(Command1, &QToolButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QToolButton::clicked, this, &Form1::Command2_Click);

    // Same trailing-slash form that setSablonMappa keeps, so a file name can be appended directly.
    sablonMappa_ = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Data")) + QLatin1Char('/');
    ora_ = [] { return QDateTime::currentDateTime(); };
}

Form1::~Form1() = default;

Form1& Form1::instance()
{
    return ui::Forms::get<Form1>();
}

void Form1::setSablonMappa(const QString& folder)
{
    // "x" becomes "x/", while "x/" is kept as it is.
    sablonMappa_ = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void Form1::Command1_Click()
{
    // The list is taken again on every start, so each run works over the full file list.
    fajlLista_ = maintenance::AdatbazisFrissito::fajlLista();
    AdatbazisFrissites();
}

void Form1::Command2_Click()
{
    close();
}

void Form1::Form_Unload(bool& cancel)
{
    // A run moves files about: the window stays until it has finished.
    if (foglalt_)
        cancel = true;
}
