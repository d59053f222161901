/*
 * Draws the program's pictures with QPainter: small icons on a 22-unit grid scaled to the size
 * asked for, plain colour bars, and window backgrounds that lay a gradient hall under a motif
 * drawn by a callback. Rajz holds the pixmap and its painter from construction until kesz, so each
 * icon is drawn in between and handed out only once painting has ended. kepFelett gives a button
 * its picture as an icon and adds an event filter that paints the whole button itself, picture
 * above caption; kepMellett only sets the icon and leaves the painting to the style. hatterKep
 * lays a background label under a parent's controls.
 */
#include "Kepek.h"

#include <QAbstractButton>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>
#include <cmath>
#include <functional>

namespace ui {

// d is the unit vector from a to b and n the normal to it. The head's tip lies hegy - 2 beyond b,
// and its base lies 4 behind b, hegy to either side. For a = (3,11), b = (16,11) and hegy 4.5: d =
// (1,0), n = (0,1), tip (18.5,11), base corners (12,15.5) and (12,6.5).
void nyil(QPainter& p, QPointF a, QPointF b, const QColor& c, double vastag, double hegy)
{
    p.setPen(QPen(c, vastag, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
    // a and b must differ, as their distance is the divisor.
    const QPointF d = (b - a) / std::hypot(b.x() - a.x(), b.y() - a.y());
    const QPointF n(-d.y(), d.x());
    QPainterPath fej;
    fej.moveTo(b + d * (hegy - 2));
    fej.lineTo(b - d * 4 + n * hegy);
    fej.lineTo(b - d * 4 - n * hegy);
    fej.closeSubpath();
    p.fillPath(fej, c);
}

namespace {

const QColor Sotetkek(40, 60, 120);
const QColor Zold(0, 140, 40);
const QColor Piros(200, 20, 20);
const QColor Szurke(70, 70, 70);

// Draws on a 22 × 22 grid whatever size the picture is.
class Rajz {
public:
    // Painting starts here and lasts until kesz, so every stroke between the two lands on pm_.
    explicit Rajz(int size)
        : pm_(size, size)
    {
        pm_.fill(Qt::white);
        p_.begin(&pm_);
        p_.setRenderHint(QPainter::Antialiasing);
        // Maps the 22-unit grid onto size pixels: at size 18 the factor is 18/22, so the grid
        // point (22,22) falls on pixel 18.
        p_.scale(size / 22.0, size / 22.0);
    }
    QPainter& p() { return p_; }
    void nyil(QPointF a, QPointF b, const QColor& c, qreal vastag = 2.6) { ui::nyil(p_, a, b, c, vastag, 4.5); }
    // A box with its lid line a third of the way down.
    void doboz(QRectF r, const QColor& szel = QColor(120, 80, 20), const QColor& belso = QColor(230, 190, 120))
    {
        p_.setPen(QPen(szel, 1.2));
        p_.setBrush(belso);
        p_.drawRect(r);
        p_.drawLine(QPointF(r.left(), r.top() + r.height() / 3), QPointF(r.right(), r.top() + r.height() / 3));
    }
    // A pencil with its point at hegy and its body running up and to the right: rotating by -45
    // turns the x axis that way, with the point from 0 to 4 and the body from 4 to 4 + hossz. save
    // and restore keep the turn and the pen away from later strokes.
    void ceruza(QPointF hegy, qreal hossz)
    {
        p_.save();
        p_.translate(hegy);
        p_.rotate(-45);
        p_.setPen(QPen(QColor(90, 60, 20), 1));
        p_.setBrush(QColor(240, 190, 60));
        p_.drawRect(QRectF(4, -2, hossz, 4));
        QPainterPath vege;
        vege.moveTo(0, 0);
        vege.lineTo(4, -2);
        vege.lineTo(4, 2);
        vege.closeSubpath();
        p_.setBrush(QColor(60, 60, 60));
        p_.drawPath(vege);
        p_.restore();
    }
    // Ends the painting before handing over the pixmap; nothing may be drawn through p() after
    // this.
    QPixmap kesz()
    {
        p_.end();
        return pm_;
    }

private:
    QPixmap pm_;
    QPainter p_;
};

// 16 steps of π/8 alternate the full radius (a tooth) with 0.72 of it (a gap). Each step puts two
// points 0.18 rad either side of its angle, so teeth and gaps have flat ends.
void fogaskerek(QPainter& p, QPointF kozep, qreal sugar, const QColor& szin)
{
    QPainterPath kerek;
    const int fogak = 8;
    for (int i = 0; i < fogak * 2; ++i) {
        const qreal szog = M_PI * i / fogak;
        const qreal r = (i % 2) ? sugar * 0.72 : sugar;
        const QPointF a = kozep + QPointF(std::cos(szog - 0.18) * r, std::sin(szog - 0.18) * r);
        const QPointF b = kozep + QPointF(std::cos(szog + 0.18) * r, std::sin(szog + 0.18) * r);
        if (i == 0)
            kerek.moveTo(a);
        else
            kerek.lineTo(a);
        kerek.lineTo(b);
    }
    kerek.closeSubpath();
    kerek.addEllipse(kozep, sugar * 0.3, sugar * 0.3);
    // Odd-even filling leaves the hub circle, 0.3 of the radius, as a hole.
    kerek.setFillRule(Qt::OddEvenFill);
    p.fillPath(kerek, szin);
}

// The main window's hall in daylight: the windows' captions stay black on it.
void vilagosTerem(QPainter& p, QSize size)
{
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(236, 240, 248));
    g.setColorAt(0.7, QColor(214, 222, 238));
    g.setColorAt(1, QColor(196, 208, 230));
    p.fillRect(QRect(QPoint(0, 0), size), g);
}

// The tone of every background motif; its lighter and darker variants give the shading.
const QColor Motivum(168, 184, 214);

// A background: the light hall with what draw puts on it (w × h pixels).
QPixmap terem(QSize size, const std::function<void(QPainter&, int w, int h)>& draw)
{
    // The pixmap starts uninitialised; the gradient covers all of it before draw paints on top.
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    vilagosTerem(p, size);
    draw(p, size.width(), size.height());
    return pm;
}

// Paints a graphical button: its face as the style draws it, the picture centred in the upper
// part, the caption under it.
class KepFelettFesto : public QObject {
public:
    using QObject::QObject;

protected:
    // Installed only by kepFelett on a button, which the cast relies on. Only paint events are
    // taken, and returning true keeps the button's own painting from drawing over this one; every
    // other event passes on.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Paint)
            return false;
        auto* b = static_cast<QAbstractButton*>(o);
        QStylePainter p(b);
        QStyleOptionButton opt;
        opt.initFrom(b);
        // None: no default-button frame or menu indicator on the face.
        opt.features = QStyleOptionButton::None;
        if (b->isDown() || b->isChecked())
            opt.state |= QStyle::State_Sunken;
        else
            opt.state |= QStyle::State_Raised;
        p.drawControl(QStyle::CE_PushButtonBevel, opt);

        // Without a caption its height is 0, so the picture centres in the whole height.
        const int szovegMagas = b->text().isEmpty() ? 0 : b->fontMetrics().height();
        // A button too low for both keeps its whole caption and a smaller picture.
        QSize kepMeret = b->iconSize();
        // For a button 30 high, a caption 16 high and an 18 × 18 icon, hely is 12, so the picture
        // shrinks to 12 × 12. Taking at least 1 keeps the size from becoming empty or negative.
        if (const int hely = b->height() - szovegMagas - 2; hely < kepMeret.height())
            kepMeret.scale(std::max(hely, 1), std::max(hely, 1), Qt::KeepAspectRatio);
        // Centres the block of picture and caption: at 40 high with an 18 picture and a 16 caption
        // the top is (40-18-16)/2 = 3, never less than 1.
        const int teteje = std::max(1, (b->height() - kepMeret.height() - szovegMagas) / 2);
        // A pressed or checked button moves picture and caption down and right by one pixel
        // together.
        const int eltolas = (opt.state & QStyle::State_Sunken) ? 1 : 0;
        const QIcon::Mode mod = b->isEnabled() ? QIcon::Normal : QIcon::Disabled;
        // The device pixel ratio gives the icon a pixmap sharp on high-density screens.
        p.drawPixmap(QPoint((b->width() - kepMeret.width()) / 2 + eltolas, teteje + eltolas),
                     b->icon().pixmap(kepMeret, b->devicePixelRatioF(), mod));
        const QRect szoveg(eltolas, teteje + kepMeret.height() + eltolas, b->width(), szovegMagas);
        // Shows the & shortcut letter underlined rather than the ampersand itself.
        p.drawItemText(szoveg, Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, b->palette(), b->isEnabled(),
                       b->text(), QPalette::ButtonText);
        if (b->hasFocus()) {
            QStyleOptionFocusRect fr;
            fr.initFrom(b);
            // The focus frame sits 3 pixels inside the button's edge.
            fr.rect = b->rect().adjusted(3, 3, -3, -3);
            p.drawPrimitive(QStyle::PE_FrameFocusRect, fr);
        }
        return true;
    }
};

} // namespace

// Each call draws on its own Rajz, in grid units whatever the size; a Kep value that no case draws
// gives plain white.
QPixmap kep(Kep which, int size)
{
    Rajz r(size);
    QPainter& p = r.p();
    switch (which) {
    case Kep::Tovabb:
        r.nyil(QPointF(3, 11), QPointF(16, 11), Zold, 3);
        break;
    case Kep::Nyomtat:
        p.setPen(QPen(Szurke, 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 2.5, 9, 7));                    // the sheet going in
        p.setBrush(QColor(150, 160, 180));
        p.drawRoundedRect(QRectF(2.5, 8.5, 17, 8), 1.5, 1.5);  // the printer
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 13.5, 9, 6));                   // the printed sheet
        p.setPen(QPen(Sotetkek, 1));
        p.drawLine(QPointF(8, 16), QPointF(14, 16));
        p.drawLine(QPointF(8, 18), QPointF(13, 18));
        p.fillRect(QRectF(16, 10.5, 2, 1.5), Zold);
        break;
    case Kep::Megse:
        p.setPen(QPen(Piros, 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(17, 17));
        p.drawLine(QPointF(17, 5), QPointF(5, 17));
        break;
    case Kep::Gyartas:
        fogaskerek(p, QPointF(8, 8), 6.5, Szurke);
        r.doboz(QRectF(11.5, 12.5, 8, 7));
        r.nyil(QPointF(10, 14), QPointF(10.5, 17.5), Zold, 1.6);
        break;
    case Kep::KeszletMind:
        r.doboz(QRectF(2.5, 12.5, 8, 7));
        r.doboz(QRectF(11.5, 12.5, 8, 7));
        r.doboz(QRectF(7, 4.5, 8, 7));
        break;
    case Kep::KeszletEgy:
        r.doboz(QRectF(6.5, 10.5, 10, 9));
        r.nyil(QPointF(11.5, 1.5), QPointF(11.5, 6.5), Piros, 2);
        break;
    case Kep::Karbantartas:
        p.setPen(QPen(Szurke, 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 3.5, 15, 15));
        p.fillRect(QRectF(3, 4, 14, 3.5), Piros);
        p.setPen(QPen(Sotetkek, 1));
        // Three ruled lines at 10, 13 and 16.
        for (int y = 10; y <= 16; y += 3)
            p.drawLine(QPointF(5, y), QPointF(15, y));
        p.setPen(QPen(Zold, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(17, 12), QPointF(17, 20));
        p.drawLine(QPointF(13, 16), QPointF(21, 16));
        break;
    case Kep::Funkciok:
        // Four rows 4.5 apart, each a marker and a line; the first marker is green, the rest dark
        // blue.
        for (int i = 0; i < 4; ++i) {
            p.fillRect(QRectF(3, 3.5 + i * 4.5, 3, 3), i == 0 ? Zold : Sotetkek);
            p.setPen(QPen(Szurke, 1.4));
            p.drawLine(QPointF(8, 5 + i * 4.5), QPointF(19, 5 + i * 4.5));
        }
        break;
    case Kep::Felvitel:
        p.setPen(QPen(Sotetkek, 1));
        for (int y = 4; y <= 10; y += 3)
            p.drawLine(QPointF(2, y), QPointF(14, y));
        p.setPen(QPen(Zold, 1.6));
        p.drawLine(QPointF(2, 13), QPointF(9, 13));
        r.ceruza(QPointF(9, 19), 12);
        break;
    case Kep::Javitas:
        r.ceruza(QPointF(4, 18), 15);
        p.setPen(QPen(Piros, 1.4));
        p.drawLine(QPointF(2, 20.5), QPointF(10, 20.5));
        break;
    case Kep::Kereses:
        p.setPen(QPen(Sotetkek, 2.2));
        p.setBrush(QColor(220, 235, 255));
        p.drawEllipse(QPointF(9, 9), 6, 6);
        p.setPen(QPen(QColor(120, 80, 20), 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(13.5, 13.5), QPointF(19.5, 19.5));
        break;
    case Kep::Vam:
        p.setPen(QPen(Sotetkek, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(11, 11), 8.5, 8.5);
        p.drawEllipse(QPointF(11, 11), 5.5, 5.5);
        p.fillRect(QRectF(9.5, 7, 3, 8), Sotetkek);
        break;
    case Kep::Kereskedelmi:
        p.setPen(QPen(QColor(140, 100, 0), 1.2));
        p.setBrush(QColor(240, 200, 60));
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QRectF(3 + i * 1.5, 13.5 - i * 4, 12, 5));
        p.setBrush(QColor(200, 200, 210));
        p.setPen(QPen(QColor(100, 100, 110), 1.2));
        p.drawEllipse(QPointF(16.5, 15.5), 4, 4);
        break;
    case Kep::Ok:
        p.setPen(QPen(Zold, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(4, 11.5), QPointF(9, 16.5), QPointF(18.5, 5)}));
        break;
    }
    return r.kesz();
}

// The whole pixmap is one colour; the size defaults to 59 × 5.
QPixmap szinCsik(const QColor& colour, QSize size)
{
    QPixmap pm(size);
    pm.fill(colour);
    return pm;
}

QPixmap gyartasHatter(QSize size)
{
    // Every measure derives from w and h, so the motif scales with the window. The second gear
    // sits 1.62 r right and 0.9 r up from the first, 0.7 r in radius.
    return terem(size, [](QPainter& p, int w, int h) {
        // Two gears turning each other, low on the right, and a finished box leaving them.
        const qreal r = h * 0.16;
        fogaskerek(p, QPointF(w * 0.72, h * 0.78), r, Motivum);
        fogaskerek(p, QPointF(w * 0.72 + r * 1.62, h * 0.78 - r * 0.9), r * 0.7, Motivum.lighter(108));
        p.setPen(QPen(Motivum.darker(115), 2));
        p.setBrush(Motivum.lighter(112));
        const QRectF doboz(w * 0.88, h * 0.70, r * 1.1, r * 0.9);
        p.drawRect(doboz);
        p.drawLine(QPointF(doboz.left(), doboz.top() + doboz.height() / 3), QPointF(doboz.right(), doboz.top() + doboz.height() / 3));
        // The lift shaft of the main window's picture, faint at the left.
        p.setPen(QPen(Motivum, 2));
        const QRectF akna(w * 0.02, h * 0.08, w * 0.05, h * 0.84);
        p.drawRect(akna);
        // A cross bar every 45 pixels, the first 30 below the shaft's top.
        for (qreal y = akna.top() + 30; y < akna.bottom(); y += 45)
            p.drawLine(QPointF(akna.left(), y), QPointF(akna.right(), y));
    });
}

QPixmap arutulajHatter(QSize size)
{
    return terem(size, [](QPainter& p, int w, int h) {
        // Shelves with boxes along the whole wall.
        const int polcKoz = std::max(40, h / 6);
        for (int y = polcKoz; y < h; y += polcKoz) {
            p.fillRect(QRect(0, y, w, 3), Motivum.darker(110));
            for (int x = 12 + (y / polcKoz % 2) * 30; x + 40 < w; x += 70) {
                const QRect doboz(x, y - polcKoz / 3, polcKoz / 2, polcKoz / 3);
                p.fillRect(doboz, Motivum.lighter(110));
                p.setPen(QPen(Motivum.darker(110), 1));
                p.drawRect(doboz);
            }
        }
    });
}

// Calling again swaps the picture: the check for an existing painter keeps a second filter off the
// button. The filter is the button's child, so it goes with it, and update repaints with the new
// picture.
void kepFelett(QAbstractButton* button, const QPixmap& picture)
{
    button->setIcon(QIcon(picture));
    button->setIconSize(picture.size());
    button->setProperty("kepFelett", true);   // what a check of the layout reads
    if (!button->findChild<KepFelettFesto*>(QString(), Qt::FindDirectChildrenOnly))
        button->installEventFilter(new KepFelettFesto(button));
    button->update();
}

// Only the icon is set; the style paints it before the caption.
void kepMellett(QAbstractButton* button, const QPixmap& picture)
{
    button->setIcon(QIcon(picture));
    button->setIconSize(picture.size());
}

// The label takes the picture's size at the parent's origin, and lower() puts it beneath the
// parent's other children; the parent owns it.
QLabel* hatterKep(QWidget* parent, const QPixmap& picture)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("Hatter"));
    l->setGeometry(QRect(QPoint(0, 0), picture.size()));
    l->setPixmap(picture);
    l->lower();
    return l;
}

} // namespace ui
