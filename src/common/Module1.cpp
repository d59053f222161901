/*
 * Re-attaches the main database's master tables to files in the working folder, builds the
 * engine's date literal, checks the rights level, and converts loosely typed values to numbers,
 * dates and text. TablakCsatolasa opens vixrakt.kmx and calls TablaCsatol once per table.
 * TablaCsatol builds the link's connection text with KapcsolatSzoveg and swallows any
 * engine::DbError. JogosultsagAlatt reads the shared rights level through NullSzam.
 */
#include "Module1.h"

#include "ValueText.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

using engine::Value;
using engine::ValueKind;

namespace Module1 {

QString KapcsolatSzoveg(const QString& mappa, const QString& fajlNev)
{
    QString folder = QDir::toNativeSeparators(mappa);
    // A separator is added only when missing: "C:\raktar" becomes "C:\raktar\", while a root such
    // as "C:\" keeps its single one.
    if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
    return QStringLiteral(";DATABASE=") + folder + fajlNev;
}

void TablaCsatol(engine::Database& db, const QString& fajlNev, const QString& tablaNev)
{
    try {
        // The file as it is spelled in the folder ("Kitarol.mdb" for "kitarol.mdb").
        const QString source = engine::Database::resolvePath(QDir::current().filePath(fajlNev));
        const QFileInfo fi(source);
        // The link keeps the source table's name and replaces any existing link of that name.
        db.createLink(tablaNev, tablaNev, KapcsolatSzoveg(fi.absolutePath(), fi.fileName()), /*replace=*/true);
    } catch (const engine::DbError&) {
        // No message and nothing passed on: the windows that read through this link report it.
    }
}

void TablakCsatolasa()
{
    std::shared_ptr<engine::Database> db = engine::Database::open(QStringLiteral("vixrakt.kmx"));
    TablaCsatol(*db, QStringLiteral("betarol.mdb"), QStringLiteral("Beraktar"));
    TablaCsatol(*db, QStringLiteral("betarol.mdb"), QStringLiteral("Bettorzs"));
    TablaCsatol(*db, QStringLiteral("betarol.mdb"), QStringLiteral("Cikkszám"));
    TablaCsatol(*db, QStringLiteral("kitarol.mdb"), QStringLiteral("Címzett"));
}

QString SQLDatum(std::optional<QDate> datum)
{
    const QDate d = datum.value_or(QDate::currentDate());
    // The quoted characters are literals: month and day are zero-padded to two digits and the year
    // has four, in month/day order.
    return d.toString(QStringLiteral("'#'MM'/'dd'/'yyyy'#'"));
}

QString SQLDatum(const QDateTime& datum) { return SQLDatum(datum.date()); }

bool JogosultsagAlatt(int hatar)
{
    // Compared as a number, so "9" is below 10, although the text "9" would sort after "10".
    const Value szint = NullSzam(JogosultsagSzint);
    return szint.asDouble() < hatar;
}

Value NullSzam(const Value& v)
{
    switch (v.kind()) {
    case ValueKind::Null: return Value(0);
    case ValueKind::Empty: return Value(0.0);
    // True becomes -1, not 1.
    case ValueKind::Bool: return Value(v.asBool() ? -1.0 : 0.0);
    case ValueKind::Int:
    case ValueKind::Double: return Value(v.asDouble());
    case ValueKind::Date: {
        const QDateTime dt = v.asDateTime();
        // Whole days since dayZero plus the fraction of the day, so noon adds 43200000 / 86400000
        // = 0.5.
        return Value(double(Value::dayZero().daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0);
    }
    case ValueKind::Text: {
        double d = 0;
        // Text that cannot be read gives the empty value, not 0 as Null does.
        return engine::text::parseNumber(v.asText(), d) ? Value(d) : Value();
    }
    }
    return Value();
}

Value NullSzam(const QString& text) { return NullSzam(Value(text)); }

} // namespace Module1

namespace Funcs {

Value NullDatum(const Value& v)
{
    switch (v.kind()) {
    case ValueKind::Null: return Value(QDate::currentDate());
    case ValueKind::Date: return v;
    case ValueKind::Int:
    case ValueKind::Double: {
        const double d = v.asDouble();
        const qint64 days = qint64(std::floor(d));
        // floor keeps the time part non-negative: -1.25 gives days -2 and fraction 0.75, which is
        // 18:00 two days before dayZero. Adding 0.5 rounds to the nearest millisecond.
        const QDateTime dt(Value::dayZero().addDays(days), QTime(0, 0).addMSecs(int((d - double(days)) * 86400000.0 + 0.5)));
        return Value(dt);
    }
    case ValueKind::Text: {
        QDateTime dt;
        if (!engine::text::parseDate(v.asText(), dt)) return Value();
        // A text holding only a time parses onto dayZero and comes back as a time-only value.
        return dt.date() == Value::dayZero() ? Value::time(dt.time()) : Value(dt);
    }
    default: return Value();
    }
}

Value NullDatum(const QString& text) { return NullDatum(Value(text)); }

QString NullSzovegText(const Value& v)
{
    return engine::text::convertedText(v);
}

Value NullSzoveg(const Value& v)
{
    if (v.isEmpty()) return Value();
    return Value(NullSzovegText(v));
}

} // namespace Funcs
