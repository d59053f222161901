#pragma once
// The simplified stock window: the article master read-only with the current article's fields,
// every receipt and issue line, the day's figures on each activation, searches, the movement
// history of an article, stock valuations, profit and quantity turnover over dates, and the
// stock by goods code as a report. No command of the window writes to a table.

#include "BoundControls.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "DbStep.h"
#include "FormBase.h"

#include <QGroupBox>
#include <QPushButton>
#include <functional>
#include <memory>

class QAction;
class QMenu;
namespace queries {
class frmProgress;
}

class CiksszamListaFormX : public ui::FormBase {
    Q_OBJECT
public:
    CiksszamListaFormX();
    ~CiksszamListaFormX() override;
    static CiksszamListaFormX& instance();

    // --- searches, history, valuations (Frame1, Frame3, menu) ---------------------------------
    void Command1_Click();     // "Cikkszámra"
    void Command2_Click();     // "Megnevezésre"
    void Command3_Click();     // "Vámtarifaszámra"
    void Command4_Click();     // "Megjegyzésre"
    void Command5_Click();     // "Megn.": history by description
    void Command6_Click();     // "Árukód": history by goods code
    void Frame3_Click();       // stock of the same description
    void OsszKeszlet_Click();  // "Összes készlet"
    // --- dates --------------------------------------------------------------------------------
    void Frame4_Click();       // profit and loss over a range
    void Frame5_Click();       // quantity turnover of two days
    // --- report, data sheet, article grid ------------------------------------------------------
    void ArukodKeszlet_Click();
    void CikkNyomMindet_Click();
    void DBGrid1_Click();
    void DBGrid1_KeyDown();
    void Kilepes_Click();      // "&Vissza"
    // The article-table check: nothing in the program calls it. An unreadable table ends the
    // program, an empty one closes the window.
    void CikkTorzsEllenorzes();

    // --- type-ahead ---------------------------------------------------------------------------
    void Text32_Change();
    void Text33_Change();
    void Text34_Change();

    // --- data sources ---------------------------------------------------------------------------
    ui::DataControl Cikkszam{this, QStringLiteral("betarol.mdb"), QStringLiteral("select * from Cikkszám order by megnevezés"),
                             QString(40, QLatin1Char(' ')) + QStringLiteral("Cikkszám törzs")};
    ui::DataControl BevetAdodc{this, QStringLiteral("vixrakt.kmx"), QStringLiteral("select * from bevet order by megnevezes"),
                               QString(20, QLatin1Char(' ')) + QStringLiteral("Bevétek")};
    ui::DataControl KivetAdodc{this, QStringLiteral("vixrakt.kmx"), QStringLiteral("select * from kivet order by megnevezes"),
                               QString(20, QLatin1Char(' ')) + QStringLiteral("Kivétek")};
    ui::DataControl RegisztParameterekData{this, QStringLiteral("Regiszt.mdb"), QStringLiteral("SzervizParameter")};
    ui::DataControl Regisztrálás{this, QStringLiteral("regiszt.mdb"), QStringLiteral("Regisztrálás")};
    ui::DataGrid DBGrid1{this, Cikkszam, QStringLiteral("Anyag cikkszám")};
    ui::DataGrid DataGrid1{this, BevetAdodc};
    ui::DataGrid DataGrid2{this, KivetAdodc};

    // --- search boxes and the article's boxes -----------------------------------------------------
    ui::TextBox Text32{this};
    ui::TextBox Text33{this};
    ui::TextBox Text34{this};
    std::vector<ui::BoundText*> cikkMezok;   // Text1 ... Text31, bound to the current article
    ui::BoundLabel* Label9 = nullptr;        // tarifális megnevezés
    ui::BoundLabel* Label18 = nullptr;       // pallet weight

    // --- labels, frames, pickers ---------------------------------------------------------------------
    ui::Label *Label1 = nullptr, *Label22 = nullptr, *Label23 = nullptr, *Label24 = nullptr, *Label25 = nullptr;
    ui::Label *Label6 = nullptr, *Label19 = nullptr, *Label20 = nullptr, *Label21 = nullptr, *Label27 = nullptr;
    ui::Label *Label29 = nullptr, *Label31 = nullptr;
    QGroupBox *Frame1 = nullptr, *Frame3 = nullptr, *Frame4 = nullptr, *Frame5 = nullptr, *Frame2 = nullptr;
    ui::DatePicker *DTPicker3 = nullptr, *DTPicker4 = nullptr, *DTPicker5 = nullptr, *DTPicker6 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr;
    QPushButton *Command5 = nullptr, *Command6 = nullptr;
    QAction *OsszKeszlet = nullptr, *ArukodKeszlet = nullptr, *CikkNyomMindet = nullptr, *Kilepes = nullptr;

    int AlapNezet = 1;   // 1: the movement grids show every line; 0: a query's lines

protected:
    void Form_Load() override;
    void Form_Activate() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void layOut();
    void cikkMezokElrendezese();
    bool vanCikk() const;
    QString cikkMezo(const QString& mezo) const;
    void Kereses(const QString& mezo, const QString& kerdes, const QString& cim, const QString& nincs,
                 const QString& nincsCim, bool sipol);
    void Mozgasok(const QString& bevetFeltetel, const engine::Params& bevetErtekek, const QString& kivetFeltetel,
                  const engine::Params& kivetErtekek);
    void TeljesListak();
    void Tortenet(const QString& mezo, const QString& ertek);
    void BetuKereses(ui::TextBox& doboz, const QString& mezo);
    void Alaphelyzet(bool mutato);
    // The receipt lines of one period and the issue lines of another in the two grids, then the
    // period's figure (osszeg) over the receipt and issue file.
    void IdoszakMozgasai(const QDate& beTol, const QDate& beIg, const QDate& kiTol, const QDate& kiIg,
                         const std::function<void(engine::Database&)>& osszeg);
    // A refused query: the engine's words, with the arrow pointer.
    static ui::Refusal adatbazisHiba();
    bool uritesKozben_ = false;
    bool frissenBetoltve_ = false;   // the data controls have just opened their design sources
    std::unique_ptr<queries::frmProgress> folyamat_;   // the print's progress window, made at the first print
};
