#include "Module1.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

using engine::Value;
using engine::ValueKind;

namespace Module1 {

QString KapcsolatSzoveg(const QString& mappa, const QString& fajlNev)
{
    QString folder = QDir::toNativeSeparators(mappa);
    if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
    return QStringLiteral(";DATABASE=") + folder + fajlNev;
}

void TablaCsatol(engine::Database& db, const QString& fajlNev, const QString& tablaNev)
{
    try {
        // The file as it is spelled in the folder ("Kitarol.mdb" for "kitarol.mdb").
        const QString source = engine::Database::resolvePath(QDir::current().filePath(fajlNev));
        const QFileInfo fi(source);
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
    return d.toString(QStringLiteral("'#'MM'/'dd'/'yyyy'#'"));
}

QString SQLDatum(const QDateTime& datum) { return SQLDatum(datum.date()); }

bool JogosultsagAlatt(int hatar)
{
    const Value szint = NullSzam(JogosultsagSzint);
    return szint.asDouble() < hatar;
}

namespace {
// The regional number format: decimal comma, and the C format as the engine's texts give it.
std::optional<double> readNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    QLocale loc;
    double d = loc.toDouble(t, &ok);
    if (ok) return d;
    // Group separators typed as plain blanks ("1 250,5").
    QString compact = t;
    compact.remove(u' ');
    compact.remove(QChar(0x00A0));
    d = loc.toDouble(compact, &ok);
    if (ok) return d;
    return std::nullopt;
}
} // namespace

Value NullSzam(const Value& v)
{
    switch (v.kind()) {
    case ValueKind::Null: return Value(0);
    case ValueKind::Empty: return Value(0.0);
    case ValueKind::Bool: return Value(v.asBool() ? -1.0 : 0.0);
    case ValueKind::Int:
    case ValueKind::Double: return Value(v.asDouble());
    case ValueKind::Date: {
        const QDateTime dt = v.asDateTime();
        return Value(double(Value::dayZero().daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0);
    }
    case ValueKind::Text: {
        const auto d = readNumber(v.asText());
        return d ? Value(*d) : Value();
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
        const QDateTime dt(Value::dayZero().addDays(days), QTime(0, 0).addMSecs(int((d - double(days)) * 86400000.0 + 0.5)));
        return Value(dt);
    }
    case ValueKind::Text: {
        const QString t = v.asText().trimmed();
        const QLocale loc;
        for (const QString& f : {loc.dateFormat(QLocale::ShortFormat), QStringLiteral("yyyy.MM.dd."), QStringLiteral("yyyy.MM.dd"),
                                 QStringLiteral("yyyy. MM. dd."), QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy.M.d.")}) {
            const QDate d = QDate::fromString(t, f);
            if (d.isValid()) return Value(d);
        }
        const QDateTime dt = loc.toDateTime(t, QLocale::ShortFormat);
        if (dt.isValid()) return Value(dt);
        return Value();
    }
    default: return Value();
    }
}

Value NullDatum(const QString& text) { return NullDatum(Value(text)); }

QString NullSzovegText(const Value& v)
{
    const QLocale loc;
    switch (v.kind()) {
    case ValueKind::Null:
    case ValueKind::Empty: return QString();
    case ValueKind::Text: return v.asText();
    case ValueKind::Bool: return v.asBool() ? QStringLiteral("Igaz") : QStringLiteral("Hamis");
    case ValueKind::Int: return QString::number(v.asInt());
    case ValueKind::Double: {
        // As the regional settings write a number: decimal comma, no grouping.
        QString s = QString::number(v.asDouble(), 'g', 15);
        if (s.contains(u'e')) s = QString::number(v.asDouble(), 'f', 10).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
        return s.replace(u'.', u',');
    }
    case ValueKind::Date: {
        const QDateTime dt = v.asDateTime();
        if (v.isTimeOnly()) return dt.time().toString(QStringLiteral("H:mm:ss"));
        const QString day = loc.toString(dt.date(), QLocale::ShortFormat);
        if (dt.time() == QTime(0, 0)) return day;
        return day + QLatin1Char(' ') + dt.time().toString(QStringLiteral("H:mm:ss"));
    }
    }
    return QString();
}

Value NullSzoveg(const Value& v)
{
    if (v.isEmpty()) return Value();
    return Value(NullSzovegText(v));
}

} // namespace Funcs
