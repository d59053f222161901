// The window opener registry: a window opens another by name, gets nothing for a window that is
// not part of the program, and a test's stand-in goes back to the program's window afterwards.
#include "Ablakok.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// A form registered under its own name; the constructor hands that name to FormBase, which the
// first test reads back through formName.
class KivetFormX : public FormBase {
public:
    KivetFormX() : FormBase(QStringLiteral("KivetFormX")) {}
};

class AblakokTest : public ::testing::Test {
protected:
    // Empties both the opener registry and the form instances, so names and windows from one test
    // never reach the next.
    void TearDown() override
    {
        Ablakok::clear();
        Forms::clear();
    }
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(AblakokTest, ARegisteredWindowIsTheProgramsSingleInstance)
{
    EXPECT_FALSE(Ablakok::has(QStringLiteral("KivetFormX")));
    EXPECT_EQ(Ablakok::window(QStringLiteral("KivetFormX")), nullptr) << "a window not part of the build";
    // The opener that add registers yields the very instance Forms::get returns, as the checks
    // below confirm.
    Ablakok::add<KivetFormX>(QStringLiteral("KivetFormX"));
    ASSERT_TRUE(Ablakok::has(QStringLiteral("KivetFormX")));
    FormBase* w = Ablakok::window(QStringLiteral("KivetFormX"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w, &Forms::get<KivetFormX>());
    EXPECT_EQ(w->formName(), QStringLiteral("KivetFormX"));
    // A second name may open the same window instance.
    Ablakok::set(QStringLiteral("frmLeltar"), [] { return &Forms::get<KivetFormX>(); });
    EXPECT_EQ(Ablakok::names(), (QStringList{"KivetFormX", "frmLeltar"}));
    // A null opener removes the name instead of storing an empty entry.
    Ablakok::set(QStringLiteral("KivetFormX"), nullptr);
    EXPECT_FALSE(Ablakok::has(QStringLiteral("KivetFormX"))) << "an empty opener removes the window";
    EXPECT_EQ(Ablakok::names(), QStringList{"frmLeltar"});
}

TEST_F(AblakokTest, AStandInReplacesTheOpenerForItsLifetime)
{
    Ablakok::add<KivetFormX>(QStringLiteral("KivetFormX"));
    FormBase helyettes(QStringLiteral("KivetFormX"));
    {
        Ablakok::Replace csere(QStringLiteral("KivetFormX"), [&] { return &helyettes; });
        EXPECT_EQ(Ablakok::window(QStringLiteral("KivetFormX")), &helyettes);
    }
    EXPECT_EQ(Ablakok::window(QStringLiteral("KivetFormX")), &Forms::get<KivetFormX>());

    {
        // Here no opener existed before, so ending the Replace removes the name entirely rather
        // than restoring one.
        Ablakok::Replace csere(QStringLiteral("LiftekFormX"), [&] { return &helyettes; });
        EXPECT_EQ(Ablakok::window(QStringLiteral("LiftekFormX")), &helyettes);
    }
    EXPECT_FALSE(Ablakok::has(QStringLiteral("LiftekFormX"))) << "a name without an opener gets none back";
    EXPECT_EQ(Ablakok::names(), QStringList{"KivetFormX"});
}

TEST_F(AblakokTest, AFailedStartReachesTheCaller)
{
    Ablakok::set(QStringLiteral("frmLeltar"), []() -> FormBase* { throw std::runtime_error("nem indul"); });
    // window() lets the opener's exception pass to the caller instead of returning null.
    EXPECT_THROW(Ablakok::window(QStringLiteral("frmLeltar")), std::runtime_error);
}
