#pragma once
// How field values look in the windows and how typed texts are read (through the engine's one
// conversion, ValueText.h); the units of the window designs: twips and the original's &HBBGGRR colours.

#include "ValueText.h"

#include <QColor>
#include <QString>

class QApplication;
class QWidget;

namespace ui {

// How values look and how typed texts are read: the program's one conversion, shared with the
// engine and the shared module.
using engine::text::dateText;
using engine::text::displayText;
using engine::text::numberText;
using engine::text::parseDate;
using engine::text::parseForField;
using engine::text::parseNumber;

// The figures a box takes only as far as a number holds them exactly: at most 15 significant
// digits, and for a quantity or a price at most 1e12 in absolute value. Beyond that the stored
// figure is not the typed one (a 30-digit quantity would put 1e+30 into the stock). A rate is a
// price in forints: 0 as written (a rate table may hold it: it converts to 0), or above zero as
// shown (see aboveZeroAsShown) and below 1e15, the largest figure the windows show in the digits
// it was typed with.
enum class Figure { Amount, Rate };
// False for a number typed beyond that range; true for any other text, a number or not.
bool heldExactly(const QString& typed, Figure figure = Figure::Amount);
// The same range for a figure already read or computed.
bool amountHeld(double d);
bool rateHeld(double d);
// True for a figure that the windows show and the documents print as 0: numberText rounds it to
// 0 at the decimals it writes. Such a figure changes nothing a person can see.
bool shownAsZero(double d);
bool aboveZeroAsShown(double d);
// True for a typed quantity that is none: an empty box, a text that is no number, 0, a figure
// below zero or one shown as 0. Each window refuses it with its own words alone.
bool noQuantity(const QString& typed);
// Why a quantity typed into a box, or handed to a book, is none that a stocking takes; empty when
// it is one: above zero as shown and within an amount's range. The books refuse any other,
// whoever calls them, as the windows do. No quantity (see noQuantity; for a figure handed over:
// NaN, 0, below zero or shown as 0) gets noQuantityText, the window's own message; a figure above
// zero beyond the range gets the range message naming the box by its caption.
QString quantityRefusal(const QString& typed, const QString& noQuantityText, const QString& caption);
QString quantityRefusal(double q, const QString& noQuantityText, const QString& caption);
// The figure a field holds: a rate for the rate tables' rate column, an amount otherwise.
Figure figureOfField(const QString& field);
// True for a field of a type that holds a number (not a text, a yes/no or a date).
bool holdsNumber(engine::FieldType t);
// The message that refuses such a number, naming the box by its caption. The bounds it names are
// the ones checked.
QString notHeldExactlyMessage(const QString& caption, Figure figure = Figure::Amount);
// The message that refuses a typed text that is no number, quoting it.
QString notANumberMessage(const QString& caption, const QString& typed);

// Whether a stock stored as before, changed by change (below zero for an issue), is stored as
// after exactly as the windows show the three: the stock shown plus the change shown, reckoned in
// decimals, is the stock shown afterwards. A change lost to the stored figure's precision
// (1e30 + 5 stays 1e30) or one that moves it by another figure than the one shown (1 + 5e-16
// moves it by 4.4e-16, shown as 0) is not; a stocking must not take it.
bool changesExactlyAsShown(double before, double change, double after);
// The message that refuses such a change, naming the article and the figures.
QString stockChangeRefusal(const QString& article, double before, double change, double after);

// Window designs are in twips: 1440 to the inch, 15 to a pixel on a 96 dpi screen.
int tw(int twips);
void place(QWidget* w, int left, int top, int width, int height);

// The original's colour numbers are &HBBGGRR: vbColor(0xFFFF80) is light cyan, RGB(128,255,255).
QColor vbColor(quint32 bgr);
// The colour a focused box turns to.
QColor focusColour();
void setBackColor(QWidget* w, const QColor& c);
void setForeColor(QWidget* w, const QColor& c);

// Hungarian as the program's default locale and for Qt's own texts (qtbase_hu.qm).
void installHungarian(QApplication& app);

} // namespace ui
