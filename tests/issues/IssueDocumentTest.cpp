// The issue document: made from the issue window under its own numbers, its printed page with
// the issue captions, and the issue document list with its copy and per-day prints.
#include "BevetbizonylatFormX.h"
#include "IssueFixture.h"
#include "KivBizNyomFormX.h"
#include "KivetFormX.h"
#include "KivetbizonylatFormX.h"

#include <QPushButton>

using engine::Value;
using ui::Answer;

namespace {

// Answers are scripted against this exact question text, so it has to match the wording the issue
// window uses before it makes a document.
const QString kIssue = QStringLiteral("Kéri a kiadási bizonylat kiállítását?");

// Each test here starts from the issue fixture's fresh warehouse plus one customer, and reads the
// log, the document table and the list grid through the helpers below.
class IssueDocumentTest : public IssueFixture {
protected:
    void SetUp() override
    {
        IssueFixture::SetUp();
        // One row in the customer table keeps the issue window from opening with its
        // empty-customer warning, which none of these tests script an answer for.
        addCustomer(QStringLiteral("Öntöde Zrt."));
    }
    // Runs the expression against every row of the log table and returns the values as text; with
    // no ORDER BY, the tests' first() and last() take the rows in the order the engine hands them
    // back.
    static QStringList log(const QString& expression)
    {
        return column("regiszt.mdb", QStringLiteral("select %1 from Regisztrálás").arg(expression));
    }
    // Writes a finished document row straight into the document table, so the list has numbered
    // documents without going through the issue window; the goods name is built from the number.
    void addIssueDocument(qint64 number, const QString& customer, const QDate& day)
    {
        insert("vixrakt.kmx", QStringLiteral("KiveteliBizonylat"),
               {{QStringLiteral("Sorszám"), Value(std::int64_t(number))}, {QStringLiteral("VevöNeve"), customer},
                {QStringLiteral("Dátum"), Value(day)}, {QStringLiteral("Megnevezés"), QStringLiteral("Áru %1").arg(number)}});
    }
    // Reads column 1 of every row in the grid's current model order; for documents added by
    // addIssueDocument that column carries their numbers, so the result shows the effect of a
    // header sort.
    static QStringList gridNumbers(BizonylatLista& w)
    {
        QStringList out;
        for (int r = 0; r < w.DBGrid1.model()->rowCount(); ++r)
            out << w.DBGrid1.model()->index(r, 1).data().toString();
        return out;
    }
};

} // namespace

TEST_F(IssueDocumentTest, TheWindowNumbersIssueDocumentsApartAndPrintsThem)
{
    // A receipt document numbered 41 exists first, so the expected number 1 below shows that issue
    // documents are numbered on their own.
    addDocument(41, QStringLiteral("Szállító"), QDate::currentDate());
    // Three open lines of C1, each 4 pieces at net 250 with 27% VAT, dated 5, 6 and 7 March 2024;
    // the line dated the 5th comes first and is the one printed.
    for (int i = 0; i < 3; ++i)
        addOpenIssue("C1", 4, {{"NETTO", 250.0}, {"AFA", 27.0}, {"MENNY_EGYS", "db"}, {"ARUKOD", "K-1"},
                               {"VEVONEV", QStringLiteral("Öntöde Zrt.")}, {"KIDATUM", Value(QDate(2024, 3, 5 + i))}});
    // Zero opens the window for browsing the stored lines rather than for a new hand-off line.
    Module1::UjAdatMod = 0;
    KivetFormX& w = KivetFormX::instance();
    w.showModal();

    std::map<int, QString> page;
    dialogs.answer(Answer::Yes, kIssue);
    // The handler copies every data label of the page before it presses print and continue, so the
    // map holds exactly what was printed.
    dialogs.onModal("KivBizNyomFormX", [&](ui::FormBase& f) {
        auto& p = static_cast<KivBizNyomFormX&>(f);
        for (int n : BizNyomLap::dataLabels())
            page[n] = p.labelText(n);
        p.printButton()->click();
        p.continueButton()->click();
    });
    w.BizNyom_Click();
    EXPECT_EQ(page[3], "1") << "the first issue document, whatever the receipt documents are numbered";
    // Worked figures: net total 4 × 250 = 1000; gross unit price 250 × 1.27 = 317.5, shown with a
    // decimal comma; gross total 1000 × 1.27 = 1270.
    EXPECT_EQ(page[30], "1000");
    EXPECT_EQ(page[32], "317,5");
    EXPECT_EQ(page[31], "1270");
    EXPECT_EQ(page[9], QStringLiteral("Öntöde Zrt."));
    EXPECT_EQ(page[21], "C1");
    EXPECT_EQ(page[7], QStringLiteral("2024. 03. 05."));
    EXPECT_EQ(w.Label24.text(), "1");
    EXPECT_DOUBLE_EQ(stored("vixrakt.kmx", QStringLiteral("select BruttóÁr from KiveteliBizonylat")).asDouble(), 317.5);
    // Only the first page is printed; the pages of the two later lines are cancelled.
    ASSERT_EQ(dialogs.printJobs().size(), 1u);
    const QString pdf = pdfText(dialogs.printJobs()[0].pdfPath);
    for (const char* caption : {"RAKTÁRI KIADÁSI BIZONYLAT", "Kiadás dátuma:", "Vevő neve:", "Eladási nettó egységár:"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(caption))) << caption;
    EXPECT_EQ(log(QStringLiteral("RegTevekenyseg & ' ' & RegModul & ' ' & RegCimke")),
              QStringList({QStringLiteral("Kiadási bizonylat készítése KivetFormX PQ9")}));

    // The second and third lines each get Yes to the issue question and then have their page
    // cancelled.
    for (int i = 1; i < 3; ++i) {
        w.KivetData.rs().setAbsolutePosition(i);
        dialogs.answer(Answer::Yes, kIssue);
        dialogs.onModal("KivBizNyomFormX", [](ui::FormBase& f) { static_cast<KivBizNyomFormX&>(f).cancelButton()->click(); });
        w.BizNyom_Click();
    }
    // Each line keeps its number although two of the pages were cancelled: cancelling the page
    // does not take the number back.
    EXPECT_EQ(column("vixrakt.kmx", QStringLiteral("select KivétBizonylatszám from KIVET")), QStringList({"1", "2", "3"}));
    EXPECT_EQ(log(QStringLiteral("RegTevekenyseg")).size(), 1) << "a page left with Mégse writes no log row";

    // A numbered line is offered a copy, which writes nothing.
    w.KivetData.rs().moveFirst();
    QString copyNumber;
    // A line that already has a number gets the copy question instead of the issue question, and
    // the page shows the line's existing number.
    dialogs.answer(Answer::Yes, QStringLiteral("Kéri a bizonylat másolatát?"));
    dialogs.onModal("KivBizNyomFormX", [&](ui::FormBase& f) {
        copyNumber = static_cast<KivBizNyomFormX&>(f).labelText(3);
        // The page is closed by unload rather than by one of its buttons.
        f.unload();
    });
    w.BizNyom_Click();
    EXPECT_EQ(copyNumber, "1");
    // Still three document rows: the copy adds none.
    EXPECT_EQ(rows("vixrakt.kmx", "KiveteliBizonylat"), 3);
    const auto shown = dialogs.messages();
    const auto copy = std::find_if(shown.begin(), shown.end(), [](const auto& m) { return m.text.contains("másolatát"); });
    ASSERT_NE(copy, shown.end());
    EXPECT_EQ(copy->title, QStringLiteral("FIGYELEM! A kiadásról már készült bizonylat!"));
    // Every scripted answer and modal handler has been used, so no expected question was skipped.
    EXPECT_TRUE(dialogs.scriptUsedUp());
}

TEST_F(IssueDocumentTest, TheListPrintsCopiesAndTheCustomersDayWithOneLogRow)
{
    const QDate day(2024, 3, 5);
    // Documents 1 and 3 belong to the same customer on the same day, spelled with different letter
    // case; 2 is another customer's on that day, and 4 is the first customer's on the next day.
    addIssueDocument(1, QStringLiteral("Öntöde Zrt."), day);
    addIssueDocument(2, QStringLiteral("Más Bt."), day);
    addIssueDocument(3, QStringLiteral("öntöde zrt."), day);
    addIssueDocument(4, QStringLiteral("Öntöde Zrt."), day.addDays(1));
    KivetbizonylatFormX& w = KivetbizonylatFormX::instance();
    w.showModal();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kiadási bizonylatok - VixRaktW"));
    EXPECT_EQ(w.VevoOsszesNapi->text(), QStringLiteral("Vevő összes napi bizonylata"));
    QStringList captions;
    for (int c = 3; c <= 8; ++c)
        captions << w.DBGrid1.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(captions, QStringList({QStringLiteral("Kiadás dátuma"), QStringLiteral("Vásárló neve"), QStringLiteral("Vásárló ir.szám"),
                                     QStringLiteral("Vásárló székhelye"), QStringLiteral("Vásárló címe"),
                                     QStringLiteral("Vásárló adószáma")}));
    EXPECT_EQ(w.DBGrid1.model()->headerData(14, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Eladási  nettó ár"));

    // The list stands on document 3, the lower-case spelling, when the per-day print starts.
    ASSERT_TRUE(w.NyelvData.rs().findFirst({{QStringLiteral("Sorszám"), engine::Compare::Equal, Value(std::int64_t(3))}}));
    QStringList shown;
    // Two pages are expected, so two handlers are registered; each records the number on its page
    // and prints it.
    for (int i = 0; i < 2; ++i)
        dialogs.onModal("KivBizNyomFormX", [&](ui::FormBase& f) {
            auto& p = static_cast<KivBizNyomFormX&>(f);
            shown << p.labelText(3);
            p.printButton()->click();
            p.continueButton()->click();
        });
    // The run prints documents 1 and 3, in number order although it started on 3, and skips 2 and
    // 4.
    w.VevoOsszesNapi_Click();
    EXPECT_EQ(shown, QStringList({"1", "3"})) << "the customer's documents of that day, letter case ignored";
    ASSERT_EQ(dialogs.printJobs().size(), 2u);
    EXPECT_TRUE(pdfText(dialogs.printJobs()[1].pdfPath).contains(QStringLiteral("RAKTÁRI KIADÁSI BIZONYLAT")));
    const QString kCopy = QStringLiteral("Kiadási bizonylat másolat nyomtatása");
    // The two pages write a single copy-print log row between them.
    EXPECT_EQ(log(QStringLiteral("RegTevekenyseg")).filter(kCopy).size(), 1) << "one log row for the two pages";
    EXPECT_EQ(w.Label2.text(), "3");

    // Closing this single copy page with unload still writes a second copy log row, unlike the
    // issue page cancelled in the first test.
    dialogs.onModal("KivBizNyomFormX", [](ui::FormBase& f) { f.unload(); });
    w.Nyomtat_Click();
    EXPECT_EQ(log(QStringLiteral("RegTevekenyseg")).filter(kCopy).size(), 2);
    EXPECT_EQ(log(QStringLiteral("RegModul & ' ' & RegCimke")).last(), QStringLiteral("KivetbizonylatFormX Qv9"));
    // Opening the list writes its entry row before anything else.
    EXPECT_EQ(log(QStringLiteral("RegTevekenyseg")).first(), QStringLiteral("Kiadási bizonylatok belépés"));

    // Setting Text1 to 2 moves Label2 to 2, with no dialog in between.
    w.Text1.setText("2");
    EXPECT_EQ(w.Label2.text(), "2");
    EXPECT_TRUE(dialogs.scriptUsedUp());
}

TEST_F(IssueDocumentTest, TheHeaderSortCountsApartFromTheReceiptList)
{
    // Inserted as 2, 3, 1 so that neither sort direction matches the table order.
    for (int n : {2, 3, 1})
        addIssueDocument(n, QStringLiteral("Vevő %1").arg(n), QDate::currentDate());
    addDocument(1, "A", QDate::currentDate());
    KivetbizonylatFormX& kiadasi = KivetbizonylatFormX::instance();
    kiadasi.showModal();
    BevetbizonylatFormX& beveteli = BevetbizonylatFormX::instance();
    // Nine clicks on the receipt list, an odd count, so if the two lists shared one count, the
    // direction seen below would be reversed.
    for (int click = 1; click <= 9; ++click)
        beveteli.DBGrid1.clickHeader(1);
    // On the issue list's number column, the first click sorts ascending and the second sorts
    // descending.
    kiadasi.DBGrid1.clickHeader(1);
    EXPECT_EQ(gridNumbers(kiadasi), QStringList({"1", "2", "3"}));
    kiadasi.DBGrid1.clickHeader(1);
    EXPECT_EQ(gridNumbers(kiadasi), QStringList({"3", "2", "1"})) << "the receipt list's clicks do not count here";
    EXPECT_EQ(kiadasi.DBGrid1.headClickCount(), 2);
    EXPECT_EQ(beveteli.DBGrid1.headClickCount(), 9);
}
