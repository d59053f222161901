#pragma once
// The two changes of goods receipt that several workstations may make on the same files at the
// same moment: stocking a receipt line into its article, and issuing a numbered receipt
// document. Each is one all-or-nothing transaction, so a second workstation never adds the same
// line twice, never overwrites a stock figure that another one has just raised, and never takes
// a document number that another one has taken.

#include "Database.h"
#include "DocumentBook.h"
#include "Value.h"

#include <QString>
#include <memory>

namespace receipts {

enum class StockResult {
    Stocked,          // the stock grew by exactly the quantity and the line is marked stocked
    AlreadyStocked,   // another workstation stocked the line meanwhile: nothing changed
    ArticleMissing    // the article row is gone or no longer carries the line's number: nothing changed
};

// The windows' check of a quantity, made again by the books for whoever calls them: no number, 0,
// a figure below zero or one shown as 0 throws a lasting engine::DbError with the window's own
// words (zeroText), a figure beyond an amount's range one with the range message naming the box,
// before anything is read or written (see ui::quantityRefusal).
void checkQuantity(double quantity, const QString& zeroText, const QString& box);

// Changes the stock of the article row rowid of betarol.mdb by change (below zero for an issue)
// inside the caller's transaction: an increment on the stored figure, on the row only where the
// condition also holds (a statement fragment beginning with AND, with its values). Returns the
// number of rows changed: 0 when the row or its condition is gone. A change after which the stored
// stock is not the stock shown plus the change shown (see ui::changesExactlyAsShown) throws a
// lasting engine::DbError naming the article and the figures; the caller's transaction then
// writes nothing.
int changeStock(engine::MultiFileTransaction& t, const engine::Database& betarol, qint64 rowid, const QString& article,
                double change, const QString& condition = {}, const engine::Params& conditionValues = {});

// Adds quantity to the stock of the article row articleRowid of betarol.mdb, which must still carry
// the article number articleNumber, and ticks Készletezve of the receipt line lineRowid of
// vixrakt.kmx, together or not at all. The stock changes by an increment on the stored figure,
// never by writing back a figure read earlier. Throws engine::DbError (Locked when another user
// holds either row; a lasting refusal for a quantity the receipt window refuses, and for one that
// the stored stock would not take exactly, see changeStock).
StockResult stockReceiptLine(const std::shared_ptr<engine::Database>& vixrakt,
                             const std::shared_ptr<engine::Database>& betarol, qint64 lineRowid,
                             qint64 articleRowid, const QString& articleNumber, double quantity);

// What a receipt document copies from its line.
struct ReceiptDocument {
    engine::Value bevetDatum;     // the receipt date
    QString eladoNeve, eladoIrszam, eladoSzekhely, eladoCim, eladoAdoszam;
    QString megnevezes, arukod, cikkszam, mennyEgyseg;
    engine::Value mennyiseg;      // numbers; the empty value where the box held no number
    engine::Value beszerzesiAr;
    engine::Value afa;
    QString bevetelezte;
};

// The totals of a document as it stores them (see documents::totals).
using ReceiptTotals = documents::Totals;
ReceiptTotals receiptTotals(const ReceiptDocument& doc);

// Issues the document of the receipt line lineRowid in the receipt series (documents::issue).
// Returns the number, or 0 when the line already has a document. Throws engine::DbError.
qint64 issueReceiptDocument(engine::Database& vixrakt, qint64 lineRowid, const ReceiptDocument& doc);

} // namespace receipts
