// The inventory windows' command keys, pressed as a person presses them: the key goes to the
// control that has the focus, whichever kind it is, and the window's command runs. The list's
// grid after a query is the case a person meets first.
#include "LeltarFixture.h"
#include "frmChLeltar.h"
#include "frmLeltar.h"
#include "frmProgress.h"
#include "rptLeltar.h"

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QWindow>

using queries::frmChLeltar;
using queries::frmLeltar;

namespace {

// Presses a key as the window system does: to the window that holds the keyboard, which hands
// it to its focused control.
void press(int key)
{
    QApplication::processEvents();   // what the event loop does between two keys
    QWindow* keyboard = QGuiApplication::focusWindow();
    ASSERT_TRUE(keyboard) << "no window holds the keyboard";
    QTest::keyClick(keyboard, Qt::Key(key));
}

// Clicks the control's window and puts the focus into the control, then presses the key;
// false when the control could not take the focus.
[[nodiscard]] bool pressIn(QWidget* control, int key)
{
    QWidget* window = control->window();
    QApplication::processEvents();
    window->windowHandle()->requestActivate();
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }))
        return false;
    control->setFocus(Qt::OtherFocusReason);
    QWidget* focused = QApplication::focusWidget();
    if (!focused || (focused != control && !control->isAncestorOf(focused)))
        return false;
    press(key);
    return true;
}

class InventoryCommandKeysTest : public LeltarFixture {
protected:
    void SetUp() override
    {
        LeltarFixture::SetUp();
        receipt("Alma", "kg", 27, 150, 10);
        receipt(QString::fromUtf8("Őrölt kávé"), "kg", 27, 3000, 2);
    }
    static frmLeltar& open()
    {
        frmLeltar& w = frmLeltar::instance();
        w.showModeless();
        return w;
    }
    // Empties the list, so that the next query shows by filling it.
    static void emptyList(frmLeltar& w)
    {
        w.Data1.setRecordSource(QStringLiteral("SELECT * FROM LELTAR WHERE TS IS NULL"));
        ASSERT_TRUE(w.Data1.refresh(false));
        ASSERT_EQ(w.Data1.recordset()->recordCount(), 0);
    }
    static int listed(frmLeltar& w) { return w.Data1.isOpen() ? w.Data1.recordset()->recordCount() : 0; }
    // What a person sees of each command once its key is pressed.
    bool ran(frmLeltar& w, int key)
    {
        switch (key) {
        case Qt::Key_Return:
            return listed(w) == 2;
        case Qt::Key_F3:
            return w.TrptLeltar() && w.TrptLeltar()->Ablak().isVisible();
        case Qt::Key_F4:
            return w.TChLeltar() && w.TChLeltar()->isVisible();
        case Qt::Key_Escape:
            return !w.isLoaded();
        }
        return false;
    }
    // Back to where the key found the window: no line window, no preview, the window open.
    void undo(frmLeltar& w, int key)
    {
        if (key == Qt::Key_F4) {
            dialogs.answer(ui::Answer::No);
            w.TChLeltar()->close();
        } else if (key == Qt::Key_F3) {
            w.TrptLeltar()->Ablak().close();
        } else if (key == Qt::Key_Escape) {
            w.showModeless();
            w.Command1_Click();
        }
    }
};

} // namespace

TEST_F(InventoryCommandKeysTest, EveryCommandKeyRunsWithTheFocusInEveryKindOfControl)
{
    frmLeltar& w = open();
    struct Control {
        const char* name;
        QWidget* widget;
    };
    const Control controls[] = {{"filter box", w.Text1},
                                {"list", w.DBGrid1.view()},
                                {"date picker", w.DTPicker1},
                                {"button", w.Command4}};
    for (const Control& c : controls) {
        // Enter first: the query that fills the list the other commands work on.
        for (int key : {Qt::Key_Return, Qt::Key_F4, Qt::Key_F3, Qt::Key_Escape}) {
            SCOPED_TRACE(std::string(c.name) + " key " + std::to_string(key));
            if (key == Qt::Key_Return)
                emptyList(w);
            ASSERT_TRUE(pressIn(c.widget, key)) << "the control did not take the focus";
            EXPECT_TRUE(ran(w, key));
            undo(w, key);
        }
    }
    for (const auto& m : dialogs.messages())   // the line window's closing question only, no failure
        EXPECT_NE(m.icon, ui::Icon::Critical) << m.text.toStdString();
}

TEST_F(InventoryCommandKeysTest, AfterTheQueryTheKeysWorkWhereverTheQueryLeftTheKeyboard)
{
    frmLeltar& w = open();
    ASSERT_TRUE(pressIn(w.Text1, Qt::Key_Return));
    ASSERT_EQ(listed(w), 2);

    // The next key goes wherever the query left the keyboard: no click in between.
    press(Qt::Key_F3);
    EXPECT_TRUE(ran(w, Qt::Key_F3)) << "F3 after the query showed no preview";
    undo(w, Qt::Key_F3);

    // Then in the list the query filled, on the line the person picked.
    w.DBGrid1.view()->selectRow(1);
    ASSERT_TRUE(pressIn(w.DBGrid1.view(), Qt::Key_F4));
    ASSERT_TRUE(w.TChLeltar());
    EXPECT_EQ(w.TChLeltar()->Label1->text(), QString::fromUtf8("Őrölt kávé")) << "the line window shows the current line";
    undo(w, Qt::Key_F4);
    // In the list the query filled.
    emptyList(w);
    ASSERT_TRUE(pressIn(w.DBGrid1.view(), Qt::Key_Return));
    EXPECT_EQ(listed(w), 2) << "Enter queries again";
    for (int key : {Qt::Key_F3, Qt::Key_Escape}) {
        ASSERT_TRUE(pressIn(w.DBGrid1.view(), key)) << key;
        EXPECT_TRUE(ran(w, key)) << key;
        if (key != Qt::Key_Escape)
            undo(w, key);
    }
}

TEST_F(InventoryCommandKeysTest, TheLineWindowTakesItsKeysInItsBoxAndItsList)
{
    frmLeltar& w = open();
    w.Command1_Click();
    w.Command4_Click();
    frmChLeltar* sor = w.TChLeltar();
    ASSERT_TRUE(sor);
    for (QWidget* where : {static_cast<QWidget*>(sor->Text1), static_cast<QWidget*>(sor->DBGrid1.view())}) {
        SCOPED_TRACE(where->metaObject()->className());
        // Each movement command writes its totals under the list.
        for (int key : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4}) {
            sor->Label5->setText({});
            ASSERT_TRUE(pressIn(where, key));
            EXPECT_FALSE(sor->Label5->text().isEmpty()) << "key " << key << " ran nothing";
        }
    }
    dialogs.answer(ui::Answer::No);
    ASSERT_TRUE(pressIn(sor->Text1, Qt::Key_Escape));
    EXPECT_FALSE(w.TChLeltar()) << "Esc closes the line window";
}

TEST_F(InventoryCommandKeysTest, ACountTypedRightAfterF4LandsInTheCountBoxOfTheOpenedOrRefilledLineWindow)
{
    frmLeltar& w = open();
    w.Command1_Click();
    for (int row : {0, 1}) {
        SCOPED_TRACE(row == 0 ? "opened" : "refilled");
        w.DBGrid1.view()->selectRow(row);
        ASSERT_TRUE(pressIn(w.DBGrid1.view(), Qt::Key_F4));
        frmChLeltar* sor = w.TChLeltar();
        ASSERT_TRUE(sor);
        EXPECT_EQ(sor->Text1->selectedText(), sor->Text1->text()) << "the count is not selected";
        press(Qt::Key_7);
        EXPECT_EQ(sor->Text1->text(), "7");
        EXPECT_EQ(sor->ValosKeszlet(), 7);
    }
    dialogs.answer(ui::Answer::No);
    w.TChLeltar()->close();
}
