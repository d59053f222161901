#pragma once
// The list of one series of movement documents (receipt or issue): every document in a read-only
// grid, a quick search by number, a copy print of the selected document, the print of every
// document that one partner got on one day, and a header sort. It changes no document; it only
// appends log rows. The two lists are one window class; what differs is given per series.
//
// Callers set nothing before the show. The help item shows the program's help window
// ("HelpFormX" in the opener registry).

#include "BizNyomLap.h"
#include "BoundControls.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "FormBase.h"

#include <QFrame>
#include <functional>
#include <vector>

class QAction;

class BizonylatLista : public ui::FormBase {
    Q_OBJECT
public:
    struct Leiras {
        QString formName;        // also the help key and the log's window name
        QString cim;             // the window's caption
        QString forrasFelirat;   // the caption of the list's navigation bar
        const documents::Series& sorozat;   // the document table and its partner's name
        QString napiMenu;        // the per-day menu item
        QStringList feliratok;   // the grid's column captions, one per column of the table
        QString belepesNaplo;    // log text on every activation
        QString masolatNaplo;    // after a copy print
        QString napiNaplo;       // after a per-day print
        QString cimke;           // the tag word of the log rows
        std::function<BizNyomLap&()> lap;   // the printed page of the series
    };

    explicit BizonylatLista(const Leiras& leiras);

    void Text1_Change();          // quick search by document number
    void Nyomtat_Click();         // "Kijelölt adatsor": a copy of the selected document
    void NapiOsszes_Click();      // the partner's documents of the day
    void Segedlet_Click();
    void Kilepes_Click();

private:
    const Leiras& leiras_;   // first: the members below are made from it

public:
    ui::DataControl NyelvData{this, "vixrakt.kmx",
                              QStringLiteral("select * from %1 order by Sorszám, Azonosító").arg(leiras_.sorozat.documentTable),
                              leiras_.forrasFelirat};
    ui::DataControl RegisztData{this, "regiszt.mdb", QStringLiteral("Regisztrálás"), "RegisztData"};
    QFrame* Frame1 = nullptr;
    ui::DataGrid DBGrid1{this, NyelvData};
    ui::TextBox Text1{this};
    ui::Label Label1{this, QStringLiteral("- gyorskereső")};
    ui::BoundLabel Label2{this, NyelvData, QStringLiteral("Sorszám")};
    ui::BoundLabel Label3{this, NyelvData, leiras_.sorozat.partnerColumns[0]};
    ui::BoundDate DTPicker1{this, NyelvData, QStringLiteral("Dátum")};

    QAction* Nyomtat = nullptr;
    QAction* NapiOsszes = nullptr;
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
