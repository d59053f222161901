// The VAT-warehouse storage document: three copies of one invoice's goods summed by tariff number,
// the receipt and the issue form, the pair identifier, and the printed pages.
#include "IssueFixture.h"
#include "clsID.h"
#include "clsRko.h"

#include <QPrinter>

using engine::Value;

namespace {

// Fixture with the operator record filled in, plus receipt lines for one invoice and one issue
// line under another.
class StorageDocumentTest : public IssueFixture {
protected:
    void SetUp() override
    {
        IssueFixture::SetUp();
        // Fills the operator and customs-office fields that each copy prints; the storage permit
        // number is later counted three times in the PDF.
        db("betarol.mdb")->execute(QStringLiteral("UPDATE Bettorzs SET UzNev = ?, UzIrszam = ?, UzSzekhely = ?, UzCim = ?, "
                                                  "EngVamhivatal = ?, RaktEngSzam = ?"),
                                   {Value(QStringLiteral("Minta Kft.")), Value("1117"), Value("Budapest"),
                                    Value(QStringLiteral("Fehérvári út 84.")), Value(QStringLiteral("Dél-budapesti Vámhivatal")),
                                    Value("VR-001/2013")});
        // Three receipt lines of invoice SZ-1, two of them sharing tariff 8431, so the document
        // must sum them: 2 + 3 = 5 pieces at 100 gives 500, while 8501 gives 1.5 × 1000 = 1500.
        for (const auto& [itj, qty, gross] : {std::tuple{"8431", 2.0, 100.0}, std::tuple{"8431", 3.0, 100.0},
                                              std::tuple{"8501", 1.5, 1000.0}})
            addLine({{"SZAMLASZAM", "SZ-1"}, {"ITJ", itj}, {"MENNYISEG", qty}, {"BRUTTO", gross}, {"MENNY_EGYS", "db"},
                     {"PENZNEM", "HUF"}, {"ELADONEV", QStringLiteral("O'Brien Kft.")}, {"ELADOIRSZ", "9021"},
                     {"ELADOSZEKH", QStringLiteral("Győr")}, {"ELADOCIM", QStringLiteral("Ág u. 2.")},
                     {"BEDATUM", Value(QDate(2024, 3, 5))}});
        // A separate issue line under SZ-2 drives the issue-form side of the document.
        addIssue({{"SZAMLASZAM", "SZ-2"}, {"ITJ", "8431"}, {"MENNYISEG", 1.0}, {"BRUTTO", 50.0},
                  {"VEVONEV", QStringLiteral("Vevő Kft.")}, {"KIDATUM", Value(QDate(2024, 3, 6))}});
    }
    // Prints the report built from rko's data and returns the text of the last print job's PDF; an
    // empty string means printing failed.
    QString pdfOf(const clsRko& rko)
    {
        if (!ui::printReport(clsRko::rptRko(), rko.adatok()))
            return {};
        return pdfText(dialogs.printJobs().back().pdfPath);
    }
};

} // namespace

TEST_F(StorageDocumentTest, ThreeCopiesWithTheGoodsSummedByTariffNumber)
{
    // clsID assigns an id only once both the invoice number and the seller are set, and the
    // report's oid must equal that id.
    clsID pair;
    pair.setSzamlaszam("SZ-1");
    pair.setEladoCimzett(QStringLiteral("O'Brien Kft."));
    ASSERT_GT(pair.id(), 0);

    clsRko rko;
    rko.setOID("SZ-1");
    const ui::ReportData d = rko.adatok();
    ASSERT_EQ(d.groups().size(), 3u);
    for (const auto& copy : d.groups()) {
        // Receipt lines mark BE with X and leave KI empty.
        EXPECT_EQ(copy.row.value("BE").asText(), "X");
        EXPECT_EQ(copy.row.value("KI").asText(), "");
        EXPECT_EQ(copy.row.value("oid").asInt(), pair.id());
        ASSERT_EQ(copy.details.size(), 2u);
        EXPECT_EQ(copy.details[0].value("m").asText(), QStringLiteral("5,0 db"));
        EXPECT_EQ(copy.details[0].value("ert").asText(), QStringLiteral("500,0 HUF")) << "gross price × quantity";
        // The thousands separator in 1 500,0 is a no-break space.
        EXPECT_EQ(copy.details[1].value("ert").asText(), QStringLiteral("1\u00A0500,0 HUF"));
    }
    const QString pdf = pdfOf(rko);
    for (const char* label : {"1.pld.: üzemeltető", "2.pld.: raktározást kérő", "3.pld.: vámhivatal", "Dél-budapesti Vámhivatal",
                              "Minta Kft., 1117 Budapest Fehérvári út 84.", "O'Brien Kft.", "8501"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(label))) << label;
    // After summing, 8431 appears once per copy, three times in all; two separate lines per copy
    // would give six.
    EXPECT_EQ(pdf.count(QStringLiteral("8431")), 3);
    EXPECT_EQ(QPrinter().pageLayout().orientation(), QPageLayout::Portrait);

    // Each direction value, including -1, read with the issue invoice gives the issue form: KI is
    // marked, the buyer's name is filled and the seller's name is empty.
    for (int irany : {1, 2, -1}) {
        rko.setIrany(irany);
        rko.setOID("SZ-2");
        const ui::ReportData k = rko.adatok();
        EXPECT_EQ(k.groups()[0].row.value("KI").asText(), "X") << irany;
        EXPECT_EQ(k.groups()[0].row.value("vnev").asText(), QStringLiteral("Vevő Kft."));
        EXPECT_EQ(k.groups()[0].row.value("bnev").asText(), "");
    }
}

TEST_F(StorageDocumentTest, AnInvoiceWithoutLinesStillGivesThreeCopiesWithTheOperator)
{
    clsRko rko;
    // No lines exist for NINCS, yet three copies are still built, and the third has no detail
    // rows.
    rko.setOID("NINCS");
    const ui::ReportData d = rko.adatok();
    ASSERT_EQ(d.groups().size(), 3u);
    EXPECT_TRUE(d.groups()[2].details.empty());
    const QString pdf = pdfOf(rko);
    // The permit number from the operator record is printed once on every copy.
    EXPECT_EQ(pdf.count(QStringLiteral("VR-001/2013")), 3);
}

TEST_F(StorageDocumentTest, APairGetsItsIdentifierOnceAndFindsItAgain)
{
    clsID a;
    int results = 0;
    // Counts OnResult emissions to see when a lookup actually happens.
    QObject::connect(&a, &clsID::OnResult, [&] { ++results; });
    a.setSzamlaszam("SZ-9");
    EXPECT_EQ(results, 0) << "one value alone looks nothing up";
    a.setEladoCimzett(QStringLiteral("D'Artagnan Bt."));
    // The second value completes the pair and triggers exactly one lookup.
    EXPECT_EQ(results, 1);
    const qint64 first = a.id();
    a.setEladoCimzett(QStringLiteral("D'Artagnan Bt."));
    EXPECT_EQ(results, 1) << "the same value again does nothing";

    // Setting the values in the opposite order finds the same id, and szlaid still holds one row,
    // so the pair is not inserted twice.
    clsID b;
    b.setEladoCimzett(QStringLiteral("D'Artagnan Bt."));
    b.setSzamlaszam("SZ-9");
    EXPECT_EQ(b.id(), first);
    EXPECT_EQ(rows("vixrakt.kmx", "szlaid"), 1);
}

TEST_F(StorageDocumentTest, AFailingReadIsToldToTheUser)
{
    // Dropping the issue table makes reading SZ-2 in direction 1 fail.
    db("vixrakt.kmx")->execute(QStringLiteral("DROP TABLE KIVET"));
    clsRko rko;
    rko.setIrany(1);
    rko.setOID("SZ-2");
    // Show reports the failure in one message box titled with the document's name instead of
    // throwing.
    rko.Show();
    EXPECT_EQ(dialogs.messageCount(), 1);
    EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("Raktározási okmány"));
}

TEST_F(StorageDocumentTest, TwoPartiesOfOneInvoiceNumberHaveIdentifiersOfTheirOwn)
{
    // Another party's document under the same invoice number, numbered first.
    clsID masik;
    masik.setSzamlaszam("SZ-1");
    masik.setEladoCimzett(QStringLiteral("Másik Kft."));
    clsID sajat;
    sajat.setEladoCimzett(QStringLiteral("O'Brien Kft."));
    sajat.setSzamlaszam("SZ-1");
    ASSERT_GT(masik.id(), 0);
    ASSERT_GT(sajat.id(), 0);
    // Same invoice number but a different party, so each pair gets its own row in szlaid.
    EXPECT_NE(sajat.id(), masik.id());
    EXPECT_EQ(rows("vixrakt.kmx", "szlaid"), 2);

    clsID ujra;
    ujra.setSzamlaszam("SZ-1");
    ujra.setEladoCimzett(QStringLiteral("O'Brien Kft."));
    // Looking up an existing pair returns its id whichever value is set first.
    EXPECT_EQ(ujra.id(), sajat.id());

    clsRko rko;
    rko.setOID("SZ-1");
    const ui::ReportData d = rko.adatok();
    // Another party's pair for SZ-1 was numbered first, yet the report must pick the pair whose
    // seller matches the invoice lines.
    ASSERT_FALSE(d.groups().empty());
    EXPECT_EQ(d.groups()[0].row.value("oid").asInt(), sajat.id()) << "the document's own party, not the other";
}
