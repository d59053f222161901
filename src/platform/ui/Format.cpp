#include "Format.h"

#include "Database.h"

#include <QApplication>
#include <algorithm>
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

// A bound as the messages write it: whole, its digits grouped by threes.
QString hatarSzoveg(double d)
{
    return QLocale(QLocale::Hungarian, QLocale::Hungary).toString(qlonglong(d)).replace(QChar(0x00A0), QLatin1Char(' '));
}

// A number as numberText writes it, taken apart into its sign and its digits with the place of
// the decimal comma, so that two such figures add up without any rounding.
struct Tizedes {
    bool negativ = false;
    QString jegyek;   // every digit, the integer part first
    qsizetype tizedesek = 0;
};

Tizedes tizedes(const QString& shown)
{
    Tizedes t;
    QString s = shown;
    t.negativ = s.startsWith(QLatin1Char('-'));
    if (t.negativ)
        s.remove(0, 1);
    const qsizetype vesszo = s.indexOf(QLatin1Char(','));
    t.tizedesek = vesszo < 0 ? 0 : s.size() - vesszo - 1;
    t.jegyek = s.remove(QLatin1Char(','));
    return t;
}

// The digits of two figures of the same decimals, the larger one first, added or subtracted.
QString jegyekOsszege(const QString& a, const QString& b, bool kivonas)
{
    QString out(std::max(a.size(), b.size()) + 1, QLatin1Char('0'));
    int atvitel = 0;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const int x = i < a.size() ? a[a.size() - 1 - i].digitValue() : 0;
        const int y = i < b.size() ? b[b.size() - 1 - i].digitValue() : 0;
        int j = kivonas ? x - y - atvitel : x + y + atvitel;
        atvitel = kivonas ? (j < 0 ? 1 : 0) : j / 10;
        j = kivonas ? (j + 10) % 10 : j % 10;
        out[out.size() - 1 - i] = QChar(u'0' + j);
    }
    return out;
}

// The sign, digits and decimals written back as numberText writes a figure: no leading or
// trailing zero that says nothing, and no sign on 0.
QString tizedesSzoveg(const Tizedes& t)
{
    QString egesz = t.jegyek.left(t.jegyek.size() - t.tizedesek);
    QString tort = t.jegyek.right(t.tizedesek);
    while (egesz.size() > 1 && egesz.front() == QLatin1Char('0'))
        egesz.remove(0, 1);
    if (egesz.isEmpty())
        egesz = QStringLiteral("0");
    while (!tort.isEmpty() && tort.back() == QLatin1Char('0'))
        tort.chop(1);
    const QString s = tort.isEmpty() ? egesz : egesz + QLatin1Char(',') + tort;
    return t.negativ && s != QLatin1String("0") ? QLatin1Char('-') + s : s;
}

// The exact sum of two figures as numberText writes them, written the same way.
QString kiirtOsszeg(const QString& a, const QString& b)
{
    Tizedes x = tizedes(a), y = tizedes(b);
    const qsizetype tizedesek = std::max(x.tizedesek, y.tizedesek);
    for (Tizedes* t : {&x, &y}) {
        t->jegyek += QString(tizedesek - t->tizedesek, QLatin1Char('0'));
        t->tizedesek = tizedesek;
    }
    const qsizetype hossz = std::max(x.jegyek.size(), y.jegyek.size());
    for (Tizedes* t : {&x, &y})
        t->jegyek.prepend(QString(hossz - t->jegyek.size(), QLatin1Char('0')));
    Tizedes osszeg;
    osszeg.tizedesek = tizedesek;
    if (x.negativ == y.negativ) {
        osszeg.negativ = x.negativ;
        osszeg.jegyek = jegyekOsszege(x.jegyek, y.jegyek, false);
    } else {
        // Same length, so the larger magnitude is the one whose digits compare larger.
        const Tizedes& nagyobb = x.jegyek >= y.jegyek ? x : y;
        const Tizedes& kisebb = x.jegyek >= y.jegyek ? y : x;
        osszeg.negativ = nagyobb.negativ;
        osszeg.jegyek = jegyekOsszege(nagyobb.jegyek, kisebb.jegyek, true);
    }
    return tizedesSzoveg(osszeg);
}

// A change as the messages write it: with its sign.
QString valtozasSzoveg(double d)
{
    return d > 0 ? QLatin1Char('+') + numberText(d) : numberText(d);
}
} // namespace

bool amountHeld(double d)
{
    return std::fabs(d) <= kLegnagyobbOsszeg;
}

bool rateHeld(double d)
{
    return d == 0 || (aboveZeroAsShown(d) && d < kArfolyamHatar);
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

bool noQuantity(const QString& typed)
{
    double q = 0;
    return !parseNumber(typed, q) || !aboveZeroAsShown(q);
}

QString quantityRefusal(const QString& typed, const QString& noQuantityText, const QString& caption)
{
    if (noQuantity(typed))
        return noQuantityText;
    if (!heldExactly(typed))
        return notHeldExactlyMessage(caption);
    return {};
}

QString quantityRefusal(double q, const QString& noQuantityText, const QString& caption)
{
    // NaN is above nothing: no quantity, as a text that is no number.
    if (!aboveZeroAsShown(q))
        return noQuantityText;
    if (!amountHeld(q))
        return notHeldExactlyMessage(caption);
    return {};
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
    return last - first <= engine::text::ShownDigits;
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
                                "Legfeljebb %2 értékes jegyű, legfeljebb %3 abszolút értékű szám adható meg.")
                     .arg(caption)
                     .arg(engine::text::ShownDigits)
                     .arg(hatarSzoveg(kLegnagyobbOsszeg))
               : QStringLiteral("A(z) %1 mezőbe írt szám nem árfolyam: negatív, nullához túl közeli, túl nagy, vagy túl sok "
                                "jegyű, nem tárolható pontosan! Az árfolyam nullánál nagyobb (%2 tizedesjegyre kerekítve "
                                "sem nulla), %3-nél kisebb, legfeljebb %2 értékes jegyű szám lehet; árfolyamtáblában 0 is.")
                     .arg(caption)
                     .arg(engine::text::ShownDigits)
                     .arg(hatarSzoveg(kArfolyamHatar));
}

QString notANumberMessage(const QString& caption, const QString& typed)
{
    return QStringLiteral("A(z) %1 mezőbe írt „%2” nem szám! Számot adjon meg, a tizedesjegyeket vesszővel elválasztva "
                          "(például 12,5).")
        .arg(caption, typed);
}

bool changesExactlyAsShown(double before, double change, double after)
{
    if (!std::isfinite(before) || !std::isfinite(change) || !std::isfinite(after))
        return false;
    return kiirtOsszeg(numberText(before), numberText(change)) == tizedesSzoveg(tizedes(numberText(after)));
}

QString stockChangeRefusal(const QString& article, double before, double change, double after)
{
    const bool szamok = std::isfinite(before) && std::isfinite(change);
    return QStringLiteral("A(z) %1 cikk készlete nem változna pontosan a mennyiséggel, a készletezés nem végezhető el! "
                          "Készlet: %2, változás: %3, az új készlet %4 volna, de %5 tárolódna.")
        .arg(article, numberText(before), valtozasSzoveg(change),
             szamok ? kiirtOsszeg(numberText(before), numberText(change)) : QString(), numberText(after));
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
