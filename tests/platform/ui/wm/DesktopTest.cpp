// The program on a desktop with a real window manager, as a user works in it: menu letters that
// several items share, the exit question's "Mégse", windows larger than the screen, a reopened
// window's place, the modeless inventory window over the main window, and keys typed on while a
// busy program still closes a menu.
#include "AblakokRegisztralasa.h"
#include "Database.h"
#include "FormBase.h"
#include "PalmorinFormX.h"
#include "ScriptedDialogs.h"
#include "WmSupport.h"
#include "frmChLeltar.h"
#include "frmLeltar.h"
#include "support/Rows.h"
#include "support/Warehouse.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProcess>
#include <QScrollArea>
#include <gtest/gtest.h>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <stdexcept>

namespace {

// Keys typed from outside while the open menu is still handling a key, as on a busy machine where
// the person types on before the program has answered that key: the program stands still in the
// key's handling until the X server has sent the keys on, to the menu, which holds the keyboard.
// The keys after are typed once the typing of that key is over, as a keyboard sends them: a key is
// let go before it is pressed again (the X server drops a second press of a key it still holds
// down, the virtual screen repeating no key).
class TypedWhileTheMenuHandles : public QObject {
public:
    TypedWhileTheMenuHandles(Qt::Key key, const QString& xdotoolArgs)
        : key_(key)
        , args_(xdotoolArgs.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    {
        qApp->installEventFilter(this);
    }
    // Types the key (xdotool's words) that the keys after follow; whether the typing ended in time.
    bool type(const QString& xdotoolArgs)
    {
        closing_.start(QStringLiteral("xdotool"), xdotoolArgs.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        return wm::waitUntil([&] { return closing_.state() == QProcess::NotRunning; });
    }
    bool typed() const { return typed_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (seen_ || e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != key_ || !QApplication::activePopupWidget()
            || o != QApplication::activePopupWidget())
            return false;
        seen_ = true;
        // xdotool ends once the X server has taken its keys; the event loop does not run meanwhile.
        if (!closing_.waitForFinished(wm::patienceMs) && closing_.state() != QProcess::NotRunning)
            return false;
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), args_);
        typed_ = xdotool.waitForFinished(wm::patienceMs);
        return false;
    }

private:
    Qt::Key key_;
    QStringList args_;
    QProcess closing_;
    bool seen_ = false;
    bool typed_ = false;
};

// Whether the program has taken a key of that kind yet: keys reach it in the order typed, so once
// it has taken the last, it has taken those before.
class KeyTaken : public QObject {
public:
    KeyTaken(Qt::Key key, QEvent::Type type)
        : key_(key)
        , type_(type)
    {
        qApp->installEventFilter(this);
    }
    bool taken() const { return taken_; }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == type_ && static_cast<QKeyEvent*>(e)->key() == key_)
            taken_ = true;
        return false;
    }

private:
    Qt::Key key_;
    QEvent::Type type_;
    bool taken_ = false;
};

class OnTheDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::Ablakok::clear();
        AblakokRegisztralasa();
        d.setModalDefault(ui::ScriptedDialogs::ModalDefault::LeaveOpen);
        d.onEndProgram = [this](int) { ++ends; };
    }
    void TearDown() override
    {
        ui::Forms::clear();
        ui::Ablakok::clear();
    }

    PalmorinFormX& start()
    {
        return wm::shownWithTheKeyboard(PalmorinFormX::instance());
    }
    static void choose(ui::FormBase& w, const char* item)
    {
        QAction* a = w.findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    }
    // The registered window by that name; a name the program does not register fails the test
    // (gtest reports the exception) rather than ending the whole program.
    static ui::FormBase& window(const char* name)
    {
        ui::FormBase* w = ui::Ablakok::window(QString::fromLatin1(name));
        if (!w)
            throw std::runtime_error(std::string(name) + " is not registered");
        return *w;
    }
    // A point near a corner of the window's frame that none of the other windows covers, with
    // nothing of the window under it that a click would run; null when they cover all four.
    static QPoint freeSpot(const QWidget& w, std::initializer_list<const QWidget*> others)
    {
        const QRect f = wm::frameOf(w);
        for (QPoint p : {f.bottomLeft() + QPoint(20, -20), f.bottomRight() + QPoint(-20, -20), f.topLeft() + QPoint(40, 60),
                         f.topRight() + QPoint(-40, 60)})
            if (std::none_of(others.begin(), others.end(), [&](const QWidget* o) { return o && wm::frameOf(*o).contains(p); })
                && !qobject_cast<QAbstractButton*>(QApplication::widgetAt(p)) && !qobject_cast<QMenuBar*>(QApplication::widgetAt(p)))
                return p;
        return {};
    }
    static QString highlighted(ui::FormBase& w)
    {
        QAction* a = w.menuBar()->activeAction();
        return a ? a->text() : QString();
    }
    // Waits until the window's menu bar highlights item ("" for none, the menu bar left); whether
    // it came to that.
    static bool cameTo(ui::FormBase& w, const QString& item)
    {
        return wm::waitUntil([&] { return highlighted(w) == item && (!item.isEmpty() || !QApplication::activePopupWidget()); });
    }
    // Types keys and waits until the menu bar highlights item. What the keys do is known once it
    // has.
    static bool typedTo(ui::FormBase& w, const char* keys, const QString& item)
    {
        wm::keys(QString::fromLatin1(keys));
        return cameTo(w, item);
    }

    Warehouse wh;
    ui::ScriptedDialogs d;
    int ends = 0;
};

} // namespace

TEST_F(OnTheDesktop, ASharedMenuLetterOnlyMovesBetweenItsItemsAndEnterRunsTheHighlightedOne)
{
    PalmorinFormX& main = start();

    ASSERT_TRUE(typedTo(main, "alt+k", "&Kalkulátor")) << highlighted(main).toStdString();
    EXPECT_NE(QApplication::activePopupWidget(), nullptr) << "the menu opens";
    EXPECT_TRUE(typedTo(main, "alt+k", "&Kilépés")) << "the second Alt+K stayed on " << highlighted(main).toStdString();
    wm::screenshot("menu-kilepes");
    EXPECT_EQ(ends, 0) << "the second Alt+K ended the program";
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(typedTo(main, "alt+k", "&Kalkulátor")) << "the letter goes round";

    // Closed and pressed again later: the first item again, not the next in turn.
    ASSERT_TRUE(typedTo(main, "Escape Escape", ""));
    EXPECT_TRUE(typedTo(main, "alt+r", "&Raktárkezelés")) << highlighted(main).toStdString();
    EXPECT_TRUE(typedTo(main, "alt+r", "&Regisztráció")) << "the second Alt+R stayed on " << highlighted(main).toStdString();
    EXPECT_FALSE(d.modalShows().contains("UzemeltetokForm")) << "the second Alt+R opened \"Felhasználó adatai\"";
    EXPECT_TRUE(main.isVisible());
    ASSERT_TRUE(typedTo(main, "Escape Escape", ""));
    EXPECT_TRUE(typedTo(main, "alt+k", "&Kalkulátor")) << highlighted(main).toStdString();
    EXPECT_EQ(ends, 0);

    // Enter runs the highlighted command.
    EXPECT_TRUE(typedTo(main, "alt+k", "&Kilépés")) << highlighted(main).toStdString();
    wm::keys("Return");
    EXPECT_TRUE(wm::waitUntil([&] { return ends == 1; })) << "Enter did not run \"Kilépés\"";
}

TEST_F(OnTheDesktop, EnterRunsAMenuBarCommandReachedWithTheArrowKeys)
{
    // From a menu opened by a shared letter and by a letter of its own, to the command beside it,
    // and back and forth as a person looks around; the command ends with the main window
    // unloaded, and each case starts it again.
    const struct {
        const char *letters, *menu, *arrows;
    } cases[] = {
        {"alt+s", "&Segédlet", "Right Right Left Right"},
        {"alt+r alt+r", "&Regisztráció", "Right Left Right"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letters);
        PalmorinFormX& main = start();
        const int before = ends;
        ASSERT_TRUE(typedTo(main, c.letters, QString::fromUtf8(c.menu))) << highlighted(main).toStdString();
        ASSERT_TRUE(typedTo(main, c.arrows, "&Kilépés")) << highlighted(main).toStdString();
        EXPECT_EQ(ends, before) << "reaching the command ran it";
        wm::keys("Return");
        EXPECT_TRUE(wm::waitUntil([&] { return ends == before + 1; })) << "Enter did not run \"Kilépés\"";
    }
}

TEST_F(OnTheDesktop, AMenuItemChosenByASharedLetterLeavesTheFocusWhereItWas)
{
    PalmorinFormX& main = start();
    QWidget* before = main.focusWidget();
    ASSERT_TRUE(typedTo(main, "alt+k", "&Kalkulátor")) << highlighted(main).toStdString();
    wm::keys("Return");   // "Valutaváltó"
    ui::FormBase& valto = window("ValutavaltoFormX");
    ASSERT_TRUE(wm::hasKeyboard(valto)) << "the converter did not open";
    valto.unload();
    ASSERT_TRUE(wm::hasKeyboard(main));
    EXPECT_EQ(main.focusWidget(), before) << (main.focusWidget() ? main.focusWidget()->metaObject()->className() : "none");
    EXPECT_EQ(highlighted(main), QString());
}

TEST_F(OnTheDesktop, TheIssueWindowsSecondLetterTDoesNotAskToDelete)
{
    support::insertRow(QStringLiteral("kitarol.mdb"), QStringLiteral("Címzett"), {{"CimNev", QString::fromUtf8("Vevő Kft.")}});
    support::insertRow(QStringLiteral("vixrakt.kmx"), QStringLiteral("KIVET"),
                       {{"MEGNEVEZES", QStringLiteral("Alma")}, {"MENNYISEG", 1}, {"KIDATUM", engine::Value(QDate::currentDate())}});
    start();
    ui::FormBase& kivet = window("KivetFormX");
    kivet.showModal();
    ASSERT_TRUE(wm::framed(kivet)) << d.messageTexts().join('|').toStdString();
    ASSERT_TRUE(wm::hasKeyboard(kivet));
    EXPECT_TRUE(typedTo(kivet, "alt+t", "&Törzsek")) << highlighted(kivet).toStdString();
    EXPECT_TRUE(typedTo(kivet, "alt+t", "&Tétel törlése")) << highlighted(kivet).toStdString();
    wm::screenshot("kivet-tetel-torlese");
    EXPECT_TRUE(typedTo(kivet, "Escape", ""));
    EXPECT_FALSE(d.messageTexts().contains(QString::fromUtf8("Törölhető ez a kivét?"))) << "the second Alt+T asked to delete";
    EXPECT_TRUE(kivet.isVisible());
}

TEST_F(OnTheDesktop, MegseInTheExitQuestionKeepsTheProgramAndTheTypedCount)
{
    support::insertRow(QStringLiteral("vixrakt.kmx"), QStringLiteral("BEVET"),
                       {{"MEGNEVEZES", QStringLiteral("Alma")}, {"MENNY_EGYS", QStringLiteral("kg")}, {"AFA", 27},
                        {"NETTO", 150}, {"MENNYISEG", 10}, {"BEDATUM", engine::Value(QDate::currentDate())}});
    PalmorinFormX& main = start();
    choose(main, "Leltar");
    auto& leltar = static_cast<queries::frmLeltar&>(window("frmLeltar"));
    ASSERT_TRUE(leltar.isVisible());
    leltar.Command1_Click();
    leltar.Command4_Click();
    QPointer<queries::frmChLeltar> sor = leltar.TChLeltar();
    ASSERT_TRUE(sor);
    sor->Text1->setText(QStringLiteral("9"));

    // The menu's "Kilépés", then the frame's close (Alt+F4 as the window manager sends it).
    d.answer(ui::Answer::Cancel, QString::fromUtf8("Kivánja menteni a megváltozott adatokat?"));
    choose(main, "Kilepes");
    d.answer(ui::Answer::Cancel, QString::fromUtf8("Kivánja menteni a megváltozott adatokat?"));
    // A click on the main window, where the person sees it, to give it the keyboard.
    const QPoint spot = freeSpot(main, {&leltar, sor.data()});
    ASSERT_FALSE(spot.isNull()) << "the main window is covered";
    wm::click(spot);
    ASSERT_TRUE(wm::hasKeyboard(main));
    wm::keys("alt+F4");

    EXPECT_TRUE(wm::waitUntil([&] { return d.scriptUsedUp(); })) << "both closings asked";
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(leltar.isVisible());
    ASSERT_TRUE(sor);
    EXPECT_TRUE(sor->isVisible());
    EXPECT_EQ(sor->Text1->text(), "9");

    // And the program still ends when the question is answered.
    d.answer(ui::Answer::No, QString::fromUtf8("Kivánja menteni a megváltozott adatokat?"));
    choose(main, "Kilepes");
    EXPECT_EQ(ends, 1);
}

TEST_F(OnTheDesktop, TheReceiptWindowLiesWhollyOnTheScreen)
{
    PalmorinFormX& main = start();
    choose(main, "VixBe");
    ui::FormBase& bevet = window("UjVixFormX");
    ASSERT_TRUE(wm::framed(bevet));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = wm::frameOf(bevet);
    EXPECT_TRUE(screen.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "×"
                                        << frame.height() << " on " << wm::screenName().toStdString();
    // The designed layout stays whole; what the screen cannot hold is reached by scrolling.
    const QSize design = bevet.client()->size();
    if (design.width() > screen.width() || design.height() > screen.height()) {
        auto* scroll = bevet.findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(scroll->widget(), bevet.client());
    }
    wm::screenshot(QStringLiteral("ujvix-") + wm::screenName());
}

TEST_F(OnTheDesktop, AReopenedWindowOpensWhereItOpenedTheFirstTime)
{
    PalmorinFormX& main = start();
    choose(main, "VixValValt");
    ui::FormBase& valto = window("ValutavaltoFormX");
    ASSERT_TRUE(wm::framed(valto));
    const QRect first = wm::frameOf(valto);
    valto.unload();
    main.setEnabled(true);
    choose(main, "VixValValt");
    ASSERT_TRUE(wm::framed(valto));
    EXPECT_EQ(wm::frameOf(valto), first);
    wm::screenshot("valutavalto");
}

TEST_F(OnTheDesktop, TheInventoryWindowStaysAboveTheMainWindow)
{
    PalmorinFormX& main = start();
    choose(main, "Leltar");
    ui::FormBase& leltar = window("frmLeltar");
    ASSERT_TRUE(wm::framed(leltar));
    EXPECT_TRUE(wm::property(leltar.winId(), "WM_TRANSIENT_FOR").contains(QString::number(main.winId(), 16)))
        << wm::property(leltar.winId(), "WM_TRANSIENT_FOR").toStdString();

    // A click on a part of the main window that the inventory window does not cover.
    const QPoint spot = freeSpot(main, {&leltar});
    ASSERT_FALSE(spot.isNull()) << "the inventory window covers the main window";
    wm::click(spot);
    // The window manager's answer to the click: the main window is the active one.
    ASSERT_TRUE(wm::waitUntil([&] { return wm::activeWindow() == main.winId(); })) << "the click did not reach the main window";
    const QStringList stacking = wm::property(0, "_NET_CLIENT_LIST_STACKING").split(QLatin1Char(','));
    const auto at = [&](WId id) {
        for (int i = 0; i < stacking.size(); ++i)
            if (stacking[i].trimmed().toULongLong(nullptr, 16) == id)
                return i;
        return -1;
    };
    EXPECT_GT(at(leltar.winId()), at(main.winId())) << stacking.join(' ').toStdString();
    wm::screenshot("leltar-a-foablak-felett");
}

TEST_F(OnTheDesktop, ALetterTypedWithAltStillHeldMovesOnAsWhenAltIsPressedAgain)
{
    // The letter after the first reaches the menu the first opened, Alt never let go.
    PalmorinFormX& main = start();
    const struct {
        const char *letters, *item;
    } cases[] = {
        {"r r", "&Regisztráció"},
        {"r r r", "&Raktárkezelés"},
        {"k k", "&Kilépés"},
        {"k k k", "&Kalkulátor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letters);
        // The letters' menus come and go: what the last letter did shows once Alt is let go.
        KeyTaken altUp(Qt::Key_Alt, QEvent::KeyRelease);
        wm::keysHolding(QStringLiteral("alt"), QString::fromLatin1(c.letters));
        ASSERT_TRUE(wm::waitUntil([&] { return altUp.taken(); })) << "Alt never came up";
        EXPECT_TRUE(wm::waitUntil([&] { return highlighted(main) == QString::fromUtf8(c.item); }))
            << highlighted(main).toStdString();
        ASSERT_TRUE(typedTo(main, "Escape Escape", ""));
    }
    EXPECT_EQ(ends, 0) << "a letter ran \"Kilépés\"";
    EXPECT_FALSE(d.modalShows().contains("UzemeltetokForm"));
}

TEST_F(OnTheDesktop, KeysTypedWhileTheProgramStillClosesAMenuReachTheMenuBar)
{
    // The key that closes the open menu, and what the person types before the program has
    // answered it: the next press of the shared letter, and Esc again.
    PalmorinFormX& main = start();
    const struct {
        const char* closing;
        Qt::Key key;
        const char *typedMeanwhile, *item;
    } cases[] = {
        {"keydown alt", Qt::Key_Alt, "key r keyup alt", "&Regisztráció"},
        {"key Escape", Qt::Key_Escape, "key Escape", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closing);
        ASSERT_TRUE(typedTo(main, "alt+r", "&Raktárkezelés")) << highlighted(main).toStdString();
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        TypedWhileTheMenuHandles meanwhile(c.key, QString::fromLatin1(c.typedMeanwhile));
        ASSERT_TRUE(meanwhile.type(QString::fromLatin1(c.closing))) << "xdotool did not end";
        EXPECT_TRUE(cameTo(main, QString::fromUtf8(c.item))) << "the menu bar stayed on " << highlighted(main).toStdString();
        EXPECT_TRUE(meanwhile.typed()) << "the key did not reach the open menu, or the keys after it were not typed";
        if (!highlighted(main).isEmpty()) {
            ASSERT_TRUE(typedTo(main, "Escape Escape", ""));
        }
    }
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(d.modalShows().contains("UzemeltetokForm"));
}
