#include "ReceiptBook.h"

#include "LockFile.h"

#include <QDate>

namespace receipts {

using engine::DbError;
using engine::ErrorKind;
using engine::Value;

StockResult stockReceiptLine(const std::shared_ptr<engine::Database>& vixrakt,
                             const std::shared_ptr<engine::Database>& betarol, qint64 lineRowid,
                             qint64 articleRowid, const QString& articleNumber, double quantity)
{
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

ReceiptTotals receiptTotals(const ReceiptDocument& doc)
{
    // A box that held no number counts as 0 in the products.
    const double price = doc.beszerzesiAr.asDouble();
    const double quantity = doc.mennyiseg.asDouble();
    const double vat = doc.afa.asDouble();
    ReceiptTotals t;
    t.osszesenNetto = price * quantity;
    t.bruttoAr = price * ((vat + 100) / 100);
    t.bruttoOsszesen = t.bruttoAr * quantity;
    return t;
}

namespace {
// Thrown inside the transaction to roll it back when the line turns out to have a number.
struct LineAlreadyNumbered {};

class RowLock {
public:
    RowLock(engine::Database& db, const QString& table, qint64 rowid)
        : locks_(db.locks()), table_(table), rowid_(rowid)
    {
        if (!locks_.lockRow(table_, rowid_, this))
            throw DbError(ErrorKind::Locked, QStringLiteral("Az adatot egy másik felhasználó zárolta."));
    }
    ~RowLock() { locks_.unlockRow(table_, rowid_, this); }
    RowLock(const RowLock&) = delete;
    RowLock& operator=(const RowLock&) = delete;

private:
    engine::LockFile& locks_;
    QString table_;
    qint64 rowid_;
};
} // namespace

qint64 issueReceiptDocument(engine::Database& vixrakt, qint64 lineRowid, const ReceiptDocument& doc)
{
    const ReceiptTotals totals = receiptTotals(doc);
    // The line's row lock keeps a window that is editing the line off it while the number goes in.
    RowLock lineLock(vixrakt, QStringLiteral("BEVET"), lineRowid);
    qint64 number = 0;
    try {
        // BEGIN IMMEDIATE: no other workstation reads the highest number until this one is stored.
        vixrakt.transaction([&] {
            const Value highest = vixrakt.scalar(QStringLiteral("SELECT Max([Sorszám]) FROM BeveteliBizonylat"));
            number = (highest.isNullOrEmpty() ? 0 : qint64(highest.asDouble())) + 1;
            const int marked = vixrakt.execute(
                QStringLiteral("UPDATE BEVET SET [BevétBizonylatszám] = ? WHERE rowid = ? "
                               "AND ([BevétBizonylatszám] Is Null OR [BevétBizonylatszám] <= 0)"),
                {Value(std::int64_t(number)), Value(std::int64_t(lineRowid))});
            if (marked == 0)
                throw LineAlreadyNumbered{};
            vixrakt.execute(
                QStringLiteral("INSERT INTO BeveteliBizonylat ([Sorszám], [Dátum], [BevétDátum], [EladóNeve], [EladóIrszám], "
                               "[EladóSzékhely], [EladóCím], [EladóAdószám], [Megnevezés], [Árukód], [Cikkszám], [Mennyiség], "
                               "[MennyEgység], [BeszerzésiNettóÁr], [ÖsszesenNettóÁr], [Devizanem], [ÁFA], [BruttóÁr], "
                               "[BruttóÖsszesen], [Bevételezte]) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {Value(std::int64_t(number)), Value(QDate::currentDate()), doc.bevetDatum, Value(doc.eladoNeve),
                 Value(doc.eladoIrszam), Value(doc.eladoSzekhely), Value(doc.eladoCim), Value(doc.eladoAdoszam),
                 Value(doc.megnevezes), Value(doc.arukod), Value(doc.cikkszam), doc.mennyiseg, Value(doc.mennyEgyseg),
                 doc.beszerzesiAr, Value(totals.osszesenNetto), Value(QString()), doc.afa, Value(totals.bruttoAr),
                 Value(totals.bruttoOsszesen), Value(doc.bevetelezte)});
        });
    } catch (const LineAlreadyNumbered&) {
        return 0;
    }
    return number;
}

} // namespace receipts
