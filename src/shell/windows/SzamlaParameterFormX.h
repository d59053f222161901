#pragma once
// The program parameters: the one row of "EmblemaPath" in parameter.kmx, edited in a one-row
// grid; OK checks that the emblem picture named in it can be loaded.

#include "DataControl.h"
#include "DataGrid.h"
#include "FormBase.h"

class QAction;
class QLineEdit;
class QPushButton;

class SzamlaParameterFormX : public ui::FormBase {
    Q_OBJECT
public:
    SzamlaParameterFormX();
    static SzamlaParameterFormX& instance();

    void Command1_Click();   // OK
    void Segedlet_Click();
    void Kilepes_Click();    // the exit routine
    void DBGrid1_KeyPress(int& key);

    ui::DataControl EmblemaData{this, QStringLiteral("parameter.kmx"), QStringLiteral("EmblemaPath")};
    ui::DataGrid DBGrid1{this, EmblemaData};
    QPushButton* Command1 = nullptr;
    QAction* Segedlet = nullptr;
    QAction* Kilepes = nullptr;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLineEdit* Szerkeszto() const;
    QString CellaSzoveg() const;
    void CellaSzerkesztes();
};
