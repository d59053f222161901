// Stockings in the receipt window that cannot succeed: a read-only article file, a full disk, a
// value the table's rules refuse, and a quantity beyond what a number holds exactly, typed or
// stored. The window says why, and no stock changes.
#include "DbStep.h"
#include "EngineTestAccess.h"
#include "Format.h"
#include "ReceiptFixture.h"
#include "UjVixFormX.h"
#include "support/OddNumbers.h"

#include <cmath>
#include <sys/stat.h>

using engine::Compare;
using engine::Value;
using ui::Answer;

namespace {

const QString kStock = QStringLiteral("Készletezi az adatot?");

class ReceiptRefusals : public ReceiptFixture {
protected:
    void SetUp() override
    {
        ReceiptFixture::SetUp();
        addArticle("C1", QStringLiteral("Csavar M8"), 144.0);
    }
    void TearDown() override
    {
        ::chmod(QFile::encodeName(warehouse.file("betarol.mdb")).constData(), 0644);
        ReceiptFixture::TearDown();
    }
    UjVixFormX& openForANewLine(const QString& quantity)
    {
        Module1::UjAdatMod = 1;
        UjVixFormX& w = UjVixFormX::instance();
        w.showModal();
        EXPECT_TRUE(w.AruData.rs().findFirst({{QStringLiteral("cikkszám"), Compare::Equal, Value("C1")}}));
        w.DBGrid2_DblClick();
        w.Text5.setText(quantity);
        return w;
    }
    void makeArticleFileReadOnly()
    {
        ASSERT_EQ(::chmod(QFile::encodeName(warehouse.file("betarol.mdb")).constData(), 0444), 0);
    }
};

} // namespace

TEST_F(ReceiptRefusals, StockingIntoAReadOnlyArticleFileSaysSoAndChangesNoStock)
{
    for (const bool beforeOpening : {true, false}) {
        SCOPED_TRACE(beforeOpening ? "read-only before the window opened" : "made read-only while it was open");
        if (beforeOpening) makeArticleFileReadOnly();
        UjVixFormX& w = openForANewLine("2");
        if (!beforeOpening) makeArticleFileReadOnly();
        dialogs.clearRecord();
        dialogs.answer(Answer::Yes, kStock);
        w.Command1_Click();

        ASSERT_EQ(dialogs.messageCount(), 2);
        const QString text = dialogs.lastMessage().text;
        EXPECT_TRUE(text.contains(QStringLiteral("csak olvasható"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("betarol.mdb"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Próbálja újra"))) << text.toStdString();
        EXPECT_EQ(stockOf("C1"), 144.0);
        EXPECT_FALSE(w.Check1.isChecked());
        ui::Forms::clear();
        ::chmod(QFile::encodeName(warehouse.file("betarol.mdb")).constData(), 0644);
    }
}

TEST_F(ReceiptRefusals, AQuantityBeyondWhatANumberHoldsExactlyIsNeitherStockedNorSaved)
{
    const struct {
        const char* quantity;
        QString refusal;
    } cases[] = {
        {"123456789012345678901234567890", support::rangeMessage(QStringLiteral("Mennyiség"))},
        {"1234567890123,456", support::rangeMessage(QStringLiteral("Mennyiség"))},
        // Below zero, however far, is no quantity: the stocking says so in its own words.
        {"-2000000000000", QStringLiteral("Nulla a mennyiség, nem lehet készletezni!")},
    };
    for (const auto& [quantity, refusal] : cases) {
        SCOPED_TRACE(quantity);
        UjVixFormX& w = openForANewLine(QString::fromLatin1(quantity));
        dialogs.clearRecord();
        dialogs.answer(Answer::Yes, kStock);
        w.Command1_Click();

        ASSERT_EQ(dialogs.messageCount(), 2);
        EXPECT_EQ(dialogs.lastMessage().text, refusal);
        EXPECT_EQ(stockOf("C1"), 144.0);
        EXPECT_FALSE(w.Check1.isChecked());

        // Nor does the line take it when it is saved.
        dialogs.clearRecord();
        EXPECT_FALSE(ui::dbStep([&] { w.BevetData.updateRecord(); }, {.box = false}));
        EXPECT_LE(std::fabs(stored("vixrakt.kmx", "select MENNYISEG from BEVET order by rowid desc").asDouble()), 1e12);
        ui::Forms::clear();
    }
}

TEST_F(ReceiptRefusals, AStoredQuantityBeyondWhatANumberHoldsExactlyIsNotStocked)
{
    // A line written by another program or kept from an old file.
    addLine({{"MEGNEVEZES", QStringLiteral("Csavar M8")}, {QStringLiteral("Cikkszám"), "C1"}});
    for (const double quantity : {1e30, 5e12}) {
        SCOPED_TRACE(quantity);
        db("vixrakt.kmx")->execute(QStringLiteral("UPDATE BEVET SET MENNYISEG = ?"), {Value(quantity)});
        Module1::UjAdatMod = 0;
        UjVixFormX& w = UjVixFormX::instance();
        w.showModal();
        dialogs.clearRecord();
        dialogs.answer(Answer::Yes, kStock);
        w.Command1_Click();

        ASSERT_EQ(dialogs.messageCount(), 2);
        EXPECT_EQ(dialogs.lastMessage().text, support::rangeMessage(QStringLiteral("Mennyiség")));
        EXPECT_EQ(stockOf("C1"), 144.0);
        EXPECT_FALSE(w.Check1.isChecked());
        ui::Forms::clear();
    }
}

// A save that no retry can mend: the message gives the engine's reason and asks for no retry.
TEST_F(ReceiptRefusals, AFullDiskOrAValueTheTableRefusesIsSaidAndNotRetried)
{
    {
        SCOPED_TRACE("full disk");
        UjVixFormX& w = openForANewLine("2");
        dialogs.answer(Answer::Yes, kStock);
        w.Command1_Click();
        ASSERT_TRUE(w.Check1.isChecked());
        // The disk fills up: the file may grow no further, and other lines take its last free room.
        sqlite3* vixrakt = engine::test_access::handle(*w.BevetData.database());
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(vixrakt, "PRAGMA page_count", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        const QByteArray limit = "PRAGMA max_page_count = " + QByteArray::number(sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
        ASSERT_EQ(sqlite3_exec(vixrakt, limit.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        int rc = SQLITE_OK;
        for (int i = 0; i < 10000 && rc == SQLITE_OK; ++i)
            rc = sqlite3_exec(vixrakt, "INSERT INTO BEVET (MEGNEVEZES) VALUES ('kitöltés')", nullptr, nullptr, nullptr);
        ASSERT_EQ(rc, SQLITE_FULL);
        const int linesBefore = rows("vixrakt.kmx", "BEVET");
        dialogs.clearRecord();
        w.BevetUj_Click();   // a new line needs room the disk no longer has

        // (The stocked line's warning about changing it by hand comes first.)
        ASSERT_GE(dialogs.messageCount(), 1);
        const QString text = dialogs.lastMessage().text;
        EXPECT_TRUE(text.contains(QStringLiteral("Betelt a lemez"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Próbálja újra"))) << text.toStdString();
        EXPECT_EQ(rows("vixrakt.kmx", "BEVET"), linesBefore);
        EXPECT_EQ(stockOf("C1"), 146.0);
        ui::Forms::clear();
    }
    {
        SCOPED_TRACE("a rule of the table");
        // A file of another design: the article table takes no stock above 1000.
        ASSERT_EQ(sqlite3_exec(engine::test_access::handle(*db("betarol.mdb")),
                               "CREATE TRIGGER felso_korlat BEFORE UPDATE OF MENNYISEG ON [Cikkszám] "
                               "WHEN NEW.MENNYISEG > 1000 BEGIN SELECT RAISE(ABORT, 'legfeljebb 1000'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        UjVixFormX& w = openForANewLine("2000");
        const double stockBefore = stockOf("C1");
        dialogs.clearRecord();
        dialogs.answer(Answer::Yes, kStock);
        w.Command1_Click();

        ASSERT_EQ(dialogs.messageCount(), 2);
        const QString text = dialogs.lastMessage().text;
        EXPECT_TRUE(text.contains(QStringLiteral("ütközik a tábla szabályaival"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Próbálja újra"))) << text.toStdString();
        EXPECT_EQ(stockOf("C1"), stockBefore);
        EXPECT_FALSE(w.Check1.isChecked());
        EXPECT_FALSE(stored("vixrakt.kmx", "select [Készletezve] from BEVET order by rowid desc").asBool());
    }
}

TEST(NumberRange, FiguresAreTakenOnlyAsFarAsANumberHoldsThemExactly)
{
    struct Case {
        const char* typed;
        ui::Figure figure;
        bool held;
    };
    const Case cases[] = {
        {"144", ui::Figure::Amount, true},
        {"123456789012345", ui::Figure::Amount, false},          // 15 digits, but above 1e12
        {"999999999999,999", ui::Figure::Amount, true},          // 15 digits, below 1e12
        {"1 000 000 000 000", ui::Figure::Amount, true},         // the limit itself
        {"1000000000000,5", ui::Figure::Amount, false},
        {"0,1234567890123456", ui::Figure::Amount, false},       // 16 significant digits
        {"0,000000000000000000001", ui::Figure::Amount, true},   // leading zeros are no digits
        {"12,500000000000000000", ui::Figure::Amount, true},     // nor are trailing ones
        {"310,50000000000000000000", ui::Figure::Rate, true},
        {"1E+30", ui::Figure::Amount, false},
        {"123456789012345", ui::Figure::Rate, true},
        {"1234567890123456", ui::Figure::Rate, false},
        {"1,2,3", ui::Figure::Amount, true},                     // no number: refused elsewhere, as such
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::heldExactly(QString::fromUtf8(c.typed), c.figure), c.held) << c.typed;
}
