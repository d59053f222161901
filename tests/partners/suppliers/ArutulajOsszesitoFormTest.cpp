// The goods-owner summary: the three summaries for all owners and for one, the owner's receipt
// lines with their net turnover, the search, the activation, and the movement sheet.
#include "ArutulajOsszNyomFormX.h"
#include "ArutulajOsszesitoForm.h"
#include "Format.h"
#include "SupplierFixture.h"
#include "Collation.h"
#include "partners/ListaLapFelvevo.h"
#include "support/HungarianTraps.h"
#include "support/LinesWriter.h"

#include <QSet>
#include <map>

using engine::Value;

namespace {

// Every test opens the window through ablak and moves the owner grid with tulajdonos.
class ArutulajTest : public SupplierFixture {
protected:
    // Shown as the main window shows it: the activation has run, the window stays open.
    ArutulajOsszesitoForm& ablak()
    {
        ArutulajOsszesitoForm& w = ArutulajOsszesitoForm::instance();
        w.showModal();
        return w;
    }
    // Moves the owner grid to the exact BerNev. The ASSERT fails the test but returns only from
    // this helper.
    static void tulajdonos(ArutulajOsszesitoForm& w, const QString& nev)
    {
        ASSERT_TRUE(w.Cimzett.rs().findFirst({{"BerNev", engine::Compare::Equal, Value(nev)}}));
    }
    // Rows of a summary as "name|description" → quantity ("" for Null).
    static std::map<QString, QString> osszesites(ui::DataControl& dc)
    {
        std::map<QString, QString> out;
        engine::Recordset& rs = dc.rs();
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out[rs.value(1).asText() + "|" + rs.value(2).asText()] = ui::displayText(rs.value(0));
        return out;
    }
    // The printed issue line for today: the current date at midnight, in the program's date
    // format.
    static QString maiKiadva() { return QStringLiteral("Kiadva: ") + ui::dateText(QDateTime(QDate::currentDate(), QTime(0, 0))); }

    // Records each page shown by the owner print form ArutulajOsszNyomFormX.
    ListaLapFelvevo felvevo{dialogs, QStringLiteral("ArutulajOsszNyomFormX")};
};

} // namespace

TEST_F(ArutulajTest, SummariesForAllOwnersAndForTheSelectedOne)
{
    supplier(QStringLiteral("Alfa Kft."), 1);
    supplier(QStringLiteral("O'Brien Kft."), 2);
    supplier(QStringLiteral("Csak Bevét Bt."), 3);
    // Stock is receipts minus matching issues. Alfa's Csavar is 10 + 5 - 3 = 12. The 100 issued to
    // "Alfa Kft. " is not subtracted, because the trailing space makes it another name.
    receipt(QStringLiteral("Alfa Kft."), QStringLiteral("Csavar"), Value(10.0), Value(5.0));
    receipt(QStringLiteral("Alfa Kft."), QStringLiteral("Csavar"), Value(5.0), Value(5.0));
    receipt(QStringLiteral("Alfa Kft."), QStringLiteral("Csavar M6"), Value(4.0), Value(5.0));
    // A Null receipt quantity gives a Null stock, displayed as empty. O'Brien's Csavar is 2 + Null
    // - 9 = -7.
    receipt(QStringLiteral("Alfa Kft."), QStringLiteral("Anya"), Value::null(), Value(1.0));
    receipt(QStringLiteral("O'Brien Kft."), QStringLiteral("Csavar"), Value(2.0), Value(5.0));
    receipt(QStringLiteral("O'Brien Kft."), QStringLiteral("Csavar"), Value::null(), Value(5.0));
    receipt(QStringLiteral("Csak Bevét Bt."), QStringLiteral("Rugó"), Value(7.0), Value(5.0));
    issue(QStringLiteral("Alfa Kft."), QStringLiteral("Csavar"), Value(3.0));
    issue(QStringLiteral("Alfa Kft. "), QStringLiteral("Csavar"), Value(100.0));   // differs by a space
    issue(QStringLiteral("O'Brien Kft."), QStringLiteral("Csavar"), Value(9.0));
    // GYÁRTÁS has issues but no receipts, so it appears only in the issue summary, which holds
    // four groups counting the space-suffixed Alfa.
    issue(QStringLiteral("GYÁRTÁS"), QStringLiteral("Csavar"), Value(1.0));

    ArutulajOsszesitoForm& w = ablak();
    const std::map<QString, QString> keszlet = {
        {"Alfa Kft.|Anya", ""},       {"Alfa Kft.|Csavar", "12"}, {"Alfa Kft.|Csavar M6", "4"},
        {"Csak Bevét Bt.|Rugó", "7"}, {"O'Brien Kft.|Csavar", "-7"},
    };
    EXPECT_EQ(osszesites(w.KeszletAdodc), keszlet);
    EXPECT_EQ(osszesites(w.BevetAdodc).at("Alfa Kft.|Csavar"), "15");
    EXPECT_EQ(osszesites(w.KivetAdodc).at("GYÁRTÁS|Csavar"), "1");
    EXPECT_EQ(osszesites(w.KivetAdodc).size(), 4u);

    tulajdonos(w, QStringLiteral("O'Brien Kft."));
    // Command2 narrows all three summaries to the selected owner, and Command1 restores every
    // owner.
    w.Command2_Click();
    EXPECT_EQ(osszesites(w.KeszletAdodc), (std::map<QString, QString>{{"O'Brien Kft.|Csavar", "-7"}}));
    EXPECT_EQ(osszesites(w.BevetAdodc), (std::map<QString, QString>{{"O'Brien Kft.|Csavar", "2"}}));
    EXPECT_EQ(osszesites(w.KivetAdodc), (std::map<QString, QString>{{"O'Brien Kft.|Csavar", "9"}}));

    tulajdonos(w, QStringLiteral("Alfa Kft."));
    // Only the buttons requery. Moving the selection leaves the single-owner rows in place.
    EXPECT_EQ(osszesites(w.KeszletAdodc).size(), 1u) << "moving the selection requeries nothing";
    w.Command1_Click();
    EXPECT_EQ(osszesites(w.KeszletAdodc), keszlet);
    EXPECT_EQ(dialogs.messageCount(), 0);
}

TEST_F(ArutulajTest, TheOwnersLinesAndTheirNetTurnover)
{
    supplier(QStringLiteral("Alfa Kft."), 1);
    supplier(QStringLiteral("Béta Kft."), 2);
    supplier(QStringLiteral("Üres Kft."), 3);
    // Net turnover is quantity times net: 2 × 100 + 1 × 50 = 250, and the Null net line adds
    // nothing. Béta's 12.5 prints with a decimal comma.
    receipt(QStringLiteral("Alfa Kft."), QStringLiteral("Csavar"), Value(2.0), Value(100.0));
    receipt(QStringLiteral("Alfa Kft."), QStringLiteral("Anya"), Value(1.0), Value(50.0));
    receipt(QStringLiteral("Alfa Kft."), QStringLiteral("Alátét"), Value(3.0), Value::null());
    receipt(QStringLiteral("Béta Kft."), QStringLiteral("Rugó"), Value(1.0), Value(12.5));
    ArutulajOsszesitoForm& w = ablak();
    EXPECT_EQ(w.CegKivetAdodc.recordCount(), 0) << "the lines grid opens empty";

    struct Case {
        QString nev;
        int sorok;
        QString felirat;
    };
    const Case cases[] = {
        {"Alfa Kft.", 3, "Nettó forgalom mindösszesen: 250"},
        {"Béta Kft.", 1, "Nettó forgalom mindösszesen: 12,5"},
        {"Üres Kft.", 0, "Nettó forgalom mindösszesen:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nev.toStdString());
        tulajdonos(w, c.nev);
        w.DBGrid1_DblClick();
        EXPECT_EQ(w.CegKivetAdodc.recordCount(), c.sorok);
        EXPECT_EQ(w.Label12->text(), c.felirat);
        if (c.sorok > 0) {
            // After a load, the lines grid stands on its first line.
            EXPECT_EQ(w.CegKivetAdodc.rs().absolutePosition(), 0);
        }
        EXPECT_TRUE(w.DataGrid1.isVisibleTo(&w));
    }
    tulajdonos(w, QStringLiteral("Alfa Kft."));
    w.DBGrid1_DblClick();
    // A click after the double click clears the amount, but the three loaded lines remain.
    w.DBGrid1_Click();
    EXPECT_EQ(w.Label12->text(), "Nettó forgalom mindösszesen:");
    EXPECT_EQ(w.CegKivetAdodc.recordCount(), 3) << "the lines stay";
}

TEST_F(ArutulajTest, TheSearchAndTheActivation)
{
    // With no owners, the activation warns and beeps once, search asks nothing, and the
    // save-and-exit button unloads the window.
    ArutulajOsszesitoForm& ures = ablak();
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Nincs felvéve beraktározó-árutulajdonos!"));
    EXPECT_EQ(dialogs.beeps(), 1);
    ures.keres_Click();   // no owners: nothing is asked
    ures.mentkilep_Click();
    EXPECT_FALSE(ures.isLoaded());

    supplier(QStringLiteral("Alfa Kft."), 1);
    supplier(QStringLiteral("Árvíztűrő Kft."), 2);
    supplier(QStringLiteral("O'Brien \"Írek\" Kft."), 3);
    dialogs.clearRecord();
    ArutulajOsszesitoForm& w = ablak();
    EXPECT_EQ(dialogs.messageCount(), 0);
    EXPECT_EQ(w.Text2.text(), "Alfa Kft.");
    const QString Nincs = QStringLiteral("Nincs ilyen beraktározó-árutulajdonos! Keressen újra, vagy válasszon a listából!");
    struct Case {
        QString valasz, talalt;
        bool uzenet;
    };
    // The answer is matched case-insensitively, with accents and quotes kept. "%", "[" and "'"
    // find nothing and bring the warning. The test expects "?lfa" to land on Alfa Kft. without any
    // message.
    const Case cases[] = {
        {"árv", "Árvíztűrő Kft.", false}, {"o'brien \"í", "O'Brien \"Írek\" Kft.", false}, {"%", "Alfa Kft.", true},
        {"[", "Alfa Kft.", true},         {"'", "Alfa Kft.", true},                       {"?lfa", "Alfa Kft.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valasz.toStdString());
        // Each search starts from the last owner, so a failed one visibly returns to the first
        // owner.
        w.Cimzett.rs().moveLast();
        dialogs.clearRecord();
        dialogs.answerInput(c.valasz, QStringLiteral("Kérem a cimaktározó nevét:"));
        w.keres_Click();
        EXPECT_EQ(w.Text2.text(), c.talalt);
        EXPECT_EQ(dialogs.messageTexts(), c.uzenet ? QStringList{Nincs} : QStringList{});
        EXPECT_EQ(dialogs.pointer(), ui::Pointer::Arrow);
    }
}

TEST_F(ArutulajTest, TheMovementSheetOfFortyThreeLinesIsThreePagesWithTheTotalOnTheLast)
{
    // Alfa has a full address card, so the sheet's first row shows its cells. Béta has none.
    supplier(QStringLiteral("Alfa Kft."), 1, {{"BerIrszam", "9021"}, {"BerOrszag", "HU"}, {"BerSzekhely", QStringLiteral("Győr")},
                                               {"BerCim", QStringLiteral("Fő utca 1.")}, {"BerTelefon", "96111222"}});
    supplier(QStringLiteral("Béta Kft."), 2);
    const QDate nap(2026, 3, 15);
    for (int i = 1; i <= 43; ++i)
        receipt(QStringLiteral("Alfa Kft."), QStringLiteral("Cikk %1").arg(i, 2, 10, QLatin1Char('0')), Value(2.0), Value(10.0),
                {{"MENNY_EGYS", "db"}, {"BESZERZAR", Value(7.5)}, {"PENZNEM", "HUF"}, {"BEDATUM", Value(nap)},
                 {"SZAMLASZAM", QStringLiteral("SZ-%1").arg(i)}});
    ArutulajOsszesitoForm& w = ablak();
    tulajdonos(w, QStringLiteral("Alfa Kft."));
    w.DBGrid1_DblClick();
    // The lines grid still holds Alfa's lines, and the sheet prints those and Alfa's card.
    tulajdonos(w, QStringLiteral("Béta Kft."));   // the sheet stays Alfa's, whose lines are loaded

    felvevo.lapok(ListaLapFelvevo::tovabb);
    w.CimzettNyom_Click();
    // 22 rows a page: the owner row and Cikk 01 to 21, then Cikk 22 to 43, then a third page with
    // no rows that carries only the total.
    ASSERT_EQ(felvevo.shown.size(), 3u);
    const QString datum = ui::dateText(QDateTime(nap, QTime(0, 0)));
    const ListaLap& elso = felvevo.shown[0];
    EXPECT_EQ(elso.cim, QStringLiteral("ÁRUTULAJDONOS-BESZÁLLÍTÓ"));
    EXPECT_EQ(elso.sorok[0], QStringList({"Alfa Kft.", "9021", "HU", "Győr", "Fő utca 1.", "96111222 / "}));
    // The last cell joins the receipt date and the invoice number with "/".
    EXPECT_EQ(elso.sorok[1], QStringList({"Cikk 01", "2", "db", "7,5", "HUF", datum + "/SZ-1"}));
    EXPECT_EQ(elso.sorok[21][0], "Cikk 21");
    EXPECT_EQ(felvevo.shown[1].sorok[0][0], "Cikk 22");
    EXPECT_EQ(felvevo.shown[1].sorok[21][0], "Cikk 43");
    EXPECT_EQ(felvevo.shown[2].kitoltott(), 0);
    EXPECT_EQ(elso.kiadva, maiKiadva());
    EXPECT_EQ(felvevo.shown[1].kiadva, maiKiadva());
    EXPECT_EQ(felvevo.shown[2].kiadva, maiKiadva() + "   Összesen nettó beszerzés: 860 .-");
    for (size_t p = 0; p < 3; ++p) {
        EXPECT_EQ(felvevo.shown[p].lapszam, QStringLiteral("Lapszám: %1").arg(p + 1));
        EXPECT_FALSE(felvevo.shown[p].vanHelykitolto());
    }
    // After the print, the lines grid is back on its first line.
    EXPECT_EQ(w.CegKivetAdodc.rs().absolutePosition(), 0);
}

TEST_F(ArutulajTest, TheMovementSheetBeforeAnyLinesAndWithNullsAndCancelled)
{
    supplier(QStringLiteral("Alfa Kft."), 1);
    receipt(QStringLiteral("Alfa Kft."), QStringLiteral("Csavar"), Value::null(), Value::null());
    for (int i = 0; i < 30; ++i)
        receipt(QStringLiteral("Alfa Kft."), QStringLiteral("Anya"), Value(1.0), Value(1.0));
    ArutulajOsszesitoForm& w = ablak();

    // No double click has loaded lines yet, so the sheet is one page with the owner row alone and
    // no total.
    felvevo.lapok(ListaLapFelvevo::tovabb);
    w.CimzettNyom_Click();
    ASSERT_EQ(felvevo.shown.size(), 1u);
    EXPECT_EQ(felvevo.shown[0].kitoltott(), 1) << "the owner alone";
    EXPECT_EQ(felvevo.shown[0].kiadva, maiKiadva()) << "no total without lines";

    // Loading 31 lines and cancelling on page 1 prints the owner row and 21 lines.
    w.DBGrid1_DblClick();
    felvevo.shown.clear();
    felvevo.lapok(ListaLapFelvevo::megseLapon(1));
    w.CimzettNyom_Click();
    ASSERT_EQ(felvevo.shown.size(), 1u);
    // A line with Null quantity and net shows 0 for both, and with no date or invoice only the "/"
    // remains.
    EXPECT_EQ(felvevo.shown[0].sorok[1], QStringList({"Csavar", "0", "", "0", "", "/"})) << "no date for a line without one";
    EXPECT_EQ(Module1::NyomtatasMegszakitva, 1);
    // The cancel sets the flag, unloads the print form and leaves the 22nd line current (position
    // 21).
    EXPECT_EQ(w.CegKivetAdodc.rs().absolutePosition(), 21) << "the 22nd line, the first not printed";
    EXPECT_FALSE(ArutulajOsszNyomFormX::instance().isLoaded());

    db("betarol.mdb")->execute("delete from beraktar");
    // After all owners are deleted and the grid refreshed, printing gives the no-data warning
    // instead of a sheet.
    w.Cimzett.refresh();
    dialogs.clearRecord();
    w.CimzettNyom_Click();
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Nincs nyomtatandó adat!"));
    EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM!"));
}

// The summaries are read a page at a time and the stock is found through the name and description
// index; the same rows must come, in the same order, as from the statements read whole, on names
// and descriptions that differ only in letter case, accents, digraphs and their doubled forms, or
// are Null or empty. The stock comes in the order the groups come in: by name, then description.
TEST_F(ArutulajTest, SummariesGiveTheRowsOfTheirStatementsReadWhole)
{
    const auto sorok = [](engine::Recordset& rs) { return support::foldedRows(rs); };
    supplier(QStringLiteral("Alfa Kft."), 1);
    supplier(QStringLiteral("gyár"), 2);
    const QStringList megnevezesek = support::hungarianDescriptions();
    const QStringList nevek = support::hungarianPartners();
    auto vix = db("vixrakt.kmx");
    const auto szoveg = [](const QString& s) { return s.isNull() ? Value::null() : Value(s); };
    // Many descriptions, so that the groups run over several pages.
    const auto megnevezes = [&](int hol, int i) {
        const QString& m = megnevezesek[hol % megnevezesek.size()];
        return m.isNull() ? Value::null() : Value(m + QStringLiteral(" %1").arg(i % 7));
    };
    vix->transaction([&] {
        for (int i = 0; i < 1200; ++i) {
            // Every 11th receipt quantity is Null. Issue lines come for two of every three i, with
            // other name and description indexes, so many groups have receipts only.
            const Value menny = i % 11 == 0 ? Value::null() : Value(double(i % 9 + 1));
            vix->execute(QStringLiteral("insert into BEVET (ELADONEV, MEGNEVEZES, MENNYISEG) values (?, ?, ?)"),
                         {szoveg(nevek[i % nevek.size()]), megnevezes(i * 7, i), menny});
            if (i % 3 != 0)
                vix->execute(QStringLiteral("insert into KIVET (VEVONEV, MEGNEVEZES, MENNYISEG) values (?, ?, ?)"),
                             {szoveg(nevek[(i * 3) % nevek.size()]), megnevezes(i * 5, i), Value(double(i % 4))});
        }
    });
    // The statements as the window ran them before: each read whole.
    const QString regiBevet = QStringLiteral(
        "select sum(MENNYISEG) as Mennyiség, ELADONEV as Árutulajdonos, MEGNEVEZES as Megnevezés  from BEVET group by ELADONEV, "
        "MEGNEVEZES order by ELADONEV,MEGNEVEZES");
    const QString regiKivet = QStringLiteral(
        "select sum(MENNYISEG) as Mennyiség, VEVONEV as Kiszállító, MEGNEVEZES as Megnevezés  from KIVET group by VEVONEV, "
        "MEGNEVEZES order by VEVONEV,MEGNEVEZES");
    // Stock per group is the receipts' sum minus the matching issues' sum, with a Null issue sum
    // taken as 0.
    const QString regiKeszlet = QStringLiteral(
        "SELECT SUM(MENNYISEG)-(SELECT IIF(isnull(SUM(MENNYISEG)),0,SUM(MENNYISEG)) FROM KIVET WHERE VEVONEV=ELADONEV AND "
        "MEGNEVEZES=BEVET.MEGNEVEZES) as Mennyiség, ELADONEV,MEGNEVEZES FROM BEVET GROUP BY ELADONEV,MEGNEVEZES ORDER BY ELADONEV,MEGNEVEZES");
    const auto egeszen = [&](const QString& sql, const engine::Params& p = {}) {
        auto rs = vix->openRecordset(sql, p, engine::OpenMode::Snapshot);
        return sorok(*rs);
    };

    ArutulajOsszesitoForm& w = ablak();
    // An unknown record count shows the stock opened on its first groups only.
    EXPECT_FALSE(w.KeszletAdodc.rs().recordCountKnown()) << "the stock opens with its first groups only";
    const QStringList keszlet = egeszen(regiKeszlet);
    ASSERT_GT(keszlet.size(), 256) << "the groups run over several pages";
    EXPECT_EQ(sorok(w.KeszletAdodc.rs()), keszlet);
    EXPECT_EQ(sorok(w.BevetAdodc.rs()), egeszen(regiBevet));
    EXPECT_EQ(sorok(w.KivetAdodc.rs()), egeszen(regiKivet));

    // One owner's, by a name that others spell in another letter case.
    const QString egy = QStringLiteral("gyár");
    const auto egyNeve = [&](const QString& sql, const QString& groupBy) {
        QString s = sql;
        // QString::replace is case-sensitive, so only the outer grouping gains the owner filter
        // and the issue subquery keeps just its own WHERE.
        return egeszen(s.replace(groupBy, QStringLiteral("WHERE ELADONEV = ? ") + groupBy), {Value(egy)});
    };
    // Filtering on "gyár" must give exactly the rows of the whole statement with the same
    // parameter.
    tulajdonos(w, egy);
    w.Command2_Click();
    const QStringList egyKeszlet = egyNeve(regiKeszlet, QStringLiteral("GROUP BY"));
    ASSERT_FALSE(egyKeszlet.isEmpty());
    EXPECT_EQ(sorok(w.KeszletAdodc.rs()), egyKeszlet);
    EXPECT_EQ(sorok(w.BevetAdodc.rs()), egyNeve(regiBevet, QStringLiteral("group by")));
}

// The stock grid scrolled to its end while another workstation adds receipt lines and removes them
// again between the pages it reads (new groups among those shown and those not yet shown, lines of
// groups that stay, a group with no name): every group there was throughout shows exactly once, and
// the rows come by name, then description, as the program compares texts.
TEST_F(ArutulajTest, TheStockGridShowsEveryGroupOnceAndInOrderWhileAnotherWorkstationWrites)
{
    supplier(QStringLiteral("Alfa Kft."), 1);
    const QStringList megnevezesek = support::hungarianDescriptions();
    const QStringList nevek = support::hungarianPartners();
    const auto szoveg = [](const QString& s) { return s.isNull() ? Value::null() : Value(s); };
    auto vix = db("vixrakt.kmx");
    vix->transaction([&] {
        for (int i = 0; i < 1200; ++i) {
            const QString& m = megnevezesek[(i * 7) % megnevezesek.size()];
            vix->execute(QStringLiteral("insert into BEVET (ELADONEV, MEGNEVEZES, MENNYISEG) values (?, ?, ?)"),
                         {szoveg(nevek[i % nevek.size()]), m.isNull() ? Value::null() : Value(m + QStringLiteral(" %1").arg(i % 7)),
                          Value(double(i % 9 + 1))});
        }
    });
    ArutulajOsszesitoForm& w = ablak();
    // The stock grid's model. The name and description columns are located by field name, not by
    // position.
    ui::RecordsetModel* racs = w.DataGrid4->model();
    int nevOszlop = -1, megnevezesOszlop = -1;
    for (int c = 0; c < racs->columnCount(); ++c) {
        if (racs->columnField(c) == QLatin1String("ELADONEV")) nevOszlop = c;
        if (racs->columnField(c) == QLatin1String("MEGNEVEZES")) megnevezesOszlop = c;
    }
    ASSERT_GE(nevOszlop, 0);
    ASSERT_GE(megnevezesOszlop, 0);
    // Groups are compared case-folded, so a group matches whatever letter case a page returns.
    const auto csoport = [](const QString& nev, const QString& megnevezes) { return (nev + QLatin1Char('|') + megnevezes).toCaseFolded(); };
    QStringList vart;
    // The groups expected are those of the stock statement read whole before the other workstation
    // writes anything.
    auto egesz = vix->openRecordset(w.KeszletAdodc.recordSource(), {}, engine::OpenMode::Snapshot);
    for (; !egesz->eof(); egesz->moveNext())
        vart << csoport(ui::displayText(egesz->value("ELADONEV")), ui::displayText(egesz->value("MEGNEVEZES")));
    vart.sort();
    ASSERT_GT(vart.size(), 256) << "the groups run over several pages";

    {
        // The other workstation's writer works on the same warehouse file through its own process.
        LinesWriter masik(QStringLiteral(LINES_PEER), warehouse.file(QStringLiteral("vixrakt.kmx")));
        engine::test_access::StatementLog lapok(*w.KeszletAdodc.database());
        // One write comes before the first scroll, so the first page already follows a change.
        masik.step();
        for (int i = 0; i < 100; ++i) {
            const bool tobb = racs->canFetchMore({});
            // A logged statement means the grid read a page since the last check. The log is
            // cleared and the writer takes a step, so each write falls between two page reads.
            if (!lapok.statements().isEmpty()) {
                lapok.clear();
                masik.step();
            }
            if (!tobb)
                break;
            // Scrolling to the bottom makes the view ask the model for its next page.
            w.DataGrid4->view()->scrollToBottom();
            QCoreApplication::processEvents();
        }
        // The grid must reach its end within 100 rounds, and at least four writes must have come
        // between pages.
        ASSERT_FALSE(racs->canFetchMore({}));
        EXPECT_GE(masik.steps(), 4) << "the other workstation wrote between the pages";
    }

    QStringList maradt;
    QSet<QString> latott;
    QString ketszer, sorrenden;
    for (int r = 0; r < racs->rowCount(); ++r) {
        const QString nev = racs->index(r, nevOszlop).data().toString();
        const QString megnevezes = racs->index(r, megnevezesOszlop).data().toString();
        const QString kulcs = csoport(nev, megnevezes);
        // Only the first repeated group and the first out-of-order pair are kept, so each failure
        // names one example.
        if (latott.contains(kulcs) && ketszer.isEmpty()) ketszer = kulcs;
        latott.insert(kulcs);
        // Groups whose description contains "átmeneti" are the writer's own and are left out of
        // the comparison with the expected groups.
        if (!megnevezes.contains(QStringLiteral("átmeneti"))) maradt << kulcs;
        if (r > 0 && sorrenden.isEmpty()) {
            const QString elozoNev = racs->index(r - 1, nevOszlop).data().toString();
            const int c = engine::huCompare(elozoNev, nev);
            // Rows must rise by name and then by description under the program's text comparison.
            // An equal pair also counts as out of order.
            if (c > 0 || (c == 0 && engine::huCompare(racs->index(r - 1, megnevezesOszlop).data().toString(), megnevezes) >= 0))
                sorrenden = csoport(elozoNev, racs->index(r - 1, megnevezesOszlop).data().toString()) + " / " + kulcs;
        }
    }
    EXPECT_EQ(ketszer.toStdString(), "") << "a group shown twice";
    EXPECT_EQ(sorrenden.toStdString(), "") << "two rows out of order";
    maradt.sort();
    EXPECT_EQ(maradt.join(QLatin1Char('\n')).toStdString(), vart.join(QLatin1Char('\n')).toStdString()) << "every group that stayed, once";
}
