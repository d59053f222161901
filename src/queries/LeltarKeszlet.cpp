#include "LeltarKeszlet.h"

#include "Format.h"

namespace queries {

qint64 LeltarSorokSzama(engine::Database& vixrakt, const QDate& nap)
{
    return vixrakt.scalar(QStringLiteral("SELECT COUNT(*) AS C FROM LELTAR WHERE TS = ?"), {engine::Value(nap)}).asInt();
}

bool VanLeltar(engine::Database& vixrakt, const QDate& nap)
{
    return vixrakt.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM LELTAR WHERE TS = ?)"), {engine::Value(nap)}).asInt() != 0;
}

int LeltarFelvetel(engine::Database& vixrakt)
{
    // Issues are matched with IS, so that a receipt group with no unit or no VAT rate is
    // reduced by the issues that have none either (with = a Null matches nothing, and the book
    // stock would keep every issued piece).
    static const QString beszuras = QStringLiteral(
        "INSERT INTO LELTAR (NEV,ME,AFA,EAR,K) "
        " SELECT BEVET.MEGNEVEZES, BEVET.MENNY_EGYS, BEVET.AFA, AVG(NETTO) AS ear, "
        " Sum(BEVET.MENNYISEG)-(SELECT IIF(ISNULL(SUM(MENNYISEG)),0,SUM(MENNYISEG)) FROM KIVET "
        " WHERE MEGNEVEZES IS BEVET.MEGNEVEZES AND MENNY_EGYS IS BEVET.MENNY_EGYS and AFA IS BEVET.AFA) AS m "
        " From BEVET "
        " GROUP BY BEVET.MEGNEVEZES, BEVET.MENNY_EGYS, BEVET.AFA");
    int beszurt = 0;
    // One write transaction: the check is repeated under the file's write lock, so of two
    // workstations the second finds the first one's snapshot and leaves it (and its counts) alone.
    vixrakt.transaction([&] {
        if (VanLeltar(vixrakt, QDate::currentDate()))
            return;
        beszurt = vixrakt.execute(beszuras);
        vixrakt.execute(QStringLiteral("UPDATE LELTAR SET VK=K,ELE=0,ELA=0,ELT=0 WHERE TS = DATE()"));
    });
    return beszurt;
}

void LeltarVisszairas(engine::Database& vixrakt, const engine::Bookmark& sor, const LeltarSzamlalas& ertekek)
{
    // The line window's check, for whoever writes a count: nothing is counted below zero, and a
    // count beyond what a number holds exactly is not the one typed.
    if (!ui::amountHeld(ertekek.ValosKeszlet))
        throw engine::DbError(engine::ErrorKind::Other, ui::notHeldExactlyMessage(QString::fromUtf8("Valós készlet")), true);
    if (ertekek.ValosKeszlet < 0)
        throw engine::DbError(engine::ErrorKind::Other, QString::fromUtf8("A valós készlet nem lehet negatív!"), true);
    auto leltar = vixrakt.openRecordset(QStringLiteral("LELTAR"));
    leltar->setBookmark(sor);
    leltar->edit();
    leltar->setValue(QStringLiteral("VK"), ertekek.ValosKeszlet);
    leltar->setValue(QStringLiteral("ELT"), ertekek.Elteres);
    leltar->setValue(QStringLiteral("ELE"), ertekek.ElteresErteke);
    leltar->setValue(QStringLiteral("ELA"), ertekek.ElteresAFA);
    leltar->update();
}

} // namespace queries
