#pragma once
// The receipt document list: every receipt document in a read-only grid, a quick search by
// number, a copy print of the selected document, the print of every document that one supplier
// got on one day, and a header sort. It changes no document; it only appends log rows.
//
// Callers set nothing before the show. The help window is opened through SegedletMegnyitas,
// which the program sets to the help window's modal show.

#include "BoundControls.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "FormBase.h"

#include <QFrame>
#include <functional>

class QAction;

class BevetbizonylatFormX : public ui::FormBase {
    Q_OBJECT
public:
    BevetbizonylatFormX();
    static BevetbizonylatFormX& instance();

    // Shows the help window modally (after SegedletKulcs has been set); nothing when unset.
    static inline std::function<void()> SegedletMegnyitas;

    void Text1_Change();             // quick search by document number
    void Nyomtat_Click();            // "Kijelölt adatsor": a copy of the selected document
    void NapiEladoOsszes_Click();    // "Eladó összes napi bizonylata"
    void Segedlet_Click();
    void Kilepes_Click();

    ui::DataControl NyelvData{this, "vixrakt.kmx",
                              QStringLiteral("select * from BeveteliBizonylat order by Sorszám, Azonosító"),
                              QStringLiteral("Bevételi bizonylatok tételei")};
    ui::DataControl RegisztData{this, "regiszt.mdb", QStringLiteral("Regisztrálás"), "RegisztData"};
    QFrame* Frame1 = nullptr;
    ui::DataGrid DBGrid1{this, NyelvData};
    ui::TextBox Text1{this};
    ui::Label Label1{this, QStringLiteral("- gyorskereső")};
    ui::BoundLabel Label2{this, NyelvData, QStringLiteral("Sorszám")};
    ui::BoundLabel Label3{this, NyelvData, QStringLiteral("EladóNeve")};
    ui::BoundDate DTPicker1{this, NyelvData, QStringLiteral("Dátum")};

    QAction* Nyomtat = nullptr;
    QAction* NapiEladoOsszes = nullptr;
    QAction* Segedlet = nullptr;
    QAction* Kilepes = nullptr;

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void NaploIras();
    void BizNyomSorozat();
    void listaVisszaallitasa();
    void mentettSorFelvetele();

    QString naploSzoveg_;          // the action text of the next log row
    engine::Bookmark mentettSor_;  // the row to come back to; invalid when none
};
