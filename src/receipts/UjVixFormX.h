#pragma once
// The receipt window: one receipt line per article received from a supplier. The line takes its
// article from the article grid and its supplier from the supplier grid by double click, and the
// stocking command adds its quantity to the stock of the article it names. The window also
// issues numbered receipt documents and opens their list.
//
// The caller sets Module1::UjAdatMod before the show: 1 opens on a new line, 0 browses.

#include "BoundControls.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "FormBase.h"
#include "TypeAhead.h"

#include <QCheckBox>
#include <QPushButton>

class QAction;

class UjVixFormX : public ui::FormBase {
    Q_OBJECT
public:
    UjVixFormX();
    static UjVixFormX& instance();

    // --- commands --------------------------------------------------------------------------
    void Command1_Click();      // "OK - Készletezés": the stocking routine
    void BevetUj_Click();       // "&Új adat"
    void BevBizk_Click();       // "&Bevételi bizonylatok"
    void NyomtatasS_Click();    // "&Nyomtatás (bizonylat)"
    void BeTorol_Click();       // "&Törlés (bevétel tétel)"
    void Kilepes_Click();       // "&Kilépés": the exit routine
    void DBGrid2_DblClick();    // article pick
    void DBGrid3_DblClick();    // supplier pick

    // --- boxes -------------------------------------------------------------------------------
    void Text5_Change();        // the quantity-change warning
    void Text5_GotFocus();
    void Text5_LostFocus();
    void Text24_Change();       // type-ahead: article number
    void Text3_Change();        // type-ahead: description
    void Text25_Change();       // type-ahead: goods code
    void Text21_Change();       // type-ahead: supplier name
    void Text1_Change();        // type-ahead: receipt line description
    void Text2_Change();        // type-ahead: receipt line goods code

    // --- data sources ---------------------------------------------------------------------
    ui::DataControl BevetData{this, "vixrakt.kmx", "BEVET", QStringLiteral("Bevétek-Mozgás")};
    ui::DataControl AruData{this, "betarol.mdb", QStringLiteral("select * from Cikkszám order by megnevezés"),
                            QStringLiteral("Cikktörzs")};
    ui::DataControl EladoData{this, "betarol.mdb", "select * from beraktar order by BerNev",
                              QStringLiteral("Eladók (szállítók)")};
    ui::DataControl BizData{this, "vixrakt.kmx", QStringLiteral("select * from BeveteliBizonylat order by Sorszám"),
                            "BizData"};
    ui::DataControl RegisztData{this, "regiszt.mdb", QStringLiteral("Regisztrálás"), "RegisztData"};

    // --- grids ----------------------------------------------------------------------------
    ui::DataGrid DBGrid2{this, AruData, QStringLiteral("1. Dupla kattintással válasszon!")};
    ui::DataGrid DBGrid3{this, EladoData, QStringLiteral("2. Dupla kattintással válasszon!")};
    ui::DataGrid DBGrid1{this, BevetData};

    // --- search boxes -----------------------------------------------------------------------
    ui::TextBox Text24{this};
    ui::TextBox Text3{this};
    ui::TextBox Text25{this};
    ui::TextBox Text21{this};
    ui::TextBox Text1{this};
    ui::TextBox Text2{this};
    ui::BoundCheck Check3{this, AruData, QStringLiteral("BeépülöAnyag"), QStringLiteral("Beépülő")};

    // --- the current line ---------------------------------------------------------------------
    ui::BoundText Text22{this, AruData, "MENNYISEG"};          // the stock of the current article
    ui::BoundText Text26{this, BevetData, QStringLiteral("Cikkszám")};
    ui::BoundText Text4{this, BevetData, "MEGNEVEZES"};
    ui::BoundText Text5{this, BevetData, "MENNYISEG"};
    ui::BoundText Text6{this, BevetData, "MENNY_EGYS"};
    ui::BoundText Text7{this, BevetData, "NETTO"};
    ui::BoundText Text8{this, BevetData, "AFA"};
    ui::BoundText Text9{this, BevetData, "BESZERZAR"};
    ui::BoundText Text10{this, BevetData, "AFABESZ"};
    ui::BoundText Text11{this, BevetData, "ARUKOD"};
    ui::BoundText Text12{this, BevetData, "POLCSZAM"};
    ui::TextBox Text13{this};
    ui::TextBox Text14{this};
    ui::BoundText Text15{this, BevetData, "ITJ"};
    ui::BoundDate DTPicker1{this, BevetData, "BEDATUM"};
    ui::BoundLabel Label22{this, BevetData, QStringLiteral("BevétBizonylatszám")};
    ui::BoundText Text23{this, BevetData, "GKTIPUS"};
    ui::BoundText Text16{this, BevetData, "ELADONEV"};
    ui::BoundText Text17{this, BevetData, "ELADOIRSZ"};
    ui::BoundText Text18{this, BevetData, "ELADOSZEKH"};
    ui::BoundText Text19{this, BevetData, "ELADOCIM"};
    ui::BoundText Text20{this, BevetData, "ELADOADOSZ"};
    ui::BoundCheck Check1{this, BevetData, QStringLiteral("Készletezve"), QStringLiteral("Készletezve")};
    ui::BoundCheck Check2{this, BevetData, QStringLiteral("BeépülöAnyag"), QStringLiteral("Beépülő")};
    ui::BoundLabel Label20{this, BevetData, QStringLiteral("SzukségesMenny")};
    ui::BoundLabel Label21{this, BevetData, QStringLiteral("KészáruCikkszám")};

    QPushButton* Command1 = nullptr;
    QAction* BevetUj = nullptr;
    QAction* BevBizk = nullptr;
    QAction* NyomtatasS = nullptr;
    QAction* BeTorol = nullptr;
    QAction* Kilepes = nullptr;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(bool& cancel, ui::UnloadMode mode) override;

private:
    void layOut();
    // The stocking routine; false when the database refused a step (the message has been shown).
    bool Keszletezes();
    enum class Vegrehajtas { Kesz, Megallt, Elutasitva };   // done; stopped with a message; refused by the database
    Vegrehajtas KeszletezesVegrehajtas(double mennyiseg);
    bool Ujrapozicionalas();
    void CikkAtvetel();
    bool ujSor(bool nullasErtekekkel);
    void kereses(ui::TextBox& box, ui::DataControl& dc, const QString& field, std::initializer_list<ui::TextBox*> siblings);
    void uzenetElott();
    void adatbazisHiba(const engine::DbError& e);
    bool vanSor() const;
    qint64 aktualisSorAzonosito() const;

    int mennyFigyelmeztetes_ = 0;   // the quantity warning: 0 armed, 1 disarmed
    receipts::QuickSearch kereso_;
    bool kilepesMegszakadt_ = false;
};
