/*
 * Holds the test step hook and issues numbered movement documents for the receipt and issue
 * series. The hook is a function-local static that only tests set; stepReached calls it when one
 * is set. Each Series ties one movement line table to its document table and the columns copied
 * between them. issue reads the highest stored number, marks the line with the next one and
 * inserts the document row inside one MultiFileTransaction, then commits. A line that already
 * carries a number stops the call before anything is inserted or committed.
 */
#include "DocumentBook.h"

#include "BookSteps.h"

#include <QDate>

namespace books::testing {
namespace {
// The function-local static is built on first use, so setting the hook or reaching a step never
// depends on the order in which other files' statics are initialised.
std::function<void(Step)>& hook()
{
    static std::function<void(Step)> h;
    return h;
}
} // namespace
// Passing an empty function switches the hook off again, since stepReached tests the function
// before calling it.
void setStepHook(std::function<void(Step)> h) { hook() = std::move(h); }
void stepReached(Step step)
{
    if (hook()) hook()(step);
}
} // namespace books::testing

namespace documents {

using engine::Value;

const Series& receipts()
{
    // The arguments follow the field order of Series: line table, line number column, document
    // table, line date column, the five partner columns, then the person column.
    static const Series s{QStringLiteral("BEVET"),
                          QStringLiteral("BevétBizonylatszám"),
                          QStringLiteral("BeveteliBizonylat"),
                          QStringLiteral("BevétDátum"),
                          {QStringLiteral("EladóNeve"), QStringLiteral("EladóIrszám"), QStringLiteral("EladóSzékhely"),
                           QStringLiteral("EladóCím"), QStringLiteral("EladóAdószám")},
                          QStringLiteral("Bevételezte")};
    return s;
}

const Series& issues()
{
    static const Series s{QStringLiteral("KIVET"),
                          QStringLiteral("KivétBizonylatszám"),
                          QStringLiteral("KiveteliBizonylat"),
                          QStringLiteral("KivétDátum"),
                          {QStringLiteral("VevöNeve"), QStringLiteral("VevöIrszám"), QStringLiteral("VevöSzékhely"),
                           QStringLiteral("VevöCím"), QStringLiteral("VevöAdószám")},
                          QStringLiteral("Kiadta")};
    return s;
}

// Worked example: price 1000, quantity 3 and VAT 27 give net total 3000, gross price 1000 × 1.27 =
// 1270 and gross total 1270 × 3 = 3810. The gross total comes from the gross price, not from the
// net total.
Totals totals(const Value& ar, const Value& mennyiseg, const Value& afa)
{
    // A box that held no number counts as 0 in the products.
    const double price = ar.asDouble();
    const double quantity = mennyiseg.asDouble();
    const double vat = afa.asDouble();
    Totals t;
    t.osszesenNetto = price * quantity;
    t.bruttoAr = price * ((vat + 100) / 100);
    t.bruttoOsszesen = t.bruttoAr * quantity;
    return t;
}

namespace {
// Quotes a table or column name as one identifier in the statements built below.
QString bracketed(const QString& name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}
} // namespace

qint64 issue(engine::Database& db, const Series& series, qint64 lineRowid, const Copy& copy)
{
    // The step fires before the transaction opens, so a test can run another workstation's issue
    // at this point and still expect distinct numbers.
    books::testing::stepReached(books::testing::Step::NumberingBegins);
    const Totals t = totals(copy.ar, copy.mennyiseg, copy.afa);
    const QString number = bracketed(series.lineNumberColumn);
    // The update matches only a line whose number is null or at most 0. Its row count is what
    // tells issue whether the line is still free.
    const QString markLine = QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ? AND (%2 Is Null OR %2 <= 0)")
                                 .arg(bracketed(series.lineTable), number);
    // This order must match the values pushed at 122–127, one placeholder per column. Devizanem is
    // the column that receives an empty string.
    QStringList columns{QStringLiteral("Sorszám"), QStringLiteral("Dátum"), series.lineDateColumn};
    for (const QString& p : series.partnerColumns)
        columns << p;
    columns << QStringLiteral("Megnevezés") << QStringLiteral("Árukód") << QStringLiteral("Cikkszám") << QStringLiteral("Mennyiség")
            << QStringLiteral("MennyEgység") << QStringLiteral("BeszerzésiNettóÁr") << QStringLiteral("ÖsszesenNettóÁr")
            << QStringLiteral("Devizanem") << QStringLiteral("ÁFA") << QStringLiteral("BruttóÁr") << QStringLiteral("BruttóÖsszesen")
            << series.personColumn;
    QStringList names, marks;
    for (const QString& c : columns) {
        names << bracketed(c);
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(bracketed(series.documentTable), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // BEGIN IMMEDIATE: no other workstation reads the highest number until this one is stored.
    engine::MultiFileTransaction tr({db.shared_from_this()});
    // The line's row lock keeps a window that is editing the line off it while the number goes in.
    tr.lockRow(db, series.lineTable, lineRowid);
    // Read only after the transaction and the row lock are taken, so the maximum cannot move
    // before the insert.
    const Value highest = tr.scalar(db, QStringLiteral("SELECT Max([Sorszám]) FROM %1").arg(bracketed(series.documentTable)));
    // An empty table yields null, so next is 1. A highest value of 41 gives 42. The stored value
    // passes through double before the cast.
    const qint64 next = (highest.isNullOrEmpty() ? 0 : qint64(highest.asDouble())) + 1;
    // A line that has its number already gets no second one; nothing is written.
    if (tr.execute(db, markLine, {Value(std::int64_t(next)), Value(std::int64_t(lineRowid))}) == 0)
        return 0;
    // Dátum gets today's date; the series' own date column gets the line's date as copied.
    engine::Params values{Value(std::int64_t(next)), Value(QDate::currentDate()), copy.lineDate};
    for (const QString& p : copy.partner)
        values.push_back(Value(p));
    values.insert(values.end(), {Value(copy.megnevezes), Value(copy.arukod), Value(copy.cikkszam), copy.mennyiseg,
                                 Value(copy.mennyEgyseg), copy.ar, Value(t.osszesenNetto), Value(QString()), copy.afa,
                                 Value(t.bruttoAr), Value(t.bruttoOsszesen), Value(copy.szemely)});
    // The insert and the line's mark are committed together, or neither is.
    tr.execute(db, insert, values);
    tr.commit();
    return next;
}

} // namespace documents
