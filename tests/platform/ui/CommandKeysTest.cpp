// A window's command keys reach it from whichever control has the focus, a control made after
// the window loaded included; a control that needs the key itself keeps it (a grid cell being
// edited keeps Enter and Esc, an open combo list keeps Esc); Shift, Ctrl and Alt leave the keys
// to the controls, but a letter with Alt or Ctrl types nothing. Enter and Esc also reach a
// window's default and cancel buttons from every kind of control, and a layout window's Enter to
// its focused go-on button. A menu made to go when it closes goes when a key closes it. A window
// that takes every key while it is up (a progress window) takes none once it has hidden.
#include "Controls.h"
#include "DataControl.h"
#include "DataGrid.h"
#include "Database.h"
#include "FormBase.h"
#include "PrintLayoutWindow.h"
#include "Printing.h"
#include "Format.h"
#include "KeyRouter.h"
#include "ScriptedDialogs.h"
#include "support/TempFolder.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QWindow>
#include <gtest/gtest.h>
// The window system's word on a window's state, as the toolkit's platform interface hands it on.
#include <qpa/qwindowsysteminterface.h>
#include <map>
#include <vector>

using namespace ui;

namespace {

engine::FieldDef textField(const char* name)
{
    engine::FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = engine::FieldType::Text;
    f.size = 40;
    return f;
}

// A window with one control of each kind.
class ControlsProbe : public FormBase {
public:
    explicit ControlsProbe(const char* name)
        : FormBase(name)
    {
        setClientSizeTwips(9000, 6000);
        place(&DBGrid1, 120, 120, 6000, 3000);
        Data1.setVisible(false);
        place(Text1, 120, 3300, 2000, 285);
        place(Combo1, 2200, 3300, 2000, 315);
        place(Combo2, 4300, 3300, 2000, 315);
        place(DTPicker1, 120, 3800, 2000, 315);
        place(Check1, 2200, 3800, 2000, 285);
        for (ComboBox* c : {Combo1, Combo2})
            c->addItems({"egy", "kettő"});
    }
    DataControl Data1{this, "betarol.mdb", "Tetelek"};
    DataGrid DBGrid1{this, Data1};
    TextBox* Text1 = new TextBox(this);
    ComboBox* Combo1 = new ComboBox(this, true);
    ComboBox* Combo2 = new ComboBox(this, false);
    DatePicker* DTPicker1 = new DatePicker(this);
    CheckBox* Check1 = new CheckBox(this, "Jelölő");
};

// Command keys that count their runs, and a plain button.
class KeysProbe : public ControlsProbe {
public:
    KeysProbe()
        : ControlsProbe("KeysProbe")
    {
        place(Command1, 4300, 3800, 1500, 375);
        for (int key : {Qt::Key_Return, Qt::Key_F3, Qt::Key_F4, Qt::Key_Escape})
            setCommandKey(key, [this, key] { ++runs[key]; });
    }
    QPushButton* Command1 = new QPushButton("Gomb", client());
    std::map<int, int> runs;
};

// No command keys; a default and a cancel button.
class ButtonsProbe : public ControlsProbe {
public:
    ButtonsProbe()
        : ControlsProbe("ButtonsProbe")
    {
        place(Ok, 4300, 3800, 1500, 375);
        place(Megse, 6000, 3800, 1500, 375);
        setDefaultButton(Ok);
        setCancelButton(Megse);
        QObject::connect(Ok, &QPushButton::clicked, [this] { ++oks; });
        QObject::connect(Megse, &QPushButton::clicked, [this] { ++cancels; });
    }
    QPushButton* Ok = new QPushButton("OK", client());
    QPushButton* Megse = new QPushButton("Mégse", client());
    int oks = 0;
    int cancels = 0;
};

int NyomtatasMegszakitva = -1;

class LapNyomFormX : public PrintLayoutWindow {
public:
    LapNyomFormX()
        : PrintLayoutWindow("LapNyomFormX", 10875, 13245, QPageLayout::Portrait)
    {
        setCancelFlag([](int v) { NyomtatasMegszakitva = v; });
        addLabel(1, "LAP", 3120, 720, 0, 0, layoutFont(14.25, true));
    }
};

class CommandKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto db = engine::Database::create(folder.file("betarol.mdb"));
        db->createTable("Tetelek", {textField("Nev"), textField("Hely")});
        db->execute("insert into Tetelek values ('Alma', 'Eger')");
        db->execute("insert into Tetelek values ('Körte', 'Pécs')");
    }
    void TearDown() override { Forms::clear(); }

    template <class W>
    static W& shown()
    {
        W& w = Forms::get<W>();
        w.showModeless();
        w.windowHandle()->requestActivate();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }));
        return w;
    }
    // Puts the focus into the control and presses the key as the window system does: to the
    // window that holds the keyboard, which hands it to the focused control.
    static void pressIn(QWidget* control, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        control->setFocus(Qt::OtherFocusReason);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused && (focused == control || control->isAncestorOf(focused)))
            << control->metaObject()->className() << " did not take the focus";
        ASSERT_TRUE(QGuiApplication::focusWindow());
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key(key), mods);
    }

    TempFolder folder;
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(CommandKeysTest, TheWindowTakesItsKeysFromEveryKindOfControl)
{
    KeysProbe& w = shown<KeysProbe>();
    // A control made after the window loaded, as a window that adds one at run time.
    auto* later = new TextBox(&w);
    place(later, 6200, 3300, 2000, 285);
    later->show();
    const std::pair<const char*, QWidget*> controls[] = {
        {"grid", w.DBGrid1.view()}, {"text box", w.Text1},   {"editable combo", w.Combo1}, {"list combo", w.Combo2},
        {"date picker", w.DTPicker1}, {"check box", w.Check1}, {"button", w.Command1},     {"later box", later}};
    for (const auto& [name, control] : controls) {
        for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_F3, Qt::Key_F4, Qt::Key_Escape}) {
            w.runs.clear();
            pressIn(control, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            const int command = key == Qt::Key_Enter ? Qt::Key_Return : key;   // the keypad's Enter is Enter
            EXPECT_EQ(w.runs[command], 1) << name << " key " << key;
        }
    }
    EXPECT_FALSE(w.Combo2->view()->isVisible()) << "F4 ran the command, it did not open the list";
    EXPECT_EQ(w.Text1->text(), "") << "the command keys typed nothing";
    w.unload();
}

TEST_F(CommandKeysTest, ShiftCtrlAndAltLeaveTheKeysToTheControls)
{
    KeysProbe& w = shown<KeysProbe>();
    for (Qt::KeyboardModifier mod : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
        for (int key : {Qt::Key_F3, Qt::Key_Escape, Qt::Key_Return})
            pressIn(w.Text1, key, mod);
    EXPECT_TRUE(w.runs.empty()) << "no command ran";
    w.unload();
}

TEST_F(CommandKeysTest, AltAndCtrlWithALetterTypeNothingWhileAltGrCharactersReachTheKeyFilter)
{
    KeysProbe& w = shown<KeysProbe>();
    auto* digits = new TextBox(&w);
    place(digits, 6200, 3300, 2000, 285);
    digits->setKeyFilter(KeyFilter::digits());
    digits->show();
    w.DBGrid1.setAllowUpdate(true);
    QTableView* v = w.DBGrid1.view();
    // The cell being typed into, opened as F2 opens it, emptied.
    const auto openCell = [&]() -> QLineEdit* {
        v->setCurrentIndex(w.DBGrid1.model()->index(0, 1));
        pressIn(v, Qt::Key_F2);
        auto* cell = qobject_cast<QLineEdit*>(v->indexWidget(v->currentIndex()));
        if (cell)
            cell->clear();
        return cell;
    };
    const auto emptied = [](QLineEdit* box) {
        box->clear();
        box->setFocus(Qt::OtherFocusReason);
        return box;
    };

    struct Box {
        const char* name;
        std::function<QWidget*()> open;   // the empty box
        QString withAltGr;                // what AltGr+V ("@" on a Hungarian keyboard) leaves in it
        int beeps;
    };
    const Box boxes[] = {
        {"text box", [&] { return emptied(w.Text1); }, "@", 0},
        {"digit box", [&] { return emptied(digits); }, "", 1},
        {"grid cell", openCell, "@", 0},
        {"editable combo", [&] { return emptied(w.Combo1->lineEdit()); }, "@", 0},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.name);
        auto* box = qobject_cast<QLineEdit*>(b.open());
        ASSERT_TRUE(box);
        const int beeps = dialogs.beeps();
        // Alt and Ctrl with a letter are menu and command keys: the window system sends them to
        // the box when no menu answers them.
        for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
                                             Qt::AltModifier | Qt::ControlModifier})
            for (Qt::Key key : {Qt::Key_T, Qt::Key_Q})
                QTest::keyClick(QGuiApplication::focusWindow(), key, mods);
        EXPECT_EQ(box->text().toStdString(), "") << "a letter with Alt or Ctrl was typed";
        // AltGr comes as the character with the group switch (X11, Hungarian layout): it is typed
        // where the box's key filter takes it.
        QTest::sendKeyEvent(QTest::Click, QGuiApplication::focusWindow(), Qt::Key_At, QStringLiteral("@"), Qt::GroupSwitchModifier);
        EXPECT_EQ(box->text(), b.withAltGr);
        EXPECT_EQ(dialogs.beeps() - beeps, b.beeps);
        // The box's own Ctrl commands still work.
        box->setText(QStringLiteral("Alma"));
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(box->selectedText(), "Alma") << "Ctrl+A selected nothing";
        ASSERT_TRUE(QApplication::focusWidget() == box || QApplication::focusWidget() == box->parentWidget())
            << "the keys went elsewhere";
    }
    // A list combo chooses no entry by a letter with Alt or Ctrl.
    w.Combo2->setCurrentIndex(0);
    for (Qt::KeyboardModifier mods : {Qt::AltModifier, Qt::ControlModifier})
        pressIn(w.Combo2, Qt::Key_K, mods);
    EXPECT_EQ(w.Combo2->currentIndex(), 0);
    w.unload();
}

TEST_F(CommandKeysTest, AGridCellBeingEditedKeepsEnterAndEscThenTheWindowHasThem)
{
    KeysProbe& w = shown<KeysProbe>();
    w.DBGrid1.setAllowUpdate(true);
    QTableView* v = w.DBGrid1.view();
    v->setCurrentIndex(w.DBGrid1.model()->index(0, 1));

    // Enter stores the cell and closes it; the window's Enter does not run.
    pressIn(v, Qt::Key_F2);   // opens the cell
    auto* editor = qobject_cast<QLineEdit*>(v->indexWidget(v->currentIndex()));
    ASSERT_TRUE(editor);
    editor->setText("Vác");
    pressIn(editor, Qt::Key_Return);
    EXPECT_EQ(v->indexWidget(v->currentIndex()), nullptr) << "the cell is closed";
    EXPECT_EQ(w.Data1.rs().value("Hely").asText(), QString::fromUtf8("Vác")) << "and stored";
    EXPECT_EQ(w.runs[Qt::Key_Return], 0);

    // Esc closes the cell, dropping what was typed; the next Esc is the window's.
    pressIn(v, Qt::Key_F2);
    editor = qobject_cast<QLineEdit*>(v->indexWidget(v->currentIndex()));
    ASSERT_TRUE(editor);
    editor->setText("Ózd");
    pressIn(editor, Qt::Key_Escape);
    EXPECT_EQ(v->indexWidget(v->currentIndex()), nullptr);
    EXPECT_EQ(w.runs[Qt::Key_Escape], 0);
    EXPECT_EQ(v->currentIndex().data().toString(), QString::fromUtf8("Vác"));
    pressIn(v, Qt::Key_Escape);
    EXPECT_EQ(w.runs[Qt::Key_Escape], 1);

    // F3 is no key of the cell: it runs from the open cell too.
    pressIn(v, Qt::Key_F2);
    editor = qobject_cast<QLineEdit*>(v->indexWidget(v->currentIndex()));
    ASSERT_TRUE(editor);
    pressIn(editor, Qt::Key_F3);
    EXPECT_EQ(w.runs[Qt::Key_F3], 1);
    w.unload();
}

TEST_F(CommandKeysTest, AnOpenComboListKeepsEsc)
{
    KeysProbe& w = shown<KeysProbe>();
    w.Combo2->setFocus();
    w.Combo2->showPopup();
    ASSERT_TRUE(w.Combo2->view()->isVisible());
    QWidget* list = QApplication::activePopupWidget();
    ASSERT_TRUE(list);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(w.Combo2->view()->isVisible()) << "Esc closed the list";
    EXPECT_EQ(w.runs[Qt::Key_Escape], 0);
    EXPECT_TRUE(w.isVisible());
    w.unload();
}

TEST_F(CommandKeysTest, TheMenuBarKeepsEnterAndEscWhileItHasTheKeyboard)
{
    KeysProbe& w = shown<KeysProbe>();
    w.menuBar()->addMenu(QString::fromUtf8("&Adatok"))->addAction(QString::fromUtf8("Új adat"));
    int back = 0;
    QObject::connect(w.menuBar()->addAction(QString::fromUtf8("&Vissza")), &QAction::triggered, [&] { ++back; });
    // Keys go where the window system sends them: to an open menu, else to the window.
    const auto press = [&w](int key) {
        if (QWidget* menu = QApplication::activePopupWidget())
            QTest::keyClick(menu, Qt::Key(key));
        else
            QTest::keyClick(w.windowHandle(), Qt::Key(key));
    };

    // From the menu to the command beside it; Enter runs the command, not the window's Enter.
    pressIn(w.Text1, Qt::Key_A, Qt::AltModifier);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    press(Qt::Key_Right);
    ASSERT_EQ(w.menuBar()->activeAction()->text(), QString::fromUtf8("&Vissza"));
    press(Qt::Key_Return);
    EXPECT_EQ(back, 1);
    EXPECT_EQ(w.runs[Qt::Key_Return], 0);

    // Esc closes the menu, the next leaves the bar; only then is Esc the window's again.
    pressIn(w.Text1, Qt::Key_A, Qt::AltModifier);
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    EXPECT_EQ(w.menuBar()->activeAction(), nullptr);
    EXPECT_EQ(w.runs[Qt::Key_Escape], 0);
    press(Qt::Key_Escape);
    EXPECT_EQ(w.runs[Qt::Key_Escape], 1);
    w.unload();
}

TEST_F(CommandKeysTest, EnterAndEscReachTheDefaultAndCancelButtonsFromEveryKindOfControl)
{
    ButtonsProbe& w = shown<ButtonsProbe>();
    const std::pair<const char*, QWidget*> controls[] = {{"grid", w.DBGrid1.view()},    {"text box", w.Text1},
                                                         {"editable combo", w.Combo1}, {"list combo", w.Combo2},
                                                         {"date picker", w.DTPicker1}, {"check box", w.Check1}};
    for (const auto& [name, control] : controls) {
        w.oks = w.cancels = 0;
        pressIn(control, Qt::Key_Return);
        pressIn(control, Qt::Key_Enter, Qt::KeypadModifier);   // the keypad's Enter is Enter
        pressIn(control, Qt::Key_Escape);
        EXPECT_EQ(w.oks, 2) << name;
        EXPECT_EQ(w.cancels, 1) << name;
    }
    w.unload();
}

// Escape on a layout window is its "Mégse" (tested with the layout window itself); Enter on the
// focused go-on button goes on.
TEST_F(CommandKeysTest, EnterPressesTheLayoutWindowsGoOnButtonWhichHasTheFocus)
{
    LapNyomFormX& page = Forms::get<LapNyomFormX>();
    page.setLabel(1, "1. oldal");
    dialogs.onModal("LapNyomFormX", [&](FormBase& f) {
        f.windowHandle()->requestActivate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &f; }));
        ASSERT_EQ(QApplication::focusWidget(), page.continueButton()) << "the go-on button has the focus";
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    });
    page.showModal();
    EXPECT_FALSE(page.isLoaded()) << "Enter went on";
    EXPECT_EQ(NyomtatasMegszakitva, 0) << "going on is no cancel";
    EXPECT_TRUE(dialogs.printJobs().empty());
}

TEST_F(CommandKeysTest, AMenuMadeToGoWhenItClosesIsGoneWhenEscClosesIt)
{
    // The toolkit's own context menu of a text box deletes itself when it closes; only the
    // program's menus stay, hidden, to take the keys typed while they close.
    KeysProbe& w = shown<KeysProbe>();
    w.Text1->setFocus();
    const QPoint at(5, 5);
    QContextMenuEvent opening(QContextMenuEvent::Keyboard, at, w.Text1->mapToGlobal(at));
    QApplication::sendEvent(w.Text1, &opening);
    QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu) << "no context menu came up";
    ASSERT_TRUE(menu->testAttribute(Qt::WA_DeleteOnClose));
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu; })) << "the closed menu was kept";
    w.unload();
}

namespace {

// A window a command opens: a box and two buttons that share a letter, one of its own.
class OpenedProbe : public FormBase {
public:
    OpenedProbe()
        : FormBase("OpenedProbe")
    {
        setClientSizeTwips(6000, 2000);
        place(Box, 120, 120, 3000, 285);
        place(Mentes, 120, 600, 1500, 375);
        place(Modositas, 1800, 600, 1500, 375);
        place(Kilepes, 3480, 600, 1500, 375);
        for (QPushButton* b : {Mentes, Modositas, Kilepes})
            QObject::connect(b, &QPushButton::clicked, [this, b] { ++clicks[b]; });
    }
    TextBox* Box = new TextBox(this);
    QPushButton* Mentes = new QPushButton("&Mentés", client());
    QPushButton* Modositas = new QPushButton("&Módosítás", client());
    QPushButton* Kilepes = new QPushButton("&Kilépés", client());
    std::map<QPushButton*, int> clicks;
};

} // namespace

TEST_F(CommandKeysTest, AButtonLetterOfItsOwnClicksAtOnceASharedOneOnlyMovesTheFocus)
{
    OpenedProbe& w = shown<OpenedProbe>();
    pressIn(w.Box, Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(w.clicks[w.Kilepes], 1) << "its own letter clicked it";
    for (QPushButton* next : {w.Mentes, w.Modositas, w.Mentes}) {
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_M, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
    EXPECT_EQ(w.clicks[w.Mentes] + w.clicks[w.Modositas], 0) << "a shared letter clicked a button";
    w.unload();
}

TEST_F(CommandKeysTest, KeysTypedBeforeTheOpenedWindowHasTheKeyboardReachItsFirstControl)
{
    // The window system still sends them to the window the command ran in; the window opened has
    // no focused control until it is activated.
    KeysProbe& from = shown<KeysProbe>();
    OpenedProbe& opened = Forms::get<OpenedProbe>();
    opened.showModeless();
    ASSERT_NE(QApplication::activeWindow(), &opened) << "the window is already active: no keys typed ahead";
    ASSERT_EQ(opened.focusWidget(), nullptr);
    // Sent as the window system's keys reach the window that has them, before the window system
    // has told the program that the keyboard moved.
    QWidget* typedInto = from.focusWidget() ? from.focusWidget() : &from;
    for (Qt::Key key : {Qt::Key_A, Qt::Key_B})
        QTest::keyClick(typedInto, key);
    EXPECT_EQ(opened.Box->text().toStdString(), "ab");
    EXPECT_EQ(from.Text1->text().toStdString(), "");
    opened.unload();
    from.unload();
}

TEST_F(CommandKeysTest, AButtonLetterTypedBeforeTheOpenedWindowHasTheKeyboardClicksItsButtonOnceItHasIt)
{
    OpenedProbe& opened = Forms::get<OpenedProbe>();
    ButtonsProbe& from = shown<ButtonsProbe>();
    auto* own = new QPushButton("&Kilépés", from.client());   // the same letter in the window left
    int ownClicks = 0;
    QObject::connect(own, &QPushButton::clicked, [&] { ++ownClicks; });
    own->show();
    opened.showModeless();
    ASSERT_NE(QApplication::activeWindow(), &opened) << "the window is already active: no keys typed ahead";
    QTest::keyClick(from.windowHandle(), Qt::Key_K, Qt::AltModifier);
    QTest::keyClick(from.windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.clicks[opened.Kilepes] == 1; })) << "the letter did not reach the window";
    EXPECT_EQ(ownClicks, 0) << "the letter clicked the button of the window left";
    EXPECT_EQ(from.oks, 0) << "the Enter typed after it went to the window left";
    opened.unload();
    from.unload();
}

TEST_F(CommandKeysTest, TheWindowUnderABoxTakesNoCloseAndNoClickWhileTheBoxWaitsForTheKeyboard)
{
    ButtonsProbe& w = shown<ButtonsProbe>();
    QDialog box(&w);
    auto* answer = new QLineEdit(&box);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    KeyRouter::keyboardTo(&box);
    ASSERT_NE(QApplication::activeWindow(), &box) << "the box is already active";
    // The window is left open to the keys typed meanwhile, which go to the box...
    // (sent as the window system's events reach a window, before it has told the program that
    // the keyboard moved)...
    QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_A);
    EXPECT_EQ(answer->text().toStdString(), "a");
    // ...but neither the window system's close nor a click reaches it.
    QCloseEvent close;
    QApplication::sendEvent(w.windowHandle(), &close);
    EXPECT_TRUE(w.isLoaded() && w.isVisible()) << "the window was closed under the box";
    QTest::mouseClick(w.Ok, Qt::LeftButton);
    EXPECT_EQ(w.oks, 0) << "a click reached the window under the box";
    box.hide();
    w.unload();
}

namespace {

// A window whose load lasts, as over a large warehouse or on a busy machine, and lets the event
// loop run meanwhile (as a load with a progress window does): the keys the person types reach the
// program during it.
class SlowToOpenProbe : public FormBase {
public:
    SlowToOpenProbe()
        : FormBase("SlowToOpenProbe")
    {
        setClientSizeTwips(6000, 2000);
        place(Box, 120, 120, 3000, 285);
    }
    TextBox* Box = new TextBox(this);
    int loadMs = 0;
    // Keys typed into the window left while the load runs: when, after the load began, and which.
    std::vector<std::pair<int, Qt::Key>> typed;
    QPointer<QWidget> typedInto;

protected:
    void Form_Load() override
    {
        QElapsedTimer since;
        since.start();
        size_t next = 0;
        while (since.elapsed() < loadMs) {
            for (; next < typed.size() && since.elapsed() >= typed[next].first; ++next)
                if (typedInto)   // the presses: the releases do nothing in a box
                    QTest::keyPress(typedInto, typed[next].second);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    }
};

} // namespace

TEST_F(CommandKeysTest, KeysTypedWhileAWindowTakesLongToOpenWaitForItAndNeverReachTheWindowLeft)
{
    // The load lasts longer than the router ever held keys for a window before; the last key
    // comes after that while the window still loads. The window left is a window of its own or a
    // modal one (whose modal loop the opening runs in).
    for (const bool leftModal : {false, true}) {
        SCOPED_TRACE(leftModal ? "the window left is modal" : "the window left is modeless");
        ButtonsProbe& from = Forms::get<ButtonsProbe>();
        SlowToOpenProbe& slow = Forms::get<SlowToOpenProbe>();
        slow.loadMs = 6000;
        slow.typed = {{300, Qt::Key_A}, {2000, Qt::Key_B}, {5500, Qt::Key_C}};
        slow.typedInto = from.Text1;
        QString got;
        const auto open = [&] {
            from.windowHandle()->requestActivate();
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &from; }));
            from.Text1->setFocus();
            dialogs.onModal("SlowToOpenProbe", [&](FormBase& f) {
                (void)QTest::qWaitFor([&] { return slow.Box->text().size() >= 3; }, 3000);
                got = slow.Box->text();
                f.unload();
            });
            slow.showModal();
        };
        if (leftModal) {
            dialogs.onModal("ButtonsProbe", [&](FormBase& f) {
                open();
                f.unload();
            });
            from.showModal();
        } else {
            from.showModeless();
            open();
            from.unload();
        }
        EXPECT_EQ(got.toStdString(), "abc") << "the keys typed while the window opened";
        EXPECT_EQ(from.Text1->text().toStdString(), "") << "the window left";
        from.Text1->clear();
    }
}

namespace {

// A window that takes every key while it is up without taking the keyboard from the window it
// stands over, as the progress window does.
class KeyHolder : public QWidget {
public:
    KeyHolder()
    {
        setWindowFlag(Qt::Tool);
        setAttribute(Qt::WA_ShowWithoutActivating);
        resize(200, 40);
    }
    int keys = 0;

protected:
    void showEvent(QShowEvent*) override { grabKeyboard(); }
    void hideEvent(QHideEvent*) override { releaseKeyboard(); }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

} // namespace

TEST_F(CommandKeysTest, AWindowThatTookEveryKeyWhileUpTakesNoneOnceHiddenWhatTheWindowSystemSaysOfIt)
{
    // A window manager can tell of a window it has just unmapped as minimised, and then as
    // restored: the toolkit then shows the hidden window again to itself (its show event, not the
    // screen), and the window takes the keyboard as it does when it comes up.
    KeysProbe& w = shown<KeysProbe>();
    KeyHolder holder;
    holder.show();
    holder.hide();
    // The offscreen platform activates every window it shows, in its own time: the keyboard is
    // back with the window before the window system speaks of the hidden one.
    QCoreApplication::processEvents();
    w.windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }));
    for (Qt::WindowState state : {Qt::WindowMinimized, Qt::WindowNoState})
        QWindowSystemInterface::handleWindowStateChanged<QWindowSystemInterface::SynchronousDelivery>(holder.windowHandle(),
                                                                                                      state);
    ASSERT_FALSE(holder.isVisible());
    ASSERT_EQ(QWidget::keyboardGrabber(), &holder) << "the hidden window did not take the keyboard: nothing to show";
    // The person types into the window that has the keyboard: each key is its own.
    for (int key : {Qt::Key_F3, Qt::Key_Escape}) {
        pressIn(w.Text1, key);
        EXPECT_EQ(w.runs[key], 1) << QKeySequence(key).toString().toStdString();
    }
    pressIn(w.Text1, Qt::Key_A);
    EXPECT_EQ(w.Text1->text().toStdString(), "a");
    EXPECT_EQ(holder.keys, 0) << "the hidden window took keys";
    w.unload();
}
