// Palmorin: the main window is the start-up object; the program runs in the working folder,
// which is the active warehouse.
#include "Ablakok.h"
#include "BevetbizonylatFormX.h"
#include "CiksszamListaFormX.h"
#include "Dialogs.h"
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
    QApplication::setApplicationName(QStringLiteral("Palmorin"));
    ui::installHungarian(app);
    ui::setProgramTitle(QStringLiteral("Palmorin"));
    // The main window's exit routine ends the program, not the last window that hides.
    app.setQuitOnLastWindowClosed(false);

    // The windows that the main window opens from its menu and toolbar.
    Ablakok::cikkszamform = [] { return &cikkszamform::instance(); };
    Ablakok::VamtarifaszamFormX = [] { return &VamtarifaszamFormX::instance(); };
    Ablakok::UjVixFormX = [] { return &UjVixFormX::instance(); };
    Ablakok::BevetbizonylatFormX = [] { return &BevetbizonylatFormX::instance(); };
    Ablakok::KivetFormX = [] { return &KivetFormX::instance(); };
    Ablakok::GyartasFormX = [] { return &GyartasFormX::instance(); };
    Ablakok::LiftekFormX = [] { return &LiftekFormX::instance(); };
    Ablakok::KivetbizonylatFormX = [] { return &KivetbizonylatFormX::instance(); };
    // The article window's issue command (kept disabled in this program) shows the issue window.
    cikkszamform::KivetAblakMegnyitasa = [](QWidget* owner) {
        KivetFormX::instance().showModal(qobject_cast<ui::FormBase*>(owner));
    };
    Ablakok::ValutaArfolyamFormX = [] { return &ValutaArfolyamFormX::instance(); };
    Ablakok::ValutavaltoFormX = [] { return &ValutavaltoFormX::instance(); };
    Ablakok::CiksszamListaFormX = [] { return &CiksszamListaFormX::instance(); };
    Ablakok::frmLeltar = [] { return &queries::frmLeltar::instance(); };
    // The document lists' help item shows the shell's help window.
    BevetbizonylatFormX::SegedletMegnyitas = [] { HelpFormX::instance().showModal(); };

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
