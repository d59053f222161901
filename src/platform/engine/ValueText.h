#pragma once
// The program's one conversion between values and the texts a person reads and types, in the
// Hungarian regional format. The windows show field values through it, bound boxes read what
// was typed through it, the shared module's Null readers convert with it, and the engine uses
// it when a value is written into a field of another type.
//
// Numbers: decimal comma, no digit grouping, up to 15 significant digits ("12,5", "1270,5").
// Typed numbers: the decimal comma; blanks and no-break spaces between digit groups are
// ignored ("1 270,5"); a point is no decimal separator ("12.5" is no number).
// Dates: "2024. 03. 15.", with " 10:30:05" when the value has a time of day; a time alone is
// "10:30:05". Typed dates: year, month and day separated by points, dashes or slashes, an
// optional time "H:mm" or "H:mm:ss"; or a time alone.
// Yes/no: shown "Igen"/"Nem"; converted to text (a Null reader, a text field) "Igaz"/"Hamis";
// read from "igen", "igaz", "i", "true", "-1", "1" and "nem", "hamis", "n", "false", "0".

#include "Value.h"

#include <QString>
#include <optional>

namespace engine {
enum class FieldType;
}

namespace engine::text {

// The significant digits the windows show a number with, and the decimals of a figure that has
// too many for them: a figure that rounds to 0 at those decimals is shown as 0.
inline constexpr int ShownDigits = 15;

// A number as the windows write it.
QString numberText(double d);
// A date, a date with its time of day, or a time alone.
QString dateText(const QDateTime& dt);
QString dateText(const QDate& d);
// A value as a box, label or grid cell shows it; Null and the empty value show as "".
QString displayText(const Value& v);
// A value converted to text as a program converts it: as shown, but yes/no is "Igaz"/"Hamis".
QString convertedText(const Value& v);

// Typed texts read back. False (out unchanged) when the text is not one of the forms above.
bool parseNumber(const QString& text, double& out);
bool parseDate(const QString& text, QDateTime& out);
std::optional<bool> parseYesNo(const QString& text);
// The text of a box read as a value of a field of type t: an empty text gives Null for every
// type but text (a text field keeps ""). False when the text is no value of that type.
bool parseForField(const QString& text, FieldType t, Value& out);

} // namespace engine::text
