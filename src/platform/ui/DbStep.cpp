#include "DbStep.h"

#include "DataControl.h"

namespace ui {

QString Refusal::textFor(const engine::DbError& e) const
{
    // A window's "try again" would be wrong here: the engine's words say why it cannot be saved.
    if (e.lasting())
        return e.message();
    for (const auto& [kind, kindText] : byKind)
        if (kind == e.kind())
            return kindText;
    return text.isEmpty() ? e.message() : text;
}

Refusal reportedBy(DataControl& dc, bool arrow)
{
    return {.arrow = arrow, .beep = false, .report = [&dc](const engine::DbError& e) { dc.reportError(e); }};
}

void showRefusal(const engine::DbError& e, const Refusal& refusal)
{
    if (refusal.undo)
        refusal.undo();
    Dialogs& d = dialogs();
    if (refusal.arrow)
        d.setPointer(Pointer::Arrow);
    if (refusal.beep)
        d.beep();
    if (refusal.report)
        refusal.report(e);
    else if (refusal.box)
        d.message(refusal.textFor(e), refusal.title, refusal.icon);
}

bool dbStep(const std::function<void()>& work, const Refusal& refusal)
{
    try {
        work();
        return true;
    } catch (const engine::DbError& e) {
        showRefusal(e, refusal);
        return false;
    }
}

bool dbQuiet(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const engine::DbError&) {
        return false;   // the caller ignores this refusal on purpose
    }
}

} // namespace ui
