/*
 * Gives the issue document list all of its behaviour by handing the shared document-list base one
 * fixed description. That description holds a set of captions and messages, the issues document
 * set, the column headings of the item grid, and a factory for the print window. The constructor
 * only passes the description on, and instance returns the one window kept by the forms registry.
 */
#include "KivetbizonylatFormX.h"

#include "KivBizNyomFormX.h"

namespace {
const BizonylatLista::Leiras& leiras()
{
    // Built once, on the first call, as a function-local static, so every construction shares it.
    // The last member is a callable, so KivBizNyomFormX::instance is reached only when the base
    // calls it.
    static const BizonylatLista::Leiras l{
        QStringLiteral("KivetbizonylatFormX"),
        QStringLiteral("Kiadási bizonylatok - VixRaktW"),
        QStringLiteral("Kiadási bizonylatok tételei"),
        documents::issues(),
        QStringLiteral("Vevő összes napi bizonylata"),
        {QStringLiteral("Azonosító"),
         QStringLiteral("Sorszám"),
         QStringLiteral("Dátum"),
         QStringLiteral("Kiadás dátuma"),
         QStringLiteral("Vásárló neve"),
         QStringLiteral("Vásárló ir.szám"),
         QStringLiteral("Vásárló székhelye"),
         QStringLiteral("Vásárló címe"),
         QStringLiteral("Vásárló adószáma"),
         QStringLiteral("Megnevezés"),
         QStringLiteral("Árukód"),
         QStringLiteral("Cikkszám"),
         QStringLiteral("Mennyiség"),
         QStringLiteral("Menny.egység"),
         QStringLiteral("Eladási  nettó ár"),
         QStringLiteral("Összesen nettó ár"),
         QStringLiteral("Devizanem"),
         QStringLiteral("ÁFA"),
         QStringLiteral("Bruttó ár"),
         QStringLiteral("Bruttó ár összesen"),
         QStringLiteral("Kiadta")},
        QStringLiteral("Kiadási bizonylatok belépés"),
        QStringLiteral("Kiadási bizonylat másolat nyomtatása"),
        QStringLiteral("Kiadási bizonylat másolat nyomtatása"),
        QStringLiteral("Qv"),
        []() -> BizNyomLap& { return KivBizNyomFormX::instance(); }};
    return l;
}
} // namespace

KivetbizonylatFormX::KivetbizonylatFormX()
    : BizonylatLista(leiras())
{
}

KivetbizonylatFormX& KivetbizonylatFormX::instance()
{
    return ui::Forms::get<KivetbizonylatFormX>();
}
