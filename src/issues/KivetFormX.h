#pragma once
// The issue window: the issue lines one at a time in bound boxes and all of them in a grid. The
// user corrects a line, picks its customer, deletes it, stocks it out ("OK - Kivét
// készletezéssel", optionally with the components of its article by material norm) and issues
// its numbered document.
//
// The caller sets Module1::UjAdatMod before the modal show: 0 browses the lines ("Kivétek"); 1 is
// the article window's hand-off, which has filled the KivetAdatok variables and AnyagnormasAlap:
// the window then appends one line of the handed-over article, and on return
// Module1::KiadottMennyiseg holds the quantity issued (0 for none).

#include "BoundControls.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "FormBase.h"
#include "TypeAhead.h"

#include <QGroupBox>
#include <QPushButton>

class QAction;

class KivetFormX : public ui::FormBase {
    Q_OBJECT
public:
    KivetFormX();
    static KivetFormX& instance();

    // --- commands --------------------------------------------------------------------------
    void Command1_Click();      // "OK - Kivét készletezéssel"
    void Command2_Click();      // "Mégse - Nincs kivét"
    void Check2_Click();        // the stocked-state lock
    void VevoTorzs_Click();     // "Vevők (címzettek)"
    void KivetTorol_Click();    // "&Tétel törlése": the delete routine
    void BizNyom_Click();       // "&Bizonylat nyomtatása"
    void Kilepes_Click();       // "&Vissza": the exit routine
    void DBGrid1_Click();
    void DBGrid2_DblClick();    // the customer pick
    void DBGrid3_Click();

    // --- quick searches -----------------------------------------------------------------------
    void Text12_Change();       // customers by name
    void Text18_Change();       // issue lines by description
    void Text19_Change();       // issue lines by article number

    // --- data sources ---------------------------------------------------------------------
    ui::DataControl KivetData{this, "vixrakt.kmx", QStringLiteral("select * from KIVET order by kidatum"),
                              QString(18, u' ') + QStringLiteral("Kivétek (raktári kiadások)")};
    ui::DataControl VevoData{this, "kitarol.mdb", QStringLiteral("select * from Címzett order by CimNev"),
                             QString(17, u' ') + QStringLiteral("Vevők (címzettek)")};
    ui::DataControl CikkBeepulData{this, "betarol.mdb", QStringLiteral("Cikkszám"),
                                   QString(65, u' ') + QStringLiteral("Beépülő (anyagnorma, receptúra)")};
    ui::DataControl BizData{this, "vixrakt.kmx", QStringLiteral("select * from KiveteliBizonylat order by Sorszám"), "BizData"};
    ui::DataControl RegisztData{this, "regiszt.mdb", QStringLiteral("Regisztrálás"), "RegisztData"};

    // --- grids ----------------------------------------------------------------------------
    ui::DataGrid DBGrid1{this, KivetData, QStringLiteral("Dupla kattintásal a soron válasszon!")};
    ui::DataGrid DBGrid2{this, VevoData, QStringLiteral("Választás dupla klikk!")};
    ui::DataGrid DBGrid3{this, CikkBeepulData, QStringLiteral("Beépülő anyagok (receptúra)")};

    // --- the current line -----------------------------------------------------------------
    ui::BoundText Text1{this, KivetData, "MEGNEVEZES"};
    ui::BoundText Text2{this, KivetData, "MENNYISEG"};
    ui::BoundText Text3{this, KivetData, "MENNY_EGYS"};
    ui::BoundText Text4{this, KivetData, "NETTO"};
    ui::BoundText Text5{this, KivetData, "AFA"};
    ui::BoundText Text6{this, KivetData, "ENGEDMENY"};
    ui::BoundText Text7{this, KivetData, "ARUKOD"};
    ui::BoundText Text8{this, KivetData, "POLCSZAM"};
    ui::TextBox Text9{this};
    ui::TextBox Text10{this};
    ui::BoundText Text11{this, KivetData, "ITJ"};
    ui::BoundText Text13{this, KivetData, "VEVONEV"};
    ui::BoundText Text14{this, KivetData, "VEVOIRSZ"};
    ui::BoundText Text15{this, KivetData, "VEVOSZEKH"};
    ui::BoundText Text16{this, KivetData, "VEVOCIM"};
    ui::BoundText Text17{this, KivetData, "VEVOADOSZ"};
    ui::BoundText Text20{this, KivetData, "GKTIPUS"};
    ui::BoundText Text21{this, KivetData, "SZAMLAZVA"};
    ui::BoundDate DTPicker1{this, KivetData, "KIDATUM"};
    ui::TextBox Text12{this};
    ui::TextBox Text18{this};
    ui::TextBox Text19{this};

    ui::CheckBox Check1{this, QStringLiteral("Anyagnormás kivét")};
    ui::BoundCheck Check2{this, KivetData, QStringLiteral("Készletezve"), QStringLiteral("Készletezve")};
    ui::BoundCheck Check3{this, KivetData, QStringLiteral("BeépülöAnyag"), QStringLiteral("Beépülő anyag")};
    ui::BoundCheck Check4{this, KivetData, QStringLiteral("Selejt"), QStringLiteral("Selejt")};

    QGroupBox* Frame1 = nullptr;   // "Kivétel": drawn behind the line's boxes and the two grids
    ui::Label Label2{this, QStringLiteral("Készlet:")};
    ui::Label Label18{this, QStringLiteral("Ú J    K I V É T")};
    ui::BoundLabel Label20{this, KivetData, "CIKKSZAM"};
    ui::BoundLabel Label23{this, KivetData, QStringLiteral("Cikkszám")};
    ui::BoundLabel Label22{this, CikkBeepulData, "MENNYISEG"};   // the current component's stock
    ui::BoundLabel Label24{this, KivetData, QStringLiteral("KivétBizonylatszám")};
    ui::Label Label15{this, QStringLiteral("Bruttó eladási ár:")};

    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QAction* VevoTorzs = nullptr;
    QAction* KivetTorol = nullptr;
    QAction* BizNyom = nullptr;
    QAction* Kilepes = nullptr;

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void layOut();
    void BeepuloFrissit();
    bool KivetLezar(bool anyagnormaval);
    bool ujSor();
    void kereses(ui::TextBox& box, ui::DataControl& dc, const QString& field, std::initializer_list<ui::TextBox*> siblings);
    void uzenetElott();
    void adatbazisHiba(const engine::DbError& e);
    bool vanSor() const;
    qint64 aktualisSor() const;

    qint64 ujSor_ = 0;              // the line this opening appended from the hand-off; 0 when none
    receipts::QuickSearch kereso_;
};
