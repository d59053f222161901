// The receipt document issue of the receipt window and its printed page: a new number under a
// lock, the document row and the line's number written together, a copy that writes nothing,
// the log row unless the print was cancelled, and the page as printed.
#include "BevBizNyomFormX.h"
#include "EngineTestAccess.h"
#include "ReceiptFixture.h"
#include "UjVixFormX.h"

#include <QPushButton>

using engine::Value;
using ui::Answer;

namespace {

// Answered in advance by the dialogs. The issue question comes for a line without a number, the
// copy question for one that has a number.
const QString kIssue = QStringLiteral("Kéri a bizonylat kiállítását?");
const QString kCopy = QStringLiteral("Kéri a bizonylat másolatát?");

class ReceiptDocumentTest : public ReceiptFixture {
protected:
    void SetUp() override
    {
        ReceiptFixture::SetUp();
        addArticle("C1", QStringLiteral("Őrölt kávé"), 10.0);
    }
    // A browsed line with the prices of the document example.
    UjVixFormX& openOnLine()
    {
        // One ticked line with quantity 3, price 1000 and VAT 27, the figures behind 3000, 1270
        // and 3810 below.
        addLine({{"MEGNEVEZES", QStringLiteral("Őrölt kávé")}, {"ARUKOD", "K-2"}, {QStringLiteral("Cikkszám"), "C1"},
                 {"MENNYISEG", 3.0}, {"MENNY_EGYS", "kg"}, {"BESZERZAR", 1000.0}, {"AFABESZ", 27.0},
                 {"ELADONEV", QStringLiteral("Árvíz Kft.")}, {"ELADOIRSZ", "9021"}, {"ELADOSZEKH", QStringLiteral("Győr")},
                 {"BEDATUM", Value(QDate(2024, 3, 5))}, {QStringLiteral("Készletezve"), true}});
        Module1::UjAdatMod = 0;
        UjVixFormX& w = UjVixFormX::instance();
        w.showModal();
        // The record is cleared after the window opens, so counts and the first message belong to
        // the print request alone.
        dialogs.clearRecord();
        return w;
    }
    // What the page shows while it is open, then the button that closes it.
    void onPage(const std::function<void(BevBizNyomFormX&)>& act)
    {
        // The handler runs while the page is open and must click a button that closes it, or the
        // modal never returns.
        dialogs.onModal("BevBizNyomFormX", [act](ui::FormBase& f) { act(static_cast<BevBizNyomFormX&>(f)); });
    }
    static QStringList log(const QString& field)
    {
        // One list entry per row of Regisztrálás in regiszt.mdb, in stored order.
        return column("regiszt.mdb", QStringLiteral("select [%1] from Regisztrálás").arg(field));
    }
};

} // namespace

TEST_F(ReceiptDocumentTest, ANewDocumentIsNumberedFilledPrintedAndLogged)
{
    UjVixFormX& w = openOnLine();
    std::map<int, QString> page;
    onPage([&](BevBizNyomFormX& p) {
        for (int n : BevBizNyomFormX::dataLabels())
            page[n] = p.labelText(n);
        // Print first, then Continue: the print job and the log row both come from this order.
        p.printButton()->click();
        p.continueButton()->click();
    });
    dialogs.answer(Answer::Yes, kIssue);
    w.NyomtatasS_Click();
    // The first dialog shown is the issue question with its warning title.
    EXPECT_EQ(dialogs.shown().front().title, QStringLiteral("FIGYELEM! A bevétről bizonylat készítése!"));

    EXPECT_EQ(w.Label22.text(), "1") << "an empty document table starts at 1";
    EXPECT_EQ(column("vixrakt.kmx", QStringLiteral("select BevétBizonylatszám from BEVET")), QStringList({"1"}));
    // The document row copies the line, computes the same totals as the book, takes number 1, and
    // leaves Bevételezte empty.
    for (const auto& [field, value] : {std::pair{"ÖsszesenNettóÁr", "3000"}, {"BruttóÁr", "1270"}, {"BruttóÖsszesen", "3810"},
                                       {"Mennyiség", "3"}, {"Sorszám", "1"}, {"Bevételezte", ""}, {"Cikkszám", "C1"}})
        EXPECT_EQ(column("vixrakt.kmx", QStringLiteral("select [%1] from BeveteliBizonylat").arg(QString::fromUtf8(field))),
                  QStringList({QString::fromUtf8(value)}))
            << field;

    // Dates on the page use the default locale's short format: label 5 shows the day of issue,
    // label 7 the receipt date.
    const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    EXPECT_EQ(page[3], "1");
    EXPECT_EQ(page[5], today);
    EXPECT_EQ(page[7], QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat));
    EXPECT_EQ(page[9], QStringLiteral("Árvíz Kft."));
    EXPECT_EQ(page[11], "9021");
    EXPECT_EQ(page[17], QStringLiteral("Őrölt kávé"));
    EXPECT_EQ(page[21], "C1");
    EXPECT_EQ(page[23], "3");
    EXPECT_EQ(page[24], "kg");
    EXPECT_EQ(page[25], "1000");
    EXPECT_EQ(page[26], "27");
    EXPECT_EQ(page[30], "3000");
    EXPECT_EQ(page[32], "1270");
    EXPECT_EQ(page[31], "3810");
    EXPECT_EQ(page[27], "");
    // Label 33 must start with the indent, the printed-at text, today's date and a space.
    EXPECT_TRUE(page[33].startsWith(QStringLiteral("    Nyomtatva: ") + today + " ")) << page[33].toStdString();

    ASSERT_EQ(dialogs.printJobs().size(), 1u);
    const QString pdf = pdfText(dialogs.printJobs().front().pdfPath);
    for (const char* expected : {"RAKTÁRI BEVÉTELI BIZONYLAT", "Árvíz Kft.", "Őrölt kávé", "3810", "1270", "Nyomtatva:"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(expected))) << expected << "\n" << pdf.toStdString();
    // The captions of the page's buttons must not reach the PDF. The newline after Nyomtat stops
    // Nyomtatva: from matching.
    for (const char* button : {"Tovább", "Nyomtat\n", "Mégse"})
        EXPECT_FALSE(pdf.contains(QString::fromUtf8(button))) << button;

    // Exactly one log row, because the print was not cancelled.
    EXPECT_EQ(log("RegTevekenyseg"), QStringList({QStringLiteral("Bevételi bizonylat készítése")}));
    EXPECT_EQ(log("RegModul"), QStringList({"UjVixFormX"}));
    EXPECT_EQ(log("RegCimke"), QStringList({"PQ9"}));
    EXPECT_EQ(log("RegJogSzint"), QStringList({"0"}));
    EXPECT_EQ(log("RegJelzo"), QStringList({"0"}));
}

TEST_F(ReceiptDocumentTest, CancellingKeepsTheDocumentWithoutALogRowAndACopyWritesNothing)
{
    UjVixFormX& w = openOnLine();
    onPage([](BevBizNyomFormX& p) { p.cancelButton()->click(); });
    dialogs.answer(Answer::Yes, kIssue);
    w.NyomtatasS_Click();
    // Cancelling sets the flag, and the document and its number stay, but no log row is written.
    EXPECT_EQ(Module1::NyomtatasMegszakitva, 1);
    EXPECT_EQ(rows("vixrakt.kmx", "BeveteliBizonylat"), 1);
    EXPECT_EQ(w.Label22.text(), "1");
    EXPECT_EQ(rows("regiszt.mdb", QStringLiteral("Regisztrálás")), 0);

    // The next request on the line offers a copy, which writes nothing whatever the button.
    for (auto press : {&BevBizNyomFormX::continueButton, &BevBizNyomFormX::cancelButton}) {
        dialogs.clearRecord();
        QString number;
        onPage([&](BevBizNyomFormX& p) {
            number = p.labelText(3);
            (p.*press)()->click();
        });
        dialogs.answer(Answer::Yes, kCopy);
        w.NyomtatasS_Click();
        EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM! A bevétről már készült bizonylat!"));
        EXPECT_EQ(number, "1");
        EXPECT_EQ(rows("vixrakt.kmx", "BeveteliBizonylat"), 1);
        EXPECT_EQ(rows("regiszt.mdb", QStringLiteral("Regisztrálás")), 0);
    }
    // The record was cleared in the last pass, so a count of 1 means answering No showed no page.
    dialogs.answer(Answer::No, kCopy);
    w.NyomtatasS_Click();
    EXPECT_EQ(dialogs.modalShows().count("BevBizNyomFormX"), 1);
}

TEST_F(ReceiptDocumentTest, NumbersFollowTheHighestStoredAndACopyOfAMissingNumberIsSilent)
{
    addDocument(41, "A", QDate::currentDate());
    addDocument(7, "A", QDate::currentDate());
    // This line is added before openOnLine's, so it is the first; its number 5 belongs to no
    // document.
    addLine({{"MEGNEVEZES", "régi"}, {QStringLiteral("BevétBizonylatszám"), 5}});
    UjVixFormX& w = openOnLine();
    QString pageNumber;
    onPage([&](BevBizNyomFormX& p) {
        pageNumber = p.labelText(3);
        p.continueButton()->click();
    });
    dialogs.answer(Answer::Yes, kIssue);
    w.NyomtatasS_Click();
    // 42 is one above the highest stored number, 41.
    EXPECT_EQ(w.Label22.text(), "42");
    EXPECT_EQ(pageNumber, "42") << "the page is the new document's, not another one of the list";

    // A copy of it shows it again.
    pageNumber.clear();
    onPage([&](BevBizNyomFormX& p) {
        pageNumber = p.labelText(3);
        p.continueButton()->click();
    });
    dialogs.answer(Answer::Yes, kCopy);
    w.NyomtatasS_Click();
    EXPECT_EQ(pageNumber, "42");

    // The first line holds number 5, which no document has: a copy shows nothing and says nothing.
    w.BevetData.rs().moveFirst();
    dialogs.clearRecord();
    dialogs.answer(Answer::Yes, kCopy);
    w.NyomtatasS_Click();
    EXPECT_EQ(dialogs.messageCount(), 1);
    EXPECT_TRUE(dialogs.modalShows().isEmpty());
    EXPECT_EQ(rows("vixrakt.kmx", "BeveteliBizonylat"), 3);
}

TEST_F(ReceiptDocumentTest, NoLineOrALockedTableIssuesNothing)
{
    Module1::UjAdatMod = 1;
    UjVixFormX& w = UjVixFormX::instance();
    w.showModal();
    // With the current row deleted the window stands on no line, so printing stops at a critical
    // message.
    w.BevetData.rs().deleteCurrent();
    dialogs.clearRecord();
    w.NyomtatasS_Click();
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Nincs adat vagy nem áll adatsoron!"));
    EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Critical);
    ui::Forms::clear();

    UjVixFormX& v = openOnLine();
    // The next Execute on BeveteliBizonylat fails as Locked. The window asks for a retry, and no
    // document row, no line number and no page appear, so the two writes happen together or not at
    // all.
    engine::test_hooks::failNext(engine::test_hooks::Operation::Execute, engine::ErrorKind::Locked, "BeveteliBizonylat");
    dialogs.answer(Answer::Yes, kIssue);
    v.NyomtatasS_Click();
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Az adat jelenleg zárolt! Próbálja újra!"));
    EXPECT_EQ(rows("vixrakt.kmx", "BeveteliBizonylat"), 0);
    EXPECT_EQ(column("vixrakt.kmx", QStringLiteral("select BevétBizonylatszám from BEVET")).last(), "");
    EXPECT_EQ(v.Label22.text(), "");
    EXPECT_TRUE(dialogs.modalShows().isEmpty());
}

TEST_F(ReceiptDocumentTest, APageCannotBePrintedOnAPrinterThatIsNotReady)
{
    BevBizNyomFormX& p = BevBizNyomFormX::instance();
    Module1::NyomtatasMegszakitva = 1;
    // The flag was set to 1 just before, so 0 shows that calling BizNyomTorol loaded the page.
    p.BizNyomTorol();
    EXPECT_EQ(Module1::NyomtatasMegszakitva, 0) << "touching the page loads it, which clears the flag";
    EXPECT_EQ(p.labelText(33), "") << "the signature label loses \"Aláírás\" too";
    dialogs.failPrinting();
    // With printing failing, printPage returns false and shows the printer message with its title.
    EXPECT_FALSE(p.printPage());
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("HIBA! A nyomtató nincs készenlétben!"));
    EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM! A nyomtatót kapcsolja be és ellenőrizze!"));
    // Continue stays visible so the page can still be closed after the failed print.
    EXPECT_TRUE(p.continueButton()->isVisibleTo(p.page()));
}
