#include "KeyRouter.h"

#include "FormBase.h"
#include "KeyRouterPlatform.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcutEvent>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace ui {

// A key kept until the window it was typed for has the keyboard.
struct KeyRouter::HeldKey {
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode;
    quint32 virtualKey;
    quint32 nativeModifiers;
    QString text;
    bool autoRepeat;
    ushort count;
};

namespace {

// The window the program has shown and activated whose keyboard the window system has not yet
// given it.
QPointer<QWidget> s_awaited;
// The windows the window system may still send the keys to meanwhile: the one that had the
// keyboard, and a window still awaited when a box came up over it (the window manager may give
// the keyboard to it before the box).
std::vector<QPointer<QWidget>> s_from;
// Those of them left open while a modal window is over them. The toolkit drops a key sent to a
// window that a modal window blocks before any filter sees it: what the person typed at once
// would be lost. Until the window shown has the keyboard, such a window is left open to the
// keys: the toolkit blocks no window that a modal window stands for (its transient parent), and
// the router blocks what the toolkit would have blocked, the person's clicks and a closing.
std::vector<QPointer<QWidget>> s_open;
// The modal window they stay open under once it has had the keyboard: some window managers give
// the keyboard back to a window beneath it for a moment afterwards, where the toolkit would drop
// the keys it gets. Until that window goes, they are handed on to it.
QPointer<QWidget> s_keptFor;

// A window being loaded to be shown with the keyboard, and the modal window that was on top when
// its load began (the window left, when that is modal).
QPointer<QWidget> s_opening;
QPointer<QWidget> s_openedOver;

// A box the window being loaded has shown meanwhile: it takes its own keys.
QWidget* boxOfOpening()
{
    QWidget* modal = QApplication::activeModalWidget();
    return s_opening && modal && modal != s_openedOver ? modal : nullptr;
}

// An owner to hide once the window shown over it has the keyboard, and that window.
QPointer<QWidget> s_hideOwner;
QPointer<QWidget> s_hideFor;

// The key events the router hands on itself, which pass as typed: the press or release sent to
// the control, and the toolkit's shortcut check of a press (first seen at the control named).
const QEvent* s_handedOn = nullptr;
QPointer<QObject> s_checkAt;
const QEvent* s_check = nullptr;

// Keys are held at most this long for a window shown that never gets the keyboard (a window
// manager that keeps it elsewhere); then they go to that window as the router hands keys on while
// it waits, so that the keyboard is never lost for good. A window still loading is not shown yet:
// the keys wait for it however long it loads, and the wait is counted from its show.
constexpr int holdAtMostMs = 5000;
QTimer* s_patience = nullptr;
bool s_handOnPosted = false;

template <class T>
bool contains(const std::vector<QPointer<T>>& list, const T* w)
{
    return w && std::any_of(list.begin(), list.end(), [w](const QPointer<T>& p) { return p == w; });
}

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
    if (!contains(s_open, window))
        s_open.emplace_back(window);
}

void putBack()
{
    for (auto it = s_setAside.rbegin(); it != s_setAside.rend(); ++it)
        if (it->window)
            it->window->setTransientParent(it->parent);
    s_setAside.clear();
    s_open.clear();
    s_keptFor = nullptr;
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

bool isKey(QEvent::Type t)
{
    return t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride;
}

// A menu or command key: a shortcut of the window it is typed into may take it.
bool isCommandKey(const QKeyEvent* k)
{
    return k->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
}

// A control that turns a key's text into typed text or a search by it.
bool takesText(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
        || qobject_cast<const QAbstractItemView*>(w);
}

// Whether the window system has given the window the keyboard, as the toolkit knows it: its
// shortcuts answer keys only then.
bool hasKeyboard(const QWidget* w)
{
    return w->windowType() == Qt::Popup ? QApplication::activePopupWidget() == w : QApplication::activeWindow() == w->window();
}

// The window that asked for the keyboard back after a modal window went, and until when it asks
// again where the keyboard goes to no window: a window manager still working through the moves
// of the keyboard among the windows and the box can give it to the box's window as that goes,
// and the keyboard then stays with no window.
QPointer<QWidget> s_askedBack;
QElapsedTimer s_askedBackAt;
QTimer* s_askingBack = nullptr;
constexpr int askBackForMs = 2000;
constexpr int askBackEveryMs = 100;

// A modal window has just gone: the window now on top (the next modal window, else the last of
// those beneath that is still shown) asks the window system for the keyboard.
void askKeyboardBack(const std::vector<QPointer<QWidget>>& beneath)
{
    QWidget* back = QApplication::activeModalWidget();
    for (auto it = beneath.rbegin(); !back && it != beneath.rend(); ++it)
        if (*it && (*it)->isVisible())
            back = *it;
    if (!back || !back->windowHandle())
        return;
    keyplatform::askForKeyboard(back);
    s_askedBack = back;
    s_askedBackAt.start();
    if (s_askingBack)
        s_askingBack->start();
}

// Looked at a few times in the moment after a modal window went: where the window system has
// given the keyboard to no window at all, the window that asked for it takes it (the window
// manager does not always answer the request).
void keyboardToNoWindow()
{
    if (!s_askedBack || !s_askedBack->isVisible() || !s_askedBackAt.isValid() || s_askedBackAt.elapsed() >= askBackForMs
        || QApplication::activePopupWidget())
        return;
    keyplatform::takeKeyboardFromNoWindow(s_askedBack);
}

} // namespace

std::deque<KeyRouter::HeldKey>& KeyRouter::held()
{
    static std::deque<HeldKey> keys;
    return keys;
}

void KeyRouter::install()
{
    static KeyRouter* router = nullptr;
    if (!router && qApp) {
        router = new KeyRouter(qApp);
        qApp->installEventFilter(router);
        s_patience = new QTimer(router);
        s_patience->setSingleShot(true);
        s_patience->setInterval(holdAtMostMs);
        connect(s_patience, &QTimer::timeout, router, &KeyRouter::giveUpHolding);
        s_askingBack = new QTimer(router);
        s_askingBack->setInterval(askBackEveryMs);
        connect(s_askingBack, &QTimer::timeout, router, [] {
            if (s_askedBackAt.elapsed() >= askBackForMs)
                s_askingBack->stop();
            else
                keyboardToNoWindow();
        });
    }
}

void KeyRouter::keyboardTo(QWidget* shown)
{
    QWidget* from = QApplication::activeWindow();
    if (shown == s_opening)
        s_opening = nullptr;
    if (shown == s_hideOwner)
        s_hideOwner = s_hideFor = nullptr;   // shown again: it stays
    // A box over the window still awaited (its opening box): the window system may give the
    // keyboard to either first, and to the window the keys came from until then.
    const bool over = s_awaited && s_awaited != shown && s_awaited->isVisible() && (contains(s_from, from) || !from);
    if (over) {
        if (!contains(s_from, s_awaited.data()))
            s_from.emplace_back(s_awaited);
    } else {
        if (!s_from.empty() || s_awaited || s_keptFor)
            endWait();
        if (from && from != shown)
            s_from.emplace_back(from);
    }
    s_awaited = s_from.empty() ? nullptr : shown;
    if (!held().empty()) {
        if (s_patience)
            s_patience->start();   // counted from the show
        handOnLater();
    }
    if (!s_awaited || !shown->isModal())
        return;
    // The modal window shown has just blocked the windows the keys may still come to.
    for (const QPointer<QWidget>& w : s_from)
        if (w && w != shown)
            leaveOpen(w, shown);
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

void KeyRouter::hideOwner(QWidget* owner, QWidget* shown)
{
    if (QApplication::activeWindow() != owner) {
        owner->hide();
        return;
    }
    s_hideOwner = owner;
    s_hideFor = shown;
}

KeyRouter::Opening::Opening(QWidget* window)
{
    if (s_opening || window->isVisible() || window->testAttribute(Qt::WA_ShowWithoutActivating))
        return;
    window_ = window;
    s_opening = window;
    s_openedOver = QApplication::activeModalWidget();
}

KeyRouter::Opening::~Opening()
{
    if (!window_ || s_opening != window_)
        return;
    // Not shown after all (its load closed it, or failed): what was typed goes where the
    // keyboard is.
    s_opening = nullptr;
    if (!held().empty())
        handOnLater();
}

void KeyRouter::endWait()
{
    s_awaited = nullptr;
    s_from.clear();
    putBack();
    if (!held().empty())
        handOnLater();
}

// The wait ends when the keyboard is with another window, when the window awaited has gone and
// when the person clicks somewhere else. An owner waiting to be hidden goes once another window
// of the program has the keyboard, and stays when the window shown over it has gone before.
void KeyRouter::followKeyboard(QObject* watched, const QEvent* e)
{
    if (!watched->isWidgetType())
        return;
    auto* w = static_cast<QWidget*>(watched);
    const bool activated = e->type() == QEvent::WindowActivate && w->isWindow() && w->windowType() != Qt::Popup;
    if (s_hideOwner) {
        if (activated && w != s_hideOwner && s_hideFor && s_hideFor->isVisible()) {
            QPointer<QWidget> owner = s_hideOwner;
            s_hideOwner = s_hideFor = nullptr;
            owner->hide();
        } else if (e->type() == QEvent::Hide && w == s_hideFor) {
            s_hideOwner = s_hideFor = nullptr;
        }
    }
    if (s_keptFor && !s_awaited) {
        if (activated && contains(s_open, w) && s_keptFor->isVisible()) {
            if (QWindow* wh = s_keptFor->windowHandle())
                wh->requestActivate();
        } else if (e->type() == QEvent::Hide && w == s_keptFor) {
            // Closed while the window manager may still be moving the keyboard to it or away
            // from it, it may leave the keyboard with no window once it has gone.
            askKeyboardBack(s_open);
            putBack();
        } else if (e->type() == QEvent::MouseButtonPress || (activated && w != s_keptFor)) {
            putBack();
        }
        return;
    }
    if (!s_awaited)
        return;
    if (activated && contains(s_from, w)) {
        // The window manager has given the keyboard to a window that the window shown stands
        // over: it goes on to the window shown, as the toolkit passes it on to a modal window.
        if (s_awaited->isModal() && s_awaited->isVisible())
            if (QWindow* wh = s_awaited->windowHandle())
                wh->requestActivate();
        return;
    }
    if (e->type() == QEvent::Hide && w == s_awaited && w->isModal()) {
        // Closed by a key typed ahead before the window system had given it the keyboard: the
        // window manager may still be giving it the keyboard, and leave it with no window once
        // it has gone.
        askKeyboardBack(s_from);
    }
    if (activated && w == s_awaited && w->isModal() && !s_open.empty()) {
        // The modal window has the keyboard: the windows beneath it stay open to keys meanwhile.
        s_keptFor = s_awaited;
        s_awaited = nullptr;
        s_from.clear();
        if (!held().empty())
            handOnLater();
        return;
    }
    if (activated || (e->type() == QEvent::Hide && w == s_awaited) || e->type() == QEvent::MouseButtonPress)
        endWait();
}

// What the toolkit would not let through to a window left open while a modal window is over it.
bool KeyRouter::keptOut(QWidget* w, QEvent* e)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!contains(s_open, w->window()) || !modal || modal == w->window())
        return false;
    if (e->type() == QEvent::Close) {
        e->ignore();
        return true;
    }
    return isPointerInput(e->type());
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease || e->type() == QEvent::MouseButtonPress
        || e->type() == QEvent::MouseButtonRelease)
        keyplatform::noteInput(static_cast<const QInputEvent*>(e));
    if (!s_open.empty() && watched->isWidgetType() && keptOut(static_cast<QWidget*>(watched), e))
        return true;
    if (e->type() == QEvent::Shortcut)
        return clickAtOnce(watched, static_cast<QShortcutEvent*>(e));
    if (e->type() == QEvent::Close)
        return keepWindow(watched, e);
    if (s_awaited || s_hideOwner || s_keptFor)
        followKeyboard(watched, e);
    if (e->type() == QEvent::WindowActivate && !held().empty())
        handOnLater();
    if (!isKey(e->type()) || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    QWidget* top = w->window();
    auto* k = static_cast<QKeyEvent*>(e);
    if (e->type() == QEvent::ShortcutOverride && s_checkAt == watched && !s_check)
        s_check = e;
    const bool handedOn = e == s_handedOn || (s_check && e == s_check);
    if (!handedOn) {
        // Keys typed after held ones wait their turn, and so do keys pressed while a window that
        // takes the keyboard loads (a box it shows meanwhile takes its own).
        if (!held().empty()
            || (s_opening && !s_awaited && e->type() != QEvent::KeyRelease && (!boxOfOpening() || top != boxOfOpening())))
            return hold(e);
        // Typed at once after a command that showed a window: the window manager takes a moment
        // to give it the keyboard, and the keys belong to it as the person sees it on top, or to
        // the message box it has shown meanwhile. They never run a shortcut of the window they
        // reach.
        if (s_keptFor && !s_awaited && contains(s_open, top) && top != s_keptFor && s_keptFor->isVisible()) {
            QWidget* to = QApplication::activeModalWidget();
            return handOn(to && !contains(s_open, to) ? to : s_keptFor.data(), k);
        }
        if (s_awaited && contains(s_from, top)) {
            QWidget* to = QApplication::activeModalWidget();
            if (!to || contains(s_from, to))
                to = s_awaited;
            if (to->isVisible() && to->isEnabled())
                return handOn(to, k);
        }
        // The window system can leave the keyboard with a window that has just hidden while it
        // held the focus (a progress window), or send a menu that has just closed the keys
        // typed while it held the keyboard: the keys belong to the program's active window.
        if (!top->isVisible() && top->windowHandle()
            && (QGuiApplication::focusWindow() == top->windowHandle() || top->windowType() == Qt::Popup))
            if (QWidget* to = handOnTo(top)) {
                if (QWindow* wh = to->windowHandle())
                    wh->requestActivate();
                // A window that already has the keyboard answers the key's shortcuts itself.
                if (e->type() == QEvent::ShortcutOverride && hasKeyboard(to))
                    return false;
                return handOn(to, k);
            }
    }
    if (e->type() == QEvent::ShortcutOverride)
        return false;
    if (e->type() == QEvent::KeyPress && withoutText(w, k))
        return true;
    auto* form = qobject_cast<FormBase*>(top);
    return e->type() == QEvent::KeyPress && form && form->takeCommandKey(w, k);
}

// The window that gets the keys sent to a window that has hidden: the modal window on top (a
// message box, say), else the program's active window, else the one the hidden window stood
// over.
QWidget* KeyRouter::handOnTo(QWidget* hidden)
{
    const auto usable = [hidden](QWidget* w) { return w && w != hidden && w->isVisible() && w->isEnabled(); };
    QWidget* active = QApplication::activeModalWidget();
    if (!usable(active))
        active = FormBase::activeForm();
    if (!usable(active))
        active = hidden->parentWidget() ? hidden->parentWidget()->window() : nullptr;
    return usable(active) ? active : nullptr;
}

// A key that reached another window than the one it belongs to goes to that one. No shortcut of
// the window it reached runs; a menu or command key waits until the window it belongs to has the
// keyboard, when it runs there as typed (with what was typed after it); any other key goes to
// that window's focused control at once.
bool KeyRouter::handOn(QWidget* to, QKeyEvent* k)
{
    if (k->type() == QEvent::ShortcutOverride) {
        k->accept();
        return true;
    }
    if (k->type() == QEvent::KeyPress && isCommandKey(k) && !hasKeyboard(to))
        return hold(k);
    sendTo(to, k);
    return true;
}

bool KeyRouter::hold(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        e->accept();   // no window's shortcut before the key's turn
        return true;
    }
    const auto* k = static_cast<const QKeyEvent*>(e);
    held().push_back({k->type(), k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(), k->nativeModifiers(),
                      k->text(), k->isAutoRepeat(), ushort(k->count())});
    if (s_patience && !s_patience->isActive() && !s_opening)
        s_patience->start();
    handOnLater();
    return true;
}

void KeyRouter::handOnLater()
{
    if (s_handOnPosted || !qApp)
        return;
    s_handOnPosted = true;
    QMetaObject::invokeMethod(qApp, [] { handOnHeld(); }, Qt::QueuedConnection);
}

// The held keys go on one at a time once no window is awaited or loading: each to the
// window that has the keyboard by then, and a key that opens a window leaves the next to wait
// for that one.
void KeyRouter::handOnHeld()
{
    s_handOnPosted = false;
    // A box the window shows while it loads has the keyboard meanwhile.
    if (held().empty() || s_awaited || (s_opening && !boxOfOpening()))
        return;
    QWidget* to = QApplication::activePopupWidget();
    if (!to)
        to = QApplication::activeModalWidget();
    if (!to)
        to = QApplication::activeWindow();
    if (!to || !to->isVisible()) {
        // No window of the program has the keyboard yet: the presses wait for one, a release
        // whose press has gone on before (its window has gone since) is of use to none.
        while (!held().empty() && held().front().type == QEvent::KeyRelease)
            held().pop_front();
        if (held().empty())
            s_patience->stop();
        return;
    }
    const HeldKey h = held().front();
    held().pop_front();
    if (held().empty())
        s_patience->stop();
    else
        handOnLater();
    typeInto(to, h, true);
}

// A key, again, to the window's focused control (an open menu takes its own). Typed: as the
// window system hands it to the window that has the keyboard, its shortcuts first.
void KeyRouter::typeInto(QWidget* window, const HeldKey& h, bool asTyped)
{
    QPointer<QWidget> target = window->windowType() == Qt::Popup ? window : focusOf(window);
    if (!target)
        return;
    if (h.type == QEvent::KeyPress && asTyped) {
        const QPointer<QObject> checkAt = s_checkAt;
        const QEvent* check = s_check;
        s_checkAt = target.data();
        s_check = nullptr;
        const bool shortcut = keyplatform::shortcutTakes(target, h.key, h.modifiers, h.text, h.autoRepeat, h.count);
        s_checkAt = checkAt;
        s_check = check;
        if (shortcut || !target)
            return;
    }
    QKeyEvent again(h.type, h.key, h.modifiers, h.scanCode, h.virtualKey, h.nativeModifiers, h.text, h.autoRepeat, h.count);
    const QEvent* before = s_handedOn;
    s_handedOn = &again;
    QApplication::sendEvent(target, &again);
    s_handedOn = before;
}

// The window awaited never got the keyboard: the held keys go to it now, as keys are handed on
// while the wait lasts, and the keys after them go on as typed.
void KeyRouter::giveUpHolding()
{
    if (s_opening)
        return;   // still loading: its keys wait for it
    QWidget* to = s_awaited ? QApplication::activeModalWidget() : nullptr;
    if (!to || contains(s_from, to))
        to = s_awaited;
    std::deque<HeldKey> keys;
    keys.swap(held());
    for (const HeldKey& h : keys)
        if (to && to->isVisible())
            typeInto(to, h, hasKeyboard(to));
}

// An open menu holds the keyboard, and the window system goes on sending it the keys the person
// types after the key that closes it (Esc, Alt, Enter on an item) until the program has answered
// that key: on a busy machine the next letter or Esc. Closed, the menu loses its window-system
// window at once, and the keys sent to that window are dropped; hidden, it keeps the window, takes
// the keys and hands them on to the window that has the keyboard now. A menu made to be deleted
// when it closes is closed as always.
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
