// How values look in the windows and how typed texts are read back.
#include "Database.h"
#include "Format.h"

#include <gtest/gtest.h>

using namespace ui;
using engine::FieldType;
using engine::Value;

// Null and default values both show as empty text. Doubles use a decimal comma with no thousands
// grouping and no trailing zeros, so 1270.0 shows as "1270". The sum 0.1 + 0.2 must show as "0,3",
// not with its binary rounding error. A true value shows as "Igen", and dates take the "yyyy. MM.
// dd." form.
TEST(Format, ValuesShowInTheHungarianWay)
{
    struct Case {
        Value value;
        QString shown;
    };
    const Case cases[] = {
        {Value::null(), ""},
        {Value(), ""},
        {Value(12.5), "12,5"},
        {Value(1270.0), "1270"},
        {Value(-0.25), "-0,25"},
        {Value(0.1 + 0.2), "0,3"},
        {Value(1234567.891), "1234567,891"},
        {Value(std::int64_t(42)), "42"},
        {Value(true), "Igen"},
        {Value(QString::fromUtf8("Őrölt kávé")), QString::fromUtf8("Őrölt kávé")},
        {Value(QDate(2024, 3, 15)), "2024. 03. 15."},
        {Value(QDateTime(QDate(2024, 3, 15), QTime(10, 30, 5))), "2024. 03. 15. 10:30:05"},
        {Value::time(QTime(8, 5, 0)), "08:05:00"},
    };
    // The value's debug string names the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(displayText(c.value), c.shown) << c.value.debugString().toStdString();
}

// Both a space and a no-break space are taken as digit grouping, and a point is refused. An empty
// text is null for a Double but an empty string for Text. A date with or without a time is read
// for a DateTime, and 30 February is refused.
TEST(Format, TypedTextsAreReadAsTheFieldsType)
{
    struct Case {
        QString text;
        FieldType type;
        bool ok;
        Value value;
    };
    const Case cases[] = {
        {"12,5", FieldType::Double, true, Value(12.5)},
        {"1 250,50", FieldType::Currency, true, Value(1250.5)},
        {QString::fromUtf8("1\u00a0250,5"), FieldType::Double, true, Value(1250.5)},
        {"12.5", FieldType::Double, false, {}},   // the point is no decimal separator
        {"", FieldType::Double, true, Value::null()},
        {"abc", FieldType::Double, false, {}},
        {"7", FieldType::Long, true, Value(std::int64_t(7))},
        {"", FieldType::Text, true, Value(QString())},
        {"2024. 03. 15.", FieldType::DateTime, true, Value(QDate(2024, 3, 15))},
        {"2024-03-15 10:30", FieldType::DateTime, true, Value(QDateTime(QDate(2024, 3, 15), QTime(10, 30)))},
        {"2024. 02. 30.", FieldType::DateTime, false, {}},
        {"Igen", FieldType::YesNo, true, Value(true)},
        {"n", FieldType::YesNo, true, Value(false)},
    };
    for (const Case& c : cases) {
        Value v;
        EXPECT_EQ(parseForField(c.text, c.type, v), c.ok) << c.text.toStdString();
        // The value is compared only when the text was accepted.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text.toStdString() << " gave " << v.debugString().toStdString();
        }
    }
}

// 1440 twips give 96 pixels, 15 twips each, so 285 gives 19. vbColor reads the number as
// 0x00BBGGRR, so 0x0080C0FF gives red 0xFF, green 0xC0 and blue 0x80. The focus colour equals
// vbColor(0xFFFF80).
TEST(Format, TwipsAndColoursOfTheDesigns)
{
    EXPECT_EQ(tw(1440), 96);
    EXPECT_EQ(tw(285), 19);
    EXPECT_EQ(vbColor(0xFFFF80), QColor(128, 255, 255));
    EXPECT_EQ(vbColor(0x0080C0FF), QColor(255, 192, 128));
    EXPECT_EQ(focusColour(), QColor(128, 255, 255));
}
