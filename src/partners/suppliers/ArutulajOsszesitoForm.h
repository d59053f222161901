#pragma once
// The goods-owner summary: for the firms of the supplier table, what was received from them,
// what was issued to them and how much of each article is still held for them, for all owners
// or the selected one; and one owner's receipt lines with their net turnover. The window only
// reads. Its print menu prints the movement sheet of the owner whose lines are shown.

#include "BoundControls.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "FormBase.h"
#include "ListaNyomtatas.h"

#include <QGroupBox>
#include <QPushButton>
#include <optional>

class QAction;

class ArutulajOsszesitoForm : public ui::FormBase {
    Q_OBJECT
public:
    ArutulajOsszesitoForm();
    static ArutulajOsszesitoForm& instance();

    // --- commands ------------------------------------------------------------------------
    void DBGrid1_Click();          // also key down and key up: the amount leaves Label12
    void DBGrid1_DblClick();       // the owner's receipt lines and net turnover
    void keres_Click();            // owner search
    void Command1_Click();         // "Minden adatra készlet"
    void Command2_Click();         // "Kijelölt adatra készlet"
    void mentkilep_Click();        // "&Vissza"
    void CimzettRejt_Click();      // "&Rejtés"
    void CimzettNyom_Click();      // "Árumozgás, készlet": the movement sheet

    // --- data sources ----------------------------------------------------------------------
    ui::DataControl Cimzett{this, "betarol.mdb", "beraktar",
                            QString(21, QLatin1Char(' ')) + QStringLiteral("Beszállítók (eladók) törzs - Mozgás")};
    ui::DataControl CegKivetAdodc{this, "vixrakt.kmx", QString(), QString(33, QLatin1Char(' ')) + QStringLiteral("Bevétek - Mozgás")};
    ui::DataControl BevetAdodc{this, "vixrakt.kmx", QString(),
                               QString(49, QLatin1Char(' ')) + QStringLiteral("Összesített beszállítások")};
    ui::DataControl KivetAdodc{this, "vixrakt.kmx", QString(),
                               QString(50, QLatin1Char(' ')) + QStringLiteral("Összesített kiszállítások")};
    ui::DataControl KeszletAdodc{this, "vixrakt.kmx", QString(), QString(61, QLatin1Char(' ')) + QStringLiteral("Készletek")};
    ui::DataControl Regisztralas{this, "regiszt.mdb", QStringLiteral("Regisztrálás")};

    ui::DataGrid DBGrid1{this, Cimzett};
    QGroupBox* Frame1 = nullptr;   // "Beszállító áruinak készlete"
    ui::DataGrid DataGrid1{this, CegKivetAdodc, QStringLiteral("Beszállító (eladó) beraktározásai")};
    ui::DataGrid* DataGrid2 = nullptr;
    ui::DataGrid* DataGrid3 = nullptr;
    ui::DataGrid* DataGrid4 = nullptr;

    ui::BoundText Text1{this, Cimzett, "recordID"};
    ui::BoundText Text2{this, Cimzett, "BerNev"};
    ui::Label* keres = nullptr;
    ui::Label* Label12 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QAction* mentkilep = nullptr;
    QAction* CimzettNyom = nullptr;
    QAction* CimzettRejt = nullptr;

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void layOut();
    void osszesitesek(bool kijelolt);
    static partners::ListaSor tetelSor(const engine::Recordset& rs);
    bool vanTulajdonos() const;

    double osszeg_ = 0;   // the running total of the net turnover
    // The owner whose receipt lines the item grid holds, as the sheet prints its row.
    std::optional<partners::ListaSor> betoltottTulajdonos_;
};
