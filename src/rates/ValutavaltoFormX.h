#pragma once
// The currency converter: the value of one unit of one currency in another, through the
// forint. The person keeps a short list of currency pairs (Valutavalto of parameter.kmx),
// picks a pair and a date, and converts by the weekly customs-authority rates, the daily
// commercial rates or four values typed by hand. It reads the rate tables with its own
// queries; the only table it writes is its pair table.

#include "Controls.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "DbStep.h"
#include "FormBase.h"
#include "Dialogs.h"
#include "MonthView.h"
#include "RateBook.h"

#include <QPushButton>
#include <functional>
#include <optional>

class QAction;
class QMenu;

class ValutavaltoFormX : public ui::FormBase {
    Q_OBJECT
public:
    ValutavaltoFormX();
    static ValutavaltoFormX& instance();

    void DBGrid1_Click();
    void DBGrid1_KeyPress(int& key);
    void Command1_Click();     // "OK": saves the current pair row
    void Command2_Click();     // weekly conversion
    void Command3_Click();     // daily conversion
    void Command4_Click();     // manual conversion
    void ValUjSor_Click();     // "Új sor"
    void ValTorol_Click();     // "Törlés (sor)"
    void ArfolyamValt_Click(); // "Árfolyam": the rate window
    void ValRejt_Click();      // "Rejtés"
    void ValKilep_Click();     // "Kilépés"

    ui::DataControl ValutavaltData{this, QStringLiteral("parameter.kmx"), QStringLiteral("Valutavalto"),
                                   QStringLiteral("Valuta átváltása - Mozgás a táblában")};
    ui::DataGrid DBGrid1{this, ValutavaltData, QStringLiteral("Jelölje ki az átváltandó sort!")};
    ui::DatePicker DTPicker1{this};
    ui::MonthView MonthView1{this};    // never shown: gives the week and its year of the picked date
    ui::TextBox Text1{this};
    ui::TextBox Text2{this};
    ui::TextBox Text3{this};
    ui::TextBox Text4{this};
    ui::Label* Label1 = nullptr;
    ui::Label* Label2 = nullptr;
    ui::Label* Label3 = nullptr;       // weekly result
    ui::Label* Label4 = nullptr;
    ui::Label* Label5 = nullptr;
    ui::Label* Label6 = nullptr;       // daily result
    ui::Label* Label7 = nullptr;
    ui::Label* Label8 = nullptr;       // manual result
    ui::Label* Label9 = nullptr;
    ui::Label* Label10 = nullptr;
    ui::Label* Label11 = nullptr;      // the week the weekly rates came from
    ui::Label* Label12 = nullptr;      // the day the daily rates came from
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QMenu* ValAdatm = nullptr;
    QAction* ValUjSor = nullptr;
    QAction* ValTorol = nullptr;
    QAction* ArfolyamValt = nullptr;
    QAction* ValRejt = nullptr;
    QAction* ValKilep = nullptr;

protected:
    void Form_Load() override;
    void Form_QueryUnload(bool& cancel, ui::UnloadMode mode) override;

private:
    void layOut();
    bool parSor(QString& mit, QString& mire) const;
    bool vanPar() const;
    // What sets the weekly and the daily conversion apart.
    struct Arfolyamok {
        ui::Label* eredmeny;
        ui::Label* felhasznalt;
        const QString& tabla;
        QString idoszak;   // "hét" or "nap"
        std::function<bool(engine::Database&)> vanIdoszak;
        std::function<std::optional<rates::ArfolyamSor>(engine::Database&, const QString&)> keres;
        std::function<QString(const rates::ArfolyamSor&)> ido;
        QString hianyKerdes, hianyUzenet, mitHianyzik, mireHianyzik, hibaCim;
        ui::Icon hibaIkon;
    };
    void Atvaltas(const Arfolyamok& a);
    void hianyzoArfolyam(const QString& kerdes, const QString& nemUzenet);
    void ArfolyamAblakMegnyitasa();
    void nemSzamithato(const QString& uzenet, const QString& cim);
    // A row that cannot be saved; undo drops the edit first.
    ui::Refusal mentesHiba(std::function<void()> undo = {});
};
