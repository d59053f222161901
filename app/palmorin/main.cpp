// Palmorin: the main window is the start-up object; the program runs in the working folder,
// which is the active warehouse.
#include "AblakokRegisztralasa.h"
#include "Dialogs.h"
#include "FileSharing.h"
#include "Format.h"
#include "FormBase.h"
#include "PalmorinFormX.h"

#include <QApplication>

namespace {

// On the offscreen platform (a run from a script or a test) nobody sees a box, so a box of the
// start-up would wait for ever and the program would never end. Such a box is taken as closed
// without a choice; a failed start still says why on the error output.
class UnseenStartUpBoxes : public ui::QtDialogs {
public:
    ui::Answer message(const QString&, const QString&, ui::Icon, ui::Buttons buttons) override
    {
        switch (buttons) {
        case ui::Buttons::OK: return ui::Answer::OK;
        case ui::Buttons::YesNoCancel:
        case ui::Buttons::YesNo: return ui::Answer::No;
        case ui::Buttons::AbortRetryIgnore: return ui::Answer::Ignore;
        case ui::Buttons::OKCancel:
        case ui::Buttons::RetryCancel: return ui::Answer::Cancel;
        }
        return ui::Answer::Cancel;
    }
};

} // namespace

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

    UnseenStartUpBoxes unseen;
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    if (offscreen)
        ui::setDialogs(&unseen);
    int kilepesiKod = PalmorinFormX::Inditas();
    if (offscreen)
        ui::setDialogs(nullptr);
    if (kilepesiKod == 0)
        kilepesiKod = app.exec();
    ui::Forms::clear();
    return kilepesiKod;
}
