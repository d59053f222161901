#pragma once
// The exchange-rate window: the weekly customs-authority rates (Deviza) and the daily
// commercial rates (DevizaKeresk) of betarol.mdb, entered a block of 24 rows at a time. The
// person first chooses a table; browsing, correcting in the grid, searching by week or day,
// entering a new block, saving with the maintainer's stamp, cancelling a new block, deleting
// the last week or day and the service run then act on that table.

#include "BoundControls.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "DbStep.h"
#include "FormBase.h"
#include "MonthView.h"
#include "RateBook.h"

#include <QPushButton>

class QAction;
class QMenu;

class ValutaArfolyamFormX : public ui::FormBase {
    Q_OBJECT
public:
    ValutaArfolyamFormX();
    static ValutaArfolyamFormX& instance();

    // --- table choice, browsing, search ----------------------------------------------------
    void Command9_Click();                   // "VPOP árfolyam"
    void Command10_Click();                  // "Kereskedelmi árfolyam"
    void Command6_Click();                   // "Javítás"
    void Command3_Click();                   // "Keresés"
    void MonthView2_DateClick(const QDate&); // search by week or day
    void Command7_Click();                   // "Funkciók"
    void Command2_Click();                   // "OK": saves the current row
    void DevRejt_Click();                    // "&Rejtés"
    void DBGrid1_KeyPress(int& key);
    void DBGrid2_KeyPress(int& key);

    // --- a new week or day ---------------------------------------------------------------------
    void Command5_Click();                   // "Felvitel"
    void MonthView1_DateClick(const QDate&); // judges the picked date
    void Command1_Click();                   // "Karbantartás": appends the block

    // --- finishing ---------------------------------------------------------------------------
    void ArfMentKi_Click();                  // "Mentés-Kilépés"
    void Command4_Click();                   // "Mégse"
    void ArfTorol_Click();                   // "Utolsó árfolyamok törlése"
    void ArfSzerv_Click();                   // "&Szervíz"

    // --- data sources and grids ---------------------------------------------------------------
    ui::DataControl Deviza{this, QStringLiteral("betarol.mdb"), QStringLiteral("Deviza"),
                           QString(84, QLatin1Char(' ')) + QStringLiteral("VÁM árfolyam (heti vagy havi)")};
    ui::DataControl DevizaKeresk{this, QStringLiteral("betarol.mdb"), QStringLiteral("DevizaKeresk"),
                                 QString(85, QLatin1Char(' ')) + QStringLiteral("Kereskedelmi (napi) árfolyam")};
    ui::DataControl Regisztrálás{this, QStringLiteral("regiszt.mdb"), QStringLiteral("Regisztrálás"),
                                 QStringLiteral("Regisztrálás")};
    ui::DataGrid DBGrid1{this, Deviza,
                         QStringLiteral("A numerikus billentyűzetet használja a VPOP árfolyam megadásakor!")};
    ui::DataGrid DBGrid2{this, DevizaKeresk,
                         QStringLiteral("A numerikus billentyűzetet használja a kereskedelmi árfolyam megadásakor!")};

    // --- controls ----------------------------------------------------------------------------
    ui::BoundText Text2{this, Deviza, QStringLiteral("DevizaNem")};
    ui::BoundText Text3{this, DevizaKeresk, QStringLiteral("DevizaNem")};
    ui::TextBox Text1{this};                 // the maintainer's name
    ui::MonthView MonthView1{this};          // entry calendar
    ui::MonthView MonthView2{this};          // search calendar
    ui::Label* Label1 = nullptr;
    ui::Label* Label2 = nullptr;
    ui::Label* Label3 = nullptr;
    ui::Label* Label4 = nullptr;
    ui::Label* Label5 = nullptr;
    ui::Label* Label6 = nullptr;
    ui::Label* Label7 = nullptr;
    ui::Label* Label8 = nullptr;
    ui::Label* Label9 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* Command9 = nullptr;
    QPushButton* Command10 = nullptr;
    QMenu* ArfAdatk = nullptr;
    QAction* ArfTorol = nullptr;
    QAction* ArfMentKi = nullptr;
    QAction* ArfSzerv = nullptr;
    QAction* DevRejt = nullptr;

    // --- window state ---------------------------------------------------------------------------
    qint16 ArfolyamFajta = 2;     // 2: no table chosen; 0: Deviza; 1: DevizaKeresk
    qint16 KarbantartasMod = 0;   // 1 from a block creation until "Funkciók"
    qint32 RecordIDSzamlalo = 0;
    qint32 ElsoUjRecordID = 0;
    qint32 UtolsoHet = 0;
    // The rows the last block creation of this window appended: what "Mégse" removes.
    rates::Blokk UjBlokk;

protected:
    void Form_Load() override;
    void Form_QueryUnload(bool& cancel, ui::UnloadMode mode) override;

private:
    void layOut();
    bool vamTabla() const { return ArfolyamFajta == 0; }
    ui::DataControl& valasztott() { return vamTabla() ? Deviza : DevizaKeresk; }
    ui::DataGrid& valasztottRacs() { return vamTabla() ? DBGrid1 : DBGrid2; }
    const QString& tablaNev() const { return vamTabla() ? rates::VamTabla : rates::KereskTabla; }
    bool vanSor(ui::DataControl& dc) const;
    void adatvezerlotMutat();
    void valasztoGombok(bool lathato);
    void naplo(const QString& tevekenyseg);
    void racsKey(int& key);
    // The chosen table's last row; false when the file could not be read (the error was shown).
    bool utolsoSor(ui::DataControl& dc, rates::UtolsoSor& u);
    void ujraOlvas(ui::DataControl& dc);
    // The window's refusals: a row that cannot be written, a block that cannot be deleted, a
    // locked row of the grid (whose edit is dropped).
    static ui::Refusal irasHiba(const QString& tabla, std::function<void()> undo = {});
    static ui::Refusal torlesHiba(const QString& tabla);
    ui::Refusal zaroltSor(ui::DataControl& dc) const;
    void bezaras();
};
