// The inventory line window's count beyond what a number holds exactly: refused naming the box,
// and the window keeps it open to mend rather than hand it on.
#include "Format.h"
#include "LeltarFixture.h"
#include "frmChLeltar.h"

#include <memory>

using queries::frmChLeltar;

TEST_F(LeltarFixture, ACountBeyondWhatANumberHoldsExactlyIsRefusedNamingTheBox)
{
    auto w = std::make_unique<frmChLeltar>();
    w->ensureCreated();
    w->setKeszlet(10);
    w->setVKE(10);
    w->db = vixrakt();
    w->showModeless();
    bool handedOn = false;
    QObject::connect(w.get(), &frmChLeltar::OnUnload, [&](bool) { handedOn = true; });
    for (const char* typed : {"123456789012345678901234567890", "1000000000000,5", "0,1234567890123456"}) {
        SCOPED_TRACE(typed);
        w->Text1->setText(QString::fromLatin1(typed));
        dialogs.clearRecord();
        EXPECT_FALSE(w->Text1_LostFocus());
        ASSERT_EQ(dialogs.messageCount(), 1);
        EXPECT_EQ(dialogs.lastMessage().text, ui::notHeldExactlyMessage(QStringLiteral("Valós készlet")));

        dialogs.clearRecord();
        dialogs.answer(ui::Answer::Yes, QStringLiteral("Kivánja menteni a megváltozott adatokat?"));
        w->Command4_Click();
        EXPECT_TRUE(w->isLoaded()) << "the count is mended before it is kept";
        EXPECT_FALSE(handedOn);
    }
}
