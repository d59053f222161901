/*
 * Starts Dorvalin either unattended, running the migration once and turning how it ended into an
 * exit status, or interactively, showing the window and ending the application when it unloads.
 */
#include "mdlDorvalin.h"

#include "Dialogs.h"
#include "Form1.h"

#include <QCoreApplication>

namespace mdlDorvalin {

QString ParancssorSzoveg(const QStringList& arguments)
{
    // mid(1) drops the program's own path; a list holding only that path gives the empty text.
    return arguments.mid(1).join(QLatin1Char(' '));
}

std::optional<int> Main(const QString& argumentText)
{
    ui::setProgramTitle(QStringLiteral("Dorvalin"));
    Form1& form = Form1::instance();
    // Trimmed and lowered, so " /S " matches but "/s x" does not.
    if (argumentText.trimmed().toLower() == QLatin1String("/s")) {
        form.showModeless();
        form.Command1_Click();
        form.unload();
        switch (form.utolsoFutas()) {
        case Form1::Kimenet::Rendben: return 0;
        case Form1::Kimenet::Megszakitva: return 2;
        case Form1::Kimenet::Elutasitva: return 3;
        // Hianyos, and NemFutott when nothing ran, both give 1.
        default: return 1;
        }
    }
    QObject::connect(&form, &ui::FormBase::unloaded, qApp, &QCoreApplication::quit);
    form.showModeless();
    return std::nullopt;
}

} // namespace mdlDorvalin
