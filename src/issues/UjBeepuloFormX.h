#pragma once
// The entry of components built into a lift: rows of BeepuloAnyagok for the lift whose identifier
// the lift register put into Module1::AktLiftAzonosito before the modal show.

#include "BoundControls.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "FormBase.h"

#include <QPushButton>

class QAction;

class UjBeepuloFormX : public ui::FormBase {
    Q_OBJECT
public:
    UjBeepuloFormX();
    static UjBeepuloFormX& instance();

    void UjAnyag_Click();   // "Ú&j anyag"
    void Kilepes_Click();   // "&Vissza"

    ui::DataControl CikkData{this, "betarol.mdb", QStringLiteral("Cikkszám"),
                             QString(30, u' ') + QStringLiteral("Cikkszám törzs (csak anyagok) - Dupla kattintással válasszon!")};
    ui::DataControl BeData{this, "liftek.kmx", QStringLiteral("BeepuloAnyagok"),
                           QString(30, u' ') + QStringLiteral("Új beépülő anyag lifthez")};
    ui::DataGrid DBGrid1{this, CikkData};
    ui::DataGrid DBGrid2{this, BeData};
    ui::Label Label1{this, QStringLiteral("Lift egyedi azonosítója: ")};
    ui::BoundLabel Label3{this, CikkData, QStringLiteral("cikkszám")};
    ui::BoundLabel Label5{this, CikkData, QStringLiteral("megnevezés")};
    ui::BoundLabel Label7{this, CikkData, "MENNYISEG"};
    ui::TextBox Text1{this};
    QPushButton* Command1 = nullptr;
    QAction* UjAnyag = nullptr;
    QAction* Kilepes = nullptr;

protected:
    void Form_Load() override;

private:
    void layOut();
};
