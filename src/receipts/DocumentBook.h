#pragma once
// Numbered movement documents, receipt and issue alike: a document is a frozen copy of one
// movement line under a number of its own series. The number is the highest stored Sorszám plus
// one (1 in an empty table), taken inside one BEGIN IMMEDIATE transaction in which the document
// row is written and the line gets the number, so two workstations never take the same number
// and a line never gets two documents.

#include "Database.h"
#include "Value.h"

#include <QString>
#include <array>

namespace documents {

// The tables and columns of one series.
struct Series {
    QString lineTable;            // "BEVET"
    QString lineNumberColumn;     // "BevétBizonylatszám": the line's document number
    QString documentTable;        // "BeveteliBizonylat"
    QString lineDateColumn;       // "BevétDátum"
    std::array<QString, 5> partnerColumns;   // name, postal code, seat, address, tax number
    QString personColumn;         // "Bevételezte"
};
const Series& receipts();
const Series& issues();

// What a document copies from its line.
struct Copy {
    engine::Value lineDate;
    std::array<QString, 5> partner;   // in the order of Series::partnerColumns
    QString megnevezes, arukod, cikkszam, mennyEgyseg;
    engine::Value mennyiseg;      // numbers; the empty value where the box held no number
    engine::Value ar;             // the unit price the document shows
    engine::Value afa;
    QString szemely;              // who received or issued the goods
};

// The totals of a document as it stores them, computed in this order in double precision.
struct Totals {
    double osszesenNetto = 0;    // price × quantity
    double bruttoAr = 0;         // price × ((VAT + 100) / 100)
    double bruttoOsszesen = 0;   // gross price × quantity
};
Totals totals(const engine::Value& ar, const engine::Value& mennyiseg, const engine::Value& afa);

// Issues the document of the line lineRowid of the series. Returns the number, or 0 when the
// line already has a document (then nothing is written). Throws engine::DbError (Locked while
// another user holds the line).
qint64 issue(engine::Database& db, const Series& series, qint64 lineRowid, const Copy& copy);

} // namespace documents
