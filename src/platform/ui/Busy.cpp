// Work that lets events through: the close of its window waits for it, and long work lets the
// event loop run at short intervals so that the window manager never takes the program for hung,
// while what the person types and clicks waits for the work's end.

#include "FormBase.h"
#include "KeyRouter.h"
#include "Moments.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <vector>

#ifdef PALMORIN_XCB
#include <xcb/xcb.h>
#include <cstdlib>
#endif

namespace ui {

namespace {

// How long work may keep the event loop waiting. Window managers ask for an answer within a
// few seconds; a tenth of a second also keeps the windows repainted.
constexpr qint64 letThroughEveryMs = 100;

// The program's work as a whole: work may nest (a print from a preview over a window at work),
// and what the person did meanwhile waits for the end of the outermost.
struct Work {
    int depth = 0;                                  // Busy objects alive
    bool heldBack = false;                          // input has been held back in the toolkit's queue
    bool takingAside = false;                       // that input is being taken out of the queue now
    QElapsedTimer letThrough;                       // since the event loop last ran during work
    std::vector<QPointer<QWidget>> upAtStart;       // the windows shown when the work began
    std::vector<QPointer<QWidget>> closesAsked;     // of those, the ones the window manager was asked to close
    std::vector<std::unique_ptr<QKeyEvent>> typed;  // keys typed meanwhile, in order
};
Work work;

bool upAtStart(const QWidget* window)
{
    return std::any_of(work.upAtStart.begin(), work.upAtStart.end(), [window](const QPointer<QWidget>& w) { return w == window; });
}

void closeAsked(QWidget* window)
{
    if (std::none_of(work.closesAsked.begin(), work.closesAsked.end(), [window](const QPointer<QWidget>& w) { return w == window; }))
        work.closesAsked.emplace_back(window);
}

QWidget* topLevelOf(const QWindow* window)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window)
            return w;
    return nullptr;
}

bool isClick(QEvent::Type t)
{
    return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick
        || t == QEvent::Wheel;
}

// Sees the window system's events as they reach the program's windows while work goes on. A close
// of a window that was up when the work began waits for its end; while the input held back is
// taken out of the toolkit's queue, keys are kept in order and clicks dropped. (The window
// system's keys and clicks reach a window first, before any control; those the program sends
// itself are left alone.)
class WorkInput : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (work.depth == 0)
            return false;
        // The toolkit first asks the focused control whether it keeps a key of the window system
        // (a shortcut takes it otherwise), with the key's time: a key taken aside runs no shortcut.
        if (e->type() == QEvent::ShortcutOverride) {
            if (!work.takingAside || !static_cast<QKeyEvent*>(e)->timestamp())
                return false;
            e->accept();
            return true;
        }
        if (!watched->isWindowType() || !e->spontaneous())
            return false;
        if (e->type() == QEvent::Close) {
            QWidget* window = topLevelOf(static_cast<QWindow*>(watched));
            if (!window || !upAtStart(window))
                return false;
            closeAsked(window);
            e->ignore();
            return true;
        }
        if (!work.takingAside)
            return false;
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            work.typed.emplace_back(static_cast<QKeyEvent*>(e->clone()));
            return true;
        }
        return isClick(e->type());
    }
};

#ifdef PALMORIN_XCB
// The window manager's close (WM_DELETE_WINDOW) of a window that a modal window blocks never
// reaches the window through the toolkit, and the toolkit keeps it in its queue with the keys
// while work holds input back: taken here, before the toolkit sees it, for every window that was
// up when the work began.
class WorkCloses : public QAbstractNativeEventFilter {
public:
    explicit WorkCloses(xcb_connection_t* c) : protocols_(atom(c, "WM_PROTOCOLS")), deleteWindow_(atom(c, "WM_DELETE_WINDOW")) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (work.depth == 0 || type != "xcb_generic_event_t" || protocols_ == XCB_NONE)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* m = static_cast<const xcb_client_message_event_t*>(message);
        if (m->format != 32 || m->type != protocols_ || m->data.data32[0] != deleteWindow_)
            return false;
        for (const QPointer<QWidget>& window : work.upAtStart)
            if (window && window->internalWinId() == WId(m->window)) {
                closeAsked(window);
                return true;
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

void watchTheWorkOfTheWindowSystem()
{
    static WorkInput* input = nullptr;
    if (!input) {
        input = new WorkInput;
#ifdef PALMORIN_XCB
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (QGuiApplication::platformName() == QLatin1String("xcb") && x11 && x11->connection())
            qApp->installNativeEventFilter(new WorkCloses(x11->connection()));
#endif
    }
    // Installed again: the one installed last sees the events first, before the key router.
    qApp->installEventFilter(input);
}

// What the toolkit has kept in its queue while work held input back comes out now: the keys are
// kept for the work's end, the clicks dropped, the closes held.
void takeAsideWhatWasHeldBack()
{
    if (!work.heldBack || work.takingAside)
        return;
    watchTheWorkOfTheWindowSystem();
    work.takingAside = true;
    // GLib's event loop looks at the window system's queue only when it has been woken since it
    // last did, and the input held back woke it while it was held back: woken again first. Then
    // until nothing is left (the bound is met only where something posts events without end).
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance())
        loop->wakeUp();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
    work.takingAside = false;
}

// Whether the modal window keeps the toolkit from giving the window its events (every window
// but its own).
bool blocks(const QWidget* modal, const QWidget* window)
{
    if (modal == window)
        return false;
    const QWindow* m = modal->windowHandle();
    for (const QWindow* up = window->windowHandle(); up && m; up = up->transientParent())
        if (up == m)
            return false;
    return true;
}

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

// --- the engine's long statements on the windows' thread ------------------------------------------

// A statement that keeps the windows' thread longer than the event loop may wait gets moments as
// long work does: at its first moment a hold begins as a Busy of no window does (the closes the
// window system asks for wait, the keys are kept, the clicks dropped), and the hold ends once the
// program waits for the person again (its event loop about to sleep, no box shown since in
// front). So what was asked meanwhile is carried out after the whole command the statement was
// part of, never in the middle of its transaction, and a box the command shows at its end is
// answered before it.
struct Statements {
    QElapsedTimer lastStep;      // since the engine last asked for a moment
    QElapsedTimer since;         // since its asking began (its steps came without a pause since)
    FormBase::Busy* hold = nullptr;
    QPointer<QWidget> modalAtStart;
    bool watching = false;
};
Statements statements;

// A pause this long between two asks is taken for the event loop having run between them.
constexpr qint64 pauseMs = 50;
// The statements of a command that keep the windows' thread this long get their first moment. A
// window manager waits seconds for its answer; an ordinary command or window opening of a few
// hundred milliseconds (longer on a busy machine) is left to end first, so that its window is
// painted once, as it stands at the end, not half made.
constexpr qint64 firstMomentAfterMs = 500;

// A message or input box shown since the statement's hold began: the command tells what came of
// its work, and the closes asked meanwhile wait for its answer.
bool boxShownSince()
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != statements.modalAtStart && (modal->inherits("QMessageBox") || modal->inherits("QInputDialog"));
}

void endTheStatementsHold()
{
    // Not in a moment (a box a timer showed in one), nor while such a box waits: the next time
    // the program waits for the person, then.
    if (!statements.hold || engine::inMoment() || boxShownSince())
        return;
    delete std::exchange(statements.hold, nullptr);
    // A paint during a moment showed the rows its connection had read before; the rest now.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->update();
}

void watchForTheEndOfStatements()
{
    statements.watching = true;
    // Ended there and then, before the loop hands on the input held back meanwhile (the toolkit's
    // own loop does so right after this signal).
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, qApp, &endTheStatementsHold);
    // A program that ends during a statement's hold ends with it: nothing is carried out then.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { statements.hold = nullptr; });
}

void statementMoment()
{
    if (!statements.lastStep.isValid() || statements.lastStep.elapsed() > pauseMs)
        statements.since.start();
    statements.lastStep.start();
    if (!statements.hold && statements.since.elapsed() < firstMomentAfterMs)
        return;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (!statements.hold) {
        if (!statements.watching)
            watchForTheEndOfStatements();
        statements.modalAtStart = QApplication::activeModalWidget();
        statements.hold = new FormBase::Busy(nullptr);
    }
    FormBase::Busy::letEventsThrough();
}

const bool momentsGiven = (engine::setMoment(&statementMoment), true);

} // namespace

FormBase::Busy::Busy(QWidget* window)
    : form_(qobject_cast<FormBase*>(window))
{
    if (work.depth++ == 0) {
        // Work lets the event loop run at its first call (its progress window painted at once).
        work.letThrough.invalidate();
        watchTheWorkOfTheWindowSystem();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                work.upAtStart.emplace_back(w);
    }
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
    if (work.depth == 1)
        takeAsideWhatWasHeldBack();
    --work.depth;
    if (auto* hold = static_cast<CloseHold*>(hold_.data())) {
        if (--hold->busy == 0 && std::exchange(hold->held, false))
            static_cast<QWidget*>(hold->parent())->close();
    } else if (form_ && --form_->busy_ == 0 && form_->heldUnload_) {
        const UnloadMode mode = *form_->heldUnload_;
        form_->heldUnload_.reset();
        form_->requestUnload(mode);
    }
    if (work.depth > 0)
        return;
    // All work has ended: the closes asked meanwhile are carried out, then what was typed goes on.
    std::vector<QPointer<QWidget>> closes;
    closes.swap(work.closesAsked);
    std::vector<std::unique_ptr<QKeyEvent>> typed;
    typed.swap(work.typed);
    work.upAtStart.clear();
    work.heldBack = false;
    for (const QPointer<QWidget>& window : closes) {
        // The modal windows over it close first, each as its close box closes it; one that stays
        // open (a save refused, a question answered "Mégse") keeps the window beneath open too.
        QWidget* modal = QApplication::activeModalWidget();
        while (window && modal && blocks(modal, window)) {
            closeAsItsFrame(modal);
            if (modal->isVisible())
                break;
            modal = QApplication::activeModalWidget();
        }
        if (window && window->isVisible() && !(modal && blocks(modal, window)))
            closeAsItsFrame(window);
    }
    for (const std::unique_ptr<QKeyEvent>& key : typed)
        KeyRouter::typedMeanwhile(key.get());
}

void FormBase::Busy::closeAsItsFrame(QWidget* window)
{
    if (auto* form = qobject_cast<FormBase*>(window))
        form->requestUnload(UnloadMode::Frame);
    else
        window->close();
}

void FormBase::Busy::letEventsThrough()
{
    if (work.letThrough.isValid() && work.letThrough.elapsed() < letThroughEveryMs)
        return;
    if (work.depth > 0)
        work.heldBack = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    work.letThrough.start();
}

void FormBase::Busy::beforeBox()
{
    if (work.depth > 0)
        takeAsideWhatWasHeldBack();
}

} // namespace ui
