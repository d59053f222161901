// Window lifetime: one object per window, creation once, load and activation at every opening,
// the design state back at every opening, modal shows with their owners, the quit flag.
#include "Controls.h"
#include "Dialogs.h"
#include "Format.h"
#include "FormBase.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace ui;

namespace {

// A window with a designed layout and a menu. It counts every lifecycle hook and can be told to
// fail loads or to refuse a close.
class ProbeForm : public FormBase {
public:
    explicit ProbeForm(const QString& name = "ProbeFormX")
        : FormBase(name)
    {
        setWindowTitle(QString::fromUtf8("Próba ablak - Palmorin"));
        // Sizes and places are in twips. The design-state check converts them with tw().
        setClientSizeTwips(6000, 3000);
        caption = new Label(this, QString::fromUtf8("Tervezett felirat"));
        place(caption, 120, 120, 3000, 285);
        box = new TextBox(this);
        place(box, 120, 600, 2000, 285);
        // The button starts hidden, so a run can show it and the reopening must hide it again.
        hidden = new QPushButton(QString::fromUtf8("Rejtett"), client());
        place(hidden, 120, 1200, 1200, 375);
        hidden->hide();
        ok = new QPushButton("OK", client());
        place(ok, 1500, 1200, 1200, 375);
        cancel = new QPushButton(QString::fromUtf8("Mégse"), client());
        place(cancel, 3000, 1200, 1200, 375);
        // The menu action is kept, so the reopening can be checked to restore its text and enabled
        // state.
        item = menuBar()->addMenu(QString::fromUtf8("&Adatműveletek"))->addAction(QString::fromUtf8("Új cikkszám"));
        QObject::connect(ok, &QPushButton::clicked, [this] { ++okClicks; });
        QObject::connect(cancel, &QPushButton::clicked, [this] { ++cancelClicks; });
    }
    using FormBase::setCancelButton;
    using FormBase::setDefaultButton;
    using FormBase::useQuitFlag;

    Label* caption;
    TextBox* box;
    QPushButton* hidden;
    QPushButton* ok;
    QPushButton* cancel;
    QAction* item;
    int initialized = 0, loaded = 0, activated = 0, unloads = 0, okClicks = 0, cancelClicks = 0;
    bool refuseToClose = false;
    int failLoads = 0;   // the next loads that throw, as a window whose database cannot be opened
    // Called from Form_Activate, so a test can act at the moment of activation.
    std::function<void()> onActivate;

protected:
    void Form_Initialize() override { ++initialized; }
    void Form_Load() override
    {
        ++loaded;
        // The caption is changed before throwing. The next successful load must show the design
        // text, not this half-loaded one.
        if (failLoads > 0) {
            --failLoads;
            caption->setText(QString::fromUtf8("félig betöltve"));
            throw std::runtime_error("load failed");
        }
    }
    void Form_Activate() override
    {
        ++activated;
        if (onActivate)
            onActivate();
    }
    // Any unload mode is refused while refuseToClose is true.
    void Form_QueryUnload(bool& cancelIt, UnloadMode) override { cancelIt = refuseToClose; }
    void Form_Unload(bool&) override { ++unloads; }
};

// Distinct types give Forms::get a separate window each, and distinct names let ScriptedDialogs
// address them with onModal.
class ChildForm : public ProbeForm {
public:
    ChildForm() : ProbeForm("ChildFormX") {}
};
class OtherForm : public ProbeForm {
public:
    OtherForm() : ProbeForm("OtherFormX") {}
};

// Five waits of 10 ms let queued window-system events, such as activations and moves, arrive
// before the checks.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QTest::qWait(10);
}

class FormLifetime : public ::testing::Test {
protected:
    // Clears the windows Forms::get made, so no counts carry into the next test.
    void TearDown() override { Forms::clear(); }
};

} // namespace

TEST_F(FormLifetime, CreationRunsOnceLoadAndActivationAtEveryOpening)
{
    ScriptedDialogs d;
    // The first get creates the window and runs Form_Initialize only. The second get returns the
    // same object.
    ProbeForm& f = Forms::get<ProbeForm>();
    EXPECT_EQ(&f, &Forms::get<ProbeForm>());
    EXPECT_EQ(f.initialized, 1);
    EXPECT_EQ(f.loaded, 0);

    for (int opening = 1; opening <= 2; ++opening) {
        // The handler runs while the double holds the modal show. Calling unload there ends the
        // show, and showModal returns with the window unloaded.
        d.onModal("ProbeFormX", [&](FormBase& shown) {
            EXPECT_EQ(&shown, &f);
            EXPECT_TRUE(f.isLoaded());
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(f.activated, opening) << "activation runs once the window is on screen";
            f.unload();
        });
        // Each opening loads the window again (Form_Load) and activates it once it is visible.
        f.showModal();
        EXPECT_FALSE(f.isLoaded());
        EXPECT_FALSE(f.isVisible());
    }
    EXPECT_EQ(f.initialized, 1);
    EXPECT_EQ(f.loaded, 2);
    EXPECT_EQ(f.activated, 2);
    EXPECT_EQ(f.unloads, 2);
    // modalShows keeps the name of every modal show in order.
    EXPECT_EQ(d.modalShows(), (QStringList{"ProbeFormX", "ProbeFormX"}));

    // Unscripted shows leave the window open for the test, or unload it when told so.
    f.showModal();
    EXPECT_TRUE(f.isVisible());
    f.unload();
    d.setModalDefault(ScriptedDialogs::ModalDefault::Unload);
    f.showModal();
    EXPECT_FALSE(f.isLoaded());
    EXPECT_EQ(f.loaded, 4);
}

TEST_F(FormLifetime, ALoadThatFailsLeavesTheWindowUnloadedForTheNextTry)
{
    ScriptedDialogs d;
    ProbeForm& f = Forms::get<ProbeForm>();
    f.failLoads = 1;
    // The exception from Form_Load reaches the caller, and the window stays unloaded.
    EXPECT_THROW(f.load(), std::runtime_error);
    EXPECT_FALSE(f.isLoaded());
    f.load();
    EXPECT_TRUE(f.isLoaded());
    EXPECT_EQ(f.loaded, 2) << "the second try runs the load step again";
    // The caption changed by the failed load is back at its design text.
    EXPECT_EQ(f.caption->text(), QString::fromUtf8("Tervezett felirat")) << "and starts from the design state";
    f.unload();
}

TEST_F(FormLifetime, EveryOpeningStartsFromTheDesignState)
{
    ScriptedDialogs d;
    ProbeForm& f = Forms::get<ProbeForm>();
    // Changes everything the design set: title, texts, position, enabled and hidden states, the
    // menu action and the back colour.
    d.onModal("ProbeFormX", [&](FormBase&) {
        f.setWindowTitle("Más");
        f.caption->setText("Futás közben");
        f.caption->move(500, 500);
        f.box->setText("beírt szöveg");
        f.box->setEnabled(false);
        f.hidden->show();
        f.ok->hide();
        f.item->setEnabled(false);
        f.item->setText("Lista");
        setBackColor(f.caption, Qt::red);
        f.unload();
    });
    f.showModal();

    // A load without a show is enough to bring the design state back.
    f.load();
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Próba ablak - Palmorin"));
    EXPECT_EQ(f.caption->text(), QString::fromUtf8("Tervezett felirat"));
    // tw converts the twips given to place() into pixels.
    EXPECT_EQ(f.caption->pos(), QPoint(tw(120), tw(120)));
    EXPECT_EQ(f.box->text(), "");
    EXPECT_TRUE(f.box->isEnabled());
    EXPECT_TRUE(f.hidden->isHidden());
    EXPECT_FALSE(f.ok->isHidden());
    EXPECT_TRUE(f.item->isEnabled());
    EXPECT_EQ(f.item->text(), QString::fromUtf8("Új cikkszám"));
    EXPECT_NE(f.caption->palette().color(QPalette::Window), QColor(Qt::red));
}

TEST_F(FormLifetime, ClosingAModalChildActivatesTheWindowThatShowedIt)
{
    ScriptedDialogs d;
    ProbeForm& parent = Forms::get<ProbeForm>();
    ChildForm& child = Forms::get<ChildForm>();
    // A modeless show loads, shows and activates the parent once.
    parent.showModeless();
    EXPECT_EQ(parent.activated, 1);

    // Shown without an owner, the child goes back to the window that was active.
    d.onModal("ChildFormX", [&](FormBase&) {
        // Inside the child's show the child has been activated, but the parent has not been
        // activated again.
        EXPECT_EQ(child.activated, 1);
        EXPECT_EQ(parent.activated, 1);
        child.unload();
        // The unload itself hands activation back, before showModal returns.
        EXPECT_EQ(parent.activated, 2);
    });
    child.showModal();
    EXPECT_EQ(parent.activated, 2);

    // Left open by the double, the child hands activation back when the test closes it.
    child.showModal(&parent);
    // No handler is left, so the double leaves the child open with the parent not activated.
    EXPECT_TRUE(child.isVisible());
    EXPECT_EQ(parent.activated, 2);
    child.unload();
    // The unload activates the owner.
    EXPECT_EQ(parent.activated, 3);
    settle();
    EXPECT_EQ(parent.activated, 3) << "the window system's own activation events add nothing";
    // The child's second opening is its second activation.
    EXPECT_EQ(child.activated, 2);
}

TEST_F(FormLifetime, AWindowCentredOnItsOwnerIsCentredOnItWhereverTheOwnerStandsAtEveryOpening)
{
    ScriptedDialogs d;
    ProbeForm& owner = Forms::get<ProbeForm>();
    ChildForm& child = Forms::get<ChildForm>();
    // A child smaller than its owner, set to open centred on it.
    child.setClientSizeTwips(3000, 1500);
    child.setStartPosition(StartPosition::CenterOwner);
    owner.showModeless();
    const QRect screen = owner.screen()->availableGeometry();
    // Three owner positions: centred on the screen, moved left by an eighth and down by a tenth of
    // it, and moved right by an eighth.
    for (const QPoint moved : {QPoint(0, 0), QPoint(-screen.width() / 8, screen.height() / 10), QPoint(screen.width() / 8, 0)}) {
        // Puts the owner's centre at the screen centre plus the offset.
        owner.move(screen.center() - QPoint(owner.width() / 2, owner.height() / 2) + moved);
        child.showModal(&owner);
        settle();
        // Frame geometry includes the title bar, so the whole windows share a centre, not just
        // their client areas.
        EXPECT_EQ(child.frameGeometry().center(), owner.frameGeometry().center()) << "owner moved by " << moved.x() << "," << moved.y();
        // The child is unloaded each time, so every opening must centre it afresh rather than
        // reuse the first place.
        child.unload();
    }
}

TEST_F(FormLifetime, MessageAndInputBoxesDoNotActivateTheWindowAgain)
{
    QtDialogs real;
    // Real dialogs are installed so the boxes open as real modal windows. setDialogs(nullptr)
    // takes them out at the end.
    setDialogs(&real);
    ProbeForm& f = Forms::get<ProbeForm>();
    f.showModeless();
    settle();
    ASSERT_EQ(f.activated, 1);

    for (int i = 0; i < 2; ++i) {
        // Closed from a timer, because message() and input() block in their own loop.
        QTimer::singleShot(30, [] {
            if (auto* box = QApplication::activeModalWidget())
                box->close();
        });
        if (i == 0)
            dialogs().message(QString::fromUtf8("Nincs ilyen cikkszám!"), "FIGYELEM!", Icon::Information);
        else
            dialogs().input(QString::fromUtf8("Kérem a cikkszámot:"), {}, {});
        settle();
    }
    // Neither box counted as a new activation of the window once it closed.
    EXPECT_EQ(f.activated, 1);
    setDialogs(nullptr);
}

TEST_F(FormLifetime, ComingBackFromAnotherWindowOfTheProgramActivatesIt)
{
    ScriptedDialogs d;
    ProbeForm& main = Forms::get<ProbeForm>();
    OtherForm& other = Forms::get<OtherForm>();
    main.showModeless();
    // other is shown with main as its owner. Each gets one activation at opening.
    other.showModeless(&main);
    settle();
    EXPECT_EQ(main.activated, 1);
    EXPECT_EQ(other.activated, 1);

    // Switching between the program's windows through the window system counts as an activation of
    // the window switched to, every time.
    main.activateWindow();
    settle();
    EXPECT_EQ(main.activated, 2);
    EXPECT_EQ(other.activated, 1);
    other.activateWindow();
    settle();
    EXPECT_EQ(other.activated, 2);
}

TEST_F(FormLifetime, RealModalShowWaitsUntilTheWindowUnloads)
{
    QtDialogs real;
    setDialogs(&real);
    ProbeForm& parent = Forms::get<ProbeForm>();
    ChildForm& child = Forms::get<ChildForm>();
    parent.showModeless();
    settle();
    bool unloadedInLoop = false;
    // Runs inside showModal's event loop, where the child is the active modal widget.
    QTimer::singleShot(50, [&] {
        EXPECT_TRUE(child.isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), &child);
        child.unload();
        unloadedInLoop = true;
    });
    // With Disabled, the parent is off during the show. It must be enabled again afterwards.
    child.showModal(&parent, OwnerDuring::Disabled);
    EXPECT_TRUE(unloadedInLoop);
    EXPECT_FALSE(child.isVisible());
    EXPECT_TRUE(parent.isEnabled());
    settle();
    // 1 from the parent's modeless show, 2 once the child has gone.
    EXPECT_EQ(parent.activated, 2);
    EXPECT_EQ(child.activated, 1);

    // Hiding the window ends the modal show as well; it stays loaded.
    QTimer::singleShot(50, [&] { child.hideForm(); });
    // hideForm from the timer ends this show as well.
    child.showModal(&parent);
    EXPECT_FALSE(child.isVisible());
    EXPECT_TRUE(child.isLoaded());
    // The second show loaded the child again after its unload, so loaded is 2. Hiding leaves it
    // loaded.
    EXPECT_EQ(child.loaded, 2);
    settle();
    EXPECT_EQ(parent.activated, 3);
    setDialogs(nullptr);
}

TEST_F(FormLifetime, OwnerIsDisabledOrHiddenWhileTheModalWindowIsOpen)
{
    struct Case {
        OwnerDuring during;
        bool enabledMeanwhile;
        bool visibleMeanwhile;
    };
    // Each way the owner can be treated, with how the owner must look inside the child's show.
    const Case cases[] = {
        {OwnerDuring::Unchanged, true, true},
        {OwnerDuring::Disabled, false, true},
        {OwnerDuring::Hidden, true, false},
    };
    ScriptedDialogs d;
    ProbeForm& main = Forms::get<ProbeForm>();
    ChildForm& child = Forms::get<ChildForm>();
    main.showModeless();
    // The modeless show is activation 1. Each case adds one when the child closes.
    int expectedActivations = 1;
    for (const Case& c : cases) {
        d.onModal("ChildFormX", [&](FormBase&) {
            EXPECT_EQ(main.isEnabled(), c.enabledMeanwhile);
            EXPECT_EQ(main.isVisible(), c.visibleMeanwhile);
            child.unload();
        });
        child.showModal(&main, c.during);
        // Whatever the mode, the owner is enabled and visible again after the show.
        EXPECT_TRUE(main.isEnabled());
        EXPECT_TRUE(main.isVisible());
        EXPECT_EQ(main.activated, ++expectedActivations) << "the owner is the active window again";
    }
}

TEST_F(FormLifetime, FrameCloseRunsTheExitRoutineWhileTheQuitFlagIsSet)
{
    ScriptedDialogs d;
    ProbeForm& f = Forms::get<ProbeForm>();
    int exits = 0;
    // useQuitFlag installs the exit routine and sets the flag to non-zero. The routine clears the
    // flag with SetQui(0) and unloads.
    f.useQuitFlag([&] {
        ++exits;
        f.SetQui(0);
        f.unload();
    });
    EXPECT_NE(f.quitFlag(), 0);

    f.showModal();
    // A frame close with the flag set runs the exit routine instead of closing directly.
    f.close();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(f.isLoaded());
    EXPECT_EQ(f.unloads, 1) << "the exit routine's own unload is the only one";
    EXPECT_EQ(f.quitFlag(), 0);

    // With the flag cleared the frame closes the window directly.
    f.showModal();
    f.close();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(f.isLoaded());

    // SetQui sets it again; a window may refuse to close.
    f.SetQui(-1);
    // The refusal comes from Form_QueryUnload.
    f.refuseToClose = true;
    f.showModal();
    // Cleared again, so this close goes the direct way, which Form_QueryUnload then refuses.
    f.SetQui(0);
    f.close();
    EXPECT_TRUE(f.isLoaded());
    EXPECT_TRUE(f.isVisible());
    f.refuseToClose = false;
    // unload reports success with true once nothing refuses it.
    EXPECT_TRUE(f.unload());
}

TEST_F(FormLifetime, EnterClicksTheDefaultButtonAndEscTheCancelButton)
{
    ScriptedDialogs d;
    ProbeForm& f = Forms::get<ProbeForm>();
    // Both setters are protected in FormBase, and ProbeForm's using declarations expose them here.
    f.setDefaultButton(f.ok);
    f.setCancelButton(f.cancel);
    f.showModal();
    f.activateWindow();
    // Focus sits in the text box, so Return and Esc reach the window's default and cancel
    // handling.
    f.box->setFocus();
    settle();

    QTest::keyClick(f.box, Qt::Key_Return);
    EXPECT_EQ(f.okClicks, 1);
    QTest::keyClick(f.box, Qt::Key_Escape);
    EXPECT_EQ(f.cancelClicks, 1);
    // Enter on a button clicks that button.
    f.cancel->setFocus();
    // With cancel focused, Return clicks cancel and not the default button, so okClicks stays 1.
    QTest::keyClick(f.cancel, Qt::Key_Return);
    EXPECT_EQ(f.cancelClicks, 2);
    EXPECT_EQ(f.okClicks, 1);
}

TEST_F(FormLifetime, TheFrameFollowsTheWindowsDeclaredBorderAndControlBox)
{
    // Each row gives the declared border, the control box and the min and max buttons, with the
    // frame hints and fixed size expected. For example, FixedSingle with both buttons gives close
    // and minimise but no maximise. Without a control box, no close, minimise or maximise hint
    // appears at all.
    struct Case {
        const char* name;
        BorderStyle border;
        bool controlBox;
        bool minButton;
        bool maxButton;
        bool close;
        bool minimise;
        bool maximise;
        bool fixedSize;
    } cases[] = {
        {"FixedFormX", BorderStyle::FixedSingle, true, true, true, true, true, false, true},
        {"FixedNoMinFormX", BorderStyle::FixedSingle, true, false, true, true, false, false, true},
        {"NoBoxFormX", BorderStyle::FixedSingle, false, true, true, false, false, false, true},
        {"SizableFormX", BorderStyle::Sizable, true, true, true, true, true, true, false},
        {"SizableNoMaxFormX", BorderStyle::Sizable, true, true, false, true, true, false, false},
        {"SizableNoBoxFormX", BorderStyle::Sizable, false, true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared in either order, the frame is the same.
        for (bool boxFirst : {false, true}) {
            // A form on the stack per order, not from Forms::get, destroyed at the end of each
            // pass.
            ProbeForm form(QString::fromLatin1(c.name));
            if (boxFirst) {
                form.setControlBox(c.controlBox);
                form.setMinButton(c.minButton);
                form.setMaxButton(c.maxButton);
            }
            form.setBorderStyle(c.border);
            if (!boxFirst) {
                form.setMaxButton(c.maxButton);
                form.setMinButton(c.minButton);
                form.setControlBox(c.controlBox);
            }
            // The flags are read once shown, when the frame is in effect.
            form.show();
            const Qt::WindowFlags f = form.windowFlags();
            EXPECT_EQ(bool(f & Qt::WindowCloseButtonHint), c.close);
            EXPECT_EQ(bool(f & Qt::WindowSystemMenuHint), c.close);
            EXPECT_EQ(bool(f & Qt::WindowMinimizeButtonHint), c.minimise);
            EXPECT_EQ(bool(f & Qt::WindowMaximizeButtonHint), c.maximise);
            EXPECT_TRUE(f & Qt::WindowTitleHint);
            // A fixed size shows as equal minimum and maximum sizes.
            EXPECT_EQ(form.minimumSize() == form.maximumSize(), c.fixedSize);
            form.hide();
        }
    }
}

TEST_F(FormLifetime, ASharedMenuLetterOnlyMovesBetweenItsItemsAndACommandRunsOnEnter)
{
    // The designed menu and "&Alma" share the letter A. "&Vissza" is alone with V.
    ProbeForm form;   // "&Adatműveletek" opens a menu
    int shared = 0, single = 0;
    QObject::connect(form.menuBar()->addAction(QString::fromUtf8("&Alma")), &QAction::triggered, [&] { ++shared; });
    QObject::connect(form.menuBar()->addAction(QString::fromUtf8("&Vissza")), &QAction::triggered, [&] { ++single; });
    form.showModeless();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.box->setFocus();
    // Keys go where the window system sends them: to an open menu, else to the focused control.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // An open popup menu gets the key first.
        QWidget* to = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
        QTest::keyClick(to ? to : &form, key, mods);
        settle();
    };
    const auto highlighted = [&] {
        QAction* a = form.menuBar()->activeAction();
        return a ? a->text() : QString();
    };

    // The first Alt+A highlights the first item with A and opens its popup.
    press(Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(highlighted(), QString::fromUtf8("&Adatműveletek"));
    EXPECT_NE(QApplication::activePopupWidget(), nullptr);
    // The second Alt+A moves to "&Alma" without running it.
    press(Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(highlighted(), QString::fromUtf8("&Alma"));
    EXPECT_EQ(shared, 0) << "the second press ran the command";
    press(Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(highlighted(), QString::fromUtf8("&Adatműveletek")) << "the letter goes round";
    press(Qt::Key_A, Qt::AltModifier);
    // The fourth press has highlighted "&Alma" again (Adat, Alma, Adat, Alma), so Return runs it
    // once.
    press(Qt::Key_Return);
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(highlighted(), QString());
    EXPECT_EQ(QApplication::focusWidget(), form.box) << "the focus goes back where it was";

    // Esc leaves a highlighted command; the next press starts from the first item again.
    press(Qt::Key_A, Qt::AltModifier);
    // Two presses highlight "&Alma". Esc then clears the highlight without running it.
    press(Qt::Key_A, Qt::AltModifier);
    press(Qt::Key_Escape);
    EXPECT_EQ(highlighted(), QString());
    press(Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(highlighted(), QString::fromUtf8("&Adatműveletek"));
    press(Qt::Key_Escape);
    // Two more Escs leave the opened menu. Nothing has run meanwhile.
    press(Qt::Key_Escape);
    EXPECT_EQ(shared, 1);

    // A letter of one item runs it, as always.
    press(Qt::Key_V, Qt::AltModifier);
    // V belongs to one item only, so a single press runs it.
    EXPECT_EQ(single, 1);
}

TEST_F(FormLifetime, AWindowLargerThanTheScreenIsFittedWhollyOnItAndReopensInThePlaceItHad)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // 15 twips make a pixel at 96 dpi. A 1920-pixel-wide screen gives (1920 + 300) * 15 = 33300
    // twips, which is 2220 pixels at 96 dpi, still wider than the screen.
    const int wide = (screen.width() + 300) * 15, high = (screen.height() + 200) * 15;   // twips at 96 dpi and above
    struct Case {
        const char* name;
        int width, height;
        int pixelHeight = 0;   // instead of the height in twips
    } cases[] = {
        {"SmallFormX", 6000, 3000},
        {"WideFormX", wide, 3000},
        {"HighFormX", 6000, high},
        {"LargeFormX", wide, high},
        // The design alone fits; under the menu bar it would run off the screen's bottom.
        {"JustFitsFormX", 6000, 0, screen.height() - 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeForm form(QString::fromLatin1(c.name));
        form.setClientSizeTwips(c.width, c.height);
        // The pixel height on the client replaces the height of 0 twips.
        if (c.pixelHeight)
            form.client()->setFixedHeight(c.pixelHeight);
        const QSize design = form.client()->size();
        // The menu bar's height at the design width, added to the design height for the fit test.
        const int menu = form.menuBar()->heightForWidth(design.width());
        // For JustFitsFormX, the design is 5 pixels short of the screen height, so any menu bar
        // taller than 5 pixels makes it larger.
        const bool larger = design.width() > screen.width() || design.height() + menu > screen.height();
        form.showModeless();
        settle();
        // Fitted or not, the whole frame lies on the available screen area.
        EXPECT_TRUE(screen.contains(form.frameGeometry()));
        EXPECT_EQ(form.client()->size(), design) << "the designed layout stays whole";
        auto* scroll = form.findChild<QScrollArea*>();
        // A scroll area appears exactly when the design is larger than the screen.
        EXPECT_EQ(scroll != nullptr, larger);
        if (scroll) {
            // Every part of the design can be scrolled to.
            EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), std::max(0, design.width() - scroll->viewport()->width()));
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(), std::max(0, design.height() - scroll->viewport()->height()));
            EXPECT_TRUE(form.menuBar()->isVisible());
        }
        // Unloading and reopening must put the window back at the place of its first opening.
        const QPoint first = form.pos();
        form.unload();
        form.showModeless();
        settle();
        EXPECT_EQ(form.pos(), first);
        form.unload();
    }
}

// Work that lets events through holds the window busy: a close asked for meanwhile, by the frame
// or by code, waits until the window's last such work has ended and is then carried out once, as
// it was asked (the frame's close runs the exit routine of a window with a quit flag).
TEST_F(FormLifetime, ACloseAskedForDuringTheWindowsWorkIsCarriedOutWhenTheWorkHasEnded)
{
    ScriptedDialogs d;
    ProbeForm& f = Forms::get<ProbeForm>();
    f.showModeless();
    {
        // Busy is a scope guard. While any Busy of the window lives, a close is held back.
        const FormBase::Busy work(&f);
        {
            // A command run from the work's event loop, with the close box clicked meanwhile.
            const FormBase::Busy command(&f);
            // Posted to the window handle and delivered now, as a click on the close box would be.
            QCoreApplication::postEvent(f.windowHandle(), new QCloseEvent);
            QCoreApplication::processEvents();
            // unload answers false while the window is busy.
            EXPECT_FALSE(f.unload()) << "the window's own close command waits too";
        }
        EXPECT_TRUE(f.isLoaded());
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.unloads, 0);
    }
    // Once the last Busy ends, the held-back close is carried out. The frame close and the unload
    // together make a single unload.
    EXPECT_FALSE(f.isLoaded());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.unloads, 1);

    int exits = 0;
    f.useQuitFlag([&] {
        ++exits;
        f.SetQui(0);
        f.unload();
    });
    f.showModeless();
    {
        const FormBase::Busy work(&f);
        // A frame close during work runs the quit flag's exit routine only when the work ends.
        f.close();
        EXPECT_EQ(exits, 0);
    }
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(f.isLoaded());

    // The window may still refuse the close when it comes; a refused close is not asked again.
    f.refuseToClose = true;
    f.showModeless();
    {
        const FormBase::Busy work(&f);
        // This unload is held back and, when the work ends, refused by Form_QueryUnload.
        f.unload();
    }
    EXPECT_TRUE(f.isLoaded());
    f.refuseToClose = false;
    {
        // The refused close is not tried again: work that ends with nothing asked leaves the
        // window as it is.
        const FormBase::Busy work(&f);
    }
    EXPECT_TRUE(f.isLoaded());
    // Now that nothing refuses, a direct unload succeeds.
    EXPECT_TRUE(f.unload());
}
