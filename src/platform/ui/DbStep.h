#pragma once
// One database step of a window: a short piece of work through the engine, and on a refusal the
// window's own message. The message text and title stay literal at the call site, so that a
// search for a message finds the one handler that shows it; the step does the rest the same way
// everywhere: the arrow pointer, the beep, the box, and no engine error left to the event loop.
//
//   if (!ui::dbStep([&] { Cikkszam.update(); },
//                   {.text = "A rekord még nem menthető! Próbálja újra!",
//                    .title = "UPDATE hiba! Valószínűleg futtatni kell a Dorvalin programot!"}))
//       return;

#include "Dialogs.h"
#include "Errors.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace ui {

class DataControl;

// What a window shows when the engine refuses its work.
struct Refusal {
    QString text;                 // the window's message; empty: the engine's own words
    QString title;                // empty: the program's title
    Icon icon = Icon::Critical;
    // Texts of their own for particular refusals (a lock, a file that cannot be written).
    std::vector<std::pair<engine::ErrorKind, QString>> byKind = {};
    bool arrow = true;            // the arrow pointer before the box (some messages keep the hourglass)
    bool beep = true;
    bool box = true;              // false: only the pointer and the beep
    // Runs before the message: undoes a half-made edit so that the box shows the row as it was.
    std::function<void()> undo = {};
    // Shows the refusal in the window's own way instead of the box (a data control's error
    // handler, in the engine's words); the pointer and the beep rules still apply.
    std::function<void(const engine::DbError&)> report = {};

    // The text shown for an error of this kind; the engine's own words for a refusal that trying
    // again cannot lift (a read-only file, a full disk), whatever the window's text.
    QString textFor(const engine::DbError& e) const;
};

// Runs work. When the engine refuses it, shows the refusal and gives false; true otherwise.
bool dbStep(const std::function<void()>& work, const Refusal& refusal);

// A refusal told by a data control's error handler (the engine's words) with no beep; the arrow
// pointer first only when asked.
Refusal reportedBy(DataControl& dc, bool arrow = false);

// Shows a refusal as dbStep does, for an error caught elsewhere (a data control's error handler).
void showRefusal(const engine::DbError& e, const Refusal& refusal);

// Runs work whose refusal the window ignores on purpose: gives false without a word. The caller
// says in a comment why the failure does not matter.
bool dbQuiet(const std::function<void()>& work);

} // namespace ui
