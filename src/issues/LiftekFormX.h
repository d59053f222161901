#pragma once
// The lift register: the lift data kept on the article rows (identifier, name, type, place, owner,
// capacity, stops, dates, warranty and service), the components recorded as built into the
// current lift, and the entry of new components. The main window's LiftekMutat shows it; no menu
// reaches it in this program.

#include "BoundControls.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "FormBase.h"

#include <QPushButton>

class QAction;
class QGroupBox;

class LiftekFormX : public ui::FormBase {
    Q_OBJECT
public:
    LiftekFormX();
    static LiftekFormX& instance();

    void AzonosGen_Click();     // "&Azonosító generálása"
    void Command1_Click();      // "Új anyag"
    void Combo1_Click();        // the owner pick
    void VevoTorzs_Click();     // "Vevő (tulajdonos) törzs"
    void CikkszamTorzs_Click(); // "Cikkszám (készlet) törzs"
    void Kilepes_Click();       // "&Kilépés": the exit routine

    // A new lift identifier: the date's digits, then the seconds since midnight; a suffix when an
    // article already carries the same one.
    static QString ujAzonosito(const QDateTime& most, engine::Database& cikkTorzs);

    ui::DataControl LiftekData{this, "betarol.mdb", QStringLiteral("Cikkszám"), QString(100, u' ') + QStringLiteral("Késztermékek")};
    ui::DataControl VevoTulajData{this, "kitarol.mdb", QStringLiteral("Címzett"), QStringLiteral("VevoTulajData")};
    ui::DataControl BeepuloData{this, "liftek.kmx", QStringLiteral("BeepuloAnyagok"),
                                QString(40, u' ') + QStringLiteral("Beépülő anyagok adott késztermékbe")};

    ui::DataGrid DBGrid1{this, LiftekData, QStringLiteral("Késztermékek nyilvántartása cikkszámtörzsben")};
    QGroupBox* Frame1 = nullptr;
    ui::DataGrid DBGrid2{this, BeepuloData, QStringLiteral("Anyagok")};

    ui::BoundText Text1{this, LiftekData, QStringLiteral("LiftAzonositó")};
    ui::BoundText Text2{this, LiftekData, "LiftNeve"};
    ui::BoundText Text3{this, LiftekData, "LiftTipusa"};
    ui::BoundText Text4{this, LiftekData, "LiftOrszag"};
    ui::BoundText Text5{this, LiftekData, "LiftIrszam"};
    ui::BoundText Text6{this, LiftekData, "LiftSzekhely"};
    ui::BoundText Text7{this, LiftekData, "LiftCim"};
    ui::BoundText Text8{this, LiftekData, "LiftTulajdonos"};
    ui::BoundText Text9{this, LiftekData, "GaranciaVanNincs"};
    ui::BoundText Text10{this, LiftekData, "LiftSzervizintervallumNap"};
    ui::BoundText Text11{this, LiftekData, QStringLiteral("Teherbirás")};
    ui::BoundText Text12{this, LiftekData, QStringLiteral("MegállókSzáma")};
    ui::BoundDate DTPicker1{this, LiftekData, "LiftNytDatum"};
    ui::BoundDate DTPicker2{this, LiftekData, "LiftHasznalatbavetelDatum"};
    ui::BoundDate DTPicker3{this, LiftekData, "LiftGaranciaKezdetDatum"};
    ui::BoundDate DTPicker4{this, LiftekData, "LiftGaranciaVegeDatum"};
    ui::BoundDate DTPicker5{this, LiftekData, "LiftSzervizDatum"};
    ui::ComboBox Combo1{this, true};

    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QAction* VevoTorzs = nullptr;
    QAction* CikkszamTorzs = nullptr;
    QAction* AzonosGen = nullptr;
    QAction* Nyomtatas = nullptr;
    QAction* Kilepes = nullptr;

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void layOut();
    void tulajdonosLista();
    void beepuloLekerdezes(bool utolsora);
    qint64 ujSor_ = 0;   // the blank article row this window appended to an empty table; 0 when none
};
