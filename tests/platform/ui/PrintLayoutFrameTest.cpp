// How a print layout window looks and closes: its buttons show their pictures, Escape and a close
// through the frame are "Mégse" (a series stops there), and a page with a single border draws
// it around the page without a title bar.
#include "Format.h"
#include "PagedPrint.h"
#include "PrintLayoutWindow.h"
#include "Printing.h"
#include "ScriptedDialogs.h"
#include "support/KepPontok.h"
#include "support/TempFolder.h"

#include <QImage>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// SetUp sets this to -1 before each test, so a 0 or 1 seen afterwards can only come from a
// window's cancel-flag callback.
int NyomtatasMegszakitva = -1;

// A 10875 by 13245 portrait page with a single border and one title label; KeretNelkulNyomFormX is
// a landscape page without a border.
class KeretesNyomFormX : public PrintLayoutWindow {
public:
    KeretesNyomFormX()
        : PrintLayoutWindow("KeretesNyomFormX", 10875, 13245, QPageLayout::Portrait)
    {
        setCancelFlag([](int v) { NyomtatasMegszakitva = v; });
        setSingleBorder(true);
        addLabel(1, QStringLiteral("RAKTÁRI BEVÉTELI BIZONYLAT"), 3120, 720, 0, 0, layoutFont(14.25, true));
    }
};

class KeretNelkulNyomFormX : public PrintLayoutWindow {
public:
    KeretNelkulNyomFormX()
        : PrintLayoutWindow("KeretNelkulNyomFormX", 14685, 10020, QPageLayout::Landscape)
    {
        setCancelFlag([](int v) { NyomtatasMegszakitva = v; });
    }
};

class PrintLayoutFrameTest : public ::testing::Test {
protected:
    void SetUp() override { NyomtatasMegszakitva = -1; }
    void TearDown() override { Forms::clear(); }
    TempFolder folder;
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(PrintLayoutFrameTest, ThePrintButtonsShowTheirPicturesAboveTheirCaptions)
{
    KeretesNyomFormX& lap = Forms::get<KeretesNyomFormX>();
    lap.load();
    // Each button is paired with its caption and with a colour that its picture is expected to
    // contain.
    const struct {
        QPushButton* gomb;
        QString felirat;
        QColor kepSzine;
    } gombok[] = {
        {lap.continueButton(), QStringLiteral("Tovább"), QColor(0, 140, 40)},
        {lap.printButton(), QStringLiteral("Nyomtat"), QColor(150, 160, 180)},
        {lap.cancelButton(), QStringLiteral("Mégse"), QColor(200, 20, 20)},
    };
    for (const auto& g : gombok) {
        SCOPED_TRACE(g.felirat.toStdString());
        EXPECT_EQ(g.gomb->text(), g.felirat);
        ASSERT_FALSE(g.gomb->icon().isNull());
        // The grabbed button is cut into an upper and a lower half; the lower half takes the extra
        // row when the height is odd.
        const QImage kep = g.gomb->grab().toImage();
        const int fele = kep.height() / 2;
        const QImage felso = kep.copy(0, 0, kep.width(), fele), also = kep.copy(0, fele, kep.width(), kep.height() - fele);
        // The picture is drawn in the upper half, the caption (black) under it.
        EXPECT_GT(kozeliPontok(felso, g.kepSzine), 8);
        // The lower half must hold more than 8 black points beyond the upper half's count, so a
        // caption drawn beside or over the picture fails.
        EXPECT_GT(kozeliPontok(also, Qt::black), kozeliPontok(felso, Qt::black) + 8);
    }
}

TEST_F(PrintLayoutFrameTest, EscapeAndAFrameCloseAreMegse)
{
    KeretesNyomFormX& lap = Forms::get<KeretesNyomFormX>();
    const std::pair<const char*, std::function<void()>> utak[] = {
        {"Escape", [&] { QTest::keyClick(lap.continueButton(), Qt::Key_Escape); }},
        {"frame", [&] { lap.close(); }},
    };
    for (const auto& [nev, bezar] : utak) {
        SCOPED_TRACE(nev);
        // The answer runs while the window is shown modally. The flag reads 0 there, and focus
        // goes to "Tovább" so that the Escape key reaches a widget inside the window.
        dialogs.onModal("KeretesNyomFormX", [&](FormBase&) {
            EXPECT_EQ(NyomtatasMegszakitva, 0);
            lap.continueButton()->setFocus();
            bezar();
        });
        lap.showModal();
        // Both ways end like "Mégse": the window unloads, reports cancelled, sets the flag to 1
        // and prints nothing.
        EXPECT_FALSE(lap.isLoaded());
        EXPECT_TRUE(lap.cancelled());
        EXPECT_EQ(NyomtatasMegszakitva, 1);
        EXPECT_TRUE(dialogs.printJobs().empty());
    }
}

TEST_F(PrintLayoutFrameTest, AFrameCloseStopsASeriesOnItsPage)
{
    KeretNelkulNyomFormX& lap = Forms::get<KeretNelkulNyomFormX>();
    int kovetkezo = 0, lapok = 0;
    dialogs.onModal("KeretNelkulNyomFormX", [&](FormBase&) { lap.close(); });
    // Only the page is set, so the other members keep their defaults. The run would stop after
    // three records, but the frame close on the first page ends it after one fill and no nextRow.
    PagedPrint run{.page = lap};
    run.atEnd = [&] { return kovetkezo == 3; };
    run.fillRow = [&](int) { ++lapok; };
    run.nextRow = [&] { ++kovetkezo; };
    EXPECT_EQ(run.run(), PagedPrint::End::Cancelled);
    EXPECT_EQ(lapok, 1);
    EXPECT_EQ(kovetkezo, 0) << "the record of the closed page stays current";
    EXPECT_EQ(dialogs.modalShows().size(), 1);
}

TEST_F(PrintLayoutFrameTest, ASingleBorderFramesThePageWithoutATitleBar)
{
    KeretesNyomFormX& keretes = Forms::get<KeretesNyomFormX>();
    KeretNelkulNyomFormX& keretNelkul = Forms::get<KeretNelkulNyomFormX>();
    for (PrintLayoutWindow* lap : {static_cast<PrintLayoutWindow*>(&keretes), static_cast<PrintLayoutWindow*>(&keretNelkul)}) {
        SCOPED_TRACE(lap->formName().toStdString());
        lap->load();
        // Both windows lose their title bar, the bordered one included.
        EXPECT_TRUE(lap->windowFlags().testFlag(Qt::FramelessWindowHint)) << "no title bar";
        EXPECT_FALSE(lap->windowFlags().testFlag(Qt::WindowTitleHint));
        // A bordered window places its page one pixel in from each edge, and its client area is
        // two pixels larger each way; a borderless one has page and client the same size, with the
        // page at (0, 0).
        const int szel = lap->singleBorder() ? 1 : 0;
        EXPECT_EQ(lap->page()->pos(), QPoint(szel, szel));
        EXPECT_EQ(lap->client()->size(), lap->page()->size() + QSize(2 * szel, 2 * szel));
        const QImage kep = lap->client()->grab().toImage();
        // The inner sample sits in the middle of the bottom edge, two pixels above where a border
        // would be, so it must be page white in both windows. The corner pixels are black only
        // when a border is drawn.
        const QColor sarok = kep.pixelColor(0, 0), belul = kep.pixelColor(kep.width() / 2, kep.height() - 1 - szel - 2);
        EXPECT_EQ(belul, QColor(Qt::white));
        EXPECT_EQ(sarok == QColor(Qt::black), lap->singleBorder());
        EXPECT_EQ(kep.pixelColor(kep.width() - 1, kep.height() - 1) == QColor(Qt::black), lap->singleBorder());
    }
    EXPECT_TRUE(keretes.singleBorder());
    EXPECT_FALSE(keretNelkul.singleBorder());
}
