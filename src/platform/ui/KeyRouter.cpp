#include "KeyRouter.h"

#include "FormBase.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcutEvent>
#include <QTextEdit>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace ui {

namespace {

// The window the program has shown and activated whose keyboard the window system has not yet
// given it, and the window that still gets the keys meanwhile.
QPointer<QWidget> s_awaited;
QPointer<QWidget> s_from;
// That window while the window shown is modal. The toolkit drops a key sent to a window that a
// modal window blocks before any filter sees it, and the window system goes on sending the keys
// to the window that had the keyboard until the window manager has given it to the new window:
// what the person typed at once would be lost. Until then the window is left open to the keys:
// the toolkit blocks no window that a modal window stands for (its transient parent), and the
// router blocks what the toolkit would have blocked, the person's clicks and a closing.
QPointer<QWidget> s_open;

// The transient parents set aside for that, with the ones the windows had, in the order changed.
struct SetAside {
    QPointer<QWindow> window;
    QPointer<QWindow> parent;
};
std::vector<SetAside> s_setAside;

void setAside(QWindow* w, QWindow* parent)
{
    if (std::none_of(s_setAside.begin(), s_setAside.end(), [w](const SetAside& a) { return a.window == w; }))
        s_setAside.push_back({w, w->transientParent()});
    w->setTransientParent(parent);   // the toolkit works out again whether a modal window blocks w
}

// The window with the keyboard is made transient for the modal window on top, which the toolkit
// then does not let block it. The modal window's own line of transient parents must not lead
// back to it, or the toolkit's look-up of ancestors would go round for ever: the link is set
// aside meanwhile (the window manager keeps what it was told when the window was shown).
void leaveOpen(QWidget* window, QWidget* modal)
{
    QWindow* w = window->windowHandle();
    QWindow* m = modal->windowHandle();
    if (!w || !m || w == m)
        return;
    for (QWindow* up = m; up; up = up->transientParent())
        if (up->transientParent() == w) {
            setAside(up, nullptr);
            break;
        }
    setAside(w, m);
}

void putBack()
{
    for (auto it = s_setAside.rbegin(); it != s_setAside.rend(); ++it)
        if (it->window)
            it->window->setTransientParent(it->parent);
    s_setAside.clear();
}

bool isPointerInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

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
    if (s_open && s_open != from)
        endWait();
    s_awaited = from && from != shown ? shown : nullptr;
    s_from = s_awaited ? from : nullptr;
    if (!s_awaited || !shown->isModal())
        return;
    // The modal window shown has just blocked the window with the keyboard.
    leaveOpen(from, shown);
    s_open = from;
}

int KeyRouter::exec(QDialog& dialog)
{
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setResult(0);
    QEventLoop loop;
    connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(&dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    QPointer<QDialog> guard(&dialog);
    dialog.show();
    keyboardTo(&dialog);
    if (dialog.isVisible())
        loop.exec(QEventLoop::DialogExec);
    return guard ? guard->result() : 0;
}

void KeyRouter::endWait()
{
    s_awaited = nullptr;
    s_from = nullptr;
    s_open = nullptr;
    putBack();
}

// The wait ends when the keyboard is with another window, when the window awaited has gone and
// when the person clicks somewhere else.
void KeyRouter::followKeyboard(QObject* watched, const QEvent* e)
{
    if (!watched->isWidgetType())
        return;
    auto* w = static_cast<QWidget*>(watched);
    if ((e->type() == QEvent::WindowActivate && w->isWindow() && w != s_from && w->windowType() != Qt::Popup)
        || (e->type() == QEvent::Hide && w == s_awaited) || e->type() == QEvent::MouseButtonPress)
        endWait();
}

// What the toolkit would not let through to the window left open while a modal window is over it.
bool KeyRouter::keptOut(QWidget* w, QEvent* e)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (w->window() != s_open || !modal || modal == s_open)
        return false;
    if (e->type() == QEvent::Close) {
        e->ignore();
        return true;
    }
    return isPointerInput(e->type());
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* e)
{
    if (s_open && watched->isWidgetType() && keptOut(static_cast<QWidget*>(watched), e))
        return true;
    if (e->type() == QEvent::Shortcut)
        return clickAtOnce(watched, static_cast<QShortcutEvent*>(e));
    if (e->type() == QEvent::Close)
        return keepWindow(watched, e);
    if (s_awaited)
        followKeyboard(watched, e);
    if ((e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease && e->type() != QEvent::ShortcutOverride)
        || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    QWidget* top = w->window();
    auto* k = static_cast<QKeyEvent*>(e);
    // Typed at once after a command that showed a window: the window manager takes a moment to
    // give it the keyboard, and the keys belong to it as the person sees it on top, or to the
    // message box it has shown meanwhile. They come as key presses, never as shortcuts of the
    // window that had the keyboard.
    if (s_awaited && top == s_from) {
        QWidget* to = QApplication::activeModalWidget();
        if (!to || to == top)
            to = s_awaited;
        if (to->isVisible() && to->isEnabled()) {
            if (e->type() == QEvent::ShortcutOverride)
                e->accept();
            else
                sendTo(to, k);
            return true;
        }
    }
    if (e->type() == QEvent::ShortcutOverride)
        return false;
    if (!top->isVisible() && top->windowHandle()
        && (QGuiApplication::focusWindow() == top->windowHandle() || top->windowType() == Qt::Popup))
        return handOn(top, k);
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
    // The modal window on top (a message box, say), else the program's active window, else the
    // one the hidden window stood over.
    QWidget* active = QApplication::activeModalWidget();
    if (!usable(active))
        active = FormBase::activeForm();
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

// A button's Alt letter clicks it at once, as Enter and Space do: the toolkit clicks it only after
// a moment's pressed look, and the keys typed meanwhile would go to the window the button is in
// instead of the window the button opens. A letter that several buttons share only moves the
// focus among them, as before.
bool KeyRouter::clickAtOnce(QObject* watched, const QShortcutEvent* e)
{
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || e->isAmbiguous() || !button->isEnabled() || !button->isVisible())
        return false;
    button->click();
    return true;
}

// The control that has the window's focus, or gets it when the window becomes active: the first
// in its tab order that takes the focus, as the toolkit chooses it then.
QWidget* KeyRouter::focusOf(QWidget* window)
{
    if (QWidget* f = window->focusWidget())
        return f;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->isVisibleTo(window) && w->isEnabled()) {
            w->setFocus(Qt::ActiveWindowFocusReason);
            return w;
        }
    return window;
}

// The key again, to the window's focused control.
void KeyRouter::sendTo(QWidget* window, const QKeyEvent* k)
{
    QWidget* target = focusOf(window);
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
