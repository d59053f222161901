// A page of vixrakt.kmx that the disk damages while the program runs: whichever window or book
// meets it says so naming the file, nothing more is written into that file, whoever writes, and
// the other files of the warehouse are written as before.
#include "ReceiptBook.h"
#include "ReceiptFixture.h"
#include "UjVixFormX.h"
#include "support/DamagedPage.h"

#include <functional>

using engine::Database;
using engine::DbError;
using engine::Value;

namespace {

const QString kNamed = QStringLiteral("A(z) vixrakt.kmx adatbázis sérült, a program nem ír bele.");

void expectDamageNamed(const std::function<void()>& write, const char* what)
{
    SCOPED_TRACE(what);
    try {
        write();
        ADD_FAILURE() << "not refused";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(kNamed)) << e.message().toStdString();
        EXPECT_TRUE(e.lasting()) << "a damaged file is no reason to try again";
    }
}

class DamagedReceiptFileTest : public ReceiptFixture {};

} // namespace

TEST_F(DamagedReceiptFileTest, WhoeverMeetsADamagedPageNamesTheFileAndNothingMoreIsWrittenIntoIt)
{
    struct Case {
        const char* name;
        std::function<void(qint64 line, qint64 article)> meet;   // reads the damaged page, which holds line
    };
    const Case cases[] = {
        {"the receipt window browses to the last line",
         [&](qint64, qint64) {
             Module1::UjAdatMod = 0;
             UjVixFormX::instance().showModal();
             EXPECT_TRUE(dialogs.messageTexts().join('\n').contains(kNamed)) << dialogs.messageTexts().join('\n').toStdString();
             ui::Forms::clear();
         }},
        {"the receipt book stocks the last line",
         [](qint64 line, qint64 article) {
             expectDamageNamed([&] { receipts::stockReceiptLine(db("vixrakt.kmx"), db("betarol.mdb"), line, article, "C1", 1.0); },
                               "stocking");
         }},
        {"a query sums a column of every line",
         [](qint64, qint64) { expectDamageNamed([] { db("vixrakt.kmx")->scalar("select sum(BRUTTO) from BEVET"); }, "summing"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Warehouse wh;
        addArticle("C1", QStringLiteral("Csavar M8"), 10.0);
        db("vixrakt.kmx")->transaction([] {
            for (int i = 0; i < 200; ++i)
                db("vixrakt.kmx")->execute(QStringLiteral("INSERT INTO BEVET (MEGNEVEZES, Cikkszám, MENNYISEG, ELADONEV) VALUES (?, ?, ?, ?)"),
                                           {Value(QStringLiteral("Csavar M8")), Value("C1"), Value(1.0),
                                            Value(QStringLiteral("Őszi Kft. %1").arg(i).leftJustified(40, u'.'))});
        });
        const qint64 firstLine = stored("vixrakt.kmx", "select min(rowid) from BEVET").asInt();
        const qint64 lastLine = stored("vixrakt.kmx", "select max(rowid) from BEVET").asInt();
        const qint64 article = stored("betarol.mdb", QStringLiteral("select rowid from Cikkszám where cikkszám = 'C1'")).asInt();

        // Opened cleanly, then damaged under the open connection.
        auto vixrakt = db("vixrakt.kmx");
        support::damageLastPageOf(wh.file("vixrakt.kmx"), "BEVET");
        const QByteArray damaged = support::bytesOf(wh.file("vixrakt.kmx"));

        c.meet(lastLine, article);

        // Every later write into the file is refused at once, by whichever way it comes.
        expectDamageNamed([&] { receipts::stockReceiptLine(vixrakt, db("betarol.mdb"), firstLine, article, "C1", 1.0); },
                          "the receipt book stocks a sound line");
        expectDamageNamed([&] { receipts::issueReceiptDocument(*vixrakt, firstLine, receipts::ReceiptDocument{}); },
                          "a receipt document is issued");
        expectDamageNamed([&] {
            auto rs = vixrakt->openRecordset(QStringLiteral("BeveteliBizonylat"));
            rs->addNew();
            rs->setValue(QStringLiteral("Megnevezés"), Value("x"));
            rs->update();
        }, "a recordset adds a row to a sound table");
        expectDamageNamed([] { Database::openIsolated("vixrakt.kmx")->execute("DELETE FROM BeveteliBizonylat"); },
                          "another connection of the program deletes");
        expectDamageNamed([&] {
            auto betarol = db("betarol.mdb");
            engine::MultiFileTransaction t({betarol, vixrakt});
            t.execute(*betarol, QStringLiteral("UPDATE Cikkszám SET MENNYISEG = 0"));
            t.execute(*vixrakt, "DELETE FROM BeveteliBizonylat");
            t.commit();
        }, "a change of betarol.mdb together with vixrakt.kmx");
        EXPECT_TRUE(support::bytesOf(wh.file("vixrakt.kmx")) == damaged) << "the damaged file was written";

        // What can be read is read; the other files are written as before, also by a connection
        // that has the damaged file attached.
        EXPECT_EQ(rows("vixrakt.kmx", "BeveteliBizonylat"), 0);
        auto betarol = db("betarol.mdb");
        betarol->attach(wh.file("vixrakt.kmx"));
        EXPECT_EQ(betarol->execute(QStringLiteral("UPDATE Cikkszám SET MENNYISEG = MENNYISEG + 1 WHERE rowid = ?"),
                                   {Value(std::int64_t(article))}),
                  1);
        EXPECT_EQ(stockOf("C1"), 11.0);
    }
}
