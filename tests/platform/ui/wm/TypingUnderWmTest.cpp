// Typing into the boxes of a window on a Hungarian keyboard under a real window manager (run by
// run-under-wm.sh with WM_KEYBOARD=hu): the keys come through the X server as a keyboard sends
// them. A letter with Alt or Ctrl that opens no menu types nothing into a text box, a digit box,
// a grid cell or a combo box; a character typed with AltGr is typed where the box's key filter
// takes it.
#include "Controls.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "Database.h"
#include "FormBase.h"
#include "Format.h"
#include "ScriptedDialogs.h"
#include "WmSupport.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

class TypingProbe : public ui::FormBase {
public:
    TypingProbe()
        : FormBase(QStringLiteral("TypingProbe"))
    {
        setClientSizeTwips(9000, 5000);
        // A menu, so that the letters typed with Alt are the ones no menu answers.
        menuBar()->addMenu(QString::fromUtf8("&Adatok"))->addAction(QString::fromUtf8("Új adat"));
        ui::place(&DBGrid1, 120, 120, 6000, 2500);
        Data1.setVisible(false);
        ui::place(Text1, 120, 2800, 2000, 285);
        ui::place(Text2, 2200, 2800, 2000, 285);
        Text2->setKeyFilter(ui::KeyFilter::digits());
        ui::place(Combo1, 4300, 2800, 2000, 315);
        Combo1->addItems({QStringLiteral("egy"), QString::fromUtf8("kettő")});
    }
    ui::DataControl Data1{this, QStringLiteral("betarol.mdb"), QStringLiteral("Tetelek")};
    ui::DataGrid DBGrid1{this, Data1};
    ui::TextBox* Text1 = new ui::TextBox(this);
    ui::TextBox* Text2 = new ui::TextBox(this);
    ui::ComboBox* Combo1 = new ui::ComboBox(this, true);
};

class TypingOnAHungarianKeyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        auto db = engine::Database::create(folder.file(QStringLiteral("betarol.mdb")));
        engine::FieldDef nev;
        nev.name = QStringLiteral("Nev");
        nev.type = engine::FieldType::Text;
        nev.size = 40;
        db->createTable(QStringLiteral("Tetelek"), {nev});
        db->execute(QStringLiteral("insert into Tetelek values ('Alma')"));
    }
    void TearDown() override { ui::Forms::clear(); }

    TempFolder folder;
    ui::ScriptedDialogs dialogs;
};

} // namespace

TEST_F(TypingOnAHungarianKeyboard, AltAndCtrlLettersTypeNothingAndAltGrCharactersPassTheKeyFilter)
{
    TypingProbe& w = ui::Forms::get<TypingProbe>();
    w.DBGrid1.setAllowUpdate(true);
    w.showModeless();
    ASSERT_TRUE(wm::hasKeyboard(w));
    QTableView* grid = w.DBGrid1.view();

    const struct {
        const char* name;
        std::function<QLineEdit*()> open;   // the box, empty, with the focus
        QString withAltGr;                  // what AltGr+V leaves in it
    } boxes[] = {
        {"text box", [&] { w.Text1->setFocus(); return w.Text1; }, QStringLiteral("@")},
        {"digit box", [&] { w.Text2->setFocus(); return w.Text2; }, QString()},
        {"grid cell", [&]() -> QLineEdit* {
             grid->setFocus();
             grid->setCurrentIndex(w.DBGrid1.model()->index(0, 0));
             wm::keys(QStringLiteral("F2"));
             if (!wm::waitUntil([&] { return grid->indexWidget(grid->currentIndex()) != nullptr; }))
                 return nullptr;
             return qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
         }, QStringLiteral("@")},
        {"combo box", [&] { w.Combo1->setFocus(); return w.Combo1->lineEdit(); }, QStringLiteral("@")},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.name);
        QLineEdit* box = b.open();
        ASSERT_TRUE(box) << "the box did not open";
        box->clear();
        const int beeps = dialogs.beeps();
        wm::keys(QStringLiteral("alt+t alt+q ctrl+t"));
        // AltGr+V is "@" on the Hungarian layout; the keys before it have been taken once it has.
        wm::keysHolding(QStringLiteral("ISO_Level3_Shift"), QStringLiteral("v"));
        const bool refused = b.withAltGr.isEmpty();
        EXPECT_TRUE(wm::waitUntil([&] { return refused ? dialogs.beeps() > beeps : box->text().endsWith(b.withAltGr); }))
            << "AltGr+V gave no \"@\"";
        EXPECT_EQ(box->text().toStdString(), b.withAltGr.toStdString()) << "a letter with Alt or Ctrl was typed";
    }
    // The grid cell stores what was typed into it.
    wm::keys(QStringLiteral("Return"));
    EXPECT_TRUE(wm::waitUntil([&] { return w.Data1.rs().value(QStringLiteral("Nev")).asText() == QLatin1String("@"); }));
    w.unload();
}
