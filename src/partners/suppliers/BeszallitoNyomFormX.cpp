/*
 * Gives the shared list layout the supplier design: its title, plain first row, 615-twip buttons,
 * white brand line, small button icons.
 */
#include "BeszallitoNyomFormX.h"

BeszallitoNyomFormX::BeszallitoNyomFormX()
    : ListaNyomLayout(QStringLiteral("BeszallitoNyomFormX"), {QStringLiteral("BESZÁLLÍTÓK - BERAKTÁROZÓK"), false, 615, true, false})
{
}

BeszallitoNyomFormX& BeszallitoNyomFormX::instance()
{
    return ui::Forms::get<BeszallitoNyomFormX>();
}
