/*
 * Converts a Value of any kind to a bool, number, text or date by switching on kind(). asInt falls
 * back on asDouble and debugString on asText, so a change to either conversion also shows in them.
 */
#include "Value.h"

namespace engine {

bool Value::asBool() const
{
    switch (kind()) {
    case ValueKind::Bool: return std::get<bool>(v_);
    case ValueKind::Int: return std::get<std::int64_t>(v_) != 0;
    case ValueKind::Double: return std::get<double>(v_) != 0.0;
    case ValueKind::Text: {
        const QString t = std::get<QString>(v_).trimmed().toLower();
        // Texts are trimmed and lowered first, so " True " is true. Any other text, "0" included,
        // is false.
        return t == QLatin1String("igen") || t == QLatin1String("true") || t == QLatin1String("-1") ||
               t == QLatin1String("1") || t == QLatin1String("i");
    }
    default: return false;
    }
}

double Value::asDouble() const
{
    switch (kind()) {
    // True becomes -1, the same value asText prints for a yes/no.
    case ValueKind::Bool: return std::get<bool>(v_) ? -1.0 : 0.0;
    case ValueKind::Int: return double(std::get<std::int64_t>(v_));
    case ValueKind::Double: return std::get<double>(v_);
    case ValueKind::Text: {
        bool ok = false;
        const double d = std::get<QString>(v_).trimmed().toDouble(&ok);
        // A text that is no number, such as "abc", gives 0 rather than failing.
        return ok ? d : 0.0;
    }
    default: return 0.0;
    }
}

std::int64_t Value::asInt() const
{
    switch (kind()) {
    case ValueKind::Int: return std::get<std::int64_t>(v_);
    case ValueKind::Bool: return std::get<bool>(v_) ? -1 : 0;
    default: {
        const double d = asDouble();
        // Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3. The empty value, Null and
        // dates reach here through asDouble and give 0.
        return std::int64_t(d < 0 ? d - 0.5 : d + 0.5);
    }
    }
}

QString Value::asText() const
{
    switch (kind()) {
    case ValueKind::Text: return std::get<QString>(v_);
    case ValueKind::Int: return QString::number(std::get<std::int64_t>(v_));
    case ValueKind::Double: return QString::number(std::get<double>(v_), 'g', 15);
    case ValueKind::Bool: return std::get<bool>(v_) ? QStringLiteral("-1") : QStringLiteral("0");
    case ValueKind::Date: {
        const QDateTime& dt = std::get<QDateTime>(v_);
        // A date on day zero is a time of day and prints without its date. A midnight on any other
        // day prints as the date alone.
        if (dt.date() == dayZero()) return dt.time().toString(QStringLiteral("HH:mm:ss"));
        if (dt.time() == QTime(0, 0)) return dt.date().toString(Qt::ISODate);
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default: return QString();
    }
}

QDateTime Value::asDateTime() const
{
    return isDate() ? std::get<QDateTime>(v_) : QDateTime();
}

QString Value::debugString() const
{
    switch (kind()) {
    case ValueKind::Empty: return QStringLiteral("<Empty>");
    case ValueKind::Null: return QStringLiteral("<Null>");
    case ValueKind::Bool: return std::get<bool>(v_) ? QStringLiteral("True") : QStringLiteral("False");
    case ValueKind::Text: return QLatin1Char('"') + std::get<QString>(v_) + QLatin1Char('"');
    case ValueKind::Date: return QLatin1Char('#') + asText() + QLatin1Char('#');
    default: return asText();
    }
}

} // namespace engine
