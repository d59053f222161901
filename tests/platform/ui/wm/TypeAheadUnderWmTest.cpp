// Keys typed at once after the command that opens a window, as a practised clerk types them under
// a real window manager (run by run-under-wm.sh): the command and the next keys go in one xdotool
// call, 30 ms apart, while the program runs its event loop, and reach the opened window's focused
// control before the window manager has given it the keyboard. Each case opens its window for the
// first time after the start, then once more; a modal window runs its own event loop inside the
// command, as in the program, and its owner is disabled meanwhile where the program disables it.
// A letter typed at once after a command that asks a question answers the message box.
#include "AblakokRegisztralasa.h"
#include "Database.h"
#include "Controls.h"
#include "Format.h"
#include "FormBase.h"
#include "PalmorinFelhasznaloiKezikonyvForm.h"
#include "PalmorinFormX.h"
#include "UzemeltetokForm.h"
#include "Dialogs.h"
#include "ScriptedDialogs.h"
#include "ProgramWindows.h"
#include "WmSupport.h"
#include "cikkszamform.h"
#include "frmChLeltar.h"
#include "frmLeltar.h"
#include "support/Rows.h"
#include "support/Warehouse.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>


namespace {

// One xdotool call at a time, as a person types: the keys come one by one while the event loop
// runs; typeInOneGo returns once the X server has sent the last of them.
QProcess* s_typing = nullptr;

void typeInOneGo(const QStringList& args)
{
    QProcess p;
    s_typing = &p;
    p.start(QStringLiteral("xdotool"), args);
    const bool ended = wm::waitUntil([&] { return p.state() == QProcess::NotRunning; });
    s_typing = nullptr;
    ASSERT_TRUE(ended) << "xdotool did not end";
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// What the box holds once the text is typed into it where its cursor stands.
QString withTyped(const QLineEdit& box, const QString& typed)
{
    QString text = box.text();
    int at = box.cursorPosition();
    if (box.hasSelectedText()) {
        at = box.selectionStart();
        text.remove(at, box.selectedText().size());
    }
    return text.insert(at, typed);
}

// Waits until the box holds what was typed after what it held before, or the typing is over and
// the window has the keyboard (the keys sent before are taken by then); whether the window got
// the keyboard.
bool typedInto(const QWidget& window, const std::function<QString()>& text, const QString& before, const QString& typed)
{
    wm::waitUntil([&] {
        return text().size() >= before.size() + typed.size()
            || ((!s_typing || s_typing->state() == QProcess::NotRunning) && wm::focused() == window.winId());
    });
    return wm::hasKeyboard(window);
}

// xdotool's words for a command's keys followed by letters typed 30 ms apart.
QStringList keysThenTyped(const QString& command, const QString& typed)
{
    QStringList keys = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QChar c : typed)
        keys << QString(c);
    return QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")} + keys;
}

// The window a command button opens: it takes a while to load, as a window over a large
// warehouse does, and has the keyboard in its box.
class SlowWindow : public ui::FormBase {
public:
    SlowWindow()
        : FormBase(QStringLiteral("SlowWindow"))
    {
        setWindowTitle(QStringLiteral("Lassan nyíló ablak"));
        setClientSizeTwips(6000, 2000);
        ui::place(Box, 120, 120, 3000, 285);
    }
    ui::TextBox* Box = new ui::TextBox(this);

protected:
    void Form_Load() override { QThread::msleep(300); }
    void Form_Activate() override { Box->setFocus(); }
};

// A window with a box, the command button that opens SlowWindow over it, disabled meanwhile, and
// one that asks a question.
class WindowWithAButton : public ui::FormBase {
public:
    WindowWithAButton()
        : FormBase(QStringLiteral("WindowWithAButton"))
    {
        setWindowTitle(QStringLiteral("Gombos ablak"));
        setClientSizeTwips(7000, 3000);
        ui::place(Box, 120, 120, 3000, 285);
        ui::place(Button, 120, 600, 2000, 400);
        ui::place(Ask, 2400, 600, 2000, 400);
        connect(Button, &QPushButton::clicked, this,
                [this] { ui::Forms::get<SlowWindow>().showModal(this, ui::OwnerDuring::Disabled); });
        connect(Ask, &QPushButton::clicked, this, [this] {
            answer = ui::dialogs().message(QStringLiteral("Menti a változást?"), {}, ui::Icon::Question, ui::Buttons::YesNo);
            answered = true;
        });
    }
    ui::TextBox* Box = new ui::TextBox(this);
    QPushButton* Button = new QPushButton(QStringLiteral("&Megnyitás"), client());
    QPushButton* Ask = new QPushButton(QStringLiteral("&Kérdés"), client());
    ui::Answer answer = ui::Answer::OK;
    bool answered = false;
};

class TypedAhead : public ProgramWindows {
protected:
    void SetUp() override
    {
        ProgramWindows::SetUp();
        if (IsSkipped())
            return;
        d.setModalDefault(ui::ScriptedDialogs::ModalDefault::LeaveOpen);
        d.onUnexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    }

    // The main window over a warehouse of a hundred thousand articles, where the article window
    // takes as long to open as at a customer's.
    PalmorinFormX& start()
    {
        auto db = engine::Database::open(QStringLiteral("betarol.mdb"));
        db->transaction([&] {
            for (int i = 1; i <= 100000; ++i)
                db->execute(QString::fromUtf8("insert into Cikkszám (cikkszám, megnevezés, [mennyiségi egység]) values (?, ?, 'db')"),
                            {engine::Value(QStringLiteral("A-%1").arg(i, 6, 10, QLatin1Char('0'))),
                             engine::Value(QStringLiteral("Cikk %1").arg(i))});
        });
        return wm::shownWithTheKeyboard(PalmorinFormX::instance());
    }

    // Opens the article window twice by the command, each time typing letters at once after it,
    // and tells what its article number box held once the window had the keyboard. The window
    // runs its modal loop inside the command, as in the program; the box is put back unchanged.
    void articleWindowTwice(const std::function<QStringList(const QString& typed)>& command)
    {
        const QString typings[] = {QStringLiteral("vs"), QStringLiteral("kx")};
        for (const QString& typed : typings) {
            SCOPED_TRACE(typed.toStdString());
            // The article window closed before is let go by the window manager before the click.
            ASSERT_TRUE(wm::onlyClientsLeft({PalmorinFormX::instance().winId()}));
            QString before, expected, got;
            bool opened = false, hadKeyboard = false;
            d.onModal(QStringLiteral("cikkszamform"), [&](ui::FormBase& f) {
                auto& w = static_cast<cikkszamform&>(f);
                opened = true;
                before = w.Text1.text();
                expected = withTyped(w.Text1, typed);
                hadKeyboard = typedInto(w, [&] { return w.Text1.text(); }, before, typed);
                got = w.Text1.text();
                w.Text1.setText(before);
                w.Text1.setDataChanged(false);
                w.unload();
            });
            typeInOneGo(command(typed));
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(opened) << "the command opened no article window";
            EXPECT_TRUE(hadKeyboard) << "the article window never got the keyboard";
            EXPECT_EQ(got.toStdString(), expected.toStdString()) << "the article number box";
            ASSERT_TRUE(wm::hasKeyboard(PalmorinFormX::instance())) << "the keyboard did not come back to the main window";
        }
    }

    Warehouse wh;
    ui::ScriptedDialogs d;
};

} // namespace

TEST_F(TypedAhead, AnArticleNumberTypedAfterAltTEnterReachesTheArticleWindow)
{
    start();
    ASSERT_FALSE(HasFailure());
    articleWindowTwice([](const QString& typed) { return keysThenTyped(QStringLiteral("alt+t Return"), typed); });
}

TEST_F(TypedAhead, KeysTypedAfterAClickOnTheToolbarReachTheArticleWindow)
{
    PalmorinFormX& main = start();
    ASSERT_FALSE(HasFailure());
    auto* button = main.findChild<QToolButton*>(QStringLiteral("Command1"));   // "Cikktörzs"
    ASSERT_NE(button, nullptr);
    const QPoint at = button->mapToGlobal(button->rect().center());
    articleWindowTwice([at](const QString& typed) {
        return QStringList{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                           QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.03")}
               + keysThenTyped({}, typed);
    });
}

TEST_F(TypedAhead, ACountTypedAfterF4ReachesTheLineWindow)
{
    support::insertRow(QStringLiteral("vixrakt.kmx"), QStringLiteral("BEVET"),
                       {{"MEGNEVEZES", QStringLiteral("Alma")}, {"MENNY_EGYS", QStringLiteral("kg")}, {"AFA", 27},
                        {"NETTO", 100.0}, {"MENNYISEG", 5.0}, {"BEDATUM", engine::Value(QDate::currentDate())}});
    queries::frmLeltar& w = queries::frmLeltar::instance();
    w.showModeless();
    ASSERT_TRUE(wm::hasKeyboard(w));
    w.Command1_Click();   // the day's list
    ASSERT_TRUE(wm::waitUntil([&] { return w.Data1.isOpen() && w.Data1.recordset()->recordCount() == 1; }));
    for (const QString& count : {QStringLiteral("98"), QStringLiteral("76")}) {
        SCOPED_TRACE(count.toStdString());
        ASSERT_TRUE(wm::hasKeyboard(w));
        typeInOneGo(keysThenTyped(QStringLiteral("F4"), count));
        ASSERT_TRUE(wm::waitUntil([&] { return w.TChLeltar() && w.TChLeltar()->isVisible(); })) << "F4 opened no line window";
        QPointer<queries::frmChLeltar> sor = w.TChLeltar();
        EXPECT_TRUE(wm::hasKeyboard(*sor)) << "the line window never got the keyboard";
        EXPECT_EQ(sor->Text1->text().toStdString(), count.toStdString()) << "the count box";
        EXPECT_EQ(w.Text1->text().toStdString(), "") << "the inventory window's filter box";
        d.answer(ui::Answer::No, QString::fromUtf8("Kivánja menteni a megváltozott adatokat?"));
        sor->Command4_Click();
        ASSERT_TRUE(wm::waitUntil([&] { return !sor; })) << "the line window did not close";
    }
    w.unload();
}

TEST_F(TypedAhead, KeysTypedAfterACommandButtonReachTheSlowWindowItOpens)
{
    WindowWithAButton& w = ui::Forms::get<WindowWithAButton>();
    w.showModeless();
    ASSERT_TRUE(wm::hasKeyboard(w));
    // The button's Alt letter, then Space and Enter on the focused button.
    const struct {
        const char* command;
        const char* typed;
    } openings[] = {{"alt+m", "vs"}, {"space", "kx"}, {"Return", "qw"}};
    for (const auto& o : openings) {
        SCOPED_TRACE(o.command);
        w.Button->setFocus();
        QString got;
        bool hadKeyboard = false;
        d.onModal(QStringLiteral("SlowWindow"), [&](ui::FormBase& f) {
            auto& slow = static_cast<SlowWindow&>(f);
            hadKeyboard = typedInto(slow, [&] { return slow.Box->text(); }, {}, QString::fromLatin1(o.typed));
            got = slow.Box->text();
            slow.Box->clear();
            slow.unload();
        });
        typeInOneGo(keysThenTyped(QString::fromLatin1(o.command), QString::fromLatin1(o.typed)));
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(hadKeyboard) << "the window opened never got the keyboard";
        EXPECT_EQ(got.toStdString(), o.typed) << "the opened window's box";
        EXPECT_EQ(w.Box->text().toStdString(), "") << "the button's window's box";
        ASSERT_TRUE(wm::hasKeyboard(w)) << "the keyboard did not come back";
    }
}

TEST_F(TypedAhead, ALetterTypedAtOnceAfterACommandThatAsksAnswersTheBox)
{
    ui::QtDialogs real;
    ui::setDialogs(&real);
    WindowWithAButton& w = ui::Forms::get<WindowWithAButton>();
    w.showModeless();
    ASSERT_TRUE(wm::hasKeyboard(w));
    // A box whose letter was lost is answered "Igen" once the typing is over, the box has the
    // keyboard and no button of it is going down, so that the test goes on.
    bool lost = false;
    QTimer rescue;
    QObject::connect(&rescue, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || (s_typing && s_typing->state() != QProcess::NotRunning) || wm::focused() != box->winId())
            return;
        const auto buttons = box->buttons();
        if (std::any_of(buttons.begin(), buttons.end(), [](QAbstractButton* b) { return b->isDown(); }))
            return;
        lost = true;
        box->button(QMessageBox::Yes)->click();
    });
    rescue.start(100);
    typeInOneGo(keysThenTyped(QStringLiteral("alt+k"), QStringLiteral("n")));
    EXPECT_TRUE(wm::waitUntil([&] { return w.answered; })) << "the question was never answered";
    rescue.stop();
    EXPECT_FALSE(lost) << "the letter did not reach the box";
    EXPECT_EQ(w.answer, ui::Answer::No);
    EXPECT_EQ(w.Box->text().toStdString(), "") << "the letter went to the window beneath";
    ui::setDialogs(&d);
}

namespace {

// The windows of the program shown meanwhile, by name, and the menus that came up.
class Shows : public QObject {
public:
    QStringList windows;
    QList<QPointer<QMenu>> menus;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show) {
            if (auto* f = qobject_cast<ui::FormBase*>(o))
                windows << f->formName();
            else if (auto* m = qobject_cast<QMenu*>(o))
                menus << m;
        }
        return false;
    }
};

// The program as a person starts it and opens its windows from the main window's menu by keys,
// with its real message boxes and modal loops. While the keys are typed, and inside the modal
// loops of the windows they open, a watch looks every 20 ms at what they have done; once it has
// seen what was expected, or when the patience is up, it closes what they opened so that the
// loops end.
class TypedAheadInTheProgram : public ProgramWindows {
protected:
    void SetUp() override
    {
        ProgramWindows::SetUp();
        if (!IsSkipped())
            qApp->installEventFilter(&shows);
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&shows);
        ProgramWindows::TearDown();
    }

    PalmorinFormX& start()
    {
        return wm::shownWithTheKeyboard(PalmorinFormX::instance());
    }

    // An issue line of today and a customer, so that the issue list opens on its lines and says so.
    static void anIssueOfToday()
    {
        support::insertRow(QStringLiteral("vixrakt.kmx"), QStringLiteral("KIVET"),
                           {{"MEGNEVEZES", QStringLiteral("Alma")}, {"MENNYISEG", 1}, {"KIDATUM", engine::Value(QDate::currentDate())}});
        support::insertRow(QStringLiteral("kitarol.mdb"), QString::fromUtf8("Címzett"), {{"CimNev", QString::fromUtf8("Vevő Kft.")}});
    }

    // Whether the window has the keyboard as both the X server and the program see it.
    static bool keyboardWith(const QWidget* w)
    {
        return w && w->isVisible() && QApplication::activeWindow() == w && wm::focused() == w->winId();
    }

    // Closes every box, menu and window the keys opened over the main window.
    static void closeAll()
    {
        for (int i = 0; i < 20; ++i) {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
                popup->hide();
            } else if (QWidget* modal = QApplication::activeModalWidget()) {
                if (auto* form = qobject_cast<ui::FormBase*>(modal)) {
                    form->SetQui(0);
                    form->unload();
                } else if (auto* box = qobject_cast<QDialog*>(modal)) {
                    box->reject();
                }
            } else {
                break;
            }
        }
        QList<QPointer<ui::FormBase>> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<ui::FormBase*>(w); form && form->isVisible() && form != &PalmorinFormX::instance())
                open << form;
        for (const QPointer<ui::FormBase>& form : open)
            if (form && form->isLoaded()) {
                form->SetQui(0);
                form->unload();
            }
    }

    // Types the keys in one go and waits until reached() holds once the typing is over, looking
    // also inside the modal loops the keys start; then closes what they opened. Whether it held.
    bool typedAndReached(const QStringList& args, const std::function<bool()>& reached)
    {
        bool held = false, done = false, looking = false;
        QElapsedTimer since;
        since.start();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (done || looking || (s_typing && s_typing->state() != QProcess::NotRunning))
                return;
            looking = true;   // the look asks the X server, which runs an event loop of its own
            held = reached();
            if (held || since.elapsed() > wm::patienceMs) {
                done = true;
                closeAll();
            }
            looking = false;
        });
        watch.start(20);
        typeInOneGo(args);
        wm::waitUntil([&] { return done; });
        watch.stop();
        if (!done)
            closeAll();
        return held;
    }

    ui::QtDialogs real;
    Shows shows;
    Warehouse wh;
};

} // namespace

TEST_F(TypedAheadInTheProgram, AMenuLetterTypedWhileTheReceiptListOpensWithItsWarningRunsNoCommandOfTheMainWindow)
{
    // A line whose quantity the list warns about as it opens on it.
    support::insertRow(QStringLiteral("vixrakt.kmx"), QStringLiteral("BEVET"),
                       {{"MEGNEVEZES", QStringLiteral("Alma")}, {"MENNY_EGYS", QStringLiteral("kg")}, {"AFA", 27},
                        {"NETTO", 100.0}, {"MENNYISEG", 5.0}, {"BEDATUM", engine::Value(QDate::currentDate())}});
    ui::setDialogs(&real);
    PalmorinFormX& main = start();
    ASSERT_FALSE(HasFailure());
    ui::FormBase& bevetek = *ui::Ablakok::window(QStringLiteral("UjVixFormX"));
    // "Bevétek", then Alt+K meant for the warning box, whose Enter closes it.
    const bool closedByEnter = typedAndReached(keysThenTyped(QStringLiteral("alt+r Down Return alt+k Return"), {}), [&] {
        return !QApplication::activePopupWidget() && QApplication::activeModalWidget() == &bevetek && keyboardWith(&bevetek);
    });
    EXPECT_TRUE(closedByEnter) << "the Enter did not close the warning box; shown: " << shows.windows.join(' ').toStdString();
    EXPECT_FALSE(shows.windows.contains(QStringLiteral("ValutavaltoFormX"))) << "the main window's menu started the converter";
    for (const QPointer<QMenu>& m : shows.menus)
        EXPECT_FALSE(m && m->title() == QString::fromUtf8("&Kalkulátor")) << "the main window's menu opened over the box";
    EXPECT_TRUE(wm::hasKeyboard(main));
}

TEST_F(TypedAheadInTheProgram, KeysTypedAtOnceReachTheWindowsThatHideTheMainWindow)
{
    // Suppliers in this order: "a" finds the second, "ab" the third.
    for (const char* name : {"Bárka Zrt.", "Alma Kft.", "Abroncs Bt."})
        support::insertRow(QStringLiteral("betarol.mdb"), QStringLiteral("beraktar"), {{"BerNev", QString::fromUtf8(name)}});
    for (int number = 1; number <= 4; ++number)
        support::insertRow(QStringLiteral("vixrakt.kmx"), QStringLiteral("KiveteliBizonylat"),
                           {{"Sorszám", engine::Value(std::int64_t(number))}, {"Dátum", engine::Value(QDate::currentDate())},
                            {"Megnevezés", QStringLiteral("Áru %1").arg(number)}});
    const auto focusedRow = [] {
        auto* view = qobject_cast<QAbstractItemView*>(QApplication::focusWidget());
        return view ? view->currentIndex().row() : -1;
    };
    const struct {
        const char* name;
        const char* command;
        const char* typed;
        std::function<ui::FormBase&()> window;
        std::function<bool(ui::FormBase&)> reached;
    } cases[] = {
        {"user data", "alt+r alt+r Return", "a b", [] () -> ui::FormBase& { return UzemeltetokForm::instance(); },
         [](ui::FormBase&) {
             auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
             return box && box->currentText() == QStringLiteral("ab");
         }},
        {"supplier summary", "alt+l Down Down Return", "a b", [] () -> ui::FormBase& { return *ui::Ablakok::window(QStringLiteral("ArutulajOsszesitoForm")); },
         [&](ui::FormBase&) { return focusedRow() == 2; }},
        {"manual", "alt+s Return", "Next", [] () -> ui::FormBase& { return PalmorinFelhasznaloiKezikonyvForm::instance(); },
         [](ui::FormBase& w) {
             auto* text = w.findChild<QTextEdit*>();
             return text && text->verticalScrollBar()->value() > 0;
         }},
        {"issue documents", "alt+b Down Return", "Down Down", [] () -> ui::FormBase& { return *ui::Ablakok::window(QStringLiteral("KivetbizonylatFormX")); },
         [&](ui::FormBase&) { return focusedRow() == 2; }},
    };
    ui::setDialogs(&real);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PalmorinFormX& main = start();
        ASSERT_FALSE(HasFailure());
        ui::FormBase& w = c.window();
        bool mainHidden = false;
        const bool reached = typedAndReached(keysThenTyped(QString::fromLatin1(c.command) + QLatin1Char(' ') + QString::fromLatin1(c.typed), {}),
                                             [&] {
                                                 mainHidden = mainHidden || (w.isVisible() && !main.isVisible());
                                                 return keyboardWith(&w) && c.reached(w);
                                             });
        EXPECT_TRUE(reached) << "the keys did not reach the window; focus in "
                             << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        EXPECT_TRUE(mainHidden) << "the main window stayed up under the window";
        ASSERT_TRUE(wm::hasKeyboard(main)) << "the main window did not come back";
        main.SetQui(0);
        main.unload();
        ASSERT_TRUE(wm::unmapped(main));
    }
}

TEST_F(TypedAheadInTheProgram, AnAltLetterTypedAtOnceOpensTheNewWindowsMenu)
{
    support::insertRow(QStringLiteral("betarol.mdb"), QString::fromUtf8("Cikkszám"),
                       {{"cikkszám", QStringLiteral("A-1")}, {"megnevezés", QStringLiteral("Alma")}, {"mennyiségi egység", QStringLiteral("db")}});
    const struct {
        const char* command;
        const char* window;
        const char* menu;
    } cases[] = {
        {"alt+t Up Return", "ValutaArfolyamFormX", "&Adatkezelés"},
        {"alt+t Return", "cikkszamform", "&Adatműveletek"},
        {"alt+t Down Return", "BeraktarozokFormX", "&Adatkezelés"},
        {"alt+t Down Down Return", "CimzettForm", "&Adatkezelés"},
    };
    ui::setDialogs(&real);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        PalmorinFormX& main = start();
        ASSERT_FALSE(HasFailure());
        shows.menus.clear();
        ui::FormBase& w = *ui::Ablakok::window(QString::fromLatin1(c.window));
        const bool opened = typedAndReached(keysThenTyped(QString::fromLatin1(c.command) + QStringLiteral(" alt+a"), {}), [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu->title() == QString::fromUtf8(c.menu) && menu->parentWidget() == w.menuBar();
        });
        EXPECT_TRUE(opened) << "the window's menu did not open";
        for (const QPointer<QMenu>& m : shows.menus)
            EXPECT_FALSE(m && m->title() == QString::fromUtf8("&Adatkapcsolatok")) << "the main window's menu opened over the window";
        ASSERT_TRUE(wm::hasKeyboard(main)) << "the main window did not come back";
        main.SetQui(0);
        main.unload();
        ASSERT_TRUE(wm::unmapped(main));
    }
}

TEST_F(TypedAheadInTheProgram, EnterTypedAtOnceRunsTheNewWindowsCommandOrAnswersItsOpeningBox)
{
    support::insertRow(QStringLiteral("vixrakt.kmx"), QStringLiteral("BEVET"),
                       {{"MEGNEVEZES", QStringLiteral("Alma")}, {"MENNY_EGYS", QStringLiteral("kg")}, {"AFA", 27},
                        {"NETTO", 100.0}, {"MENNYISEG", 5.0}, {"BEDATUM", engine::Value(QDate::currentDate())}});
    anIssueOfToday();
    ui::setDialogs(&real);

    // The inventory window's Enter is its query of the day.
    {
        PalmorinFormX& main = start();
        ASSERT_FALSE(HasFailure());
        queries::frmLeltar& leltar = queries::frmLeltar::instance();
        const bool queried = typedAndReached(keysThenTyped(QStringLiteral("alt+l Down Down Down Return Return"), {}), [&] {
            return keyboardWith(&leltar) && leltar.Data1.isOpen() && leltar.Data1.recordCount() == 1;
        });
        EXPECT_TRUE(queried) << "the Enter did not run the inventory window's query";
        ASSERT_TRUE(wm::hasKeyboard(main));
    }
    // The issue list says on opening that it only shows the lines: Enter closes that box.
    {
        PalmorinFormX& main = start();
        ASSERT_FALSE(HasFailure());
        ui::FormBase& kivetek = *ui::Ablakok::window(QStringLiteral("KivetFormX"));
        const bool answered = typedAndReached(keysThenTyped(QStringLiteral("alt+r Up Return Return"), {}), [&] {
            return QApplication::activeModalWidget() == &kivetek && keyboardWith(&kivetek);
        });
        EXPECT_TRUE(answered) << "the Enter did not close the box";
        ASSERT_TRUE(wm::hasKeyboard(main));
    }
}

TEST_F(TypedAheadInTheProgram, TheIssueListsOpeningBoxHasTheKeyboardAsItComesUp)
{
    anIssueOfToday();
    ui::setDialogs(&real);
    PalmorinFormX& main = start();
    ASSERT_FALSE(HasFailure());
    ui::FormBase& kivetek = *ui::Ablakok::window(QStringLiteral("KivetFormX"));
    // Opened from the menu as a person opens it, round after round: the box that says the list
    // only shows the lines comes up over the list, and the person reads it and answers it with
    // Enter, typed once the keys that opened the list are let go.
    for (int round = 1; round <= 10; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(wm::hasKeyboard(main));
        QString text;
        bool hadKeyboard = false, answered = false;
        WId focus = 0;
        wm::whenBoxUp([&](QWidget& box) {
            if (auto* message = qobject_cast<QMessageBox*>(&box))
                text = message->text();
            hadKeyboard = wm::hasKeyboard(box);
            focus = wm::focused();
            if (hadKeyboard && wm::waitUntil([] { return !s_typing || s_typing->state() == QProcess::NotRunning; })) {
                wm::keys(QStringLiteral("Return"));
                answered = wm::waitUntil([&] { return !box.isVisible(); });
            }
            QTimer::singleShot(0, &kivetek, [] { closeAll(); });
        });
        typeInOneGo(keysThenTyped(QStringLiteral("alt+r Up Return"), {}));
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(text.toStdString(), "Kivétek megtekintése funkció!");
        EXPECT_TRUE(hadKeyboard) << "the box came up without the keyboard; it is with 0x" << std::hex << focus << " (the list 0x"
                                 << kivetek.winId() << ")";
        EXPECT_TRUE(answered) << "the box did not answer Enter";
        ASSERT_TRUE(wm::waitUntil([&] { return !kivetek.isVisible(); })) << "the list did not close";
        if (HasFailure())
            return;
    }
}
