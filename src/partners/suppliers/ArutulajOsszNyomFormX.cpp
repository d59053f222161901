/*
 * Builds the movement sheet's page on the shared list layout; instance() returns the registry's
 * single copy.
 */
#include "ArutulajOsszNyomFormX.h"

ArutulajOsszNyomFormX::ArutulajOsszNyomFormX()
    : ListaNyomLayout(QStringLiteral("ArutulajOsszNyomFormX"), {QStringLiteral("ÁRUTULAJDONOS - BERAKTÁROZÓ"), true, 375, false, true})
{
}

ArutulajOsszNyomFormX& ArutulajOsszNyomFormX::instance()
{
    return ui::Forms::get<ArutulajOsszNyomFormX>();
}
