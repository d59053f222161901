// Palmorin: the main window is the start-up object; the program runs in the working folder,
// which is the active warehouse.
#include "AblakokRegisztralasa.h"
#include "Dialogs.h"
#include "FileSharing.h"
#include "Format.h"
#include "FormBase.h"
#include "PalmorinFormX.h"

#include <QApplication>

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
    AblakokRegisztralasa();

    int kilepesiKod = PalmorinFormX::Inditas();
    if (kilepesiKod == 0)
        kilepesiKod = app.exec();
    ui::Forms::clear();
    return kilepesiKod;
}
