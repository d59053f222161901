#pragma once
// The figures of the stock window, computed by the database: grouped sums over the receipt and
// issue lines and over the article table, one statement each, so that the window stays quick on
// a large warehouse. A Null quantity, price or value counts as 0, as the window's Null reader
// has it. Date bounds cover whole days: a line stamped with a time of day on the last day counts.

#include "Database.h"
#include "Report.h"

#include <QDate>
#include <QString>
#include <vector>

namespace queries {

// The sums over a set of receipt or issue lines.
struct Mozgas {
    double netto = 0;       // NETTO × MENNYISEG
    double beszerzes = 0;   // BESZERZAR × MENNYISEG
    double mennyiseg = 0;   // MENNYISEG
    qint64 sorok = 0;
};

// Stock and values of a set of articles.
struct Keszlet {
    double mennyiseg = 0;   // MENNYISEG
    double netto = 0;       // NETTO × MENNYISEG: net selling value
    double beszerzes = 0;   // BESZNETTO × MENNYISEG: net purchase value
};

// The condition and bound values that select the lines of a range of days.
struct Szures {
    QString feltetel;
    engine::Params ertekek;
};
Szures napok(const QString& datumMezo, const QDate& tol, const QDate& ig);
// The lines whose field equals the value (letter case ignored, as the engine compares).
Szures mezoEgyenlo(const QString& mezo, const QString& ertek);

// Articles with a stock of zero or less; a Null stock is not counted.
qint64 nullasKeszletSzama(engine::Database& betarol);
// The sums over the lines of BEVET or KIVET that the filter selects.
Mozgas mozgas(engine::Database& vixrakt, const QString& tabla, const Szures& szures);
// Every article whose description is exactly this text (letter case and blanks count).
Keszlet megnevezesKeszlete(engine::Database& betarol, const QString& megnevezes);
Keszlet teljesKeszlet(engine::Database& betarol);
// The net value of the issues minus the purchase value of the receipts of a range of days, each
// side summed on its own.
double nyereseg(engine::Database& vixrakt, const QDate& tol, const QDate& ig);
// The quantity issued on kiadasNap minus the quantity received on bevetNap.
double mennyisegForgalom(engine::Database& vixrakt, const QDate& bevetNap, const QDate& kiadasNap);
// The stock by goods code: one row per goods code and description, in goods-code order, with
// the fields Árukód, Mennyiség, Megnevezés, NettóÁr.
std::vector<ui::ReportRow> arukodSzerintiKeszlet(engine::Database& betarol);

} // namespace queries
