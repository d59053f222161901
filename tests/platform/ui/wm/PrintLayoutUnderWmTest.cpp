// Print layout windows and the windows with drawn pictures under a real window manager (run by
// run-under-wm.sh): closing a document's layout window with Alt+F4 is "Mégse" (no log row), and
// the pictures are on the screen where the person sees them. Screenshots are left beside the
// test program (look-<manager>-*.png) to be viewed.
#include "ArutulajOsszNyomFormX.h"
#include "ArutulajOsszesitoForm.h"
#include "BevBizNyomFormX.h"
#include "BeszallitoNyomFormX.h"
#include "CikkListaFormX.h"
#include "CikkNyomFormX.h"
#include "GyartasFormX.h"
#include "KivBizNyomFormX.h"
#include "OnScreenDialogs.h"
#include "ScriptedDialogs.h"
#include "UjVixFormX.h"
#include "ValutaArfolyamFormX.h"
#include "WmSupport.h"
#include "receipts/ReceiptFixture.h"
#include "support/KepPontok.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// How many pixels of the button, as the screen shows it, are close to a colour.
int onScreen(QWidget& button, const QColor& colour)
{
    // Maps the button's top-left corner to screen coordinates, so the grab of the whole screen
    // covers just the button's rectangle as it is shown, with anything the window manager puts
    // over it, and then counts the pixels there that are near the colour.
    const QPoint at = button.mapToGlobal(QPoint(0, 0));
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), button.width(), button.height()).toImage();
    return kozeliPontok(shot, colour);
}

class PrintLayoutUnderWm : public ReceiptFixture {
protected:
    void SetUp() override
    {
        // The print folder is set from the warehouse only after the base SetUp has run.
        ReceiptFixture::SetUp();
        screen.onUnexpected = nullptr;
        screen.setPrintFolder(warehouse.path());
    }
    OnScreenDialogs screen;
};

} // namespace

TEST_F(PrintLayoutUnderWm, AltF4OnADocumentsLayoutWindowIsMegseAndWritesNoLogRow)
{
    addArticle("C1", QStringLiteral("Őrölt kávé"), 10.0);
    addLine({{"MEGNEVEZES", QStringLiteral("Őrölt kávé")}, {QStringLiteral("Cikkszám"), "C1"}, {"MENNYISEG", 3.0},
             {"ELADONEV", QStringLiteral("Árvíz Kft.")}, {"BEDATUM", Value(QDate(2024, 3, 5))}, {QStringLiteral("Készletezve"), true}});
    // Each click builds a new receipt and a real print layout window; the window manager is driven
    // inside the whileShown callback while that window is shown.
    Module1::UjAdatMod = 0;
    UjVixFormX& w = UjVixFormX::instance();
    w.showModeless();

    // closedInTime is cleared only when Alt+F4 left the window mapped. The test then clicks
    // continue itself, so the layout window ends, NyomtatasS_Click returns and the assertions
    // still run.
    bool shown = false, closedInTime = true;
    screen.whileShown = [&](ui::FormBase& page) {
        shown = wm::active(page);
        wm::screenshot(QStringLiteral("bevbiznyom"));
        // To the focused window, as a person's Alt+F4 goes (the window manager's binding).
        wm::keys(QStringLiteral("alt+F4"));
        if (!wm::unmapped(page)) {
            closedInTime = false;
            static_cast<BevBizNyomFormX&>(page).continueButton()->click();
        }
    };
    // The answer is queued before the click because the question comes up inside NyomtatasS_Click,
    // before the layout window.
    screen.answer(ui::Answer::Yes, QStringLiteral("Kéri a bizonylat kiállítását?"));
    w.NyomtatasS_Click();

    ASSERT_TRUE(shown) << "the layout window never became the active window";
    EXPECT_TRUE(closedInTime) << "Alt+F4 did not close the layout window";
    // The layout window is the only modal window shown. Being cancelled sets NyomtatasMegszakitva
    // to 1 and adds no Regisztrálás row, while the receipt row written before printing stays.
    EXPECT_EQ(screen.modalShows(), QStringList{"BevBizNyomFormX"});
    EXPECT_EQ(Module1::NyomtatasMegszakitva, 1);
    EXPECT_EQ(rows("regiszt.mdb", QStringLiteral("Regisztrálás")), 0);
    EXPECT_EQ(rows("vixrakt.kmx", "BeveteliBizonylat"), 1) << "the document itself stays issued";
    w.unload();
}

TEST_F(PrintLayoutUnderWm, TheDrawnPicturesAreOnTheScreen)
{
    addSupplier(QStringLiteral("Árvíz Kft."), "9021", QStringLiteral("Győr"));
    const QColor zold(0, 140, 40), doboz(230, 190, 120), narancs(255, 128, 0);
    // Each case gives a name used for the trace and the screenshot file, a way to get the window,
    // the button whose picture is checked, and the picture's main colour.
    const struct {
        const char* nev;
        std::function<ui::FormBase&()> ablak;
        std::function<QPushButton*(ui::FormBase&)> gomb;
        QColor kepSzine;
    } esetek[] = {
        {"gyartas", [] { return std::ref<ui::FormBase>(GyartasFormX::instance()); },
         [](ui::FormBase& f) { return static_cast<GyartasFormX&>(f).Command1; }, doboz},
        {"arutulaj-osszesito", [] { return std::ref<ui::FormBase>(ArutulajOsszesitoForm::instance()); },
         [](ui::FormBase& f) { return static_cast<ArutulajOsszesitoForm&>(f).Command1; }, doboz},
        {"valuta-arfolyam", [] { return std::ref<ui::FormBase>(ValutaArfolyamFormX::instance()); },
         [](ui::FormBase& f) { return static_cast<ValutaArfolyamFormX&>(f).Command2; }, zold},
        {"bevbiznyom-gombok", [] { return std::ref<ui::FormBase>(BevBizNyomFormX::instance()); },
         [](ui::FormBase& f) { return static_cast<BevBizNyomFormX&>(f).continueButton(); }, zold},
        {"beszallitonyom", [] { return std::ref<ui::FormBase>(ui::Forms::get<BeszallitoNyomFormX>()); },
         [](ui::FormBase& f) { return static_cast<BeszallitoNyomFormX&>(f).continueButton(); }, zold},
        {"arutulaj-lista", [] { return std::ref<ui::FormBase>(ui::Forms::get<ArutulajOsszNyomFormX>()); },
         [](ui::FormBase& f) { return static_cast<ArutulajOsszNyomFormX&>(f).cancelButton(); }, narancs},
        {"cikklista", [] { return std::ref<ui::FormBase>(CikkListaFormX::instance()); },
         [](ui::FormBase& f) { return static_cast<CikkListaFormX&>(f).continueButton(); }, zold},
        {"cikknyom", [] { return std::ref<ui::FormBase>(CikkNyomFormX::instance()); },
         [](ui::FormBase& f) { return static_cast<CikkNyomFormX&>(f).continueButton(); }, zold},
        {"kivbiznyom", [] { return std::ref<ui::FormBase>(KivBizNyomFormX::instance()); },
         [](ui::FormBase& f) { return static_cast<KivBizNyomFormX&>(f).cancelButton(); }, QColor(200, 20, 20)},
    };
    for (const auto& e : esetek) {
        SCOPED_TRACE(e.nev);
        ui::FormBase& ablak = e.ablak();
        // The value stays -1 if the window never became active (or the callback never ran), and is
        // -2 if the form has no such button. Both fail the check against 8, as does a count of 8
        // or fewer matching pixels.
        int pontok = -1;
        screen.whileShown = [&](ui::FormBase& f) {
            if (wm::active(f)) {
                QPushButton* b = e.gomb(f);
                pontok = b ? onScreen(*b, e.kepSzine) : -2;
                wm::screenshot(QString::fromUtf8(e.nev));
            }
            // Unloading, and hiding the form if it is still visible, ends its modal loop so that
            // showModal returns and the next case can run.
            f.unload();
            if (f.isVisible())
                f.hideForm();
        };
        ablak.showModal();
        EXPECT_GT(pontok, 8) << "the button's picture is drawn on the screen";
    }
}
