#pragma once
// The inventory line window: one line of a day's inventory, the counted stock typed in, the
// difference, its value and VAT content as the count changes, the article's receipts and issues
// by day, and on closing the question whether the count is to be kept. The window writes
// nothing itself: it tells the inventory window the answer through OnUnload.

#include "Controls.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "FormBase.h"

#include <QPushButton>
#include <memory>

namespace engine {
class Database;
}

namespace queries {

class frmChLeltar : public ui::FormBase {
    Q_OBJECT
public:
    frmChLeltar();
    ~frmChLeltar() override;

    // --- the line's values, filled by the inventory window in this order ---
    double Keszlet() const { return m_Keszlet; }
    void setKeszlet(double v);
    QString Megnevezes() const { return m_Megnevezes; }
    void setMegnevezes(const QString& v);
    // The unit price keeps its decimals: rounded to whole forints, the difference of items
    // that cost less than one forint would be valued at nothing.
    double Egysegar() const { return m_Egysegar; }
    void setEgysegar(double v);
    quint8 AFA() const { return m_AFA; }
    void setAFA(quint8 v);
    QString Menny_egys() const { return m_Menny_egys; }
    void setMenny_egys(const QString& v);
    double VKE() const { return m_VKE; }
    void setVKE(double v);
    double ValosKeszlet() const { return m_ValosKeszlet; }
    void setValosKeszlet(double v);
    double Elteres() const { return m_Elteres; }
    double ElteresErteke() const { return m_ElteresErteke; }
    double ElteresAFA() const { return m_ElteresAFA; }
    bool DataChanged() const { return m_DataChanged; }

    // The inventory window's database; the movement queries run on it.
    std::shared_ptr<engine::Database> db;

    // --- handlers ---
    void Command1_Click();   // receipts and issues by day
    void Command2_Click();   // receipts by day
    void Command3_Click();   // issues by day
    void Command4_Click();   // close, with the question
    void Text1_Change();
    // Leaving the count box: false (after the message) when the text is no number.
    bool Text1_LostFocus();

    // --- controls ---
    ui::Label* Label1 = nullptr;
    ui::Label* Label2 = nullptr;
    ui::Label* Label3 = nullptr;
    ui::TextBox* Text1 = nullptr;
    ui::Label* Label4 = nullptr;
    ui::Label* Label5 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    ui::DataControl Data1{client(), QStringLiteral("vixrakt.kmx"), {}};
    ui::DataGrid DBGrid1{client(), Data1};

signals:
    // The window is unloading; dataChanged: the user kept a count other than the line's.
    void OnUnload(bool dataChanged);

protected:
    void Form_Load() override;
    void Form_QueryUnload(bool& cancel, ui::UnloadMode mode) override;
    void Form_Unload(bool& cancel) override;

private:
    void AdatokKiir();
    void Eltereskiir();
    void Szamol();
    // The closing question; false when the user cancelled (or the count must be mended first).
    bool ZarasiKerdes();
    // Lists the statement's movements and writes the totals lines of the given tables.
    void Mozgasok(const QString& lista, int listaParameterek, const QStringList& osszesitok);
    QString OsszesenSor(const QString& tabla);

    QString m_Megnevezes;
    QString m_Menny_egys;
    double m_Egysegar = 0;
    quint8 m_AFA = 0;
    double m_Keszlet = 0;
    double m_ValosKeszlet = 0;
    double m_VKE = 0;
    double m_Elteres = 0;
    double m_ElteresErteke = 0;
    double m_ElteresAFA = 0;
    bool m_DataChanged = false;
};

} // namespace queries
