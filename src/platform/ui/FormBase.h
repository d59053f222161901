#pragma once
// The base of every window of the program.
//
// Lifetime. A window is one object for the whole run, created on first use (Forms::get<T>()).
// Its creation step (Form_Initialize) runs once; its load step (Form_Load) and its data
// controls' opening run at every load; its activation step (Form_Activate) runs every time it
// becomes the program's active window again. Unloading writes and closes its data controls
// and hides it, and gives back what it drew and read (the rows, the connections' pages, its
// window-system window, made again at the next show); the object stays, and the next load
// starts from the design state: the captions,
// texts, enabled and visible states, colours and places the controls had when the window was
// made, and the data controls' design sources.
//
// Activation is the window becoming the program's active window: after it is shown, when a
// window it showed modally closes, and when the person comes back to it from another window
// of the program. Message and input boxes are no windows of the program: their closing does
// not activate the window that showed them.
//
// A window in short:
//
//   class UjVixFormX : public ui::FormBase {
//   public:
//       UjVixFormX() : FormBase("UjVixFormX") {
//           setWindowTitle("Raktári bevét - Palmorin - Velquarin");
//           setClientSizeTwips(15000, 9000);
//           ui::place(&DBGrid1, 120, 120, 7000, 3000);
//           Text5.setKeyFilter(ui::KeyFilter::decimal());
//           Text5.setFocusColour(true);
//           connect(Command1, &QPushButton::clicked, this, &UjVixFormX::Command1_Click);
//           useQuitFlag([this] { Kilepes_Click(); });
//       }
//       static UjVixFormX& instance() { return ui::Forms::get<UjVixFormX>(); }
//   protected:
//       void Form_Activate() override;
//   private:
//       ui::DataControl BevetData{this, "vixrakt.kmx", "BEVET", "Bevétek-Mozgás"};
//       ui::DataGrid DBGrid1{this, BevetData};
//       ui::BoundText Text5{this, BevetData, "MENNYISEG"};
//       QPushButton* Command1 = new QPushButton("OK - Készletezés", client());
//   };

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

#include <QAbstractButton>
class QMenuBar;
class QScrollArea;
class QVBoxLayout;

namespace ui {

// Why a window is being unloaded.
enum class UnloadMode { Frame, Code };
// What the owner does while a modal window is open.
enum class OwnerDuring { Unchanged, Disabled, Hidden };
enum class BorderStyle { None, FixedSingle, Sizable };
enum class StartPosition { Manual, CenterOwner, CenterScreen };

// A control that belongs to a window's lifetime (data controls, grids): it is told when the
// window loads and unloads, and restores its own design state.
class FormPart {
public:
    virtual ~FormPart() = default;
    virtual void saveDesign() {}       // when the window is made
    virtual void restoreDesign() {}    // when it loads again after an unload
    virtual void formLoaded() {}       // after Form_Load
    virtual bool formQueryUnload() { return true; }   // false keeps the window loaded
    virtual void formUnloading() {}    // before the window hides
};

class FormBase : public QWidget {
    Q_OBJECT
public:
    explicit FormBase(const QString& formName);
    ~FormBase() override;

    // The window's name ("UjVixFormX"): the modal-show record of the test double, print job names.
    const QString& formName() const { return name_; }

    // --- lifetime -----------------------------------------------------------------------
    // Loads the window if it is not loaded (restores the design state after an earlier unload,
    // runs Form_Load, opens the data controls); it stays hidden. A caller that fills a window
    // before showing it (a print layout) loads it first.
    void load();
    // Unloads the window as code does: Form_QueryUnload and Form_Unload may cancel, and so does a
    // data control whose pending changes the database refuses; then the data controls close and
    // the window hides. False when cancelled.
    bool unload();
    bool isLoaded() const { return loaded_; }
    // Shows the window modally and returns when it is unloaded or hidden. Owner: the window that
    // shows it (by default the program's active window); during: what the owner does meanwhile.
    void showModal(FormBase* owner = nullptr, OwnerDuring during = OwnerDuring::Unchanged);
    // Shows the window without waiting; owner keeps it on top.
    void showModeless(FormBase* owner = nullptr);
    // Hides the window and keeps it loaded; ends a modal show.
    void hideForm();
    bool isShownModally() const { return shownModally_; }
    // The window it was last shown over (its owner, or the window active at the show).
    FormBase* owner() const { return owner_; }

    // --- work that lets events through ------------------------------------------------
    // Work of a window that lets the event loop run while it goes on (a query under its
    // progress window, a print, a run of pages shown one by one) holds a Busy for as long as it
    // runs. A close asked for meanwhile (the close box, Alt+F4, the window's own close command,
    // the program's exit) waits: unload() says false, and the close is carried out once the
    // window's last such work has ended, so that no work finds its window unloaded and what it
    // uses gone under it. A window that is no FormBase (a report's preview) is held alike: its
    // close waits and is done once its work has ended.
    //
    // The window manager's close of any window that was up when the work began (the window at
    // work, a preview, the window beneath, the main window: by its close button or Alt+F4) waits
    // for the end of all work, also where a modal window blocks that window (the toolkit would
    // drop it), and is then carried out in the order asked, as the window's close box does; the
    // modal windows over such a window are closed first, each as its own close box closes it,
    // so that each runs its own closing steps (the main window's close ends the program). A
    // window shown while the work goes on (a page of a printout, a box) answers its close box
    // at once.
    class Busy {
    public:
        explicit Busy(QWidget* window);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

        // Work that does not go back to the event loop for seconds (a print of many pages)
        // calls this as often as it likes: about every tenth of a second of work it lets the
        // window system's events through, so that the window manager sees the program alive (its
        // ping answered) and the windows repaint, but holds the person's input back. Keys typed
        // meanwhile wait until all work has ended and then go on as keys typed ahead do (in the
        // order typed, to the window that has the keyboard by then); a click made meanwhile is
        // dropped, as it was aimed at a screen that the work has changed since.
        static void letEventsThrough();
        // A box shown while such work goes on (a print's notice of where it went) calls this
        // before it comes up: what was typed and clicked while input was held back is taken out
        // of the toolkit's queue first, so that only what the person types once the box is up
        // answers it, never a key typed during the print.
        static void beforeBox();

    private:
        static void closeAsItsFrame(QWidget* window);

        QPointer<FormBase> form_;
        QPointer<QObject> hold_;   // the close hold of a window that is no FormBase
    };
    // Work of the window holds a Busy now.
    bool isBusy() const { return busy_ > 0; }

    // --- quit flag --------------------------------------------------------------------
    // Windows with a quit flag run their exit routine when closed by the frame while the flag
    // is set; the exit routine clears the flag and unloads the window. An exit routine that
    // leaves the window loaded (a save was refused) keeps it open.
    void SetQui(int val) { qui_ = val; }
    int quitFlag() const { return qui_; }

    // --- design ---------------------------------------------------------------------
    // The area under the menu bar that holds the controls; places are relative to it.
    QWidget* client() const { return client_; }
    // The window's menu bar, made on first use.
    QMenuBar* menuBar();
    void setClientSizeTwips(int width, int height);
    // The window's frame as its design gives it, declared once in any order: a fixed single
    // border is not resizable and has no maximise button; without a control box there is no
    // close, minimise or maximise button (the window closes through its own commands).
    void setBorderStyle(BorderStyle style);
    void setControlBox(bool on);
    // The minimise and maximise buttons of a window with a control box (both by default; a
    // window of a fixed size never offers to maximise).
    void setMinButton(bool on);
    void setMaxButton(bool on);
    BorderStyle borderStyle() const { return borderStyle_; }
    bool controlBox() const { return controlBox_; }
    void setStartPosition(StartPosition pos) { startPosition_ = pos; }
    // Enter clicks the default button (or the focused button), Esc the cancel button.
    void setDefaultButton(QAbstractButton* b) { defaultButton_ = b; }
    void setCancelButton(QAbstractButton* b) { cancelButton_ = b; }
    QAbstractButton* defaultButton() const { return defaultButton_; }
    QAbstractButton* cancelButton() const { return cancelButton_; }
    // A command key: pressed without Shift, Ctrl or Alt with the focus in any control of the
    // window, it runs the command before the control sees it, and goes no further. Enter stands
    // for both Enter keys. A control keeps the key only where it needs it itself: Enter and Esc
    // while a grid cell is being edited store or drop the cell, and a combo's list, a date
    // picker's calendar or a menu open over the window keeps every key until it closes, and the
    // menu bar keeps them while it has the keyboard.
    void setCommandKey(int key, std::function<void()> command);

    // The window of the program that is active (last activated), or null.
    static FormBase* activeForm();

    // For Dialogs implementations: runs an event loop until the modal show ends.
    void execModalLoop();
    // Runs the creation step once (Forms does it on first use).
    void ensureCreated();

signals:
    // The window has unloaded (after Form_Unload, its data controls are closed).
    void unloaded();
    void modalEnded();

protected:
    virtual void Form_Initialize() {}
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_QueryUnload(bool& cancel, UnloadMode mode) {}
    virtual void Form_Unload(bool& cancel) {}

    // The window keeps a quit flag: set now; closing by the frame while it is set runs exitRoutine.
    void useQuitFlag(std::function<void()> exitRoutine);

    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    friend class KeyRouter;
    // Runs the command of a key pressed in receiver, a control of this window; false when the
    // key is no command key here or the control keeps it.
    bool takeCommandKey(QWidget* receiver, const QKeyEvent* k);
    bool requestUnload(UnloadMode mode);
    void finishUnload();
    void giveBackMemory();
    void takeDesignSnapshot();
    void restoreDesignSnapshot();
    std::vector<FormPart*> parts() const;
    void showWindow(FormBase* owner);
    // FormPlacement.cpp: the frame, the fit to the screen, the place and the owned windows.
    void placeOnScreen(FormBase* owner);
    void keepOwnedWindowsAbove();
    QMargins expectedFrame() const;
    void fitToScreen(const QRect& area, const QMargins& frame);
    void becameActive();
    void handBackActivation();

    QString name_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* client_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QScrollArea* scroll_ = nullptr;     // around the client area while the screen is smaller than it
    bool placed_ = false;               // firstPlace_ holds where the client area stood at the first show
    QPoint firstPlace_;
    bool created_ = false;
    bool loaded_ = false;
    bool everUnloaded_ = false;
    bool unloading_ = false;
    bool shownModally_ = false;
    bool expectActivationEcho_ = false;
    int qui_ = 0;
    int busy_ = 0;
    std::optional<UnloadMode> heldUnload_;   // the close asked for while busy
    std::function<void()> exitRoutine_;
    StartPosition startPosition_ = StartPosition::CenterScreen;
    void applyFrame();
    BorderStyle borderStyle_ = BorderStyle::FixedSingle;
    bool controlBox_ = true;
    bool ownedModeless_ = false;
    bool minButton_ = true;
    bool maxButton_ = true;
    QPointer<QAbstractButton> defaultButton_;
    QPointer<QAbstractButton> cancelButton_;
    std::map<int, std::function<void()>> commandKeys_;
    QPointer<FormBase> owner_;          // modal or modeless owner, or the window active at the show
    std::vector<std::function<void()>> design_;
};

// The program's windows: one object of each class, created when first used.
class Forms {
public:
    template <class T>
    static T& get()
    {
        const std::type_index key(typeid(T));
        FormBase* f = find(key);
        if (!f) {
            f = new T();
            add(key, f);
            f->ensureCreated();
        }
        return static_cast<T&>(*f);
    }
    template <class T>
    static bool exists() { return find(std::type_index(typeid(T))) != nullptr; }
    // Deletes every window, the last created first (tests between cases; the program before
    // the QApplication goes away).
    static void clear();

private:
    static FormBase* find(std::type_index key);
    static void add(std::type_index key, FormBase* f);
};

} // namespace ui
