#pragma once
// What the key router asks of the window system and of the toolkit beyond their public
// interfaces, in one place: the X server's word on who holds the keyboard, taking it back only
// from no window, and the toolkit's own shortcut step for a key typed again. Elsewhere (the
// offscreen platform of the tests) the window system is asked through the toolkit alone.

#include <QString>
#include <Qt>

class QInputEvent;
class QObject;
class QWidget;

namespace ui::keyplatform {

// Watches the window system's events the router needs (once, when the router is installed).
// keyboardGiven is told of every window of the program the window system gives the keyboard to,
// as soon as the window system tells (the toolkit takes note later, and not at all where it has
// counted the window as the active one already).
void install(void (*keyboardGiven)(QWidget* window));

// Remembers the window system's time of an input event the program got from it (keys and the
// mouse): the program asks for the keyboard only as of that moment, never over a later change.
void noteInput(const QInputEvent* e);

// Asks the window manager to give the keyboard to the window, as of the last input the program
// got: a window manager that weighs the moment gives it to the program only if the person has
// done nothing since elsewhere; nothing is asked while another program's window has the keyboard.
// Used instead of the toolkit's activation, which asks as of now.
void askForKeyboard(QWidget* window);

// Gives the keyboard back to the window a modal box was shown over once the box has gone, as of
// the last input the program got: the X server ignores the request where the keyboard has moved
// anywhere since (a click into another program), however the moments fall, and nothing is asked
// while another program's window has it. (A window manager gives the keyboard to the window a
// box stood over as the box goes, so the request never comes too late.)
void giveKeyboardBack(QWidget* window);

// A window that is about to go passes the keyboard on to another window of the program where it
// holds the keyboard itself, and once more where the window manager then gives it to another
// window of the program, until the person's next key or click: another program that the person
// has clicked into since keeps it, the X server and the window manager weighing the moments.
void passKeyboardOn(QWidget* going, QWidget* to);

// Gives the keyboard to a modal window from a window of the program beneath it that the window
// manager has given it to instead, from the X server, where that window holds it: as of the last
// input the program got, or as of now where the window manager's move was later. A window manager
// asked to do it may think the modal window has it already (icewm, answering the toolkit's request
// for the window beneath after the modal window's), and do nothing.
void keyboardUpTo(QWidget* modal, QWidget* from);

// Shows the window as QWidget::show does, dated as of the last input the program got: a window
// manager that weighs the moment gives it the keyboard as it comes on the screen only if the
// person has done nothing since elsewhere (the toolkit would date it now, after a click into
// another program meanwhile), and at once where the person opened it with that key or click.
// A window closed a moment ago is shown once the window manager has let it go.
void showAsOfLastInput(QWidget* window);

// Gives the keyboard to the window where the window system holds it with no window at all
// (nobody's, or following the pointer where no other program's window is under it), as of the
// last input the program got, or as of now where the window manager's own moves since make that
// too early: the server is held while it looks and takes, so another program is never robbed.
void takeKeyboardFromNoWindow(QWidget* window);

// The toolkit's own step for a key press from the window system: the focused control may claim
// the key, else the shortcuts of the active window get it. Whether a shortcut took it.
bool shortcutTakes(QObject* target, int key, Qt::KeyboardModifiers modifiers, const QString& text, bool autoRepeat,
                   ushort count);

} // namespace ui::keyplatform
