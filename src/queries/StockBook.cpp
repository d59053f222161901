/*
 * Builds one SQL statement per figure so that the engine does the summing and counting, and each
 * result arrives in a single row instead of being walked line by line. nulla wraps a field so that
 * a Null acts as 0 inside products and sums. szam turns a Null or empty result, such as a Sum over
 * no lines, into 0. napok and mezoEgyenlo return a condition with ? placeholders and its bound
 * values, which mozgas splices into its WHERE clause. nyereseg and mennyisegForgalom each combine
 * two mozgas results, one over KIVET and one over BEVET.
 */
#include "StockBook.h"

#include "Recordset.h"

namespace queries {

using engine::Database;
using engine::Value;

namespace {

// The field name is used twice: nulla("NETTO") gives IIf(IsNull([NETTO]), 0, [NETTO]).
QString nulla(const QString& mezo) { return QStringLiteral("IIf(IsNull([%1]), 0, [%1])").arg(mezo); }

double szam(const Value& v) { return v.isNullOrEmpty() ? 0 : v.asDouble(); }

} // namespace

Szures napok(const QString& datumMezo, const QDate& tol, const QDate& ig)
{
    // Before the day after the last: a time of day on the last day still counts.
    return {QStringLiteral("[%1] >= ? AND [%1] < ?").arg(datumMezo), {Value(tol), Value(ig.addDays(1))}};
}

Szures mezoEgyenlo(const QString& mezo, const QString& ertek)
{
    return {QStringLiteral("[%1] = ?").arg(mezo), {Value(ertek)}};
}

qint64 nullasKeszletSzama(Database& betarol)
{
    return betarol.scalar(QStringLiteral("SELECT Count(*) FROM [Cikkszám] WHERE [MENNYISEG] <= 0")).asInt();
}

Mozgas mozgas(Database& vixrakt, const QString& tabla, const Szures& szures)
{
    const QString m = nulla(QStringLiteral("MENNYISEG"));
    // Only szures.ertekek are bound as parameters; the table name and the condition become part of
    // the statement text itself.
    auto rs = vixrakt.openRecordset(QStringLiteral("SELECT Sum(%1 * %2), Sum(%3 * %2), Sum(%2), Count(*) FROM [%4] WHERE %5")
                                        .arg(nulla(QStringLiteral("NETTO")), m, nulla(QStringLiteral("BESZERZAR")), tabla,
                                             szures.feltetel),
                                    szures.ertekek, engine::OpenMode::Snapshot);
    Mozgas e;
    // An aggregate without GROUP BY returns one row even over no lines; if no row comes, every sum
    // stays at 0.
    if (rs->eof())
        return e;
    e.netto = szam(rs->value(0));
    e.beszerzes = szam(rs->value(1));
    e.mennyiseg = szam(rs->value(2));
    e.sorok = rs->value(3).asInt();
    return e;
}

Keszlet megnevezesKeszlete(Database& betarol, const QString& megnevezes)
{
    // The engine finds the description without regard to letter case; the window's own
    // comparison is exact, so each article it finds is judged here once more.
    const QString m = nulla(QStringLiteral("MENNYISEG"));
    auto rs = betarol.openRecordset(QStringLiteral("SELECT [megnevezés], %1, %2 * %1, %3 * %1 FROM [Cikkszám] "
                                                   "WHERE [megnevezés] = ?")
                                        .arg(m, nulla(QStringLiteral("NETTO")), nulla(QStringLiteral("BESZNETTO"))),
                                    {Value(megnevezes)}, engine::OpenMode::Snapshot);
    Keszlet k;
    for (; !rs->eof(); rs->moveNext()) {
        // A Null or non-text description is skipped, and so is one that differs only in letter
        // case: when searching for "Alma", the engine also returns "ALMA", which is left out here.
        if (!rs->value(0).isText() || rs->value(0).textRef() != megnevezes)
            continue;
        k.mennyiseg += szam(rs->value(1));
        k.netto += szam(rs->value(2));
        k.beszerzes += szam(rs->value(3));
    }
    return k;
}

Keszlet teljesKeszlet(Database& betarol)
{
    const QString m = nulla(QStringLiteral("MENNYISEG"));
    auto rs = betarol.openRecordset(QStringLiteral("SELECT Sum(%1), Sum(%2 * %1), Sum(%3 * %1) FROM [Cikkszám]")
                                        .arg(m, nulla(QStringLiteral("NETTO")), nulla(QStringLiteral("BESZNETTO"))),
                                    {}, engine::OpenMode::Snapshot);
    Keszlet k;
    if (!rs->eof()) {
        k.mennyiseg = szam(rs->value(0));
        k.netto = szam(rs->value(1));
        k.beszerzes = szam(rs->value(2));
    }
    return k;
}

double nyereseg(Database& vixrakt, const QDate& tol, const QDate& ig)
{
    const Mozgas ki = mozgas(vixrakt, QStringLiteral("KIVET"), napok(QStringLiteral("KIDATUM"), tol, ig));
    const Mozgas be = mozgas(vixrakt, QStringLiteral("BEVET"), napok(QStringLiteral("BEDATUM"), tol, ig));
    // Each side filters on its own date field. For example, issues worth 1500 net and receipts
    // bought for 1000 give 500.
    return ki.netto - be.beszerzes;
}

double mennyisegForgalom(Database& vixrakt, const QDate& bevetNap, const QDate& kiadasNap)
{
    const Mozgas ki = mozgas(vixrakt, QStringLiteral("KIVET"), napok(QStringLiteral("KIDATUM"), kiadasNap, kiadasNap));
    const Mozgas be = mozgas(vixrakt, QStringLiteral("BEVET"), napok(QStringLiteral("BEDATUM"), bevetNap, bevetNap));
    // For example, 12 issued on kiadasNap and 5 received on bevetNap give 7; a negative result
    // means more came in than went out.
    return ki.mennyiseg - be.mennyiseg;
}

std::vector<ui::ReportRow> arukodSzerintiKeszlet(Database& betarol)
{
    // Unlike the other sums here, Null quantities and prices are not wrapped, so the engine's own
    // Null handling decides these sums; the column aliases become the report's field names.
    auto rs = betarol.openRecordset(
        QStringLiteral("SELECT Arukod AS Árukód, Sum(mennyiseg) AS Mennyiség, Megnevezés, Sum(netto*mennyiseg) AS NettóÁr "
                       "FROM Cikkszám GROUP BY Arukod, Megnevezés ORDER BY Arukod"),
        {}, engine::OpenMode::Snapshot);
    return ui::ReportRow::fromRecordset(*rs);
}

} // namespace queries
