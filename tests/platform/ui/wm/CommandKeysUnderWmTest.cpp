// The inventory window's command keys as a user presses them under a real window manager (run by
// run-under-wm.sh): the keys go through the X server to whatever has the focus, as typed. After
// Enter has listed the day, F3 still shows the printed list's preview; Esc closes the preview,
// and so round after round; Esc again, back in the inventory window, closes that.
#include "Database.h"
#include "Dialogs.h"
#include "Report.h"
#include "WmSupport.h"
#include "frmLeltar.h"
#include "frmProgress.h"
#include "rptLeltar.h"
#include "support/Rows.h"
#include "support/Warehouse.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Empties the list, so that the next query shows by filling it.
void emptyList(queries::frmLeltar& w)
{
    w.Data1.setRecordSource(QStringLiteral("SELECT * FROM LELTAR WHERE TS IS NULL"));
    ASSERT_TRUE(w.Data1.refresh(false));
    ASSERT_EQ(w.Data1.recordset()->recordCount(), 0);
}

} // namespace

TEST(CommandKeysUnderAWindowManager, AfterTheQueryF3ShowsThePreviewAndEscClosesTheInventoryWindow)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    Warehouse wh;
    support::insertRow(QStringLiteral("vixrakt.kmx"), QStringLiteral("BEVET"),
                       {{"MEGNEVEZES", QStringLiteral("Alma")}, {"MENNY_EGYS", QStringLiteral("kg")}, {"AFA", 27},
                        {"NETTO", 100.0}, {"MENNYISEG", 5.0}, {"BEDATUM", engine::Value(QDate::currentDate())}});
    queries::frmLeltar& w = queries::frmLeltar::instance();
    w.showModeless();
    ASSERT_TRUE(wm::hasKeyboard(w)) << "the window never got the keyboard";

    // The day's query, then its preview and back, three times over, each key typed once the
    // person sees where it goes: the keys reach the window wherever the query left the keyboard,
    // also when a query is quicker than the window manager.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        emptyList(w);
        wm::keys(QStringLiteral("Return"));
        ASSERT_TRUE(wm::waitUntil([&] { return w.Data1.isOpen() && w.Data1.recordset()->recordCount() == 1; }))
            << "Enter did not list the day";
        ASSERT_TRUE(wm::waitUntil([&] { return !w.Progress()->isVisible(); })) << "the progress window stayed up";
        ASSERT_TRUE(wm::hasKeyboard(w)) << "the keyboard did not stay with the inventory window over the query";
        wm::keys(QStringLiteral("F3"));
        ASSERT_TRUE(wm::waitUntil([&] { return w.TrptLeltar() && w.TrptLeltar()->Ablak().isVisible(); }))
            << "F3 showed no preview";
        QWidget* preview = w.TrptLeltar()->Ablak().dialog();
        ASSERT_NE(preview, nullptr);
        ASSERT_TRUE(wm::hasKeyboard(*preview)) << "the preview did not get the keyboard";
        // Esc in the preview closes the preview; the next Esc is the inventory window's.
        wm::keys(QStringLiteral("Escape"));
        ASSERT_TRUE(wm::unmapped(*preview)) << "Esc left the preview open";
        ASSERT_TRUE(wm::hasKeyboard(w)) << "the keyboard did not come back to the inventory window when the preview closed";
    }
    wm::keys(QStringLiteral("Escape"));
    EXPECT_TRUE(wm::waitUntil([&] { return !w.isLoaded(); })) << "Esc did not close the window";
    ui::Forms::clear();
}
