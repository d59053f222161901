/*
 * Declares the invoicing-state window as a FormBase with two data controls on the same file, one
 * per invoicing state, each feeding one grid and one label.
 */
#pragma once
// The invoicing state of the issue lines: the lines not yet invoiced above, the invoiced ones
// below. Read-only.

#include "BoundControls.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "FormBase.h"

class QAction;

class SzamlaAllapotFormX : public ui::FormBase {
    Q_OBJECT
public:
    SzamlaAllapotFormX();
    static SzamlaAllapotFormX& instance();

    void Kilepes_Click();   // the exit routine

    // Holds rows whose SZAMLAZVA is 'N' or empty; the leading spaces shift the caption text along
    // its bar.
    ui::DataControl SzamlazvaNincsData{this, QStringLiteral("vixrakt.kmx"),
                                       QStringLiteral("select * from KIVET where SZAMLAZVA='N' or SZAMLAZVA = ''"),
                                       QString(94, u' ') + QString::fromUtf8("Nincs számlázva (Kivétek)")};
    // Holds only 'I' rows, so a row whose SZAMLAZVA is null or any value other than 'N', 'I' or
    // empty appears in neither grid.
    ui::DataControl SzamlazvaData{this, QStringLiteral("vixrakt.kmx"), QStringLiteral("select * from KIVET where SZAMLAZVA='I'"),
                                  QString(100, u' ') + QString::fromUtf8("Számlázott kivétek")};
    ui::DataGrid DBGrid1{this, SzamlazvaNincsData, QString::fromUtf8("NINCS SZÁMLÁZVA")};
    ui::DataGrid DBGrid2{this, SzamlazvaData, QString::fromUtf8("SZÁMLÁZOTT")};
    ui::BoundLabel Label1{this, SzamlazvaNincsData, QString::fromUtf8("Cikkszám")};
    ui::BoundLabel Label2{this, SzamlazvaData, QString::fromUtf8("Cikkszám")};
    // Made in the constructor, null until then.
    QAction* Kilepes = nullptr;
};
