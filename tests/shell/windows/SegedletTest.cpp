// The help window and the user-manual window: the help key consumed, printing to the printer
// (a PDF file here) and the printer that is not ready.
#include "ShellTest.h"

#include "HelpFormX.h"
#include "PalmorinFelhasznaloiKezikonyvForm.h"

#include <QFileInfo>
#include <algorithm>
#include <QPushButton>
#include <QTextEdit>

// The key is cleared when the window becomes active. The program holds no topic texts, so the
// first showing has an empty text and no beep. A second showing with the key already empty shows
// the no-help sentence and beeps once.
TEST_F(ShellTest, TheHelpWindowTakesTheKeyWhenItBecomesActive)
{
    HelpFormX& f = HelpFormX::instance();
    Module1::SegedletKulcs = "BevetbizonylatFormX";
    d->onModal("HelpFormX", [&](ui::FormBase& a) {
        EXPECT_EQ(Module1::SegedletKulcs, "");
        EXPECT_EQ(f.RichTextBox1->toPlainText(), "") << "the program holds no topic texts";
        EXPECT_EQ(d->beeps(), 0);
        a.unload();
    });
    // The handler unloads the window inside the modal, so showModal returns before the title is
    // checked.
    f.showModal();
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Segédlet (Help) - Palmorin"));

    d->onModal("HelpFormX", [&](ui::FormBase&) {
        EXPECT_EQ(f.RichTextBox1->toPlainText(), QString::fromUtf8("Ehhez a modulhoz nincs segédlet!"));
        EXPECT_EQ(d->beeps(), 1);
        // Hki closes the window by unloading it, as the isLoaded check afterwards confirms.
        f.Hki->trigger();
    });
    f.showModal();
    EXPECT_FALSE(f.isLoaded());
    EXPECT_EQ(Module1::SegedletKulcs, "");
}

TEST_F(ShellTest, TheHelpTextPrintsAndAPrinterThatIsNotReadyIsReported)
{
    HelpFormX& f = HelpFormX::instance();
    // With no modal handler registered, the window stays open after showModal returns, so its
    // print action can be triggered.
    f.showModal();   // without a key: the "no help" text
    f.HNyom->trigger();
    ASSERT_EQ(d->printJobs().size(), 1u);
    EXPECT_TRUE(pdfSzoveg(d->printJobs()[0].pdfPath).contains(QString::fromUtf8("Ehhez a modulhoz nincs segédlet!")));
    EXPECT_EQ(d->messageCount(), 0);

    // After failPrinting, printing shows a critical message and leaves the help window open.
    d->failPrinting();
    f.HNyom->trigger();
    ASSERT_EQ(d->messageCount(), 1);
    EXPECT_EQ(d->lastMessage().text, QString::fromUtf8("A nyomtató nincs készenlétben!"));
    EXPECT_EQ(d->lastMessage().title, QString::fromUtf8("FIGYELEM!"));
    EXPECT_EQ(d->lastMessage().icon, ui::Icon::Critical);
    EXPECT_TRUE(f.isVisible());
    f.Hki->trigger();
}

TEST_F(ShellTest, TheManualWindowShowsAndPrintsTheManual)
{
    PalmorinFelhasznaloiKezikonyvForm& f = PalmorinFelhasznaloiKezikonyvForm::instance();
    f.showModal();
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Felhasználói kézikönyv - Palmorin - Velquarin"));
    const QString kezikonyv = f.RichTextBox1->toPlainText();
    EXPECT_TRUE(kezikonyv.contains(QString::fromUtf8("Felhasználó adatai")));
    EXPECT_TRUE(kezikonyv.contains(QString::fromUtf8("Adatbázisok szervize")));
    EXPECT_EQ(f.Command2->toolTip(), QString::fromUtf8("Alapértelmezett nyomtatóra"));

    f.Command2->click();
    ASSERT_EQ(d->printJobs().size(), 1u);
    const QString nyomtatott = pdfSzoveg(d->printJobs()[0].pdfPath);
    EXPECT_TRUE(nyomtatott.contains(QString::fromUtf8("Felhasználó adatai")));
    EXPECT_TRUE(nyomtatott.contains(QString::fromUtf8("Számlázás állapota")));
    // Printing sets the hourglass exactly once and returns the pointer to the arrow.
    EXPECT_EQ(std::count(d->pointerHistory().begin(), d->pointerHistory().end(), ui::Pointer::Hourglass), 1);
    EXPECT_EQ(d->pointer(), ui::Pointer::Arrow);
    // The button's style sheet holds white after printing, and holds it again after a failed
    // print.
    EXPECT_TRUE(f.Command2->styleSheet().contains("#ffffff"));

    d->failPrinting();
    f.Command2->click();
    ASSERT_EQ(d->messageCount(), 1);
    EXPECT_EQ(d->lastMessage().text, QString::fromUtf8("A nyomtató nincs készenlétben!"));
    // This window's title for the printer message differs from the help window's.
    EXPECT_EQ(d->lastMessage().title, QString::fromUtf8("FIGYELEM! HIBA!"));
    EXPECT_EQ(d->lastMessage().icon, ui::Icon::Critical);
    EXPECT_TRUE(f.Command2->styleSheet().contains("#ffffff")) << "the button is white again";
    EXPECT_EQ(d->pointer(), ui::Pointer::Arrow);
    EXPECT_TRUE(f.isVisible());

    // Closing from the frame runs the window's exit routine, which unloads it.
    f.close();   // by the frame: the exit routine
    EXPECT_FALSE(f.isLoaded());
}
