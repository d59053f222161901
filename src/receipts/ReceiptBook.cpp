#include "ReceiptBook.h"

#include "BookSteps.h"
#include "DocumentBook.h"
#include "Format.h"

namespace receipts {

using engine::Value;

void checkQuantity(double quantity, const QString& zeroText, const QString& box)
{
    const QString why = ui::quantityRefusal(quantity, zeroText, box);
    if (!why.isEmpty())
        throw engine::DbError(engine::ErrorKind::Other, why, /*lasting=*/true);
}

int changeStock(engine::MultiFileTransaction& t, const engine::Database& betarol, qint64 rowid, const QString& article,
                double change, const QString& condition, const engine::Params& conditionValues)
{
    // A stock never entered counts as 0.
    static const QString stock = QStringLiteral("IIf(IsNull([MENNYISEG]), 0, [MENNYISEG])");
    const Value row{std::int64_t(rowid)};
    const double before = t.scalar(betarol, QStringLiteral("SELECT %1 FROM [Cikkszám] WHERE rowid = ?").arg(stock), {row}).asDouble();
    engine::Params values{Value(change), row};
    values.insert(values.end(), conditionValues.begin(), conditionValues.end());
    const int changed = t.execute(
        betarol, QStringLiteral("UPDATE [Cikkszám] SET [MENNYISEG] = %1 + ? WHERE rowid = ? %2").arg(stock, condition), values);
    if (changed == 0)
        return 0;
    // What the file now holds, not what this program would compute: the figure every window shows.
    const double after = t.scalar(betarol, QStringLiteral("SELECT [MENNYISEG] FROM [Cikkszám] WHERE rowid = ?"), {row}).asDouble();
    if (!ui::changesExactlyAsShown(before, change, after))
        throw engine::DbError(engine::ErrorKind::Other, ui::stockChangeRefusal(article, before, change, after), /*lasting=*/true);
    return changed;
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
    const int added = changeStock(t, *betarol, articleRowid, articleNumber, quantity, QStringLiteral("AND [cikkszám] = ?"),
                                  {Value(articleNumber)});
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
