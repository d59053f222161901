// The inventory line window's count below zero or beyond what a number holds exactly: refused
// naming the box, and the window keeps it open to mend rather than hand it on; the write-back of
// a count refuses it alike, and the line keeps its count. Any other count, zero included, is taken.
#include "Format.h"
#include "LeltarFixture.h"
#include "LeltarKeszlet.h"
#include "frmChLeltar.h"
#include "support/OddNumbers.h"

#include <memory>

using queries::frmChLeltar;
using support::OddNumber;

namespace {

const QString kNegative = QString::fromUtf8("A valós készlet nem lehet negatív!");

// What is said for a count: nothing where it is taken.
QString countRefusal(const OddNumber& n)
{
    switch (n.kind) {
    case OddNumber::BelowZero: return kNegative;
    case OddNumber::BeyondTheRange: return support::rangeMessage(QString::fromUtf8("Valós készlet"));
    default: return {};
    }
}

// The line window over a line of book stock and count 10, shown as the inventory window shows it.
std::unique_ptr<frmChLeltar> lineWindow(const std::shared_ptr<engine::Database>& db)
{
    auto w = std::make_unique<frmChLeltar>();
    w->ensureCreated();
    w->setKeszlet(10);
    w->setVKE(10);
    w->db = db;
    w->showModeless();
    return w;
}

} // namespace

TEST_F(LeltarFixture, ACountBeyondWhatANumberHoldsExactlyIsRefusedNamingTheBox)
{
    auto w = lineWindow(vixrakt());
    bool handedOn = false;
    QObject::connect(w.get(), &frmChLeltar::OnUnload, [&](bool) { handedOn = true; });
    for (const char* typed : {"123456789012345678901234567890", "1000000000000,5", "0,1234567890123456"}) {
        SCOPED_TRACE(typed);
        w->Text1->setText(QString::fromLatin1(typed));
        dialogs.clearRecord();
        EXPECT_FALSE(w->Text1_LostFocus());
        ASSERT_EQ(dialogs.messageCount(), 1);
        EXPECT_EQ(dialogs.lastMessage().text, support::rangeMessage(QStringLiteral("Valós készlet")));

        dialogs.clearRecord();
        dialogs.answer(ui::Answer::Yes, QStringLiteral("Kivánja menteni a megváltozott adatokat?"));
        w->Command4_Click();
        EXPECT_TRUE(w->isLoaded()) << "the count is mended before it is kept";
        EXPECT_FALSE(handedOn);
    }
}

TEST_F(LeltarFixture, TheLineWindowTakesNoCountBelowZeroOrBeyondTheRange)
{
    auto w = lineWindow(vixrakt());
    bool handedOn = false;
    QObject::connect(w.get(), &frmChLeltar::OnUnload, [&](bool) { handedOn = true; });
    for (const OddNumber& n : support::oddNumbers()) {
        SCOPED_TRACE(n.typed);
        w->Text1->setText(QString::fromLatin1(n.typed));
        dialogs.clearRecord();
        const bool taken = w->Text1_LostFocus();
        const QString refusal = countRefusal(n);
        if (refusal.isEmpty()) {
            EXPECT_TRUE(taken);
            EXPECT_EQ(dialogs.messageCount(), 0);
            EXPECT_EQ(w->ValosKeszlet(), n.value);
            continue;
        }
        EXPECT_FALSE(taken);
        ASSERT_EQ(dialogs.messageCount(), 1);
        EXPECT_EQ(dialogs.lastMessage().text, refusal);

        dialogs.clearRecord();
        dialogs.answer(ui::Answer::Yes, QStringLiteral("Kivánja menteni a megváltozott adatokat?"));
        w->Command4_Click();
        EXPECT_TRUE(w->isLoaded()) << "the count is mended before it is kept";
        EXPECT_FALSE(handedOn);
    }
}

TEST_F(LeltarFixture, TheWriteBackOfACountRefusesWhatTheLineWindowRefuses)
{
    line(QDate::currentDate(), {{"NEV", QStringLiteral("Csavar")}, {"K", 10.0}, {"VK", 10.0}});
    const engine::Bookmark sor = vixrakt()->openRecordset(QStringLiteral("SELECT * FROM LELTAR"))->bookmark();
    for (const OddNumber& n : support::oddNumbers()) {
        SCOPED_TRACE(n.typed);
        const Value before = todays(QStringLiteral("Csavar"), "VK");
        const QString refusal = countRefusal(n);
        try {
            queries::LeltarVisszairas(*vixrakt(), sor, {n.value, 10 - n.value, 0, 0});
            EXPECT_TRUE(refusal.isEmpty()) << "written";
            EXPECT_EQ(todays(QStringLiteral("Csavar"), "VK").asDouble(), n.value);
        } catch (const engine::DbError& e) {
            EXPECT_EQ(e.message(), refusal);
            EXPECT_TRUE(e.lasting()) << "trying again cannot help";
            EXPECT_EQ(todays(QStringLiteral("Csavar"), "VK").asDouble(), before.asDouble());
        }
    }
}
