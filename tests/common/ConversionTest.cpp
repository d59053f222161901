// One rule for numbers, dates and yes/no as texts, wherever a text becomes a value or a value a
// text: the engine writing into a field, the windows' boxes, and the shared module's Null readers
// must agree on every case.
#include "Database.h"
#include "Module1.h"
#include "Recordset.h"
#include "ValueText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// A table with one column of each kind, in a fresh file.
std::unique_ptr<Recordset> openScratch(TempFolder& dir)
{
    // Creates the database inside the temporary folder, so every test starts from an empty table
    // with one column per field type: a 50-character text, a double, a long, a date-time and a
    // yes/no.
    auto db = Database::create(dir.file("scratch.mdb"));
    db->createTable("T", {{"Szoveg", FieldType::Text, 50}, {"Szam", FieldType::Double}, {"Egesz", FieldType::Long},
                          {"Nap", FieldType::DateTime}, {"IgenNem", FieldType::YesNo}});
    return db->openRecordset("T");
}

} // namespace

// Each typed text goes through three readers: the plain parser, the shared module's Null reader
// and the engine's write into the double column. All three must accept or refuse it alike and
// agree on the number.
TEST(Conversion, TypedNumbersAreReadAlikeEverywhere)
{
    struct Case {
        QString typed;
        bool ok;
        double number;
    };
    const Case cases[] = {
        {"12,5", true, 12.5},
        {"-3,25", true, -3.25},
        {" 7 ", true, 7},
        {",5", true, 0.5},
        {"1 270,5", true, 1270.5},                       // grouped by a blank
        {QString::fromUtf8("1\u00a0270,5"), true, 1270.5}, // grouped as the regional format shows it
        {"1e3", true, 1000},
        {"12.5", false, 0},                              // the point is no decimal separator
        {"1.270", false, 0},
        {"abc", false, 0},
        {"-", false, 0},
        {"12,5 kg", false, 0},
    };
    TempFolder dir;
    auto rs = openScratch(dir);
    for (const Case& c : cases) {
        const std::string what = c.typed.toStdString();
        double d = 0;
        // parseNumber reports success through its return value and writes the number into d; for a
        // refused text d is not checked.
        EXPECT_EQ(text::parseNumber(c.typed, d), c.ok) << what;
        const Value null = Module1::NullSzam(c.typed);
        // A fresh row per case, always discarded by cancelUpdate below, so nothing is ever saved
        // and each case starts from an unsaved row.
        rs->addNew();
        if (c.ok) {
            EXPECT_DOUBLE_EQ(d, c.number) << what;
            EXPECT_DOUBLE_EQ(null.asDouble(), c.number) << what;
            rs->setValue("Szam", c.typed);
            EXPECT_DOUBLE_EQ(rs->value("Szam").asDouble(), c.number) << what;
        } else {
            // A refused text yields the empty value rather than 0, so a caller can tell "abc"
            // apart from "0".
            EXPECT_TRUE(null.isEmpty()) << what;
            // The engine throws DbError rather than storing anything for the refused text.
            EXPECT_THROW(rs->setValue("Szam", c.typed), DbError) << what;
        }
        rs->cancelUpdate();
    }
}

// The same value is turned into text three ways: by the display routine, by the Null text reader
// and by a write into the text column. Only yes/no differs between what is shown and what is
// stored, as the Igen/Igaz pair shows.
TEST(Conversion, ValuesBecomeTheSameTextShownOrStored)
{
    struct Case {
        Value value;
        QString shown;    // a box or grid cell
        QString stored;   // written into a text field, and the Null reader's text
    };
    // 0.1 + 0.2 must print as "0,3" without its trailing binary digits (0,30000000000000004), and
    // 1e20 must print in full digits with no exponent.
    const Case cases[] = {
        {Value(1270.5), "1270,5", "1270,5"},    // never digit-grouped
        {Value(1234567.891), "1234567,891", "1234567,891"},
        {Value(-0.25), "-0,25", "-0,25"},
        {Value(0.1 + 0.2), "0,3", "0,3"},
        {Value(1e20), "100000000000000000000", "100000000000000000000"},
        {Value(std::int64_t(42)), "42", "42"},
        {Value(true), "Igen", "Igaz"},
        {Value(false), "Nem", "Hamis"},
        {Value(QDate(2024, 3, 15)), "2024. 03. 15.", "2024. 03. 15."},
        {Value(QDateTime(QDate(2024, 3, 15), QTime(10, 30, 5))), "2024. 03. 15. 10:30:05", "2024. 03. 15. 10:30:05"},
        {Value::time(QTime(8, 5, 0)), "08:05:00", "08:05:00"},
    };
    TempFolder dir;
    auto rs = openScratch(dir);
    for (const Case& c : cases) {
        const std::string what = c.value.debugString().toStdString();
        EXPECT_EQ(text::displayText(c.value), c.shown) << what;
        EXPECT_EQ(Funcs::NullSzovegText(c.value), c.stored) << what;
        rs->addNew();
        rs->setValue("Szoveg", c.value);
        // Unlike the other tests the row is saved, so rows pile up across cases; it is read back
        // from the last row, where the test expects the newest one to be.
        rs->update();
        rs->moveLast();
        EXPECT_EQ(rs->value("Szoveg").asText(), c.stored) << what;
    }
}

// Texts typed for date, yes/no and long fields must be read alike by the field parser, by the
// engine's write and, for dates, by the Null date reader.
TEST(Conversion, TypedDatesAndYesNoAreReadAlikeEverywhere)
{
    struct Case {
        QString typed;
        FieldType type;
        Value value;   // the empty value: refused
    };
    const Case cases[] = {
        {"2024. 03. 15.", FieldType::DateTime, Value(QDate(2024, 3, 15))},
        {"2024.3.5", FieldType::DateTime, Value(QDate(2024, 3, 5))},
        {"2024-03-15 10:30", FieldType::DateTime, Value(QDateTime(QDate(2024, 3, 15), QTime(10, 30)))},
        {"8:05", FieldType::DateTime, Value::time(QTime(8, 5))},
        {"2024. 02. 30.", FieldType::DateTime, Value()},
        {"nem dátum", FieldType::DateTime, Value()},
        {"Igen", FieldType::YesNo, Value(true)},
        {"i", FieldType::YesNo, Value(true)},
        {"Hamis", FieldType::YesNo, Value(false)},
        {"0", FieldType::YesNo, Value(false)},
        {"talán", FieldType::YesNo, Value()},
        {"7", FieldType::Long, Value(std::int64_t(7))},
        {"2,5", FieldType::Long, Value(std::int64_t(3))},
    };
    TempFolder dir;
    auto rs = openScratch(dir);
    for (const Case& c : cases) {
        const std::string what = c.typed.toStdString();
        // Picks the column from the case's type: Nap for dates, IgenNem for yes/no, and Egesz for
        // everything else.
        const QString field = c.type == FieldType::DateTime ? "Nap" : c.type == FieldType::YesNo ? "IgenNem" : "Egesz";
        Value parsed;
        // parseForField must succeed exactly when the case expects a value; an impossible day such
        // as February 30 must fail like plain words do.
        EXPECT_EQ(text::parseForField(c.typed, c.type, parsed), !c.value.isEmpty()) << what;
        rs->addNew();
        if (c.value.isEmpty()) {
            EXPECT_THROW(rs->setValue(field, c.typed), DbError) << what;
            if (c.type == FieldType::DateTime) EXPECT_TRUE(Funcs::NullDatum(c.typed).isEmpty()) << what;
        } else {
            // "2,5" written into the long column gives 3, so a half rounds up here rather than to
            // the even 2.
            EXPECT_EQ(parsed, c.value) << what;
            rs->setValue(field, c.typed);
            EXPECT_EQ(rs->value(field), c.value) << what;
            if (c.type == FieldType::DateTime) EXPECT_EQ(Funcs::NullDatum(c.typed), c.value) << what;
        }
        rs->cancelUpdate();
    }
}
