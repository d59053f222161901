#pragma once
// The manufacturing window: a quantity of one finished product is made from the components of its
// material norm. One run issues every component (an issue line to "GYÁRTÁS" each, its stock down by
// the quantity times its need) and receives the product (a receipt line from
// "GYÁRTÁS-KÉSZTERMÉK", its stock up by the quantity), all at once or not at all.
//
// The main window shows it modally and sets nothing before.

#include "BoundControls.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "FormBase.h"

#include <QPushButton>

class QAction;

class GyartasFormX : public ui::FormBase {
    Q_OBJECT
public:
    GyartasFormX();
    static GyartasFormX& instance();

    void Command1_Click();     // "3. Gyártás - alapanyagok készlet leemelése": the run
    void DBGrid1_Click();
    void DBGrid1_DblClick();
    void Kilepes_Click();      // "&Vissza": the exit routine

    ui::DataControl KesztermekData{this, "vixrakt.kmx", QStringLiteral("select * from Cikkszám where BeépülöAnyag = false"),
                                   QString(111, u' ') + QStringLiteral("Késztermékek")};
    ui::DataControl BeepulData{this, "vixrakt.kmx",
                               QStringLiteral("select * from Cikkszám where  BeépülöAnyag = True and cikkszám = '*'"),
                               QString(49, u' ') + QStringLiteral("Beépülő anyagok a késztermékbe")};
    ui::DataControl KivetData{this, "vixrakt.kmx", "KIVET", "KivetData"};
    ui::DataControl BevetData{this, "vixrakt.kmx", "BEVET", "BevetData"};
    ui::DataControl Regisztralas{this, "regiszt.mdb", QStringLiteral("Regisztrálás"), QStringLiteral("Regisztrálás")};

    ui::DataGrid DBGrid1{this, KesztermekData,
                         QStringLiteral("1. Késztermék kiválasztása cikkszám törzsből dupla kattintással sorra")};
    ui::DataGrid DBGrid2{this, BeepulData, QStringLiteral("Beépülő anyagok")};
    ui::Label Label4{this, QStringLiteral("Készlet:")};
    ui::BoundLabel Label3{this, KesztermekData, "MENNYISEG"};
    ui::BoundLabel Label1{this, KesztermekData, QStringLiteral("cikkszám")};
    ui::Label Label5{this, QStringLiteral("Készlet:")};
    ui::BoundLabel Label22{this, BeepulData, "MENNYISEG"};
    ui::Label Label2{this, QStringLiteral("2. Kérem a gyártandó mennyiséget:")};
    ui::TextBox Text1{this};
    QPushButton* Command1 = nullptr;
    QAction* Kilepes = nullptr;

private:
    void layOut();
    void BeepuloFrissit();
    void Vege();
    void uzenetElott();
    void adatbazisHiba(const engine::DbError& e);
    void hianyzoAnyag(const QString& cikkszam);
};
