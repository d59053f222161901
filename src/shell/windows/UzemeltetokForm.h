#pragma once
// The record of the firm that operates the designated warehouse: the one row of "Bettorzs" in
// betarol.mdb (name, address, tax numbers, customs permit and identifiers). Saving it writes an
// activity-log row in the same step.

#include "BoundControls.h"
#include "Controls.h"
#include "DataControl.h"
#include "FormBase.h"

class QAction;
class QGroupBox;
class QPushButton;

class UzemeltetokForm : public ui::FormBase {
    Q_OBJECT
public:
    UzemeltetokForm();
    static UzemeltetokForm& instance();

    void KilépGomb_Click();   // "Mentés-Kilépés"
    void Megse_Click();       // also Enter and Esc
    void Rejtes_Click();
    void Combo1_Click();      // form of operation: saved at once
    void Command1_Click();    // shows the validity-date picker set to today

    // The picker's range: from 2000 to well past today.
    static QDate PickerMin();
    static QDate PickerMax();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(bool& cancel, ui::UnloadMode mode) override;

public:
    ui::DataControl Betarol{this, QStringLiteral("betarol.mdb"), QStringLiteral("Bettorzs")};
    ui::DataControl Regisztrálás{this, QStringLiteral("regiszt.mdb"), QString::fromUtf8("Regisztrálás")};

    ui::Label* Label4 = nullptr;
    ui::Label* Label5 = nullptr;   // the working folder
    ui::BoundCombo Fajta{this, Betarol, QStringLiteral("RaktarFajta")};
    ui::BoundText Text2{this, Betarol, QStringLiteral("UzNev")};
    ui::BoundText Text3{this, Betarol, QStringLiteral("UzIrszam")};
    ui::BoundText Text4{this, Betarol, QStringLiteral("UzSzekhely")};
    ui::BoundText Text5{this, Betarol, QStringLiteral("UzCim")};
    ui::BoundText Text6{this, Betarol, QStringLiteral("UzAdoszam")};
    ui::BoundText Text7{this, Betarol, QStringLiteral("UzSzamlaszam")};
    ui::BoundText Text20{this, Betarol, QStringLiteral("EUAdoszam")};
    ui::BoundText Text8{this, Betarol, QStringLiteral("RaktEngSzam")};
    ui::BoundText Text9{this, Betarol, QStringLiteral("EngVamhivatal")};
    ui::BoundLabel Label1{this, Betarol, QStringLiteral("RaktEngErv")};
    ui::BoundDate DTPicker1{this, Betarol, QStringLiteral("RaktEngErv")};
    QPushButton* Command1 = nullptr;
    ui::BoundCombo Combo1{this, Betarol, QStringLiteral("UzemForma")};
    ui::BoundCombo Combo2{this, Betarol, QStringLiteral("UFegysz")};
    ui::BoundLabel Label3{this, Betarol, QStringLiteral("UFegysz")};
    ui::BoundText Text10{this, Betarol, QStringLiteral("UgyfelAzonosito")};
    ui::BoundText Text11{this, Betarol, QStringLiteral("NyilvantSorszam")};
    ui::BoundText Text1{this, Betarol, QStringLiteral("Garanciakeret")};
    ui::Label* Label8 = nullptr;   // the guarantee in currency format
    ui::BoundText Text15{this, Betarol, QStringLiteral("BejelentoSzemKod")};
    ui::BoundText Text17{this, Betarol, QStringLiteral("HEngedelySzam")};
    ui::BoundText Text18{this, Betarol, QStringLiteral("EV49")};
    ui::BoundText Text19{this, Betarol, QStringLiteral("EngedelyezettExportoriEng")};
    ui::BoundText Text12{this, Betarol, QStringLiteral("Uztelefon")};
    ui::BoundText Text13{this, Betarol, QStringLiteral("UzFax")};
    ui::BoundText Text14{this, Betarol, QStringLiteral("UzMobil")};
    ui::BoundText Text16{this, Betarol, QStringLiteral("MerovanH")};
    QGroupBox* Frame1 = nullptr;
    ui::ComboBox* Combo3 = nullptr;
    QPushButton* Megse = nullptr;
    QAction* KilépGomb = nullptr;
    QAction* Rejtes = nullptr;

private:
    void Text1_Change();
    bool SorSzerkesztes();
    void SzerkesztesElengedese();
};
