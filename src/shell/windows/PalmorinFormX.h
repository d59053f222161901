#pragma once
// The main window: the program's start-up object and its hub. Creating it re-attaches the
// master tables of the main database; loading it sets the program-wide variables; its menu bar
// and toolbar open every other window, start the four companion programs and the TARIC page;
// closing it ends the program. It shows the name of the firm that operates the warehouse.

#include "Ablakok.h"
#include "Controls.h"
#include "DataControl.h"
#include "FormBase.h"

#include <QPointer>
#include <QUrl>
#include <functional>

class QAction;
class QMenu;
class QToolButton;

class PalmorinFormX : public ui::FormBase {
    Q_OBJECT
public:
    PalmorinFormX();
    static PalmorinFormX& instance();

    // The program's start: creates the main window and shows it. The exit status when the
    // warehouse could not be opened (the message has been shown and written to the error
    // output, no window is open), else 0 with the main window shown.
    static int Inditas();

    // False when the warehouse could not be opened at start-up (the main database missing or
    // damaged, a file of it unusable, a maintenance run holding it); the message has been shown
    // and the program is to end with a failure code.
    bool Elindult() const { return inditasiHiba_.isEmpty(); }
    const QString& InditasiHiba() const { return inditasiHiba_; }

    // Hides the main window while the lift register is open. Nothing calls it.
    void LiftekMutat();

    // The pages the window opens in the browser.
    static const QUrl TaricCim;
    static const QUrl KeszitoCim;

    // --- menu bar ---------------------------------------------------------------------
    void KCikkt_Click();
    void VixBeszallito_Click();
    void VixCimzett_Click();
    void VTSZSajat_Click();
    void KTARIC_Click();
    void VixArfolyam_Click();
    void VixBe_Click();
    void Gyartas_Click();
    void VixKiadas_Click();
    void BevetekLista_Click();
    void KivetLista_Click();
    void BevBiz_Click();
    void KivBiz_Click();
    void VixKeszlet_Click();
    void UgyfelOssz_Click();
    void BeszKesz_Click();
    void Leltar_Click();
    void SzamlaAllapot_Click();
    void Szamlazas_Click();
    void TartozasNyt_Click();
    void HaziPenztar_Click();
    void Munkalap_Click();
    void VixValValt_Click();
    void Adatbazis_Click();
    void FelKezik_Click();
    void Uzemelteto_Click();
    void Kilepes_Click();   // the exit routine

    // --- other clicks -------------------------------------------------------------------
    void Label3_Click();
    void Picture2_Click();

protected:
    void Form_Initialize() override;
    void Form_Load() override;

private:
    QAction* Menupont(QMenu* menu, const char* name, const QString& caption, void (PalmorinFormX::*handler)());
    QToolButton* Gomb(const char* name, const QString& toolTip, int left, const QIcon& icon,
                      void (PalmorinFormX::*handler)());
    // Opens a window of another subsystem through the opener registry; nothing when the program
    // has no such window.
    void Megnyit(const QString& ablakNev, ui::OwnerDuring kozben, int ujAdatMod = -1);
    void Mutat(ui::FormBase& ablak, ui::OwnerDuring kozben);
    void KulsoProgram(const QString& mappa, const QString& programFajl);
    void CegNevBeallitas();

    QString inditasiHiba_;
    // The one inventory window, made on the first choice of "Leltár".
    QPointer<ui::FormBase> TLeltar;

    ui::DataControl BettorzsData{this, QStringLiteral("vixrakt.kmx"), QStringLiteral("Bettorzs")};
    ui::Label* Label5 = nullptr;   // the edition digit
    ui::Label* Label6 = nullptr;   // the firm name
    ui::Label* Label3 = nullptr;   // the series label
    ui::Label* Picture2 = nullptr; // the maker's logo
};
