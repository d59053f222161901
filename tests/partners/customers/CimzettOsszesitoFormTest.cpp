// The customer summary: a customer's issue lines, their net turnover and the per-description
// totals, names compared as the engine compares texts, the search, the activation and the exit.
#include "CimzettOsszesitoForm.h"
#include "CustomerFixture.h"
#include "Format.h"
#include "support/HungarianTraps.h"

#include <QTest>
#include <map>

using engine::Value;

namespace {

class CimzettOsszesitoTest : public CustomerFixture {
protected:
    // Returns the single instance after showModal, so the activation has filled the grids before a
    // test reads them.
    CimzettOsszesitoForm& ablak()
    {
        CimzettOsszesitoForm& w = CimzettOsszesitoForm::instance();
        w.showModal();
        return w;
    }
    static void vevo(CimzettOsszesitoForm& w, const QString& nev)
    {
        // Moves the customer grid to the row whose CimNev equals the name. The ASSERT fails the
        // test but returns only from this helper.
        ASSERT_TRUE(w.Cimzett.rs().findFirst({{"CimNev", engine::Compare::Equal, Value(nev)}}));
    }
    // The per-description grid as "description" → "quantity|purchase".
    static std::map<QString, QString> forgalom(CimzettOsszesitoForm& w)
    {
        std::map<QString, QString> out;
        // A closed per-description control yields an empty map instead of reading its recordset.
        if (!w.KeszletAdodc.isOpen())
            return out;
        engine::Recordset& rs = w.KeszletAdodc.rs();
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out[rs.value(0).asText()] = ui::displayText(rs.value(1)) + "|" + ui::displayText(rs.value(2));
        return out;
    }
};

// The label's fixed text. The checks append the amount after one space, or nothing when there is
// no amount.
const QString Netto = QStringLiteral("Nettó forgalom mindösszesen:");

} // namespace

TEST_F(CimzettOsszesitoTest, ACustomersLinesTheirNetTurnoverAndTheTotalsPerDescription)
{
    // Four names: two differing only by a final full stop, one with an apostrophe, and one with no
    // issue lines.
    customer(QStringLiteral("Alfa Kft."), 1);
    customer(QStringLiteral("Alfa Kft"), 2);   // differs by a trailing letter
    customer(QStringLiteral("O'Brien Kft."), 3);
    customer(QStringLiteral("Üres Bt."), 4);
    issueLine(QStringLiteral("Alfa Kft."), QStringLiteral("Csavar"), Value(2.0), Value(100.0), Value(60.0));
    issueLine(QStringLiteral("Alfa Kft."), QStringLiteral("Anya"), Value(1.0), Value(250.5), Value(200.0));
    issueLine(QStringLiteral("ALFA KFT."), QStringLiteral("Csavar"), Value(1.0), Value::null(), Value::null());   // letter case
    issueLine(QStringLiteral("Alfa Kft"), QStringLiteral("Rugó"), Value(5.0), Value(3.0), Value(1.0));
    issueLine(QStringLiteral("O'Brien Kft."), QStringLiteral("Csavar"), Value(4.0), Value(10.0), Value(6.0));
    // A line whose customer is not in the table still counts in the all-customers grid, joining
    // the Csavar description.
    issueLine(QStringLiteral("Senkié"), QStringLiteral("Csavar"), Value(1.0), Value(1.0));
    CimzettOsszesitoForm& w = ablak();
    EXPECT_EQ(w.Label12->text(), QStringLiteral("Nettó forgalom (vásárlás) mindösszesen:"));
    EXPECT_EQ(w.CegKivetAdodc.recordCount(), 0) << "no customer is picked yet";
    // Before any pick, the grid holds Csavar, Anya and Rugó, because equal descriptions of
    // different customers fold into one row.
    EXPECT_EQ(forgalom(w).size(), 3u) << "every description of every customer";

    struct Case {
        QString nev;
        QStringList sorok;   // the lines' descriptions, in the order they were entered
        QString felirat;
        std::map<QString, QString> leirasok;
    };
    const Case cases[] = {
        {"Alfa Kft.", {"Csavar", "Anya", "Csavar"}, Netto + " 450,5", {{"Anya", "1|200"}, {"Csavar", "3|120"}}},
        {"O'Brien Kft.", {"Csavar"}, Netto + " 40", {{"Csavar", "4|24"}}},
        {"Üres Bt.", {}, Netto, {}},
        {"Alfa Kft", {"Rugó"}, Netto + " 15", {{"Rugó", "5|5"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nev.toStdString());
        vevo(w, c.nev);
        // A click clears the amount label and a double click loads the lines and the amount, so
        // this order leaves the chosen customer's values shown.
        w.DBGrid1_Click();
        w.DBGrid1_DblClick();
        QStringList sorok;
        for (int i = 0; i < w.DataGrid1.model()->rowCount(); ++i)
            sorok << w.DataGrid1.model()->index(i, 0).data().toString();
        EXPECT_EQ(sorok.join(", ").toStdString(), c.sorok.join(", ").toStdString());
        EXPECT_EQ(w.CegKivetAdodc.recordCount(), c.sorok.size());
        EXPECT_EQ(w.Label12->text(), c.felirat);
        EXPECT_EQ(forgalom(w), c.leirasok);
        if (!c.sorok.isEmpty()) {
            w.KeszletAdodc.rs().moveFirst();
            // Column 3 of the per-description rows carries the customer name. It is compared
            // case-insensitively because the upper-case line belongs to the same customer.
            EXPECT_EQ(w.KeszletAdodc.rs().value(3).asText().compare(c.nev, Qt::CaseInsensitive), 0) << "the customer's name";
        }
    }
    EXPECT_EQ(dialogs.messageCount(), 0);
}

TEST_F(CimzettOsszesitoTest, AClickOrAKeyInTheCustomerGridClearsTheAmount)
{
    customer(QStringLiteral("Alfa Kft."), 1);
    issueLine(QStringLiteral("Alfa Kft."), QStringLiteral("Csavar"), Value(1.0), Value(100.0));
    CimzettOsszesitoForm& w = ablak();
    w.DBGrid1_DblClick();
    EXPECT_EQ(w.Label12->text(), Netto + " 100");
    // A key moving the customer grid clears the amount like a click, leaving exactly the fixed
    // text.
    QTest::keyClick(w.DBGrid1.view(), Qt::Key_Down);
    EXPECT_EQ(w.Label12->text(), Netto) << "no value and no trailing blank";
    EXPECT_EQ(w.CegKivetAdodc.recordCount(), 1) << "the lines stay until the next double click";
}

TEST_F(CimzettOsszesitoTest, TheSearchTheActivationAndTheExit)
{
    customer(QStringLiteral("Alfa Kft."), 1);
    customer(QStringLiteral("O'Brien Kft."), 2);
    customer(QStringLiteral("Öntöde Zrt."), 3);
    CimzettOsszesitoForm& w = ablak();
    // The text box is disabled, so it only displays the current customer.
    EXPECT_EQ(w.Text2.text(), QStringLiteral("Alfa Kft.")) << "the activation stands on the first customer";
    EXPECT_FALSE(w.Text2.isEnabled()) << "the card only shows";

    // The answer is matched case-insensitively and may hold an apostrophe. The prompt text is
    // checked as well as answered.
    dialogs.answerInput(QStringLiteral("o'b"), QStringLiteral("Kérem a cimaktározó nevét:"));
    w.keres_Click();
    EXPECT_EQ(w.Text2.text(), QStringLiteral("O'Brien Kft."));
    // "ö" lands on Öntöde Zrt., not on O'Brien Kft., which has a plain o.
    dialogs.answerInput(QStringLiteral("ö"));
    w.keres_Click();
    EXPECT_EQ(w.Text2.text(), QStringLiteral("Öntöde Zrt."));
    dialogs.answerInput(QString());
    w.keres_Click();
    EXPECT_EQ(w.Text2.text(), QStringLiteral("Öntöde Zrt.")) << "an empty answer moves nothing";
    EXPECT_EQ(dialogs.messageCount(), 0);

    dialogs.answerInput(QStringLiteral("Zeta"));
    w.keres_Click();
    // A failed search warns, beeps once and puts the record back on the first customer.
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Nincs ilyen cimaktározó! Keressen újra, vagy válasszon a listából!"));
    EXPECT_EQ(w.Text2.text(), QStringLiteral("Alfa Kft."));
    EXPECT_EQ(dialogs.beeps(), 1);

    // Closing by the frame runs the exit.
    w.close();
    EXPECT_FALSE(w.isLoaded());
    // Closing by the frame unloads the window and leaves quitFlag at 0. The window is then shown
    // again to test the exit button.
    EXPECT_EQ(w.quitFlag(), 0);
    ablak();
    w.Kilepes_Click();
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(dialogs.pointer(), ui::Pointer::Arrow);
}

// The turnover per description is read a page at a time through the description index; it must
// give the rows of its statement read whole, on descriptions and names that differ only in letter
// case, accents, digraphs and their doubled forms, or are Null or empty.
TEST_F(CimzettOsszesitoTest, TheTurnoverGivesTheRowsOfItsStatementReadWhole)
{
    customer(QStringLiteral("gyár"), 1);
    const QStringList megnevezesek = support::hungarianDescriptions();
    const QStringList nevek = support::hungarianPartners();
    // Null strings from the trap lists are stored as Null values, not as empty texts.
    const auto szoveg = [](const QString& s) { return s.isNull() ? Value::null() : Value(s); };
    auto vix = engine::Database::open(QStringLiteral("vixrakt.kmx"));
    vix->transaction([&] {
        // 1200 lines: the name comes from index i * 3, a description gets a suffix from 0 to 22,
        // every 13th quantity is Null, and purchase runs over 0 to 40.
        for (int i = 0; i < 1200; ++i)
            vix->execute(QStringLiteral("insert into KIVET (VEVONEV, MEGNEVEZES, MENNYISEG, BESZERZAR) values (?, ?, ?, ?)"),
                         {szoveg(nevek[(i * 3) % nevek.size()]),
                          // Many descriptions, so that the groups run over several pages.
                          megnevezesek[i % megnevezesek.size()].isNull()
                              ? Value::null()
                              : Value(megnevezesek[i % megnevezesek.size()] + QStringLiteral(" %1").arg(i % 23)),
                          i % 13 == 0 ? Value::null() : Value(double(i % 7)), Value(double(i % 5) * 10)});
    });
    // Folds each row into one comparable string, so a paged read and a whole read can be compared
    // as lists.
    const auto sorok = [](engine::Recordset& rs) { return support::foldedRows(rs); };
    const auto egeszen = [&](const QString& sql, const engine::Params& p = {}) {
        // A snapshot reads the statement whole, which is the reference for the window's paged
        // read.
        auto rs = vix->openRecordset(sql, p, engine::OpenMode::Snapshot);
        return sorok(*rs);
    };

    CimzettOsszesitoForm& w = ablak();
    // An unknown record count means the control opened on a first page, not on the whole result.
    EXPECT_FALSE(w.KeszletAdodc.rs().recordCountKnown()) << "the turnover opens with its first descriptions only";
    const QStringList minden = egeszen(w.KeszletAdodc.recordSource());
    // More than 256 rows, so reading to the end crosses page boundaries.
    ASSERT_GT(minden.size(), 256);
    EXPECT_EQ(sorok(w.KeszletAdodc.rs()), minden) << "in the same order, description by description";

    vevo(w, QStringLiteral("gyár"));
    w.DBGrid1_DblClick();
    // The single customer's statement is run whole with the control's own parameters, so both
    // sides filter on the same name.
    const QStringList egy = egeszen(w.KeszletAdodc.recordSource(), w.KeszletAdodc.params());
    ASSERT_GT(egy.size(), 20);
    EXPECT_EQ(sorok(w.KeszletAdodc.rs()), egy);
}
