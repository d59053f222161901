#pragma once
// Input queued as the window system queues it, through the toolkit's own queue of the window
// system's events: it waits for the event loop as the window system's own does, on either of the
// toolkit's event loops (GLib's, and its own with QT_NO_GLIB).
#include <QPointF>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace queued {

using Delivery = QWindowSystemInterface::AsynchronousDelivery;

// A key pressed and let go, as the window system queues it for the window with the keyboard.
inline void typed(QWindow* window, int key, const QString& text)
{
    QWindowSystemInterface::handleKeyEvent<Delivery>(window, QEvent::KeyPress, key, Qt::NoModifier, text, false, 1);
    QWindowSystemInterface::handleKeyEvent<Delivery>(window, QEvent::KeyRelease, key, Qt::NoModifier, text, false, 1);
}

// A click in the middle of the control.
inline void clicked(QWidget* on)
{
    QWindow* window = on->window()->windowHandle();
    const QPointF local = on->mapTo(on->window(), on->rect().center());
    const QPointF global = on->mapToGlobal(on->rect().center());
    QWindowSystemInterface::handleMouseEvent<Delivery>(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                                       QEvent::MouseButtonPress, Qt::NoModifier, Qt::MouseEventNotSynthesized);
    QWindowSystemInterface::handleMouseEvent<Delivery>(window, local, global, Qt::NoButton, Qt::LeftButton,
                                                       QEvent::MouseButtonRelease, Qt::NoModifier, Qt::MouseEventNotSynthesized);
}

// A close of the window, as the window system asks it.
inline void closeAsked(QWindow* window)
{
    QWindowSystemInterface::handleCloseEvent<Delivery>(window);
}

} // namespace queued
