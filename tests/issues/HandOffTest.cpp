// The article window's issue hand-off with the real issue window: the stocking is the one writer
// of the issued stock, a receipt on another workstation meanwhile is kept, and a line of another
// article stocked during the hand-off lowers that article only and keeps its own figures.
#include "Ablakok.h"
#include "IssueFixture.h"
#include "KivetFormX.h"
#include "cikkszamform.h"

#include <QTest>

using engine::Value;
using ui::Answer;

namespace {

const QString kComponents = QStringLiteral("A beépülő anyagokat is kiveszi a raktárból és készletezi?");

class HandOffTest : public IssueFixture {
protected:
    void SetUp() override
    {
        IssueFixture::SetUp();
        addCustomer(QStringLiteral("Vevő Kft."));
        addArticle("C1", QStringLiteral("Csavar"), 12.0, {{"NETTO", 250.0}, {"AFA", 27.0}, {"ARUKOD", "K-1"},
                                                          {QStringLiteral("mennyiségi egység"), "db"}});
    }
    // The article window standing on C1.
    cikkszamform& articleWindow()
    {
        cikkszamform& w = cikkszamform::instance();
        w.showModal();
        EXPECT_TRUE(w.Cikkszam.rs().findFirst({{QStringLiteral("cikkszám"), engine::Compare::Equal, Value("C1")}}));
        return w;
    }
    static void type(ui::TextBox& box, const QString& text)
    {
        box.setFocus();
        box.clear();
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // The OK button on the issue window's current line; a plain stocking, without the components.
    void stockCurrentLine(KivetFormX& k, const QString& quantity)
    {
        type(k.Text2, quantity);
        if (k.Check1.isChecked())
            dialogs.answer(Answer::No, kComponents);
        k.Command1->setEnabled(true);
        k.Command1_Click();
    }

    ui::Ablakok::Replace issueWindow{QStringLiteral("KivetFormX"), [] { return &KivetFormX::instance(); }};
};

} // namespace

TEST_F(HandOffTest, AReceiptElsewhereDuringTheIssueIsKept)
{
    cikkszamform& w = articleWindow();
    bool shown = false;
    dialogs.onModal(QStringLiteral("KivetFormX"), [&](ui::FormBase& f) {
        shown = true;
        auto& k = static_cast<KivetFormX&>(f);
        // Another workstation receives 10 while the issue window is open.
        auto p = peer({QStringLiteral("stock"), QDir::currentPath(), QStringLiteral("C1"), QStringLiteral("1"),
                       QStringLiteral("10")});
        EXPECT_TRUE(finish(*p).contains(QStringLiteral("DONE")));
        stockCurrentLine(k, QStringLiteral("5"));
        EXPECT_TRUE(issueField(0, QStringLiteral("Készletezve")).asBool());
        k.Kilepes_Click();
    });
    w.CikkKiadas_Click();
    ASSERT_TRUE(shown);
    EXPECT_DOUBLE_EQ(stockOf("C1"), 17.0);
    EXPECT_EQ(w.Text14.text(), "17");
    w.OKE_Click();   // leaving the row writes no stock of the window's own
    EXPECT_DOUBLE_EQ(stockOf("C1"), 17.0);
    EXPECT_EQ(Module1::UjAdatMod, 0);
}

TEST_F(HandOffTest, AnOlderLineOfAnotherArticleStockedMeanwhileLowersThatArticleOnly)
{
    addArticle("D1", QStringLiteral("Dugó"), 8.0);
    addOpenIssue("D1", 3, {{"AFA", 5.0}, {"MENNY_EGYS", "kg"}, {"NETTO", 300.0}, {"ARUKOD", "K-9"}});
    cikkszamform& w = articleWindow();
    dialogs.onModal(QStringLiteral("KivetFormX"), [&](ui::FormBase& f) {
        auto& k = static_cast<KivetFormX&>(f);
        ASSERT_EQ(rows("vixrakt.kmx", "KIVET"), 2) << "the hand-off's own line appended";
        k.KivetData.rs().setAbsolutePosition(0);
        ASSERT_EQ(k.Label20.text(), "D1");
        stockCurrentLine(k, QStringLiteral("3"));
        k.Kilepes_Click();
    });
    w.CikkKiadas_Click();
    EXPECT_DOUBLE_EQ(stockOf("D1"), 5.0);
    EXPECT_DOUBLE_EQ(stockOf("C1"), 12.0) << "the handed-over article issued nothing";
    EXPECT_EQ(w.Text14.text(), "12");
    w.OKE_Click();
    EXPECT_DOUBLE_EQ(stockOf("C1"), 12.0);
    // The older line keeps its own figures; the handed-over article's belong to the new line.
    const std::pair<const char*, QString> kept[] = {{"AFA", "5"}, {"MENNY_EGYS", "kg"}, {"NETTO", "300"}, {"ARUKOD", "K-9"}};
    for (const auto& [field, value] : kept)
        EXPECT_EQ(Funcs::NullSzovegText(issueField(0, QString::fromUtf8(field))), value) << field;
}
