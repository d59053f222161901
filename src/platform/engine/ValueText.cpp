/*
 * Formats Values for display, with a comma as the decimal sign and Hungarian short dates, and
 * parses typed text back into a Value for a field type. parseForField picks the parser by the
 * field's type. Texts and memos are kept exactly as typed, and a blank entry in any other type
 * becomes Null. Yes/no, date and number entries go through parseYesNo, parseDate and parseNumber,
 * which return false instead of guessing.
 */
#include "ValueText.h"

#include "Database.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace engine::text {

QString numberText(double d)
{
    // NaN and infinities show as nothing.
    if (std::isnan(d) || std::isinf(d)) return {};
    QString s = QString::number(d, 'g', ShownDigits);
    // Where the 'g' form would use an exponent, the fixed form is used with trailing zeros and a
    // bare point stripped, so 1e20 shows in full. A value below the fixed form's last digit comes
    // out as 0.
    if (s.contains(QLatin1Char('e'))) s = QString::number(d, 'f', ShownDigits).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString dateText(const QDate& d)
{
    if (!d.isValid()) return {};
    // The Hungarian short format is used whatever the system locale is.
    return QLocale(QLocale::Hungarian, QLocale::Hungary).toString(d, QLocale::ShortFormat);
}

QString dateText(const QDateTime& dt)
{
    if (!dt.isValid()) return {};
    const QString time = dt.time().toString(QStringLiteral("HH:mm:ss"));
    if (dt.date() == Value::dayZero()) return time;
    if (dt.time() == QTime(0, 0)) return dateText(dt.date());
    return dateText(dt.date()) + QLatin1Char(' ') + time;
}

QString displayText(const Value& v)
{
    switch (v.kind()) {
    case ValueKind::Empty:
    case ValueKind::Null: return {};
    // Yes/no shows as Igen/Nem here but as Igaz/Hamis in convertedText; parseYesNo reads both
    // pairs back.
    case ValueKind::Bool: return v.asBool() ? QStringLiteral("Igen") : QStringLiteral("Nem");
    case ValueKind::Int: return QString::number(v.asInt());
    case ValueKind::Double: return numberText(v.asDouble());
    case ValueKind::Text: return v.asText();
    case ValueKind::Date: return dateText(v.asDateTime());
    }
    return {};
}

QString convertedText(const Value& v)
{
    if (v.kind() == ValueKind::Bool) return v.asBool() ? QStringLiteral("Igaz") : QStringLiteral("Hamis");
    return displayText(v);
}

bool parseNumber(const QString& text, double& out)
{
    // Allows a sign, digits with a comma decimal (one side of the comma may be empty, not both)
    // and an exponent. A point is no decimal sign, so "1.5" fails.
    static const QRegularExpression re(QStringLiteral("^[+-]?(?:\\d+(?:,\\d*)?|,\\d+)(?:[eE][+-]?\\d+)?$"));
    QString t = text.trimmed();
    // Plain, no-break and narrow no-break spaces are dropped first, so the grouped "1 234,5" reads
    // as 1234.5.
    t.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    if (!re.match(t).hasMatch()) return false;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    // An exponent too large, such as 1e400, is refused rather than stored as infinity.
    if (!ok || std::isinf(d)) return false;
    out = d;
    return true;
}

bool parseDate(const QString& text, QDateTime& out)
{
    // The year comes first, then month and day, separated by '.', '-' or '/', with an optional
    // trailing dot and an optional hours:minutes[:seconds].
    static const QRegularExpression dateRe(QStringLiteral(
        "^\\s*(\\d{4})\\s*[.\\-/]\\s*(\\d{1,2})\\s*[.\\-/]\\s*(\\d{1,2})\\s*\\.?\\s*(?:(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    static const QRegularExpression timeRe(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*$"));
    auto timeOf = [](const QRegularExpressionMatch& m, int first, QTime& t) {
        // A missing time leaves t at midnight. A time out of range, such as 25:00, fails the whole
        // parse.
        if (m.capturedLength(first) == 0) return true;
        t = QTime(m.captured(first).toInt(), m.captured(first + 1).toInt(),
                  m.capturedLength(first + 2) > 0 ? m.captured(first + 2).toInt() : 0);
        return t.isValid();
    };
    QTime t(0, 0);
    const auto m = dateRe.match(text);
    if (m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!d.isValid() || !timeOf(m, 4, t)) return false;
        out = QDateTime(d, t);
        return true;
    }
    const auto tm = timeRe.match(text);
    if (!tm.hasMatch() || !timeOf(tm, 1, t)) return false;
    // A time alone lands on day zero, which parseForField turns into a time-only Value.
    out = QDateTime(Value::dayZero(), t);
    return true;
}

std::optional<bool> parseYesNo(const QString& text)
{
    const QString s = text.trimmed().toLower();
    for (const char* yes : {"igen", "igaz", "i", "true", "-1", "1"})
        if (s == QLatin1String(yes)) return true;
    for (const char* no : {"nem", "hamis", "n", "false", "0"})
        if (s == QLatin1String(no)) return false;
    return std::nullopt;
}

bool parseForField(const QString& text, FieldType t, Value& out)
{
    if (t == FieldType::Text || t == FieldType::Memo) {
        out = Value(text);
        return true;
    }
    if (text.trimmed().isEmpty()) {
        out = Value::null();
        return true;
    }
    switch (t) {
    case FieldType::YesNo: {
        const std::optional<bool> b = parseYesNo(text);
        if (!b) return false;
        out = Value(*b);
        return true;
    }
    case FieldType::DateTime: {
        QDateTime dt;
        if (!parseDate(text, dt)) return false;
        out = dt.date() == Value::dayZero() ? Value::time(dt.time()) : Value(dt);
        return true;
    }
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
    case FieldType::Counter: {
        double d = 0;
        if (!parseNumber(text, d)) return false;
        // Whole-number types round half away from zero, so "2,5" stores 3.
        out = Value(std::int64_t(std::llround(d)));
        return true;
    }
    default: {
        double d = 0;
        if (!parseNumber(text, d)) return false;
        out = Value(d);
        return true;
    }
    }
}

} // namespace engine::text
