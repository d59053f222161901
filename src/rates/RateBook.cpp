/*
 * Reads and writes the rate tables: the commercial table, which gets one row per currency for a
 * day, and the other tables, where rows carry a week and year that must follow on from the last
 * row. ujBlokk appends a block of BlokkMeret rows in one transaction and records their rowids,
 * which blokkTorlese later uses to delete exactly those rows. utolsoBlokkTorlese, szerviz and
 * karbantartoBelyegzese change rows under a MultiFileTransaction that locks each row before
 * touching it and report locked rows instead of failing. The remaining functions look up a rate by
 * week or by day and convert between two currencies.
 */
#include "RateBook.h"

#include "Format.h"
#include "Module1.h"

namespace rates {

using engine::Database;
using engine::DbError;
using engine::ErrorKind;
using engine::Value;

namespace {

// Used both as a selected column and inside WHERE conditions, always in its bracketed form.
const QString Ideje = QStringLiteral("[Alkalmazás ideje]");

// Brackets let the spaces and accented letters of the table names stand in SQL.
QString tablaNev(const QString& tabla) { return QLatin1Char('[') + tabla + QLatin1Char(']'); }

// Rowids are passed as 64-bit values so that a rowid beyond the int range keeps its value.
Value i64(qint64 v) { return Value(std::int64_t(v)); }

// The rows of a table in table order: rowid and the given columns.
std::unique_ptr<engine::Recordset> sorok(Database& db, const QString& tabla, const QString& oszlopok,
                                         const QString& feltetel = {}, const engine::Params& p = {})
{
    // The rowid is always column 0, so callers read value(0) as the rowid and value(1) as the
    // first requested column.
    QString sql = QStringLiteral("SELECT rowid, %1 FROM %2").arg(oszlopok, tablaNev(tabla));
    if (!feltetel.isEmpty())
        sql += QStringLiteral(" WHERE ") + feltetel;
    sql += QStringLiteral(" ORDER BY rowid");
    return db.openRecordset(sql, p, engine::OpenMode::Snapshot);
}

// The scalar query is passed in, so the same reading runs straight on the database (utolsoSor) or
// inside a MultiFileTransaction (utolsoBlokkTorlese). The last row is the one with the highest
// rowid, and each of its four fields is read by a separate query on that rowid.
UtolsoSor utolsoSorOlvasasa(Database& db, const QString& tabla,
                            const std::function<Value(const QString&, const engine::Params&)>& scalar)
{
    UtolsoSor u;
    const Value rowid = scalar(QStringLiteral("SELECT Max(rowid) FROM %1").arg(tablaNev(tabla)), {});
    // On an empty table Max returns Null, so van stays false and every field keeps its default.
    if (rowid.isNullOrEmpty())
        return u;
    u.van = true;
    u.rowid = rowid.asInt();
    auto mezo = [&](const QString& m) {
        return scalar(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(m, tablaNev(tabla)), {i64(u.rowid)});
    };
    u.ideje = mezo(Ideje);
    u.hete = mezo(QStringLiteral("[Alkalmazás hete]"));
    u.eve = mezo(QStringLiteral("[AlkalmazasEve]"));
    u.recordId = mezo(QStringLiteral("[RecordID]"));
    return u;
}

// The year a stored week belongs to: the row's own year, else the week-year of its date.
int hetEve(const UtolsoSor& u)
{
    // Example: eve 2020 gives 2020; with no eve and a date of 2021-01-01, the ISO week is 53 of
    // 2020, so 2020. With neither, the result is 0.
    if (!u.eve.isNullOrEmpty())
        return int(u.eve.asInt());
    if (u.ideje.isDate())
        return ui::isoWeek(u.ideje.asDateTime().date()).year;
    return 0;
}

} // namespace

// ujBlokk gives the i-th row of a commercial block the i-th code, so this order is the row order
// of every commercial block.
const QStringList& KereskedelmiDevizanemek()
{
    static const QStringList kodok = {
        QStringLiteral("EUR"), QStringLiteral("USD"), QStringLiteral("GBP"), QStringLiteral("CHF"),
        QStringLiteral("JPY"), QStringLiteral("ITL"), QStringLiteral("DEM"), QStringLiteral("ATS"),
        QStringLiteral("FRF"), QStringLiteral("NLG"), QStringLiteral("BEF"), QStringLiteral("ESP"),
        QStringLiteral("SEK"), QStringLiteral("NOK"), QStringLiteral("DKK"), QStringLiteral("CZK"),
        QStringLiteral("PLN"), QStringLiteral("SKK"), QStringLiteral("RON"), QStringLiteral("HRK"),
        QStringLiteral("CAD"), QStringLiteral("AUD"), QStringLiteral("RUB"), QStringLiteral("CNY"),
    };
    return kodok;
}

// ITL is quoted per 1000 units and every other code per 1 unit.
int DevizaEgysegKodra(const QString& devizanem)
{
    return devizanem == QLatin1String("ITL") ? 1000 : 1;
}

UtolsoSor utolsoSor(Database& db, const QString& tabla)
{
    return utolsoSorOlvasasa(db, tabla, [&](const QString& sql, const engine::Params& p) { return db.scalar(sql, p); });
}

// Accepts any week when the table is empty, the week after the last one, or week 1 once the last
// week has reached the year's count. Example: last row 2020 week 52 (2020 has 53 weeks) accepts
// only 53, and week 53 accepts 1. Repeating the same week is refused.
bool hetElfogadhato(const UtolsoSor& utolso, int ujHet)
{
    if (!utolso.van)
        return true;
    const int het = int(Module1::NullSzam(utolso.hete).asDouble());
    if (ujHet == het + 1)
        return true;
    // Without a year the last week is that of a common year.
    const int ev = hetEve(utolso);
    const int evHetei = ev > 0 ? ui::weeksInYear(ev) : 52;
    return ujHet == 1 && het >= evHetei;
}

BlokkEredmeny ujBlokk(Database& db, const QString& tabla, const QDate& nap, Blokk& blokk)
{
    // The commercial table skips the week check and fills the currency columns; the other tables
    // leave both columns Null.
    const bool kereskedelmi = tabla.compare(KereskTabla, Qt::CaseInsensitive) == 0;
    const ui::YearWeek het = ui::isoWeek(nap);
    Blokk uj;
    uj.tabla = tabla;
    uj.nap = nap;
    bool elutasitva = false;
    // BEGIN IMMEDIATE: no other workstation appends between reading the last row and writing.
    db.transaction([&] {
        const UtolsoSor u = utolsoSor(db, tabla);
        if (!kereskedelmi && !hetElfogadhato(u, het.week)) {
            elutasitva = true;
            return;
        }
        // RecordIDs continue from the last row's: if the last RecordID is 40, the block gets 41,
        // 42, … and elsoRecordId is 41.
        qint32 szamlalo = u.van ? qint32(Module1::NullSzam(u.recordId).asDouble()) : 0;
        const QString sql = QStringLiteral("INSERT INTO %1 ([DevizaEgység], [DevizaNem], %2, [Alkalmazás hete], "
                                           "[AlkalmazasEve], [RecordID]) VALUES (?, ?, ?, ?, ?, ?)")
                                .arg(tablaNev(tabla), Ideje);
        for (int i = 0; i < BlokkMeret; ++i) {
            ++szamlalo;
            if (i == 0)
                uj.elsoRecordId = szamlalo;
            Value egyseg = Value::null(), nem = Value::null();
            if (kereskedelmi) {
                const QString kod = KereskedelmiDevizanemek().at(i);
                egyseg = Value(DevizaEgysegKodra(kod));
                nem = Value(kod);
            }
            db.execute(sql, {egyseg, nem, Value(nap), Value(het.week), Value(het.year), Value(int(szamlalo))});
            // Each new row's rowid is read back inside the same transaction, so blokkTorlese can
            // address exactly these rows later.
            uj.rowids.push_back(db.scalar(QStringLiteral("SELECT Max(rowid) FROM %1").arg(tablaNev(tabla))).asInt());
        }
    });
    if (elutasitva)
        return BlokkEredmeny::HetElutasitva;
    // The caller's block is replaced only on success; after a refusal or a throw it still holds
    // the previous block.
    blokk = uj;
    return BlokkEredmeny::Letrehozva;
}

// Row i must still match its rowid, elsoRecordId + i and the block's date, so a row that has since
// been changed is left in place. Locked rows are skipped, and the result counts only the rows
// actually deleted.
int blokkTorlese(Database& db, const Blokk& blokk)
{
    if (blokk.rowids.empty())
        return 0;
    engine::MultiFileTransaction t({db.shared_from_this()});
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE rowid = ? AND [RecordID] = ? AND %2 = ?")
                            .arg(tablaNev(blokk.tabla), Ideje);
    int torolt = 0;
    for (size_t i = 0; i < blokk.rowids.size(); ++i) {
        const qint64 id = blokk.rowids[i];
        try {
            t.lockRow(db, blokk.tabla, id);
        } catch (const DbError& e) {
            if (e.kind() != ErrorKind::Locked)
                throw;
            continue;
        }
        torolt += t.execute(db, sql, {i64(id), Value(int(blokk.elsoRecordId + qint32(i))), Value(blokk.nap)});
    }
    t.commit();
    return torolt;
}

// The last block is found from the last row, read inside t: in the commercial table it is every
// row with that row's date, and elsewhere every row with its year and week.
TorlesEredmeny utolsoBlokkTorlese(Database& db, const QString& tabla)
{
    const bool kereskedelmi = tabla.compare(KereskTabla, Qt::CaseInsensitive) == 0;
    engine::MultiFileTransaction t({db.shared_from_this()});
    const UtolsoSor u = utolsoSorOlvasasa(db, tabla, [&](const QString& sql, const engine::Params& p) {
        return t.scalar(db, sql, p);
    });
    if (!u.van)
        return TorlesEredmeny::Ures;
    // A Null never matches: "= Null" is no match in the engine either.
    const QString feltetel = kereskedelmi
                                 ? Ideje + QStringLiteral(" = ?")
                                 : QStringLiteral("[AlkalmazasEve] = ? AND [Alkalmazás hete] = ?");
    const engine::Params p = kereskedelmi ? engine::Params{u.ideje} : engine::Params{u.eve, u.hete};
    if (p.front().isNullOrEmpty() || p.back().isNullOrEmpty())
        return TorlesEredmeny::Torolve;
    // Every matching row is locked before anything is deleted. One locked row returns Zarolt
    // without a commit, so nothing is deleted.
    auto rs = sorok(db, tabla, QStringLiteral("[RecordID]"), feltetel, p);
    try {
        for (; !rs->eof(); rs->moveNext())
            t.lockRow(db, tabla, rs->value(0).asInt());
    } catch (const DbError& e) {
        if (e.kind() != ErrorKind::Locked)
            throw;
        return TorlesEredmeny::Zarolt;
    }
    // A single DELETE with the same condition and parameters removes the rows that were just
    // locked.
    t.execute(db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(tablaNev(tabla), feltetel), p);
    t.commit();
    return TorlesEredmeny::Torolve;
}

// Renumbers Azonositó by position in rowid order from 0, so the third row gets 2. Rows with a date
// get their week and year recomputed from it, and rows without one keep theirs. The result is the
// number of locked rows that were skipped.
int szerviz(Database& db, const QString& tabla)
{
    auto rs = sorok(db, tabla, Ideje);
    engine::MultiFileTransaction t({db.shared_from_this()});
    int kihagyott = 0;
    const QString datummal = QStringLiteral("UPDATE %1 SET [Alkalmazás hete] = ?, [AlkalmazasEve] = ?, [Azonositó] = ? "
                                            "WHERE rowid = ?").arg(tablaNev(tabla));
    const QString datumNelkul = QStringLiteral("UPDATE %1 SET [Azonositó] = ? WHERE rowid = ?").arg(tablaNev(tabla));
    int pozicio = 0;
    // pozicio advances in the loop header, so a skipped locked row still uses up its number and
    // the rows after it keep their positions.
    for (; !rs->eof(); rs->moveNext(), ++pozicio) {
        const qint64 id = rs->value(0).asInt();
        try {
            t.lockRow(db, tabla, id);
        } catch (const DbError& e) {
            if (e.kind() != ErrorKind::Locked)
                throw;
            ++kihagyott;
            continue;
        }
        const Value ideje = rs->value(1);
        if (ideje.isDate()) {
            const ui::YearWeek het = ui::isoWeek(ideje.asDateTime().date());
            t.execute(db, datummal, {Value(het.week), Value(het.year), Value(pozicio), i64(id)});
        } else {
            t.execute(db, datumNelkul, {Value(pozicio), i64(id)});
        }
    }
    t.commit();
    return kihagyott;
}

// Stamps the maintainer's name, date and time on the last row. An empty table gives Ures, a lock
// gives Zarolt and any other database error gives NemMentheto, with nothing written in either
// error case.
BelyegEredmeny karbantartoBelyegzese(Database& db, const QString& tabla, const QString& nev, const QDateTime& most)
{
    try {
        engine::MultiFileTransaction t({db.shared_from_this()});
        const Value rowid = t.scalar(db, QStringLiteral("SELECT Max(rowid) FROM %1").arg(tablaNev(tabla)));
        if (rowid.isNullOrEmpty())
            return BelyegEredmeny::Ures;
        t.lockRow(db, tabla, rowid.asInt());
        t.execute(db,
                  QStringLiteral("UPDATE %1 SET [Karbantarto Neve] = ?, [Karbantartás Dátuma] = ?, "
                                 "[Karbantartás Ideje] = ? WHERE rowid = ?").arg(tablaNev(tabla)),
                  {Value(nev), Value(most.date()), Value::time(most.time()), rowid});
        t.commit();
    } catch (const DbError& e) {
        return e.kind() == ErrorKind::Locked ? BelyegEredmeny::Zarolt : BelyegEredmeny::NemMentheto;
    }
    return BelyegEredmeny::Mentve;
}

// Checks whether the customs table has any row for exactly this year and week.
bool vanHet(Database& db, const ui::YearWeek& het)
{
    return db.scalar(QStringLiteral("SELECT Count(*) FROM %1 WHERE [Alkalmazás hete] = ? AND [AlkalmazasEve] = ?")
                         .arg(tablaNev(VamTabla)),
                     {Value(het.week), Value(het.year)})
               .asInt() > 0;
}

// Returns the currency's latest row at or before the given week. Example: asked for 2021 week 3
// with rows at 2020/52 and 2021/2, it returns 2021/2; within one week the row with the highest
// rowid wins.
std::optional<ArfolyamSor> hetiArfolyam(Database& db, const ui::YearWeek& het, const QString& devizanem)
{
    auto rs = db.openRecordset(
        QStringLiteral("SELECT TOP 1 [Árfolyam], [DevizaEgység], [Alkalmazás hete], [AlkalmazasEve] FROM %1 "
                       "WHERE [DevizaNem] = ? AND ([AlkalmazasEve] < ? OR ([AlkalmazasEve] = ? AND [Alkalmazás hete] <= ?)) "
                       "ORDER BY [AlkalmazasEve] DESC, [Alkalmazás hete] DESC, rowid DESC")
            .arg(tablaNev(VamTabla)),
        {Value(devizanem), Value(het.year), Value(het.year), Value(het.week)}, engine::OpenMode::Snapshot);
    if (rs->eof())
        return std::nullopt;
    ArfolyamSor s;
    s.arfolyam = rs->value(0);
    s.egyseg = rs->value(1);
    s.het = {int(rs->value(3).asInt()), int(rs->value(2).asInt())};
    return s;
}

bool vanNapIg(Database& db, const QDate& nap)
{
    // Before the next day: a date stored with a time of day still belongs to its day.
    return db.scalar(QStringLiteral("SELECT Count(*) FROM %1 WHERE %2 < ?").arg(tablaNev(KereskTabla), Ideje),
                     {Value(nap.addDays(1))})
               .asInt() > 0;
}

std::optional<ArfolyamSor> napiArfolyam(Database& db, const QDate& nap, const QString& devizanem)
{
    // The latest day up to the picked one that quotes the currency...
    const Value legutobb = db.scalar(QStringLiteral("SELECT Max(%2) FROM %1 WHERE [DevizaNem] = ? AND %2 < ?")
                                         .arg(tablaNev(KereskTabla), Ideje),
                                     {Value(devizanem), Value(nap.addDays(1))});
    if (!legutobb.isDate())
        return std::nullopt;
    // ...and of that day's blocks the one entered first.
    const QDate napja = legutobb.asDateTime().date();
    // The half-open range from napja to the next day also catches times stored with the date. The
    // returned nap is the day that was found, not the one asked for: a Monday with its last quote
    // on Friday gives Friday.
    auto rs = db.openRecordset(QStringLiteral("SELECT TOP 1 [Árfolyam], [DevizaEgység], %2 FROM %1 "
                                              "WHERE [DevizaNem] = ? AND %2 >= ? AND %2 < ? ORDER BY rowid")
                                   .arg(tablaNev(KereskTabla), Ideje),
                               {Value(devizanem), Value(napja), Value(napja.addDays(1))}, engine::OpenMode::Snapshot);
    if (rs->eof())
        return std::nullopt;
    ArfolyamSor s;
    s.arfolyam = rs->value(0);
    s.egyseg = rs->value(1);
    s.nap = napja;
    return s;
}

// Divides the per-unit rate of one currency by that of the other. Example: ITL at 120 per 1000 is
// 0.12 per unit, and EUR at 300 per 1 gives 0.12 / 300 = 0.0004. A zero divisor gives no result,
// but a zero source rate gives 0.
std::optional<double> atvaltas(double mitArfolyam, double mitEgyseg, double mireArfolyam, double mireEgyseg)
{
    if (mitEgyseg == 0 || mireArfolyam == 0 || mireEgyseg == 0)
        return std::nullopt;
    return (mitArfolyam / mitEgyseg) / (mireArfolyam / mireEgyseg);
}

} // namespace rates
