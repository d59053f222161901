// Work that lets events through: the close of its window waits for it, and long work lets the
// event loop run at short intervals so that the window manager never takes the program for hung.

#include "FormBase.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#ifdef PALMORIN_XCB
#include <xcb/xcb.h>
#include <cstdlib>
#endif

namespace ui {

#ifdef PALMORIN_XCB
// The window manager's close (WM_DELETE_WINDOW) of a window that a modal window blocks never
// reaches the window through the toolkit (nor through the key router, which keeps closes away
// from windows left open under a modal one). For a window whose work is going on it is taken
// here and held as the frame's close.
class BusyCloseFilter : public QAbstractNativeEventFilter {
public:
    explicit BusyCloseFilter(xcb_connection_t* c) : protocols_(atom(c, "WM_PROTOCOLS")), deleteWindow_(atom(c, "WM_DELETE_WINDOW")) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* m = static_cast<const xcb_client_message_event_t*>(message);
        if (m->format != 32 || m->type != protocols_ || m->data.data32[0] != deleteWindow_ || protocols_ == XCB_NONE)
            return false;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* form = qobject_cast<FormBase*>(w);
            if (form && form->internalWinId() == WId(m->window) && form->isBusy()) {
                FormBase::Busy::holdFrameClose(form);
                return true;
            }
        }
        return false;
    }

private:
    static xcb_atom_t atom(xcb_connection_t* c, const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_NONE);
        std::free(reply);
        return a;
    }

    xcb_atom_t protocols_;
    xcb_atom_t deleteWindow_;
};
#endif

namespace {

// How long work may keep the event loop waiting. Window managers ask for an answer within a
// few seconds; a tenth of a second also keeps the windows repainted.
constexpr qint64 letThroughEveryMs = 100;

// The close of a window that is no FormBase, held while work of that window goes on.
class CloseHold : public QObject {
public:
    static CloseHold* of(QWidget* window)
    {
        for (QObject* child : window->children())
            if (auto* hold = dynamic_cast<CloseHold*>(child))
                return hold;
        auto* hold = new CloseHold(window);
        window->installEventFilter(hold);
        return hold;
    }

    int busy = 0;
    bool held = false;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (busy > 0 && watched == parent() && e->type() == QEvent::Close) {
            held = true;
            e->ignore();
            return true;
        }
        return false;
    }

private:
    explicit CloseHold(QWidget* window) : QObject(window) {}
};

void takeBlockedCloses()
{
#ifdef PALMORIN_XCB
    static bool installed = false;
    if (installed || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    installed = true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection())
        qApp->installNativeEventFilter(new BusyCloseFilter(x11->connection()));
#endif
}

} // namespace

FormBase::Busy::Busy(QWidget* window)
    : form_(qobject_cast<FormBase*>(window))
{
    takeBlockedCloses();
    if (form_) {
        ++form_->busy_;
    } else if (window) {
        auto* hold = CloseHold::of(window);
        ++hold->busy;
        hold_ = hold;
    }
}

FormBase::Busy::~Busy()
{
    if (auto* hold = static_cast<CloseHold*>(hold_.data())) {
        if (--hold->busy == 0 && std::exchange(hold->held, false))
            static_cast<QWidget*>(hold->parent())->close();
        return;
    }
    if (!form_ || --form_->busy_ > 0 || !form_->heldUnload_)
        return;
    const UnloadMode mode = *form_->heldUnload_;
    form_->heldUnload_.reset();
    form_->requestUnload(mode);
}

void FormBase::Busy::holdFrameClose(FormBase* form)
{
    form->requestUnload(UnloadMode::Frame);
}

void FormBase::Busy::letEventsThrough()
{
    static QElapsedTimer since;
    if (since.isValid() && since.elapsed() < letThroughEveryMs)
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    since.start();
}

} // namespace ui
