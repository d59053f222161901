#pragma once
// The windows the program's main window opens by name, registered as the program registers them,
// so that a test can walk the menu as a user does.
#include "Ablakok.h"
#include "ArutulajOsszesitoForm.h"
#include "BeraktarozokFormX.h"
#include "BevetbizonylatFormX.h"
#include "CikkNyomFormX.h"
#include "CiksszamListaFormX.h"
#include "CimzettForm.h"
#include "CimzettOsszesitoForm.h"
#include "GyartasFormX.h"
#include "HelpFormX.h"
#include "KivetFormX.h"
#include "KivetbizonylatFormX.h"
#include "LiftekFormX.h"
#include "UjVixFormX.h"
#include "ValutaArfolyamFormX.h"
#include "ValutavaltoFormX.h"
#include "VamtarifaszamFormX.h"
#include "cikkszamform.h"
#include "frmLeltar.h"

inline void registerProgramWindows()
{
    ui::Ablakok::clear();
    ui::Ablakok::add<cikkszamform>(QStringLiteral("cikkszamform"));
    ui::Ablakok::add<BeraktarozokFormX>(QStringLiteral("BeraktarozokFormX"));
    ui::Ablakok::add<ArutulajOsszesitoForm>(QStringLiteral("ArutulajOsszesitoForm"));
    ui::Ablakok::add<CimzettForm>(QStringLiteral("CimzettForm"));
    ui::Ablakok::add<CimzettOsszesitoForm>(QStringLiteral("CimzettOsszesitoForm"));
    ui::Ablakok::add<VamtarifaszamFormX>(QStringLiteral("VamtarifaszamFormX"));
    ui::Ablakok::add<UjVixFormX>(QStringLiteral("UjVixFormX"));
    ui::Ablakok::add<BevetbizonylatFormX>(QStringLiteral("BevetbizonylatFormX"));
    ui::Ablakok::add<KivetFormX>(QStringLiteral("KivetFormX"));
    ui::Ablakok::add<GyartasFormX>(QStringLiteral("GyartasFormX"));
    ui::Ablakok::add<LiftekFormX>(QStringLiteral("LiftekFormX"));
    ui::Ablakok::add<KivetbizonylatFormX>(QStringLiteral("KivetbizonylatFormX"));
    ui::Ablakok::add<ValutaArfolyamFormX>(QStringLiteral("ValutaArfolyamFormX"));
    ui::Ablakok::add<ValutavaltoFormX>(QStringLiteral("ValutavaltoFormX"));
    ui::Ablakok::add<CiksszamListaFormX>(QStringLiteral("CiksszamListaFormX"));
    ui::Ablakok::set(QStringLiteral("CikkNyomFormX"), [] { return &CikkNyomFormX::UresLap(); });
    ui::Ablakok::add<queries::frmLeltar>(QStringLiteral("frmLeltar"));
    ui::Ablakok::add<HelpFormX>(QStringLiteral("HelpFormX"));
}
