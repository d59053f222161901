#pragma once
// What the tests under a real window manager share. They work as a person at the screen does:
// keys are typed from outside the program (xdotool, a process of its own) while the program's
// event loop runs, one by one as a keyboard sends them; what they wait for is what the X server
// and the window manager report (which window has the keyboard, which is the active one, which
// are mapped), never a fixed pause and never the toolkit's own idea of the active window, which
// lags behind the server's on a busy machine.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMargins>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <functional>

namespace wm {

// The longest any wait on the X server, the window manager or the program may take: long
// enough for a machine busy with other builds, and only ever reached when a test fails.
constexpr int patienceMs = 20000;

// Runs a program to its end while the event loop goes on, as the rest of the desktop runs beside
// the program; what it wrote on its standard output.
inline QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(patienceMs, &loop, &QEventLoop::quit);
    p.start(program, args);
    if (!p.waitForStarted(patienceMs))
        return {};
    if (p.state() != QProcess::NotRunning)
        loop.exec();
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qWarning("wm::run: %s %s ended with %d: %s", qPrintable(program), qPrintable(args.join(QLatin1Char(' '))), p.exitCode(),
                 p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A property of a top-level window or of the root (id 0) as xprop prints it ("" when unset).
inline QString property(WId id, const char* name)
{
    const QStringList where = id ? QStringList{QStringLiteral("-id"), QString::number(id)} : QStringList{QStringLiteral("-root")};
    const QString out = run(QStringLiteral("xprop"), where + QStringList{QString::fromLatin1(name)});
    return out.contains(QLatin1Char('=')) ? out.section(QLatin1Char('='), 1).trimmed()
                                          : out.contains(QLatin1Char('#')) ? out.section(QLatin1Char('#'), 1).trimmed() : QString();
}

// The window that has the keyboard, as the X server tells (0 when it names none).
inline WId focused()
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed().toULongLong();
}

// The window the window manager has made the active one (_NET_ACTIVE_WINDOW; 0 when none).
inline WId activeWindow()
{
    return property(0, "_NET_ACTIVE_WINDOW").section(QLatin1Char(','), 0, 0).trimmed().toULongLong(nullptr, 16);
}

// Where the X server shows the window (its client area, in screen coordinates); null when it does
// not show it (unmapped, or on an unmapped frame).
inline QRect shownAt(WId id)
{
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    if (!info.contains(QStringLiteral("IsViewable")))
        return {};
    const auto field = [&](const QString& name) {
        const qsizetype at = info.indexOf(name + QLatin1Char(':'));
        return at < 0 ? 0 : info.mid(at + name.size() + 1).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
    };
    return QRect(field(QStringLiteral("Absolute upper-left X")), field(QStringLiteral("Absolute upper-left Y")),
                 field(QStringLiteral("Width")), field(QStringLiteral("Height")));
}

inline bool mapped(WId id)
{
    return !shownAt(id).isNull();
}

// Runs the event loop until done() holds or the patience is up, asking every pollMs; whether it
// held.
inline bool waitUntil(const std::function<bool()>& done, int pollMs = 20)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < patienceMs) {
        QCoreApplication::processEvents();
        if (done())
            return true;
        QTest::qWait(pollMs);
    }
    // Asked once more: a modal window's loop run meanwhile (inside the wait) may have outlasted
    // the patience after what was waited for had come.
    QCoreApplication::processEvents();
    return done();
}

// Waits until the window is mapped, the X server gives it the keyboard and the window manager
// calls it the active window: from then on what is typed goes to it.
inline bool hasKeyboard(const QWidget& w)
{
    WId focus = 0, active = 0;
    const bool held = waitUntil([&] {
        focus = focused();
        active = activeWindow();
        return w.isVisible() && focus == w.winId() && active == w.winId();
    });
    if (!held)
        qWarning("wm::hasKeyboard: 0x%llx %s; the keyboard is with 0x%llx, the active window 0x%llx", qulonglong(w.winId()),
                 w.isVisible() ? "shown" : "hidden", qulonglong(focus), qulonglong(active));
    return held;
}

// The windows the window manager manages, as it lists them (_NET_CLIENT_LIST).
inline QList<WId> clients()
{
    QList<WId> ids;
    for (const QString& id : property(0, "_NET_CLIENT_LIST").split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << id.trimmed().toULongLong(nullptr, 16);
    return ids;
}

// Waits until the window manager manages none of the windows but those kept: the windows closed
// before have been let go. While it still holds a modal window that has gone, icewm gives nobody
// the keyboard for a click on the window beneath it.
inline bool onlyClientsLeft(const QList<WId>& kept)
{
    QList<WId> left;
    const bool done = waitUntil([&] {
        left = clients();
        return std::all_of(left.begin(), left.end(), [&](WId id) { return kept.contains(id); });
    });
    if (!done) {
        QStringList ids;
        for (WId id : left)
            ids << QString::number(id, 16);
        qWarning("wm::onlyClientsLeft: the window manager still manages %s", qPrintable(ids.join(QLatin1Char(' '))));
    }
    return done;
}

// Waits until the X server no longer shows the window.
inline bool unmapped(const QWidget& w)
{
    const bool gone = waitUntil([&] { return !w.isVisible() && !mapped(w.winId()); });
    if (!gone)
        qWarning("wm::unmapped: 0x%llx %s; the keyboard is with 0x%llx, the active window 0x%llx", qulonglong(w.winId()),
                 w.isVisible() ? "shown" : "hidden", qulonglong(focused()), qulonglong(activeWindow()));
    return gone;
}

// The frame the window manager has put around the window, as it reports it; null while it has
// not framed it.
inline QMargins frameExtents(WId id)
{
    const QStringList ltrb = property(id, "_NET_FRAME_EXTENTS").split(QLatin1Char(','));
    if (ltrb.size() != 4)
        return {};
    return QMargins(ltrb[0].trimmed().toInt(), ltrb[2].trimmed().toInt(), ltrb[1].trimmed().toInt(), ltrb[3].trimmed().toInt());
}

// Where the window and its frame are on the screen, as the X server and the window manager
// report it (the toolkit's own frame geometry can lag behind: it learns the frame only at the
// window's next move or resize).
inline QRect frameOf(const QWidget& w)
{
    const QRect at = shownAt(w.winId());
    return at.isNull() ? QRect() : at.marginsAdded(frameExtents(w.winId()));
}

// Waits until the window manager has framed the window and shows it at the size Qt gave it.
inline bool framed(const QWidget& w)
{
    QString extents;
    QRect shown;
    const bool done = waitUntil([&] {
        extents = property(w.winId(), "_NET_FRAME_EXTENTS");
        shown = shownAt(w.winId());
        return w.isVisible() && !extents.isEmpty() && shown.size() == w.size();
    }, 50);
    if (!done)
        qWarning("wm::framed: 0x%llx %s, frame extents \"%s\", %dx%d on the X server, %dx%d in Qt", qulonglong(w.winId()),
                 w.isVisible() ? "shown" : "hidden", qPrintable(extents), shown.width(), shown.height(), w.width(), w.height());
    return done;
}

// Waits until the window has the keyboard and is drawn on the screen.
inline bool active(QWidget& w)
{
    if (!hasKeyboard(w) || !waitUntil([&] { return w.windowHandle() && w.windowHandle()->isExposed(); }))
        return false;
    w.repaint();
    return true;
}

// Shows the window as the program shows a window of its own, and checks that the window manager
// has framed it and given it the keyboard.
template <class Window>
Window& shownWithTheKeyboard(Window& w)
{
    w.showModeless();
    EXPECT_TRUE(framed(w)) << "the window manager did not frame the window";
    EXPECT_TRUE(hasKeyboard(w)) << "the window did not get the keyboard";
    return w;
}

// Runs act on the modal box that comes up next, from the box's own event loop once it is on the
// screen, then closes the box with its last button if it is still open, so that the code that
// showed it goes on. Looks for the box for as long as the patience lasts.
inline void whenBoxUp(const std::function<void(QWidget&)>& act)
{
    auto* timer = new QTimer;
    auto* since = new QElapsedTimer;
    since->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, since, act] {
        QWidget* box = QApplication::activeModalWidget();
        const bool up = box && box->isVisible() && qobject_cast<QDialog*>(box);
        if (!up && since->elapsed() < patienceMs)
            return;
        timer->stop();
        timer->deleteLater();
        delete since;
        if (!up)
            return;
        QPointer<QWidget> guard(box);
        act(*box);
        if (guard && guard->isVisible())
            if (const auto buttons = guard->findChildren<QAbstractButton*>(); !buttons.isEmpty())
                buttons.last()->click();
        if (guard && guard->isVisible())
            static_cast<QDialog*>(guard.data())->reject();
    });
    timer->start();
}

// Keys typed into whichever window has the keyboard, as a person types them (xdotool's names,
// separated by spaces: "alt+k Return"); returns once the X server has sent the last one on.
// The program's event loop runs all the while and takes each key as it comes; what the keys do
// is for the caller to wait for.
inline void keys(const QString& sequence, int delayMs = 60)
{
    run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(delayMs)}
                                       + sequence.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

// Keys typed while a modifier is held down all along ("alt", "r r"), as a person keeps Alt down
// across two letters; the modifier is let go after the last.
inline void keysHolding(const QString& modifier, const QString& sequence, int delayMs = 60)
{
    run(QStringLiteral("xdotool"), QStringList{QStringLiteral("keydown"), modifier, QStringLiteral("key"), QStringLiteral("--delay"),
                                               QString::number(delayMs)}
                                       + sequence.split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                       + QStringList{QStringLiteral("keyup"), modifier});
}

// One key, for a test that watches how soon the program answers.
inline void press(const QString& key)
{
    keys(key, 0);
}

inline void click(QPoint globalPos)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(globalPos.x()), QString::number(globalPos.y()),
                                    QStringLiteral("click"), QStringLiteral("1")});
}

// The whole screen, frames and all, beside the test program (look-<manager>-<name>.png), to be
// looked at by a person: the window manager draws its frames in its own time.
inline void screenshot(const QString& name)
{
    QTest::qWait(300);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QCoreApplication::applicationDirPath() + QStringLiteral("/look-")
                                                          + qEnvironmentVariable("WINDOW_MANAGER") + QLatin1Char('-') + name
                                                          + QStringLiteral(".png"));
}

inline QString screenName()
{
    const QSize s = QGuiApplication::primaryScreen()->geometry().size();
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

} // namespace wm
