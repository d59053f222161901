#include "KeyRouter.h"

#include "FormBase.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWindow>

namespace ui {

namespace {

// The window the program has shown and activated whose keyboard the window system has not yet
// given it, and the window that still gets the keys meanwhile.
QPointer<QWidget> s_awaited;
QPointer<QWidget> s_from;

// A control that turns a key's text into typed text or a search by it.
bool takesText(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
        || qobject_cast<const QAbstractItemView*>(w);
}

} // namespace

void KeyRouter::install()
{
    static KeyRouter* router = nullptr;
    if (!router && qApp) {
        router = new KeyRouter(qApp);
        qApp->installEventFilter(router);
    }
}

void KeyRouter::keyboardTo(QWidget* shown)
{
    QWidget* from = QApplication::activeWindow();
    s_awaited = from && from != shown ? shown : nullptr;
    s_from = from;
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Close)
        return keepWindow(watched, e);
    if (s_awaited && ((e->type() == QEvent::WindowActivate && watched == s_awaited) || e->type() == QEvent::MouseButtonPress))
        s_awaited = nullptr;
    if ((e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    QWidget* top = w->window();
    auto* k = static_cast<QKeyEvent*>(e);
    if (!top->isVisible() && top->windowHandle()
        && (QGuiApplication::focusWindow() == top->windowHandle() || top->windowType() == Qt::Popup))
        return handOn(top, k);
    // Typed at once after a command that showed a window: the window manager takes a moment to
    // give it the keyboard, and the keys belong to it, as the person sees it on top.
    if (s_awaited && top == s_from && s_awaited->isVisible() && s_awaited->isEnabled()) {
        sendTo(s_awaited, k);
        return true;
    }
    if (e->type() == QEvent::KeyPress && withoutText(w, k))
        return true;
    auto* form = qobject_cast<FormBase*>(top);
    return e->type() == QEvent::KeyPress && form && form->takeCommandKey(w, k);
}

// The window system can leave the keyboard with a window that has just hidden while it held
// the focus (a progress window), or send a menu that has just closed the keys typed while it
// held the keyboard: the keys then belong to the program's active window, which gets the focus
// back, so that they reach it as if it had never lost it.
bool KeyRouter::handOn(QWidget* hidden, const QKeyEvent* k)
{
    const auto usable = [hidden](QWidget* w) { return w && w != hidden && w->isVisible() && w->isEnabled(); };
    // The program's active window, else the one the hidden window stood over.
    QWidget* active = FormBase::activeForm();
    if (!usable(active))
        active = hidden->parentWidget() ? hidden->parentWidget()->window() : nullptr;
    if (!usable(active))
        return false;
    if (QWindow* wh = active->windowHandle())
        wh->requestActivate();
    sendTo(active, k);
    return true;
}

// An open menu holds the keyboard, and the window system goes on sending it the keys the person
// types after the key that closes it (Esc, Alt, Enter on an item) until the program has answered
// that key: on a busy machine the next letter or Esc. Closed, the menu loses its window-system
// window at once, and the keys sent to that window are dropped; hidden, it keeps the window, takes
// the keys and hands them on to the window that has the keyboard now (handOn). A menu made to be
// deleted when it closes is closed as always.
bool KeyRouter::keepWindow(QObject* watched, QEvent* e)
{
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu || !menu->isVisible() || menu->testAttribute(Qt::WA_DeleteOnClose))
        return false;
    menu->hide();
    e->ignore();
    return true;
}

// The key again, to the window's focused control.
void KeyRouter::sendTo(QWidget* window, const QKeyEvent* k)
{
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent again(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), k->count());
    QApplication::sendEvent(target, &again);
}

// A letter with Alt is a menu key and one with Ctrl a command key, as on the desktop the program
// was made for: when no menu answers it, the window system still sends it to the control with the
// focus, and the toolkit types Alt's letter (some layouts give their third characters with Alt).
// Such a key goes on without its text, so that a box types nothing and a list searches for
// nothing, while the control's own Ctrl commands (select all, copy) work as before. AltGr is no
// Alt: X11 reports it as the group switch or with no modifier, and its characters are typed
// through the box's key filter as any other.
bool KeyRouter::withoutText(QWidget* receiver, QKeyEvent* k)
{
    if (!(k->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) || k->text().isEmpty() || !k->text().at(0).isPrint()
        || !takesText(receiver))
        return false;
    QKeyEvent bare(k->type(), k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(), k->nativeModifiers(),
                   QString(), k->isAutoRepeat(), k->count());
    QApplication::sendEvent(receiver, &bare);
    // The bare key has gone up to the parents itself where the receiver left it.
    k->accept();
    return true;
}

} // namespace ui
