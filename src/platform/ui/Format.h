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
