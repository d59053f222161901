#pragma once
// The inventory window: the lines of a picked day's inventory, today's snapshot taken by the
// first query of the day, a filter on the description, the line window for counting one line,
// and the day's printed inventory list. Modeless; the main window keeps the one object.

#include "Controls.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "DbStep.h"
#include "FormBase.h"
#include "Recordset.h"
#include "frmChLeltar.h"

#include <QPointer>
#include <QPushButton>
#include <memory>

namespace engine {
class Database;
}

namespace queries {

class frmProgress;
class rptLeltar;

class frmLeltar : public ui::FormBase {
    Q_OBJECT
public:
    frmLeltar();
    ~frmLeltar() override;
    static frmLeltar& instance() { return ui::Forms::get<frmLeltar>(); }

    // --- handlers ---
    void Command1_Click();    // query the picked day
    void Command2_Click();    // print the picked day
    void Command3_Click();    // close
    void Command4_Click();    // details of the current line
    void Text1_Change();      // the description filter
    void TChLeltar_OnUnload(bool DataChanged);

    // --- controls ---
    ui::TextBox* Text1 = nullptr;
    ui::DataControl Data1{client(), QStringLiteral("vixrakt.kmx"), {}};
    ui::DataGrid DBGrid1{client(), Data1};
    ui::Label* Label1 = nullptr;
    ui::DatePicker* DTPicker1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;

    // The windows this one creates: the open line window, the report kept from the first
    // print, the progress window of this load.
    frmChLeltar* TChLeltar() const { return TChLeltar_.data(); }
    rptLeltar* TrptLeltar() const { return TrptLeltar_.get(); }
    frmProgress* Progress() const { return progress_.get(); }

signals:
    void OnUnload();

protected:
    void Form_Load() override;
    void Form_QueryUnload(bool& cancel, ui::UnloadMode mode) override;
    void Form_Unload(bool& cancel) override;

private:
    void Folyamat(const QString& szoveg);
    void NapListaja(const QDate& nap);
    void Hiba(const QString& szoveg, const QString& ok);
    // A refused step told as Hiba tells it, with the engine's words under the window's text.
    ui::Refusal hibaval(const QString& szoveg, std::function<void()> undo = {});

    std::shared_ptr<engine::Database> db;
    QPointer<frmChLeltar> TChLeltar_;
    engine::Bookmark nyitottSor_;         // the line the line window was opened for
    std::unique_ptr<rptLeltar> TrptLeltar_;
    std::unique_ptr<frmProgress> progress_;
};

} // namespace queries
