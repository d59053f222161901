/*
 * Shows the user manual, built as HTML, in a read-only white box on a black window, with a print
 * button, a notice label and an exit button below it. The text is loaded once in the constructor,
 * and the window is reached through its single instance. Printing recolours its button while it
 * runs and reports a failure. The exit button and the quit flag both run the same exit routine.
 */
#include "PalmorinFelhasznaloiKezikonyvForm.h"

#include "Controls.h"
#include "Dialogs.h"
#include "Format.h"
#include "Kezikonyv.h"
#include "Printing.h"

#include <QPushButton>
#include <QTextEdit>

const QString PalmorinFelhasznaloiKezikonyvForm::RtfFajl = QString::fromUtf8("PalmorinKezikonyvEgységes.rtf");

PalmorinFelhasznaloiKezikonyvForm::PalmorinFelhasznaloiKezikonyvForm()
    : FormBase(QStringLiteral("PalmorinFelhasznaloiKezikonyvForm"))
{
    setWindowTitle(QString::fromUtf8("Felhasználói kézikönyv - Palmorin - Velquarin"));
    setClientSizeTwips(14805, 9000);
    ui::setBackColor(client(), Qt::black);

    RichTextBox1 = new QTextEdit(client());
    RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
    RichTextBox1->setReadOnly(true);
    // White paper on the window's black.
    ui::setBackColor(RichTextBox1, Qt::white);
    ui::setForeColor(RichTextBox1, Qt::black);
    // A 16-pixel inner margin keeps the text off the box's edge.
    RichTextBox1->document()->setDocumentMargin(16);
    RichTextBox1->setHtml(Kezikonyv::Html());
    ui::place(RichTextBox1, 120, 120, 14565, 8100);

    Command2 = new QPushButton(QString::fromUtf8("Nyomtatás (Print)"), client());
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setToolTip(QString::fromUtf8("Alapértelmezett nyomtatóra"));
    ui::place(Command2, 120, 8400, 2400, 450);
    connect(Command2, &QPushButton::clicked, this, &PalmorinFelhasznaloiKezikonyvForm::Command2_Click);

    Label1 = new ui::Label(this, QString::fromUtf8("Figyelem! A kézikönyv RTF formátumban egységes szerkezetben is "
                                                   "hozzáférhető a program munkakönyvtárában!"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignCenter);
    ui::setBackColor(Label1, ui::vbColor(0x404040));
    ui::setForeColor(Label1, Qt::white);
    // Without autofill a QLabel does not paint its palette background, so the dark fill set above
    // would not show.
    Label1->setAutoFillBackground(true);
    ui::place(Label1, 2700, 8340, 9400, 570);

    Kilepes = new QPushButton(QString::fromUtf8("Kilépés (Exit)"), client());
    Kilepes->setObjectName(QStringLiteral("Kilepes"));
    ui::place(Kilepes, 12285, 8400, 2400, 450);
    connect(Kilepes, &QPushButton::clicked, this, &PalmorinFelhasznaloiKezikonyvForm::Kilepes_Click);
    setDefaultButton(Kilepes);

    GombSzin(Command2, Qt::white);
    GombSzin(Kilepes, Qt::white);
    useQuitFlag([this] { Kilepes_Click(); });
}

PalmorinFelhasznaloiKezikonyvForm& PalmorinFelhasznaloiKezikonyvForm::instance()
{
    return ui::Forms::get<PalmorinFelhasznaloiKezikonyvForm>();
}

// Replaces the native button look with a stylesheet. For Qt::white, %1 becomes #ffffff, giving a
// white button with black text and a grey 1px border, and a 2px inset border while pressed.
void PalmorinFelhasznaloiKezikonyvForm::GombSzin(QPushButton* gomb, const QColor& szin)
{
    gomb->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: black; border: 1px solid #808080; padding: 2px; }"
                                       "QPushButton:pressed { border: 2px inset #808080; }")
                            .arg(szin.name()));
}

void PalmorinFelhasznaloiKezikonyvForm::Form_Load()
{
    ui::dialogs().setPointer(ui::Pointer::Arrow);
}

void PalmorinFelhasznaloiKezikonyvForm::Command2_Click()
{
    // The hourglass and the green button mark the print as running. On failure, the pointer goes
    // back to the arrow before the message box and the button turns white again. The early return
    // then skips the success path, which does the same two resets in the other order.
    ui::dialogs().setPointer(ui::Pointer::Hourglass);
    GombSzin(Command2, ui::vbColor(0x00FF00));
    const bool kesz = ui::printPlainText(RichTextBox1->toPlainText(), QStringLiteral("Palmorin felhasználói kézikönyv"));
    if (!kesz) {
        ui::dialogs().setPointer(ui::Pointer::Arrow);
        ui::dialogs().beep();
        ui::dialogs().message(QString::fromUtf8("A nyomtató nincs készenlétben!"), QString::fromUtf8("FIGYELEM! HIBA!"),
                              ui::Icon::Critical);
        GombSzin(Command2, Qt::white);
        return;
    }
    GombSzin(Command2, Qt::white);
    ui::dialogs().setPointer(ui::Pointer::Arrow);
}

void PalmorinFelhasznaloiKezikonyvForm::Kilepes_Click()
{
    SetQui(0);
    unload();
}
