#pragma once
// How field values look in the windows, in one place: numbers with the decimal comma and no
// grouping ("12,5", "1270"), Null and the empty value as "", dates in the Hungarian short format
// ("2024. 03. 15."), yes/no as a tick in grids and "Igen"/"Nem" in text. The reverse reads what a
// person typed into a box back into a value of the field's type.
// Also the units of the window designs: twips and the original's &HBBGGRR colours.

#include "Value.h"

#include <QColor>
#include <QString>

class QApplication;
class QWidget;

namespace engine {
struct FieldDef;
enum class FieldType;
}

namespace ui {

// Text of a value as a box, label or grid cell shows it.
QString displayText(const engine::Value& v);
// A number as the windows write it into a box: up to 15 significant digits, decimal comma.
QString numberText(double d);
// A date (and time, when it has one) in the Hungarian short format.
QString dateText(const QDateTime& dt);

// Reads the text of a box into a value for a field of type t. A text that is empty gives Null
// for every type but text (text keeps ""). False when the text cannot be read as that type.
bool parseForField(const QString& text, engine::FieldType t, engine::Value& out);
// Numbers as a person types them: decimal comma (a point is taken too), blanks and the
// no-break space of grouping ignored.
bool parseNumber(const QString& text, double& out);
// "2024. 03. 15.", "2024.03.15", "2024-03-15", optionally followed by a time.
bool parseDate(const QString& text, QDateTime& out);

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
