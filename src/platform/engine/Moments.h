#pragma once
// Moments for the program's windows during the engine's long work on their thread.
//
// A statement may run for seconds (a summary's grouping over a million lines, an inventory's
// snapshot, the check of every page of a file). Run on the thread of the windows, it would keep
// them from answering the desktop until it ended: the window manager takes such a program for
// hung. Every connection therefore hands the window layer a moment every few thousand steps of a
// statement that runs on that thread, and work that is one call of SQLite without steps between
// runs on a thread of its own while the windows' thread gives moments.
//
// What the window layer does in a moment must not use the connection whose statement gives it:
// SQLite forbids it, and a statement handed out again there would be reset under the one running.
// The engine refuses such a use (DbError), and a recordset of that connection answers a row it has
// not read yet as not there, so that a paint in a moment shows what was read before.

#include <functional>

namespace engine {

// The window layer's moment, given on the thread that sets it (the windows' thread), never within
// itself. Set once, at the start.
void setMoment(std::function<void()> moment);

// Runs work that gives no moments itself (one long call of SQLite) on a thread of its own while
// the calling thread gives moments, where that is the windows' thread; elsewhere it runs at once.
// The work must use nothing of the calling thread (a connection of its own only). Its exception
// is thrown again here.
void runAside(const std::function<void()>& work);

// Whether a statement's moment is being given now on this thread (the window layer's work in it).
bool inMoment();

namespace detail {
// Gives the window layer a moment now (a connection's progress handler, runAside's wait).
void giveMoment();
} // namespace detail

} // namespace engine
