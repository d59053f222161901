#pragma once
// For tests only: a way into the moment before a book's operation reads anything, to let another
// workstation's work run there. A test proves with it that the number and the stock are read
// under the write lock, not merely that a collision is rare. The program never sets a hook, and
// then nothing is called.

#include <functional>

namespace books::testing {

enum class Step {
    NumberingBegins,   // a document number is about to be taken
    StockingBegins     // a receipt line is about to be added to its article's stock
};

void setStepHook(std::function<void(Step)> hook);
// Called by the books at each step.
void stepReached(Step step);

} // namespace books::testing
