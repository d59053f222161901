/*
 * Runs the customer table's multi-row writes on the kitarol database and builds the customer
 * list's columns and printed rows. ElsoRekord and UjCimzett each check and insert inside one
 * transaction call. Atszamozas locks every listed row through a multi-file transaction before it
 * updates any, and commits only after every update has run.
 */
#include "CimzettKonyv.h"

#include "Module1.h"
#include "Recordset.h"

using engine::Value;

namespace partners {

namespace {
const QString Tabla = QStringLiteral("Címzett");
} // namespace

std::vector<QString> cimzettOszlopok()
{
    std::vector<QString> out;
    for (const char* f : {"CimNev", "CimIrszam", "CimSzekhely", "CimCim", "CimTelefon", "CimFax", "CimMobil", "CimAdoszam",
                          "CimSzamlaszam", "recordID", "Kapcsolattartó", "CimOrszag"})
        out.push_back(QString::fromUtf8(f));
    return out;
}

ListaSor cimzettSor(const engine::Recordset& rs)
{
    const auto szoveg = [&rs](const char* mezo) { return Funcs::NullSzovegText(rs.value(QString::fromUtf8(mezo))); };
    // Telephone and fax are always joined, so the " / " separator prints even when one or both are
    // empty.
    return {szoveg("cimnev"), szoveg("cimirszam"), szoveg("cimorszag"), szoveg("cimszekhely"), szoveg("cimcim"),
            szoveg("cimTelefon") + QStringLiteral(" / ") + szoveg("cimFax")};
}

namespace CimzettKonyv {

bool ElsoRekord(engine::Database& kitarol)
{
    bool hozzaadva = false;
    kitarol.transaction([&] {
        // Returning from the lambda skips the insert and leaves hozzaadva false.
        if (kitarol.scalar(QStringLiteral("select count(*) from [Címzett]")).asInt() != 0)
            return;
        kitarol.execute(QStringLiteral("insert into [Címzett] (recordID) values (1)"));
        hozzaadva = true;
    });
    return hozzaadva;
}

qint64 UjCimzett(engine::Database& kitarol)
{
    qint64 id = 0;
    kitarol.transaction([&] {
        const Value legnagyobb = kitarol.scalar(QStringLiteral("select max(recordID) from [Címzett]"));
        // max() over a table with no identifiers gives Null, which counts as 0, so the first id is
        // 1. With stored ids 1, 2 and 5 the new one is 6, because gaps are not reused.
        id = (legnagyobb.isNullOrEmpty() ? 0 : legnagyobb.asInt()) + 1;
        kitarol.execute(QStringLiteral("insert into [Címzett] (recordID, CimNev) values (?, ?)"),
                        {Value(std::int64_t(id)), Value(QString(""))});
    });
    return id;
}

void Atszamozas(engine::Database& kitarol, const std::vector<qint64>& sorrend)
{
    engine::MultiFileTransaction t({kitarol.shared_from_this()});
    // Every row is locked before the first one changes: a row in another workstation's hands
    // stops the whole renumbering.
    for (qint64 rowid : sorrend)
        t.lockRow(kitarol, Tabla, rowid);
    std::int64_t sorszam = 0;
    // Rows are matched by rowid, not by identifier, so duplicate or missing identifiers do not
    // matter. For sorrend {17, 4, 9}, row 17 gets 1, row 4 gets 2 and row 9 gets 3.
    for (qint64 rowid : sorrend)
        t.execute(kitarol, QStringLiteral("update [Címzett] set recordID = ? where rowid = ?"),
                  {Value(++sorszam), Value(std::int64_t(rowid))});
    // This line is reached only when every lock and every update has gone through.
    t.commit();
}

} // namespace CimzettKonyv

} // namespace partners
