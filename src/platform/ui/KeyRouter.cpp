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
#include <QShortcutEvent>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace ui {

namespace {

// Where the keyboard is on its way, as far as the router follows it.
enum class Phase {
    Free,       // keys go where the window system sends them
    Awaiting,   // a window shown and activated has not yet been given the keyboard: the keys that
                // reach the windows it came from are its own (or a box's over it)
    UnderBox,   // a modal window has had the keyboard; the windows beneath it stay open to keys,
                // which are its own, until it goes (some window managers give the keyboard back
                // to a window beneath for a moment)
};

// A key as typed, kept to be sent again.
struct Key {
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode;
    quint32 virtualKey;
    quint32 nativeModifiers;
    QString text;
    bool autoRepeat;
    ushort count;

    static Key of(const QKeyEvent* k)
    {
        return {k->type(), k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(), k->nativeModifiers(),
                k->text(), k->isAutoRepeat(), ushort(k->count())};
    }
};

// A transient parent set aside while a window is left open under a modal window, with the one
// the window had.
struct SetAside {
    QPointer<QWindow> window;
    QPointer<QWindow> parent;
};

// Keys are held at most this long for a window shown that never gets the keyboard (a window
// manager that keeps it elsewhere); then they go to that window as the router hands keys on while
// it waits, so that the keyboard is never lost for good. A window still loading is not shown yet:
// the keys wait for it however long it loads, and the wait is counted from its show.
constexpr int holdAtMostMs = 5000;
// After a modal window went, the window now on top takes the keyboard for this long where the
// window system holds it with no window, looking this often.
constexpr int askBackForMs = 2000;
constexpr int askBackEveryMs = 100;

// The router's whole state.
struct KeyboardState {
    // Awaiting: the window shown, and the windows the window system may still send the keys to
    // meanwhile (the one that had the keyboard, and a window still awaited when a box came up over
    // it: the window manager may give the keyboard to it before the box).
    QPointer<QWidget> awaited;
    std::vector<QPointer<QWidget>> from;
    // UnderBox: the modal window that has had the keyboard.
    QPointer<QWidget> box;
    // The windows left open to keys while a modal window is over them (Awaiting a modal window,
    // and UnderBox). The toolkit drops a key sent to a window that a modal window blocks before
    // any filter sees it: what the person typed at once would be lost. Such a window is made
    // transient for the modal window, which the toolkit then does not let block it; the router
    // blocks what the toolkit would have blocked, the person's clicks and a closing.
    std::vector<QPointer<QWidget>> open;
    std::vector<SetAside> setAside;

    // A window being loaded to be shown with the keyboard, and the modal window on top when its
    // load began (the window left, when that is modal).
    QPointer<QWidget> loading;
    QPointer<QWidget> loadingOver;

    // An owner to hide once the window shown over it has the keyboard, and that window.
    QPointer<QWidget> ownerToHide;
    QPointer<QWidget> hideFor;

    // Keys held until the window they were typed for has the keyboard, in the order typed.
    std::deque<Key> held;
    bool handOnPosted = false;
    QTimer* patience = nullptr;

    // The key events the router sends itself, which pass as typed: the press or release sent to
    // the control, and the toolkit's shortcut check of a press (first seen at the control named).
    const QEvent* handedOn = nullptr;
    QPointer<QObject> checkAt;
    const QEvent* check = nullptr;

    // The window that asked for the keyboard back after a modal window went, and since when.
    QPointer<QWidget> askedBack;
    QElapsedTimer askedBackAt;
    QTimer* askingBack = nullptr;

    Phase phase() const
    {
        if (awaited)
            return Phase::Awaiting;
        if (box)
            return Phase::UnderBox;
        return Phase::Free;
    }
};

KeyboardState s;

template <class T>
bool contains(const std::vector<QPointer<T>>& list, const T* w)
{
    return w && std::any_of(list.begin(), list.end(), [w](const QPointer<T>& p) { return p == w; });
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

// A box the window being loaded has shown meanwhile: it takes its own keys.
QWidget* boxOfLoading()
{
    QWidget* modal = QApplication::activeModalWidget();
    return s.loading && modal && modal != s.loadingOver ? modal : nullptr;
}

// --- windows left open under a modal window ---------------------------------------------------

void setAside(QWindow* w, QWindow* parent)
{
    if (std::none_of(s.setAside.begin(), s.setAside.end(), [w](const SetAside& a) { return a.window == w; }))
        s.setAside.push_back({w, w->transientParent()});
    w->setTransientParent(parent);   // the toolkit works out again whether a modal window blocks w
}

// The modal window's own line of transient parents must not lead back to the window left open,
// or the toolkit's look-up of ancestors would go round for ever: the link is set aside meanwhile
// (the window manager keeps what it was told when the window was shown).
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
    if (!contains(s.open, window))
        s.open.emplace_back(window);
}

void putBack()
{
    for (auto it = s.setAside.rbegin(); it != s.setAside.rend(); ++it)
        if (it->window)
            it->window->setTransientParent(it->parent);
    s.setAside.clear();
    s.open.clear();
    s.box = nullptr;
}

// What the toolkit would not let through to a window left open while a modal window is over it.
bool keptOut(QWidget* w, QEvent* e)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!contains(s.open, w->window()) || !modal || modal == w->window())
        return false;
    if (e->type() == QEvent::Close) {
        e->ignore();
        return true;
    }
    return isPointerInput(e->type());
}

// --- the keyboard back after a modal window went ----------------------------------------------

// A modal window has just gone: the window now on top (the next modal window, else the last of
// those beneath that is still shown) takes the keyboard back unless it has moved since the
// program's last input, and for a moment takes it where the window system holds it with no window: a window manager still working
// through the moves of the keyboard among the windows and the box can give it to the box's
// window as that goes, and the keyboard then stays with no window.
void askKeyboardBack(const std::vector<QPointer<QWidget>>& beneath)
{
    QWidget* back = QApplication::activeModalWidget();
    for (auto it = beneath.rbegin(); !back && it != beneath.rend(); ++it)
        if (*it && (*it)->isVisible())
            back = *it;
    if (!back || !back->windowHandle())
        return;
    keyplatform::giveKeyboardBack(back);
    s.askedBack = back;
    s.askedBackAt.start();
    if (s.askingBack)
        s.askingBack->start();
}

void lookForKeyboardWithNoWindow()
{
    if (!s.askedBack || !s.askedBack->isVisible() || !s.askedBackAt.isValid() || s.askedBackAt.elapsed() >= askBackForMs
        || QApplication::activePopupWidget())
        return;
    keyplatform::takeKeyboardFromNoWindow(s.askedBack);
}

// --- handing keys on --------------------------------------------------------------------------

// The control that has the window's focus, or gets it when the window becomes active: the first
// in its tab order that takes the focus, as the toolkit chooses it then.
QWidget* focusOf(QWidget* window)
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

// The one way a key goes on to another window than the one the window system sent it to: to
// that window's focused control (an open menu takes its own). Typed: as the window system hands
// it to the window that has the keyboard, its shortcuts first.
void handOn(QWidget* window, const Key& h, bool asTyped)
{
    QPointer<QWidget> target = window->windowType() == Qt::Popup ? window : focusOf(window);
    if (!target)
        return;
    if (h.type == QEvent::KeyPress && asTyped) {
        const QPointer<QObject> checkAt = s.checkAt;
        const QEvent* check = s.check;
        s.checkAt = target.data();
        s.check = nullptr;
        const bool shortcut = keyplatform::shortcutTakes(target, h.key, h.modifiers, h.text, h.autoRepeat, h.count);
        s.checkAt = checkAt;
        s.check = check;
        if (shortcut || !target)
            return;
    }
    QKeyEvent again(h.type, h.key, h.modifiers, h.scanCode, h.virtualKey, h.nativeModifiers, h.text, h.autoRepeat, h.count);
    const QEvent* before = s.handedOn;
    s.handedOn = &again;
    QApplication::sendEvent(target, &again);
    s.handedOn = before;
}

void handOnHeld();

void handOnHeldLater()
{
    if (s.handOnPosted || !qApp)
        return;
    s.handOnPosted = true;
    QMetaObject::invokeMethod(qApp, [] { handOnHeld(); }, Qt::QueuedConnection);
}

// The held keys go on one at a time once no window is awaited or loading: each to the window that
// has the keyboard by then, and a key that opens a window leaves the next to wait for that one.
void handOnHeld()
{
    s.handOnPosted = false;
    // A box the window shows while it loads has the keyboard meanwhile.
    if (s.held.empty() || s.phase() == Phase::Awaiting || (s.loading && !boxOfLoading()))
        return;
    QWidget* to = QApplication::activePopupWidget();
    if (!to)
        to = QApplication::activeModalWidget();
    if (!to)
        to = QApplication::activeWindow();
    if (!to || !to->isVisible()) {
        // No window of the program has the keyboard yet: the presses wait for one, a release
        // whose press has gone on before (its window has gone since) is of use to none.
        while (!s.held.empty() && s.held.front().type == QEvent::KeyRelease)
            s.held.pop_front();
        if (s.held.empty())
            s.patience->stop();
        return;
    }
    const Key h = s.held.front();
    s.held.pop_front();
    if (s.held.empty())
        s.patience->stop();
    else
        handOnHeldLater();
    handOn(to, h, true);
}

// The key waits its turn.
bool hold(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        e->accept();   // no window's shortcut before the key's turn
        return true;
    }
    s.held.push_back(Key::of(static_cast<const QKeyEvent*>(e)));
    if (s.patience && !s.patience->isActive() && !s.loading)
        s.patience->start();
    handOnHeldLater();
    return true;
}

// The window awaited never got the keyboard: the held keys go to it now, as keys are handed on
// while the wait lasts, and the keys after them go on as typed.
void giveUpHolding()
{
    if (s.loading)
        return;   // still loading: its keys wait for it
    QWidget* to = s.awaited ? QApplication::activeModalWidget() : nullptr;
    if (!to || contains(s.from, to))
        to = s.awaited;
    std::deque<Key> keys;
    keys.swap(s.held);
    for (const Key& h : keys)
        if (to && to->isVisible())
            handOn(to, h, hasKeyboard(to));
}

// A key that reached another window than the one it belongs to goes to that one. No shortcut of
// the window it reached runs; a menu or command key waits until the window it belongs to has the
// keyboard, when it runs there as typed (with what was typed after it); any other key goes to
// that window's focused control at once.
bool belongsTo(QWidget* to, QKeyEvent* k)
{
    if (k->type() == QEvent::ShortcutOverride) {
        k->accept();
        return true;
    }
    if (k->type() == QEvent::KeyPress && isCommandKey(k) && !hasKeyboard(to))
        return hold(k);
    handOn(to, Key::of(k), false);
    return true;
}

// The window that gets the keys sent to a window that has hidden: the modal window on top (a
// message box, say), else the program's active window, else the one the hidden window stood
// over.
QWidget* windowInsteadOf(QWidget* hidden)
{
    const auto usable = [hidden](QWidget* w) { return w && w != hidden && w->isVisible() && w->isEnabled(); };
    QWidget* active = QApplication::activeModalWidget();
    if (!usable(active))
        active = FormBase::activeForm();
    if (!usable(active))
        active = hidden->parentWidget() ? hidden->parentWidget()->window() : nullptr;
    return usable(active) ? active : nullptr;
}

// The wait for the window shown ends: the keys held go on.
void endWait()
{
    s.awaited = nullptr;
    s.from.clear();
    putBack();
    if (!s.held.empty())
        handOnHeldLater();
}

// --- following the keyboard -------------------------------------------------------------------

// An owner waiting to be hidden goes once another window of the program has the keyboard, and
// stays when the window shown over it has gone before.
void followOwnerToHide(QWidget* w, const QEvent* e, bool activated)
{
    if (activated && w != s.ownerToHide && s.hideFor && s.hideFor->isVisible()) {
        QPointer<QWidget> owner = s.ownerToHide;
        s.ownerToHide = s.hideFor = nullptr;
        owner->hide();
    } else if (e->type() == QEvent::Hide && w == s.hideFor) {
        s.ownerToHide = s.hideFor = nullptr;
    }
}

// The window system has given the keyboard to a window that a modal window stands over (the
// window manager's choice, or its answer to a late request for that window): it goes on to the
// modal window, as the toolkit passes it on to a modal window, from the X server as soon as it
// says so. Asking the window manager is not enough: icewm, having given the keyboard to a box
// and then to the window the box came up over, left a request for the box unanswered (a box
// without the keyboard over the issue list in about one opening in five).
void keyboardGivenBeneath(QWidget* w)
{
    if (s.phase() == Phase::UnderBox && contains(s.open, w) && s.box->isVisible())
        keyplatform::keyboardUpTo(s.box, w);
    else if (s.phase() == Phase::Awaiting && contains(s.from, w) && s.awaited->isModal() && s.awaited->isVisible())
        keyplatform::keyboardUpTo(s.awaited, w);
}

// UnderBox ends when the box has gone, when the person clicks and when another window has the
// keyboard; a window beneath that the window manager gives the keyboard passes it on to the box.
void followUnderBox(QWidget* w, const QEvent* e, bool activated)
{
    if (activated && contains(s.open, w) && s.box->isVisible()) {
        keyboardGivenBeneath(w);
    } else if (e->type() == QEvent::Hide && w == s.box) {
        // Closed while the window manager may still be moving the keyboard to it or away from
        // it, it may leave the keyboard with no window once it has gone.
        askKeyboardBack(s.open);
        putBack();
    } else if (e->type() == QEvent::MouseButtonPress || (activated && w != s.box)) {
        putBack();
    }
}

// Awaiting ends when the keyboard is with another window, when the window awaited has gone and
// when the person clicks somewhere else; a modal window that gets it moves on to UnderBox.
void followAwaiting(QWidget* w, const QEvent* e, bool activated)
{
    if (activated && contains(s.from, w)) {
        // The window manager has given the keyboard to a window that the window shown stands
        // over.
        keyboardGivenBeneath(w);
        return;
    }
    if (e->type() == QEvent::Hide && w == s.awaited && w->isModal()) {
        // Closed by a key typed ahead before the window system had given it the keyboard: the
        // window manager may still be giving it the keyboard, and leave it with no window once
        // it has gone.
        askKeyboardBack(s.from);
    }
    if (activated && w == s.awaited && w->isModal() && !s.open.empty()) {
        s.box = s.awaited;
        s.awaited = nullptr;
        s.from.clear();
        if (!s.held.empty())
            handOnHeldLater();
        return;
    }
    if (activated || (e->type() == QEvent::Hide && w == s.awaited) || e->type() == QEvent::MouseButtonPress)
        endWait();
}

void followKeyboard(QObject* watched, const QEvent* e)
{
    if (!watched->isWidgetType())
        return;
    auto* w = static_cast<QWidget*>(watched);
    const bool activated = e->type() == QEvent::WindowActivate && w->isWindow() && w->windowType() != Qt::Popup;
    if (s.ownerToHide)
        followOwnerToHide(w, e, activated);
    switch (s.phase()) {
    case Phase::UnderBox:
        followUnderBox(w, e, activated);
        break;
    case Phase::Awaiting:
        followAwaiting(w, e, activated);
        break;
    case Phase::Free:
        break;
    }
}

// Where a key the window system sent belongs, when it is not the window it reached; whether the
// router took it.
bool route(QWidget* w, QKeyEvent* k)
{
    QWidget* top = w->window();
    // Keys typed after held ones wait their turn, and so do keys pressed while a window that
    // takes the keyboard loads (a box it shows meanwhile takes its own).
    if (!s.held.empty()
        || (s.loading && s.phase() != Phase::Awaiting && k->type() != QEvent::KeyRelease
            && (!boxOfLoading() || top != boxOfLoading())))
        return hold(k);
    switch (s.phase()) {
    case Phase::UnderBox:
        // Typed while the box stands: the keys belong to it, or to the message box it has shown
        // meanwhile.
        if (contains(s.open, top) && top != s.box && s.box->isVisible()) {
            QWidget* to = QApplication::activeModalWidget();
            return belongsTo(to && !contains(s.open, to) ? to : s.box.data(), k);
        }
        break;
    case Phase::Awaiting:
        // Typed at once after a command that showed a window: the window manager takes a moment
        // to give it the keyboard, and the keys belong to it as the person sees it on top, or to
        // the message box it has shown meanwhile.
        if (contains(s.from, top)) {
            QWidget* to = QApplication::activeModalWidget();
            if (!to || contains(s.from, to))
                to = s.awaited;
            if (to->isVisible() && to->isEnabled())
                return belongsTo(to, k);
        }
        break;
    case Phase::Free:
        break;
    }
    // The window system can leave the keyboard with a window that has just hidden while it held
    // the focus (a progress window), or send a menu that has just closed the keys typed while it
    // held the keyboard: the keys belong to the program's active window.
    if (!top->isVisible() && top->windowHandle()
        && (QGuiApplication::focusWindow() == top->windowHandle() || top->windowType() == Qt::Popup))
        if (QWidget* to = windowInsteadOf(top)) {
            if (QWindow* wh = to->windowHandle())
                wh->requestActivate();
            // A window that already has the keyboard answers the key's shortcuts itself.
            if (k->type() == QEvent::ShortcutOverride && hasKeyboard(to))
                return false;
            return belongsTo(to, k);
        }
    return false;
}

// --- what every key meets ---------------------------------------------------------------------

// A window that takes every key while it is up (the progress window grabs the keyboard as it is
// shown) can be shown again to itself once it has hidden: a window manager tells of a window it
// has just unmapped as minimised and then as restored (icewm, of a progress window up for a moment
// on a busy machine), and the toolkit sends the hidden window the show event of a restored window
// without putting it on the screen. Its grab would take every key typed into the program's windows
// from then on. A hidden window holds no keyboard: its grab goes, and the key goes to the window
// the window system gave it to, as every key typed there goes (the toolkit has looked for its
// shortcuts there already); a key that comes while the program has no such window waits for one.
bool takenFromHiddenGrab(QWidget* w, QKeyEvent* k)
{
    if (k->type() == QEvent::ShortcutOverride || w != QWidget::keyboardGrabber() || w->isVisible())
        return false;
    w->releaseKeyboard();
    QWidget* to = QApplication::activeWindow();
    if (!to || !to->isVisible())
        return hold(k);
    QKeyEvent again(k->type(), k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(), k->nativeModifiers(),
                    k->text(), k->isAutoRepeat(), ushort(k->count()));
    QApplication::sendEvent(focusOf(to), &again);
    return true;
}

// An open menu holds the keyboard, and the window system goes on sending it the keys the person
// types after the key that closes it (Esc, Alt, Enter on an item) until the program has answered
// that key: on a busy machine the next letter or Esc. Closed, the menu loses its window-system
// window at once, and the keys sent to that window are dropped; hidden, it keeps the window, takes
// the keys and hands them on to the window that has the keyboard now. A menu made to be deleted
// when it closes is closed as always.
bool keepWindow(QObject* watched, QEvent* e)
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
bool clickAtOnce(QObject* watched, const QShortcutEvent* e)
{
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || e->isAmbiguous() || !button->isEnabled() || !button->isVisible())
        return false;
    button->click();
    return true;
}

// A letter with Alt is a menu key and one with Ctrl a command key, as on the desktop the program
// was made for: when no menu answers it, the window system still sends it to the control with the
// focus, and the toolkit types Alt's letter (some layouts give their third characters with Alt).
// Such a key goes on without its text, so that a box types nothing and a list searches for
// nothing, while the control's own Ctrl commands (select all, copy) work as before. AltGr is no
// Alt: X11 reports it as the group switch or with no modifier, and its characters are typed
// through the box's key filter as any other.
bool withoutText(QWidget* receiver, QKeyEvent* k)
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

} // namespace

void KeyRouter::install()
{
    static KeyRouter* router = nullptr;
    if (!router && qApp) {
        router = new KeyRouter(qApp);
        qApp->installEventFilter(router);
        keyplatform::install(&keyboardGivenBeneath);
        s.patience = new QTimer(router);
        s.patience->setSingleShot(true);
        s.patience->setInterval(holdAtMostMs);
        connect(s.patience, &QTimer::timeout, router, &giveUpHolding);
        s.askingBack = new QTimer(router);
        s.askingBack->setInterval(askBackEveryMs);
        connect(s.askingBack, &QTimer::timeout, router, [] {
            if (s.askedBackAt.elapsed() >= askBackForMs)
                s.askingBack->stop();
            else
                lookForKeyboardWithNoWindow();
        });
    }
}

void KeyRouter::keyboardTo(QWidget* shown)
{
    QWidget* from = QApplication::activeWindow();
    if (shown == s.loading)
        s.loading = nullptr;
    if (shown == s.ownerToHide)
        s.ownerToHide = s.hideFor = nullptr;   // shown again: it stays
    // A box over the window still awaited (its opening box): the window system may give the
    // keyboard to either first, and to the window the keys came from until then.
    const bool over = s.awaited && s.awaited != shown && s.awaited->isVisible() && (contains(s.from, from) || !from);
    if (over) {
        if (!contains(s.from, s.awaited.data()))
            s.from.emplace_back(s.awaited);
    } else {
        if (!s.from.empty() || s.phase() != Phase::Free)
            endWait();
        if (from && from != shown)
            s.from.emplace_back(from);
    }
    s.awaited = s.from.empty() ? nullptr : shown;
    if (!s.held.empty()) {
        if (s.patience)
            s.patience->start();   // counted from the show
        handOnHeldLater();
    }
    if (!s.awaited || !shown->isModal())
        return;
    // The modal window shown has just blocked the windows the keys may still come to.
    for (const QPointer<QWidget>& w : s.from)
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
    keyplatform::showAsOfLastInput(&dialog);
    keyboardTo(&dialog);
    if (dialog.isVisible())
        loop.exec(QEventLoop::DialogExec);
    return guard ? guard->result() : 0;
}

void KeyRouter::typedMeanwhile(const QKeyEvent* key)
{
    install();
    std::unique_ptr<QEvent> typed(key->clone());
    hold(typed.get());
}

void KeyRouter::hideOwner(QWidget* owner, QWidget* shown)
{
    if (QApplication::activeWindow() != owner) {
        owner->hide();
        return;
    }
    s.ownerToHide = owner;
    s.hideFor = shown;
}

KeyRouter::Opening::Opening(QWidget* window)
{
    if (s.loading || window->isVisible() || window->testAttribute(Qt::WA_ShowWithoutActivating))
        return;
    window_ = window;
    s.loading = window;
    s.loadingOver = QApplication::activeModalWidget();
}

KeyRouter::Opening::~Opening()
{
    if (!window_ || s.loading != window_)
        return;
    // Not shown after all (its load closed it, or failed): what was typed goes where the
    // keyboard is.
    s.loading = nullptr;
    if (!s.held.empty())
        handOnHeldLater();
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease || e->type() == QEvent::MouseButtonPress
        || e->type() == QEvent::MouseButtonRelease)
        keyplatform::noteInput(static_cast<const QInputEvent*>(e));
    if (!s.open.empty() && watched->isWidgetType() && keptOut(static_cast<QWidget*>(watched), e))
        return true;
    if (e->type() == QEvent::Shortcut)
        return clickAtOnce(watched, static_cast<QShortcutEvent*>(e));
    if (e->type() == QEvent::Close)
        return keepWindow(watched, e);
    if (s.phase() != Phase::Free || s.ownerToHide)
        followKeyboard(watched, e);
    if (e->type() == QEvent::WindowActivate && !s.held.empty())
        handOnHeldLater();
    if (!isKey(e->type()) || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    auto* k = static_cast<QKeyEvent*>(e);
    if (e->type() == QEvent::ShortcutOverride && s.checkAt == watched && !s.check)
        s.check = e;
    const bool handedOn = e == s.handedOn || (s.check && e == s.check);
    if (!handedOn && takenFromHiddenGrab(w, k))
        return true;
    if (!handedOn && route(w, k))
        return true;
    if (e->type() == QEvent::ShortcutOverride)
        return false;
    if (e->type() == QEvent::KeyPress && withoutText(w, k))
        return true;
    auto* form = qobject_cast<FormBase*>(w->window());
    return e->type() == QEvent::KeyPress && form && form->takeCommandKey(w, k);
}

} // namespace ui
