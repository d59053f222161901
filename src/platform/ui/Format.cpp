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

namespace {
// The largest quantity or price in absolute value; every rate stays below the second bound.
constexpr double kLegnagyobbOsszeg = 1e12;
constexpr double kArfolyamHatar = 1e15;
} // namespace

bool amountHeld(double d)
{
    return std::fabs(d) <= kLegnagyobbOsszeg;
}

bool rateHeld(double d)
{
    return aboveZeroAsShown(d) && d < kArfolyamHatar;
}

// Decided by the text the windows show, so that "zero" means what a person sees and what a
// document prints, at whatever decimals numberText writes.
bool shownAsZero(double d)
{
    double shown = 1;
    return parseNumber(numberText(d), shown) && shown == 0;
}

bool aboveZeroAsShown(double d)
{
    return d > 0 && !shownAsZero(d);
}

bool quantityTaken(double q)
{
    return aboveZeroAsShown(q) && amountHeld(q);
}

bool heldExactly(const QString& typed, Figure figure)
{
    double value = 0;
    if (!parseNumber(typed, value)) return true;
    if (!(figure == Figure::Amount ? amountHeld(value) : rateHeld(value))) return false;
    // The digits from the first to the last that is not zero, the exponent left aside.
    QString digits = typed;
    const qsizetype e = digits.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    if (e >= 0) digits.truncate(e);
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    qsizetype first = 0, last = digits.size();
    while (first < last && digits[first] == QLatin1Char('0')) ++first;
    while (last > first && digits[last - 1] == QLatin1Char('0')) --last;
    return last - first <= 15;
}

Figure figureOfField(const QString& field)
{
    return field.compare(QStringLiteral("Árfolyam"), Qt::CaseInsensitive) == 0 ? Figure::Rate : Figure::Amount;
}

bool holdsNumber(engine::FieldType t)
{
    using engine::FieldType;
    return t != FieldType::Text && t != FieldType::Memo && t != FieldType::YesNo && t != FieldType::DateTime;
}

QString notHeldExactlyMessage(const QString& caption, Figure figure)
{
    return figure == Figure::Amount
               ? QStringLiteral("A(z) %1 mezőbe írt szám túl nagy vagy túl sok jegyű, nem tárolható pontosan! "
                                "Legfeljebb 15 értékes jegyű, legfeljebb 1 000 000 000 000 abszolút értékű szám adható meg.")
                     .arg(caption)
               : QStringLiteral("A(z) %1 mezőbe írt szám nem árfolyam: nulla, negatív, túl nagy, vagy túl sok jegyű, "
                                "nem tárolható pontosan! Az árfolyam nullánál nagyobb (15 tizedesjegyre kerekítve sem nulla), "
                                "1 000 000 000 000 000-nél kisebb, legfeljebb 15 értékes jegyű szám lehet.")
                     .arg(caption);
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
