#pragma once
// Every key of the program passes here before the control it is sent to: a window's command
// keys reach it from whichever control has the focus, controls made after the window included
// (cell editors, the inner parts of composite controls), without each window watching its own;
// keys typed right after a command that showed a window go to that window, in the order typed,
// also while the window system still sends them to the window the command ran in, which a modal
// window blocks; keys typed right after the key that closed a menu reach the window too, although
// the window system sends them to the menu; and a letter with Alt or Ctrl is a menu or command
// key in every control, never typed text.

#include <QObject>

class QDialog;
class QKeyEvent;
class QShortcutEvent;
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

protected:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    static bool keepWindow(QObject* watched, QEvent* e);
    static void followKeyboard(QObject* watched, const QEvent* e);
    static bool keptOut(QWidget* w, QEvent* e);
    static void endWait();
    static bool clickAtOnce(QObject* watched, const QShortcutEvent* e);
    static bool handOn(QWidget* hidden, const QKeyEvent* k);
    static void sendTo(QWidget* window, const QKeyEvent* k);
    static QWidget* focusOf(QWidget* window);
    static bool withoutText(QWidget* receiver, QKeyEvent* k);
};

} // namespace ui
