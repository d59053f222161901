// The receipt document list: the quick search by number, the copy print, the series print of one
// supplier's documents of one day, the list brought back after a print, the header sort, help,
// and the log rows it writes.
#include "Ablakok.h"
#include "BevBizNyomFormX.h"
#include "BevetbizonylatFormX.h"
#include "ReceiptFixture.h"

#include <QPushButton>

using engine::Value;

namespace {

// Drives the receipt document list window against documents seeded by ReceiptFixture's
// addDocument. What the window shows is read back through Label2 for the current number, through
// the grid's column 1, and through the log table in regiszt.mdb. open shows the single window
// modally, and select moves its recordset to a document number. pages queues one handler per
// expected BevBizNyomFormX page before a print is started, so each page records its number and
// presses its scripted button in turn.
class BevetbizonylatFormXTest : public ReceiptFixture {
protected:
    BevetbizonylatFormX& open()
    {
        BevetbizonylatFormX& w = BevetbizonylatFormX::instance();
        w.showModal();
        return w;
    }
    static QString current(BevetbizonylatFormX& w) { return w.Label2.text(); }
    static void select(BevetbizonylatFormX& w, qint64 number)
    {
        // An ASSERT inside a void helper only ends the helper, so the calling test goes on after a
        // failed lookup.
        ASSERT_TRUE(w.NyelvData.rs().findFirst({{QStringLiteral("Sorszám"), engine::Compare::Equal, Value(std::int64_t(number))}}));
    }
    // The document numbers in the grid's order.
    static QStringList gridNumbers(BevetbizonylatFormX& w)
    {
        QStringList out;
        for (int r = 0; r < w.DBGrid1.model()->rowCount(); ++r)
            out << w.DBGrid1.model()->index(r, 1).data().toString();
        return out;
    }
    static QStringList log()
    {
        // Returns every log row's RegTevekenyseg text in table order.
        return column("regiszt.mdb", QStringLiteral("select RegTevekenyseg from Regisztrálás"));
    }
    // Each page shown: its number noted, then the given button.
    void pages(const std::vector<QPushButton* (BevBizNyomFormX::*)() const>& buttons, QStringList& numbers, bool print = false)
    {
        // Handlers are queued in order, one for each page expected.
        for (auto button : buttons)
            dialogs.onModal("BevBizNyomFormX", [button, &numbers, print](ui::FormBase& f) {
                auto& p = static_cast<BevBizNyomFormX&>(f);
                // Label 3 of the page carries the document number.
                numbers << p.labelText(3);
                // Print is pressed before the closing button, so the page is printed and then
                // left.
                if (print)
                    p.printButton()->click();
                (p.*button)()->click();
            });
    }
    const QString kEnter = QStringLiteral("Bevételi bizonylatok belépés");
};

} // namespace

TEST_F(BevetbizonylatFormXTest, TheQuickSearchFindsTheWholeNumberAndFallsBackToTheLastFound)
{
    for (int n : {5, 123, 1, 12})
        addDocument(n, "A", QDate::currentDate());
    // Document 2 is added after 5, 123, 1 and 12, yet the grid opens in number order.
    addDocument(2, "A", QDate::currentDate());
    BevetbizonylatFormX& w = open();
    EXPECT_EQ(gridNumbers(w), QStringList({"1", "2", "5", "12", "123"})) << "opened in number order";
    EXPECT_EQ(w.Text1.toolTip(), QStringLiteral("Kódra keres"));

    QStringList visited;
    // Each insert appends to the box, so it holds 1, then 12, then 123, and each time the search
    // moves to that whole number.
    for (const char* key : {"1", "2", "3"}) {
        w.Text1.insert(QString::fromUtf8(key));
        visited << current(w);
    }
    EXPECT_EQ(visited, QStringList({"1", "12", "123"}));

    w.NyelvData.rs().moveFirst();
    // Appending 9 gives 1239, which no document has, so the search returns to 123, the last one
    // found, rather than staying on the first row.
    w.Text1.insert("9");
    EXPECT_EQ(current(w), "123") << "a number of no document brings back the last one found";
    w.NyelvData.rs().moveFirst();
    w.Text1.setText(QStringLiteral("1,5"));
    EXPECT_EQ(current(w), "123") << "no whole number, no document";
    w.NyelvData.rs().moveFirst();
    w.Text1.setText(QStringLiteral("ab"));
    EXPECT_EQ(current(w), "123");
    w.NyelvData.rs().moveFirst();
    // Clearing the box and typing 0 both leave the first row current.
    w.Text1.clear();
    w.Text1.setText("0");
    EXPECT_EQ(current(w), "1") << "an empty box or 0 moves nothing";
    // Searching writes no log row; only entering the window does.
    EXPECT_EQ(log(), QStringList({kEnter}));
    EXPECT_EQ(Module1::HivoForm, "BevetbizonylatFormX");
}

TEST_F(BevetbizonylatFormXTest, ACopyPrintIsLoggedEvenWhenCancelledAndTheListComesBackByAzonosito)
{
    for (int n : {7, 3, 5})
        addDocument(n, "A", QDate::currentDate());
    BevetbizonylatFormX& w = open();
    select(w, 5);
    QStringList shown;
    // The page is cancelled without printing.
    pages({&BevBizNyomFormX::cancelButton}, shown);
    w.Nyomtat_Click();
    EXPECT_EQ(shown, QStringList({"5"}));
    EXPECT_EQ(log(), QStringList({kEnter, kEnter, QStringLiteral("Bevételi bizonylat másolat nyomtatása")}))
        << "the return from the page is an activation too";
    // The list is reloaded in creation order rather than the number order it opened in, and
    // document 5 stays current.
    EXPECT_EQ(gridNumbers(w), QStringList({"7", "3", "5"})) << "all documents, in the order they were made";
    EXPECT_EQ(current(w), "5");
    EXPECT_EQ(column("regiszt.mdb", QStringLiteral("select RegModul & ' ' & RegCimke from Regisztrálás")).last(),
              "BevetbizonylatFormX VixRaktW9");
}

TEST_F(BevetbizonylatFormXTest, TheSeriesPrintTakesTheSuppliersDocumentsOfTheDayOnePageEach)
{
    const QDate day(2024, 3, 5);
    addDocument(1, QStringLiteral("O'Brien Kft."), day);
    addDocument(2, QStringLiteral("Más Bt."), day);
    addDocument(3, QStringLiteral("o'brien kft."), day);
    // Document 3's supplier differs from 1 and 5 only in letter case. Document 4 has BevétDátum on
    // the day but Dátum a day earlier, and is left out. Document 5 has no separate day but a Dátum
    // at 15:30 on the day.
    addDocument(4, QStringLiteral("O'Brien Kft."), day.addDays(-1), {{QStringLiteral("BevétDátum"), Value(day)}});
    addDocument(5, QStringLiteral("O'BRIEN KFT."), QDate(), {{QStringLiteral("Dátum"), Value(QDateTime(day, QTime(15, 30)))}});
    BevetbizonylatFormX& w = open();
    select(w, 3);

    QStringList shown;
    // Three pages are scripted, each printed and then continued.
    pages({&BevBizNyomFormX::continueButton, &BevBizNyomFormX::continueButton, &BevBizNyomFormX::continueButton}, shown, true);
    w.NapiEladoOsszes_Click();
    EXPECT_EQ(shown, QStringList({"1", "3", "5"})) << "letter case ignored, any time of the day, in Azonosító order";
    ASSERT_EQ(dialogs.printJobs().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(pdfText(dialogs.printJobs()[size_t(i)].pdfPath).contains(QStringLiteral("Áru %1").arg(shown[i]))) << i;
    // The whole series writes a single print log row.
    EXPECT_EQ(log().mid(1).filter(QStringLiteral("nyomtatása")), QStringList({QStringLiteral("Bevételi bizonylat(ok) nyomtatása")}));
    EXPECT_EQ(current(w), "3");
    // All five documents come back, and 3 stays current.
    EXPECT_EQ(w.DBGrid1.model()->rowCount(), 5);

    // "Mégse" on the second page ends the series; one log row for it.
    shown.clear();
    pages({&BevBizNyomFormX::continueButton, &BevBizNyomFormX::cancelButton}, shown);
    w.NapiEladoOsszes_Click();
    EXPECT_EQ(shown, QStringList({"1", "3"}));
    EXPECT_EQ(log().filter(QStringLiteral("nyomtatása")).size(), 2);
    // Every scripted page handler was used.
    EXPECT_TRUE(dialogs.scriptUsedUp());
}

TEST_F(BevetbizonylatFormXTest, APrintWithNothingToPrintWritesNoLogRowAndBringsTheListBack)
{
    addDocument(1, "A", QDate::currentDate());
    // Document 2 is inserted without a supplier name.
    insert("vixrakt.kmx", QStringLiteral("BeveteliBizonylat"),
           {{QStringLiteral("Sorszám"), Value(std::int64_t(2))}, {QStringLiteral("Dátum"), Value(QDate::currentDate())}});
    BevetbizonylatFormX& w = open();
    select(w, 2);
    w.NapiEladoOsszes_Click();
    EXPECT_TRUE(dialogs.modalShows().filter("BevBizNyomFormX").isEmpty()) << "a supplier name missing from the document finds nothing";
    EXPECT_EQ(log(), QStringList({kEnter}));
    EXPECT_EQ(gridNumbers(w), QStringList({"1", "2"}));
    EXPECT_EQ(current(w), "2");
}

TEST_F(BevetbizonylatFormXTest, HeaderClicksSortAscendingThenDescending)
{
    for (int n : {2, 3, 1})
        addDocument(n, QStringLiteral("Szállító %1").arg(4 - n), QDate::currentDate());
    BevetbizonylatFormX& w = open();
    const QStringList ascending{"1", "2", "3"}, descending{"3", "2", "1"};
    // Repeated clicks on the number column alternate the order, and the first row becomes current
    // each time.
    for (const QStringList& expected : {ascending, descending, ascending}) {
        w.DBGrid1.clickHeader(1);
        EXPECT_EQ(gridNumbers(w), expected);
        EXPECT_EQ(current(w), expected.first());
    }
    w.DBGrid1.clickHeader(4);
    EXPECT_EQ(gridNumbers(w), descending) << "Eladó neve ascending: Szállító 1 has number 3";
    for (int click = 5; click <= 9; ++click)
        w.DBGrid1.clickHeader(1);
    EXPECT_EQ(gridNumbers(w), ascending) << "ascending, descending, ... from click 5 to 9";
    w.DBGrid1.clickHeader(1);
    EXPECT_EQ(gridNumbers(w), ascending) << "the tenth click reloads the list and sorts ascending";
}

TEST_F(BevetbizonylatFormXTest, HelpAndExit)
{
    addDocument(1, "A", QDate::currentDate());
    BevetbizonylatFormX& w = open();
    QString key;
    {
        ui::FormBase segedlet(QStringLiteral("HelpFormX"));
        // While csere lives, the window registry hands out the local segedlet form for HelpFormX.
        // The modal handler records SegedletKulcs and then unloads it.
        ui::Ablakok::Replace csere(QStringLiteral("HelpFormX"), [&] { return &segedlet; });
        dialogs.onModal(QStringLiteral("HelpFormX"), [&](ui::FormBase& ablak) {
            key = Module1::SegedletKulcs;
            ablak.unload();
        });
        w.Segedlet_Click();
    }
    // The help key is the window's own name.
    EXPECT_EQ(key, "BevetbizonylatFormX");

    // Closing unloads the window, leaves the quit flag at 0 and closes the data source.
    w.close();
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(w.quitFlag(), 0);
    EXPECT_FALSE(w.NyelvData.isOpen());
}
