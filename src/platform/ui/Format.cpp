#include "Format.h"

#include "Database.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>
#include <QWidget>
#include <cmath>

namespace ui {

QString numberText(double d)
{
    if (std::isnan(d) || std::isinf(d))
        return {};
    QString s = QString::number(d, 'g', 15);
    if (s.contains(QLatin1Char('e')))
        s = QString::number(d, 'f', 15).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString dateText(const QDateTime& dt)
{
    if (!dt.isValid())
        return {};
    const QLocale hu(QLocale::Hungarian, QLocale::Hungary);
    if (dt.date() == engine::Value::dayZero())
        return dt.time().toString(QStringLiteral("HH:mm:ss"));
    const QString date = hu.toString(dt.date(), QLocale::ShortFormat);
    if (dt.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
}

QString displayText(const engine::Value& v)
{
    switch (v.kind()) {
    case engine::ValueKind::Empty:
    case engine::ValueKind::Null: return {};
    case engine::ValueKind::Bool: return v.asBool() ? QStringLiteral("Igen") : QStringLiteral("Nem");
    case engine::ValueKind::Int: return QString::number(v.asInt());
    case engine::ValueKind::Double: return numberText(v.asDouble());
    case engine::ValueKind::Text: return v.asText();
    case engine::ValueKind::Date: return dateText(v.asDateTime());
    }
    return {};
}

bool parseNumber(const QString& text, double& out)
{
    QString t = text.trimmed();
    t.remove(QChar(0x00A0)).remove(QChar(0x202F)).remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (ok)
        out = d;
    return ok;
}

bool parseDate(const QString& text, QDateTime& out)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{4})\\s*[.\\-/]\\s*(\\d{1,2})\\s*[.\\-/]\\s*(\\d{1,2})\\s*\\.?\\s*(?:(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return false;
    QTime t(0, 0);
    if (m.capturedLength(4) > 0) {
        t = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0);
        if (!t.isValid())
            return false;
    }
    out = QDateTime(d, t);
    return true;
}

bool parseForField(const QString& text, engine::FieldType t, engine::Value& out)
{
    using engine::FieldType;
    if (t == FieldType::Text || t == FieldType::Memo) {
        out = engine::Value(text);
        return true;
    }
    if (text.trimmed().isEmpty()) {
        out = engine::Value::null();
        return true;
    }
    switch (t) {
    case FieldType::YesNo: {
        const QString s = text.trimmed().toLower();
        if (s == QLatin1String("igen") || s == QLatin1String("igaz") || s == QLatin1String("i") || s == QLatin1String("true")
            || s == QLatin1String("-1") || s == QLatin1String("1")) {
            out = engine::Value(true);
            return true;
        }
        if (s == QLatin1String("nem") || s == QLatin1String("hamis") || s == QLatin1String("n") || s == QLatin1String("false")
            || s == QLatin1String("0")) {
            out = engine::Value(false);
            return true;
        }
        return false;
    }
    case FieldType::DateTime: {
        QDateTime dt;
        if (!parseDate(text, dt))
            return false;
        out = engine::Value(dt);
        return true;
    }
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
    case FieldType::Counter: {
        double d = 0;
        if (!parseNumber(text, d))
            return false;
        out = engine::Value(std::int64_t(std::llround(d)));
        return true;
    }
    default: {
        double d = 0;
        if (!parseNumber(text, d))
            return false;
        out = engine::Value(d);
        return true;
    }
    }
}

int tw(int twips)
{
    return int(std::lround(twips / 15.0));
}

void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(tw(left), tw(top), tw(width), tw(height));
}

QColor vbColor(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QColor focusColour()
{
    return vbColor(0xFFFF80);
}

void setBackColor(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Button, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void setForeColor(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

void installHungarian(QApplication& app)
{
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Hungarian), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
    else
        delete translator;
}

} // namespace ui
