// Stocking a receipt line and numbering receipt documents: all or nothing, by increment, never a
// number twice, also with two workstations at the same moment.
#include "BookSteps.h"
#include "ReceiptBook.h"
#include "ReceiptFixture.h"

#include <QDir>
#include <QSet>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using engine::Value;
using receipts::StockResult;

namespace {

class ReceiptBookTest : public ReceiptFixture {
protected:
    // Positions a BEVET recordset at the given index, 0 for the first line as the tests use it,
    // and returns that row's rowid.
    qint64 lineRowid(int index)
    {
        auto rs = db("vixrakt.kmx")->openRecordset("BEVET");
        rs->setAbsolutePosition(index);
        return rs->bookmark().rowid;
    }
    // A failed search is only reported, not stopped; the rowid of wherever the recordset stands is
    // still returned.
    qint64 articleRowid(const QString& number)
    {
        auto rs = db("betarol.mdb")->openRecordset(QStringLiteral("Cikkszám"));
        EXPECT_TRUE(rs->findFirst({{QStringLiteral("cikkszám"), engine::Compare::Equal, Value(number)}}));
        return rs->bookmark().rowid;
    }
    // Passes the article's rowid and its number together, so the two agree unless a test changes
    // the row in between.
    StockResult stock(int line, const QString& article, double quantity)
    {
        return receipts::stockReceiptLine(db("vixrakt.kmx"), db("betarol.mdb"), lineRowid(line), articleRowid(article), article,
                                          quantity);
    }
    // Returns the line's Készletezve column as text; the tests expect Igaz for a ticked line and
    // Hamis for an unticked one.
    static QString stocked(int line)
    {
        return column("vixrakt.kmx", QStringLiteral("select Készletezve from BEVET")).at(line);
    }
};

} // namespace

TEST_F(ReceiptBookTest, StockingAddsByIncrementAndTicksTheLineTogether)
{
    addArticle("C1", QStringLiteral("Csavar"), 10.0);
    addArticle("C2", QStringLiteral("Anya"), Value::null());
    addLine({{QStringLiteral("Cikkszám"), "C1"}, {"MENNYISEG", 2.5}});
    addLine({{QStringLiteral("Cikkszám"), "C2"}, {"MENNYISEG", 4.0}});

    // The figure in the file moved after this workstation read it: the increment keeps both.
    db("betarol.mdb")->execute(QStringLiteral("UPDATE Cikkszám SET MENNYISEG = 20 WHERE cikkszám = 'C1'"));
    // The article was added at 10 but holds 20 when stocked. 22.5 = 20 + 2.5 shows that the
    // increment builds on the stored figure, where writing 10 + 2.5 would give 12.5.
    EXPECT_EQ(stock(0, "C1", 2.5), StockResult::Stocked);
    EXPECT_DOUBLE_EQ(stockOf("C1"), 22.5);
    EXPECT_EQ(stocked(0), "Igaz");

    // A null stock counts as 0: 0 + 4 = 4.
    EXPECT_EQ(stock(1, "C2", 4), StockResult::Stocked) << "an article without stock starts from 0";
    EXPECT_DOUBLE_EQ(stockOf("C2"), 4.0);

    // The tick and the stock change together, so a ticked line is recognised and adds nothing
    // again.
    EXPECT_EQ(stock(0, "C1", 2.5), StockResult::AlreadyStocked) << "a stocked line adds nothing a second time";
    EXPECT_DOUBLE_EQ(stockOf("C1"), 22.5);
}

TEST_F(ReceiptBookTest, NothingChangesWhenTheArticleIsGoneOrARowIsLocked)
{
    addArticle("C1", QStringLiteral("Csavar"), 10.0);
    addLine({{QStringLiteral("Cikkszám"), "C1"}, {"MENNYISEG", 1.0}});
    const qint64 article = articleRowid("C1");

    // Renamed by another workstation after the window found it.
    db("betarol.mdb")->execute(QStringLiteral("UPDATE Cikkszám SET cikkszám = 'C9' WHERE cikkszám = 'C1'"));
    // The rowid still exists, but its number is now C9 while the book is given C1. The result is
    // ArticleMissing, so a rowid alone does not find the article.
    EXPECT_EQ(receipts::stockReceiptLine(db("vixrakt.kmx"), db("betarol.mdb"), lineRowid(0), article, "C1", 1),
              StockResult::ArticleMissing);
    EXPECT_EQ(stocked(0), "Hamis") << "the flag is not ticked without the stock";
    EXPECT_DOUBLE_EQ(stockOf("C9"), 10.0);

    // The article row is being edited on another workstation.
    auto other = engine::Database::openIsolated("betarol.mdb");
    auto editing = other->openRecordset(QStringLiteral("Cikkszám"));
    editing->edit();
    try {
        receipts::stockReceiptLine(db("vixrakt.kmx"), db("betarol.mdb"), lineRowid(0), article, "C9", 1);
        ADD_FAILURE() << "a locked article row was stocked";
    } catch (const engine::DbError& e) {
        // The lock surfaces as a Locked DbError, not as a result value; afterwards neither the
        // tick nor the stock has moved.
        EXPECT_EQ(e.kind(), engine::ErrorKind::Locked);
    }
    editing->cancelUpdate();
    EXPECT_EQ(stocked(0), "Hamis");
    EXPECT_DOUBLE_EQ(stockOf("C9"), 10.0);
}

TEST_F(ReceiptBookTest, TheNextNumberIsTheHighestPlusOneAndALineGetsOnlyOne)
{
    for (int i = 0; i < 3; ++i)
        addLine({{"MEGNEVEZES", QStringLiteral("Tétel %1").arg(i)}});
    receipts::ReceiptDocument doc;
    EXPECT_EQ(receipts::issueReceiptDocument(*db("vixrakt.kmx"), lineRowid(0), doc), 1) << "an empty table starts at 1";

    // Rows stored out of order: 41 is not the last one written.
    addDocument(41, "A", QDate::currentDate());
    addDocument(7, "A", QDate::currentDate());
    insert("vixrakt.kmx", QStringLiteral("BeveteliBizonylat"), {{QStringLiteral("Sorszám"), Value::null()}});
    EXPECT_EQ(receipts::issueReceiptDocument(*db("vixrakt.kmx"), lineRowid(1), doc), 42);
    EXPECT_EQ(column("vixrakt.kmx", QStringLiteral("select BevétBizonylatszám from BEVET")), QStringList({"1", "42", ""}));

    const int before = rows("vixrakt.kmx", "BeveteliBizonylat");
    // A line that has a number returns 0 and adds no document row.
    EXPECT_EQ(receipts::issueReceiptDocument(*db("vixrakt.kmx"), lineRowid(1), doc), 0) << "a numbered line gets no second number";
    EXPECT_EQ(rows("vixrakt.kmx", "BeveteliBizonylat"), before);
}

TEST_F(ReceiptBookTest, TheDocumentCopiesTheLineAndComputesItsTotals)
{
    addLine({{"MEGNEVEZES", QStringLiteral("Őrölt kávé")}});
    receipts::ReceiptDocument doc;
    doc.bevetDatum = Value(QDate(2024, 3, 5));
    doc.eladoNeve = QStringLiteral("O'Brien Kft.");
    doc.megnevezes = QStringLiteral("Őrölt kávé");
    doc.cikkszam = "C1";
    doc.mennyiseg = Value(3.0);
    doc.beszerzesiAr = Value(1000.0);
    doc.afa = Value(27.0);
    EXPECT_EQ(receipts::issueReceiptDocument(*db("vixrakt.kmx"), lineRowid(0), doc), 1);
    auto rs = engine::Database::openIsolated("vixrakt.kmx")->openRecordset(QStringLiteral("BeveteliBizonylat"));
    // Totals traced: net 3 × 1000 = 3000, gross unit price 1000 × 1.27 = 1270, gross total 3 ×
    // 1270 = 3810.
    EXPECT_EQ(rs->value(QStringLiteral("ÖsszesenNettóÁr")).asDouble(), 3000.0);
    EXPECT_EQ(rs->value(QStringLiteral("BruttóÁr")).asDouble(), 1270.0);
    EXPECT_EQ(rs->value(QStringLiteral("BruttóÖsszesen")).asDouble(), 3810.0);
    // Dátum is the day of issue, while BevétDátum copies the date given in the document.
    EXPECT_EQ(rs->value(QStringLiteral("Dátum")).asDateTime().date(), QDate::currentDate());
    EXPECT_EQ(rs->value(QStringLiteral("BevétDátum")).asDateTime().date(), QDate(2024, 3, 5));
    // The apostrophe in the seller's name is stored as typed.
    EXPECT_EQ(rs->value(QStringLiteral("EladóNeve")).asText(), QStringLiteral("O'Brien Kft."));
    EXPECT_EQ(rs->value(QStringLiteral("Megnevezés")).asText(), QStringLiteral("Őrölt kávé"));
    EXPECT_EQ(rs->value("Devizanem").asText(), "");

    // A box that held no number counts as 0 in the products.
    receipts::ReceiptDocument empty;
    empty.beszerzesiAr = Value(1000.0);
    // With quantity and VAT empty, net total = 0 × 1000 = 0 and gross price = 1000 × (1 + 0) =
    // 1000.
    const receipts::ReceiptTotals t = receipts::receiptTotals(empty);
    EXPECT_EQ(t.osszesenNetto, 0.0);
    EXPECT_EQ(t.bruttoAr, 1000.0);
}

TEST_F(ReceiptBookTest, TwoWorkstationsStockingTheSameArticleAddUpExactly)
{
    addArticle("C1", QStringLiteral("Csavar"), 10.0);
    // Two peers started at once each stock C1 40 times. The result is checked against 10 + 40 ×
    // 2.5 + 40 × 1.5 = 170 and 80 ticked lines, so no increment may be lost.
    auto p1 = peer({"stock", warehouse.path(), "C1", "40", "2.5"});
    auto p2 = peer({"stock", warehouse.path(), "C1", "40", "1.5"});
    EXPECT_EQ(finish(*p1).value(0), "DONE");
    EXPECT_EQ(finish(*p2).value(0), "DONE");
    EXPECT_DOUBLE_EQ(stockOf("C1"), 10.0 + 40 * 2.5 + 40 * 1.5);
    EXPECT_EQ(stored("vixrakt.kmx", QStringLiteral("select count(*) from BEVET where Készletezve = True")).asInt(), 80);
}

TEST_F(ReceiptBookTest, TwoWorkstationsNeverTakeTheSameNumber)
{
    auto p1 = peer({"number", warehouse.path(), "50"});
    auto p2 = peer({"number", warehouse.path(), "50"});
    // Both outputs are joined; removing exactly two DONE lines leaves only the numbers taken.
    QStringList out = finish(*p1) + finish(*p2);
    ASSERT_EQ(out.removeAll("DONE"), 2) << out.join(' ').toStdString();
    QSet<int> numbers;
    for (const QString& n : out)
        numbers.insert(n.toInt());
    // 100 distinct numbers with a minimum of 1 and a maximum of 100 means exactly 1 to 100: no
    // number twice and none skipped.
    EXPECT_EQ(numbers.size(), 100);
    EXPECT_EQ(*std::min_element(numbers.begin(), numbers.end()), 1);
    EXPECT_EQ(*std::max_element(numbers.begin(), numbers.end()), 100);
    // Each number must also appear once among the document rows and once among the lines.
    EXPECT_EQ(stored("vixrakt.kmx", QStringLiteral("select count(*) from (select distinct Sorszám from BeveteliBizonylat)")).asInt(), 100);
    EXPECT_EQ(stored("vixrakt.kmx", QStringLiteral("select count(*) from (select distinct BevétBizonylatszám from BEVET)")).asInt(),
              100);
}

namespace {

// Another workstation that holds the write lock at the moment a book step begins: it has
// written its change and commits a little later. The book must wait for it and build on it;
// one that read before taking the lock would repeat or overwrite what the other wrote.
class ElsewhereAtThatMoment {
public:
    // Installs a step hook. The first time the book reaches the given step, a thread opens its own
    // connection and runs sql in a transaction. The hook waits until that write is done, then the
    // thread keeps the transaction open for 300 ms before committing.
    ElsewhereAtThatMoment(books::testing::Step step, const char* file, const QString& sql)
    {
        const QString path = QDir::current().filePath(QString::fromUtf8(file));
        books::testing::setStepHook([=, this](books::testing::Step s) {
            // Only the first arrival at the step starts a peer; a started thread stays joinable
            // until the destructor.
            if (s != step || peer_.joinable()) return;
            // The promise is shared, so the hook's future and the thread's copy refer to one
            // promise whichever finishes first.
            auto holding = std::make_shared<std::promise<void>>();
            std::future<void> held = holding->get_future();
            peer_ = std::thread([=] {
                bool told = false;
                try {
                    auto other = engine::Database::openIsolated(path);
                    other->transaction([&] {
                        other->execute(sql);
                        told = true;
                        // Signalled after the write but before the commit, so the book resumes
                        // while the other write lock is still held.
                        holding->set_value();
                        std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    });
                } catch (const engine::DbError& e) {
                    ADD_FAILURE() << "the other workstation failed: " << e.message().toStdString();
                    // If the failure came before the signal, it is sent anyway so the hook's wait
                    // cannot hang; once sent, it must not be sent a second time.
                    if (!told) holding->set_value();
                }
            });
            held.wait();
        });
    }
    // The hook is removed before the join, so no new peer can start, and the thread ends before
    // the test's files are checked or removed.
    ~ElsewhereAtThatMoment()
    {
        books::testing::setStepHook(nullptr);
        if (peer_.joinable()) peer_.join();
    }
    bool happened() const { return peer_.joinable(); }

private:
    std::thread peer_;
};

} // namespace

TEST_F(ReceiptBookTest, TheNumberIsReadUnderTheWriteLockNotBeforeIt)
{
    addLine({{"MEGNEVEZES", QStringLiteral("Tétel")}});
    addDocument(41, "A", QDate::currentDate());
    qint64 number = 0;
    {
        // 41 is stored; at the moment numbering begins, another connection writes 42 and holds it
        // for 300 ms. Reading under the lock yields 43, while a read taken before it would give 42
        // a second time.
        ElsewhereAtThatMoment other(books::testing::Step::NumberingBegins, "vixrakt.kmx",
                                    QStringLiteral("INSERT INTO BeveteliBizonylat ([Sorszám]) VALUES (42)"));
        number = receipts::issueReceiptDocument(*db("vixrakt.kmx"), lineRowid(0), receipts::ReceiptDocument{});
        EXPECT_TRUE(other.happened());
    }
    EXPECT_EQ(number, 43) << "the number the other workstation took is not taken again";
    EXPECT_EQ(stored("vixrakt.kmx", QStringLiteral("select count(*) from BeveteliBizonylat where Sorszám = 42")).asInt(), 1);
}

TEST_F(ReceiptBookTest, TheStockIsRaisedUnderTheWriteLockNotFromAFigureReadBefore)
{
    addArticle("C1", QStringLiteral("Csavar"), 10.0);
    addLine({{QStringLiteral("Cikkszám"), "C1"}, {"MENNYISEG", 2.5}});
    {
        // The other connection takes 4 off as stocking begins: 10 - 4 + 2.5 = 8.5. A stock read
        // before the lock would have been written back as 12.5.
        ElsewhereAtThatMoment other(books::testing::Step::StockingBegins, "betarol.mdb",
                                    QStringLiteral("UPDATE Cikkszám SET MENNYISEG = MENNYISEG - 4 WHERE cikkszám = 'C1'"));
        EXPECT_EQ(stock(0, "C1", 2.5), StockResult::Stocked);
        EXPECT_TRUE(other.happened());
    }
    EXPECT_DOUBLE_EQ(stockOf("C1"), 10.0 - 4 + 2.5);
}
