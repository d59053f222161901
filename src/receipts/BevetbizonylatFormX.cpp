/*
 * Builds the receipt document list by handing the shared list window one fixed description: its
 * captions, the receipt series, the per-day menu text, the grid's column captions, the three log
 * texts, the log tag word and the receipt page. The description is a function-local static, so the
 * reference the list window keeps to it stays valid for as long as the program runs.
 */
#include "BevetbizonylatFormX.h"

#include "BevBizNyomFormX.h"

namespace {
const BizonylatLista::Leiras& leiras()
{
    // The list pairs these captions with the receipt table's columns by position, so their order
    // must follow the table's column order; captions beyond the table's column count are dropped.
    static const BizonylatLista::Leiras l{
        QStringLiteral("BevetbizonylatFormX"),
        QStringLiteral("Bevételi bizonylatok módosítása - Palmorin - Velquarin"),
        QStringLiteral("Bevételi bizonylatok tételei"),
        documents::receipts(),
        QStringLiteral("Eladó összes napi bizonylata"),
        {QStringLiteral("Azonosító"),
         QStringLiteral("Sorszám"),
         QStringLiteral("Dátum"),
         QStringLiteral("Bevétel dátuma"),
         QStringLiteral("Eladó neve"),
         QStringLiteral("Eladó ir.szám"),
         QStringLiteral("Eladó székhelye"),
         QStringLiteral("Eladó címe"),
         QStringLiteral("Eladó adószáma"),
         QStringLiteral("Megnevezés"),
         QStringLiteral("Árukód"),
         QStringLiteral("Cikkszám"),
         QStringLiteral("Mennyiség"),
         QStringLiteral("Menny.egység"),
         QStringLiteral("Beszerzési nettó ár"),
         QStringLiteral("Összesen nettó ár"),
         QStringLiteral("Devizanem"),
         QStringLiteral("ÁFA %"),
         QStringLiteral("Bruttó ár"),
         QStringLiteral("Bruttó ár összesen"),
         QStringLiteral("Bevételezte")},
        QStringLiteral("Bevételi bizonylatok belépés"),
        QStringLiteral("Bevételi bizonylat másolat nyomtatása"),
        QStringLiteral("Bevételi bizonylat(ok) nyomtatása"),
        QStringLiteral("VixRaktW"),
        []() -> BizNyomLap& { return BevBizNyomFormX::instance(); }};
    return l;
}
} // namespace

BevetbizonylatFormX::BevetbizonylatFormX()
    : BizonylatLista(leiras())
{
}

BevetbizonylatFormX& BevetbizonylatFormX::instance()
{
    return ui::Forms::get<BevetbizonylatFormX>();
}
