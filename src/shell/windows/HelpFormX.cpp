/*
 * Shows a help text in a black window with a white, editable rich-text box and a menu bar holding
 * print and back. The topic key in Module1::SegedletKulcs is checked and cleared on each
 * activation; print sends the box's text to the printer, and back unloads the window.
 */
#include "HelpFormX.h"

#include "Dialogs.h"
#include "Format.h"
#include "Module1.h"
#include "Printing.h"

#include <QMenuBar>
#include <QTextEdit>

HelpFormX::HelpFormX()
    : FormBase(QStringLiteral("HelpFormX"))
{
    setWindowTitle(QString::fromUtf8("Segédlet (Help) - Palmorin"));
    setClientSizeTwips(11550, 7080);
    ui::setBackColor(client(), Qt::black);

    RichTextBox1 = new QTextEdit(client());
    RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
    RichTextBox1->setAcceptRichText(true);
    // White paper on the window's black.
    ui::setBackColor(RichTextBox1, Qt::white);
    ui::setForeColor(RichTextBox1, Qt::black);
    ui::place(RichTextBox1, 60, 60, 11430, 6960);

    HNyom = menuBar()->addAction(QString::fromUtf8("Nyomtat (&Print)"));
    HNyom->setObjectName(QStringLiteral("HNyom"));
    connect(HNyom, &QAction::triggered, this, &HelpFormX::HNyom_Click);
    Hki = menuBar()->addAction(QString::fromUtf8("Vissza (&Back)"));
    Hki->setObjectName(QStringLiteral("Hki"));
    connect(Hki, &QAction::triggered, this, &HelpFormX::Hki_Click);
}

HelpFormX& HelpFormX::instance()
{
    return ui::Forms::get<HelpFormX>();
}

void HelpFormX::Form_Load()
{
    ui::dialogs().setPointer(ui::Pointer::Arrow);
}

void HelpFormX::Form_Activate()
{
    // The program holds no topic texts: a named topic shows the empty box.
    if (Module1::SegedletKulcs.isEmpty()) {
        ui::dialogs().beep();
        RichTextBox1->setPlainText(QString::fromUtf8("Ehhez a modulhoz nincs segédlet!"));
    }
    // Cleared on every activation, so a later activation without a freshly set key takes the empty
    // branch.
    Module1::SegedletKulcs.clear();
}

void HelpFormX::HNyom_Click()
{
    // toPlainText drops the rich formatting. A false return beeps and shows a critical message;
    // success shows nothing.
    if (!ui::printPlainText(RichTextBox1->toPlainText(), QStringLiteral("Segédlet"))) {
        ui::dialogs().beep();
        ui::dialogs().message(QString::fromUtf8("A nyomtató nincs készenlétben!"), QString::fromUtf8("FIGYELEM!"),
                              ui::Icon::Critical);
    }
}

void HelpFormX::Hki_Click()
{
    unload();
}
