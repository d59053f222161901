// Palmorin: the main window is the start-up object; the program runs in the working folder,
// which is the active warehouse.
#include "Ablakok.h"
#include "ArutulajOsszesitoForm.h"
#include "BeraktarozokFormX.h"
#include "BevetbizonylatFormX.h"
#include "CikkNyomFormX.h"
#include "CiksszamListaFormX.h"
#include "CimzettForm.h"
#include "CimzettOsszesitoForm.h"
#include "Dialogs.h"
#include "FileSharing.h"
#include "Format.h"
#include "FormBase.h"
#include "GyartasFormX.h"
#include "HelpFormX.h"
#include "KivetFormX.h"
#include "LiftekFormX.h"
#include "KivetbizonylatFormX.h"
#include "PalmorinFormX.h"
#include "UjVixFormX.h"
#include "ValutaArfolyamFormX.h"
#include "ValutavaltoFormX.h"
#include "VamtarifaszamFormX.h"
#include "cikkszamform.h"
#include "frmLeltar.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    engine::shareNewFilesAsFolder(QStringLiteral("."));   // the working folder is the warehouse
    QApplication::setApplicationName(QStringLiteral("Palmorin"));
    ui::installHungarian(app);
    ui::setProgramTitle(QStringLiteral("Palmorin"));
    // The main window's exit routine ends the program, not the last window that hides.
    app.setQuitOnLastWindowClosed(false);

    // The windows that one window opens from another, by name.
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
    // The stock window shows the article data sheet empty, with its design captions.
    ui::Ablakok::set(QStringLiteral("CikkNyomFormX"), [] { return &CikkNyomFormX::UresLap(); });
    ui::Ablakok::add<queries::frmLeltar>(QStringLiteral("frmLeltar"));
    ui::Ablakok::add<HelpFormX>(QStringLiteral("HelpFormX"));

    int kilepesiKod = 0;
    PalmorinFormX& foablak = PalmorinFormX::instance();
    if (!foablak.Elindult()) {
        QTextStream(stderr) << foablak.InditasiHiba() << '\n';
        kilepesiKod = 1;
    } else {
        foablak.showModeless();
        kilepesiKod = app.exec();
    }
    ui::Forms::clear();
    return kilepesiKod;
}
