#pragma once
// A field value as the windows see it: Null, the empty value, yes/no, numbers, texts and
// dates are kept apart, because the windows treat each differently (a Null shows as "",
// the empty value counts as 0 but is stored as Null, a yes/no prints as a tick, ...).

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <variant>

namespace engine {

enum class ValueKind { Empty, Null, Bool, Int, Double, Text, Date };

class Value {
public:
    struct NullTag {};
    Value() = default;                       // the empty value
    static Value null() { Value v; v.v_ = NullTag{}; return v; }
    Value(bool b) : v_(b) {}
    Value(int i) : v_(std::int64_t(i)) {}
    Value(std::int64_t i) : v_(i) {}
    Value(double d) : v_(d) {}
    Value(const QString& s) : v_(s) {}
    Value(const char* s) : v_(QString::fromUtf8(s)) {}
    // Dates carry no time zone: kept as UTC so that no zone rule ever shifts them.
    Value(const QDate& d) : v_(QDateTime(d, QTime(0, 0), Qt::UTC)) {}
    Value(const QDateTime& dt) : v_(QDateTime(dt.date(), dt.time(), Qt::UTC)) {}
    // A time of day is a date on the engine's day zero, as the original engine kept it.
    static Value time(const QTime& t) { return Value(QDateTime(dayZero(), t, Qt::UTC)); }
    static QDate dayZero() { return QDate(1899, 12, 30); }

    ValueKind kind() const { return ValueKind(v_.index()); }
    bool isEmpty() const { return kind() == ValueKind::Empty; }
    bool isNull() const { return kind() == ValueKind::Null; }
    bool isNullOrEmpty() const { return isEmpty() || isNull(); }
    bool isNumber() const { return kind() == ValueKind::Int || kind() == ValueKind::Double || kind() == ValueKind::Bool; }
    bool isText() const { return kind() == ValueKind::Text; }
    bool isDate() const { return kind() == ValueKind::Date; }

    // Plain accessors; conversions with the regional rules live in the shared module.
    bool asBool() const;                     // numbers: non-zero; texts "igen"/"true"/"-1"
    double asDouble() const;                 // 0 for anything that is no number
    std::int64_t asInt() const;
    QString asText() const;                  // texts as they are; numbers in C format; "" for Null/Empty
    const QString& textRef() const { return std::get<QString>(v_); }   // only for a text
    QDateTime asDateTime() const;            // invalid unless a date
    bool isTimeOnly() const { return isDate() && std::get<QDateTime>(v_).date() == dayZero(); }

    bool operator==(const Value& o) const { return v_ == o.v_; }
    bool operator!=(const Value& o) const { return !(*this == o); }

    // For diagnostics and tests: kind and content.
    QString debugString() const;

private:
    std::variant<std::monostate, NullTag, bool, std::int64_t, double, QString, QDateTime> v_;
};

inline bool operator==(const Value::NullTag&, const Value::NullTag&) { return true; }

} // namespace engine
