#pragma once
// What the tests under a real window manager share: asking the X server about a window, waiting
// until the window manager has framed it, typing real keys and taking a screenshot of the screen.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <functional>

namespace wm {

inline QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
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

// Runs the event loop until done() holds or ten seconds have passed, asking every pollMs;
// whether it held.
inline bool waitUntil(const std::function<bool()>& done, int pollMs = 20)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        QCoreApplication::processEvents();
        if (done())
            return true;
        QTest::qWait(pollMs);
    }
    return false;
}

// Waits until the window manager has framed the window and Qt knows the frame.
inline bool framed(const QWidget& w)
{
    if (!waitUntil([&] {
            return w.isVisible() && !property(w.winId(), "_NET_FRAME_EXTENTS").isEmpty() && w.frameGeometry() != w.geometry();
        }, 50))
        return false;
    QTest::qWait(200);
    return true;
}

// Waits until the window is the active one on the screen, drawn.
inline bool active(const QWidget& w)
{
    if (!waitUntil([&] { return w.isVisible() && QApplication::activeWindow() == &w; }, 50))
        return false;
    QTest::qWait(400);   // the window manager's frame and the first paint
    return true;
}

// One key on the X display, where the window manager's focus sends it; no wait afterwards, for a
// test that watches how soon the program answers.
inline void press(const QString& key)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
}

// Real keys, typed into whichever window has the focus, as the person would type them.
inline void keys(const QString& sequence)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), sequence});
    QTest::qWait(400);
}

inline void click(QPoint globalPos)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(globalPos.x()), QString::number(globalPos.y()),
                                    QStringLiteral("click"), QStringLiteral("1")});
    QTest::qWait(500);
}

// The whole screen, frames and all, beside the test program (look-<manager>-<name>.png).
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
