#pragma once
// Every key of the program passes here before the control it is sent to: a window's command
// keys reach it from whichever control has the focus, controls made after the window included
// (cell editors, the inner parts of composite controls), without each window watching its own;
// keys typed right after a command that opens a window go to that window, in the order typed,
// also while it still loads (however long), while the window system still sends them to the
// window the command ran in (which a modal window blocks, or which the command hides) or to a
// menu that has just closed, and never run a command of the window the person left; a menu or
// command key among them (a letter with Alt or Ctrl) waits until the window has the keyboard and
// then runs there, as it would have a moment later; and a letter with Alt or Ctrl is a menu or
// command key in every control, never typed text.
//
// How it goes (KeyRouter.cpp): the router's whole state is one object (KeyboardState) whose
// phase says where the keyboard is on its way (Free, Awaiting a window shown, UnderBox while a
// modal box holds it over windows left open); a window loading and keys held wait beside the
// phase. Every key the router sends again goes through one step (handOn). What it asks of the
// window system and the toolkit beyond their public interfaces is in KeyRouterPlatform.

#include <QObject>
#include <QPointer>

class QDialog;
class QKeyEvent;
class QWidget;

namespace ui {

class KeyRouter : public QObject {
public:
    // Watches the program's keys from now on (once; the windows call it when they are made).
    static void install();
    // The program has just shown and activated this window: keys that reach the window that had
    // the keyboard are its own (or a message box's over it) until the window system has given
    // the keyboard to another window, the window has gone or the person has clicked somewhere
    // else.
    static void keyboardTo(QWidget* shown);
    // Shows the dialog modally and returns its result once it is done, as QDialog::exec() does,
    // with the keys typed at once after the command that showed it kept for it (keyboardTo).
    static int exec(QDialog& dialog);
    // A key typed while long work held the person's input back, given once the work has ended:
    // it waits its turn behind the keys held before it and goes on as they do, to the window
    // that has the keyboard by then.
    static void typedMeanwhile(const QKeyEvent* key);
    // Hides the owner of a window about to be shown modally over it. An owner that holds the
    // keyboard is hidden only once the window system has given the keyboard to the window shown
    // (or to a box over it): hidden at once, it would leave the keys typed meanwhile to no window
    // of the program.
    static void hideOwner(QWidget* owner, QWidget* shown);

    // A window that takes the keyboard is being loaded and shown: keys typed while it loads
    // (when its load lets the event loop run, a progress window up) wait for it, however long it
    // loads. Ends when the window is shown (keyboardTo) or when the opening is over without it.
    class Opening {
    public:
        explicit Opening(QWidget* window);
        ~Opening();
        Opening(const Opening&) = delete;
        Opening& operator=(const Opening&) = delete;

    private:
        QPointer<QWidget> window_;
    };

protected:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override;
};

} // namespace ui
