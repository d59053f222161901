#pragma once
// The pictures the windows are designed with, drawn by the program in the main window's manner
// (its hall and lift shaft, in light tones behind captions; plain strokes on white for small
// pictures), and the graphical button that shows its picture above its caption.
//
//   ui::kepFelett(Command1, ui::kep(ui::Kep::Tovabb, 18));         // a print layout's "Tovább"
//   ui::hatterKep(client(), ui::gyartasHatter(client()->size()));   // a window's background

#include <QColor>
#include <QPixmap>
#include <QSize>

class QAbstractButton;
class QLabel;
class QPainter;
class QPointF;
class QWidget;

namespace ui {

enum class Kep {
    Tovabb,          // a green arrow to the right
    Nyomtat,         // a printer with a sheet
    Megse,           // a red cross on white
    Gyartas,         // a gear with a box: make the product
    KeszletMind,     // stacked boxes
    KeszletEgy,      // one box under a pointer
    Karbantartas,    // a calendar page with a plus
    Funkciok,        // a list of choices
    Felvitel,        // a pencil and a new line
    Javitas,         // a pencil
    Kereses,         // a magnifier
    Vam,             // a customs stamp
    Kereskedelmi,    // coins
    Ok,              // a green tick
};

// An arrow from a to b in the pictures' manner: a round-ended line vastag wide, and a filled head
// hegy wide on either side of the line.
void nyil(QPainter& p, QPointF a, QPointF b, const QColor& c, double vastag, double hegy);

// A small picture, size × size pixels, on white.
QPixmap kep(Kep which, int size);
// A plain colour bar (the goods-owner list layout's button pictures).
QPixmap szinCsik(const QColor& colour, QSize size = QSize(59, 5));

// The manufacturing window's background: a workshop with gears beside the lift shaft.
QPixmap gyartasHatter(QSize size);
// The goods-owner summary's background: a warehouse with shelves.
QPixmap arutulajHatter(QSize size);

// A graphical button: the picture above the caption, both centred.
void kepFelett(QAbstractButton* button, const QPixmap& picture);
// A button with its picture before the caption (buttons too low for one above it).
void kepMellett(QAbstractButton* button, const QPixmap& picture);
// The window's background picture, under every control of parent ("Hatter").
QLabel* hatterKep(QWidget* parent, const QPixmap& picture);

} // namespace ui
