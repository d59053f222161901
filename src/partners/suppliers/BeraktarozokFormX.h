#pragma once
// The supplier window: the firms that sell goods into the warehouse, deposit goods in it or own
// goods held there. The person browses them in the list grid, edits the current one in the
// boxes, picks its country, finds one by the beginning of its name, adds and deletes suppliers,
// prints the list, and on leaving may have the rows left without a name removed.

#include "BoundControls.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "DbStep.h"
#include "FormBase.h"

#include <QProgressBar>
#include <QPushButton>

class QAction;

class BeraktarozokFormX : public ui::FormBase {
    Q_OBJECT
public:
    BeraktarozokFormX();
    static BeraktarozokFormX& instance();

    // --- commands ------------------------------------------------------------------------
    void UjAdat_Click();          // "Új beszállító"
    void BeszallTorol_Click();    // "Törlés"
    void mentkilep_Click();       // "Mentés-Kilépés"
    void BeszNyom_Click();        // "&Nyomtatás": the supplier list
    void UBRejtes_Click();        // "&Rejtés"
    void Command4_Click();        // "OK"
    void Command1_Click();        // "Ország kereső"
    void megse_Click();           // "Mégse"
    void keres_Click();           // name search
    void DBGrid2_DblClick();      // country pick

    // --- data sources ----------------------------------------------------------------------
    ui::DataControl Beraktarozok{this, "betarol.mdb", "beraktar", QString(23, QLatin1Char(' ')) + QStringLiteral("Beszállítók")};
    ui::DataControl Data1{this, "betarol.mdb", "Orszagjel"};
    ui::DataControl Regisztralas{this, "regiszt.mdb", QStringLiteral("Regisztrálás")};

    ui::DataGrid DBGrid1{this, Beraktarozok};
    ui::DataGrid DBGrid2{this, Data1, QStringLiteral("Dupla kattintással válasszon!")};

    // --- the current supplier -------------------------------------------------------------------
    ui::BoundText Text2{this, Beraktarozok, "BerNev"};
    ui::BoundText Text3{this, Beraktarozok, "BerIrszam"};
    ui::BoundText Text4{this, Beraktarozok, "BerSzekhely"};
    ui::BoundText Text5{this, Beraktarozok, "BerCim"};
    ui::BoundText Text6{this, Beraktarozok, "BerTelefon"};
    ui::BoundText Text7{this, Beraktarozok, "BerFax"};
    ui::BoundText Text8{this, Beraktarozok, "BerMobil"};
    ui::BoundText Text9{this, Beraktarozok, "BerAdoszam"};
    ui::BoundText Text10{this, Beraktarozok, "BerSzamlaszam"};
    ui::BoundText Text11{this, Beraktarozok, QStringLiteral("Kapcsolattartó")};
    ui::BoundText Text12{this, Beraktarozok, "UgyfelStatus"};
    ui::BoundText Text1{this, Beraktarozok, "recordID"};
    ui::BoundLabel Label14{this, Beraktarozok, "BerOrszag"};

    ui::Label* keres = nullptr;
    ui::Label* RichTextBox1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* megse = nullptr;
    QAction* UjAdat = nullptr;
    QAction* BeszallTorol = nullptr;
    QAction* mentkilep = nullptr;
    QAction* BeszNyom = nullptr;
    QAction* UBRejtes = nullptr;

protected:
    void Form_Initialize() override;
    void Form_Load() override;

private:
    void layOut();
    void UresTorzsElsoRekord();
    // Writes the boxes' changes into the current supplier; false (after the message) when the
    // database refused.
    bool mentes();
    void TeljesEllenorzes(bool nevNelkulisIs);
    ui::Refusal mentesiHiba();
    bool vanSor() const;
};
