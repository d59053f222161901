// The supplier window standing on no supplier after a list print: a command on the current row
// says that no supplier is chosen, not that the row is locked, and changes nothing.
#include "BeraktarozokFormX.h"
#include "BeszallitoNyomFormX.h"
#include "SupplierFixture.h"

#include <QPushButton>
#include <functional>

using ui::Answer;

TEST_F(SupplierFixture, ACommandOnNoSupplierSaysSoInsteadOfALock)
{
    suppliers(3);
    BeraktarozokFormX& w = BeraktarozokFormX::instance();
    w.load();
    const struct {
        const char* parancs;
        std::function<void()> futtat;
    } esetek[] = {
        {"OK", [&] { w.Command4_Click(); }},
        {"Törlés", [&] { w.BeszallTorol_Click(); }},
        {"ország választása", [&] { w.DBGrid2_DblClick(); }},
    };
    for (const auto& e : esetek) {
        SCOPED_TRACE(e.parancs);
        w.Beraktarozok.rs().moveFirst();
        dialogs.onModal(QStringLiteral("BeszallitoNyomFormX"),
                        [](ui::FormBase& f) { static_cast<BeszallitoNyomFormX&>(f).cancelButton()->click(); });
        w.BeszNyom_Click();
        ASSERT_TRUE(w.Beraktarozok.rs().eof()) << "the cancelled last page leaves the window on no supplier";
        dialogs.clearRecord();

        e.futtat();
        ASSERT_EQ(dialogs.messageCount(), 1);
        EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Nincs kijelölt beszállító! Válasszon egyet a listából!"));
        EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM!"));
        EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Exclamation);
        EXPECT_EQ(dialogs.beeps(), 1);
        EXPECT_EQ(dialogs.pointer(), ui::Pointer::Arrow);
        EXPECT_EQ(stored("betarol.mdb", "select count(*) from beraktar").asInt(), 3);
    }
}
