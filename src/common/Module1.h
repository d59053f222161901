#pragma once
// What the windows share: the program-wide variables through which one window hands values
// to another, re-attaching the master tables of the main database, and the date literal.
// Plain public storage: the windows read and write the variables directly, in the order
// their own code gives.

#include "Database.h"
#include "Recordset.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

namespace Module1 {

inline QString JogosultsagSzint;      // rights level, a whole number as text; lower means more rights
inline QString ProgramMod;            // "Palmorin" for the whole run
inline QString VerzioJel;             // edition digit of the activity-log tags
inline QString CegNev;                // the firm that operates the warehouse
inline QString FelhasznaloKod;        // no login: stays ""
inline QString FelhasznaloNev;        // no login: stays ""
inline std::int16_t UjAdatMod = 0;    // 1: the entry window opens on a new entry, 0: browse
inline std::int16_t NyomtatasMegszakitva = 0;  // 1 when the user cancelled a paged print
inline QString SegedletKulcs;         // help topic: the name of the asking window
inline QString HivoForm;              // set by the document lists and the currency converter; nothing acts on it
inline engine::Bookmark VtszKonyvjelzo;        // the tariff row the tariff window returns to
inline QString AlapVtsz;              // never assigned: stays ""
inline QString KivetDevizanem;        // never assigned: stays ""
// The article handed to the issue window (KivetAdatok).
inline QString KivetMegnevezes, KivetMennyEgys, KivetArukod, KivetVtsz, KivetCikkszam;
inline double KivetAfa = 0, KivetKeszlet = 0, KivetNetto = 0;
inline double KiadottMennyiseg = 0;   // what the issue window issued; 0 for none
inline std::int16_t AnyagnormasAlap = 0;
inline QString UtolsoVevo;            // the customer last picked in the issue window
inline QString AktLiftAzonosito;      // the lift being edited

// The mode value of this program.
inline const QString PalmorinMod = QStringLiteral("Palmorin");

// Re-creates the four attached master tables of the main database (vixrakt.kmx, opened in the
// working folder). The links point at the master files of the working folder, where every
// window opens them too, so that the stock is kept in one file only. A failure to open the
// main database reaches the caller.
void TablakCsatolasa();
// Re-creates one attached table from a file of the working folder; never reports a failure.
// The new definition is proven before the old one goes: a missing source leaves the link as
// it was. A link that already reads what it should is not written again, so that a start
// writes nothing into the main database where nothing changes; nor is one written into a main
// database found damaged (the engine looks at every page first): the link then holds for this
// program alone.
void TablaCsatol(engine::Database& db, const QString& fajlNev, const QString& tablaNev);
// ";DATABASE=" + folder + separator + file, with one separator also at a root folder.
QString KapcsolatSzoveg(const QString& mappa, const QString& fajlNev);

// A date as the engine's date literal: #MM/DD/YYYY#, today when none is given.
QString SQLDatum(std::optional<QDate> datum = std::nullopt);
QString SQLDatum(const QDateTime& datum);

// The rights check of the delete commands and the rate window: the level, read as a number,
// is below the limit.
bool JogosultsagAlatt(int hatar);

// A value that may be Null, read as a number: Null gives 0, a text is read with the regional
// settings ("12,5" is 12.5), what cannot be read gives the empty value.
engine::Value NullSzam(const engine::Value& v);
engine::Value NullSzam(const QString& text);

} // namespace Module1

namespace Funcs {

inline double UtolsoHet = 0;          // the week of use of the rate table's last row

// Null gives today's date; a text is read in the regional date format; else the empty value.
engine::Value NullDatum(const engine::Value& v);
engine::Value NullDatum(const QString& text);
// Null gives ""; numbers and dates in the regional formats ("12,5").
engine::Value NullSzoveg(const engine::Value& v);
QString NullSzovegText(const engine::Value& v);   // the same as a plain text ("" for the empty value)

} // namespace Funcs
