#pragma once
// The addressee window: the customers that goods are issued to and the owners of lifts. The
// person browses them in the list grid, edits the current one in the boxes, picks its country,
// finds one by the beginning of its name, adds, deletes and renumbers them, saves the current
// one with a log row, prints the list, and on leaving may have the rows left without a name
// removed.

#include "BoundControls.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "DbStep.h"
#include "FormBase.h"

#include <QPushButton>

class QAction;

class CimzettForm : public ui::FormBase {
    Q_OBJECT
public:
    CimzettForm();
    static CimzettForm& instance();

    // --- commands ------------------------------------------------------------------------
    void UjAdat_Click();          // "Új címzett"
    void CimzettTorol_Click();    // "Törlés"
    void mentkilep_Click();       // "Mentés-Kilépés"
    void CimSzerviz_Click();      // "&Szerviz (ID)": renumbering
    void CimzettNyom_Click();     // "&Nyomtatás": the addressee list
    void CimzettRejt_Click();     // "&Rejtés"
    void Command4_Click();        // "OK"
    void Command1_Click();        // "Ország keresés"
    void megse_Click();           // "Mégse"
    void keres_Click();           // name search
    void DBGrid2_DblClick();      // country pick

    // --- data sources ----------------------------------------------------------------------
    ui::DataControl Cimzett{this, "kitarol.mdb", QStringLiteral("Címzett"),
                            QString(14, QLatin1Char(' ')) + QStringLiteral("Címzettek, vevők törzs")};
    ui::DataControl Data1{this, "betarol.mdb", "Orszagjel"};
    ui::DataControl Regisztralas{this, "regiszt.mdb", QStringLiteral("Regisztrálás")};

    ui::DataGrid DBGrid1{this, Cimzett};
    ui::DataGrid DBGrid2{this, Data1, QStringLiteral("Dupla kattintással válasszon!")};

    // --- the current addressee ---------------------------------------------------------------
    ui::BoundText Text2{this, Cimzett, "CimNev"};
    ui::BoundText Text3{this, Cimzett, "CimIrszam"};
    ui::BoundText Text4{this, Cimzett, "CimSzekhely"};
    ui::BoundText Text5{this, Cimzett, "CimCim"};
    ui::BoundText Text6{this, Cimzett, "CimTelefon"};
    ui::BoundText Text7{this, Cimzett, "CimFax"};
    ui::BoundText Text8{this, Cimzett, "CimMobil"};
    ui::BoundText Text9{this, Cimzett, "CimAdoszam"};
    ui::BoundText Text10{this, Cimzett, "CimSzamlaszam"};
    ui::BoundText Text11{this, Cimzett, QStringLiteral("Kapcsolattartó")};
    ui::BoundText Text12{this, Cimzett, "SzamlazasSzekhelye"};
    ui::BoundText Text13{this, Cimzett, "SzamlazasIrszama"};
    ui::BoundText Text14{this, Cimzett, "SzamlazasCime"};
    ui::BoundText Text15{this, Cimzett, "VevoKodja"};
    ui::BoundText Text1{this, Cimzett, "recordID"};
    ui::BoundLabel Label14{this, Cimzett, "CimOrszag"};

    ui::Label* keres = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* megse = nullptr;
    QAction* UjAdat = nullptr;
    QAction* CimzettTorol = nullptr;
    QAction* mentkilep = nullptr;
    QAction* CimSzerviz = nullptr;
    QAction* CimzettNyom = nullptr;
    QAction* CimzettRejt = nullptr;

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void layOut();
    void TeljesEllenorzes();
    void bezaras();
    bool vanSor() const;
    ui::Refusal mentesiHiba();

    // A list print walks the addressee set across its modal pages: the activation that a closed
    // page hands back must not move the set meanwhile.
    bool nyomtatas_ = false;
};
