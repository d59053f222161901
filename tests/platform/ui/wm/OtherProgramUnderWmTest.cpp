// The keyboard of another program on the same desktop, under a real window manager (run by
// run-under-wm.sh): a box of the program is answered with Enter and at once the person clicks
// into another program's window and types there; or a window opens slowly and the person has
// clicked into another program before it comes on the screen. The program asks for the keyboard back as a box
// goes (some window managers leave it with no window then), and must never take it from the
// other program, however the moments fall: every letter reaches the other program, none the
// program. The letters are typed over the whole time the program may still ask.
#include "Controls.h"
#include "Dialogs.h"
#include "FormBase.h"
#include "Format.h"
#include "KeyRouterPlatform.h"
#include "Report.h"
#include "WmSupport.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

// A window that says something as it opens, as the issue list does.
class SayingWindow : public ui::FormBase {
public:
    SayingWindow()
        : FormBase(QStringLiteral("SayingWindow"))
    {
        setWindowTitle(QStringLiteral("Kivétek"));
        setClientSizeTwips(5000, 1500);
        ui::place(Box, 120, 120, 3000, 285);
    }
    ui::TextBox* Box = new ui::TextBox(this);
    int said = 0;
    // Run as the window loads, before it comes on the screen (a long load lets events through).
    std::function<void()> loading;

protected:
    void Form_Load() override
    {
        if (loading)
            loading();
    }
    void Form_Activate() override
    {
        ui::dialogs().message(QStringLiteral("Kivétek megtekintése funkció!"), QStringLiteral("FIGYELEM! Csak adatjavítás lehetséges!"),
                              ui::Icon::Information);
        ++said;
    }
};

// The window the person works in, whose button opens that window modally over it.
class StartingWindow : public ui::FormBase {
public:
    StartingWindow()
        : FormBase(QStringLiteral("StartingWindow"))
    {
        setWindowTitle(QStringLiteral("Induló ablak"));
        setClientSizeTwips(6000, 2000);
        ui::place(Box, 120, 120, 3000, 285);
        ui::place(Open, 120, 600, 2000, 400);
        connect(Open, &QPushButton::clicked, this, [this] { ui::Forms::get<SayingWindow>().showModal(this); });
    }
    ui::TextBox* Box = new ui::TextBox(this);
    QPushButton* Open = new QPushButton(QStringLiteral("&Megnyitás"), client());
};

// The real message boxes; a modal window's loop runs what the test gives instead.
class RealBoxes : public ui::QtDialogs {
public:
    std::function<void(ui::FormBase&)> modal;
    void runModal(ui::FormBase& form) override
    {
        if (modal)
            modal(form);
        else
            QtDialogs::runModal(form);
    }
};

// The letters a to h pressed in any window of the program, as the window system sends them.
class LettersSeen : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && e->spontaneous() && o->isWindowType()) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key >= Qt::Key_A && key <= Qt::Key_H)
                ++count;
        }
        return false;
    }
};

// The other program (LineEditPeer, beside this test program), what its line edit holds and its
// window.
class Peer {
public:
    Peer()
    {
        QObject::connect(&p, &QProcess::readyReadStandardOutput, [this] {
            while (p.canReadLine()) {
                const QString line = QString::fromUtf8(p.readLine()).chopped(1);
                if (line.startsWith(QLatin1String("shown ")))
                    window = line.mid(6).toULongLong();
                else if (line.startsWith(QLatin1String("text ")))
                    text = line.mid(5);
                else if (line == QLatin1String("text"))
                    text.clear();
            }
        });
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/line_edit_peer"),
                {QString::number(screen.width() - 400), QStringLiteral("80")});
    }
    ~Peer()
    {
        p.kill();
        p.waitForFinished();
    }
    QProcess p;
    WId window = 0;
    QString text;
};

// What was typed into the other program's line edit, as one piece where its cursor stood (the
// click moves the cursor); "?" where the text changed otherwise.
QString typedInto(const QString& before, const QString& after)
{
    qsizetype front = 0, back = 0;
    while (front < before.size() && front < after.size() && before[front] == after[front])
        ++front;
    while (back < before.size() - front && back < after.size() - front
           && before[before.size() - 1 - back] == after[after.size() - 1 - back])
        ++back;
    return front + back == before.size() ? after.mid(front, after.size() - front - back) : QStringLiteral("?");
}

bool xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return wm::waitUntil([&] { return p.state() == QProcess::NotRunning; }) && p.exitCode() == 0;
}

QStringList clickAt(QPoint at)
{
    return {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")};
}

} // namespace

class OtherProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("xcb"))
            GTEST_SKIP() << "needs run-under-wm.sh";
        ui::setDialogs(&real);
        qApp->installEventFilter(&letters);
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&letters);
        ui::Forms::clear();
    }
    // The other program and the program's window side by side, the window shown while the other
    // program may have the keyboard (started since the program's last input): each round clicks
    // into the window first. The letters are counted before the program's own key filter, which
    // takes the keys it hands on.
    void showBoth()
    {
        peer = std::make_unique<Peer>();
        ASSERT_TRUE(wm::waitUntil([&] { return peer->window && wm::mapped(peer->window); })) << "the other program did not show";
        intoPeer = wm::shownAt(peer->window).center();
        StartingWindow& w = ui::Forms::get<StartingWindow>();
        w.showModeless();
        ASSERT_TRUE(wm::waitUntil([&] { return wm::mapped(w.winId()); }));
        ASSERT_FALSE(wm::shownAt(w.winId()).contains(intoPeer)) << "the windows overlap";
        intoBox = w.Box->mapToGlobal(w.Box->rect().center());
        qApp->removeEventFilter(&letters);
        qApp->installEventFilter(&letters);
    }
    // Clicks into the window's box as a round begins, once the window manager has let go of what
    // the round before closed; whether the window got the keyboard.
    bool clickedIntoTheWindow()
    {
        const WId w = ui::Forms::get<StartingWindow>().winId();
        return wm::onlyClientsLeft({w, peer->window}) && xdotool(clickAt(intoBox)) && wm::hasKeyboard(ui::Forms::get<StartingWindow>());
    }
    RealBoxes real;
    LettersSeen letters;
    std::unique_ptr<Peer> peer;
    QPoint intoPeer, intoBox;
};

TEST_F(OtherProgram, KeepsTheKeyboardItWasClickedIntoAtOnceAfterABoxIsAnswered)
{
    ASSERT_NO_FATAL_FAILURE(showBoth());
    Peer& peer = *this->peer;
    StartingWindow& w = ui::Forms::get<StartingWindow>();
    SayingWindow& opened = ui::Forms::get<SayingWindow>();
    // The opening box answered as soon as it is on the screen, before it has the keyboard, or once
    // it has the keyboard; each followed at once by the click and the letters, typed 300 ms apart.
    // (The click comes once the windows are on the screen: a window the window manager maps after
    // the click is given the keyboard as it is mapped, which is the window manager's choice.)
    const QStringList answerAndGo = QStringList{QStringLiteral("key"), QStringLiteral("Return")} + clickAt(intoPeer)
                                    + QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("300")}
                                    + QStringLiteral("a b c d e f g h").split(QLatin1Char(' '));
    const struct {
        const char* name;
        bool typedAhead;
    } forms[] = {{"answered as it comes up", true}, {"answered once shown", false}};
    for (const auto& f : forms)
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(testing::Message() << f.name << ", round " << round + 1);
            ASSERT_TRUE(clickedIntoTheWindow()) << "the window did not get the keyboard back";
            letters.count = 0;
            const QString before = peer.text;
            const int said = opened.said;
            // The opened window runs its modal loop inside the key that opens it, and its box
            // inside that: the keys after the command are started by a watch, and what they did is
            // judged inside the window's loop.
            QProcess first, then;
            QProcess* last = &first;
            bool looking = false, judged = false;
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (looking || last == &then)
                    return;
                looking = true;   // asking the X server runs an event loop of its own
                // On the screen, and for the second form with the keyboard; the keys that opened
                // the window let go (Enter with Alt still held is another key, a click with it the
                // window manager's).
                QWidget* box = QApplication::activeModalWidget();
                if (!box || box == &opened || box == &w || !box->isVisible() || first.state() != QProcess::NotRunning
                    || !wm::mapped(box->winId()))
                    ;
                else if (f.typedAhead || wm::focused() == box->winId()) {
                    then.start(QStringLiteral("xdotool"), answerAndGo);
                    last = &then;
                }
                looking = false;
            });
            real.modal = [&](ui::FormBase& form) {
                judged = true;
                EXPECT_TRUE(wm::waitUntil([&] {
                    return last->state() == QProcess::NotRunning && peer.text.size() - before.size() + letters.count >= 8;
                })) << "letters lost: the other program has \"" << peer.text.toStdString() << "\"";
                EXPECT_EQ(opened.said, said + 1) << "the box was not answered";
                EXPECT_EQ(typedInto(before, peer.text).toStdString(), "abcdefgh") << "the other program's box";
                EXPECT_EQ(letters.count, 0) << "letters reached the program";
                EXPECT_EQ(wm::focused(), peer.window) << "the keyboard left the other program";
                form.unload();
            };
            // A box whose Enter was lost is closed once the patience is up, so that the test goes on.
            QElapsedTimer since;
            since.start();
            bool unanswered = false;
            QTimer rescue;
            QObject::connect(&rescue, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (box && since.elapsed() > wm::patienceMs) {
                    unanswered = true;
                    box->reject();
                }
            });
            rescue.start(500);
            first.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+m")});
            watch.start(20);
            EXPECT_TRUE(wm::waitUntil([&] { return judged; })) << "the window did not open";
            EXPECT_FALSE(unanswered) << "the Enter did not reach the box";
            watch.stop();
            real.modal = nullptr;
            if (HasFailure())
                return;
        }
}

TEST_F(OtherProgram, KeepsTheKeyboardItWasClickedIntoBeforeAWindowCameOnTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(showBoth());
    Peer& peer = *this->peer;
    StartingWindow& w = ui::Forms::get<StartingWindow>();
    SayingWindow& opened = ui::Forms::get<SayingWindow>();
    // Typed 300 ms apart from the moment the other program has the keyboard, while the window and
    // its opening box come on the screen and long after.
    const QStringList typeThere = {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("300"), QStringLiteral("a"),
                                   QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e"),
                                   QStringLiteral("f"), QStringLiteral("g"), QStringLiteral("h")};
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round + 1);
        ASSERT_TRUE(clickedIntoTheWindow()) << "the window did not get the keyboard back";
        letters.count = 0;
        const QString before = peer.text;
        const int said = opened.said;
        QProcess open, typing;
        bool clicked = false, judged = false;
        // The window loads until the person has clicked into the other program and the window
        // system has given it the keyboard; meanwhile the program goes on drawing (the title of the
        // window left changes), so that the toolkit's latest time of the window system is after
        // the click. The click comes once the keys that opened the window are let go: with Alt
        // still held it would be the window manager's Alt+click (icewm moves the window), which
        // gives no program the keyboard.
        opened.loading = [&] {
            clicked = wm::waitUntil([&] { return open.state() == QProcess::NotRunning; }) && xdotool(clickAt(intoPeer))
                      && wm::waitUntil([&] { return wm::focused() == peer.window; });
            typing.start(QStringLiteral("xdotool"), typeThere);
            w.setWindowTitle(QStringLiteral("Induló ablak (betöltés)"));
            QTest::qWait(200);
            w.setWindowTitle(QStringLiteral("Induló ablak"));
        };
        // Judged once the letters are typed, with the box (unanswered, as the person typed
        // elsewhere) and the window still on the screen, or once the patience is up (letters lost,
        // or the click not taken); then the box is closed and the window unloaded, so that the
        // test goes on.
        QElapsedTimer since;
        since.start();
        QTimer judge;
        QObject::connect(&judge, &QTimer::timeout, [&] {
            const bool typed = clicked && typing.state() == QProcess::NotRunning
                               && peer.text.size() - before.size() + letters.count >= 8;
            if (!judged && (typed || since.elapsed() > 2 * wm::patienceMs)) {
                judged = true;
                const WId focus = wm::focused();
                EXPECT_TRUE(typed) << "letters lost: the other program has \"" << peer.text.toStdString() << "\"";
                EXPECT_TRUE(opened.isVisible()) << "the window did not open";
                EXPECT_EQ(typedInto(before, peer.text).toStdString(), "abcdefgh") << "the other program's box";
                EXPECT_EQ(letters.count, 0) << "letters reached the program";
                EXPECT_EQ(focus, peer.window) << "the keyboard left the other program";
            }
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()); judged && box)
                box->reject();
        });
        real.modal = [&](ui::FormBase& form) {
            wm::waitUntil([&] { return judged; });
            form.unload();
        };
        judge.start(50);
        open.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+m")});
        EXPECT_TRUE(wm::waitUntil([&] { return judged && !opened.isVisible(); })) << "the window did not open and close";
        EXPECT_TRUE(clicked) << "the click into the other program did not give it the keyboard";
        EXPECT_EQ(opened.said, said + 1);
        judge.stop();
        real.modal = nullptr;
        opened.loading = nullptr;
        if (HasFailure())
            return;
    }
}

TEST_F(OtherProgram, KeepsTheKeyboardItWasClickedIntoAtOnceAfterAPreviewCloses)
{
    ASSERT_NO_FATAL_FAILURE(showBoth());
    Peer& peer = *this->peer;
    StartingWindow& w = ui::Forms::get<StartingWindow>();
    ui::Report report;
    report.previewCaption = QStringLiteral("Nyomtatási kép");
    ui::ReportWindow preview(report, &w);
    // The preview closed with Escape, at once the click and the letters, typed 300 ms apart.
    const QStringList closeAndGo = QStringList{QStringLiteral("key"), QStringLiteral("Escape")} + clickAt(intoPeer)
                                   + QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("300")}
                                   + QStringLiteral("a b c d e f g h").split(QLatin1Char(' '));
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round + 1);
        ASSERT_TRUE(clickedIntoTheWindow()) << "the window did not get the keyboard back";
        preview.show(ui::Modality::Modeless);
        ASSERT_TRUE(wm::hasKeyboard(*preview.dialog())) << "the preview did not get the keyboard";
        letters.count = 0;
        const QString before = peer.text;
        ASSERT_TRUE(xdotool(closeAndGo));
        EXPECT_TRUE(wm::waitUntil([&] { return !preview.isVisible(); })) << "Escape did not close the preview";
        EXPECT_TRUE(wm::waitUntil([&] { return peer.text.size() - before.size() + letters.count >= 8; }))
            << "letters lost: the other program has \"" << peer.text.toStdString() << "\"";
        EXPECT_EQ(typedInto(before, peer.text).toStdString(), "abcdefgh") << "the other program's box";
        EXPECT_EQ(letters.count, 0) << "letters reached the program";
        EXPECT_EQ(wm::focused(), peer.window) << "the keyboard left the other program";
        if (HasFailure())
            return;
    }
}

// Taken back from no window: a box answered by a key typed before it came up, then given the
// keyboard by the window manager (which dates its own move when it makes it, later than the key),
// leaves it with no window as it goes. The window beneath takes it back all the same; where
// another program holds it, it is left there.
TEST_F(OtherProgram, KeepsTheKeyboardWhereItIsAndTakesItOnlyFromNoWindowHoweverLateTheLastKey)
{
    ASSERT_NO_FATAL_FAILURE(showBoth());
    StartingWindow& w = ui::Forms::get<StartingWindow>();
    xcb_connection_t* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const struct {
        const char* name;
        xcb_window_t holder;   // where the keyboard is moved after the program's last input
        WId expected;
    } cases[] = {{"with no window", XCB_NONE, w.winId()}, {"with the other program", xcb_window_t(peer->window), peer->window}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(clickedIntoTheWindow()) << "the window did not get the keyboard";
        QTest::qWait(50);   // the click's time lies well before the move below
        // Moved as of now, the server held until the window has asked, so that the window manager
        // moves it nowhere in between (the window's own hold and release of the server end it).
        xcb_grab_server(c);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, k.holder, XCB_CURRENT_TIME);
        ui::keyplatform::takeKeyboardFromNoWindow(&w);
        xcb_ungrab_server(c);
        // Read at once, before the window manager answers what it has seen.
        xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        ASSERT_TRUE(focus);
        const WId holder = focus->focus;
        std::free(focus);
        EXPECT_EQ(holder, k.expected) << "the keyboard is with 0x" << std::hex << holder;
    }
}

namespace {

// The window manager held still (as a machine busy with other work holds it) until the end of the
// scope: what the X server does meanwhile with the keyboard, only the program does.
class WindowManagerStopped {
public:
    WindowManagerStopped()
        : pid_(qEnvironmentVariableIntValue("WINDOW_MANAGER_PID"))
    {
        if (pid_ > 0)
            ::kill(pid_, SIGSTOP);
    }
    ~WindowManagerStopped()
    {
        if (pid_ > 0)
            ::kill(pid_, SIGCONT);
    }
    WindowManagerStopped(const WindowManagerStopped&) = delete;
    WindowManagerStopped& operator=(const WindowManagerStopped&) = delete;
    bool stopped() const { return pid_ > 0; }

private:
    pid_t pid_;
};

// Moves the keyboard as of now, as a window manager moves it, from the program's own connection:
// to the window given, or to the modal box on top (XCB_NONE); with the X server's way back when
// that window goes (XCB_INPUT_FOCUS_POINTER_ROOT as openbox sets it, XCB_INPUT_FOCUS_PARENT to the
// window manager's frame).
void moveKeyboard(xcb_window_t to, uint8_t revertTo)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (to == XCB_NONE && modal)
        to = xcb_window_t(modal->winId());
    xcb_connection_t* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_set_input_focus(c, revertTo, to, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// At the first press of Enter, before the program has taken it, the keyboard is moved late, as a
// window manager still answering what came before moves it: dated after the press.
class MovedAtEnter : public QObject {
public:
    MovedAtEnter(xcb_window_t to, uint8_t revertTo)
        : to_(to)
        , revertTo_(revertTo)
    {
        qApp->installEventFilter(this);
    }
    ~MovedAtEnter() override { qApp->removeEventFilter(this); }
    bool moved = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (moved || e->type() != QEvent::KeyPress || !e->spontaneous() || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Return)
            return false;
        moved = true;
        // The X server's clock, in milliseconds, moves on past the press's time.
        QThread::msleep(5);
        moveKeyboard(to_, revertTo_);
        return false;
    }

private:
    xcb_window_t to_;
    uint8_t revertTo_;
};

} // namespace

// A box answered with Enter while the window manager stands still: the window beneath asks for
// the keyboard back as the box goes, dated as of the Enter, and takes it back where the X server
// holds it with no window (a window manager's late move gave it to the box after the Enter); where
// another program holds it, it is left there. Openbox gives the keyboard held with no window to
// the window focused last by itself, which hides a window that does not take it back; icewm
// leaves it there, as the window manager standing still does.
TEST_F(OtherProgram, TheWindowBeneathABoxTakesTheKeyboardBackWhileTheWindowManagerStandsStill)
{
    ASSERT_NO_FATAL_FAILURE(showBoth());
    StartingWindow& w = ui::Forms::get<StartingWindow>();
    const struct {
        const char* name;
        xcb_window_t to;   // where the keyboard is moved; XCB_NONE: the box
        uint8_t revertTo;
        bool atEnter;      // moved at the Enter, dated after it; else before the Enter is typed
        WId expected;
    } cases[] = {
        {"the box's, back to its frame", XCB_NONE, XCB_INPUT_FOCUS_PARENT, false, w.winId()},
        {"the box's after the Enter, back to no window", XCB_NONE, XCB_INPUT_FOCUS_POINTER_ROOT, true, w.winId()},
        {"the other program's after the Enter", xcb_window_t(peer->window), XCB_INPUT_FOCUS_POINTER_ROOT, true, peer->window},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(clickedIntoTheWindow()) << "the window did not get the keyboard";
        std::unique_ptr<MovedAtEnter> late;
        if (k.atEnter)
            late = std::make_unique<MovedAtEnter>(k.to, k.revertTo);
        bool hadKeyboard = false, pointed = false, stopped = false, answered = false, back = false;
        WId holder = 0;
        wm::whenBoxUp([&](QWidget& box) {
            hadKeyboard = wm::hasKeyboard(box);
            // The pointer rests on the window beneath, beside the box: where the X server lets
            // the keyboard follow the pointer, it follows it to no other program's window.
            const QRect beside = wm::frameOf(box);
            const QRect window = wm::shownAt(w.winId());
            const QPoint corners[] = {window.topLeft() + QPoint(5, 5), window.topRight() + QPoint(-5, 5),
                                      window.bottomLeft() + QPoint(5, -5), window.bottomRight() + QPoint(-5, -5)};
            const auto rest = std::find_if(std::begin(corners), std::end(corners), [&](QPoint p) { return !beside.contains(p); });
            pointed = rest != std::end(corners)
                      && xdotool({QStringLiteral("mousemove"), QString::number(rest->x()), QString::number(rest->y())});
            if (!hadKeyboard || !pointed)
                return;
            const WindowManagerStopped still;
            stopped = still.stopped();
            if (!stopped)
                return;
            if (!k.atEnter)
                moveKeyboard(k.to, k.revertTo);
            if (xdotool({QStringLiteral("key"), QStringLiteral("Return")}))
                answered = wm::waitUntil([&] { return !box.isVisible(); });
            if (answered)
                back = wm::waitUntil([&] { return (holder = wm::focused()) == k.expected; });
        });
        ui::dialogs().message(QStringLiteral("Menti a változást?"), {}, ui::Icon::Question, ui::Buttons::YesNo);
        ASSERT_TRUE(hadKeyboard) << "the box did not get the keyboard";
        ASSERT_TRUE(pointed) << "the box covers the window";
        ASSERT_TRUE(stopped) << "run-under-wm.sh names the window manager's process";
        ASSERT_TRUE(answered) << "the box did not answer Enter";
        EXPECT_TRUE(!late || late->moved);
        EXPECT_TRUE(back) << "the keyboard is with 0x" << std::hex << holder;
    }
}

// A box that has had the keyboard takes it back at once when the window manager gives it to the
// window beneath the box (icewm does so at a late request for that window, and then answers no
// request for the box): the window manager standing still, only the program moves it.
TEST_F(OtherProgram, ABoxTakesTheKeyboardBackFromTheWindowBeneathWhileTheWindowManagerStandsStill)
{
    ASSERT_NO_FATAL_FAILURE(showBoth());
    StartingWindow& w = ui::Forms::get<StartingWindow>();
    ASSERT_TRUE(clickedIntoTheWindow()) << "the window did not get the keyboard";
    bool hadKeyboard = false, stopped = false, back = false;
    WId holder = 0;
    wm::whenBoxUp([&](QWidget& box) {
        hadKeyboard = wm::hasKeyboard(box);
        if (!hadKeyboard)
            return;
        const WindowManagerStopped still;
        stopped = still.stopped();
        if (!stopped)
            return;
        moveKeyboard(xcb_window_t(w.winId()), XCB_INPUT_FOCUS_POINTER_ROOT);
        back = wm::waitUntil([&] { return (holder = wm::focused()) == box.winId(); });
    });
    ui::dialogs().message(QStringLiteral("Menti a változást?"), {}, ui::Icon::Question, ui::Buttons::YesNo);
    ASSERT_TRUE(hadKeyboard) << "the box did not get the keyboard";
    ASSERT_TRUE(stopped) << "run-under-wm.sh names the window manager's process";
    EXPECT_TRUE(back) << "the keyboard is with 0x" << std::hex << holder << " (the window beneath 0x" << w.winId() << ")";
}
