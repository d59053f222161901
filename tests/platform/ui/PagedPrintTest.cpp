// The paged-print driver: pages filled from rows, "Tovább" goes on, "Mégse" ends the run where it
// was pressed, a refused read ends it with the page unloaded, and the caller's window is given
// back as it was.
#include "PagedPrint.h"
#include "PrintLayoutWindow.h"
#include "ScriptedDialogs.h"

#include <QPushButton>
#include <memory>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Written only by the cancel-flag callback that HaromSorNyomFormX installs; it starts at -1, so a
// check for 0 or 1 shows that the window itself wrote the value.
int Megszakitva = -1;

// A portrait page of 9000 by 6000 with label 1 for the page heading and labels 2 to 4 for three
// rows, row label n placed at 600 * n, so at 1200, 1800 and 2400.
class HaromSorNyomFormX : public PrintLayoutWindow {
public:
    HaromSorNyomFormX() : PrintLayoutWindow(QStringLiteral("HaromSorNyomFormX"), 9000, 6000, QPageLayout::Portrait)
    {
        setCancelFlag([](int v) { Megszakitva = v; });
        addLabel(1, QStringLiteral("Lap"), 120, 120, 0, 0, QFont());
        for (int n = 2; n <= 4; ++n)
            addLabel(n, QStringLiteral("-"), 120, 600 * n, 3000, 285, QFont());
    }
};

class PagedPrintTest : public ::testing::Test {
protected:
    void TearDown() override { Forms::clear(); }

    // A print run over rows "1".."count", the pages as they were shown, and a script that presses
    // "Mégse" on page cancelOn (0: never).
    PagedPrint::End nyomtat(PagedPrint::Mode mode, int count, int cancelOn)
    {
        // The old script is destroyed before the new one is made, so the two never exist at the
        // same time.
        dialogs.reset();
        dialogs = std::make_unique<ScriptedDialogs>();
        lap = &Forms::get<HaromSorNyomFormX>();
        // count + 2 answers are enough for either mode: a list of count rows needs at most count /
        // 3 + 1 pages and a record run needs count pages. Answers for pages the run never reaches
        // are left unused.
        for (int p = 1; p <= count + 2; ++p)
            dialogs->onModal(QStringLiteral("HaromSorNyomFormX"), [this, p, cancelOn](FormBase&) {
                // Each answer, registered in page order, records labels 1 to 4 as the page is
                // shown, then presses "Mégse" if this is page cancelOn and "Tovább" otherwise.
                QStringList shown;
                for (int n = 1; n <= 4; ++n)
                    shown << lap->labelText(n);
                pages.push_back(shown);
                (p == cancelOn ? lap->cancelButton() : lap->continueButton())->click();
            });
        // Three rows per page in Rows mode fill labels 2 to 4; one row per page in Records mode
        // leaves labels 3 and 4 blank, as RecordsGetAPageEach expects.
        PagedPrint run{.page = *lap, .mode = mode, .rowsPerPage = mode == PagedPrint::Rows ? 3 : 1};
        // Every page starts with its row labels blanked, so a short last page shows empty strings:
        // with 5 rows, page 2 reads "Lap 2", "4", "5", "".
        run.startPage = [this](int lapszam) {
            for (int n = 2; n <= 4; ++n)
                lap->setLabel(n, QString());
            lap->setLabel(1, QStringLiteral("Lap %1").arg(lapszam));
        };
        // current starts at 1, so with count 0 the run is at its end before any row and shows just
        // one empty page.
        run.atEnd = [this, count] { return current > count; };
        // sor is the row's place on the page counted from 1, hence label 1 + sor. failAt 0 never
        // equals current, which starts at 1, so by default no read fails.
        run.fillRow = [this](int sor) {
            if (current == failAt)
                throw engine::DbError(engine::ErrorKind::Io, QStringLiteral("Olvasási hiba"));
            lap->setLabel(1 + sor, QString::number(current));
        };
        run.nextRow = [this] { ++current; };
        run.afterLast = [this] { ++afterLast; };
        run.onRefusal = [this](const engine::DbError& e) { refusals << e.message(); };
        // The caller widget is handed over to be disabled during the run; each test checks that it
        // is enabled again afterwards.
        run.disabledDuring = &caller;
        return run.run();
    }

    // A fresh script for every run: the pages a run did not reach leave their answers unused.
    std::unique_ptr<ScriptedDialogs> dialogs = std::make_unique<ScriptedDialogs>();
    QWidget caller;
    HaromSorNyomFormX* lap = nullptr;
    std::vector<QStringList> pages;
    // The number of the next row to fill; the cancel cases read it to see whether the run moved
    // past the rows of the cancelled page.
    int current = 1;
    int failAt = 0;
    int afterLast = 0;
    QStringList refusals;
};

} // namespace

TEST_F(PagedPrintTest, AListFillsItsPagesAndClosesWithAPageEvenWhenTheRowsRanOut)
{
    struct Case {
        int rows;
        std::vector<QStringList> pages;
    };
    // With 6 rows both pages fill exactly, and the run still adds a third page that carries only
    // its heading; with 0 rows the single page is empty.
    const Case cases[] = {
        {0, {{"Lap 1", "", "", ""}}},
        {2, {{"Lap 1", "1", "2", ""}}},
        {5, {{"Lap 1", "1", "2", "3"}, {"Lap 2", "4", "5", ""}}},
        {6, {{"Lap 1", "1", "2", "3"}, {"Lap 2", "4", "5", "6"}, {"Lap 3", "", "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        pages.clear();
        current = 1;
        afterLast = 0;
        EXPECT_EQ(nyomtat(PagedPrint::Rows, c.rows, 0), PagedPrint::End::Done);
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(afterLast, 1);
        EXPECT_EQ(Megszakitva, 0);
        EXPECT_FALSE(lap->isLoaded());
        EXPECT_TRUE(caller.isEnabled());
        EXPECT_EQ(dialogs->pointer(), Pointer::Arrow);
        // Clearing the forms inside the loop gives each case a newly built window, since TearDown
        // runs only once per test.
        Forms::clear();
    }
}

TEST_F(PagedPrintTest, MegseEndsTheRunWhereItWasPressed)
{
    struct Case {
        PagedPrint::Mode mode;
        int cancelOn;
        int pagesShown;
        int currentAfter;   // a list has passed the rows of the page; a record page keeps its record
    };
    // In Rows mode a cancel on page 2 comes after rows 4 and 5 were filled and passed, so current
    // is 6. In Records mode a cancel on page 3 leaves record 3 current.
    const Case cases[] = {
        {PagedPrint::Rows, 1, 1, 4},
        {PagedPrint::Rows, 2, 2, 6},
        {PagedPrint::Records, 1, 1, 1},
        {PagedPrint::Records, 3, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " cancelled on page " << c.cancelOn);
        pages.clear();
        current = 1;
        afterLast = 0;
        EXPECT_EQ(nyomtat(c.mode, 5, c.cancelOn), PagedPrint::End::Cancelled);
        EXPECT_EQ(int(pages.size()), c.pagesShown);
        EXPECT_EQ(current, c.currentAfter);
        EXPECT_EQ(Megszakitva, 1);
        EXPECT_EQ(afterLast, 0) << "a cancelled run does not do its closing step";
        EXPECT_TRUE(caller.isEnabled());
        Forms::clear();
    }
}

TEST_F(PagedPrintTest, RecordsGetAPageEach)
{
    EXPECT_EQ(nyomtat(PagedPrint::Records, 3, 0), PagedPrint::End::Done);
    const std::vector<QStringList> expected = {
        {"Lap 1", "1", "", ""}, {"Lap 2", "2", "", ""}, {"Lap 3", "3", "", ""}};
    EXPECT_EQ(pages, expected);
    EXPECT_EQ(afterLast, 1);
}

TEST_F(PagedPrintTest, ARefusedReadEndsTheRunWithThePageUnloaded)
{
    // Row 4 is the first row of page 2. Page 1 is shown with rows 1 to 3, and the read of row 4
    // fails before page 2 is shown.
    failAt = 4;
    EXPECT_EQ(nyomtat(PagedPrint::Rows, 5, 0), PagedPrint::End::Refused);
    EXPECT_EQ(pages.size(), 1u);
    EXPECT_EQ(refusals, QStringList{QStringLiteral("Olvasási hiba")});
    EXPECT_FALSE(lap->isLoaded());
    EXPECT_EQ(afterLast, 0);
    EXPECT_TRUE(caller.isEnabled());
    EXPECT_EQ(dialogs->pointer(), Pointer::Arrow);
}
