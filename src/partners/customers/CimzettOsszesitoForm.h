#pragma once
// The customer summary: the customer list read-only and, for the customer double-clicked, its
// issue lines, their net turnover and the quantities and purchase values per article
// description. The window only reads; its print menu prints the customer list.

#include "BoundControls.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "FormBase.h"

#include <QGroupBox>

class QAction;

class CimzettOsszesitoForm : public ui::FormBase {
    Q_OBJECT
public:
    CimzettOsszesitoForm();
    static CimzettOsszesitoForm& instance();

    // --- commands ------------------------------------------------------------------------
    void DBGrid1_Click();          // also key down and key up: the amount leaves Label12
    void DBGrid1_DblClick();       // the customer's issue lines and turnover
    void keres_Click();            // customer search
    void Kilepes_Click();          // "&Vissza", and the frame's close while the quit flag is set
    void CimzettNyom_Click();      // "&Nyomtatás": the customer list

    // --- data sources ----------------------------------------------------------------------
    ui::DataControl Cimzett{this, "kitarol.mdb", QStringLiteral("Címzett"),
                            QString(14, QLatin1Char(' ')) + QStringLiteral("Címzettek, vevők törzs")};
    ui::DataControl CegKivetAdodc{this, "vixrakt.kmx", QString(), QString(40, QLatin1Char(' ')) + QStringLiteral("Kivétek")};
    ui::DataControl KeszletAdodc{this, "vixrakt.kmx", QString(), QString(40, QLatin1Char(' ')) + QStringLiteral("Forgalom")};
    ui::DataControl Regisztralas{this, "regiszt.mdb", QStringLiteral("Regisztrálás")};

    ui::DataGrid DBGrid1{this, Cimzett};
    ui::DataGrid DataGrid1{this, CegKivetAdodc, QStringLiteral("Ügyfél vásárlásai")};
    QGroupBox* Frame1 = nullptr;   // "Ügyfél forgalma"
    ui::DataGrid* DataGrid2 = nullptr;

    // --- the current customer, shown only ---------------------------------------------------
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
    ui::Label* Label12 = nullptr;
    QAction* Kilepes = nullptr;
    QAction* CimzettNyom = nullptr;

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void layOut();
    bool vanCimzett() const;

    double osszeg_ = 0;   // the net turnover of the customer last double-clicked
    // The customer list print walks the customer list across its modal pages: the activation
    // that a closed page hands back must not move the list meanwhile.
    bool nyomtatas_ = false;
};
