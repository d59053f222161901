// The inventory window's command keys as a user presses them under a real window manager (run by
// run-under-wm.sh): the keys go through the X server to whatever has the focus, as typed. After
// Enter has listed the day, F3 still shows the printed list's preview; Esc closes the preview,
// and so round after round; Esc again, back in the inventory window, closes that. A box shown
// while the progress window holds the keyboard answers the keys typed into it. A count typed
// right after F4 lands in the line window's count box; the preview opens at one place.
#include "Database.h"
#include "Dialogs.h"
#include "Report.h"
#include "WmSupport.h"
#include "frmLeltar.h"
#include "frmProgress.h"
#include "rptLeltar.h"
#include "support/BoxesWithoutPrinter.h"
#include "support/Rows.h"
#include "support/Warehouse.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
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

// A warehouse with one receipt line of today, for the day's inventory.
class CommandKeysUnderAWindowManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        support::insertRow(QStringLiteral("vixrakt.kmx"), QStringLiteral("BEVET"),
                           {{"MEGNEVEZES", QStringLiteral("Alma")}, {"MENNY_EGYS", QStringLiteral("kg")}, {"AFA", 27},
                            {"NETTO", 100.0}, {"MENNYISEG", 5.0}, {"BEDATUM", engine::Value(QDate::currentDate())}});
    }
    void TearDown() override { ui::Forms::clear(); }

    // The inventory window with the day listed by Enter, holding the keyboard.
    static queries::frmLeltar& listed()
    {
        queries::frmLeltar& w = queries::frmLeltar::instance();
        w.showModeless();
        EXPECT_TRUE(wm::hasKeyboard(w));
        wm::keys(QStringLiteral("Return"));
        EXPECT_TRUE(wm::waitUntil([&] { return w.Data1.isOpen() && w.Data1.recordset()->recordCount() == 1; }));
        EXPECT_TRUE(wm::hasKeyboard(w));
        return w;
    }

    Warehouse wh;
};

} // namespace

TEST_F(CommandKeysUnderAWindowManager, ThePrinterBoxOverTheProgressWindowAnswersEnterAndEsc)
{
    queries::frmLeltar& w = listed();
    ASSERT_FALSE(HasFailure());
    wm::keys(QStringLiteral("F3"));
    ASSERT_TRUE(wm::waitUntil([&] { return w.TrptLeltar() && w.TrptLeltar()->Ablak().isVisible(); }));
    QWidget& preview = *w.TrptLeltar()->Ablak().dialog();
    ASSERT_TRUE(wm::hasKeyboard(preview));

    BoxesWithoutPrinter real(wh.path());
    for (const char* key : {"Return", "Escape"}) {
        SCOPED_TRACE(key);
        QString text;
        bool progressUp = false, hadKeyboard = false, answered = false;
        wm::whenBoxUp([&](QWidget& up) {
            auto* box = qobject_cast<QMessageBox*>(&up);
            if (!box)
                return;
            text = box->text();
            progressUp = w.TrptLeltar()->Folyamat() && w.TrptLeltar()->Folyamat()->isVisible();
            hadKeyboard = wm::hasKeyboard(*box);
            if (hadKeyboard) {
                wm::keys(QString::fromLatin1(key));
                answered = wm::waitUntil([&] { return !box->isVisible(); });
            }
        });
        // The preview's print, as its button gives it.
        EXPECT_TRUE(w.TrptLeltar()->Ablak().print());
        EXPECT_TRUE(text.startsWith(QString::fromUtf8("Nincs beállított nyomtató, a nyomat PDF-fájlba került"))) << text.toStdString();
        EXPECT_TRUE(progressUp) << "the box came up over the progress window";
        EXPECT_TRUE(hadKeyboard) << "the box did not get the keyboard";
        EXPECT_TRUE(answered) << "the box did not answer the key";
        EXPECT_FALSE(w.TrptLeltar()->Folyamat()->isVisible());
        EXPECT_TRUE(preview.isVisible()) << "the key went on to the preview";
        ASSERT_TRUE(wm::hasKeyboard(preview)) << "the keyboard did not come back to the preview";
    }
    w.unload();
}

TEST_F(CommandKeysUnderAWindowManager, AfterTheQueryF3ShowsThePreviewAndEscClosesTheInventoryWindow)
{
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
}

TEST_F(CommandKeysUnderAWindowManager, F4ThenACountTypedAtOnceLandsInTheCountBox)
{
    // The count follows F4 at once, before the window manager has given the line window the
    // keyboard.
    queries::frmLeltar& w = listed();
    ASSERT_FALSE(HasFailure());
    wm::keys(QStringLiteral("F4 7"), 1);
    ASSERT_TRUE(wm::waitUntil([&] { return w.TChLeltar() && w.TChLeltar()->isVisible(); })) << "F4 opened no line window";
    QPointer<queries::frmChLeltar> sor = w.TChLeltar();
    EXPECT_TRUE(wm::waitUntil([&] { return sor && sor->Text1->text() == QLatin1String("7"); }))
        << "the count box holds \"" << (sor ? sor->Text1->text().toStdString() : "") << "\", the filter box \""
        << w.Text1->text().toStdString() << "\"";
}

TEST_F(CommandKeysUnderAWindowManager, ThePreviewOpensAtOnePlaceEveryTime)
{
    queries::frmLeltar& w = listed();
    ASSERT_FALSE(HasFailure());
    QList<QRect> places;
    for (int opening = 1; opening <= 6; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_TRUE(wm::hasKeyboard(w));
        wm::keys(QStringLiteral("F3"));
        ASSERT_TRUE(wm::waitUntil([&] { return w.TrptLeltar() && w.TrptLeltar()->Ablak().isVisible(); })) << "F3 showed no preview";
        QWidget& preview = *w.TrptLeltar()->Ablak().dialog();
        ASSERT_TRUE(wm::framed(preview));
        ASSERT_TRUE(wm::hasKeyboard(preview));
        places << wm::frameOf(preview);
        wm::keys(QStringLiteral("Escape"));
        ASSERT_TRUE(wm::unmapped(preview));
    }
    for (const QRect& r : places)
        EXPECT_EQ(r, places.first()) << r.x() << "," << r.y() << " against " << places.first().x() << "," << places.first().y();
}
