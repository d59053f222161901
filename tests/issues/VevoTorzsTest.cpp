// The customer master opened from the issue window and from the lift register: each re-reads its
// customers when the customer window closes, and says so when none is left.
#include "Ablakok.h"
#include "IssueFixture.h"
#include "KivetFormX.h"
#include "LiftekFormX.h"

using engine::Value;

namespace {

// Stands in for the customer window, which is not part of this test program.
class CimzettHelyett : public ui::FormBase {
public:
    CimzettHelyett() : FormBase(QStringLiteral("CimzettForm")) {}
};

class VevoTorzsTest : public IssueFixture {
protected:
    // The customer window, while it is shown, does what the test says, then closes.
    void cimzettAblak(std::function<void()> kozben)
    {
        // kozben is copied into the hook and runs while the window is modal; unload then ends the
        // modal show so VevoTorzs_Click returns.
        dialogs.onModal(QStringLiteral("CimzettForm"), [kozben](ui::FormBase& f) {
            kozben();
            f.unload();
        });
    }
    // Empties the customer table so the next re-read finds no customers.
    static void mindenVevoTorlese() { db("kitarol.mdb")->execute(QStringLiteral("delete from Címzett")); }

    ui::Ablakok::Replace helyettes{QStringLiteral("CimzettForm"), [] { return &ui::Forms::get<CimzettHelyett>(); }};
};

} // namespace

TEST_F(VevoTorzsTest, TheIssueWindowReReadsItsCustomersAndStandsOnTheLast)
{
    addCustomer(QStringLiteral("Alfa Kft."));
    addCustomer(QStringLiteral("Béta Kft."));
    addArticle("C1", QStringLiteral("Csavar"), 12.0);
    addOpenIssue("C1", 2);
    Module1::UjAdatMod = 0;
    KivetFormX& w = KivetFormX::instance();
    w.showModal();

    cimzettAblak([] { addCustomer(QStringLiteral("Zéta Kft.")); });
    w.VevoTorzs_Click();
    EXPECT_TRUE(dialogs.modalShows().contains(QStringLiteral("CimzettForm")));
    // The grid shows three customers only if the window re-read its customers after the customer
    // window closed.
    EXPECT_EQ(w.DBGrid2.model()->rowCount(), 3);
    // The recordset stands on the newly added customer, the last one.
    EXPECT_EQ(w.VevoData.rs().value("CimNev").asText(), QStringLiteral("Zéta Kft."));

    dialogs.clearRecord();
    cimzettAblak(mindenVevoTorlese);
    w.VevoTorzs_Click();
    // With the table empty, the grid is empty and a critical warning says a customer is required
    // for the issue.
    EXPECT_EQ(w.DBGrid2.model()->rowCount(), 0);
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Nincs vevő a törzsben! Az adat kötelező a kivéthez!"));
    EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM! Hiányos adat a raktári kivéthez!"));
    EXPECT_EQ(dialogs.lastMessage().icon, ui::Icon::Critical);
}

TEST_F(VevoTorzsTest, TheLiftRegisterRefillsItsOwnerList)
{
    addCustomer(QStringLiteral("Alfa Kft."));
    addArticle("L1", QStringLiteral("Lift"), 0.0);
    LiftekFormX& w = LiftekFormX::instance();
    w.showModal();
    // One customer gives one item in the owner list.
    ASSERT_EQ(w.Combo1.count(), 1);

    cimzettAblak([] { addCustomer(QStringLiteral("O'Neil Bt.")); });
    w.VevoTorzs_Click();
    EXPECT_EQ(w.Combo1.count(), 2);
    // The owner added while the customer window was open appears as the second item.
    EXPECT_EQ(w.Combo1.itemText(1), QStringLiteral("O'Neil Bt."));

    dialogs.clearRecord();
    cimzettAblak(mindenVevoTorlese);
    w.VevoTorzs_Click();
    EXPECT_EQ(dialogs.lastMessage().text, QStringLiteral("Nincs felvéve vevő (tulajdonos) törzs!"));
    EXPECT_EQ(dialogs.lastMessage().title, QStringLiteral("FIGYELEM! TÖRZSADAT HIBA!"));
}

TEST_F(VevoTorzsTest, WithoutACustomerWindowTheItemsDoNothing)
{
    ui::Ablakok::Replace nincs{QStringLiteral("CimzettForm"), {}};
    addCustomer(QStringLiteral("Alfa Kft."));
    addArticle("L1", QStringLiteral("Lift"), 0.0);
    LiftekFormX& w = LiftekFormX::instance();
    w.showModal();
    dialogs.clearRecord();
    w.VevoTorzs_Click();
    EXPECT_TRUE(dialogs.modalShows().isEmpty());
    // Without a registered window the menu item does nothing: no window opens and no message
    // appears.
    EXPECT_EQ(dialogs.messageCount(), 0);
}
