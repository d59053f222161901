#pragma once
// Steps the movement windows (receipts and issues) share: their refusal, in which a row another
// workstation holds and a row that cannot be saved are told in the windows' words and anything
// else in the engine's, and the deletion of the current line.

#include "DataControl.h"
#include "DbStep.h"

#include <functional>

namespace receipts {

// undo drops a half-made line before the message.
ui::Refusal mozgasHiba(std::function<void()> undo = {});

// Deletes the current line of sorok and makes the next one current (none when it was the last);
// a refusal is told and gives false.
bool aktualisSorTorlese(ui::DataControl& sorok);

} // namespace receipts
