#pragma once
// The database service window: the receipt and issue lines of the main database whole, each in
// an editable grid, with Del deleting a row and a command to empty either table. Nothing done
// here changes stock, documents or the activity log.

#include "DataControl.h"
#include "DataGrid.h"
#include "FormBase.h"

class QAction;

class SzervizFormX : public ui::FormBase {
    Q_OBJECT
public:
    SzervizFormX();
    static SzervizFormX& instance();

    void Keszletezes_Click();
    void BevetTorl_Click();
    void KivetTorl_Click();
    void Kilepes_Click();   // the exit routine

protected:
    void Form_Activate() override;

public:
    ui::DataControl BevetData{this, QStringLiteral("vixrakt.kmx"), QStringLiteral("select * from BEVET"),
                              QString(142, u' ') + QString::fromUtf8("Bevétek")};
    ui::DataControl KivetData{this, QStringLiteral("vixrakt.kmx"), QStringLiteral("select * from KIVET"),
                              QString(142, u' ') + QString::fromUtf8("Kivétek")};
    ui::DataControl CikkData{this, QStringLiteral("betarol.mdb"), QString::fromUtf8("Cikkszám"), QStringLiteral("CikkData")};
    ui::DataGrid DBGrid1{this, BevetData};
    ui::DataGrid DBGrid2{this, KivetData};
    QAction* Keszletezes = nullptr;
    QAction* BevetTorl = nullptr;
    QAction* KivetTorl = nullptr;
    QAction* Kilepes = nullptr;

private:
    void MindenSorTorlese(ui::DataControl& adatok, QAction* menupont, const QString& kerdes);
};
