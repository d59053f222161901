#pragma once
// The writes and reads of the two rate tables that must hold when several workstations work
// on them: a new block of 24 rows appended all at once, with its week checked inside the same
// transaction; removing exactly the rows a window appended; deleting the last week or day
// all or nothing; the service run; the maintainer stamp; and the converter's own lookups,
// which never move a window's rows.
//
// "Last" means last in table order (the order rows were appended), as the rate window shows
// them.

#include "Database.h"
#include "MonthView.h"
#include "Value.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <optional>
#include <vector>

namespace rates {

// The weekly customs-authority rates and the daily commercial rates.
inline const QString VamTabla = QStringLiteral("Deviza");
inline const QString KereskTabla = QStringLiteral("DevizaKeresk");
inline constexpr int BlokkMeret = 24;

// The currency codes of a commercial block, in the order its rows get them.
const QStringList& KereskedelmiDevizanemek();
// Units of a currency in a commercial block: the lira is quoted per 1000.
int DevizaEgysegKodra(const QString& devizanem);

// The last row of a table.
struct UtolsoSor {
    bool van = false;
    qint64 rowid = 0;
    engine::Value ideje;      // Alkalmazás ideje
    engine::Value hete;       // Alkalmazás hete
    engine::Value eve;        // AlkalmazasEve
    engine::Value recordId;   // RecordID
};
UtolsoSor utolsoSor(engine::Database& db, const QString& tabla);

// Whether a customs-authority block for week ujHet may follow the table's last row: week N is
// followed by N + 1, and the last week of its year (52 or 53) by week 1; an empty table takes
// any week. The year of the new week plays no part.
bool hetElfogadhato(const UtolsoSor& utolso, int ujHet);

struct Blokk {
    QString tabla;
    std::vector<qint64> rowids;   // the appended rows, in order
    qint32 elsoRecordId = 0;      // the RecordID of the first; the others follow it
    QDate nap;
};
enum class BlokkEredmeny { Letrehozva, HetElutasitva };
// Appends one block of 24 rows dated nap, with its ISO week and the year of that week, and
// RecordIDs following the last row's (Null counts as 0). A commercial block also gets its
// currency codes and units. The customs-authority week rule is checked again inside the
// transaction, so that a block another workstation appended meanwhile is respected. All rows
// or none; throws engine::DbError.
BlokkEredmeny ujBlokk(engine::Database& db, const QString& tabla, const QDate& nap, Blokk& blokk);

// Deletes exactly the rows of the block, in one transaction. A row is known by its place, its
// RecordID and its date together, so that a row another workstation appended later in a place
// freed meanwhile is never taken. Rows that another workstation holds locked are kept. Returns
// the number deleted; throws engine::DbError when the file refuses the write.
int blokkTorlese(engine::Database& db, const Blokk& blokk);

enum class TorlesEredmeny { Torolve, Ures, Zarolt };
// Deletes every row of the last block: in the customs-authority table every row of the last
// row's year and week, in the commercial table every row of its day, wherever they stand.
// All or nothing: a row locked elsewhere keeps them all (Zarolt). Throws engine::DbError when
// the file refuses the write.
TorlesEredmeny utolsoBlokkTorlese(engine::Database& db, const QString& tabla);

// Derives week and year again from every row's date and numbers the rows 0, 1, 2, ... in
// table order. A row without a date keeps its week and year; a row locked elsewhere is skipped.
// Returns the number of rows skipped.
int szerviz(engine::Database& db, const QString& tabla);

enum class BelyegEredmeny { Mentve, Zarolt, NemMentheto, Ures };
// Stamps the table's last row with the maintainer's name, the date and the time of day.
BelyegEredmeny karbantartoBelyegzese(engine::Database& db, const QString& tabla, const QString& nev,
                                     const QDateTime& most);

// A rate row the converter found.
struct ArfolyamSor {
    engine::Value arfolyam;   // Árfolyam
    engine::Value egyseg;     // DevizaEgység
    QDate nap;                // its day (daily rates)
    ui::YearWeek het;         // its week (weekly rates)
};
// Whether the customs-authority table holds any row of the week.
bool vanHet(engine::Database& db, const ui::YearWeek& het);
// The rate of a currency for a week: from that week or, where the week lacks the currency, from
// the latest earlier week that has it; never from a later week.
std::optional<ArfolyamSor> hetiArfolyam(engine::Database& db, const ui::YearWeek& het, const QString& devizanem);
// Whether the commercial table holds any row of the day or of an earlier day.
bool vanNapIg(engine::Database& db, const QDate& nap);
// The rate of a currency for a day: from that day or, where the day lacks the currency, from
// the latest earlier day that has it (the block entered first where a day has several); never
// from a later day.
std::optional<ArfolyamSor> napiArfolyam(engine::Database& db, const QDate& nap, const QString& devizanem);

// One unit of Mit in units of Mire, through the forint: (rate ÷ unit) ÷ (rate ÷ unit). Nothing
// when the formula would divide by zero (a unit of 0, a rate of Mire of 0): there is no result.
// A rate of Mit of 0, which a rate table may hold, gives 0. The callers refuse a rate that is no
// rate (see ui::rateHeld) first; the result itself may still be beyond a rate's range.
std::optional<double> atvaltas(double mitArfolyam, double mitEgyseg, double mireArfolyam, double mireEgyseg);

} // namespace rates
