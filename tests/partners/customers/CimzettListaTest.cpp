// The addressee list print of the addressee window and of the customer summary: the paged-list
// cases of the supplier list, the addressee's cells, and a list that an activation between its
// pages does not start again.
#include "BeszallitoNyomFormX.h"
#include "CimzettForm.h"
#include "CimzettOsszesitoForm.h"
#include "CustomerFixture.h"
#include "Format.h"
#include "partners/ListaLapFelvevo.h"
#include "support/PdfText.h"

#include <QPushButton>

using engine::Value;

namespace {

// The two windows that print the addressee list, each over its own data control.
struct Ablak {
    // The window's name, used only in the trace messages, so a failure shows which of the two
    // windows it came from.
    const char* nev;
    std::function<ui::DataControl&(bool mutatva)> nyit;   // shown: modeless, the activation runs
    std::function<void()> nyomtat;
};

// Each test loops over both entries, so both windows run the same cases. nyit returns the window's
// Cimzett control and nyomtat presses its print button. With false, nyit only loads the window, so
// no activation moves the current record before the test places it.
const Ablak ablakok[] = {
    {"addressee window",
     [](bool mutatva) -> ui::DataControl& {
         CimzettForm& w = CimzettForm::instance();
         mutatva ? w.showModeless() : w.load();
         return w.Cimzett;
     },
     [] { CimzettForm::instance().CimzettNyom_Click(); }},
    {"customer summary",
     [](bool mutatva) -> ui::DataControl& {
         CimzettOsszesitoForm& w = CimzettOsszesitoForm::instance();
         mutatva ? w.showModeless() : w.load();
         return w.Cimzett;
     },
     [] { CimzettOsszesitoForm::instance().CimzettNyom_Click(); }},
};

class CimzettListaTest : public CustomerFixture {
protected:
    // The cells expected for addressee i as customers() writes it. The last cell joins telephone
    // and fax with " / ". For example, i = 3 gives "Vevő 03", "1003", "HU", "Pécs", "Rákóczi út
    // 3." and "72123456 / 72654321".
    static QStringList vevoSor(int i)
    {
        return {vevoNev(i), QString::number(1000 + i), "HU", QStringLiteral("Pécs"), QStringLiteral("Rákóczi út %1.").arg(i),
                "72123456 / 72654321"};
    }

    // Records each page the list form named BeszallitoNyomFormX shows, and answers its buttons by
    // the handler given to lapok.
    ListaLapFelvevo felvevo{dialogs, QStringLiteral("BeszallitoNyomFormX")};
};

} // namespace

TEST_F(CimzettListaTest, TwentyTwoAddresseesAPageFromTheCurrentOne)
{
    for (const Ablak& a : ablakok) {
        // A negative kezdo means the print starts with the recordset past its last row rather than
        // on a row.
        for (const ListaEset& c : listaEsetek()) {
            SCOPED_TRACE(testing::Message() << a.nev << ": " << c.sorok << " from " << c.kezdo);
            // Emptying the table first makes each case hold exactly c.sorok addressees, whatever
            // the case before it inserted.
            db("kitarol.mdb")->execute(QStringLiteral("delete from Címzett"));
            customers(c.sorok);
            // Both records are cleared per case, so the page list and the message count below
            // belong to this print alone.
            felvevo.shown.clear();
            dialogs.clearRecord();
            // Loaded without showing, so no activation runs and the start position set next is the
            // one the print sees.
            engine::Recordset& rs = a.nyit(false).rs();
            if (c.kezdo < 0) {
                // moveLast followed by moveNext leaves the recordset past its end, the state a
                // list print must still handle.
                rs.moveLast();
                rs.moveNext();
            } else {
                rs.setAbsolutePosition(c.kezdo);
            }
            // tovabb continues on every page, so the whole list is printed.
            felvevo.lapok(ListaLapFelvevo::tovabb);
            a.nyomtat();

            lapokEllenorzese(felvevo.shown, c, QStringLiteral("CÍMZETTEK-VÁSÁRLÓK"), vevoSor);
            // Positions count from 0, so c.sorok - 1 is the last addressee. The print leaves the
            // record there whatever the start was.
            EXPECT_EQ(rs.absolutePosition(), c.sorok - 1) << "the window stands on the last addressee";
            EXPECT_EQ(dialogs.messageCount(), 0);
            EXPECT_EQ(dialogs.pointer(), ui::Pointer::Arrow);
            // Dropping the forms lets the next iteration get fresh window instances.
            ui::Forms::clear();
        }
    }
}

TEST_F(CimzettListaTest, AnActivationBetweenPagesDoesNotStartTheListAgain)
{
    // 30 addressees at 22 a page make two pages: 22 rows, then addressees 23 to 30.
    customers(30);
    for (const Ablak& a : ablakok) {
        SCOPED_TRACE(a.nev);
        // Shown modeless, so the activation runs first and places the record on the first
        // addressee.
        ui::DataControl& dc = a.nyit(true);
        ASSERT_EQ(dc.rs().absolutePosition(), 0) << "the activation stands on the first addressee";
        felvevo.shown.clear();
        // A list that started again would never end: the fifth page cancels it.
        felvevo.lapok(ListaLapFelvevo::megseLapon(5));
        a.nyomtat();
        // Two pages means the list ended by itself. Page 2 holds 30 - 22 = 8 rows, the first of
        // them addressee 23.
        ASSERT_EQ(felvevo.shown.size(), 2u);
        EXPECT_EQ(felvevo.shown[1].kitoltott(), 8);
        EXPECT_EQ(felvevo.shown[1].sorok[0], vevoSor(23));
        EXPECT_EQ(dc.rs().absolutePosition(), 29) << "the last addressee, not the first";
        ui::Forms::clear();
    }
}

TEST_F(CimzettListaTest, AnEmptyTableGivesTheMessageAndNoPage)
{
    for (const Ablak& a : ablakok) {
        SCOPED_TRACE(a.nev);
        // No addressees are inserted in this test, so the window opens on an empty table.
        a.nyit(false);
        dialogs.clearRecord();
        a.nyomtat();
        EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Nincs nyomtatandó adat!"));
        EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM!"));
        EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Information);
        // The warning comes with exactly one beep, and no page form is shown modally.
        EXPECT_EQ(dialogs.beeps(), 1);
        EXPECT_TRUE(dialogs.modalShows().isEmpty());
        ui::Forms::clear();
    }
}

TEST_F(CimzettListaTest, MegseStopsTheRunAndAStaleCancelDoesNot)
{
    // 50 addressees make pages of 22, 22 and 6.
    customers(50);
    CimzettForm& w = CimzettForm::instance();
    w.load();
    // Cancelling on the second page stops the run after 2 × 22 = 44 rows, so position 44 (the 45th
    // addressee) is the next one to print.
    felvevo.lapok(ListaLapFelvevo::megseLapon(2));
    w.CimzettNyom_Click();
    EXPECT_EQ(felvevo.shown.size(), 2u);
    EXPECT_EQ(w.Cimzett.rs().absolutePosition(), 44) << "the first addressee of page 3 is current";

    // Loading the supplier print form and setting the cancel flag afterwards leaves a cancel that
    // belongs to no page of this run. With every page continued, all three pages must still come.
    BeszallitoNyomFormX::instance().load();
    Module1::NyomtatasMegszakitva = 1;
    felvevo.shown.clear();
    felvevo.lapok(ListaLapFelvevo::tovabb);
    w.Cimzett.rs().moveFirst();
    w.CimzettNyom_Click();
    EXPECT_EQ(felvevo.shown.size(), 3u);
}

TEST_F(CimzettListaTest, NullFieldsPrintEmptyAndTheSlashStays)
{
    // The first addressee has neither a name nor a phone or fax, so every cell is empty and only
    // the " / " separator prints.
    customer(Value::null(), 1);
    customer(QStringLiteral("Telefonos Kft."), 2, {{"CimTelefon", "1234567"}});
    customer(QStringLiteral("Faxos Kft."), 3, {{"CimFax", "7654321"}});
    CimzettForm& w = CimzettForm::instance();
    w.load();
    // Each page is first printed and then continued, so the run sends exactly one print job, whose
    // PDF text is checked below.
    felvevo.lapok([](ListaNyomLayout& lap, int) {
        lap.printButton()->click();
        lap.continueButton()->click();
    });
    w.CimzettNyom_Click();
    ASSERT_EQ(felvevo.shown.size(), 1u);
    EXPECT_EQ(felvevo.shown[0].sorok[0], QStringList({"", "", "", "", "", " / "}));
    EXPECT_EQ(felvevo.shown[0].sorok[1], QStringList({"Telefonos Kft.", "", "", "", "", "1234567 / "}));
    EXPECT_EQ(felvevo.shown[0].sorok[2], QStringList({"Faxos Kft.", "", "", "", "", " / 7654321"}));

    ASSERT_EQ(dialogs.printJobs().size(), 1u);
    const QString text = pdfText(dialogs.printJobs()[0].pdfPath);
    for (const char* s : {"CÍMZETTEK-VÁSÁRLÓK", "Lapszám: 1", "Név:", "Telefon / FAX:", "Telefonos Kft.", "7654321"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
}
