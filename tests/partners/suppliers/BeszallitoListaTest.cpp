// The supplier list print and the two list layouts: 22 suppliers a page from the current one,
// every page written in full, cancelling, the printed page.
#include "ArutulajOsszNyomFormX.h"
#include "BeraktarozokFormX.h"
#include "BeszallitoNyomFormX.h"
#include "Format.h"
#include "SupplierFixture.h"
#include "partners/ListaLapFelvevo.h"
#include "support/PdfText.h"

#include <QPushButton>

using engine::Value;

namespace {

// Adds a window loader, the expected printed row of a supplier and a recorder for the pages of the
// print layout.
class BeszallitoListaTest : public SupplierFixture {
protected:
    BeraktarozokFormX& ablak()
    {
        // The window is a singleton; load() is called on every use so a test that cleared the
        // forms gets it opened again on the current rows.
        BeraktarozokFormX& w = BeraktarozokFormX::instance();
        w.load();
        return w;
    }
    static QStringList szallitoSor(int i)
    {
        // The six texts a list row shows for supplier i, built from the same values suppliers()
        // writes: i = 7 gives "Szállító 07", "1007", "HU", "Győr", "Fő utca 7." and the phone and
        // fax joined by " / ".
        return {QStringLiteral("Szállító %1").arg(i, 2, 10, QLatin1Char('0')), QString::number(1000 + i), "HU", "Győr",
                QStringLiteral("Fő utca %1.").arg(i), "96123456 / 96654321"};
    }

    // Records every page shown by the form named BeszallitoNyomFormX; lapok() sets what each page
    // answers.
    ListaLapFelvevo felvevo{dialogs, QStringLiteral("BeszallitoNyomFormX")};
};

} // namespace

TEST_F(BeszallitoListaTest, TwentyTwoSuppliersAPageFromTheCurrentOne)
{
    // Each case gives a row count and a starting position; a negative kezdo means starting past
    // the last row, reached by moveLast then moveNext.
    for (const ListaEset& c : listaEsetek()) {
        SCOPED_TRACE(testing::Message() << c.sorok << " from " << c.kezdo);
        // Emptied first so each case prints exactly c.sorok suppliers.
        db("betarol.mdb")->execute("delete from beraktar");
        suppliers(c.sorok);
        // Pages of the previous case would otherwise be counted again.
        felvevo.shown.clear();
        BeraktarozokFormX& w = ablak();
        engine::Recordset& rs = w.Beraktarozok.rs();
        if (c.kezdo < 0) {
            rs.moveLast();
            rs.moveNext();
        } else {
            rs.setAbsolutePosition(c.kezdo);
        }
        // tovabb answers every page with its continue button, so the whole list is walked.
        felvevo.lapok(ListaLapFelvevo::tovabb);
        w.BeszNyom_Click();

        lapokEllenorzese(felvevo.shown, c, QStringLiteral("BESZÁLLÍTÓK-BERAKTÁROZÓK"), szallitoSor);
        // Positions are zero-based, so standing on the last of c.sorok rows means c.sorok - 1.
        EXPECT_EQ(rs.absolutePosition(), c.sorok - 1) << "the window stands on the last supplier";
        EXPECT_EQ(dialogs.messageCount(), 0);
        EXPECT_EQ(dialogs.pointer(), ui::Pointer::Arrow);
        // Closes the window so the next case loads it again over the newly written rows.
        ui::Forms::clear();
    }
}

TEST_F(BeszallitoListaTest, AnEmptyTableGivesTheMessageAndNoPage)
{
    BeraktarozokFormX& w = ablak();
    // The window was loaded before the delete, so the data control has to be refreshed to see the
    // empty table.
    db("betarol.mdb")->execute("delete from beraktar");
    w.Beraktarozok.refresh();
    w.BeszNyom_Click();
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Nincs nyomtatandó adat!"));
    EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM!"));
    EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Information);
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_TRUE(dialogs.modalShows().isEmpty());
    EXPECT_EQ(dialogs.pointer(), ui::Pointer::Arrow);
}

TEST_F(BeszallitoListaTest, MegseStopsTheRunAndAnEarlierCancelDoesNot)
{
    suppliers(50);
    BeraktarozokFormX& w = ablak();
    // Cancels on the first page; with 50 suppliers only that page of 22 is shown.
    felvevo.lapok(ListaLapFelvevo::megseLapon(1));
    w.BeszNyom_Click();
    EXPECT_EQ(felvevo.shown.size(), 1u);
    // Zero-based 22 is the 23rd row: the walk has moved one past the 22 rows it printed before the
    // cancel.
    EXPECT_EQ(w.Beraktarozok.rs().absolutePosition(), 22) << "the 23rd supplier walked is current";
    EXPECT_FALSE(BeszallitoNyomFormX::instance().isLoaded());

    // The flag still says "cancelled", and the layout is loaded from an earlier run.
    BeszallitoNyomFormX::instance().load();
    // The flag is set by hand as a cancel would leave it; the run still has to print all 50
    // suppliers as 22 + 22 + 6, three pages, and reset the flag to 0.
    Module1::NyomtatasMegszakitva = 1;
    felvevo.shown.clear();
    felvevo.lapok(ListaLapFelvevo::tovabb);
    w.Beraktarozok.rs().moveFirst();
    w.BeszNyom_Click();
    EXPECT_EQ(felvevo.shown.size(), 3u);
    EXPECT_EQ(Module1::NyomtatasMegszakitva, 0);
}

TEST_F(BeszallitoListaTest, NullFieldsPrintEmptyAndTheRowStays)
{
    // No name and no other fields: every column prints empty, but the phone and fax separator
    // stays.
    supplier(Value::null(), 1);
    supplier(QStringLiteral("Telefonos Kft."), 2, {{"BerTelefon", "1234567"}});
    BeraktarozokFormX& w = ablak();
    w.Beraktarozok.rs().moveFirst();
    felvevo.lapok(ListaLapFelvevo::tovabb);
    w.BeszNyom_Click();
    ASSERT_EQ(felvevo.shown.size(), 1u);
    EXPECT_EQ(felvevo.shown[0].sorok[0], QStringList({"", "", "", "", "", " / "}));
    // A phone without a fax keeps the separator after the number.
    EXPECT_EQ(felvevo.shown[0].sorok[1], QStringList({"Telefonos Kft.", "", "", "", "", "1234567 / "}));
}

TEST_F(BeszallitoListaTest, ThePrintedPageHoldsTheListWithoutTheButtons)
{
    suppliers(3);
    BeraktarozokFormX& w = ablak();
    w.Beraktarozok.rs().moveFirst();
    // On each page the print button is clicked before continuing; three suppliers fit on one page,
    // so exactly one print job is expected.
    felvevo.lapok([](ListaNyomLayout& lap, int) {
        lap.printButton()->click();
        lap.continueButton()->click();
    });
    w.BeszNyom_Click();
    ASSERT_EQ(dialogs.printJobs().size(), 1u);
    EXPECT_EQ(dialogs.printJobs()[0].orientation, QPageLayout::Landscape);
    const QString text = pdfText(dialogs.printJobs()[0].pdfPath);
    // The title, page number, a heading, the third supplier's name, the second supplier's street
    // and the issue label must all reach the PDF.
    for (const char* s : {"BESZÁLLÍTÓK-BERAKTÁROZÓK", "Lapszám: 1", "Telefon / FAX:", "Szállító 03", "Fő utca 2.", "Kiadva:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
    // The page's button captions must not be printed.
    for (const char* s : {"Tovább", "Nyomtat", "Mégse"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(s))) << s;
}

TEST_F(BeszallitoListaTest, TheLayoutsComeWithTheirDesignTexts)
{
    // One layout with the title it must show and whether its first row is set bold.
    struct Case {
        ListaNyomLayout* lap;
        QString cim;
        bool elsoSorKiemelt;
    };
    const Case cases[] = {
        {&BeszallitoNyomFormX::instance(), QStringLiteral("BESZÁLLÍTÓK - BERAKTÁROZÓK"), false},
        {&ArutulajOsszNyomFormX::instance(), QStringLiteral("ÁRUTULAJDONOS - BERAKTÁROZÓ"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lap->formName().toStdString());
        c.lap->load();
        // Loading a layout leaves the cancel flag at 0.
        EXPECT_EQ(Module1::NyomtatasMegszakitva, 0);
        EXPECT_EQ(c.lap->labelText(1), c.cim);
        EXPECT_EQ(c.lap->labelText(7), QStringLiteral("Telefon / FAX:"));
        // Every cell of the Sorok by Oszlopok grid carries its design text: "/" in column 6, where
        // phone and fax meet, and "-" in every other column.
        for (int r = 1; r <= ListaNyomLayout::Sorok; ++r)
            for (int c6 = 1; c6 <= ListaNyomLayout::Oszlopok; ++c6)
                EXPECT_EQ(c.lap->labelText(ListaNyomLayout::cella(r, c6)), c6 == 6 ? "/" : "-");
        EXPECT_TRUE(c.lap->label(74)->font().italic());
        EXPECT_FALSE(c.lap->label(75)->font().italic());
        // The two layouts differ only in the boldness of label 8 and the point size of label 13.
        EXPECT_EQ(c.lap->label(8)->font().bold(), c.elsoSorKiemelt);
        EXPECT_EQ(c.lap->label(13)->font().pointSizeF(), c.elsoSorKiemelt ? 8.25 : 9.75);
        EXPECT_EQ(c.lap->label(14)->font().pointSizeF(), 9.75);
        // Cancel sets the flag to 1 and unloads the layout.
        c.lap->cancelButton()->click();
        EXPECT_EQ(Module1::NyomtatasMegszakitva, 1);
        EXPECT_FALSE(c.lap->isLoaded());
    }
}
