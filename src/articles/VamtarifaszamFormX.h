#pragma once
// The firm's own customs tariff number table (Vámtarifaszám of betarol.mdb): a grid over every
// column, the number, the description and the special unit in boxes, adding, deleting,
// searching, and the ten-digit rule at OK and on the way out.

#include "BoundControls.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "FormBase.h"

#include <QPushButton>

class QAction;
class QMenu;
class QWidget;

class VamtarifaszamFormX : public ui::FormBase {
    Q_OBJECT
public:
    VamtarifaszamFormX();
    static VamtarifaszamFormX& instance();

    // The article window's "Új vámtarifaszám", up to the show: gets the tariff table ready
    // (its first row current; an empty table gets one blank row, stored at once) and shows the
    // tariff window modally over owner. False when it stopped at a refusal (the blank row could
    // not be added or stored); the message has then been shown and the window was not shown.
    // The caller refreshes its tariff picker afterwards; VTSZ holds the number last accepted.
    static bool UjVamC(QWidget* owner);

    // The number that OK last accepted (ten digits); emptied when UjVamC starts.
    QString VTSZ;

    // --- handlers -----------------------------------------------------------------------
    void DBGrid1_Click();
    void DBGrid1_KeyPress(int& key);
    void vt02_Click();     // Új vámtarifaszám
    void vt05_Click();     // Törlés
    void vt07_Click();     // Ellenőrzés-Kilépés
    void vt09_Click();     // search by number
    void vt10_Click();     // search by description
    void OKE_Click();
    void megse_Click();
    void VTRejt_Click();

    // --- controls -----------------------------------------------------------------------
    ui::DataControl Vamtarifaszam{this, QStringLiteral("betarol.mdb"), QStringLiteral("Vámtarifaszám"),
                                  QString(42, QLatin1Char(' ')) + QStringLiteral("Vámtarifaszám törzs")};
    ui::DataControl Regisztrálás{this, QStringLiteral("Regiszt.mdb"), QStringLiteral("Regisztrálás")};
    ui::DataGrid DBGrid1{this, Vamtarifaszam, QStringLiteral("Oszlopra kattintva rendez (index)!")};
    ui::BoundText Text1{this, Vamtarifaszam, QStringLiteral("Vámtarifaszám")};
    ui::Label* Label2;
    ui::Label* Label7;
    ui::BoundText Text2{this, Vamtarifaszam, QStringLiteral("Tarifális megnevezés")};
    ui::Label* Label1;
    ui::Label* Label8;
    ui::BoundText Text3{this, Vamtarifaszam, QStringLiteral("KulonosMertekegyseg")};
    QPushButton* OKE;
    QPushButton* megse;

    QMenu* vt01;
    QAction* vt02;
    QAction* vt05;
    QAction* vt07;
    QMenu* vt08;
    QAction* vt09;
    QAction* vt10;
    QMenu* VamtSeg;
    QAction* VTRejt;

protected:
    void Form_Initialize() override;
    void Form_Load() override;
    void Form_QueryUnload(bool& cancel, ui::UnloadMode mode) override;
    void Form_Unload(bool& cancel) override;

private:
    bool vanAktualisSor() const;
    void UtolsoSorJelol();
    bool UresSorFelvetele();
    void Kereses(const QString& mezo, const QString& kerdes, const QString& cim, const QString& nincs,
                 const QString& nincsCim);
    void HosszHiba();
    void RacsSzerkesztesLezarasa();
    void Bezaras();
};
