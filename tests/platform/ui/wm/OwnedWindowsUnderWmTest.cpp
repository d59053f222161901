// Windows over their owners under a real window manager (run by run-under-wm.sh), as a person
// works with them: keys and clicks come from another process while the program runs its event
// loop, and the test waits on what the X server reports (the focused window, the stacking order
// of the window manager's clients), never on a pause. The inventory line window stays above the
// inventory window when the main window is clicked; the inventory window stays above the main
// window after a window that hid the main window closes; the keyboard stays with a box after a
// menu command in a window opened again under the mouse pointer; and it comes back to the
// inventory window when the line window closes, whatever the person clicked meanwhile.
#include "AblakokRegisztralasa.h"
#include "FormBase.h"
#include "PalmorinFelhasznaloiKezikonyvForm.h"
#include "PalmorinFormX.h"
#include "Report.h"
#include "ScriptedDialogs.h"
#include "WmSupport.h"
#include "cikkszamform.h"
#include "frmChLeltar.h"
#include "frmLeltar.h"
#include "rptLeltar.h"
#include "support/Rows.h"
#include "support/Warehouse.h"

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <gtest/gtest.h>

namespace {

// A window id as xprop prints it in a list.
WId idOf(const QString& text)
{
    bool ok = false;
    const WId id = text.startsWith(QLatin1String("0x")) ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok);
    return ok ? id : 0;
}

// The window manager's clients from the bottom of the stack to its top.
QList<WId> stacking()
{
    QList<WId> out;
    for (const QString& id : wm::property(0, "_NET_CLIENT_LIST_STACKING").split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << idOf(id.trimmed());
    return out;
}

QString stackingText()
{
    QStringList ids;
    for (WId id : stacking())
        ids << QString::number(id, 16);
    return ids.join(QLatin1Char(' '));
}

// Whether the window manager stacks upper above lower (both must be its clients).
bool above(const QWidget& upper, const QWidget& lower)
{
    const QList<WId> s = stacking();
    const qsizetype u = s.indexOf(upper.winId()), l = s.indexOf(lower.winId());
    return u >= 0 && l >= 0 && u > l;
}

// A window the window manager has taken among its clients and framed.
bool managed(const QWidget& w)
{
    return wm::waitUntil([&] {
        return w.isVisible() && stacking().contains(w.winId()) && !wm::property(w.winId(), "_NET_FRAME_EXTENTS").isEmpty();
    });
}

// xdotool run from outside while this program's event loop goes on, as a keyboard or a mouse
// sends its events; whether it did what it was asked.
bool xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return wm::waitUntil([&] { return p.state() == QProcess::NotRunning; }) && p.exitCode() == 0;
}

bool pointAt(QPoint global)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

bool clickAt(QPoint global)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()), QStringLiteral("click"),
                    QStringLiteral("1")});
}

// A point of w's frame that none of the others covers.
QPoint uncovered(const QWidget& w, std::initializer_list<const QWidget*> others)
{
    const QRect f = w.frameGeometry();
    for (QPoint p : {f.bottomLeft() + QPoint(20, -20), f.bottomRight() + QPoint(-20, -20), f.topLeft() + QPoint(60, 40),
                     f.topRight() + QPoint(-60, 40), f.center()}) {
        bool free = true;
        for (const QWidget* o : others)
            free = free && !o->frameGeometry().contains(p);
        if (free)
            return p;
    }
    return {};
}

// The program's windows registered for the test and deleted after it.
struct ProgramWindows {
    ProgramWindows()
    {
        ui::Ablakok::clear();
        AblakokRegisztralasa();
    }
    ~ProgramWindows()
    {
        ui::Forms::clear();
        ui::Ablakok::clear();
    }
};

class OwnedWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        d.setModalDefault(ui::ScriptedDialogs::ModalDefault::LeaveOpen);
    }

    PalmorinFormX& start()
    {
        PalmorinFormX& main = PalmorinFormX::instance();
        main.showModeless();
        EXPECT_TRUE(managed(main)) << "the window manager did not take the main window";
        EXPECT_TRUE(wm::waitUntil([&] { return wm::focused() == main.winId(); })) << "the main window did not get the keyboard";
        return main;
    }
    static void choose(ui::FormBase& w, const char* item)
    {
        QAction* a = w.findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    }
    // The inventory window over the main window, listing today's count of one received article.
    queries::frmLeltar& inventory(PalmorinFormX& main)
    {
        support::insertRow(QStringLiteral("vixrakt.kmx"), QStringLiteral("BEVET"),
                           {{"MEGNEVEZES", QStringLiteral("Alma")}, {"MENNY_EGYS", QStringLiteral("kg")}, {"AFA", 27},
                            {"NETTO", 150}, {"MENNYISEG", 10}, {"BEDATUM", engine::Value(QDate::currentDate())}});
        choose(main, "Leltar");
        auto& leltar = queries::frmLeltar::instance();
        EXPECT_TRUE(managed(leltar)) << "the window manager did not take the inventory window";
        leltar.Command1_Click();
        return leltar;
    }

    Warehouse wh;
    ui::ScriptedDialogs d;
    ProgramWindows windows;
};

} // namespace

TEST_F(OwnedWindows, TheInventoryLineWindowStaysAboveItsOwnerWhenTheMainWindowIsClicked)
{
    PalmorinFormX& main = start();
    queries::frmLeltar& leltar = inventory(main);
    leltar.Command4_Click();
    QPointer<queries::frmChLeltar> sor = leltar.TChLeltar();
    ASSERT_TRUE(sor);
    ASSERT_TRUE(managed(*sor)) << "the window manager did not take the line window";
    sor->Text1->setText(QStringLiteral("9"));   // an unsaved count

    const QPoint spot = uncovered(main, {&leltar, sor.data()});
    ASSERT_FALSE(spot.isNull()) << "the inventory windows cover the main window";
    ASSERT_TRUE(clickAt(spot));
    ASSERT_TRUE(wm::waitUntil([&] { return wm::activeWindow() == main.winId(); })) << "the click did not activate the main window";

    EXPECT_TRUE(above(*sor, leltar)) << stackingText().toStdString();
    EXPECT_TRUE(above(*sor, main)) << stackingText().toStdString();
    EXPECT_EQ(sor->Text1->text(), "9");
}

TEST_F(OwnedWindows, TheInventoryWindowStaysAboveTheMainWindowAfterTheManualCloses)
{
    PalmorinFormX& main = start();
    queries::frmLeltar& leltar = inventory(main);
    ASSERT_TRUE(above(leltar, main)) << stackingText().toStdString();

    // The manual hides the main window while it is open; the person closes it with its button.
    bool hidden = false;
    d.onModal(QStringLiteral("PalmorinFelhasznaloiKezikonyvForm"), [&](ui::FormBase& manual) {
        hidden = managed(manual) && wm::waitUntil([&] { return !stacking().contains(main.winId()); });
        static_cast<PalmorinFelhasznaloiKezikonyvForm&>(manual).Kilepes->click();
    });
    choose(main, "FelKezik");
    ASSERT_TRUE(hidden) << "the manual did not hide the main window";
    ASSERT_TRUE(managed(main)) << "the main window did not come back";
    EXPECT_TRUE(wm::waitUntil([&] { return above(leltar, main); })) << stackingText().toStdString();

    // And it stays above when the person clicks the main window, once the window manager has let
    // the manual go.
    ASSERT_TRUE(wm::onlyClientsLeft({main.winId(), leltar.winId()}));
    const QPoint spot = uncovered(main, {&leltar});
    ASSERT_FALSE(spot.isNull()) << "the inventory window covers the main window";
    ASSERT_TRUE(clickAt(spot));
    ASSERT_TRUE(wm::waitUntil([&] { return wm::activeWindow() == main.winId(); })) << "the click did not activate the main window";
    EXPECT_TRUE(above(leltar, main)) << stackingText().toStdString();
}

TEST_F(OwnedWindows, AfterNewArticleInAWindowOpenedAgainTheTypedNumberLandsInTheArticleNumberBox)
{
    support::insertRow(QStringLiteral("betarol.mdb"), QString::fromUtf8("Cikkszám"),
                       {{QString::fromUtf8("cikkszám"), QStringLiteral("A-1")}, {QString::fromUtf8("megnevezés"), QStringLiteral("Alma")},
                        {QString::fromUtf8("mennyiségi egység"), QStringLiteral("db")}});
    PalmorinFormX& main = start();
    cikkszamform& w = cikkszamform::instance();

    // Opened, then closed with the mouse pointer over it and opened again before the window
    // manager has answered the closing, as keys typed quickly one after the other do it.
    choose(main, "KCikkt");
    ASSERT_TRUE(managed(w));
    ASSERT_TRUE(wm::waitUntil([&] { return wm::focused() == w.winId(); })) << "the article window did not get the keyboard";
    ASSERT_TRUE(pointAt(w.frameGeometry().center()));
    w.Kilepes_Click();
    ASSERT_FALSE(w.isVisible());
    main.setEnabled(true);
    choose(main, "KCikkt");
    ASSERT_TRUE(managed(w));
    ASSERT_TRUE(wm::waitUntil([&] { return wm::focused() == w.winId(); })) << "the article window did not get the keyboard again";

    // "Új cikkszám" from the keyboard, then the article number, typed as a person types.
    const int rows = w.DBGrid1.view()->model()->rowCount();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("alt+a")}));
    ASSERT_TRUE(wm::waitUntil([] { return QApplication::activePopupWidget() != nullptr; })) << "Alt+A opened no menu";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(wm::waitUntil([&] { return !QApplication::activePopupWidget() && w.DBGrid1.view()->model()->rowCount() == rows + 1; }))
        << "Enter did not add an article";
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("X-99")}));
    EXPECT_TRUE(wm::waitUntil([&] { return w.Text1.text() == QLatin1String("X-99"); }))
        << "the article number box holds \"" << w.Text1.text().toStdString() << "\"; the keyboard is with "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
}

TEST_F(OwnedWindows, AWindowClosedAndOpenedAgainBeforeTheWindowManagerTookNoteComesOnTheScreen)
{
    const pid_t wmPid = qEnvironmentVariableIntValue("WINDOW_MANAGER_PID");
    ASSERT_GT(wmPid, 0) << "run-under-wm.sh names the window manager's process";
    PalmorinFormX& main = start();
    cikkszamform& w = cikkszamform::instance();
    choose(main, "KCikkt");
    ASSERT_TRUE(managed(w));

    // The window manager held still for a moment as the window closes, as a busy machine holds
    // it: the window is opened again before it has taken note of the closing.
    ::kill(wmPid, SIGSTOP);
    std::thread resume([wmPid] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ::kill(wmPid, SIGCONT);
    });
    w.Kilepes_Click();
    ASSERT_FALSE(w.isVisible());
    main.setEnabled(true);
    choose(main, "KCikkt");
    resume.join();
    EXPECT_TRUE(managed(w)) << "the article window is not on the screen";
}

TEST_F(OwnedWindows, TheInventoryWindowHasTheKeyboardAgainWhenTheLineWindowClosesAfterTheMainWindowWasClicked)
{
    PalmorinFormX& main = start();
    queries::frmLeltar& leltar = inventory(main);
    const struct {
        const char* closing;
        ui::Answer answer;
    } cases[] = {{"Vissza", ui::Answer::No}, {"Escape", ui::Answer::Yes}, {"Vissza", ui::Answer::Yes}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.closing) + (c.answer == ui::Answer::Yes ? " Igen" : " Nem"));
        ASSERT_TRUE(wm::hasKeyboard(leltar));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("F4")}));
        ASSERT_TRUE(wm::waitUntil([&] { return leltar.TChLeltar() && leltar.TChLeltar()->isVisible(); })) << "F4 opened no line window";
        QPointer<queries::frmChLeltar> sor = leltar.TChLeltar();
        ASSERT_TRUE(managed(*sor));

        // The person looks at the main window, then closes the line window.
        const QPoint spot = uncovered(main, {&leltar, sor.data()});
        ASSERT_FALSE(spot.isNull()) << "the inventory windows cover the main window";
        ASSERT_TRUE(clickAt(spot));
        ASSERT_TRUE(wm::waitUntil([&] { return wm::activeWindow() == main.winId(); })) << "the click did not activate the main window";
        d.answer(c.answer, QString::fromUtf8("Kivánja menteni a megváltozott adatokat?"));
        if (QLatin1String(c.closing) == QLatin1String("Vissza")) {
            ASSERT_TRUE(clickAt(sor->Command4->mapToGlobal(sor->Command4->rect().center())));
        } else {
            ASSERT_TRUE(clickAt(sor->mapToGlobal(sor->Label3->geometry().center())));
            ASSERT_TRUE(wm::hasKeyboard(*sor));
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        }
        ASSERT_TRUE(wm::waitUntil([&] { return !sor; })) << "the line window did not close";
        EXPECT_TRUE(wm::hasKeyboard(leltar)) << "the keyboard did not come back to the inventory window";
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("F4")}));
        EXPECT_TRUE(wm::waitUntil([&] { return leltar.TChLeltar() && leltar.TChLeltar()->isVisible(); })) << "F4 did nothing";
        if (leltar.TChLeltar()) {
            d.answer(ui::Answer::No);
            leltar.TChLeltar()->close();
        }
    }
}

TEST_F(OwnedWindows, TheInventoryWindowHasTheKeyboardAgainWhenThePreviewClosesAfterTheMainWindowWasClicked)
{
    PalmorinFormX& main = start();
    queries::frmLeltar& leltar = inventory(main);
    ASSERT_TRUE(wm::waitUntil([&] { return leltar.Data1.isOpen() && leltar.Data1.recordset()->recordCount() == 1; }));
    // The preview closed by its own key and by the window manager's.
    for (const char* closing : {"Escape", "alt+F4"}) {
        SCOPED_TRACE(closing);
        ASSERT_TRUE(wm::hasKeyboard(leltar));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("F3")}));
        ASSERT_TRUE(wm::waitUntil([&] { return leltar.TrptLeltar() && leltar.TrptLeltar()->Ablak().isVisible(); }))
            << "F3 showed no preview";
        QWidget& preview = *leltar.TrptLeltar()->Ablak().dialog();
        ASSERT_TRUE(managed(preview));
        ASSERT_TRUE(wm::hasKeyboard(preview)) << "the preview did not get the keyboard";

        // The person looks at the main window, comes back to the preview and closes it: the
        // window manager would give the keyboard to the window clicked last.
        const QPoint spot = uncovered(main, {&leltar, &preview});
        ASSERT_FALSE(spot.isNull()) << "the inventory window and the preview cover the main window";
        ASSERT_TRUE(clickAt(spot));
        ASSERT_TRUE(wm::waitUntil([&] { return wm::activeWindow() == main.winId(); })) << "the click did not activate the main window";
        ASSERT_TRUE(clickAt(preview.mapToGlobal(preview.rect().center())));
        ASSERT_TRUE(wm::hasKeyboard(preview)) << "the click did not give the preview the keyboard";
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QString::fromLatin1(closing)}));
        ASSERT_TRUE(wm::unmapped(preview)) << "the preview did not close";
        EXPECT_TRUE(wm::hasKeyboard(leltar)) << "the keyboard did not come back to the inventory window";
    }
}
