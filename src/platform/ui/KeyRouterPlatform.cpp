#include "KeyRouterPlatform.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QInputEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>

#ifdef PALMORIN_XCB
#include <QDeadlineTimer>
#include <QThread>
#include <cstring>
#include <xcb/xcb.h>
#endif

QT_BEGIN_NAMESPACE
// Exported by the toolkit for its test library.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);
QT_END_NAMESPACE

namespace ui::keyplatform {

namespace {

// The window system's time of the last key or mouse event the program got (0: none yet).
quint32 s_lastInput = 0;
// Keys and mouse buttons the program has seen pressed.
quint64 s_presses = 0;

#ifdef PALMORIN_XCB
xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The window the X server has given the keyboard to (a window, XCB_NONE, or pointer root).
xcb_window_t keyboardHolder(xcb_connection_t* c)
{
    Reply<xcb_get_input_focus_reply_t> f(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    return f ? f->focus : xcb_window_t(XCB_NONE);
}

// Whether the window is one of the program's windows (or inside one).
bool ours(xcb_window_t w)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->internalWinId() && xcb_window_t(top->internalWinId()) == w)
            return true;
    return false;
}

// Whether the pointer stands over another program's window: the windows under it, from the
// root down, hold none of the program's.
bool pointerOverAnotherProgram(xcb_connection_t* c, xcb_window_t root)
{
    xcb_window_t at = root;
    bool overAny = false;
    for (int depth = 0; depth < 16; ++depth) {
        Reply<xcb_query_pointer_reply_t> p(xcb_query_pointer_reply(c, xcb_query_pointer(c, at), nullptr), &std::free);
        if (!p || p->child == XCB_NONE)
            break;
        at = p->child;
        overAny = true;
        if (ours(at))
            return false;
    }
    return overAny;
}

// Whether the X server holds the keyboard with no window: with none, or following the pointer
// (to the root, or as pointer root) where no other program's window is under it.
bool withNoWindow(xcb_connection_t* c, xcb_window_t root)
{
    const xcb_window_t focus = keyboardHolder(c);
    if (focus == XCB_NONE)
        return true;
    if (focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == root)
        return !pointerOverAnotherProgram(c, root);
    return false;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> a(xcb_intern_atom_reply(c, xcb_intern_atom(c, false, uint16_t(std::strlen(name)), name), nullptr),
                                     &std::free);
    return a ? a->atom : XCB_NONE;
}

// Dates the window's last user input (_NET_WM_USER_TIME) where a window manager reads it: on the
// window the toolkit keeps for the date, when it keeps one, and on the window itself.
void dateWindow(xcb_connection_t* c, xcb_window_t w, quint32 time)
{
    const xcb_atom_t userTime = atom(c, "_NET_WM_USER_TIME");
    const xcb_atom_t userTimeWindow = atom(c, "_NET_WM_USER_TIME_WINDOW");
    if (userTime == XCB_NONE)
        return;
    xcb_window_t dated = w;
    if (userTimeWindow != XCB_NONE) {
        Reply<xcb_get_property_reply_t> p(
            xcb_get_property_reply(c, xcb_get_property(c, false, w, userTimeWindow, XCB_ATOM_WINDOW, 0, 1), nullptr), &std::free);
        if (p && p->format == 32 && xcb_get_property_value_length(p.get()) == 4)
            dated = *static_cast<const xcb_window_t*>(xcb_get_property_value(p.get()));
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, dated, userTime, XCB_ATOM_CARDINAL, 32, 1, &time);
    if (dated != w)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, userTime, XCB_ATOM_CARDINAL, 32, 1, &time);
}

xcb_window_t rootOf(xcb_connection_t* c)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : XCB_NONE;
}

// Whether the X server has given the keyboard to a window of another program: a window the
// window manager manages (or one inside it) that is none of the program's. The window manager's
// own windows (where it parks the keyboard while it gives it to no program) are no program's.
bool withAnotherProgram(xcb_connection_t* c)
{
    const xcb_window_t focus = keyboardHolder(c);
    const xcb_window_t root = rootOf(c);
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == root)
        return false;
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->handle() && xcb_window_t(w->winId()) == focus)
            return false;
    const xcb_atom_t clientList = atom(c, "_NET_CLIENT_LIST");
    Reply<xcb_get_property_reply_t> list(
        xcb_get_property_reply(c, xcb_get_property(c, false, root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr), &std::free);
    if (!list || list->format != 32)
        return false;
    const auto* clients = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / 4;
    for (xcb_window_t w = focus; w != XCB_NONE && w != root;) {
        if (std::find(clients, clients + count, w) != clients + count)
            return !ours(w);
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr), &std::free);
        w = tree ? tree->parent : XCB_NONE;
    }
    return false;
}

// Whether the window manager still holds the window as one of its own (WM_STATE there and not
// Withdrawn).
bool heldByWindowManager(xcb_connection_t* c, xcb_window_t w)
{
    const xcb_atom_t wmState = atom(c, "WM_STATE");
    if (wmState == XCB_NONE)
        return false;
    Reply<xcb_get_property_reply_t> p(xcb_get_property_reply(c, xcb_get_property(c, false, w, wmState, wmState, 0, 1), nullptr),
                                      &std::free);
    return p && p->format == 32 && xcb_get_property_value_length(p.get()) >= 4 &&
           *static_cast<const quint32*>(xcb_get_property_value(p.get())) != 0;
}

// A window closed a moment ago stays the window manager's until it has taken note (WM_STATE gone
// or Withdrawn); mapped again before that, a window manager may drop it while it lets it go, and
// the window, shown as far as the program knows, never comes on the screen (icewm does so about
// every other time). The window system's rules have a program wait for that note before it shows
// the window again; a window manager that gives none within a while is not waited for longer.
void awaitWithdrawal(xcb_connection_t* c, QWidget* window)
{
    if (!window->isWindow() || window->isVisible() || !window->internalWinId())
        return;
    const auto w = xcb_window_t(window->internalWinId());
    const QDeadlineTimer deadline(2000);
    while (heldByWindowManager(c, w) && !deadline.hasExpired())
        QThread::usleep(500);
}

// Gives the window the keyboard directly, dated as of the last input the program got: the X
// server ignores the request where the keyboard has been given anywhere since.
void setFocusAsOfLastInput(xcb_connection_t* c, QWidget* window)
{
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window->internalWinId()), s_lastInput);
    xcb_flush(c);
}

// Gives the window the keyboard where `stillThere` says the keyboard is where it may be taken
// from, the server held while it is looked at and moved, so that nobody is given it in between.
// Dated as of the last key or click; where the X server refuses that as too early (the window
// manager dates a change it makes itself when it makes it, later than the key or click that led
// to it) and the keyboard is still there, as of now: nobody has been given it since, and a click
// into another program that the window manager has still to answer is answered later, and wins.
template <class StillThere>
void takeKeyboardWhile(xcb_connection_t* c, QWidget* to, StillThere stillThere)
{
    xcb_grab_server(c);
    if (stillThere()) {
        setFocusAsOfLastInput(c, to);
        if (stillThere())
            xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(to->internalWinId()), XCB_CURRENT_TIME);
    }
    xcb_ungrab_server(c);
    xcb_flush(c);
}

// Whether the X server shows the window (mapped, and the windows it stands in too).
bool viewable(xcb_connection_t* c, xcb_window_t w)
{
    Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr),
                                               &std::free);
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Moves the keyboard from the window that holds it to another window of the program, where the
// holder is a window of the program.
void moveKeyboardWithin(xcb_connection_t* c, QWidget* from, QWidget* to)
{
    takeKeyboardWhile(c, to, [&] { return keyboardHolder(c) == xcb_window_t(from->internalWinId()); });
}

// Passes the keyboard on to the window it was meant for when the window manager next gives it to
// another window of the program, once; ends at the person's next key or click and when a window
// comes on the screen.
class PassedOn : public QObject {
public:
    explicit PassedOn(QWidget* to) : to_(to), presses_(s_presses) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const bool pressed = s_presses != presses_;
        const bool window = o->isWidgetType() && static_cast<QWidget*>(o)->isWindow();
        const bool shown = window && e->type() == QEvent::Show;
        const bool elsewhere = window && e->type() == QEvent::WindowActivate && o != to_.data();
        if (elsewhere && to_ && !QApplication::activeModalWidget()) {
            QPointer<QWidget> from = static_cast<QWidget*>(o);
            QTimer::singleShot(0, to_, [from, to = to_, presses = presses_] {
                if (xcb_connection_t* c = connection(); c && from && to && s_presses == presses)
                    moveKeyboardWithin(c, from, to);
            });
        }
        if (pressed || shown || elsewhere || !to_ || !to_->isVisible()) {
            qApp->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> to_;
    quint64 presses_;
};

// Holds the X server from the moment the window gets its show event, and reads then how to date it.
class HeldAtShow : public QObject {
public:
    explicit HeldAtShow(xcb_connection_t* c) : c_(c) {}
    bool holding = false;
    quint32 date = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show && !holding) {
            xcb_grab_server(c_);
            holding = true;
            date = withAnotherProgram(c_) ? 0 : s_lastInput;
        }
        return false;
    }

private:
    xcb_connection_t* c_;
};

// The toolkit asks the window manager to make a modal window the active one as soon as the window
// is on the screen, as of now, and a window manager may grant it whatever the time: a modal window
// that comes on the screen once the person has gone on to another program would take the keyboard
// from it. The toolkit is not told of such a window's coming on the screen (it learns of it from
// the drawing the window is asked for), so that it asks for nothing; the person gives the window
// the keyboard by clicking it.
class LateModalWindows : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7f) != XCB_MAP_NOTIFY)
            return false;
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(e);
        if (map->event != map->window)
            return false;
        QWindow* shown = nullptr;
        for (QWindow* w : QGuiApplication::allWindows())
            if (w->handle() && xcb_window_t(w->winId()) == map->window)
                shown = w;
        xcb_connection_t* c = connection();
        return shown && c && shown->modality() != Qt::NonModal && withAnotherProgram(c);
    }
};

// Tells of each window of the program the X server gives the keyboard to, as the event comes.
class KeyboardGiven : public QAbstractNativeEventFilter {
public:
    void (*tell)(QWidget*) = nullptr;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !tell)
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7f) != XCB_FOCUS_IN)
            return false;
        const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(e);
        // Given to the window itself, not passing through it to a window inside it or following
        // the pointer, and not a grab's coming or going.
        if (focus->detail == XCB_NOTIFY_DETAIL_INFERIOR || focus->detail == XCB_NOTIFY_DETAIL_POINTER
            || focus->detail == XCB_NOTIFY_DETAIL_POINTER_ROOT || focus->detail == XCB_NOTIFY_DETAIL_NONE
            || focus->mode == XCB_NOTIFY_MODE_GRAB || focus->mode == XCB_NOTIFY_MODE_UNGRAB)
            return false;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->internalWinId() && xcb_window_t(top->internalWinId()) == focus->event && top->isVisible()) {
                tell(top);
                break;
            }
        return false;
    }
};
#endif

} // namespace

void install(void (*keyboardGiven)(QWidget* window))
{
#ifdef PALMORIN_XCB
    static LateModalWindows late;
    static KeyboardGiven given;
    if (connection()) {
        qApp->installNativeEventFilter(&late);
        given.tell = keyboardGiven;
        qApp->installNativeEventFilter(&given);
    }
#else
    (void)keyboardGiven;
#endif
}

void noteInput(const QInputEvent* e)
{
    // Keys and clicks the router sends itself carry no time of the window system.
    if (e->spontaneous() && e->timestamp()) {
        s_lastInput = quint32(e->timestamp());
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress)
            ++s_presses;
    }
}

void askForKeyboard(QWidget* window)
{
#ifdef PALMORIN_XCB
    if (xcb_connection_t* c = connection(); c && s_lastInput && window->internalWinId()) {
        // Some window managers grant such a request whatever its time: never asked for while the
        // person works in another program.
        if (withAnotherProgram(c)) return;
        const xcb_window_t root = rootOf(c);
        if (const xcb_atom_t active = atom(c, "_NET_ACTIVE_WINDOW"); active != XCB_NONE && root != XCB_NONE) {
            // An application's request (1), as of the last input the program got.
            xcb_client_message_event_t m;
            std::memset(&m, 0, sizeof m);
            m.response_type = XCB_CLIENT_MESSAGE;
            m.format = 32;
            m.window = xcb_window_t(window->internalWinId());
            m.type = active;
            m.data.data32[0] = 1;
            m.data.data32[1] = s_lastInput;
            m.data.data32[2] = XCB_NONE;
            xcb_send_event(c, false, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&m));
            xcb_flush(c);
            return;
        }
    }
#endif
    // Offscreen, or no input yet (the program's first window): as the toolkit asks.
    if (QWindow* wh = window->windowHandle())
        wh->requestActivate();
}

void showAsOfLastInput(QWidget* window)
{
#ifdef PALMORIN_XCB
    xcb_connection_t* c = connection();
    if (c)
        awaitWithdrawal(c, window);
    if (c && s_lastInput && !window->isVisible() && !window->testAttribute(Qt::WA_ShowWithoutActivating)) {
        window->winId();
        // The toolkit dates the window as it maps it, and the window manager reads the date as
        // soon as the map reaches it: the server is held from the window's own show event (the
        // last of the program's code before the map: its controls have been shown and have read
        // their rows) until it is dated again, so that the window manager reads the program's
        // date, not the toolkit's, and so that the keyboard stays where it is seen then. A window
        // that comes on the screen once another program has the keyboard is dated 0, which asks
        // the window manager not to give it the keyboard.
        HeldAtShow held(c);
        window->installEventFilter(&held);
        window->show();
        window->removeEventFilter(&held);
        if (held.holding) {
            dateWindow(c, xcb_window_t(window->internalWinId()), held.date);
            xcb_ungrab_server(c);
            xcb_flush(c);
        }
        return;
    }
#endif
    window->show();
}

void giveKeyboardBack(QWidget* window)
{
#ifdef PALMORIN_XCB
    if (xcb_connection_t* c = connection(); c && s_lastInput && window->internalWinId()) {
        if (!withAnotherProgram(c))
            setFocusAsOfLastInput(c, window);
        return;
    }
#endif
    if (QWindow* wh = window->windowHandle())
        wh->requestActivate();
}

void passKeyboardOn(QWidget* going, QWidget* to)
{
#ifdef PALMORIN_XCB
    xcb_connection_t* c = connection();
    if (!c || !s_lastInput || !going->internalWinId() || !to->internalWinId())
        return;
    moveKeyboardWithin(c, going, to);
    // Nothing more where another program has the keyboard.
    if (withAnotherProgram(c))
        return;
    // A window manager still answering the click that closed the window gives the keyboard to the
    // window as it goes, then falls back to another window of the program: passed on from there
    // too, until the person's next key or click, for a moment.
    auto* watch = new PassedOn(to);
    qApp->installEventFilter(watch);
    QTimer::singleShot(2000, watch, &QObject::deleteLater);
#else
    (void)going;
    if (QWindow* wh = to->windowHandle())
        wh->requestActivate();
#endif
}

void keyboardUpTo(QWidget* modal, QWidget* from)
{
#ifdef PALMORIN_XCB
    if (xcb_connection_t* c = connection(); c && s_lastInput && modal->internalWinId() && from->internalWinId()) {
        // A modal window not on the screen yet cannot take the keyboard: the window manager is
        // asked instead, as the toolkit asks once the window is on the screen.
        const auto to = xcb_window_t(modal->internalWinId());
        if (viewable(c, to)) {
            takeKeyboardWhile(c, modal,
                              [&] { return keyboardHolder(c) == xcb_window_t(from->internalWinId()) && viewable(c, to); });
            return;
        }
    }
#endif
    (void)from;
    if (QWindow* wh = modal->windowHandle())
        wh->requestActivate();
}

void takeKeyboardFromNoWindow(QWidget* window)
{
#ifdef PALMORIN_XCB
    xcb_connection_t* c = connection();
    if (!c || !s_lastInput || !window->internalWinId())
        return;
    // A key typed ahead may answer a box that the window manager gave the keyboard later.
    const xcb_window_t root = rootOf(c);
    takeKeyboardWhile(c, window, [&] { return withNoWindow(c, root); });
#else
    (void)window;
#endif
}

bool shortcutTakes(QObject* target, int key, Qt::KeyboardModifiers modifiers, const QString& text, bool autoRepeat,
                   ushort count)
{
    return qt_sendShortcutOverrideEvent(target, 0, key, modifiers, text, autoRepeat, count);
}

} // namespace ui::keyplatform
