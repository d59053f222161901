#include "KeyRouterPlatform.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputEvent>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <memory>

#ifdef PALMORIN_XCB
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

#ifdef PALMORIN_XCB
xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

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
    Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    if (!focus)
        return false;
    if (focus->focus == XCB_NONE)
        return true;
    if (focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus->focus == root)
        return !pointerOverAnotherProgram(c, root);
    return false;
}

xcb_window_t rootOf(xcb_connection_t* c)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : XCB_NONE;
}
#endif

} // namespace

void noteInput(const QInputEvent* e)
{
    // Keys and clicks the router sends itself carry no time of the window system.
    if (e->spontaneous() && e->timestamp())
        s_lastInput = quint32(e->timestamp());
}

void askForKeyboard(QWidget* window)
{
#ifdef PALMORIN_XCB
    if (xcb_connection_t* c = connection(); c && s_lastInput && window->internalWinId()) {
        const xcb_window_t root = rootOf(c);
        xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, false, 19, "_NET_ACTIVE_WINDOW");
        Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
        if (atom && root != XCB_NONE) {
            // An application's request (1), as of the last input the program got.
            xcb_client_message_event_t m;
            std::memset(&m, 0, sizeof m);
            m.response_type = XCB_CLIENT_MESSAGE;
            m.format = 32;
            m.window = xcb_window_t(window->internalWinId());
            m.type = atom->atom;
            m.data.data32[0] = 1;
            m.data.data32[1] = s_lastInput;
            m.data.data32[2] = XCB_NONE;
            xcb_send_event(c, false, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&m));
            xcb_flush(c);
            return;
        }
    }
    if (connection())
        return;   // no input yet: nothing to ask as of
#endif
    if (QWindow* wh = window->windowHandle())
        wh->requestActivate();
}

void takeKeyboardFromNoWindow(QWidget* window)
{
#ifdef PALMORIN_XCB
    xcb_connection_t* c = connection();
    if (!c || !s_lastInput || !window->internalWinId())
        return;
    const xcb_window_t root = rootOf(c);
    // Looked at right before the request, which the X server still weighs against any change of
    // the keyboard after the program's last input.
    if (!withNoWindow(c, root))
        return;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window->internalWinId()), s_lastInput);
    xcb_flush(c);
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
