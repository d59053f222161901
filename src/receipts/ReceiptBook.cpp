#include "ReceiptBook.h"

#include "BookSteps.h"
#include "DocumentBook.h"
#include "Format.h"

namespace receipts {

using engine::Value;

void checkQuantity(double quantity, const QString& zeroText, const QString& box)
{
    if (ui::quantityTaken(quantity))
        return;
    const QString why = ui::amountHeld(quantity) ? zeroText : ui::notHeldExactlyMessage(box);
    throw engine::DbError(engine::ErrorKind::Other, why, /*lasting=*/true);
}

StockResult stockReceiptLine(const std::shared_ptr<engine::Database>& vixrakt,
                             const std::shared_ptr<engine::Database>& betarol, qint64 lineRowid,
                             qint64 articleRowid, const QString& articleNumber, double quantity)
{
    checkQuantity(quantity, QStringLiteral("Nulla a mennyiség, nem lehet készletezni!"), QStringLiteral("Mennyiség"));
    books::testing::stepReached(books::testing::Step::StockingBegins);
    engine::MultiFileTransaction t({vixrakt, betarol});
    t.lockRow(*vixrakt, QStringLiteral("BEVET"), lineRowid);
    t.lockRow(*betarol, QStringLiteral("Cikkszám"), articleRowid);
    // The flag is ticked only on a line that is not stocked yet: a line that another workstation
    // stocked a moment ago adds nothing a second time.
    const int marked = t.execute(*vixrakt,
                                 QStringLiteral("UPDATE BEVET SET [Készletezve] = True WHERE rowid = ? "
                                                "AND ([Készletezve] = False OR [Készletezve] Is Null)"),
                                 {Value(std::int64_t(lineRowid))});
    if (marked == 0)
        return StockResult::AlreadyStocked;
    // An increment on what the file holds now: another workstation's receipt of the same article,
    // stocked after this window read the figure, is kept.
    const int added = t.execute(*betarol,
                                QStringLiteral("UPDATE [Cikkszám] SET [MENNYISEG] = IIf(IsNull([MENNYISEG]), 0, [MENNYISEG]) + ? "
                                               "WHERE rowid = ? AND [cikkszám] = ?"),
                                {Value(quantity), Value(std::int64_t(articleRowid)), Value(articleNumber)});
    if (added == 0)
        return StockResult::ArticleMissing;
    t.commit();
    return StockResult::Stocked;
}

namespace {
documents::Copy documentCopy(const ReceiptDocument& doc)
{
    documents::Copy c;
    c.lineDate = doc.bevetDatum;
    c.partner = {doc.eladoNeve, doc.eladoIrszam, doc.eladoSzekhely, doc.eladoCim, doc.eladoAdoszam};
    c.megnevezes = doc.megnevezes;
    c.arukod = doc.arukod;
    c.cikkszam = doc.cikkszam;
    c.mennyEgyseg = doc.mennyEgyseg;
    c.mennyiseg = doc.mennyiseg;
    c.ar = doc.beszerzesiAr;
    c.afa = doc.afa;
    c.szemely = doc.bevetelezte;
    return c;
}
} // namespace

ReceiptTotals receiptTotals(const ReceiptDocument& doc)
{
    return documents::totals(doc.beszerzesiAr, doc.mennyiseg, doc.afa);
}

qint64 issueReceiptDocument(engine::Database& vixrakt, qint64 lineRowid, const ReceiptDocument& doc)
{
    return documents::issue(vixrakt, documents::receipts(), lineRowid, documentCopy(doc));
}

} // namespace receipts
