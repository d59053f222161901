// Stocking an issue line out, with or without its components by material norm, and numbering
// issue documents: all or nothing, by decrement, never below what the files hold, also with two
// workstations at the same moment.
#include "DocumentBook.h"
#include "EngineTestAccess.h"
#include "IssueBook.h"
#include "IssueFixture.h"

#include <QSet>

using engine::Value;
using issues::StockResult;

namespace {

// Fixture driving issues::stockIssueLine on the two test files, with helpers to snapshot stocks
// and to build a product with components.
class IssueBookTest : public IssueFixture {
protected:
    // Stocks the issue line at the given position, optionally with components and hand-off
    // figures, and returns the outcome. A lock or engine failure surfaces as DbError, as the tests
    // below expect.
    issues::StockOutcome stock(int line, double quantity, bool components, std::optional<issues::HandedOver> h = {})
    {
        issues::Stocking s;
        // Lines are picked by their position in KIVET and turned into a rowid for the call.
        s.lineRowid = issueRowid(line);
        s.quantity = quantity;
        s.components = components;
        s.handedOver = h;
        // SZAMLAZVA is N for every stocking made here, and the component lines copy it.
        s.szamlazva = QStringLiteral("N");
        return issues::stockIssueLine(db("vixrakt.kmx"), db("betarol.mdb"), s);
    }
    // The stocks of the articles and the issue lines, to prove that nothing changed.
    static QStringList everything()
    {
        // Includes the Készletezve tick, so a line ticked without its stock change would show up
        // as a difference.
        return column("betarol.mdb", QStringLiteral("select cikkszám & '=' & MENNYISEG from Cikkszám"))
               + column("vixrakt.kmx", QStringLiteral("select CIKKSZAM & ':' & MENNYISEG & ':' & Készletezve from KIVET"));
    }
    // A lift with three components: 4, 1 and 2 of them per lift.
    void liftWithComponents(double stockA, double stockB, double stockC)
    {
        // LIFT itself holds 3, so issuing 2,5 of it leaves 0,5.
        addArticle("LIFT", QStringLiteral("Lift"), 3.0);
        // A carries a full set of attributes so the norm test can check each one as copied into
        // its component line.
        addComponent("A", "LIFT", 4.0, stockA, {{"NETTO", 100.0}, {"AFA", 27.0}, {"BRUTTO", 127.0}, {"BESZNETTO", 80.0},
                                                {QStringLiteral("mennyiségi egység"), "db"}, {"ARUKOD", "K-A"},
                                                {"SZJ", "8431"}, {"ARRESSZAZA", 25.0}, {QStringLiteral("Tárhely1"), "P1"},
                                                {"GaranciaKezd", Value(QDate(2024, 1, 1))}, {"GARANCIALE", Value(QDate(2026, 1, 1))},
                                                {"SzervizIntervallum", 90.0}, {QStringLiteral("LiftAzonositó"), "L-7"}});
        addComponent("B", "LIFT", 1.0, stockB);
        addComponent("C", "LIFT", 2.0, stockC);
        // X is a component of another product, MAS, and must stay untouched when LIFT is issued.
        addArticle("X", QStringLiteral("Más termék alkatrésze"), 50.0,
                   {{QStringLiteral("KészáruCikkszám"), "MAS"}, {QStringLiteral("SzukségesMenny"), 1.0},
                    {QStringLiteral("BeépülöAnyag"), true}});
    }
};

} // namespace

TEST_F(IssueBookTest, StockingLowersTheLinesArticleAndTicksTheLineTogether)
{
    addArticle("C1", QStringLiteral("Csavar"), 12.0);
    addOpenIssue("C1", 5, {{"AFA", 5.0}, {"MENNY_EGYS", "kg"}, {"NETTO", 300.0}, {"ARUKOD", "K-9"}, {"POLCSZAM", "B2"}});
    addOpenIssue("C1", 2);

    // The figure in the file moved after this workstation read it: the decrement keeps both.
    db("betarol.mdb")->execute(QStringLiteral("UPDATE Cikkszám SET MENNYISEG = 20 WHERE cikkszám = 'C1'"));
    // This workstation read 12, but the file now holds 20. Stocking 5 gives 15, not 7, because the
    // change is applied to the file's current figure.
    EXPECT_EQ(stock(0, 5, false).result, StockResult::Stocked);
    EXPECT_DOUBLE_EQ(stockOf("C1"), 15.0);
    EXPECT_TRUE(issueField(0, QStringLiteral("Készletezve")).asBool());
    // Without a hand-off, the line's own NETTO and POLCSZAM stay as written.
    EXPECT_EQ(issueField(0, "NETTO").asDouble(), 300.0) << "without a hand-off the line keeps its own figures";
    EXPECT_EQ(issueField(0, "POLCSZAM").asText(), "B2");

    EXPECT_EQ(stock(0, 5, false).result, StockResult::AlreadyStocked) << "a stocked line takes nothing a second time";
    EXPECT_DOUBLE_EQ(stockOf("C1"), 15.0);

    // The hand-off's figures go into the line it made.
    EXPECT_EQ(stock(1, 2, false, issues::HandedOver{Value(27.0), "db", Value(250.0), "K-1", QString()}).result,
              StockResult::Stocked);
    // 13 = 15 − 2. The HandedOver figures replace the line's AFA, unit and ARUKOD.
    EXPECT_DOUBLE_EQ(stockOf("C1"), 13.0);
    EXPECT_EQ(issueField(1, "AFA").asDouble(), 27.0);
    EXPECT_EQ(issueField(1, "MENNY_EGYS").asText(), "db");
    EXPECT_EQ(issueField(1, "ARUKOD").asText(), "K-1");
}

// C9 has no article row, so stocking it reports ArticleMissing and changes nothing. The C1 line is
// then tried while its row is locked.
TEST_F(IssueBookTest, NothingChangesWithoutTheArticleOrOnALockedRow)
{
    addArticle("C1", QStringLiteral("Csavar"), 12.0);
    addOpenIssue("C9", 1);
    addOpenIssue("C1", 1);
    const QStringList before = everything();
    EXPECT_EQ(stock(0, 1, false).result, StockResult::ArticleMissing);
    EXPECT_EQ(everything(), before);

    // The article row is being edited on another workstation.
    auto other = engine::Database::openIsolated("betarol.mdb");
    // A separate connection opens the article table and starts an edit, holding a lock the
    // stocking cannot get past.
    auto editing = other->openRecordset(QStringLiteral("Cikkszám"));
    editing->edit();
    // The locked row makes stocking throw instead of returning a result.
    EXPECT_THROW(stock(1, 1, false), engine::DbError);
    EXPECT_EQ(everything(), before) << "the line is not ticked without the stock";
}

TEST_F(IssueBookTest, TheMaterialNormIssuesEveryComponentAndWritesItsLine)
{
    // The stocks match or exceed what 2,5 lifts need: A 10, B 2,5 and C 5.
    liftWithComponents(10, 2.5, 100);
    addOpenIssue("LIFT", 2.5, {{"VEVONEV", QStringLiteral("Öntöde Zrt.")}, {"VEVOIRSZ", "9021"}, {"VEVOSZEKH", QStringLiteral("Győr")},
                               {"VEVOCIM", QStringLiteral("Ág u. 2.")}, {"VEVOADOSZ", "11112222"}});
    const issues::StockOutcome o = stock(0, 2.5, true);
    ASSERT_EQ(o.result, StockResult::Stocked);
    EXPECT_DOUBLE_EQ(stockOf("A"), 0.0) << "2,5 × 4 = 10 out of 10";
    EXPECT_DOUBLE_EQ(stockOf("B"), 0.0) << "a stock equal to the need is no shortage";
    EXPECT_DOUBLE_EQ(stockOf("C"), 95.0);
    EXPECT_DOUBLE_EQ(stockOf("X"), 50.0) << "another product's component";
    EXPECT_DOUBLE_EQ(stockOf("LIFT"), 0.5) << "the issued article itself";

    // The issue line plus one appended line per component.
    ASSERT_EQ(rows("vixrakt.kmx", "KIVET"), 4);
    // lastComponentLine is the rowid of the last appended line, C's.
    EXPECT_EQ(o.lastComponentLine, issueRowid(3));
    const struct {
        const char* cikkszam;
        double mennyiseg;
    } lines[] = {{"A", 10}, {"B", 2.5}, {"C", 5}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(issueField(i + 1, "CIKKSZAM").asText(), lines[i].cikkszam) << "written by position too";
        EXPECT_EQ(issueField(i + 1, QStringLiteral("Cikkszám")).asText(), lines[i].cikkszam);
        EXPECT_EQ(issueField(i + 1, QStringLiteral("KészáruCikkszám")).asText(), "LIFT");
        EXPECT_DOUBLE_EQ(issueField(i + 1, "MENNYISEG").asDouble(), lines[i].mennyiseg);
    }
    struct Expect {
        const char* field;
        QString value;
    };
    // A's attributes as copied into its line: GKTIPUS and LiftAzonosito from LiftAzonositó,
    // POLCSZAM from Tárhely1, ITJ from SZJ and BESZERZAR from BESZNETTO. The customer fields come
    // from the issue line, and ticks are stored as -1.
    const Expect a[] = {{"MEGNEVEZES", QStringLiteral("Alkatrész A")}, {"ARUKOD", "K-A"}, {"GKTIPUS", "L-7"}, {"MENNY_EGYS", "db"},
                        {"NETTO", "100"}, {"AFA", "27"}, {"BRUTTO", "127"}, {"POLCSZAM", "P1"}, {"ITJ", "8431"},
                        {"VEVONEV", QStringLiteral("Öntöde Zrt.")}, {"VEVOIRSZ", "9021"}, {"VEVOSZEKH", QStringLiteral("Győr")},
                        {"VEVOCIM", QStringLiteral("Ág u. 2.")}, {"VEVOADOSZ", "11112222"}, {"BESZERZAR", "80"}, {"AFABESZ", "27"},
                        {"KIDATUM", QStringLiteral("2024. 03. 05.")}, {"ARRES", "25"}, {"ENGEDMENY", "0"}, {"SZAMLAZVA", "N"},
                        {"GaranciaKezdete", QStringLiteral("2024. 01. 01.")}, {"GaranciaVége", QStringLiteral("2026. 01. 01.")},
                        {"SzervizIntervallumNap", "90"}, {"LiftAzonosito", "L-7"}, {"SzukségesMenny", "4"},
                        {"BeépülöAnyag", "-1"}, {"Készletezve", "-1"}, {"SzámlaSzám", ""}, {"KivétBizonylatszám", ""}};
    for (const Expect& e : a)
        EXPECT_EQ(Funcs::NullSzovegText(issueField(1, QString::fromUtf8(e.field))), e.value) << e.field;
    // B has no warranty dates, so both warranty fields of its line fall back to today in the short
    // locale format.
    const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    EXPECT_EQ(Funcs::NullSzovegText(issueField(2, QStringLiteral("GaranciaKezdete"))), today) << "no warranty date: today";
    EXPECT_EQ(Funcs::NullSzovegText(issueField(2, QStringLiteral("GaranciaVége"))), today);
}

TEST_F(IssueBookTest, AShortageOrAFailureWritesNothingAtAll)
{
    // B holds 1 but two lifts need 2, while A and C have plenty.
    liftWithComponents(100, 1, 100);
    addOpenIssue("LIFT", 2);
    const QStringList before = everything();
    const issues::StockOutcome o = stock(0, 2, true);
    EXPECT_EQ(o.result, StockResult::Short);
    EXPECT_EQ(o.shortComponent, "B") << "the second of three components is short";
    EXPECT_EQ(everything(), before);

    // With B raised to 10 the run could go through. The snapshot taken after this is the reference
    // for the failures below.
    db("betarol.mdb")->execute(QStringLiteral("UPDATE Cikkszám SET MENNYISEG = 10 WHERE cikkszám = 'B'"));
    const QStringList ready = everything();
    // The second component is being edited on another workstation: refused after the first
    // component's stock and line were written, so those go back too.
    {
        // Scoped so that the isolated connection and its edit lock end before the next step.
        auto other = engine::Database::openIsolated("betarol.mdb");
        auto editing = other->openRecordset(QStringLiteral("select * from Cikkszám where cikkszám = 'B'"));
        editing->edit();
        EXPECT_THROW(stock(0, 2, true), engine::DbError);
        EXPECT_EQ(everything(), ready);
    }
    // The engine fails on writing the first component's line, after the line and two stocks changed.
    engine::test_hooks::failNext(engine::test_hooks::Operation::Execute, engine::ErrorKind::CannotSave,
                                 QStringLiteral("INSERT INTO KIVET"));
    // The injected failure hits the first component's line insert after stocks have already moved,
    // and the rollback restores them.
    EXPECT_THROW(stock(0, 2, true), engine::DbError);
    EXPECT_EQ(everything(), ready);

    // SOLO has no components, so a component stocking returns NoComponents and leaves SOLO's own
    // stock as it was.
    addArticle("SOLO", QStringLiteral("Norma nélkül"), 5.0);
    addOpenIssue("SOLO", 1);
    EXPECT_EQ(stock(1, 1, true).result, StockResult::NoComponents);
    EXPECT_DOUBLE_EQ(stockOf("SOLO"), 5.0);

    EXPECT_EQ(stock(0, 2, true).result, StockResult::Stocked) << "and with the locks gone it goes through";
}

// A holds 4 and a lift needs 3, so of two concurrent one-lift issues only one can pass: A ends at
// 1 and B at 99.
TEST_F(IssueBookTest, TwoWorkstationsNeverOverdrawAComponent)
{
    addArticle("LIFT", QStringLiteral("Lift"), 10.0);
    addComponent("A", "LIFT", 3.0, 4.0);   // enough for one lift, not for two
    addComponent("B", "LIFT", 1.0, 100.0);
    auto first = issuePeer({"norm", warehouse.path(), "LIFT", "1"});
    auto second = issuePeer({"norm", warehouse.path(), "LIFT", "1"});
    const QStringList out = finish(*first) + finish(*second);
    EXPECT_EQ(out.filter("OK").size(), 1) << out.join('|').toStdString();
    EXPECT_EQ(out.filter("SHORT A").size(), 1) << out.join('|').toStdString();
    EXPECT_DOUBLE_EQ(stockOf("A"), 1.0);
    EXPECT_DOUBLE_EQ(stockOf("B"), 99.0);
    EXPECT_EQ(rows("vixrakt.kmx", "KIVET"), 2 + 2) << "two issue lines, two component lines of the one that went through";
}

TEST_F(IssueBookTest, IssueDocumentsAreNumberedApartFromReceiptDocuments)
{
    // A receipt document numbered 41 exists, yet issue documents start from 1, because the two
    // numberings are kept apart.
    addDocument(41, "Beszállító", QDate::currentDate());
    for (int i = 0; i < 3; ++i)
        addOpenIssue("C1", 4, {{"NETTO", 250.0}, {"AFA", 27.0}});
    documents::Copy doc;
    doc.mennyiseg = Value(4.0);
    doc.ar = Value(250.0);
    doc.afa = Value(27.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(documents::issue(*db("vixrakt.kmx"), documents::issues(), issueRowid(i), doc), i + 1);
    EXPECT_EQ(documents::issue(*db("vixrakt.kmx"), documents::issues(), issueRowid(0), doc), 0) << "one document per line";
    // Totals of document 1: net 4 × 250 = 1000, unit gross 250 × 1,27 = 317,5, and total 4 × 317,5
    // = 1270.
    for (const auto& [field, value] : {std::pair{"ÖsszesenNettóÁr", 1000.0}, {"BruttóÁr", 317.5}, {"BruttóÖsszesen", 1270.0}})
        EXPECT_DOUBLE_EQ(stored("vixrakt.kmx", QStringLiteral("select [%1] from KiveteliBizonylat where Sorszám = 1")
                                                   .arg(QString::fromUtf8(field))).asDouble(), value) << field;
    EXPECT_EQ(column("vixrakt.kmx", QStringLiteral("select KivétBizonylatszám from KIVET")), QStringList({"1", "2", "3"}));
    // Issuing leaves the receipt documents untouched.
    EXPECT_EQ(rows("vixrakt.kmx", "BeveteliBizonylat"), 1);
}

TEST_F(IssueBookTest, TwoWorkstationsGetDistinctIssueNumbers)
{
    // Two processes each take 50 issue numbers at the same time.
    auto first = issuePeer({"number", warehouse.path(), "50"});
    auto second = issuePeer({"number", warehouse.path(), "50"});
    const QStringList out = finish(*first) + finish(*second);
    QSet<QString> numbers;
    for (const QString& line : out)
        if (line != "DONE")
            numbers.insert(line);
    EXPECT_EQ(out.filter("DONE").size(), 2) << out.filter("FAILED").join('|').toStdString();
    // 100 distinct numbers with a maximum of 100 means no number was issued twice and none was
    // skipped.
    EXPECT_EQ(numbers.size(), 100);
    EXPECT_EQ(stored("vixrakt.kmx", QStringLiteral("select Max(Sorszám) from KiveteliBizonylat")).asInt(), 100);
}

// A null stock counts as 0. An issue of 3 leaves a stored -3, receiving 2 into a null product
// stock gives 2, and K1 goes 10 − 2×2 = 6.
TEST_F(IssueBookTest, AStockNeverEnteredCountsAsZero)
{
    // An issue takes it below zero; a manufacturing run receives the product into it.
    addArticle("N1", QStringLiteral("Nincs készlet"), Value::null());
    addOpenIssue("N1", 3);
    EXPECT_EQ(stock(0, 3, false).result, StockResult::Stocked);
    ASSERT_FALSE(stored("betarol.mdb", QStringLiteral("select MENNYISEG from Cikkszám where cikkszám = 'N1'")).isNull());
    EXPECT_DOUBLE_EQ(stockOf("N1"), -3.0);

    addArticle("P1", QStringLiteral("Termék"), Value::null());
    addComponent("K1", "P1", 2.0, 10.0);
    EXPECT_EQ(issues::manufacture(db("vixrakt.kmx"), db("betarol.mdb"), "P1", 2).result, StockResult::Stocked);
    ASSERT_FALSE(stored("betarol.mdb", QStringLiteral("select MENNYISEG from Cikkszám where cikkszám = 'P1'")).isNull());
    EXPECT_DOUBLE_EQ(stockOf("P1"), 2.0);
    EXPECT_DOUBLE_EQ(stockOf("K1"), 6.0);
}
