#pragma once
// The changes of goods issue and manufacturing that several workstations may make on the same
// files at the same moment: stocking an issue line out of its article, optionally together with
// the built-in components of that article by its material norm, and a manufacturing run. Everything a stocking changes — the line's
// stocked flag and figures, the article's stock, one issue line per component and every
// component's stock — commits in one transaction or not at all, and every stock goes down by a
// decrement on the stored figure, so that another workstation's movement is never overwritten.

#include "Database.h"
#include "Value.h"

#include <QString>
#include <memory>
#include <optional>

namespace issues {

// The figures of the article handed over from the article window. They are written into the line
// that its opening made; any other line keeps its own.
struct HandedOver {
    engine::Value afa;
    QString mennyEgyseg;
    engine::Value netto;
    QString arukod;
    QString tarhely;
};

struct Stocking {
    qint64 lineRowid = 0;
    double quantity = 0;
    bool components = false;               // issue the components by material norm as well
    std::optional<HandedOver> handedOver;  // absent: the line keeps its stored figures
    QString szamlazva;                     // the invoiced flag as the line is to keep it
};

enum class StockResult {
    Stocked,          // everything written
    AlreadyStocked,   // another workstation stocked the line meanwhile: nothing changed
    ArticleMissing,   // the line's article number is in no article row: nothing changed
    NoComponents,     // the article has no material norm: nothing changed
    Short             // a component has too little stock: nothing changed
};

struct StockOutcome {
    StockResult result = StockResult::Stocked;
    QString shortComponent;      // the article number of the first short component
    qint64 lastComponentLine = 0;   // rowid of the last component line appended, 0 when none
};

// The components of an article, in the order the article table returns them: the rows whose
// KészáruCikkszám is the article number and whose BeépülöAnyag is set. The number is bound.
QString componentSource();

// Stocks the line out. The line's own edits must have been saved before. Throws engine::DbError
// (Locked when another user holds one of the rows; a lasting refusal for a quantity the issue
// window refuses, see receipts::checkQuantity, and for a stock, the article's or a component's,
// that would not change by exactly its quantity, see receipts::changeStock); then nothing has
// changed either.
StockOutcome stockIssueLine(const std::shared_ptr<engine::Database>& vixrakt,
                            const std::shared_ptr<engine::Database>& betarol, const Stocking& s);

// A manufacturing run: quantity of the finished product made from the components of its material
// norm, as the file holds them now. Every component's stock goes down by quantity × need with its
// stocked issue line to "GYÁRTÁS" (invoiced), and the product's stock goes up by quantity with its
// stocked receipt line from "GYÁRTÁS-KÉSZTERMÉK"; all in one transaction or nothing. Results:
// Stocked, ArticleMissing (no such product), NoComponents, Short. Throws engine::DbError (a
// lasting refusal for a quantity the manufacturing window refuses, and for a stock, the product's
// or a component's, that would not change by exactly its quantity); then nothing has changed.
StockOutcome manufacture(const std::shared_ptr<engine::Database>& vixrakt, const std::shared_ptr<engine::Database>& betarol,
                         const QString& product, double quantity);

} // namespace issues
