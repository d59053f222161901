// Dorvalin, the database maintenance tool: "dorvalin" opens its window, "dorvalin /s" runs the
// migration at once and ends with its outcome as the exit status.
#include "FileSharing.h"
#include "FormBase.h"
#include "Format.h"
#include "mdlDorvalin.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    engine::shareNewFilesAsFolder(QStringLiteral("."));   // the working folder is the warehouse
    ui::installHungarian(app);
    const std::optional<int> status = mdlDorvalin::Main(mdlDorvalin::ParancssorSzoveg(app.arguments()));
    const int rc = status ? *status : app.exec();
    ui::Forms::clear();
    return rc;
}
