#include "Naplo.h"

#include "Module1.h"
#include "SerultFajl.h"
#include "WarehouseCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace Module1 {

namespace {

// The log's columns, 0 to 9, in the order every writer has always addressed them by position.
const char* const Oszlopok[] = {"RegFelhKod",  "RegFelhNev",  "RegDatum", "RegIdo",   "RegTevekenyseg",
                                "RegKonyvtar", "RegJogSzint", "RegModul", "RegJelzo", "RegCimke"};

// The values of one row by column position; the columns a row leaves unset are missing.
std::vector<std::pair<int, engine::Value>> sorErtekei(const QString& tevekenyseg, const std::optional<engine::Value>& jogSzint,
                                                      const QString& ablakNev, const QString& cimkeSzo)
{
    std::vector<std::pair<int, engine::Value>> e = {
        {0, engine::Value(FelhasznaloKod)},
        {1, engine::Value(FelhasznaloNev)},
        {2, engine::Value(QDate::currentDate())},
        {3, engine::Value::time(QTime::currentTime())},
        {4, engine::Value(tevekenyseg)},
        {5, engine::Value(QDir::toNativeSeparators(QDir::currentPath()))},
    };
    if (jogSzint) e.emplace_back(6, *jogSzint);
    if (!ablakNev.isEmpty()) {
        e.emplace_back(7, engine::Value(ablakNev));
        e.emplace_back(8, engine::Value(0));
        e.emplace_back(9, engine::Value(cimkeSzo + VerzioJel));
    }
    return e;
}

// The log files found damaged in this run: none is written again. The person is told once, by
// the append that finds it; the later appends are dropped without a word, as any failed append.
QSet<QString>& serultNaplok()
{
    static QSet<QString> s;
    return s;
}

QString kulcs(const QString& fajl)
{
    const QString c = QFileInfo(fajl).canonicalFilePath();
    return c.isEmpty() ? fajl : c;
}

void serultNaplo(const QString& fajl, const QString& ok)
{
    serultNaplok().insert(kulcs(fajl));
    SerultFajlUzenet(QFileInfo(fajl).fileName(), ok);
}

// Whether the log file may be written: not once found damaged, nor while SQLite refuses its
// schema or finds it cut short (a row appended to a cut file makes the missing end part of it).
bool naploIrhato(const QString& fajl)
{
    if (serultNaplok().contains(kulcs(fajl)))
        return false;
    const QString ok = data::damageOf(fajl);
    if (ok.isEmpty())
        return true;
    serultNaplo(fajl, ok);
    return false;
}

// After an append the disk refused: whether SQLite finds the file damaged (its quick check).
void serultE(const QString& fajl)
{
    const QString ok = data::damageOf(fajl, {}, true);
    if (!ok.isEmpty())
        serultNaplo(fajl, ok);
}

} // namespace

bool NaploIras(engine::Recordset* naplo, const QString& tevekenyseg, bool jogSzinttel, const QString& ablakNev,
               const QString& cimkeSzo)
{
    if (!naplo || !naplo->isOpen()) return false;
    const QString fajl = naplo->database().path();
    if (!naploIrhato(fajl)) return false;
    try {
        naplo->addNew();
        // The recordset reads the rights level as its field's type, as a typed value would be.
        const std::optional<engine::Value> jogSzint =
            jogSzinttel ? std::optional<engine::Value>(engine::Value(JogosultsagSzint)) : std::nullopt;
        for (const auto& [oszlop, ertek] : sorErtekei(tevekenyseg, jogSzint, ablakNev, cimkeSzo))
            naplo->setValue(oszlop, ertek);
        naplo->update();
        return true;
    } catch (const engine::DbError& e) {
        naplo->cancelUpdate();
        if (e.kind() == engine::ErrorKind::Io) serultE(fajl);
        return false;
    }
}

void NaploIras(engine::Database& db, const QString& naploFajl, const QString& tevekenyseg, bool jogSzinttel,
               const QString& ablakNev, const QString& cimkeSzo)
{
    const std::optional<engine::Value> jogSzint =
        jogSzinttel ? std::optional<engine::Value>(NullSzam(JogosultsagSzint)) : std::nullopt;
    QStringList nevek, jelek;
    engine::Params ertekek;
    for (const auto& [oszlop, ertek] : sorErtekei(tevekenyseg, jogSzint, ablakNev, cimkeSzo)) {
        nevek << QLatin1Char('[') + QLatin1String(Oszlopok[oszlop]) + QLatin1Char(']');
        jelek << QStringLiteral("?");
        ertekek.push_back(ertek);
    }
    const QString fajl = engine::Database::resolvePath(naploFajl);
    if (!naploIrhato(fajl))
        throw engine::DbError(engine::ErrorKind::Io, QString::fromUtf8("A napló adatbázisa sérült: %1").arg(QDir::toNativeSeparators(fajl)));
    try {
        db.executeIn(naploFajl,
                     QStringLiteral("INSERT INTO [Regisztrálás] (%1) VALUES (%2)")
                         .arg(nevek.join(QStringLiteral(", ")), jelek.join(QStringLiteral(", "))),
                     ertekek);
    } catch (const engine::DbError& e) {
        if (e.kind() == engine::ErrorKind::Io) serultE(fajl);
        throw;
    }
}

} // namespace Module1
